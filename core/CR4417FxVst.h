#pragma once
// CR4417FxVst: the plug-in object a host instance talks to. It owns the instance mutex (in the
// base), the twenty effect objects with their two StateBlocks, the program bank with its edit
// buffer, the global settings and the editor object, and runs the audio road through the current
// effect.

#include <atomic>
#include <cstdint>

#include "core/CR4417FxHandOver.h"
#include "core/CR4417VstBase.h"
#include "core/EffectTypeTable.h"
#include "core/LiveReadCheck.h"
#include "core/ProgramData.h"

class CR4417FxDsp;
class CR4417FxEditorMailbox;
struct StateBlock;

class CR4417FxVst : public CR4417VstBase
{
public:
    explicit CR4417FxVst(audioMasterCallback audioMaster);
    ~CR4417FxVst() override;

    // ---- The editor (construction and destruction, host's thread) ----
    // The editor attaches itself with setEditor and then names the mailbox that the core's
    // notifications write (the editor object itself); setEditor with another editor drops the
    // mailbox, so that no notification reaches an editor that is gone.
    void setEditor(AEffEditor* newEditor) override;
    void SetEditorMailbox(CR4417FxEditorMailbox* mailbox) { m_pEditorMailbox = mailbox; }

    // ---- Host calls answered from the current effect (any host thread) ----
    // The texts take no lock (see the tsan suppressions): a host asks for them from any thread,
    // and a read beside an effect change shows the old or the new effect's text. The editor
    // reads them only from its control handlers, under the instance mutex.
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool string2parameter(VstInt32 index, char* text) override;

    // ---- Internal operations (threads as in CR4417VstBase) ----
    void Process(float** inputs, float** outputs, VstInt32 frames) override;
    void ProcessReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void SetParameter(VstInt32 index, float value, VstInt32 sampleOffset) override;
    float GetParameter(VstInt32 program, VstInt32 index) override;
    void SetModified(bool modified) override;
    void SetProgram(VstInt32 index) override;
    void SetProgramName(const char* name) override;
    bool GetProgramNameIndexed(VstInt32 index, char* text, VstInt32 maxLen, bool fromEditBuffer) override;
    bool CopyProgram(VstInt32 destination) override;
    virtual bool StoreProgram(VstInt32 index);
    // The program list's store: as StoreProgram, but only while the write mode still holds. A
    // load ends the write mode (the slot chosen may now hold another program), and a store
    // decided before the list heard of it must not write over it: false, nothing stored.
    virtual bool StoreProgramInWriteMode(VstInt32 index);
    virtual void CommitEditBuffer();
    VstInt32 GetChunk(void** data, bool isPreset) override;
    VstInt32 SetChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    // Validation and upgrade of outside records in place (chunks, files, the default bank). A
    // record that passes is safe to play: known effect, finite values in [0, 1], a terminated
    // name. Any thread; they touch only the record given.
    bool CheckProgramParam(ProgramRecord& program) override;
    virtual bool CheckGlobalParam(GlobalParamBlock& block);
    virtual bool CheckAllParam(BankChunk& bank);
    void SetSampleRate(float rate) override;
    void SetBlockSize(VstInt32 size) override;
    void Suspend() override;
    void Resume() override;
    void PreResume() override;

    // Any host thread or the editor's UI thread. Set takes the instance mutex; Get takes no
    // lock (the editor's idle pass reads the settings and may not wait for audio).
    virtual void SetGlobalParam(int32_t index, int32_t value);
    virtual int32_t GetGlobalParam(int32_t index);
    virtual void SetEditBufferName(const char* name);
    virtual void ApplyEditBuffer();

