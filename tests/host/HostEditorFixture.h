#pragma once
// NUV-Q.dll loaded by the test host, resumed at 48 kHz in blocks of 256, with its editor open in a
// host window and its first panel drawn (in m_shown).
#include <gtest/gtest.h>

#include <memory>

#include "HostEditorWindow.h"
#include "VstTestHost.h"

class HostEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (HostProduct() != nullptr)
            m_host.SetProductString(HostProduct());
        ASSERT_EQ(m_host.Load(NUVQ_DLL_PATH), VstTestHost::LoadStatus::Ok) << m_host.LastError();
        m_host.Open();
        m_host.SetSampleRate(48000.0);
        m_host.SetBlockSize(256);
        m_host.Resume();
        m_window = std::make_unique<HostEditorWindow>(m_host);
        ASSERT_TRUE(m_window->Open()) << m_window->Error();
        ASSERT_TRUE(m_window->WaitForPanel(m_shown));
    }
    void TearDown() override
    {
        m_window.reset();
        m_host.Suspend();
        m_host.Close();
    }

    // The product the host names itself as, from before the plug-in loads; null: the test host's.
    virtual const char* HostProduct() const { return nullptr; }

    VstTestHost m_host;
    std::unique_ptr<HostEditorWindow> m_window;
    HostEditorWindow::Capture m_shown;
};
