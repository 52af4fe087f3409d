/*
 * Bridges a host's C function table to the virtual AudioEffect object. The constructor fills the
 * AEffect record with trampolines and a back-pointer. Each trampoline recovers the object from
 * that pointer, rejects bad arguments and swallows exceptions, and the two dispatchers check each
 * opcode's pointer, index and size before calling a virtual. Calls toward the host go through
 * CallHost, where an installed HostCallGate may take deferrable ones and later hand them back
 * through DeliverHostCall.
 */
#include "vst/AudioEffectClasses.h"

#include <cstring>

#include "base/OrvThreadDepth.h"
#include "base/OrvTrace.h"
#include "vst/HostCallGate.h"

namespace
{
// Audio callbacks running on each thread; read and written on the audio path.
COrvThreadDepth g_audioCallbacks;

// Reads the back-pointer the constructor stored in cEffect.object. A null record gives null, which
// every trampoline turns into a do-nothing answer.
AudioEffect* ObjectOf(AEffect* effect) { return effect ? static_cast<AudioEffect*>(effect->object) : nullptr; }

// The host's C entry points. No exception may unwind into the host.
VstIntPtr VSTCALLBACK DispatchTrampoline(
    AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* object = ObjectOf(effect);
    if (!object)
        return 0;
    try
    {
        // The object owns cEffect, so after the delete neither object nor effect may be touched.
        // The plug-in's close runs first, and 1 is answered instead of the dispatcher's result.
        if (opcode == effClose)
        {
            object->dispatcher(opcode, index, value, ptr, opt);
            delete object;
            return 1;
        }
        if (opcode == effProcessEvents)
        {
            // Marks the thread as inside an audio callback for processEvents only; all other
            // opcodes run unmarked.
            const AudioCallbackScope audio;
            return object->dispatcher(opcode, index, value, ptr, opt);
        }
        return object->dispatcher(opcode, index, value, ptr, opt);
    }
    catch (...)
    {
        OrvTraceCaught("AudioEffect::dispatcher()");
        return 0;
    }
}

using AudioBlockForm = void (AudioEffect::*)(float**, float**, VstInt32);

// Both audio entry points: a block with both channels of input and output given runs inside the
// audio-callback scope; anything else is dropped, and an exception is traced under `what`.
void RunAudioBlock(
    AEffect* effect, float** inputs, float** outputs, VstInt32 frames, AudioBlockForm form, const char* what)
{
    AudioEffect* object = ObjectOf(effect);
    // Both channel pointers on each side must be non-null and frames positive; a block that fails
    // any check is skipped without a trace.
    if (!object || frames <= 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    try
    {
        // The scope sits inside the try, so its destructor balances the depth count even when the
        // block throws.
        const AudioCallbackScope audio;
        (object->*form)(inputs, outputs, frames);
    }
    catch (...)
    {
        OrvTraceCaught(what);
    }
}

// Both process forms share one checked path and differ only in the member they call and the trace
// label.
void VSTCALLBACK ProcessTrampoline(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    RunAudioBlock(effect, inputs, outputs, frames, &AudioEffect::process, "AudioEffect::process()");
}

void VSTCALLBACK ProcessReplacingTrampoline(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    RunAudioBlock(effect, inputs, outputs, frames, &AudioEffect::processReplacing, "AudioEffect::processReplacing()");
}

void VSTCALLBACK SetParameterTrampoline(AEffect* effect, VstInt32 index, float value)
{
    AudioEffect* object = ObjectOf(effect);
    if (!object)
        return;
    try
    {
        object->setParameter(index, value);
    }
    catch (...)
    {
        OrvTraceCaught("AudioEffect::setParameter()");
    }
}

float VSTCALLBACK GetParameterTrampoline(AEffect* effect, VstInt32 index)
{
    AudioEffect* object = ObjectOf(effect);
    if (!object)
        return 0.0f;
    try
    {
        // A throw yields 0.0f, the same answer as a missing object.
        return object->getParameter(index);
    }
    catch (...)
    {
        OrvTraceCaught("AudioEffect::getParameter()");
        return 0.0f;
    }
}

// Copies a text into a host buffer of `limit` bytes, always terminated.
void CopyToHost(void* ptr, const char* text, size_t limit)
{
    char* out = static_cast<char*>(ptr);
    // At most limit - 1 bytes are copied so the terminator fits. For example, with limit 24 and a
    // 30-character text, 23 characters go out and out[23] is NUL. Every caller here passes a limit
    // of 24 or more.
    size_t n = strnlen(text, limit - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}
}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : sampleRate(44100.0f), blockSize(1024), numPrograms(numPrograms), numParams(numParams), curProgram(0),
      audioMaster(audioMaster), editor(nullptr)
{
    // Zeroing first leaves every flag clear, so the host sees no editor until setEditor sets
    // effFlagsHasEditor.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchTrampoline;
    cEffect.process = ProcessTrampoline;
    cEffect.setParameter = SetParameterTrampoline;
    cEffect.getParameter = GetParameterTrampoline;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = FourCC('N', 'o', 'E', 'f');
    cEffect.version = 1;
    // The replacing trampoline is installed in every case; whether a host may use it is the
    // separate flag set through canProcessReplacing.
    cEffect.processReplacing = ProcessReplacingTrampoline;
}

AudioEffect::~AudioEffect()
{
    // The effect owns its editor and deletes it here.
    delete editor;
    editor = nullptr;
}

void AudioEffect::SetFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // The flag follows the pointer, so the host is told of an editor exactly when a non-null one
    // is set.
    SetFlag(effFlagsHasEditor, newEditor != nullptr);
}

AEffEditor* AudioEffect::AdvertisedEditor() const { return (cEffect.flags & effFlagsHasEditor) ? editor : nullptr; }

bool IsInAudioCallback() { return g_audioCallbacks.IsInside(); }

AudioCallbackScope::AudioCallbackScope() { g_audioCallbacks.Enter(); }

AudioCallbackScope::~AudioCallbackScope() { g_audioCallbacks.Leave(); }

VstIntPtr AudioEffect::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Only deferrable calls with no pointer argument are offered to the gate. Any other call, or
    // one the gate declines, is announced through BeforeHostCall and then made at once. Without a
    // host callback the answer is 0.
    if (hostCallGate != nullptr)
    {
        // A held-back call's answer is unknown yet: it counts as taken.
        if (ptr == nullptr && IsDeferrableHostCall(opcode) && hostCallGate->Route(this, opcode, index, value, opt))
            return 1;
        hostCallGate->BeforeHostCall(opcode);
    }
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::DeliverHostCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    // Skips Route, so a call the gate already held back cannot be taken again. Its pointer is
    // null, matching the only calls CallHost lets the gate take.
    if (hostCallGate != nullptr)
        hostCallGate->BeforeHostCall(opcode);
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, nullptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is stored before the host hears of it, so a host that reads the parameter back
    // inside the automate callback sees the new value.
    setParameter(index, value);
    CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // One scratch buffer serves every text opcode, and each case zeroes it before use so the
    // plug-in's getter starts from an empty, terminated string.
    char text[kTextBufferSize];
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        // An out-of-range program number is ignored but still answered with 0.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr)
        {
            // The host's text may be unterminated: take at most a program name's worth.
            std::memset(text, 0, sizeof text);
            // Reads at most kVstMaxParamTextBytes + 8 = 32 bytes of the host's text into the
            // zeroed buffer, so the copy stays terminated.
            std::memcpy(text, ptr, strnlen(static_cast<const char*>(ptr), kVstMaxParamTextBytes + 8));
            setProgramName(text);
        }
        return 0;
    case effGetProgramName:
        if (!ptr)
            return 0;
        std::memset(text, 0, sizeof text);
        getProgramName(text);
        CopyToHost(ptr, text, kVstMaxProgNameLen);
        return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (!ptr)
            return 0;
        std::memset(text, 0, sizeof text);
        // An out-of-range index still hands the host an empty string rather than leaving its
        // buffer as it was.
        if (index >= 0 && index < numParams)
        {
            if (opcode == effGetParamLabel)
                getParameterLabel(index, text);
            else if (opcode == effGetParamDisplay)
                getParameterDisplay(index, text);
            else
                getParameterName(index, text);
        }
        CopyToHost(ptr, text, kVstMaxParamTextBytes);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        // The upper bound keeps the narrowing cast to VstInt32 exact where VstIntPtr is wider.
        if (value > 0 && value <= 0x7FFFFFFF)
            setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (AdvertisedEditor() && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        return AdvertisedEditor() ? (editor->open(ptr) ? 1 : 0) : 0;
    case effEditClose:
        if (AdvertisedEditor())
            editor->close();
        return 0;
    case effEditIdle:
        if (AdvertisedEditor())
            editor->idle();
        return 0;
    case effIdentify:
        return FourCC('N', 'v', 'E', 'f');
    case effGetChunk:
        if (!ptr)
            return 0;
        // A nonzero index sets isPreset; the answer is whatever getChunk returns.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // value is the chunk's byte count; zero, a negative count or one beyond the VstInt32 range
        // is refused before setChunk sees it.
        if (!ptr || value <= 0 || value > 0x7FFFFFFF)
            return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        // Opcodes that no case handles, declared ones such as effGetVu included, answer 0.
        return 0;
    }
}

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    char text[kTextBufferSize];
    switch (opcode)
    {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        // index is checked against numParams before the plug-in parses the text, which is copied
        // into the zeroed buffer at no more than 255 bytes.
        if (!ptr || index < 0 || index >= numParams)
            return 0;
        std::memset(text, 0, sizeof text);
        std::memcpy(text, ptr, strnlen(static_cast<const char*>(ptr), sizeof text - 1));
        return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
    {
        if (!ptr || index < 0 || index >= numPrograms)
            return 0;
        std::memset(text, 0, sizeof text);
        // value goes in as the first argument and index as the second; the host's buffer is
        // written only on success.
        const bool ok = getProgramNameIndexed(static_cast<VstInt32>(value), index, text);
        if (ok)
            CopyToHost(ptr, text, kVstMaxProgNameLen);
        return ok ? 1 : 0;
    }
    case effCopyProgram:
        return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
    case effGetOutputProperties:
    {
        if (!ptr)
            return 0;
        // Fill a local copy so a refused index leaves the host's record untouched.
        VstPinProperties properties;
        std::memset(&properties, 0, sizeof properties);
        const bool ok = opcode == effGetInputProperties ? getInputProperties(index, &properties)
                                                        : getOutputProperties(index, &properties);
        if (ok)
            std::memcpy(ptr, &properties, sizeof properties);
        return ok ? 1 : 0;
    }
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    {
        if (!ptr)
            return 0;
        std::memset(text, 0, sizeof text);
        bool ok;
        size_t limit;
        // Each name kind has its own interface limit, terminator included: 32 for the effect name
        // and 64 each for the vendor and product strings.
        if (opcode == effGetEffectName)
        {
            ok = getEffectName(text);
            limit = kVstMaxEffectNameLen;
        }
        else if (opcode == effGetVendorString)
        {
            ok = getVendorString(text);
            limit = kVstMaxVendorStrLen;
        }
        else
        {
            ok = getProductString(text);
            limit = kVstMaxProductStrLen;
        }
        if (ok)
            CopyToHost(ptr, text, limit);
        return ok ? 1 : 0;
    }
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        if (!ptr)
            return 0;
        std::memset(text, 0, sizeof text);
        std::memcpy(text, ptr, strnlen(static_cast<const char*>(ptr), sizeof text - 1));
        return canDo(text);
    case effKeysRequired:
        return keysRequired() ? 0 : 1;  // inverted by long convention
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (AdvertisedEditor())
        {
            // index carries the character, value the virtual key and opt the modifier. The cast
            // keeps only value's low byte, so 0x1FF arrives as 0xFF.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode:
        return AdvertisedEditor() ? (editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0) : 0;
    default:
        // Every other opcode, the base ones included, falls through to AudioEffect::dispatcher, so
        // this switch takes precedence for any opcode both handle.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// beginEdit and endEdit are deferrable. With a gate they may answer true because the gate took
// them, not because the host replied.
bool AudioEffectX::beginEdit(VstInt32 index) { return CallHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return CallHost(audioMasterEndEdit, index) != 0; }

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host's answer is taken as a pointer; without a host callback it is null.
    return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter));
}

// text goes in as ptr, so this call is never offered to the gate.
bool AudioEffectX::getHostProductString(char* text) { return CallHost(audioMasterGetProductString, 0, 0, text) != 0; }

bool AudioEffectX::updateDisplay() { return CallHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::wantEvents(VstInt32 filter) { return CallHost(audioMasterWantMidi, 0, filter) != 0; }
