#pragma once
// The plug-in's editor opened as a DAW opens it: a top-level window of the editor's size
// (effEditGetRect), effEditOpen with that window as parent, effEditIdle from the host's message
// loop, effEditClose and the window destroyed at the end. Windows only; the host's UI thread is
// the thread that constructs it.

#include <windows.h>

#include "editor/skins/PanelLayouts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VstTestHost;

class HostEditorWindow
{
public:
    // A picture of the editor window: width x height pixels, 0xAARRGGBB, rows top down.
    struct Capture
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
        // Whether the rectangle differs from the same one of another capture of the same size.
        bool Differs(const Capture& other, int left, int top, int right, int bottom) const;
        // Distinct pixel values, up to limit.
        int Colours(int limit) const;
        // The share of pixels that differ from another capture; 1 for another size or none.
        double ChangedShare(const Capture& other) const;
    };

    // The host window's top-left corner on the screen at (x, y): hosts of several instances keep
    // the windows apart, so that each one's picture is its own.
    explicit HostEditorWindow(VstTestHost& host, int x = 20, int y = 20);
    ~HostEditorWindow();
    HostEditorWindow(const HostEditorWindow&) = delete;
    HostEditorWindow& operator=(const HostEditorWindow&) = delete;

    // effEditGetRect, the window, effEditOpen; false with the reason in Error() otherwise.
    bool Open();
    // effEditClose and the window destroyed.
    void Close();
    bool IsOpen() const { return m_editor != nullptr; }
    const std::string& Error() const { return m_error; }
    // The editor's own window (the parent's child), which gets the mouse messages.
    HWND EditorWindow() const { return m_editor; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // One turn of the host's loop: its queued messages dispatched and effEditIdle.
    void Turn();
    // Turns the loop until done() holds or milliseconds pass; the editor's idle thread ticks on
    // its own clock, so the wait is on what it shows, never a fixed time.
    bool TurnUntil(const std::function<bool()>& done, unsigned milliseconds = 5000);
    // What the editor window shows now.
    Capture Grab() const;
    // Waits until the editor has drawn its panel (more than a plain background), then captures.
    bool WaitForPanel(Capture& shown);
    // A mouse message posted to the editor window at editor coordinates, then dispatched.
    void Post(UINT message, int x, int y, WPARAM keys = 0);
    // A left click, and a double click, at the point or at the centre of a control's row.
    void Click(int x, int y);
    void Click(const nuvq::skins::ControlRow& row);
    void DoubleClick(const nuvq::skins::ControlRow& row);

    static bool WritePng(const std::string& path, const Capture& capture);

private:
    VstTestHost& m_host;
    int m_x, m_y;
    HWND m_frame = nullptr;
    HWND m_editor = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_error;
};
