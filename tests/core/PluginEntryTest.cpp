// The plug-in as a host first meets it: the entry point, the AEffect record, the fixed answers of
// the dispatcher and the host detection that runs while the entry point builds the object.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core/PluginFixture.h"

using namespace nuvq_test;

namespace
{
typedef AEffect*(VSTCALLBACK* EntryProc)(audioMasterCallback);

// --- Through the test host: the record and the fixed answers ------------------------------

class PluginIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host_ = LoadPlugin(kRate, false);
        ASSERT_NE(host_, nullptr);
        effect_ = host_->Effect();
    }

    std::unique_ptr<VstTestHost> host_;
    AEffect* effect_ = nullptr;
};

TEST_F(PluginIdentityTest, AEffectRecordDescribesTheStereoEffect)
{
    EXPECT_EQ(effect_->magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(effect_->numPrograms, 128);
    EXPECT_EQ(effect_->numParams, 64);
    EXPECT_EQ(effect_->numInputs, 2);
    EXPECT_EQ(effect_->numOutputs, 2);
    EXPECT_EQ(effect_->uniqueID, 0x515A4656);  // 'QZFV'
    // Editor, mono, replacing and chunks; nothing else (no double precision, not a synth).
    EXPECT_EQ(effect_->flags, 0x39);
    EXPECT_NE(effect_->dispatcher, nullptr);
    EXPECT_NE(effect_->process, nullptr);
    EXPECT_NE(effect_->processReplacing, nullptr);
    EXPECT_NE(effect_->setParameter, nullptr);
    EXPECT_NE(effect_->getParameter, nullptr);
    // Hosts call the double road whenever the pointer is set, whatever the flags say.
    EXPECT_EQ(effect_->processDoubleReplacing, nullptr);
}

TEST_F(PluginIdentityTest, NamesAndVersionsAreFixedAndFitTheirBuffers)
{
    EXPECT_EQ(host_->VstVersion(), 2400);
    EXPECT_EQ(host_->VendorVersion(), 0x01030000);

    struct Case
    {
        VstInt32 opcode;
        const char* expected;
        size_t limit;  // the interface's buffer size for this string, NUL included
    };
    const Case cases[] = {
        {effGetEffectName, "NUV-Q", kVstMaxEffectNameLen},
        {effGetVendorString, "TOLM", kVstMaxVendorStrLen},
        {effGetProductString, "NUV-Q", kVstMaxProductStrLen},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opcode);
        const VstTestHost::StringQuery q = host_->QueryString(c.opcode);
        EXPECT_NE(q.result, 0);
        EXPECT_EQ(q.text, c.expected);
        EXPECT_TRUE(q.terminated);
        EXPECT_LE(q.bytesWritten, c.limit);
    }
}

TEST_F(PluginIdentityTest, CanDoAnswersYesOnlyForMidiInput)
{
    const struct
    {
        const char* feature;
        VstIntPtr expected;
    } cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", -1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"plugAsChannelInsert", -1},
        {"bypass", -1},
        {"receiveVstEvent", -1},    // a prefix of a supported feature
        {"receiveVstEventsX", -1},  // a supported feature as a prefix
        {"ReceiveVstEvents", -1},   // case matters
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_->CanDo(c.feature), c.expected) << '"' << c.feature << '"';
}

TEST_F(PluginIdentityTest, PinPropertiesNameTwoStereoChannelsAndRefuseOthers)
{
    for (const bool input : {true, false})
    {
        SCOPED_TRACE(input ? "input" : "output");
        const char* const labels[] = {"Lch", "Rch"};
        for (VstInt32 index = 0; index < 2; ++index)
        {
            VstPinProperties pin{};
            ASSERT_TRUE(host_->PinProperties(input, index, pin)) << index;
            EXPECT_STREQ(pin.label, labels[index]);
            EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        }

        for (const VstInt32 index : {2, 3, -1, 1000})
        {
            SCOPED_TRACE(index);
            VstPinProperties pin;
            std::memset(&pin, 0xAB, sizeof pin);
            VstPinProperties before;
            std::memcpy(&before, &pin, sizeof pin);
            EXPECT_EQ(host_->Dispatch(input ? effGetInputProperties : effGetOutputProperties, index, 0, &pin), 0);
            EXPECT_EQ(std::memcmp(&pin, &before, sizeof pin), 0) << "a refused pin must leave the record alone";
        }
    }
}

