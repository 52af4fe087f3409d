/*
 * Loads one VST 2 plug-in, either from a DLL or from an entry point linked into the test, then
 * answers its callbacks from settable values and records what it asked. A single process-wide
 * callback finds the owning host: during the entry call a thread-local pointer names it, and
 * afterwards a registry keyed by AEffect does. Answers and records share mutex_, so tests may read
 * them while the plug-in calls from other threads. The host-to-plug-in wrappers track resumed and
 * processing state, so the destructor can stop, suspend, close and unload in that order.
 */
#include "VstTestHost.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace
{
using PluginEntryProc = VstTestHost::EntryProc;

// One callback function serves every host in the process, so it has to find the host that
// owns the calling plug-in. Plug-ins are known by their AEffect once the entry point returned;
// before that (the version query carries no AEffect, and a plug-in may call with an AEffect it
// has not handed out yet) the host that is running the entry point on this thread answers.
// That host wins even over a registry entry: a new plug-in may sit at the address of one
// another thread has just closed and not yet unregistered.
std::mutex& RegistryMutex()
{
    // A function-local static is built on first use, so the registry works even when a host is
    // created during another file's static initialisation.
    static std::mutex mutex;
    return mutex;
}

// Holds each AEffect that passed the magic check, mapped to the host whose Start received it.
// Start adds entries and Close removes them, but only while they still point at the closing host.
std::unordered_map<AEffect*, VstTestHost*>& Registry()
{
    static std::unordered_map<AEffect*, VstTestHost*> registry;
    return registry;
}

// Saved and restored by Start rather than cleared, so an entry that starts another host on the
// same thread hands routing back to the outer host afterwards.
thread_local VstTestHost* t_constructingHost = nullptr;
// Lets audioMasterGetCurrentProcessLevel tell the audio path from the rest, as a DAW would.
thread_local int t_processDepth = 0;
// Atomic because callbacks on any thread bump it without taking the registry lock.
std::atomic<int> g_unroutedCallbacks{0};

// Fixed answers for the process-level and automation-state queries in OnCallback.
constexpr VstIntPtr kProcessLevelUser = 1;
constexpr VstIntPtr kProcessLevelRealtime = 2;
constexpr VstIntPtr kAutomationOff = 1;

#if defined(_WIN32)
// Gives "error N", followed by the system text in parentheses when FormatMessage finds one.
// FormatMessage allocates the buffer, which LocalFree releases. Trailing CR, LF and spaces are
// trimmed so the text fits inside the parentheses.
std::string SystemErrorText(DWORD code)
{
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = "error " + std::to_string(code);
    if (length > 0 && text != nullptr)
    {
        std::string formatted(text, length);
        while (!formatted.empty() && (formatted.back() == '\n' || formatted.back() == '\r' || formatted.back() == ' '))
            formatted.pop_back();
        message += " (" + formatted + ")";
    }
    if (text != nullptr)
        LocalFree(text);
    return message;
}

// GetProcAddress gives null for a missing export, and the copy keeps that null, so callers test
// the result against nullptr.
PluginEntryProc FindEntry(HMODULE library, const char* name)
{
    FARPROC proc = GetProcAddress(library, name);
    PluginEntryProc entry = nullptr;
    static_assert(sizeof(proc) == sizeof(entry), "function pointers have one size");
    // Copy rather than cast: the exported symbol's real type is only known by convention.
    std::memcpy(&entry, &proc, sizeof(entry));
    return entry;
}
#endif

// Always writes a NUL and at most capacity-1 text bytes. With capacity 8, "NUV-Q Test Host"
// becomes "NUV-Q T" followed by a NUL.
void CopyAnswer(void* destination, const std::string& text, size_t capacity)
{
    // A zero capacity must return here, because capacity - 1 would wrap around to the largest
    // size_t.
    if (destination == nullptr || capacity == 0)
        return;
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    static_cast<char*>(destination)[length] = '\0';
}
}  // namespace

// The time record starts as a playing transport at 120 BPM in 4/4, at the default sample-rate
// answer. canDo_ starts with five features, which SetCanDo can change.
VstTestHost::VstTestHost()
{
    timeInfo_.sampleRate = sampleRateAnswer_;
    timeInfo_.tempo = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstTempoValid | kVstTransportPlaying;
    canDo_ = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "sizeWindow", "startStopProcess"};
}

