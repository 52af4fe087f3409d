#pragma once
// AudioEffect / AudioEffectX: the plug-in object behind an AEffect. The static trampolines turn
// the host's C calls into virtual calls; the dispatcher checks every opcode argument (null
// pointers, sizes, indexes) before anything reaches the plug-in, copies texts into the host's
// buffers with the interface's limits, and lets no exception escape into the host.

#include "vst/AEffEditor.h"
#include "vst/VstAbi.h"

class HostCallGate;

class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Threads. The host calls the dispatcher from its UI thread, and some hosts from any other;
    // process, processReplacing and processEvents come from its audio thread; setParameter and
    // getParameter from any thread. The plug-in serialises them with its instance mutex. None of
    // these may throw into the host: the entry points catch and trace.

    // Host UI thread (or any host thread), the dispatcher's opcodes.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // Host UI thread, never during processing.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // Any host thread.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char*) {}
    // Text getters write into a buffer of kTextBufferSize bytes that the dispatcher then copies
    // into the host's buffer within the interface's limits.
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(VstInt32, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(VstInt32, char* text) { text[0] = '\0'; }
    virtual void getParameterName(VstInt32, char* text) { text[0] = '\0'; }

    // Any thread, the audio thread included.
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0.0f; }
    // The editor's UI thread only: it calls the host (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);

    // Host UI thread.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    // Any host thread.
    virtual VstInt32 getChunk(void** data, bool isPreset = false)
    {
        *data = nullptr;
        (void)isPreset;
        return 0;
    }
    virtual VstInt32 setChunk(void*, VstInt32, bool = false) { return 0; }

    // Audio thread.
    virtual void process(float**, float**, VstInt32) {}
    virtual void processReplacing(float**, float**, VstInt32) {}

    // Construction and destruction only.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() { return editor; }
    AEffect* getAeffect() { return &cEffect; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }
    // The editor's gate for host calls (HostCallGate.h); null: every call goes straight to the
    // host. Set and cleared by the editor's constructor and destructor.
    void SetHostCallGate(HostCallGate* gate) { hostCallGate = gate; }
    HostCallGate* GetHostCallGate() const { return hostCallGate; }
    // The gate's delivery of a call it held back: to the host now.
    VstIntPtr DeliverHostCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);

    static constexpr int kTextBufferSize = 256;

protected:
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
    void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
    void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
    void SetFlag(VstInt32 flag, bool state);
    // The editor the host was told about: a host that asks for an editor the flags do not
    // advertise gets the answers of a plug-in without one.
    AEffEditor* AdvertisedEditor() const;

    VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    float sampleRate;
    VstInt32 blockSize;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram;
    audioMasterCallback audioMaster;
    AEffEditor* editor;
    HostCallGate* hostCallGate = nullptr;
    AEffect cEffect;
};

class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // Host UI thread (or any host thread), through the dispatcher; processEvents on the audio
    // thread.
    virtual bool canParameterBeAutomated(VstInt32) { return true; }
    virtual bool string2parameter(VstInt32, char*) { return false; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual bool copyProgram(VstInt32) { return false; }
    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual bool getInputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual bool keysRequired() { return false; }
    virtual VstInt32 getPlugCategory() { return kPlugCategEffect; }

    // Host callbacks: the editor's UI thread only, never the audio thread and never with the
    // instance mutex held (a host may call back into the plug-in).
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    bool getHostProductString(char* text);
    bool updateDisplay();
    bool wantEvents(VstInt32 filter = 1);

protected:
    void canMono(bool state = true) { SetFlag(effFlagsCanMono, state); }
};
