#include "core/CR4417FxVst.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/CR4417FxEditorMailbox.h"
#include "core/EditorFactory.h"
#include "dsp/CR4417FxDsp.h"

namespace
{
constexpr int32_t kUniqueId = FourCC('Q', 'Z', 'F', 'V');

// Set when any instance of the process has resumed once.
std::atomic<bool> g_bAnyInstanceResumed{false};
}  // namespace

CR4417FxVst::CR4417FxVst(audioMasterCallback audioMaster)
    : CR4417VstBase(audioMaster, kNumPrograms, kNumParams), m_pCurDsp{nullptr},
      m_pPrevDsp(nullptr), m_apDsp{}, m_apStateBlock{}, m_nStateBlockIndex(0), m_nFadeCount(0), m_nFadeLength(0),
      m_nPendingEffect(0), m_bPendingUseDefaults(false), m_HandOver{}, m_fForcedBypass(0.0f), m_bParamsApplied(false),
      m_bStoredUseDefaults(false), m_bPushingEditBuffer(false), m_bResendingControllers(false), m_fHostTempo(120.0f),
      m_bResendTempo(false), m_bInProcess(false), m_abCCValue{}, m_abCCSourceLive{}, m_nHeldNotes(0), m_nDamper(0),
      m_nPitchBend(0x2000), m_nChannelPressure(0), m_pfnProcess(ProcessNothing), m_pfnProcessReplacing(ProcessSilence),
      m_bEffectPlays(false)
{
    setUniqueID(kUniqueId);
    setNumInputs(2);
    setNumOutputs(2);
    canMono(true);
    canProcessReplacing(true);
    programsAreChunks(true);

    std::memset(&m_Bank, 0, sizeof m_Bank);
    std::memset(&m_BankOut, 0, sizeof m_BankOut);
    std::memset(&m_ChunkProgram, 0, sizeof m_ChunkProgram);
    m_Bank.global = DefaultGlobalParamBlock();
    PublishGlobalSettings();
    const ProgramRecord templ = ProgramTemplate();
    for (ProgramRecord& program : m_Bank.program)
        program = templ;
    m_EditBuffer = m_Bank.program[0];
    m_SavedProgram = m_EditBuffer;

    m_nMidiChannel = -1;
    ResetControllers();
    m_nHeldNotes = 0;

    try
    {
        CreateEffects();
    }
    catch (...)
    {
        DestroyEffects();
        throw;
    }
    m_nFadeLength = GetFadeLength();

    // Every program starts as No Effect with its defaults.
    for (ProgramRecord& program : m_Bank.program)
    {
        program = templ;
        for (int i = 0; i < kNumParams; ++i)
            program.param[i] = CurDsp()->GetParameterDefault(i);
    }
    m_Bank.currentProgram = 0;
    m_Bank.modified = 0;
    m_Bank.reserved[0] = m_Bank.reserved[1] = 0;
    m_Bank.editBuffer = m_Bank.program[0];
    m_Bank.savedProgram = m_Bank.program[0];
    m_EditBuffer = m_Bank.program[0];
    // The saved copy too: compared with the template's zeros instead, the first push of the
    // defaults into the effect would mark a fresh instance modified.
    m_SavedProgram = m_EditBuffer;

    // A missing, unreadable or refused default bank leaves the defaults above.
    LoadDefaultBank();
    SetProgram(0);
    CurDsp()->ResetMeters();

    // The editor attaches itself: setEditor, which advertises it, and its mailbox.
    NewFxEditor(this);
}

CR4417FxVst::~CR4417FxVst()
{
    // The editor goes first: an open editor still reads the effects and the bank.
    AEffEditor* ownEditor = editor;
    setEditor(nullptr);
    if (ownEditor)
    {
        ownEditor->close();
        DeleteFxEditor(ownEditor);
    }
    DestroyEffects();
}

void CR4417FxVst::setEditor(AEffEditor* newEditor)
{
    if (newEditor != editor)
        m_pEditorMailbox = nullptr;
    CR4417VstBase::setEditor(newEditor);
}

// ---- Audio road ------------------------------------------------------------------------------