// The library is freed last because the plug-in's code, including the effClose handler, lives in
// it. The resumed_ and processing_ flags decide which shutdown steps are sent.
VstTestHost::~VstTestHost()
{
    if (effect_ != nullptr)
    {
        if (processing_)
            StopProcess();
        if (resumed_)
            Suspend();
        Close();
    }
#if defined(_WIN32)
    if (library_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(library_));
#endif
}

// Indexes the table by the enum's value. The static_assert fails the build if a status is added
// after BadMagic without a text. Any value cast outside the range gives "unknown".
const char* VstTestHost::ToString(LoadStatus status)
{
    // In the order of LoadStatus.
    static const char* const kTexts[] = {"ok", "already loaded", "library could not be loaded", "entry point missing",
        "entry point returned null", "bad AEffect magic"};
    static_assert(std::size(kTexts) == static_cast<size_t>(LoadStatus::BadMagic) + 1, "a text for every status");
    const auto index = static_cast<size_t>(status);
    if (index < std::size(kTexts))
        return kTexts[index];
    return "unknown";
}

// A host holds one plug-in for its whole life: a second Load or LoadEntry is refused with
// AlreadyLoaded.
VstTestHost::LoadStatus VstTestHost::Load(const std::string& dllPath)
{
    if (library_ != nullptr || effect_ != nullptr)
    {
        lastError_ = "this host already loaded a plug-in";
        return LoadStatus::AlreadyLoaded;
    }
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(dllPath.c_str());
    if (library == nullptr)
    {
        lastError_ = "cannot load '" + dllPath + "': " + SystemErrorText(GetLastError());
        return LoadStatus::LibraryNotFound;
    }

    // VSTPluginMain is tried first, and the older "main" export only when it is absent.
    PluginEntryProc entry = FindEntry(library, "VSTPluginMain");
    if (entry == nullptr)
        entry = FindEntry(library, "main");
    if (entry == nullptr)
    {
        FreeLibrary(library);
        lastError_ = "'" + dllPath + "' exports neither VSTPluginMain nor main";
        return LoadStatus::EntryPointMissing;
    }

    // On Ok the module is kept until the destructor frees it. On BadMagic it is neither stored nor
    // freed, as Start explains, and library_ stays null.
    const LoadStatus status = Start(entry, "'" + dllPath + "'");
    if (status == LoadStatus::Ok)
        library_ = library;
    else if (status == LoadStatus::EntryReturnedNull)
        FreeLibrary(library);
    return status;
#else
    lastError_ = "cannot load '" + dllPath + "': loading a DLL needs Windows";
    return LoadStatus::LibraryNotFound;
#endif
}

// library_ stays null on this path, so the destructor only closes the plug-in and frees nothing.
VstTestHost::LoadStatus VstTestHost::LoadEntry(EntryProc entry)
{
    if (library_ != nullptr || effect_ != nullptr)
    {
        lastError_ = "this host already loaded a plug-in";
        return LoadStatus::AlreadyLoaded;
    }
    if (entry == nullptr)
    {
        lastError_ = "no entry point";
        return LoadStatus::EntryPointMissing;
    }
    return Start(entry, "the linked-in plug-in");
}

// The entry runs with this host as the thread's constructing host, so its early callbacks,
// including ones with a null AEffect, reach this host. Registration happens before outer is
// restored, so there is no moment when neither route answers.
VstTestHost::LoadStatus VstTestHost::Start(EntryProc entry, const std::string& what)
{
    VstTestHost* const outer = t_constructingHost;
    t_constructingHost = this;
    AEffect* effect = entry(&VstTestHost::Callback);
    if (effect != nullptr && effect->magic == kEffectMagic)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        // operator[] overwrites any stale entry left at the same address by a plug-in whose host
        // has not yet unregistered it.
        Registry()[effect] = this;
    }
    t_constructingHost = outer;

    if (effect == nullptr)
    {
        lastError_ = "the entry point of " + what + " returned null";
        return LoadStatus::EntryReturnedNull;
    }
    if (effect->magic != kEffectMagic)
    {
        // Without the magic nothing of the record can be trusted, not even effClose, so the
        // object and its library are left alone rather than unloaded under it.
        lastError_ = "the entry point of " + what + " returned a record without the VstP magic";
        return LoadStatus::BadMagic;
    }

    effect_ = effect;
    lastError_.clear();
    return LoadStatus::Ok;
}

