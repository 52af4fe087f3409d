#include "core/CR4417VstBase.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/CPVNInstallerInfo.h"
#include "core/LiveReadCheck.h"
#include "base/OrvTrace.h"

namespace
{
constexpr const char* kEffectName = "NUV-Q";
constexpr const char* kVendorName = "TOLM";
constexpr VstInt32 kVendorVersion = 0x01030000;
constexpr float kLowestSampleRate = 8000.0f;
// Far above any real rate; keeps every length derived from the rate a defined integer.
constexpr float kHighestSampleRate = 768000.0f;

// One of the fixed texts into a host's buffer of size bytes, cut to fit; false for no buffer.
bool CopyFixedText(char* out, size_t size, const char* text)
{
    if (!out)
        return false;
    std::snprintf(out, size, "%s", text);
    return true;
}
}  // namespace

CR4417VstBase::CR4417VstBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams), m_bModified(false), m_nMidiChannel(-1), m_bHostIsLive(false),
      m_bHostIsVintraCell(false), m_bHostIsStandalone(false), m_pMutex(nullptr)
{
    std::strcpy(m_szLastBankFile, "Untitled Bank.fxb");
    std::strcpy(m_szLastProgramFile, "Untitled Program.fxp");
    m_pMutex = CreateInstanceMutex();
    if (!m_pMutex)
        throw std::bad_alloc();
}

CR4417VstBase::~CR4417VstBase()
{
    delete m_pMutex;
    m_pMutex = nullptr;
}

// ---- Host detection and initialisation -------------------------------------------------------

bool CR4417VstBase::Initialize()
{
    DetectHost();
    char name[64] = {};
    GetProductName(name, sizeof name);
    CPVNInstallerInfo::GetInstance(name, m_bHostIsStandalone ? 1 : 0);
    return InitializeEffect();
}

void CR4417VstBase::DetectHost()
{
    // The host writes into the buffer; terminate within it whatever it wrote.
    char host[64] = {};
    getHostProductString(host);
    host[sizeof host - 1] = '\0';
    char plug[64] = {};
    getEffectName(plug);
    OrvTrace("Hostname = %s, Plugname = %s", host, plug);

    if (std::strcmp(host, "Live") == 0)
        m_bHostIsLive = true;
    if (std::strcmp(host, "VintraCell") == 0)
    {
        m_bHostIsVintraCell = true;
        OrvTrace("Host is VintraCell");
        return;
    }
    char standalone[64];
    std::snprintf(standalone, sizeof standalone, "%s%s", plug, "Host");
    if (std::strcmp(host, standalone) == 0)
    {
        m_bHostIsStandalone = true;
        OrvTrace("Host is standalone");
    }
}

// ---- Locked host calls -----------------------------------------------------------------------

void CR4417VstBase::suspend()
{
    CInstanceLock lock(m_pMutex);
    Suspend();
}

void CR4417VstBase::resume()
{
    PreResume();
    CInstanceLock lock(m_pMutex);
    Resume();
    PrerollSilence();
}

void CR4417VstBase::PrerollSilence()
{
    constexpr int kBlock = 256;
    const int frames = static_cast<int>(getSampleRate() * 0.1f);
    if (frames <= 0)
        return;
    // Four channels of 256 floats: input left, input right, output left, output right.
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[4 * kBlock]);
    if (!buffer)
        return;
    float* inputs[2] = {buffer.get(), buffer.get() + kBlock};
    float* outputs[2] = {buffer.get() + 2 * kBlock, buffer.get() + 3 * kBlock};
    const int blocks = ((frames - 1) >> 8) + 1;
    for (int b = 0; b < blocks; ++b)
    {
        std::memset(buffer.get(), 0, 4 * kBlock * sizeof(float));
        ProcessReplacing(inputs, outputs, kBlock);
    }
}

void CR4417VstBase::setSampleRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    if (rate < kLowestSampleRate)
        rate = kLowestSampleRate;
    if (rate > kHighestSampleRate)
        rate = kHighestSampleRate;
    CInstanceLock lock(m_pMutex);
    AudioEffectX::setSampleRate(rate);
    SetSampleRate(rate);
}

void CR4417VstBase::setBlockSize(VstInt32 size)
{
    CInstanceLock lock(m_pMutex);
    AudioEffectX::setBlockSize(size);
    SetBlockSize(size);
}

void CR4417VstBase::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    if (frames <= 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    CInstanceLock lock(m_pMutex);
    ProcessReplacing(inputs, outputs, frames);
}

