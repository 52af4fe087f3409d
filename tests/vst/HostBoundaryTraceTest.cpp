// What the host entry points do with an exception from inside the plug-in: the host gets the
// neutral answer, and the trace gets one line naming the entry point and the exception, only when
// NUVQ_TRACE is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/OrvTrace.h"
#include "vst/AudioEffectClasses.h"

namespace
{
std::vector<std::string> g_lines;

void CollectLine(const char* line) { g_lines.emplace_back(line); }

// Every call the host can make fails inside the plug-in.
class CThrowingEffect : public AudioEffectX
{
public:
    CThrowingEffect() : AudioEffectX(nullptr, 1, 4) {}
    VstInt32 getVendorVersion() override { throw std::runtime_error("vendor failed"); }
    void process(float**, float**, VstInt32) override { throw std::runtime_error("process failed"); }
    void processReplacing(float**, float**, VstInt32) override { throw std::length_error("replacing failed"); }
    void setParameter(VstInt32, float) override { throw std::runtime_error("store failed"); }
    float getParameter(VstInt32) override { throw 42; }
};

class HostBoundaryTrace : public ::testing::Test
{
protected:
    void TearDown() override
    {
        _putenv("NUVQ_TRACE=");
        OrvTraceReadEnvironment();
        OrvTraceSetSink(nullptr);
        g_lines.clear();
    }

    // Calls every entry point once; each must answer as if nothing had happened.
    void CallEveryEntryPoint()
    {
        AEffect* e = effect_.getAeffect();
        float samples[2][4] = {};
        float* buffers[2] = {samples[0], samples[1]};
        EXPECT_EQ(e->dispatcher(e, effGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
        e->process(e, buffers, buffers, 4);
        e->processReplacing(e, buffers, buffers, 4);
        e->setParameter(e, 1, 0.5f);
        EXPECT_EQ(e->getParameter(e, 1), 0.0f);
    }

    CThrowingEffect effect_;
};

TEST_F(HostBoundaryTrace, EachCaughtExceptionTracesOneLineWhenAsked)
{
    _putenv("NUVQ_TRACE=1");
    OrvTraceReadEnvironment();
    OrvTraceSetSink(CollectLine);
    CallEveryEntryPoint();
    const std::vector<std::string> expected = {
        "AudioEffect::dispatcher() - vendor failed\n",
        "AudioEffect::process() - process failed\n",
        "AudioEffect::processReplacing() - replacing failed\n",
        "AudioEffect::setParameter() - store failed\n",
        "AudioEffect::getParameter() - unknown exception\n",
    };
    EXPECT_EQ(g_lines, expected);
}

TEST_F(HostBoundaryTrace, NothingIsTracedWithoutTheVariable)
{
    _putenv("NUVQ_TRACE=");
    OrvTraceReadEnvironment();
    OrvTraceSetSink(CollectLine);
    CallEveryEntryPoint();
    EXPECT_TRUE(g_lines.empty()) << g_lines.front();
}

TEST_F(HostBoundaryTrace, ALongMessageIsCutAndKeepsItsLineEnd)
{
    _putenv("NUVQ_TRACE=1");
    OrvTraceReadEnvironment();
    OrvTraceSetSink(CollectLine);
    OrvTrace("%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].size(), 511u);
    EXPECT_EQ(g_lines[0].back(), '\n');
}
}  // namespace