VstIntPtr VSTCALLBACK VstTestHost::Callback(
    AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The thread-local host is checked first, then the registry. The host pointer is copied out
    // inside the registry lock's scope, so OnCallback and the hook run without holding it.
    VstTestHost* host = t_constructingHost;
    if (host == nullptr && effect != nullptr)
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto found = Registry().find(effect);
        if (found != Registry().end())
            host = found->second;
    }
    if (host == nullptr)
    {
        // A plug-in nobody owns still learns the VST version it asks for; every other opcode gets
        // 0.
        ++g_unroutedCallbacks;
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
    // Nothing may unwind into the plug-in's frames.
    try
    {
        // OnCallback has released mutex_ before the hook runs. Because std::mutex is not
        // recursive, this lets the hook call the host's locking methods.
        const VstIntPtr answer = host->OnCallback(effect, opcode, index, value, ptr, opt);
        host->RunCallbackHook(opcode, index, value, opt);
        return answer;
    }
    catch (...)
    {
        // Exceptions from OnCallback or from a test's hook both turn into 0 here.
        return 0;
    }
}

int VstTestHost::UnroutedCallbacks() { return g_unroutedCallbacks.load(); }

VstTestHost::CallbackRecord VstTestHost::MakeRecord(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    CallbackRecord record;
    record.opcode = opcode;
    record.index = index;
    record.value = value;
    record.opt = opt;
#if defined(_WIN32)
    // Off Windows the thread stays at its default of 0.
    record.thread = GetCurrentThreadId();
#endif
    return record;
}

// Appends without locking; its only caller, OnCallback, already holds mutex_.
void VstTestHost::Record(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    sequence_.push_back(MakeRecord(opcode, index, value, opt));
}

void VstTestHost::SetCallbackHook(std::function<void(const CallbackRecord&)> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    callbackHook_ = std::move(hook);
}

// Filters on the same five opcodes that OnCallback records, so the hook sees exactly what Sequence
// holds.
void VstTestHost::RunCallbackHook(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    if (opcode != audioMasterAutomate && opcode != audioMasterBeginEdit && opcode != audioMasterEndEdit &&
        opcode != audioMasterUpdateDisplay && opcode != audioMasterWantMidi)
        return;
    std::function<void(const CallbackRecord&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The hook is copied under the lock, so a concurrent SetCallbackHook cannot destroy the
        // function while it runs.
        hook = callbackHook_;
    }
    if (!hook)
        return;
    hook(MakeRecord(opcode, index, value, opt));
}

VstIntPtr VstTestHost::OnCallback(
    AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Every opcode is counted, including ones the switch answers with 0.
    ++counts_[opcode];
    switch (opcode)
    {
    case audioMasterVersion:
        return hostVersion_;
    case audioMasterAutomate:
        Record(opcode, index, value, opt);
        return 0;
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
    case audioMasterWantMidi:
        Record(opcode, index, value, opt);
        return 1;
    case audioMasterGetTime:
        // The plug-in gets a pointer to the host's own record and reads it directly. Later
        // SetTempo or AfterProcess changes show in its next read without another callback.
        return timeInfoEnabled_ ? reinterpret_cast<VstIntPtr>(&timeInfo_) : 0;
    case audioMasterGetSampleRate:
        // The rate is truncated to an integer: 48000.0 answers 48000, and 44100.9 answers 44100.
        return static_cast<VstIntPtr>(sampleRateAnswer_);
    case audioMasterGetBlockSize:
        return blockSizeAnswer_;
    case audioMasterGetCurrentProcessLevel:
        // The depth is raised only inside Process on this thread, so a callback from another
        // thread during processing still gets the user level.
        return t_processDepth > 0 ? kProcessLevelRealtime : kProcessLevelUser;
    case audioMasterGetAutomationState:
        return kAutomationOff;
    case audioMasterGetVendorString:
        CopyAnswer(ptr, vendorString_, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        CopyAnswer(ptr, productString_, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return vendorVersion_;
    case audioMasterCanDo:
    {
        if (ptr == nullptr)
            return 0;
        // ptr is read as a NUL-terminated string. Each query is logged in order, duplicates
        // included, before the answer is decided.
        const std::string feature(static_cast<const char*>(ptr));
        canDoQueries_.push_back(feature);
        return canDo_.count(feature) != 0 ? 1 : 0;
    }
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
        return 1;
    default:
        return 0;
    }
}

// --- Answers -----------------------------------------------------------------------------

void VstTestHost::SetHostVersion(VstIntPtr version)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hostVersion_ = version;
}

void VstTestHost::SetProductString(const std::string& product)
{
    std::lock_guard<std::mutex> lock(mutex_);
    productString_ = product;
}

void VstTestHost::SetVendorString(const std::string& vendor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    vendorString_ = vendor;
}

void VstTestHost::SetVendorVersion(VstIntPtr version)
{
    std::lock_guard<std::mutex> lock(mutex_);
    vendorVersion_ = version;
}

void VstTestHost::SetSampleRateAnswer(double rate)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sampleRateAnswer_ = rate;
}

