/*
 * Declares the host-facing records, callback signatures and opcode, flag and limit numbers that
 * AudioEffect fills in and switches on. On 64-bit builds, static_assert pins the record layouts.
 */
#pragma once
// The VST 2.4 binary interface as a host sees it: record layouts, opcodes and flags.
// Written from the published binary layout; every offset is checked below so a
// layout slip fails the build instead of corrupting a host's memory.

#include <cstddef>
#include <cstdint>

// Fixed 32-bit integer used for the counts, indexes and opcodes throughout the records.
typedef int32_t VstInt32;
// Pointer-sized integer, so the dispatcher's value and answer can carry a pointer, as
// getTimeInfo's answer does.
typedef intptr_t VstIntPtr;

#if defined(_WIN32)
// On Windows these entries use the C calling convention; elsewhere they use the platform default.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// A four-character code, first character in the high byte.
constexpr VstInt32 FourCC(char a, char b, char c, char d)
{
    // Each character goes through uint8_t first, so a negative char cannot sign-extend over the
    // higher bytes. For example, FourCC('A','B','C','D') gives 0x41424344.
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
        (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
        static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

struct AEffect;

// The host's entry, which the plug-in calls through CallHost; the dispatcher type below has the
// same shape in the other direction.
typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(
    AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(
    AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(
    AEffect* effect, double** inputs, double** outputs, VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

constexpr VstInt32 kEffectMagic = FourCC('V', 's', 't', 'P');

#pragma pack(push, 8)

// Field order and types form the layout a host reads. The asserts below check the 64-bit offsets,
// so any change here must keep them passing.
struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    // On x64, resvd1 starts at 64, not 60, because the 4 bytes after flags are padding for 8-byte
    // alignment.
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Holds the AudioEffect that the trampolines recover.
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Pads to the full size: on x64 it starts at 136, and 136 + 56 gives the asserted 192 bytes.
    char future[56];
};

// Generic event header whose 16 data bytes bring it to 32 bytes, the same size as VstMidiEvent.
struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Declared with two slots but read as numEvents pointers. On x64 the array starts at 16, after
    // the 4-byte count, 4 bytes of padding and the 8-byte reserved field.
    VstEvent* events[2];  // variable length: numEvents entries
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    // Starts at byte 24, after six 4-byte fields.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstTimeInfo
{
    // Eight doubles fill 64 bytes, and the six VstInt32 fields take bytes 64 to 88, with flags
    // last at 84.
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

struct VstPinProperties
{
    // A 64-byte label and two VstInt32 fields reach 72, the 8-byte short label reaches 80, and 48
    // bytes of padding reach 128.
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

struct ERect
{
    // The order is top, left, bottom, right, unlike the left-first order of a Win32 RECT.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// Key event of effEditKeyDown / effEditKeyUp.
struct VstKeyCode
{
    // The dispatcher fills this from its index, value and opt for the two key opcodes.
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

#pragma pack(pop)

// Each check passes trivially when pointers are not 8 bytes, so 32-bit layouts go unchecked. On
// x64, magic's 4 bytes plus 4 of padding put dispatcher at 8, and four pointers later numPrograms
// sits at 8 + 32 = 40.
static_assert(sizeof(void*) != 8 || sizeof(AEffect) == 192, "AEffect is 192 bytes on x64");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, dispatcher) == 8, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, numPrograms) == 40, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, flags) == 56, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, resvd1) == 64, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, initialDelay) == 80, "AEffect layout");
// initialDelay at 80 plus four 4-byte fields puts object at 96, and two pointers later uniqueID
// sits at 112.
static_assert(sizeof(void*) != 8 || offsetof(AEffect, object) == 96, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, processReplacing) == 120, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(AEffect, future) == 136, "AEffect layout");
static_assert(sizeof(void*) != 8 || offsetof(VstEvents, events) == 16, "VstEvents layout");
// These records hold no pointers, so these checks hold on every build.
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent is 32 bytes");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo is 88 bytes");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties is 128 bytes");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(sizeof(ERect) == 8, "ERect is four shorts");

enum VstAEffectFlags : VstInt32
{
    // The interface fixes these bit positions. SetFlag sets and clears them in AEffect::flags, and
    // effFlagsHasEditor gates every editor opcode through AdvertisedEditor.
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in.
enum AEffectOpcodes : VstInt32
{
    // The interface fixes these numbers, which are not contiguous; they are what the dispatchers'
    // switch cases compare against.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditDraw = 16,
    effEditMouse = 17,
    effEditKey = 18,
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetNumProgramCategories = 28,
    effGetProgramNameIndexed = 29,
    effCopyProgram = 30,
    effConnectInput = 31,
    effConnectOutput = 32,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetErrorText = 46,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effIdle = 53,
    effGetParameterProperties = 56,
    effKeysRequired = 57,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effStartProcess = 71,
    effStopProcess = 72,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host.
enum AudioMasterOpcodes : VstInt32
{
    // The five opcodes IsDeferrableHostCall names (automate, sizeWindow, updateDisplay, beginEdit
    // and endEdit) may be held back by an editor's gate; the rest are never offered to it.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum VstEventTypes : VstInt32
{
    kVstMidiType = 1,
    kVstSysExType = 6,
};

enum VstTimeInfoFlags : VstInt32
{
    // Bits of VstTimeInfo::flags; the Valid bits tell which of its fields hold values.
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

enum VstPinPropertiesFlags : VstInt32
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
};

// String limits of the interface (including the terminating NUL).
enum VstStringLimits : VstInt32
{
    // These serve as CopyToHost limits with the terminator included, so the 24-byte program name
    // limit lets 23 characters through.
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    // Hosts pass larger buffers than the nominal 8 bytes for parameter texts; we never write
    // more than this, terminator included.
    kVstMaxParamTextBytes = 24,
};

// getVstVersion's default answer.
constexpr VstInt32 kVstVersion = 2400;
