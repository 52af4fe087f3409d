// Loading chunks: validation and upgrade of program records, of the global settings block and of
// whole banks, and SetChunk, which changes the plug-in only after all of a chunk has passed.
// Chunks come from hosts, files and the clipboard, so every record is made safe here before any
// upgrade step or the effects read it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"
#include "dsp/EffectParams.h"
#include "dsp/common/DspMath.h"
#include "base/OrvTrace.h"

namespace
{
// Record versions below which an upgrade step applies.
constexpr int32_t kVersionCommonDefaults = 3;
constexpr int32_t kVersionCrossDelayParams = 23;
constexpr int32_t kVersionSlotAmounts = 25;
constexpr int32_t kVersionShortNames = 0x00090843;
constexpr int32_t kVersionShortNamesDone = 0x00090842;
constexpr int32_t kGlobalVersionDefaults = 6;
constexpr int32_t kGlobalVersionReceive = 46;
constexpr int32_t kBankVersionCurrentProgram = 0x00090741;

constexpr int32_t kCodeCrossDelay = FourCC('c', 'd', '1', ' ');
constexpr int32_t kCodeBpmDelay = FourCC('b', 'd', '1', ' ');

// Parameters of the old record layouts that the upgrade steps rewrite.
constexpr int32_t kLastDryWetZModParam = 7;                    // 4-7: dry/wet source, amount, value, spare
constexpr int32_t kLastZModSlotParam = kFirstEffectParam - 1;  // 16-31: the four slots
constexpr int32_t kFirstCrossDelayAddedParam = 41;             // 41-46 came with version 23
constexpr int32_t kLastCrossDelayAddedParam = 46;
constexpr int32_t kOldCrossDelayDepthParam = 39;  // moved into slot 2's amount
constexpr int32_t kOldBpmDelayDepthParam = 46;    // moved into slot 1's amount

// Version 25 moved a value of the delays into the amount of a ZMod slot. With the slot's source
// off there is nothing to move: the effect's parameter becomes 1 (and, for the Cross Delay, the
// amount its centre).
void MoveToSlotAmount(
    ProgramRecord& program, int32_t sourceIndex, int32_t amountIndex, int32_t valueIndex, bool centreAmountWhenOff)
{
    float* p = program.param;
    if (p[sourceIndex] == 0.0f)
    {
        p[valueIndex] = 1.0f;
        if (centreAmountWhenOff)
            p[amountIndex] = 0.5f;
        return;
    }
    const float c = p[valueIndex];
    p[amountIndex] = c;
    p[valueIndex] = c >= 0.5f ? 1.0f - (c - 0.5f) * 2.0f : 1.0f;
}
}  // namespace

bool CR4417FxVst::CheckProgramParam(ProgramRecord& program)
{
    if (program.version == 0)
        return false;  // "Version incorrect!"

    // From here on the upgrade steps, the effects and the editor may rely on a terminated name,
    // an effect of the table and finite values in [0, 1].
    program.name[kProgramNameSize - 1] = '\0';
    const bool knownCode = EffectIndexOf(program.effectCode) >= 0;
    if (!knownCode)
        program.effectCode = kEffectCodeNoEffect;
    const int32_t type = EffectIndexOf(program.effectCode);
    CR4417FxDsp* dsp = m_apDsp[type];
    for (int32_t i = 0; i < kNumParams; ++i)
    {
        float& value = program.param[i];
        if (!std::isfinite(value))
            value = dsp->GetParameterDefault(i);
        // A negative zero becomes 0 too: compared equal to 0 but stored as other bytes, it
        // would not come back from the plug-in as it was loaded.
        value = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    }
    // The effect code decides which effect plays; FX Type follows it, so that a record whose two
    // disagree cannot show, save or revert to an effect other than the one heard.
    program.param[kParamFxType] = StepToValue(type, kNumEffectTypes, 0);

    if (program.version < kVersionCommonDefaults)
    {
        for (int32_t i = kParamDryWetZModSource; i <= kLastDryWetZModParam; ++i)
            program.param[i] = dsp->GetParameterDefault(i);
        for (int32_t i = kParamZModSource0; i <= kLastZModSlotParam; ++i)
            program.param[i] = dsp->GetParameterDefault(i);
        program.version = kVersionCommonDefaults;
    }
    if (program.version < kVersionCrossDelayParams)
    {
        if (program.effectCode == kCodeCrossDelay)
            for (int32_t i = kFirstCrossDelayAddedParam; i <= kLastCrossDelayAddedParam; ++i)
                program.param[i] = 0.0f;
        program.version = kVersionCrossDelayParams;
    }
    if (program.version < kVersionSlotAmounts)
    {
        if (program.effectCode == kCodeCrossDelay)
            MoveToSlotAmount(program, ZModSourceParam(2), ZModAmountParam(2), kOldCrossDelayDepthParam, true);
        else if (program.effectCode == kCodeBpmDelay)
            MoveToSlotAmount(program, ZModSourceParam(1), ZModAmountParam(1), kOldBpmDelayDepthParam, false);
        program.version = kVersionSlotAmounts;
    }
    if (program.version < kVersionShortNames)
    {
        // Five characters, "Default", four blanks, then the end: the old factory name.
        static const char kOldDefault[12] = {'D', 'e', 'f', 'a', 'u', 'l', 't', ' ', ' ', ' ', ' ', '\0'};
        if (knownCode && std::memcmp(program.name + 5, kOldDefault, sizeof kOldDefault) == 0)
        {
            const EffectTypeInfo* info = EffectInfoOf(program.effectCode);
            std::memset(program.name, 0, 16);
            std::memcpy(program.name, info->shortName, strnlen(info->shortName, 16));
        }
        program.version = kVersionShortNamesDone;
    }
    for (int32_t index : kZModValueParams)
        program.param[index] = 0.5f;
    program.version = kProgramVersion;
    return true;
}