void VstTestHost::SetBlockSizeAnswer(VstIntPtr frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    blockSizeAnswer_ = frames;
}

void VstTestHost::SetCanDo(const std::string& feature, bool supported)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (supported)
        canDo_.insert(feature);
    else
        canDo_.erase(feature);
}

void VstTestHost::SetTimeInfoEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    timeInfoEnabled_ = enabled;
}

// The three time-record setters take no lock; they write the same record the plug-in reads through
// the pointer.
void VstTestHost::SetTempo(double bpm) { timeInfo_.tempo = bpm; }

void VstTestHost::SetTimeFlags(VstInt32 flags) { timeInfo_.flags = flags; }

void VstTestHost::SetTimeInfoSampleRate(double rate) { timeInfo_.sampleRate = rate; }

// --- Records -----------------------------------------------------------------------------

int VstTestHost::CallCount(VstInt32 opcode) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = counts_.find(opcode);
    return found == counts_.end() ? 0 : found->second;
}

std::vector<VstTestHost::CallbackRecord> VstTestHost::Sequence() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so a test can iterate it while the plug-in keeps
    // calling.
    return sequence_;
}

std::vector<VstTestHost::Automation> VstTestHost::Automations() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Keeps the sequence order; each entry's value comes from the record's opt.
    std::vector<Automation> automations;
    for (const CallbackRecord& record : sequence_)
        if (record.opcode == audioMasterAutomate)
            automations.push_back(Automation{record.index, record.opt});
    return automations;
}

std::vector<VstInt32> VstTestHost::IndicesOf(VstInt32 opcode) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VstInt32> indices;
    for (const CallbackRecord& record : sequence_)
        if (record.opcode == opcode)
            indices.push_back(record.index);
    return indices;
}

std::vector<VstInt32> VstTestHost::BeginEdits() const { return IndicesOf(audioMasterBeginEdit); }

std::vector<VstInt32> VstTestHost::EndEdits() const { return IndicesOf(audioMasterEndEdit); }

std::vector<std::string> VstTestHost::CanDoQueries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return canDoQueries_;
}

// Answers, canDo_ and the hook stay as they are; only what the plug-in asked is forgotten.
void VstTestHost::ClearRecords()
{
    std::lock_guard<std::mutex> lock(mutex_);
    counts_.clear();
    sequence_.clear();
    canDoQueries_.clear();
}

// --- Host -> plug-in ---------------------------------------------------------------------

VstIntPtr VstTestHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Before loading and after Close every wrapper built on Dispatch does nothing and returns 0.
    if (effect_ == nullptr)
        return 0;
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

VstIntPtr VstTestHost::Open() { return Dispatch(effOpen); }

void VstTestHost::Close()
{
    if (effect_ == nullptr)
        return;
    // Copied first because effClose deletes the record; afterwards its address is only used as a
    // registry key and is never dereferenced.
    AEffect* const effect = effect_;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    // The plug-in has deleted itself, and another thread may already have a new plug-in at the
    // same address registered to its host: only our own entry is removed.
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto found = Registry().find(effect);
        if (found != Registry().end() && found->second == this)
            Registry().erase(found);
    }
    // Cleared so the destructor does not send stop or suspend to a plug-in that no longer exists.
    effect_ = nullptr;
    resumed_ = false;
    processing_ = false;
}

// Both answers change before the dispatch, so a plug-in that calls back during effSetSampleRate
// already sees the new rate.
VstIntPtr VstTestHost::SetSampleRate(double rate)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sampleRateAnswer_ = rate;
    }
    timeInfo_.sampleRate = rate;
    return Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

VstIntPtr VstTestHost::SetBlockSize(VstIntPtr frames)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        blockSizeAnswer_ = frames;
    }
    return Dispatch(effSetBlockSize, 0, frames);
}

