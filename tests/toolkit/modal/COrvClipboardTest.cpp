/*
 * Tests COrvClipboard against the live Windows clipboard, using a private format registered under
 * "TFXP" and an owner window that each test creates and destroys. The fixture's Put and Get each
 * run one whole open, transfer and close cycle, so the clipboard is closed again between calls.
 * The tests check that a program chunk passes between two plug-in instances byte for byte, that a
 * stored block shorter than the requested buffer is refused without writing to it, and that an
 * emptied or closed clipboard hands out nothing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "ModalTestSupport.h"
#include "core/CR4417FxVst.h"
#include "core/ProgramData.h"
#include "core/UnitPlugin.h"
#include "dsp/EffectParams.h"
#include "toolkit/modal/COrvClipboard.h"
#include "tests/support/EffectTypeValue.h"

namespace
{
using nuvq_test::Bytes;

class COrvClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = nuvq_test::MakeOwnerWindow();
        ASSERT_NE(m_window, nullptr);
        // Registering the same name again returns this same id, as the first test checks, so every
        // instance agrees on the format.
        m_format = m_clipboard.RegisterFormat("TFXP");
        ASSERT_NE(m_format, 0u);
    }
    void TearDown() override { DestroyWindow(m_window); }

    // One copy as the editor makes it: open, empty, set, close.
    bool Put(const void* data, size_t size)
    {
        if (!m_clipboard.Open(m_window))
            return false;
        // Empty short-circuits SetData, so a failed empty stores nothing.
        const bool set = m_clipboard.Empty() && m_clipboard.SetData(m_format, data, size);
        // Close is evaluated before set, so the clipboard is closed even when the set failed and
        // the next test can open it.
        return m_clipboard.Close() && set;
    }
    bool Get(void* buffer, size_t size)
    {
        if (!m_clipboard.Open(m_window))
            return false;
        const bool got = m_clipboard.GetData(m_format, buffer, size);
        return m_clipboard.Close() && got;
    }

    HWND m_window = nullptr;
    COrvClipboard m_clipboard;
    UINT m_format = 0;
};

TEST_F(COrvClipboardTest, AProgramTravelsBetweenTwoInstances)
{
    auto source = nuvq_test::MakePlugin();
    auto target = nuvq_test::MakePlugin();
    source->setProgram(5);
    source->setParameter(kParamFxType, nuvq_test::TypeValue(7));
    const Bytes copied = nuvq_test::ChunkOf(*source, true);
    ASSERT_EQ(copied.size(), sizeof(ProgramRecord));
    // A fresh instance has to differ from the copied chunk, or the equality after the paste would
    // not show that the paste changed anything.
    ASSERT_NE(nuvq_test::ChunkOf(*target, true), copied);

    EXPECT_EQ(m_clipboard.RegisterFormat("TFXP"), m_format) << "every instance registers the same format";
    ASSERT_TRUE(Put(copied.data(), copied.size()));
    EXPECT_TRUE(m_clipboard.IsFormatAvailable(m_format));

    Bytes pasted(copied.size(), 0);
    ASSERT_TRUE(Get(pasted.data(), pasted.size()));
    EXPECT_EQ(pasted, copied);
    ASSERT_NE(target->setChunk(pasted.data(), static_cast<VstInt32>(pasted.size()), true), 0);
    EXPECT_EQ(nuvq_test::ChunkOf(*target, true), copied);
    EXPECT_EQ(target->GetEffectCode(), source->GetEffectCode());
}

TEST_F(COrvClipboardTest, AShortForeignBlockIsRefused)
{
    // Another program puts a block under the same format name, shorter than a program.
    const char foreign[10] = "not ours";
    ASSERT_TRUE(Put(foreign, sizeof foreign));
    ASSERT_TRUE(m_clipboard.IsFormatAvailable(m_format));

    // The 0xA5 fill shows whether a refused read wrote even one byte.
    std::vector<uint8_t> buffer(sizeof(ProgramRecord), 0xA5);
    EXPECT_FALSE(Get(buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, std::vector<uint8_t>(sizeof(ProgramRecord), 0xA5)) << "the buffer is untouched";
    // Ten bytes, the same size the foreign block was stored with: "not ours", its NUL and one more
    // zero byte.
    char exact[sizeof foreign] = {};
    EXPECT_TRUE(Get(exact, sizeof exact)) << "a block of the size asked for is read";
    EXPECT_STREQ(exact, "not ours");
}

TEST_F(COrvClipboardTest, NoDataNoCopyAndClosedClipboardRefuses)
{
    // Calls the clipboard directly instead of through Put and Get, so the checks run while it is
    // open and then after it is closed.
    ASSERT_TRUE(m_clipboard.Open(m_window));
    ASSERT_TRUE(m_clipboard.Empty());
    EXPECT_FALSE(m_clipboard.IsFormatAvailable(m_format));
    char buffer[4] = {1, 2, 3, 4};
    EXPECT_FALSE(m_clipboard.GetData(m_format, buffer, sizeof buffer));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_TRUE(m_clipboard.Close());
    EXPECT_FALSE(m_clipboard.Close()) << "not open";
    EXPECT_FALSE(m_clipboard.SetData(m_format, buffer, sizeof buffer)) << "a closed clipboard takes nothing";
    EXPECT_FALSE(m_clipboard.IsFormatAvailable(m_format));
}
}  // namespace