bool CR4417FxVst::CheckGlobalParam(GlobalParamBlock& block)
{
    const GlobalParamBlock defaults = DefaultGlobalParamBlock();
    if (block.version < kGlobalVersionDefaults)
        block = defaults;
    if (block.version < kGlobalVersionReceive)
    {
        std::memcpy(block.receive, defaults.receive, sizeof block.receive);
        std::memcpy(block.zero36, defaults.zero36, sizeof block.zero36);
    }
    block.version = kProgramVersion;
    return true;
}

bool CR4417FxVst::CheckAllParam(BankChunk& bank)
{
    if (bank.global.version < kBankVersionCurrentProgram)
    {
        bank.currentProgram = 0;
        bank.modified = 0;
        bank.reserved[0] = 0;
        bank.editBuffer = bank.program[0];
        bank.savedProgram = bank.program[0];
    }
    // The word indexes the bank: a value outside it selects the first program.
    if (bank.currentProgram < 0 || bank.currentProgram >= kNumPrograms)
        bank.currentProgram = 0;

    const char* failure = nullptr;
    if (!CheckGlobalParam(bank.global))
        failure = "Bad global param.";
    for (int32_t i = 0; !failure && i < kNumPrograms; ++i)
        if (!CheckProgramParam(bank.program[i]))
            failure = "Bad program param.";
    if (!failure && !CheckProgramParam(bank.editBuffer))
        failure = "Bad program param. (Edit Buffer)";
    if (!failure && !CheckProgramParam(bank.savedProgram))
        failure = "Bad program param. (Edit Buffer, Saved)";
    if (failure)
    {
        OrvTrace("CR4417FxVst::CheckAllParam() - %s", failure);
        return false;
    }
    return true;
}

VstInt32 CR4417FxVst::SetChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    CInstanceLock lock(m_pMutex);
    CR4417FxEditorMailbox* e = FxEditor();
    if (e)
        e->OnSetChunkBegin(isPreset);

    // The work copy has the layout's size whatever the caller claims: a shorter chunk reads as
    // padded with zeros, bytes beyond the layout are ignored.
    const size_t layoutSize = isPreset ? sizeof(ProgramRecord) : sizeof(BankChunk);
    const size_t copySize = byteSize > 0 ? std::min(static_cast<size_t>(byteSize), layoutSize) : 0;
    const float background = m_EditBuffer.param[kParamBackground];
    const char* failure = nullptr;
    if (!data || byteSize <= 0)
    {
        failure = "Empty chunk.";
    }
    else if (isPreset)
    {
        ProgramRecord program;
        std::memset(&program, 0, sizeof program);
        std::memcpy(&program, data, copySize);
        if (!CheckProgramParam(program))
        {
            failure = "Bad chunk (program).";
        }
        else
        {
            m_EditBuffer = program;
            m_EditBuffer.param[kParamBackground] = background;
            ApplyEditBuffer();
            // The saved copy is the program as the plug-in holds it once applied (switches and
            // steps quantised), so that saving it and loading it back changes nothing.
            m_SavedProgram = m_EditBuffer;
            m_bResendTempo = true;
            SetModified(true);
        }
    }
    else
    {
        std::unique_ptr<BankChunk> bank(new (std::nothrow) BankChunk);
        if (!bank)
        {
            failure = "Out of memory.";
        }
        else
        {
            std::memset(bank.get(), 0, sizeof *bank);
            std::memcpy(bank.get(), data, copySize);
            if (!CheckAllParam(*bank))
            {
                failure = "Bad chunk (all data).";
            }
            else
            {
                for (int32_t slot = 0; slot < kNumCCSources; ++slot)
                    NoteCCAssignment(slot, bank->global.ccAssign[slot]);
                m_Bank = *bank;
                PublishGlobalSettings();
                m_EditBuffer = m_Bank.editBuffer;
                m_SavedProgram = m_Bank.savedProgram;
                m_EditBuffer.param[kParamBackground] = background;
                m_SavedProgram.param[kParamBackground] = background;
                curProgram = m_Bank.currentProgram;
                ApplyEditBuffer();
                m_bResendTempo = true;
                SetModified(m_Bank.modified != 0);
                RequestDisplayUpdate(false);
            }
        }
    }

    if (failure)
    {
        OrvTrace("CR4417FxVst::SetChunk(%s) - %s", isPreset ? "program" : "bank", failure);
        return 0;
    }
    // A store waiting in the program list would write the loaded edit buffer over a slot the
    // musician chose before the load: the write mode ends here, and the list leaves it.
    m_bProgramWriteMode = false;
    if (e)
        e->OnSetChunkEnd(isPreset);
    return 1;
}