    // ---- MIDI input and ZMod sources (audio thread, instance mutex held) ----
    bool FilterMidiMessage(uint8_t status) override;
    void OnNoteOn(uint8_t status, uint8_t note, uint8_t velocity) override;
    void OnNoteOff(uint8_t status, uint8_t note, uint8_t velocity) override;
    void OnController(uint8_t status, uint8_t cc, uint8_t value, VstInt32 deltaFrames) override;
    void OnChannelPressure(uint8_t status, uint8_t pressure) override;
    void OnPitchBend(uint8_t status, uint8_t lsb, uint8_t msb) override;
    void OnAllSoundOff(uint8_t status, uint8_t value) override;
    void OnAllNotesOff(uint8_t status, uint8_t value) override;
    void OnResetAllControllers(uint8_t status, uint8_t value) override;
    void SetZModSourceValue(int32_t source, float value);
    void UpdateCCSources(int32_t cc, int32_t value, VstInt32 deltaFrames);
    // Names for the editor's menus (a source name fills at most kZModSourceNameBytes). GetCCName: any
    // thread, it reads no state. GetZModSourceName: the editor's UI thread or idle pass; it
    // reads the CC assignments without a lock, as GetGlobalParam. Controllers 0 to
    // kNamedControllers - 1 have a name; any other reads "CC None".
    static constexpr int32_t kNamedControllers = 96;
    static constexpr int32_t kZModSourceNameBytes = 24;
    static void GetCCName(int32_t cc, char* text, int32_t maxLen);
    void GetZModSourceName(int32_t source, char* text);

    // ---- Effect types and switching ----
    // ChangeEffect and SetFxType: instance mutex held, any thread (the audio thread at the end of
    // a block). The getters below read state the audio thread writes: the editor reads them
    // only under the instance mutex (its idle pass in its one try-locked step, its control
    // handlers waiting for it), and takes what changed from its mailbox's atomic pending values.
    // GetEffectCode, GetCurrentDsp and GetEditBuffer assert that rule (core/LiveReadCheck.h).
    static int32_t GetEffectIndex(int32_t code) { return EffectIndexOf(code); }
    static int32_t GetEffectCodeAt(int32_t type);
    // An effect's long or short name fills at most kEffectNameBytes.
    static constexpr int32_t kEffectNameBytes = 32;
    static bool GetEffectLongName(int32_t code, char* text);
    static void GetEffectShortName(int32_t code, char* text);
    int32_t GetEffectCode() const
    {
        CheckLiveRead("GetEffectCode");
        return m_EditBuffer.effectCode;
    }
    void ChangeEffect(int32_t code, bool useDefaults);
    float SetFxType(float value);
    int32_t GetFadeLength() const;

    // The current effect. The editor's idle pass copies its meters and display coefficients
    // into the panels' snapshot in its try-locked step; the panels never read it themselves.
    CR4417FxDsp* GetCurrentDsp() const
    {
        CheckLiveRead("GetCurrentDsp");
        return CurDsp();
    }
    CR4417FxDsp* GetPreviousDsp() const { return m_pPrevDsp; }
    CR4417FxDsp* GetDsp(int32_t type) const { return type >= 0 && type < kNumEffectTypes ? m_apDsp[type] : nullptr; }
    int32_t GetFadeCount() const { return m_nFadeCount; }
    const ProgramRecord& GetEditBuffer() const
    {
        CheckLiveRead("GetEditBuffer");
        return m_EditBuffer;
    }
    const ProgramRecord& GetSavedProgram() const { return m_SavedProgram; }
    const ProgramRecord& GetProgramRecord(int32_t index) const { return m_Bank.program[index & 127]; }
    float GetHostTempo() const { return m_fHostTempo; }