void CR4417VstBase::process(float** inputs, float** outputs, VstInt32 frames)
{
    if (frames <= 0 || !inputs || !outputs || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    CInstanceLock lock(m_pMutex);
    Process(inputs, outputs, frames);
}

void CR4417VstBase::setParameter(VstInt32 index, float value)
{
    CInstanceLock lock(m_pMutex);
    SetParameter(index, value, 0);
}

float CR4417VstBase::getParameter(VstInt32 index)
{
    CheckLiveRead("getParameter");
    return GetParameter(-1, index);
}

void CR4417VstBase::setProgram(VstInt32 program)
{
    {
        CInstanceLock lock(m_pMutex);
        SetProgram(program);
    }
    UpdateHostDisplay();
}

void CR4417VstBase::setProgramName(char* name)
{
    CInstanceLock lock(m_pMutex);
    SetProgramName(name);
}

void CR4417VstBase::getProgramName(char* name) { GetProgramName(name, kVstMaxProgNameLen, true); }

VstInt32 CR4417VstBase::getChunk(void** data, bool isPreset)
{
    CInstanceLock lock(m_pMutex);
    return GetChunk(data, isPreset);
}

VstInt32 CR4417VstBase::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
    VstInt32 result;
    {
        CInstanceLock lock(m_pMutex);
        result = SetChunk(data, byteSize, isPreset);
        // A refused chunk leaves everything as it was, the modified flag included.
        if (result && m_bHostIsVintraCell)
            SetModified(false);
    }
    if (result && !isPreset)
        m_bDisplayUpdatePending = true;
    return result;
}

VstInt32 CR4417VstBase::processEvents(VstEvents* events)
{
    if (!events)
        return 0;
    bool programChanged = false;
    {
        CInstanceLock lock(m_pMutex);
        m_bMidiProgramChanged = false;
        // The host's list holds numEvents pointers from the first on: the two the structure
        // declares are only its start, so they are read through a pointer, not the array.
        VstEvent* const* const list = events->events;
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            const VstEvent* event = list[i];
            if (!event || event->type != kVstMidiType)
                continue;
            const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
            // MIDI bytes are unsigned; data bytes carry 7 bits.
            OnMidiMessage(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]) & 0x7F,
                static_cast<uint8_t>(midi->midiData[2]) & 0x7F, midi->deltaFrames);
        }
        programChanged = m_bMidiProgramChanged;
        m_bMidiProgramChanged = false;
    }
    // A program the host did not select shows in its display only when the host is told. An
    // open editor's idle call tells it from the UI thread; with the window closed nothing else
    // would, so the update goes out here, with the mutex released: a host that answers by
    // reading names or values, or that takes its own locks, cannot wait on this instance.
    if (programChanged && !m_bEditorWindowOpen.load())
        UpdateHostDisplay();
    return 1;
}

bool CR4417VstBase::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    return GetProgramNameIndexed(index, text, kVstMaxProgNameLen, true);
}

bool CR4417VstBase::copyProgram(VstInt32 destination)
{
    CInstanceLock lock(m_pMutex);
    return CopyProgram(destination);
}

VstIntPtr CR4417VstBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    const VstIntPtr result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    if (opcode == effEditOpen)
        m_bEditorWindowOpen = result != 0;
    else if (opcode == effEditClose)
        m_bEditorWindowOpen = false;
    return result;
}

// ---- Fixed answers ---------------------------------------------------------------------------

bool CR4417VstBase::getEffectName(char* name) { return CopyFixedText(name, kVstMaxEffectNameLen, kEffectName); }

bool CR4417VstBase::getVendorString(char* text) { return CopyFixedText(text, kVstMaxVendorStrLen, kVendorName); }

bool CR4417VstBase::getProductString(char* text) { return CopyFixedText(text, kVstMaxProductStrLen, kEffectName); }

VstInt32 CR4417VstBase::getVendorVersion() { return kVendorVersion; }

VstInt32 CR4417VstBase::canDo(char* text)
{
    if (!text)
        return -1;
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0)
        return 1;
    return -1;
}

namespace
{
bool PinProperties(VstInt32 index, VstPinProperties* properties)
{
    if (!properties || (index != 0 && index != 1))
        return false;
    std::snprintf(properties->label, sizeof properties->label, "%s", index == 0 ? "Lch" : "Rch");
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}
}  // namespace

bool CR4417VstBase::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return PinProperties(index, properties);
}

bool CR4417VstBase::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return PinProperties(index, properties);
}

// ---- Other operations ------------------------------------------------------------------------

void CR4417VstBase::RevertParameter(VstInt32 index)
{
    // A gesture of its own for the host: a revert between two drags is one edit.
    beginEdit(index);
    setParameterAutomated(index, GetParameter(getProgram(), index));
    endEdit(index);
}

void CR4417VstBase::GetProgramName(char* text, VstInt32 maxLen, bool fromEditBuffer)
{
    GetProgramNameIndexed(getProgram(), text, maxLen, fromEditBuffer);
}

void CR4417VstBase::GetProductName(char* text, VstInt32 size)
{
    if (!text || size <= 0)
        return;
    char name[kVstMaxEffectNameLen] = {};
    getEffectName(name);
    std::snprintf(text, static_cast<size_t>(size), "%s", name);
}

void CR4417VstBase::UpdateHostDisplay()
{
    if (m_bDisplayUpdatePending.exchange(false) && !m_bHostIsLive)
        updateDisplay();
}

void CR4417VstBase::RequestDisplayUpdate(bool now)
{
    m_bDisplayUpdatePending = true;
    if (now)
        UpdateHostDisplay();
}