VstIntPtr VstTestHost::Resume()
{
    const VstIntPtr result = Dispatch(effMainsChanged, 0, 1);
    // Only set when a plug-in is loaded, since Dispatch sends nothing otherwise.
    resumed_ = effect_ != nullptr;
    return result;
}

VstIntPtr VstTestHost::Suspend()
{
    const VstIntPtr result = Dispatch(effMainsChanged, 0, 0);
    resumed_ = false;
    return result;
}

VstIntPtr VstTestHost::StartProcess()
{
    const VstIntPtr result = Dispatch(effStartProcess);
    processing_ = effect_ != nullptr;
    return result;
}

VstIntPtr VstTestHost::StopProcess()
{
    const VstIntPtr result = Dispatch(effStopProcess);
    processing_ = false;
    return result;
}

VstIntPtr VstTestHost::SetBypass(bool bypass) { return Dispatch(effSetBypass, 0, bypass ? 1 : 0); }

// The buffer is filled with the sentinel first. If the plug-in writes "Gain\0", then terminated is
// true, text is "Gain" and bytesWritten is 5. If it writes nothing, text is empty, bytesWritten is
// 0 and terminated is false. A trailing written byte equal to the sentinel is not counted.
VstTestHost::StringQuery VstTestHost::QueryString(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    StringQuery query;
    query.raw.fill(kStringSentinel);
    query.result = Dispatch(opcode, index, value, query.raw.data(), opt);

    const auto nul = std::find(query.raw.begin(), query.raw.end(), uint8_t{0});
    query.terminated = nul != query.raw.end();
    for (size_t i = query.raw.size(); i > 0; --i)
    {
        if (query.raw[i - 1] != kStringSentinel)
        {
            query.bytesWritten = i;
            break;
        }
    }
    const size_t textLength = query.terminated ? static_cast<size_t>(nul - query.raw.begin()) : query.bytesWritten;
    query.text.assign(reinterpret_cast<const char*>(query.raw.data()), textLength);
    return query;
}

std::string VstTestHost::GetString(VstInt32 opcode, VstInt32 index) { return QueryString(opcode, index).text; }

VstIntPtr VstTestHost::CanDo(const std::string& feature)
{
    // The dispatcher takes a non-const pointer, so the text is copied into a buffer the plug-in
    // may write to, with a NUL appended.
    std::vector<char> text(feature.begin(), feature.end());
    text.push_back('\0');
    return Dispatch(effCanDo, 0, 0, text.data());
}

bool VstTestHost::PinProperties(bool input, VstInt32 index, VstPinProperties& out)
{
    // Cleared first, so fields the plug-in leaves unset read as zero; a nonzero return means the
    // pin exists.
    out = VstPinProperties{};
    return Dispatch(input ? effGetInputProperties : effGetOutputProperties, index, 0, &out) != 0;
}

float VstTestHost::GetParameter(VstInt32 index)
{
    // The record's getParameter slot may be null; the answer is then 0.
    if (effect_ == nullptr || effect_->getParameter == nullptr)
        return 0.0f;
    return effect_->getParameter(effect_, index);
}

void VstTestHost::SetParameter(VstInt32 index, float value)
{
    if (effect_ == nullptr || effect_->setParameter == nullptr)
        return;
    effect_->setParameter(effect_, index, value);
}

std::vector<uint8_t> VstTestHost::GetChunk(bool isPreset)
{
    void* data = nullptr;
    // The plug-in stores a pointer to its own buffer in data and returns the size. The bytes are
    // copied at once because the plug-in keeps that memory. A size of 0 or less, or a null
    // pointer, gives an empty vector.
    const VstIntPtr size = Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr VstTestHost::SetChunk(const std::vector<uint8_t>& bytes, bool isPreset)
{
    // A host hands over its own copy; the plug-in must not keep the pointer past the call.
    std::vector<uint8_t> copy(bytes);
    return Dispatch(
        effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()), copy.empty() ? nullptr : copy.data());
}

VstIntPtr VstTestHost::SendProgramChange(uint8_t program)
{
    MidiMessage change;
    // Status 0xC0 is a MIDI program change on the first channel; the unused third byte stays 0.
    change.bytes[0] = 0xC0;
    change.bytes[1] = program;
    return SendMidi({change});
}

