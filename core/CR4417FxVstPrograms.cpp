// The program bank, the edit buffer with its saved copy, the global settings and the chunks the
// host keeps.

#include <cstdio>
#include <cstring>

#include "core/CR4417FxEditorMailbox.h"
#include "core/CR4417FxVst.h"
#include "dsp/CR4417FxDsp.h"

namespace
{
// Sets every ZMod value of a program record to 0.5, "no modulation", so a stored program or a
// preset chunk carries no controller or gate position that happened to stand when it was written.
void ResetZModValues(ProgramRecord& program)
{
    for (int32_t index : kZModValueParams)
        program.param[index] = 0.5f;
}
}  // namespace

void CR4417FxVst::SetModified(bool modified)
{
    // The change is measured before the store, so the editor hears only of real transitions, not
    // of repeated writes of the same state.
    const bool changed = m_bModified != modified;
    m_bModified = modified;
    if (changed)
        if (CR4417FxEditorMailbox* e = FxEditor())
            e->OnModifiedChanged(modified);
}

void CR4417FxVst::SetProgram(VstInt32 index)
{
    CInstanceLock lock(m_pMutex);
    // While program write mode is on, a selection is ignored; StoreProgram clears the mode. An
    // index outside the bank is ignored too.
    if (m_bProgramWriteMode || index < 0 || index >= kNumPrograms)
        return;
    // Reselecting the current program only refreshes the display: selecting program 3 while 3 is
    // current keeps the edit buffer, its unsaved edits and the modified flag.
    curProgram = index;
    if (index != m_Bank.currentProgram)
    {
        m_Bank.currentProgram = index;
        // The background is a skin choice held in the edit buffer, so it survives the load of
        // another program's record.
        const float background = m_EditBuffer.param[kParamBackground];
        m_EditBuffer = m_Bank.program[index];
        m_EditBuffer.param[kParamBackground] = background;
        // The saved copy equals the freshly loaded buffer and the flag is cleared before the
        // effect receives the values.
        m_SavedProgram = m_EditBuffer;
        SetModified(false);
        ApplyEditBuffer();
        if (CR4417FxEditorMailbox* e = FxEditor())
            e->OnProgramChanged(index);
    }
    RequestDisplayUpdate(false);
}

void CR4417FxVst::SetEditBufferName(const char* name)
{
    if (!name)
        return;
    CInstanceLock lock(m_pMutex);
    std::memset(m_EditBuffer.name, 0, sizeof m_EditBuffer.name);
    // The buffer is zeroed and at most its size minus one byte is copied, so the name stays
    // terminated and a longer name is cut.
    std::memcpy(m_EditBuffer.name, name, strnlen(name, sizeof m_EditBuffer.name - 1));
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnProgramNameChanged();
}

void CR4417FxVst::SetProgramName(const char* name) { SetEditBufferName(name); }

bool CR4417FxVst::GetProgramNameIndexed(VstInt32 index, char* text, VstInt32, bool fromEditBuffer)
{
    if (!text || index < 0 || index >= kNumPrograms)
        return false;
    // For the current program the edit buffer can be asked for, so a rename not yet stored shows.
    const ProgramRecord& program = (fromEditBuffer && index == getProgram()) ? m_EditBuffer : m_Bank.program[index];
    // Hosts see at most 16 characters of a name.
    const size_t n = strnlen(program.name, 16);
    // text needs 17 bytes: a 20-character name gives its first 16 characters and a terminator.
    std::memcpy(text, program.name, n);
    text[n] = '\0';
    return true;
}

bool CR4417FxVst::CopyProgram(VstInt32 destination)
{
    if (destination < 0 || destination >= kNumPrograms)
        return false;
    CInstanceLock lock(m_pMutex);
    // The stored copy gets neutral ZMod values, while the saved copy of the current program takes
    // the edit buffer as it stands.
    m_Bank.program[destination] = m_EditBuffer;
    ResetZModValues(m_Bank.program[destination]);
    if (destination == getProgram())
        m_SavedProgram = m_EditBuffer;
    return true;
}

bool CR4417FxVst::StoreProgram(VstInt32 index)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    CInstanceLock lock(m_pMutex);
    // Storing always ends write mode; CopyProgram cannot fail here, since the index was checked
    // above.
    m_bProgramWriteMode = false;
    if (!CopyProgram(index))
        return false;
    // The destination becomes the current program without a reload: the edit buffer stays as it is
    // and is now unmodified.
    curProgram = index;
    m_Bank.currentProgram = index;
    CommitEditBuffer();
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnProgramChanged(index);
    SetModified(false);
    m_bDisplayUpdatePending = true;
    return true;
}

bool CR4417FxVst::StoreProgramInWriteMode(VstInt32 index)
{
    CInstanceLock lock(m_pMutex);
    if (!m_bProgramWriteMode)
        return false;
    return StoreProgram(index);
}

void CR4417FxVst::CommitEditBuffer()
{
    CInstanceLock lock(m_pMutex);
    m_SavedProgram = m_EditBuffer;
}

