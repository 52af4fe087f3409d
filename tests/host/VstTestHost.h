#pragma once
// A minimal VST 2.4 host for tests and the command-line tool. It loads the plug-in DLL the way a
// DAW does (LoadLibrary, entry point, then only the AEffect), answers the plug-in's callbacks
// with settable values and records what the plug-in asked, so tests can check both directions
// of the interface.

#include "vst/VstAbi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class VstTestHost
{
public:
    enum class LoadStatus
    {
        Ok,
        AlreadyLoaded,
        LibraryNotFound,
        EntryPointMissing,
        EntryReturnedNull,
        BadMagic,
    };

    // One callback from the plug-in worth checking for order (automation gestures, display
    // updates, MIDI requests). For audioMasterAutomate the value is in `opt`.
    struct CallbackRecord
    {
        VstInt32 opcode = 0;
        VstInt32 index = 0;
        VstIntPtr value = 0;
        float opt = 0.0f;
        unsigned long thread = 0;  // the thread the plug-in called on (Windows; 0 elsewhere)
    };

    struct Automation
    {
        VstInt32 index = 0;
        float value = 0.0f;
    };

    // Result of a string query: the buffer is filled with kStringSentinel first, so the bytes
    // the plug-in touched can be told apart from the ones it left alone.
    static constexpr size_t kStringBufferSize = 256;
    static constexpr uint8_t kStringSentinel = 0xCD;
    struct StringQuery
    {
        VstIntPtr result = 0;
        std::string text;         // up to the first NUL (or all written bytes if none)
        size_t bytesWritten = 0;  // index of the last byte that is not the sentinel, plus one
        bool terminated = false;  // a NUL was found within the buffer
        std::array<uint8_t, kStringBufferSize> raw{};
    };

    struct MidiMessage
    {
        VstInt32 deltaFrames = 0;
        uint8_t bytes[3] = {0, 0, 0};
    };

    VstTestHost();
    ~VstTestHost();
    VstTestHost(const VstTestHost&) = delete;
    VstTestHost& operator=(const VstTestHost&) = delete;

    // --- Loading -------------------------------------------------------------------------
    typedef AEffect*(VSTCALLBACK* EntryProc)(audioMasterCallback host);
    // Windows only; elsewhere LibraryNotFound.
    LoadStatus Load(const std::string& dllPath);
    // A plug-in linked into the test itself, started through its entry as Load does.
    LoadStatus LoadEntry(EntryProc entry);
    const std::string& LastError() const { return lastError_; }
    static const char* ToString(LoadStatus status);

    bool IsLoaded() const { return effect_ != nullptr; }
    // The loaded DLL (an HMODULE); null before a successful Load and for a linked-in plug-in.
    void* Library() const { return library_; }
    // Null before a successful Load and after Close: the plug-in deletes itself on effClose.
    AEffect* Effect() const { return effect_; }

    // --- Answers given to the plug-in ----------------------------------------------------
    void SetHostVersion(VstIntPtr version);  // 0 makes the host look older than 2.4
    void SetProductString(const std::string& product);
    void SetVendorString(const std::string& vendor);
    void SetVendorVersion(VstIntPtr version);
    void SetSampleRateAnswer(double rate);
    void SetBlockSizeAnswer(VstIntPtr frames);
    void SetCanDo(const std::string& feature, bool supported);

    // audioMasterGetTime answers with a pointer to this host-owned record, or null when disabled.
    void SetTimeInfoEnabled(bool enabled);
    void SetTempo(double bpm);
    void SetTimeFlags(VstInt32 flags);
    void SetTimeInfoSampleRate(double rate);
    VstTimeInfo& TimeInfo() { return timeInfo_; }
    // When on (the default), the wrappers that process audio advance samplePos/ppqPos by the
    // frames processed, as a playing transport would.
    void SetAdvanceTransport(bool advance) { advanceTransport_ = advance; }

    // --- Records of callbacks ------------------------------------------------------------
    int CallCount(VstInt32 opcode) const;
    int GetTimeCalls() const { return CallCount(audioMasterGetTime); }
    std::vector<CallbackRecord> Sequence() const;  // Automate, Begin/EndEdit, UpdateDisplay, WantMidi
    std::vector<Automation> Automations() const;
    std::vector<VstInt32> IndicesOf(VstInt32 opcode) const;  // the parameters of the recorded calls of opcode
    std::vector<VstInt32> BeginEdits() const;
    std::vector<VstInt32> EndEdits() const;
    std::vector<std::string> CanDoQueries() const;
    void ClearRecords();
    // Runs on the calling thread after each call that Sequence records, outside the host's lock
    // and still inside the plug-in's call: a test acts there as a host would from inside that
    // callback. Null: none.
    void SetCallbackHook(std::function<void(const CallbackRecord&)> hook);
    // Callbacks that named no known plug-in and came while no host was constructing one.
    static int UnroutedCallbacks();

    // --- Host -> plug-in -----------------------------------------------------------------
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    VstIntPtr Open();
    void Close();  // effClose; afterwards Effect() is null and the AEffect is never touched again
    VstIntPtr SetSampleRate(double rate);      // also updates the sample-rate answers
    VstIntPtr SetBlockSize(VstIntPtr frames);  // also updates the block-size answer
    VstIntPtr Resume();                        // effMainsChanged 1
    VstIntPtr Suspend();                       // effMainsChanged 0
    bool IsResumed() const { return resumed_; }
    VstIntPtr StartProcess();
    VstIntPtr StopProcess();
    VstIntPtr SetBypass(bool bypass);

    StringQuery QueryString(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, float opt = 0.0f);
    std::string GetString(VstInt32 opcode, VstInt32 index = 0);
    std::string ParamName(VstInt32 index) { return GetString(effGetParamName, index); }
    std::string ParamLabel(VstInt32 index) { return GetString(effGetParamLabel, index); }
    std::string ParamDisplay(VstInt32 index) { return GetString(effGetParamDisplay, index); }
    std::string EffectName() { return GetString(effGetEffectName); }
    std::string VendorName() { return GetString(effGetVendorString); }
    std::string ProductName() { return GetString(effGetProductString); }
    VstIntPtr VendorVersion() { return Dispatch(effGetVendorVersion); }
    VstIntPtr VstVersion() { return Dispatch(effGetVstVersion); }
    VstIntPtr CanDo(const std::string& feature);
    bool PinProperties(bool input, VstInt32 index, VstPinProperties& out);

    float GetParameter(VstInt32 index);
    void SetParameter(VstInt32 index, float value);

    std::vector<uint8_t> GetChunk(bool isPreset);
    VstIntPtr SetChunk(const std::vector<uint8_t>& bytes, bool isPreset);

    // Sends the messages with effProcessEvents. The events stay alive until the next call, so
    // they are still valid during the following process call as the interface requires.
    VstIntPtr SendMidi(const std::vector<MidiMessage>& messages);
    // A MIDI program change on channel 1, sent as above.
    VstIntPtr SendProgramChange(uint8_t program);

    // processReplacing on caller buffers (in and out may alias for in-place processing).
    void ProcessReplacing(const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames);
    // The accumulating process(): the plug-in adds into the outputs.
    void ProcessAccumulating(const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames);
    // Processes a whole stereo signal in blocks of blockSize frames (the last may be shorter).
    // With inPlace the output buffers are passed as the inputs too.
    void Render(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
        std::vector<float>& outR, VstInt32 blockSize, bool inPlace = false);

private:
    static VstIntPtr VSTCALLBACK Callback(
        AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    VstIntPtr OnCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    LoadStatus Start(EntryProc entry, const std::string& what);
    // The record of a callback made now, on this thread.
    static CallbackRecord MakeRecord(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
    void Record(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
    void RunCallbackHook(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt);
    // One block through process, one of the effect's two processing entries (none: nothing
    // happens), counted as the audio thread's.
    void Process(
        AEffectProcessProc process, const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames);
    void AfterProcess(VstInt32 frames);

    void* library_ = nullptr;  // HMODULE
    AEffect* effect_ = nullptr;
    bool resumed_ = false;
    bool processing_ = false;
    std::string lastError_;

    mutable std::mutex mutex_;  // guards the answers' strings and the records
    VstIntPtr hostVersion_ = kVstVersion;
    std::string productString_ = "NUV-Q Test Host";
    std::string vendorString_ = "NUV-Q";
    VstIntPtr vendorVersion_ = 1000;
    double sampleRateAnswer_ = 48000.0;
    VstIntPtr blockSizeAnswer_ = 256;
    std::set<std::string> canDo_;

    bool timeInfoEnabled_ = true;
    bool advanceTransport_ = true;
    VstTimeInfo timeInfo_{};

    std::map<VstInt32, int> counts_;
    std::vector<CallbackRecord> sequence_;
    std::function<void(const CallbackRecord&)> callbackHook_;
    std::vector<std::string> canDoQueries_;

    std::vector<uint8_t> eventStorage_;
    std::vector<VstMidiEvent> midiEvents_;
};