VstIntPtr VstTestHost::SendMidi(const std::vector<MidiMessage>& messages)
{
    const size_t count = messages.size();
    // The events live in members rather than locals, so they outlast the dispatch. Reassigning
    // them invalidates the pointers handed out by the previous call.
    midiEvents_.assign(count, VstMidiEvent{});
    for (size_t i = 0; i < count; ++i)
    {
        VstMidiEvent& event = midiEvents_[i];
        event.type = kVstMidiType;
        event.byteSize = static_cast<VstInt32>(sizeof(VstMidiEvent));
        event.deltaFrames = messages[i].deltaFrames;
        for (int b = 0; b < 3; ++b)
            event.midiData[b] = static_cast<char>(messages[i].bytes[b]);
    }

    // The record ends in a variable-length array of pointers; size it for the real count.
    const size_t header = offsetof(VstEvents, events);
    // The max keeps the buffer at least as large as the declared record when there are few events,
    // including zero. For five events the size is the header plus five pointers.
    const size_t bytes = std::max(sizeof(VstEvents), header + count * sizeof(VstEvent*));
    eventStorage_.assign(bytes, 0);
    auto* events = reinterpret_cast<VstEvents*>(eventStorage_.data());
    events->numEvents = static_cast<VstInt32>(count);
    events->reserved = 0;
    // The pointer slots start right after the header, where the record's events array lies.
    auto** slots = reinterpret_cast<VstEvent**>(eventStorage_.data() + header);
    for (size_t i = 0; i < count; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&midiEvents_[i]);
    return Dispatch(effProcessEvents, 0, 0, events);
}

void VstTestHost::AfterProcess(VstInt32 frames)
{
    if (!advanceTransport_ || frames <= 0)
        return;
    timeInfo_.samplePos += frames;
    if (timeInfo_.sampleRate > 0.0)
    {
        const double seconds = frames / timeInfo_.sampleRate;
        timeInfo_.nanoSeconds += seconds * 1e9;
        timeInfo_.ppqPos += seconds * timeInfo_.tempo / 60.0;
    }
}

void VstTestHost::Process(
    AEffectProcessProc process, const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames)
{
    if (process == nullptr)
        return;
    // The process signature takes non-const float pointers, so the inputs lose const; the plug-in
    // receives the caller's buffers unchanged.
    float* inputs[2] = {const_cast<float*>(inL), const_cast<float*>(inR)};
    float* outputs[2] = {outL, outR};
    // A counter rather than a flag, so a nested Process reached from inside a callback leaves the
    // level at realtime until the outer call ends.
    ++t_processDepth;
    process(effect_, inputs, outputs, frames);
    --t_processDepth;
    AfterProcess(frames);
}

void VstTestHost::ProcessReplacing(const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames)
{
    // Without a plug-in nothing is processed and the transport does not move.
    if (effect_ != nullptr)
        Process(effect_->processReplacing, inL, inR, outL, outR, frames);
}

void VstTestHost::ProcessAccumulating(const float* inL, const float* inR, float* outL, float* outR, VstInt32 frames)
{
    // The outputs are not cleared here; the plug-in adds into whatever they hold.
    if (effect_ != nullptr)
        Process(effect_->process, inL, inR, outL, outR, frames);
}

void VstTestHost::Render(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
    std::vector<float>& outR, VstInt32 blockSize, bool inPlace)
{
    // Only the length of the shorter input is processed. The outputs are resized to it and zeroed.
    const size_t frames = std::min(inL.size(), inR.size());
    outL.assign(frames, 0.0f);
    outR.assign(frames, 0.0f);
    if (inPlace)
    {
        // In place, the inputs are copied into the outputs, and those same buffers are then passed
        // as both input and output.
        std::copy(inL.begin(), inL.begin() + static_cast<std::ptrdiff_t>(frames), outL.begin());
        std::copy(inR.begin(), inR.begin() + static_cast<std::ptrdiff_t>(frames), outR.begin());
    }
    // A block size of 0 or less processes the whole signal as one block. 1000 frames with block
    // 256 run as blocks of 256, 256, 256 and 232.
    const size_t block = blockSize > 0 ? static_cast<size_t>(blockSize) : std::max<size_t>(frames, 1);
    for (size_t start = 0; start < frames; start += block)
    {
        const auto count = static_cast<VstInt32>(std::min(block, frames - start));
        const float* sourceL = inPlace ? outL.data() + start : inL.data() + start;
        const float* sourceR = inPlace ? outR.data() + start : inR.data() + start;
        ProcessReplacing(sourceL, sourceR, outL.data() + start, outR.data() + start, count);
    }
}
