#pragma once
// GDI+ for the toolkit: the flat interface in one namespace, and the process's GDI+ session.
//
// GDI+ must be started before any bitmap, graphics, pen or brush is made and shut down only after
// the last one is gone. Editors open and close in any order, on any number of instances, so the
// session is counted: the first acquire starts GDI+, the last release shuts it down. Never call
// these from DllMain (GDI+ starts a thread of its own). UI thread or any thread; the count is
// guarded.
#include <windows.h>
#include <gdiplus.h>

namespace gdip = Gdiplus::DllExports;
using Gdiplus::GpStatus;

// True when GDI+ runs (started now or before); every true answer needs one OrvGdiplusRelease.
bool OrvGdiplusAcquire();
void OrvGdiplusRelease();

// Holds a GDI+ session for a scope; test fixtures and the editor's lifetime use it.
class COrvGdiplusSession
{
public:
    COrvGdiplusSession() : m_bStarted(OrvGdiplusAcquire()) {}
    ~COrvGdiplusSession()
    {
        if (m_bStarted)
            OrvGdiplusRelease();
    }
    bool IsStarted() const { return m_bStarted; }
    COrvGdiplusSession(const COrvGdiplusSession&) = delete;
    COrvGdiplusSession& operator=(const COrvGdiplusSession&) = delete;

private:
    bool m_bStarted;
};
