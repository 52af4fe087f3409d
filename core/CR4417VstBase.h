#pragma once
// CR4417VstBase: the host-facing half of the plug-in object. Host calls that change state take
// the instance mutex and call an internal virtual operation named as the capitalised twin of the
// VST call (setProgram reaches SetProgram); the fixed answers live here too. CR4417FxVst
// overrides the internal operations with the program, effect and MIDI logic.
//
// Threads: the host's audio thread calls process/processReplacing; the host's UI thread the
// dispatcher; the editor calls internal operations directly. The instance mutex is recursive,
// and every internal operation the editor calls takes it itself.

#include <atomic>
#include <cstdint>

#include "core/InstanceMutex.h"
#include "base/OrvWideText.h"
#include "vst/AudioEffectClasses.h"

class COrvFile;
struct ProgramRecord;

class CR4417VstBase : public AudioEffectX
{
public:
    CR4417VstBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~CR4417VstBase() override;

    // ---- Host calls ----
    // Each takes the instance mutex (resume after PreResume), except the three reads a host makes
    // from any thread, getParameter, getProgramName and getProgramNameIndexed, which take no lock
    // (aligned words and bounded name copies; see tests/core/tsan/suppressions.txt), and the fixed
    // answers further down. The editor's panels never call them in their pass (LiveReadCheck.h).
    // process / processReplacing / processEvents: audio thread,
    // allocate nothing; they call the host only for the time info, except that processEvents,
    // after a MIDI program change while no editor window is open (an open one tells the host
    // from its idle call), asks the host to update its display once it has released the
    // mutex. The others: any host thread; setProgram calls the host (updateDisplay) only after
    // releasing the mutex.
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(VstInt32 size) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void process(float** inputs, float** outputs, VstInt32 frames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    bool copyProgram(VstInt32 destination) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool keysRequired() override { return true; }
    // Notes whether the host has the editor window open, then answers as the SDK does.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // ---- Internal operations ----
    // Called with the instance mutex held (or taking it themselves) from the host call that is
    // their twin, on that call's thread; Process / ProcessReplacing / SetParameter / SetProgram
    // also on the audio thread, where they allocate nothing and call no host callback. Their
    // editor notifications only set atomic flags. Initialize: construction, host's thread.
    virtual bool Initialize();
    virtual bool InitializeEffect() { return true; }
    virtual void Process(float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual void ProcessReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
    virtual void SetParameter(VstInt32 index, float value, VstInt32 sampleOffset) = 0;
    virtual float GetParameter(VstInt32 program, VstInt32 index) = 0;
    virtual void RevertParameter(VstInt32 index);
    virtual VstInt32 GetNumParams() { return numParams; }
    virtual void SetModified(bool modified) { m_bModified = modified; }
    virtual void SetProgram(VstInt32 index) = 0;
    virtual void SetProgramName(const char* name) = 0;
    virtual void GetProgramName(char* text, VstInt32 maxLen, bool fromEditBuffer);
    virtual bool GetProgramNameIndexed(VstInt32 index, char* text, VstInt32 maxLen, bool fromEditBuffer) = 0;
    virtual bool CopyProgram(VstInt32 destination) = 0;
    virtual VstInt32 GetNumPrograms() { return numPrograms; }
    virtual VstInt32 GetChunk(void** data, bool isPreset) = 0;
    virtual VstInt32 SetChunk(void* data, VstInt32 byteSize, bool isPreset) = 0;
    // Validates and upgrades one program record in place; false refuses it.
    virtual bool CheckProgramParam(ProgramRecord&) { return false; }

    // ---- Program and bank files, the default bank ----
    // The editor's program list and menus call these on the UI thread, the constructor calls
    // LoadDefaultBank. File transfers hold no lock; the chunk inside is taken and applied under
    // the instance mutex (getChunk / SetChunk take it), as the remembered names are. Paths are
    // UTF-8 (base/OrvWideText.h).
    virtual bool WriteFxData(COrvFile& file, bool isPreset);
    virtual bool SaveFxFile(const char* path, bool isPreset, bool remember);
    virtual bool SaveDefaultBank();
    // True only when the header is right, the whole chunk is present and, unless verifyOnly,
    // SetChunk accepted it.
    virtual bool ReadFxData(COrvFile& file, bool isPreset, bool verifyOnly);
    virtual void SetLastFileName(const char* path, bool isPreset);
    // maxLen is the size of text, its NUL included.
    virtual void GetDefaultFileName(char* text, VstInt32 maxLen, bool isPreset);
    virtual bool LoadDefaultBank();
    virtual const char* GetDefaultBankFileName() { return "NUV-Q.fxb"; }
    virtual VstInt32 GetFxId();
    virtual bool IsValidFxId(VstInt32 fxId);
    // Both false, with text empty, when the folder cannot be found or does not fit in maxLen.
    virtual bool GetDataFolder(char* text, VstInt32 maxLen, bool perUser);
    virtual bool GetDefaultBankPath(char* text, VstInt32 maxLen, bool perUser);
    virtual void SetSampleRate(float rate) = 0;
    virtual void SetBlockSize(VstInt32 size) = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void PreResume() = 0;
    // MIDI input. Audio thread (processEvents), instance mutex held; allocates nothing and calls
    // no host callback. Data bytes arrive masked to 7 bits; the channel nibble is not examined.
    virtual void OnMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames);
    virtual void DispatchMidiMessage(uint8_t status, uint8_t data1, uint8_t data2, VstInt32 deltaFrames);
    virtual bool FilterMidiMessage(uint8_t) { return false; }
    virtual void OnNoteOn(uint8_t, uint8_t, uint8_t) {}
    virtual void OnNoteOff(uint8_t, uint8_t, uint8_t) {}
    virtual void OnControlChange(uint8_t status, uint8_t cc, uint8_t value, VstInt32 deltaFrames);
    virtual void OnController(uint8_t, uint8_t, uint8_t, VstInt32) {}
    // Selects the program; processEvents then owes the host a display update.
    virtual void OnProgramChange(uint8_t status, uint8_t program);
    virtual void OnChannelPressure(uint8_t, uint8_t) {}
    virtual void OnPitchBend(uint8_t, uint8_t, uint8_t) {}
    virtual void OnDataEntry(uint8_t, uint8_t) {}
    virtual void OnNrpnLsb(uint8_t, uint8_t) {}
    virtual void OnNrpnMsb(uint8_t, uint8_t) {}
    virtual void OnRpnLsb(uint8_t, uint8_t) {}
    virtual void OnRpnMsb(uint8_t, uint8_t) {}
    virtual void OnAllSoundOff(uint8_t, uint8_t) {}
    virtual void OnResetAllControllers(uint8_t, uint8_t) {}
    virtual void OnLocalControl(uint8_t, uint8_t) {}
    virtual void OnAllNotesOff(uint8_t, uint8_t) {}
    virtual void OnOmniOff(uint8_t, uint8_t) {}
    virtual void OnOmniOn(uint8_t, uint8_t) {}
    virtual void OnMonoOn(uint8_t, uint8_t) {}
    virtual void OnPolyOn(uint8_t, uint8_t) {}
    virtual void GetProductName(char* text, VstInt32 size);

    // UpdateHostDisplay calls the host: host UI thread, instance mutex not held. Requesting
    // with now = false only sets an atomic flag: any thread.
    void UpdateHostDisplay();
    void RequestDisplayUpdate(bool now);
    bool IsHostVintraCell() const { return m_bHostIsVintraCell; }
    bool IsHostStandalone() const { return m_bHostIsStandalone; }
    bool IsModified() const { return m_bModified; }
    void SetMidiChannel(VstInt32 channel) { m_nMidiChannel = (channel >= 0 && channel <= 15) ? channel : -1; }

    // The editor's idle pass reads the core only while no audio block runs, and never waits for
    // one: false when another thread holds the instance mutex.
    bool TryLockInstance() { return m_pMutex != nullptr && m_pMutex->TryLock(); }
    // The editor's own reads and changes on the host UI thread wait for the mutex as host calls
    // do (the UI lock is taken before it, never after).
    bool LockInstance() { return m_pMutex != nullptr && m_pMutex->Lock(); }
    void UnlockInstance() { m_pMutex->Unlock(); }

    // Written directly by the editor's program list: while set, SetProgram does nothing. Any
    // program or bank load clears it: the slot the list waits to write may no longer hold what
    // the musician chose it for.
    std::atomic<bool> m_bProgramWriteMode{false};

protected:
    // Holds the instance mutex for a scope.
    class CInstanceLock
    {
    public:
        explicit CInstanceLock(CInstanceMutex* mutex) : m_pMutex(mutex), m_bLocked(mutex && mutex->Lock()) {}
        ~CInstanceLock()
        {
            if (m_bLocked)
                m_pMutex->Unlock();
        }
        CInstanceLock(const CInstanceLock&) = delete;
        CInstanceLock& operator=(const CInstanceLock&) = delete;

    private:
        CInstanceMutex* m_pMutex;
        bool m_bLocked;
    };

    void DetectHost();
    void PrerollSilence();

    bool m_bModified;
    VstInt32 m_nMidiChannel;
    // UTF-8 paths as the save dialogs return them, the longest included.
    char m_szLastBankFile[kOrvMaxPathBytes];
    char m_szLastProgramFile[kOrvMaxPathBytes];
    bool m_bHostIsLive;
    bool m_bHostIsVintraCell;
    bool m_bHostIsStandalone;
    std::atomic<bool> m_bDisplayUpdatePending{false};
    // Whether the host has the editor window open (effEditOpen to effEditClose); the audio
    // thread reads it.
    std::atomic<bool> m_bEditorWindowOpen{false};
    // Set by a MIDI program change inside processEvents (audio thread, instance mutex held).
    bool m_bMidiProgramChanged = false;
    CInstanceMutex* m_pMutex;
};
