// The editor's threads against a plug-in under load: the audio thread processes, switches
// effects and receives MIDI program changes while the UI thread gets mouse input and the idle
// thread ticks. A watchdog ends the process if anything deadlocks.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/CR4417FxVst.h"
#include "editor/CR4417FxVstEditor.h"
#include "tests/toolkit/window/EditorTestSupport.h"
#include "toolkit/COrvLocks.h"

namespace {

std::mutex g_callersGuard;
std::set<DWORD> g_hostCallers;

VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    {
        std::lock_guard<std::mutex> guard(g_callersGuard);
        g_hostCallers.insert(GetCurrentThreadId());
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The UI of the plug-in as the editor will run it: the idle pass takes what the core's
// notifications raised.
class PluginUiEditor : public TickingEditor
{
public:
    explicit PluginUiEditor(CR4417FxVstEditor* notified) : m_notified(notified) {}
    void OnIdle() override
    {
        const CR4417FxVstEditor::CChanges changes = m_notified->TakeChanges();
        m_seenKinds.fetch_or(changes.kinds);
        TickingEditor::OnIdle();
    }
    uint32_t SeenKinds() const { return m_seenKinds.load(); }

private:
    CR4417FxVstEditor* m_notified;
    std::atomic<uint32_t> m_seenKinds{0};
};

void SendProgramChange(CR4417FxVst& plugin, int program)
{
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    midi.midiData[0] = static_cast<char>(0xC0);
    midi.midiData[1] = static_cast<char>(program & 0x7F);
    std::array<uint8_t, offsetof(VstEvents, events) + 2 * sizeof(VstEvent*)> storage{};
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = 1;
    events->events[0] = reinterpret_cast<VstEvent*>(&midi);
    plugin.processEvents(events);
}

TEST(EditorStress, AudioUiAndIdleThreadsRunTogetherWithoutDeadlockOrHostCallsFromTheIdleThread)
{
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread watchdog([done] {
        if (WaitForSingleObject(done, 60000) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "EditorStress: no progress for 60 s: deadlock\n");
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    });

    CR4417FxVst plugin(RecordingHost);
    plugin.setSampleRate(48000.0f);
    plugin.resume();
    auto* notified = static_cast<CR4417FxVstEditor*>(plugin.getEditor());
    ASSERT_NE(notified, nullptr);
    HWND host = MakeHostWindow();
    PluginUiEditor editor(notified);
    ASSERT_TRUE(editor.open(host));
    editor.idle();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<float> inL(256, 0.1f), inR(256, -0.1f), outL(256), outR(256);
        float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        for (int n = 0; !stop.load(); ++n) {
            if (n % 16 == 0)
                plugin.setParameter(15, static_cast<float>((n / 16) % 20) / 19.0f);
            if (n % 24 == 0)
                SendProgramChange(plugin, n / 24);
            plugin.processReplacing(in, out, 256);
            ++blocks;
        }
    });

    const ULONGLONG end = GetTickCount64() + 10000;
    int moves = 0;
    while (GetTickCount64() < end) {
        const int x = moves % TickingEditor::kWidth;
        SendMessageA(editor.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 40));
        if (moves % 50 == 0) {
            SendMessageA(editor.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 40));
            SendMessageA(editor.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 40));
            InvalidateRect(editor.GetHandle(), nullptr, FALSE);
        }
        editor.idle();
        PumpMessages();
        ++moves;
    }
    stop.store(true);
    audio.join();
    ASSERT_TRUE(editor.WaitTicks(1));
    const DWORD idleThread = editor.GetIdleThreadId();
    const int ticks = editor.Ticks();
    editor.close();
    DestroyWindow(host);
    SetEvent(done);
    watchdog.join();
    CloseHandle(done);

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(ticks, 100) << "the idle thread kept ticking";
    EXPECT_NE(editor.SeenKinds() & CR4417FxVstEditor::kChangedEffect, 0u) << "effect changes reached the idle pass";
    std::lock_guard<std::mutex> guard(g_callersGuard);
    EXPECT_EQ(g_hostCallers.count(idleThread), 0u) << "the idle thread called the host";
}

}  // namespace