void CR4417FxVst::ProcessSilence(CR4417FxVst*, CR4417FxDsp*, float**, float** outputs, VstInt32 frames)
{
    std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(frames));
    std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(frames));
}

void CR4417FxVst::ProcessNothing(CR4417FxVst*, CR4417FxDsp*, float**, float**, VstInt32) {}

void CR4417FxVst::CallDspProcess(
    CR4417FxVst* plugin, CR4417FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames)
{
    // The effect adds to what the host's buffer holds, which a crossfade must leave in place.
    plugin->m_HandOver.StageHostOutput(outputs);
    dsp->Process(inputs, outputs, frames);
}

void CR4417FxVst::CallDspProcessReplacing(
    CR4417FxVst*, CR4417FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames)
{
    dsp->ProcessReplacing(inputs, outputs, frames);
}

void CR4417FxVst::ProcessReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    RunBlock(m_pfnProcessReplacing, inputs, outputs, frames);
}

void CR4417FxVst::Process(float** inputs, float** outputs, VstInt32 frames)
{
    RunBlock(m_pfnProcess, inputs, outputs, frames);
}

void CR4417FxVst::RunBlock(ProcessFunction process, float** inputs, float** outputs, VstInt32 frames)
{
    m_bInProcess = true;
    UpdateHostTempo();
    // During a fade-out the outgoing effect plays; the incoming one starts after it.
    const bool fadingOut = m_nFadeCount > 0;
    CR4417FxDsp* dsp = fadingOut ? m_pPrevDsp : CurDsp();
    // What the hand-over needs of the input is read before the effect writes outputs that may be
    // the same buffers. Before the first resume nothing plays, and nothing is crossfaded.
    if (m_bEffectPlays)
        m_HandOver.Stage(inputs, frames);
    m_HandOver.Keep(inputs, frames);
    dsp->ClearReadMeters();
    process(this, dsp, inputs, outputs, frames);
    dsp->ResetEventQueue();
    m_HandOver.Finish(outputs);
    if (fadingOut)
        StepFadeOut(frames);
    else
        StepFadeIn(frames);

    // A change requested during the block is applied at its end.
    const int32_t pending = m_nPendingEffect;
    const bool pendingDefaults = m_bPendingUseDefaults;
    m_bInProcess = false;
    if (pending != 0)
    {
        m_nPendingEffect = 0;
        ChangeEffect(pending, pendingDefaults);
    }
}

void CR4417FxVst::UpdateHostTempo()
{
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstTransportChanged);
    // Only a finite tempo above 0 counts; anything else keeps the last one, so no effect ever
    // divides by a tempo of 0. The upper bound keeps the conversion to float defined. An effect
    // that has just been set up starts from its own default tempo: it is given the last known
    // host tempo even when this block brings none.
    float tempo = m_fHostTempo;
    if (info && (info->flags & kVstTempoValid) && info->tempo > 0.0 && std::isfinite(info->tempo) &&
        info->tempo <= 1.0e6)
        tempo = static_cast<float>(info->tempo);
    if (tempo == m_fHostTempo && !m_bResendTempo)
        return;
    m_fHostTempo = tempo;
    m_bResendTempo = false;
    CurDsp()->SetTempo(tempo, 0);
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnTempoChanged();
}

// ---- Life cycle ------------------------------------------------------------------------------

void CR4417FxVst::PlayEffect()
{
    m_pfnProcess = CallDspProcess;
    m_pfnProcessReplacing = CallDspProcessReplacing;
    m_bEffectPlays = true;
}

void CR4417FxVst::PreResume()
{
    if (!g_bAnyInstanceResumed.exchange(true))
    {
        CInstanceLock lock(m_pMutex);
        PlayEffect();
    }
}

void CR4417FxVst::Resume()
{
    if (!m_bEffectPlays)
        PlayEffect();
    ApplyEditBuffer();
    wantEvents(1);
}

void CR4417FxVst::Suspend() { CurDsp()->ResetMeters(); }

void CR4417FxVst::SetSampleRate(float rate)
{
    CurDsp()->SetSampleRate(rate);
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnSampleRateChanged(rate);
}

void CR4417FxVst::SetBlockSize(VstInt32 size) { CurDsp()->SetBlockSize(size); }