TEST_F(PluginIdentityTest, EditorAndKeyAnswers)
{
    // The answer is inverted by long convention: 0 means the plug-in wants the keys.
    EXPECT_EQ(host_->Dispatch(effKeysRequired), 0);

    // The editor is advertised and answers its 384 x 80 rectangle before it is opened; closing
    // and idling an editor that was never opened do nothing.
    EXPECT_EQ(effect_->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(host_->Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->right, 384);
    EXPECT_EQ(rect->bottom, 80);
    EXPECT_EQ(host_->Dispatch(effEditGetRect, 0, 0, nullptr), 0) << "no place for the answer";
    EXPECT_EQ(host_->Dispatch(effEditClose), 0);
    EXPECT_EQ(host_->Dispatch(effEditIdle), 0);
}

// --- Through the bare entry point: what happens while the object is built ------------------

// A host reduced to a recording callback, so the tests can see every call the entry point makes
// and hand the plug-in answers the test host never gives (an unterminated product string).
struct RawHost
{
    VstIntPtr version = kVstVersion;
    std::array<char, 64> product{};  // copied whole into the plug-in's buffer
    struct Call
    {
        AEffect* effect;
        VstInt32 opcode;
    };
    std::vector<Call> calls;

    int Count(VstInt32 opcode) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.opcode == opcode ? 1 : 0;
        return n;
    }
};

RawHost* g_rawHost = nullptr;

VstIntPtr VSTCALLBACK RawCallback(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    if (g_rawHost == nullptr)
        return 0;
    g_rawHost->calls.push_back({effect, opcode});
    switch (opcode)
    {
    case audioMasterVersion:
        return g_rawHost->version;
    case audioMasterGetProductString:
        if (ptr != nullptr)
            std::memcpy(ptr, g_rawHost->product.data(), g_rawHost->product.size());
        return 1;
    default:
        return 0;
    }
}

EntryProc FindEntry(HMODULE library, const char* name)
{
    FARPROC proc = GetProcAddress(library, name);
    EntryProc entry = nullptr;
    std::memcpy(&entry, &proc, sizeof entry);
    return entry;
}

class RawEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        library_ = LoadLibraryA(NUVQ_DLL_PATH);
        ASSERT_NE(library_, nullptr) << "cannot load " << NUVQ_DLL_PATH;
        entry_ = FindEntry(library_, "VSTPluginMain");
        ASSERT_NE(entry_, nullptr);
        g_rawHost = &host_;
    }

    void TearDown() override
    {
        g_rawHost = nullptr;
        if (library_ != nullptr)
            FreeLibrary(library_);
    }

    void SetProduct(const char* bytes, size_t count)
    {
        host_.product.fill('\0');
        std::memcpy(host_.product.data(), bytes, count);
    }

    HMODULE library_ = nullptr;
    EntryProc entry_ = nullptr;
    RawHost host_;
};

TEST_F(RawEntryTest, MainIsTheSameEntryPoint) { EXPECT_EQ(FindEntry(library_, "main"), entry_); }

TEST_F(RawEntryTest, HostThatCannotLoadGetsNothingAndNoFurtherCalls)
{
    host_.version = 0;
    EXPECT_EQ(entry_(&RawCallback), nullptr);
    ASSERT_EQ(host_.calls.size(), 1u) << "after a version answer of 0 nothing may be built";
    EXPECT_EQ(host_.calls[0].opcode, audioMasterVersion);
    EXPECT_EQ(host_.calls[0].effect, nullptr);

    EXPECT_EQ(entry_(nullptr), nullptr);
}

// Host detection compares the product string the host wrote; the Live host gets no display
// updates, which is what the test can observe. The buffer is 64 bytes and the host may fill it
// without a terminator.
TEST_F(RawEntryTest, HostProductStringIsReadWithinItsBuffer)
{
    std::string filled(64, 'L');
    std::string liveThenGarbage = "Live" + std::string(60, '#');
    const struct
    {
        const char* name;
        std::string bytes;
        bool isLive;
    } cases[] = {
        {"exactly Live", std::string("Live"), true},
        {"Live and a blank", std::string("Live "), false},
        {"empty", std::string(), false},
        {"64 bytes, no terminator", filled, false},
        {"Live, then 60 bytes, no terminator", liveThenGarbage, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetProduct(c.bytes.data(), c.bytes.size());
        host_.calls.clear();

        AEffect* effect = entry_(&RawCallback);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(host_.Count(audioMasterGetProductString), 1);

        // The plug-in still knows itself and works.
        char name[kVstMaxEffectNameLen] = {};
        effect->dispatcher(effect, effGetEffectName, 0, 0, name, 0.0f);
        EXPECT_STREQ(name, "NUV-Q");
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        std::vector<float> in(kBlock, 0.25f), outL(kBlock), outR(kBlock);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        effect->processReplacing(effect, inputs, outputs, kBlock);
        EXPECT_TRUE(AllFinite(outL) && AllFinite(outR));

        // Selecting a program owes the host a display update, except on the Live host.
        host_.calls.clear();
        effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(host_.Count(audioMasterUpdateDisplay), c.isLive ? 0 : 1);

        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}
}  // namespace
