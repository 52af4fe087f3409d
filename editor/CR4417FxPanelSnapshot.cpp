#include "editor/CR4417FxPanelSnapshot.h"

#include <cstring>

#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "base/OrvThreadDepth.h"
#include "editor/CR4417FxInstanceLock.h"
#include "toolkit/OrvThreadRules.h"

namespace
{
// Panel passes running on each thread. Read by the live-read check on every thread that reads
// the plug-in (a host's audio thread too), so it is a thread depth: the compiler's thread-local
// storage would allocate on a thread's first read.
COrvThreadDepth g_panelPasses;
}  // namespace

void CR4417FxPanelSnapshot::TakeValues(CR4417FxVst& plugin)
{
    for (int32_t i = 0; i < kNumParams; ++i)
        params[i] = plugin.getParameter(i);
    program = plugin.getProgram();
    effectCode = plugin.GetEffectCode();
    sampleRate = plugin.getSampleRate();
    std::memset(programName, 0, sizeof programName);
    plugin.getProgramName(programName);
    programName[kVstMaxProgNameLen] = '\0';

    const CR4417FxDsp* running = plugin.GetCurrentDsp();
    runningCode = 0;
    for (int32_t type = 0; type < kNumEffectTypes; ++type)
        if (running != nullptr && plugin.GetDsp(type) == running)
            runningCode = CR4417FxVst::GetEffectCodeAt(type);
    eqBandCount = running != nullptr ? running->GetDisplayBands(eqBands) : 0;
}

void CR4417FxPanelSnapshot::TakeMeters(CR4417FxVst& plugin)
{
    CR4417FxDsp* running = plugin.GetCurrentDsp();
    if (running == nullptr)
        return;
    constexpr int32_t kMeterChannels = kNumMeters / 2;  // input left, right, then output left, right
    for (int32_t channel = 0; channel < kMeterChannels; ++channel)
    {
        meters[channel] = running->GetInputMeter(channel);
        meters[kMeterChannels + channel] = running->GetOutputMeter(channel);
    }
}

CR4417FxPanelPass::CR4417FxPanelPass() { g_panelPasses.Enter(); }

CR4417FxPanelPass::~CR4417FxPanelPass() { g_panelPasses.Leave(); }

bool CR4417FxPanelPass::IsRunning() { return g_panelPasses.IsInside(); }

void CR4417FxPanelPass::CheckLiveRead(const char* what)
{
    if (IsRunning() && CR4417FxInstanceLock::HeldByThisThread() == 0)
        OrvThreadRuleBroken("live plug-in state read in a panel pass", what);
}