VstInt32 CR4417FxVst::GetChunk(void** data, bool isPreset)
{
    if (!data)
        return 0;
    CInstanceLock lock(m_pMutex);
    // A preset chunk is built in a member, so the pointer handed to the host stays valid after
    // return; its ZMod values are neutral.
    if (isPreset)
    {
        m_ChunkProgram = m_EditBuffer;
        ResetZModValues(m_ChunkProgram);
        *data = &m_ChunkProgram;
        return static_cast<VstInt32>(sizeof m_ChunkProgram);
    }
    // A bank chunk carries the edit buffer, its saved copy and the modified flag beside the bank,
    // so unsaved edits come back with it.
    m_BankOut = m_Bank;
    m_BankOut.currentProgram = getProgram();
    m_BankOut.modified = m_bModified ? 1 : 0;
    m_BankOut.reserved[0] = m_BankOut.reserved[1] = 0;
    m_BankOut.editBuffer = m_EditBuffer;
    m_BankOut.savedProgram = m_SavedProgram;
    *data = &m_BankOut;
    return static_cast<VstInt32>(sizeof m_BankOut);
}

// ---- Global settings -------------------------------------------------------------------------

int32_t CR4417FxVst::GetGlobalParam(int32_t index)
{
    // No lock: the editor's idle pass reads the settings and may not wait for an audio block.
    // It reads the published copy, never the bank a host thread may be loading; a bank loaded
    // meanwhile raises a change that has the editor read them again.
    if (index < kGlobalFirstCCAssign || index > kGlobalFocusOnClick)
        return 0;
    // Each setting is read atomically on its own; settings read one after another may come from
    // different publications.
    return m_aGlobalSettings[index].load(std::memory_order_relaxed);
}

void CR4417FxVst::PublishGlobalSettings()
{
    const GlobalParamBlock& g = m_Bank.global;
    for (int32_t i = kGlobalFirstCCAssign; i <= kGlobalLastCCAssign; ++i)
        m_aGlobalSettings[i].store(g.ccAssign[i - kGlobalFirstCCAssign], std::memory_order_relaxed);
    for (int32_t i = kGlobalFirstReceive; i <= kGlobalLastReceive; ++i)
        m_aGlobalSettings[i].store(g.receive[i - kGlobalFirstReceive], std::memory_order_relaxed);
    m_aGlobalSettings[kGlobalFocusOnClick].store(g.focusOnClick, std::memory_order_relaxed);
}

void CR4417FxVst::SetGlobalParam(int32_t index, int32_t value)
{
    CInstanceLock lock(m_pMutex);
    CR4417FxEditorMailbox* e = FxEditor();
    if (index >= kGlobalFirstCCAssign && index <= kGlobalLastCCAssign)
    {
        AssignZModCC(index - kGlobalFirstCCAssign, value);
    }
    else if (index >= kGlobalFirstReceive && index <= kGlobalLastReceive)
    {
        // Any nonzero value is stored as 1; the three switches gate control change, program change
        // and channel pressure in FilterMidiMessage.
        m_Bank.global.receive[index - kGlobalFirstReceive] = value != 0 ? 1 : 0;
        PublishGlobalSettings();
        if (e)
            e->OnGlobalParamChanged(index, m_Bank.global.receive[index - kGlobalFirstReceive]);
    }
    else if (index == kGlobalFocusOnClick)
    {
        SetFocusOnClick(value);
    }
}

void CR4417FxVst::AssignZModCC(int32_t slot, int32_t byte)
{
    // Bit 7 (kCCBipolar) marks a bipolar source; the low seven bits hold the controller number.
    const uint8_t assigned = static_cast<uint8_t>(byte);
    const uint8_t number = assigned & 0x7F;
    // A controller feeds at most one CC source: assigning it here takes it from the others.
    for (int32_t i = 0; i < kNumCCSources; ++i)
    {
        const uint8_t other = m_Bank.global.ccAssign[i];
        // Other slots holding the same controller keep their bipolar bit and become kCCNone;
        // assigning kCCNone itself takes nothing from the others.
        if (i != slot && (other & 0x7F) != kCCNone && (other & 0x7F) == number)
            SetGlobalParam(i, (other & kCCBipolar) | kCCNone);
    }
    // Called before the store, since it compares the old assignment with the new one.
    NoteCCAssignment(slot, assigned);
    m_Bank.global.ccAssign[slot] = assigned;
    PublishGlobalSettings();
    if (CR4417FxEditorMailbox* e = FxEditor())
        e->OnGlobalParamChanged(slot, assigned);
}

void CR4417FxVst::SetFocusOnClick(int32_t value)
{
    m_Bank.global.focusOnClick = value != 0 ? 1 : 0;
    PublishGlobalSettings();
    if (CR4417FxEditorMailbox* e = FxEditor())
    {
        e->OnGlobalParamChanged(kGlobalFocusOnClick, m_Bank.global.focusOnClick);
        e->OnFocusOnClickChanged(m_Bank.global.focusOnClick != 0);
    }
}