    typedef void (*ProcessFunction)(
        CR4417FxVst* plugin, CR4417FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames);

private:
    CR4417FxEditorMailbox* FxEditor() const { return m_pEditorMailbox; }
    CR4417FxDsp* CurDsp() const { return m_pCurDsp.load(std::memory_order_acquire); }
    void SetCurrentDsp(CR4417FxDsp* dsp) { m_pCurDsp.store(dsp, std::memory_order_release); }
    void CreateEffects();
    void DestroyEffects();
    void ApplyParametersToEffect(bool useDefaults, bool reinit);
    void StepFadeOut(VstInt32 frames);
    void StepFadeIn(VstInt32 frames);
    void HandOver(int32_t outgoingDelay);
    void SetBypass(float value, VstInt32 sampleOffset);
    void SetBackground(float value);
    void RunBlock(ProcessFunction process, float** inputs, float** outputs, VstInt32 frames);
    void PlayEffect();
    void UpdateHostTempo();
    void AssignZModCC(int32_t slot, int32_t byte);
    void SetFocusOnClick(int32_t value);
    void ResetControllers();
    void ResendControllerState();
    void NoteCCAssignment(int32_t slot, uint8_t assigned);
    void PublishGlobalSettings();

    static void ProcessSilence(CR4417FxVst*, CR4417FxDsp*, float** inputs, float** outputs, VstInt32 frames);
    static void ProcessNothing(CR4417FxVst*, CR4417FxDsp*, float**, float**, VstInt32);
    static void CallDspProcess(CR4417FxVst*, CR4417FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames);
    static void CallDspProcessReplacing(
        CR4417FxVst*, CR4417FxDsp* dsp, float** inputs, float** outputs, VstInt32 frames);

    ProgramRecord m_EditBuffer;
    ProgramRecord m_ChunkProgram;
    ProgramRecord m_SavedProgram;
    BankChunk m_Bank;
    BankChunk m_BankOut;
    // The global settings as GetGlobalParam reads them without the lock: each writer of
    // m_Bank.global publishes them here once it is done (PublishGlobalSettings), under the lock.
    std::atomic<uint8_t> m_aGlobalSettings[kGlobalFocusOnClick + 1];

    // The effect that runs and answers the texts. Written with the instance mutex held (an
    // effect change, possibly on the audio thread at the end of a block); a host's text calls
    // read it from any thread without the mutex, so it is published with release and read with
    // acquire.
    std::atomic<CR4417FxDsp*> m_pCurDsp;
    CR4417FxDsp* m_pPrevDsp;
    CR4417FxDsp* m_apDsp[kNumEffectTypes];
    StateBlock* m_apStateBlock[2];
    int32_t m_nStateBlockIndex;

    int32_t m_nFadeCount;
    // N of the change in progress, taken when its fade-out starts: a sample-rate change in the
    // middle of a change must not move the end of the fade-in past the count already reached,
    // which would leave the incoming effect's bypass forced on.
    int32_t m_nFadeLength;
    int32_t m_nPendingEffect;
    bool m_bPendingUseDefaults;

    // The input carried from the outgoing effect to the incoming one.
    CR4417FxHandOver m_HandOver;
    float m_fForcedBypass;
    bool m_bParamsApplied;
    bool m_bStoredUseDefaults;
    // Set while ApplyParametersToEffect pushes the edit buffer's values into the effect.
    bool m_bPushingEditBuffer;
    // Set while the controllers' standing positions are written again into a new effect.
    bool m_bResendingControllers;

    float m_fHostTempo;
    // The next block passes the host tempo to the effect even when it has not changed (after an
    // effect change or chunk load). A flag of its own: any tempo value used as a marker could be
    // the host's real tempo.
    bool m_bResendTempo;
    bool m_bInProcess;

    uint8_t m_abCCValue[128];
    // Per CC source: its controller has been received since the source was given that
    // controller and since the last controller reset. Only such a position is real and is
    // sent again into a new effect; any other would be a value no controller sent.
    bool m_abCCSourceLive[kNumCCSources];
    int32_t m_nHeldNotes;
    int32_t m_nDamper;
    int32_t m_nPitchBend;
    int32_t m_nChannelPressure;

    ProcessFunction m_pfnProcess;
    ProcessFunction m_pfnProcessReplacing;
    // The processing pointers call the effect (from the first resume of any instance on); until
    // then nothing plays, and no crossfade runs.
    bool m_bEffectPlays;
    // What the notifications write: the attached editor, or null.
    CR4417FxEditorMailbox* m_pEditorMailbox = nullptr;
};
