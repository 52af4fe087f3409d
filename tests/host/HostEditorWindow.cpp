/*
 * Opens the plug-in's editor inside a plain top-level window whose client area matches the
 * rectangle the plug-in reports, and drives it as a host would. Turn pumps the thread's queue and
 * then sends effEditIdle, and TurnUntil repeats that until a condition holds or a deadline passes.
 * Grab copies the editor child's pixels into a Capture, which the Capture methods compare and
 * count and WritePng saves. Post and Click deliver each mouse message through the queue and a
 * turn, so each one is handled before the caller reads anything back.
 */
#include "HostEditorWindow.h"

#include "VstTestHost.h"
#include "tests/support/LayoutRows.h"

#include <png.h>

#include <algorithm>
#include <unordered_set>

namespace
{
const char kFrameClass[] = "NuvqHostEditorFrame";

bool RegisterFrameClass()
{
    // Registers once per process; the result is cached, so a failed registration stays failed for
    // every later Open.
    static const bool registered = []
    {
        WNDCLASSA wc{};
        // The frame handles nothing itself; input goes to the editor's child window.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kFrameClass;
        return RegisterClassA(&wc) != 0;
    }();
    return registered;
}
}  // namespace

bool HostEditorWindow::Capture::Differs(const Capture& other, int left, int top, int right, int bottom) const
{
    // A size mismatch counts as a difference. The rectangle is clipped to the capture, so right
    // 400 on a 384-wide capture stops at x 383, and an empty rectangle returns false.
    if (other.width != width || other.height != height)
        return true;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            if (At(x, y) != other.At(x, y))
                return true;
    return false;
}

double HostEditorWindow::Capture::ChangedShare(const Capture& other) const
{
    if (other.pixels.size() != pixels.size() || pixels.empty())
        return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differ += pixels[i] != other.pixels[i];
    return static_cast<double>(differ) / static_cast<double>(pixels.size());
}

// Stops as soon as limit values are seen, so WaitForPanel's check with 64 does not scan the whole
// picture once a panel is drawn.
int HostEditorWindow::Capture::Colours(int limit) const
{
    std::unordered_set<uint32_t> seen;
    for (uint32_t p : pixels)
    {
        seen.insert(p);
        if (static_cast<int>(seen.size()) >= limit)
            break;
    }
    return static_cast<int>(seen.size());
}

HostEditorWindow::HostEditorWindow(VstTestHost& host, int x, int y) : m_host(host), m_x(x), m_y(y) {}

HostEditorWindow::~HostEditorWindow() { Close(); }

bool HostEditorWindow::Open()
{
    ERect* rect = nullptr;
    // The plug-in fills in a pointer to its own ERect; a zero return or a null pointer means it
    // gave no size.
    if (m_host.Dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
    {
        m_error = "effEditGetRect gave no rectangle";
        return false;
    }
    m_width = rect->right - rect->left;
    m_height = rect->bottom - rect->top;
    if (m_width <= 0 || m_height <= 0 || !RegisterFrameClass())
    {
        m_error = "no window for the editor's rectangle";
        return false;
    }
    RECT frame{0, 0, m_width, m_height};
    // Grows the frame by its border and caption, so the client area, not the outer window, is
    // m_width x m_height.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    m_frame = CreateWindowA(kFrameClass, "NUV-Q", WS_OVERLAPPEDWINDOW | WS_VISIBLE, m_x, m_y, frame.right - frame.left,
        frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (m_frame == nullptr)
    {
        m_error = "CreateWindow failed";
        return false;
    }
    if (m_host.Dispatch(effEditOpen, 0, 0, m_frame) == 0)
    {
        m_error = "effEditOpen refused";
        DestroyWindow(m_frame);
        m_frame = nullptr;
        return false;
    }
    // The editor is the frame's first child; Post and Grab target it, not the frame.
    m_editor = GetWindow(m_frame, GW_CHILD);
    if (m_editor == nullptr)
    {
        m_error = "effEditOpen made no child window";
        // effEditOpen succeeded here, so Close is needed to send effEditClose as well as destroy
        // the frame.
        Close();
        return false;
    }
    return true;
}

void HostEditorWindow::Close()
{
    if (m_frame == nullptr)
        return;
    // Sent before DestroyWindow, so the plug-in removes its child while the parent still exists.
    m_host.Dispatch(effEditClose);
    DestroyWindow(m_frame);
    m_frame = nullptr;
    m_editor = nullptr;
    // Messages left in the queue are dispatched here rather than by a later Turn.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

void HostEditorWindow::Turn()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    m_host.Dispatch(effEditIdle);
}

bool HostEditorWindow::TurnUntil(const std::function<bool()>& done, unsigned milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do
    {
        Turn();
        if (done())
            return true;
        // Lets the idle thread run between turns without waiting for time.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    } while (GetTickCount64() < end);
    // Checked once more after the deadline, so a condition met during the last wait still counts.
    return done();
}

HostEditorWindow::Capture HostEditorWindow::Grab() const
{
    Capture capture;
    // With no editor the capture is 0x0 and empty; Differs against a real capture then reports a
    // difference.
    if (m_editor == nullptr)
        return capture;
    capture.width = m_width;
    capture.height = m_height;
    capture.pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_width;
    // A negative height makes the DIB top-down, so index y*width+x matches At.
    info.bmiHeader.biHeight = -m_height;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(m_editor);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && dib != nullptr && bits != nullptr)
    {
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, m_width, m_height, screen, 0, 0, SRCCOPY);
        // Flushes pending GDI work so the BitBlt has finished before the bits are read.
        GdiFlush();
        const auto* source = static_cast<const uint32_t*>(bits);
        // A window has no alpha: every pixel is opaque.
        for (size_t i = 0; i < capture.pixels.size(); ++i)
            capture.pixels[i] = source[i] | 0xFF000000u;
        SelectObject(memory, old);
    }
    if (dib != nullptr)
        DeleteObject(dib);
    if (memory != nullptr)
        DeleteDC(memory);
    ReleaseDC(m_editor, screen);
    return capture;
}

bool HostEditorWindow::WaitForPanel(Capture& shown)
{
    // A panel shows its background, knob, faders and texts: far more than a few colours.
    return TurnUntil(
        [&]
        {
            shown = Grab();
            return shown.Colours(64) >= 64;
        });
}

void HostEditorWindow::Post(UINT message, int x, int y, WPARAM keys)
{
    // MAKELPARAM puts x in the low word and y in the high; the Turn dispatches the message at
    // once.
    PostMessageA(m_editor, message, keys, MAKELPARAM(x, y));
    Turn();
}

void HostEditorWindow::Click(int x, int y)
{
    Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Post(WM_LBUTTONUP, x, y);
}

void HostEditorWindow::Click(const nuvq::skins::ControlRow& row)
{
    Click(nuvq_test::CentreX(row), nuvq_test::CentreY(row));
}

void HostEditorWindow::DoubleClick(const nuvq::skins::ControlRow& row)
{
    const int x = nuvq_test::CentreX(row), y = nuvq_test::CentreY(row);
    // Only the double-click message and its release are posted, with no single click before them.
    Post(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    Post(WM_LBUTTONUP, x, y);
}

bool HostEditorWindow::WritePng(const std::string& path, const Capture& capture)
{
    if (capture.pixels.empty())
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(capture.width);
    image.height = static_cast<png_uint_32>(capture.height);
    // On little-endian Windows, 0xAARRGGBB values lie in memory as B, G, R, A; each row is width*4
    // bytes.
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, capture.pixels.data(), capture.width * 4, nullptr) != 0;
}
