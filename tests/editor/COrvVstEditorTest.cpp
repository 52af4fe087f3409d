/*
 * Exercises the editor window's life on Windows: opening inside a host window, an idle thread that
 * idle() starts and close() joins, paint requests folded into ticks, a window class shared between
 * editors, dropped files, and leaks over many open and close cycles. Each test gets a fresh host
 * window from the fixture, and TearDown destroys it, pumps the resulting messages and calls
 * OrvSystemCallsRestore. Tests follow one order: open, then idle() to start the thread, then
 * WaitTicks before checking anything, then close. CaptureWindow reads back what the screen shows
 * so a test can check the colour a layer presented.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/toolkit/drawing/DrawingTestSupport.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "base/COrvLocks.h"
#include "toolkit/drawing/COrvOffscreenContext.h"
#include "toolkit/window/COrvMouse.h"
#include "toolkit/window/COrvWindowLayer.h"

#include <shlobj.h>
#include <psapi.h>

namespace
{

// Compared only in its low 24 bits, since CaptureWindow drops the top byte of the pixel it reads.
constexpr uint32_t kTeal = 0xFF208080u;

// The window's pixels as the screen shows them, written as a 32-bit BMP when path is given.
uint32_t CaptureWindow(HWND window, int x, int y, const char* path)
{
    // Copies the whole editor area from the window's DC into a 32-bit DIB section, reads one
    // pixel, and can dump the DIB as a BMP file before releasing every GDI object it made.
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = TickingEditor::kWidth;
    // A negative height makes the DIB top-down, so row y starts at y * kWidth * 4 bytes; for (100,
    // 40) with a width of 384 the memcpy reads at (40 * 384 + 100) * 4 = 61840.
    info.bmiHeader.biHeight = -TickingEditor::kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, TickingEditor::kWidth, TickingEditor::kHeight, screen, 0, 0, SRCCOPY);
    // Makes sure batched GDI drawing from BitBlt has reached the bits before they are read.
    GdiFlush();
    uint32_t pixel;
    std::memcpy(&pixel, static_cast<uint8_t*>(bits) + (y * TickingEditor::kWidth + x) * 4, 4);
    if (path != nullptr)
    {
        const DWORD size = TickingEditor::kWidth * TickingEditor::kHeight * 4;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        // The pixel data follows the two headers directly, since a 32-bit DIB needs no colour
        // table.
        file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
        file.bfSize = file.bfOffBits + size;
        if (FILE* out = std::fopen(path, "wb"))
        {
            std::fwrite(&file, sizeof(file), 1, out);
            std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out);
            std::fwrite(bits, size, 1, out);
            std::fclose(out);
        }
    }
    // The DIB is deselected before DeleteObject, since GDI does not delete a bitmap still selected
    // into a DC.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixel & 0x00FFFFFFu;
}

class COrvVstEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = MakeHostWindow();
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        // Messages from destroying the host are pumped before the next test starts.
        DestroyWindow(m_host);
        PumpMessages();
        OrvSystemCallsRestore();
    }
    HWND m_host = nullptr;
};

TEST_F(COrvVstEditorTest, OpensInTheHostWindowAndPresentsItsLayersFromTheIdleThread)
{
    TickingEditor editor;
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 384);
    EXPECT_EQ(rect->bottom, 80);
    ASSERT_TRUE(editor.open(m_host));
    ASSERT_NE(editor.GetHandle(), nullptr);
    EXPECT_EQ(GetParent(editor.GetHandle()), m_host);
    ASSERT_NE(editor.GetBaseLayer(), nullptr);

    COrvWindowLayer layer;
    {
        // The layer is created, filled and shown under the UI lock, the same lock the tick takes.
        COrvUiLock lock;
        ASSERT_TRUE(layer.Create(0, 0, TickingEditor::kWidth, TickingEditor::kHeight, &editor));
        FillBitmap(*layer.GetContext()->GetBitmap(), kTeal);
        layer.Show(false);
        editor.FlushDirtyRects();
    }
    EXPECT_FALSE(editor.IsIdleThreadRunning()) << "the thread starts with the host's first idle call";
    // The second idle call follows the first before the check that the thread is running.
    editor.idle();
    editor.idle();
    ASSERT_TRUE(editor.IsIdleThreadRunning());
    // Forces a WM_PAINT so the next ticks present the layer.
    InvalidateRect(editor.GetHandle(), nullptr, FALSE);
    UpdateWindow(editor.GetHandle());
    ASSERT_TRUE(editor.WaitTicks(3));
    // Ticks run on the editor's idle thread, not on the test's thread.
    EXPECT_EQ(editor.LastTickThread(), editor.GetIdleThreadId());
    EXPECT_NE(editor.LastTickThread(), GetCurrentThreadId());
    CreateDirectoryA(NUVQ_SCREENS_DIR, nullptr);
    // Point (100, 40) lies inside the 384 by 80 layer filled with kTeal; the capture is also saved
    // under NUVQ_SCREENS_DIR.
    EXPECT_EQ(CaptureWindow(editor.GetHandle(), 100, 40, NUVQ_SCREENS_DIR "/editor-test-layer.bmp"), kTeal & 0xFFFFFFu);
    {
        COrvUiLock lock;
        layer.Destroy();
    }
    editor.close();
    EXPECT_EQ(editor.GetHandle(), nullptr);
    EXPECT_FALSE(editor.IsIdleThreadRunning());
}

TEST_F(COrvVstEditorTest, PaintRequestsCoalesceIntoOneCopyAtTheNextTick)
{
    TickingEditor editor;
    ASSERT_TRUE(editor.open(m_host));
    editor.idle();
    UpdateWindow(editor.GetHandle());
    ASSERT_TRUE(editor.WaitTicks(2));
    const uint32_t before = editor.GetFullPresentCount();
    {
        // The tick needs the UI lock: none runs while the paints arrive.
        COrvUiLock lock;
        for (int i = 0; i < 10; ++i)
            SendMessageA(editor.GetHandle(), WM_PAINT, 0, 0);
    }
    ASSERT_TRUE(editor.WaitTicks(3));
    // Ten WM_PAINT messages sent while no tick could run count as a single full present.
    EXPECT_EQ(editor.GetFullPresentCount(), before + 1);
    // Both messages are handled and return 0.
    for (UINT message : {WM_ERASEBKGND, WM_TIMER})
        EXPECT_EQ(SendMessageA(editor.GetHandle(), message, 0, 0), 0);
}

TEST_F(COrvVstEditorTest, OpenCloseOpenRestartsTheIdleThread)
{
    TickingEditor editor;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(editor.open(m_host));
        editor.idle();
        ASSERT_TRUE(editor.IsIdleThreadRunning());
        ASSERT_TRUE(editor.WaitTicks(2));
        // The process's mouse and key objects exist while an editor is open and are null again
        // after close.
        ASSERT_NE(g_pOrvMouse, nullptr);
        ASSERT_NE(g_pOrvKey, nullptr);
        editor.close();
        EXPECT_FALSE(editor.IsIdleThreadRunning());
        EXPECT_EQ(g_pOrvMouse, nullptr) << "the last close releases the process's mouse";
        EXPECT_EQ(g_pOrvKey, nullptr);
        editor.idle();
        EXPECT_FALSE(editor.IsIdleThreadRunning()) << "a closed editor starts no thread";
    }
}

TEST_F(COrvVstEditorTest, CloseWhileHoldingTheUiLockStillJoinsTheIdleThread)
{
    TickingEditor editor;
    ASSERT_TRUE(editor.open(m_host));
    editor.idle();
    ASSERT_TRUE(editor.WaitTicks(1));
    // The test thread holds the lock across close, which must still stop the thread and leave the
    // hold count at exactly 1.
    COrvUiLock lock;
    editor.close();
    EXPECT_FALSE(editor.IsIdleThreadRunning());
    EXPECT_EQ(COrvUiLock::HeldByThisThread(), 1) << "the caller's hold is given back";
}

TEST_F(COrvVstEditorTest, TwoEditorsShareOneWindowClassUntilTheLastGoes)
{
    auto first = std::make_unique<TickingEditor>();
    auto second = std::make_unique<TickingEditor>();
    ASSERT_TRUE(first->open(m_host));
    ASSERT_TRUE(second->open(m_host));
    char a[80] = {}, b[80] = {};
    GetClassNameA(first->GetHandle(), a, sizeof(a));
    GetClassNameA(second->GetHandle(), b, sizeof(b));
    EXPECT_STREQ(a, b);
    // The name has an 18-character prefix and 26 characters in all.
    EXPECT_EQ(std::strncmp(a, "OrvVstEditorClass_", 18), 0) << a;
    EXPECT_EQ(std::strlen(a), 26u);
    const std::string name = a;
    // Destroying the first editor while open must not unregister the class the second still uses.
    first.reset();
    second->close();
    ASSERT_TRUE(second->open(m_host)) << "the class stays while any editor exists";
    EXPECT_NE(second->GetHandle(), nullptr);
    second.reset();
    WNDCLASSA info;
    // Once no editor is left, the class is no longer registered for the module.
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), name.c_str(), &info)) << "the last editor unregisters it";
}

TEST_F(COrvVstEditorTest, DroppedFilesAreFreedAndIgnored)
{
    TickingEditor editor;
    ASSERT_TRUE(editor.open(m_host));
    // A drop's memory as the shell makes it: a DROPFILES header and a double-NUL list.
    const char name[] = "C:\\a.wav\0";
    // GHND zero-fills the block, so fWide is 0 and the name is read as ANSI text.
    HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof(name));
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), name, sizeof(name));
    GlobalUnlock(drop);
    EXPECT_EQ(SendMessageA(editor.GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0), 0);
    // GlobalFlags reports GMEM_INVALID_HANDLE once the block has been freed.
    EXPECT_EQ(GlobalFlags(drop), GMEM_INVALID_HANDLE) << "DragFinish freed the drop";
}

TEST_F(COrvVstEditorTest, TwoHundredOpenCloseCyclesLeakNothing)
{
    TickingEditor editor;
    auto cycle = [&]
    {
        ASSERT_TRUE(editor.open(m_host));
        editor.idle();
        InvalidateRect(editor.GetHandle(), nullptr, FALSE);
        UpdateWindow(editor.GetHandle());
        ASSERT_TRUE(editor.WaitTicks(1));
        editor.close();
        PumpMessages();
    };
    // Two warm-up cycles run before the baseline so one-time allocations do not count as growth.
    cycle();
    cycle();
    const GuiCounts before = CountGuiObjects();
    PROCESS_MEMORY_COUNTERS_EX memoryBefore{};
    K32GetProcessMemoryInfo(
        GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memoryBefore), sizeof(memoryBefore));
    for (int i = 0; i < 200; ++i)
        cycle();
    PROCESS_MEMORY_COUNTERS_EX memoryAfter{};
    K32GetProcessMemoryInfo(
        GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memoryAfter), sizeof(memoryAfter));
    const GuiCounts after = CountGuiObjects();
    ExpectNoGuiGrowth(before, after);
    // One composition buffer is 120 kB: a buffer leaked per cycle would add 24 MB.
    EXPECT_LT(static_cast<long long>(memoryAfter.PrivateUsage) - static_cast<long long>(memoryBefore.PrivateUsage),
        2LL * 1024 * 1024);
}

}  // namespace
