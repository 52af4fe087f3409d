#include "editor/CR4417FxHostPort.h"

#include <deque>
#include <mutex>

#include "base/COrvLocks.h"
#include "toolkit/OrvThreadRules.h"
#include "editor/COrvVstEditor.h"
#include "vst/AudioEffectClasses.h"

namespace
{
struct HeldCall
{
    CR4417FxHostPort* port;
    AudioEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// One queue for every port of the process, so that the calls of two editors keep their order too.
std::mutex g_queueLock;
std::deque<HeldCall> g_queue;
// The queue's length, read without its lock: a call that may go to the host at once and finds
// nothing held goes straight through, taking no lock and allocating nothing (the audio thread's
// display update after a MIDI program change comes this way).
std::atomic<int> g_held{0};
// Set on a thread while it delivers: a host that answers with a window message, or a call that
// releases the UI lock again, finds the outer delivery still draining the queue.
thread_local bool t_delivering = false;

constexpr int32_t kNumGestureParams = 64;

bool IsGestureCall(VstInt32 opcode, VstInt32 index)
{
    return (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) && index >= 0 && index < kNumGestureParams;
}
}  // namespace

CR4417FxHostPort::CR4417FxHostPort(AudioEffect* effect) : m_pEffect(effect)
{
    COrvUiLock::SetReleaseHook(&CR4417FxHostPort::DeliverPending);
    if (m_pEffect != nullptr)
        m_pEffect->SetHostCallGate(this);
}

CR4417FxHostPort::~CR4417FxHostPort()
{
    DeliverPending();
    if (m_pEffect != nullptr && m_pEffect->GetHostCallGate() == this)
        m_pEffect->SetHostCallGate(nullptr);
    const std::lock_guard<std::mutex> hold(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end();)
    {
        if (it->port != this)
        {
            ++it;
            continue;
        }
        it = g_queue.erase(it);
        g_held.fetch_sub(1, std::memory_order_release);
    }
}

bool CR4417FxHostPort::MayCallHostNow()
{
    return COrvUiLock::HeldByThisThread() == 0 && !COrvVstEditor::IsIdleThread();
}

bool CR4417FxHostPort::Route(AudioEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
{
    if (IsGestureCall(opcode, index))
    {
        const uint64_t bit = uint64_t{1} << index;
        const uint64_t open = m_nOpenGestures.load(std::memory_order_relaxed);
        const bool begin = opcode == audioMasterBeginEdit;
        // A second begin of an open gesture, or an end of none, would leave the host's touch
        // state out of step.
        if (begin == ((open & bit) != 0))
        {
            m_nDroppedGestureCalls.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        m_nOpenGestures.store(begin ? open | bit : open & ~bit, std::memory_order_relaxed);
    }
    if (g_held.load(std::memory_order_acquire) == 0 && MayCallHostNow())
        return false;
    {
        const std::lock_guard<std::mutex> hold(g_queueLock);
        // A drag automates one parameter many times between two deliveries: the host only needs
        // the latest value, in the same place in the order.
        if (opcode == audioMasterAutomate && !g_queue.empty())
        {
            HeldCall& last = g_queue.back();
            if (last.port == this && last.opcode == audioMasterAutomate && last.index == index)
            {
                last.opt = opt;
                return true;
            }
        }
        g_queue.push_back(HeldCall{this, effect, opcode, index, value, opt});
        g_held.fetch_add(1, std::memory_order_release);
    }
    DeliverPending();
    return true;
}

void CR4417FxHostPort::BeforeHostCall(VstInt32 opcode)
{
    if (MayCallHostNow())
        return;
    (void)opcode;
    OrvThreadRuleBroken(
        COrvVstEditor::IsIdleThread() ? "host call from an editor's idle thread" : "host call with the UI lock held");
}

void CR4417FxHostPort::EndOpenGestures()
{
    const uint64_t open = m_nOpenGestures.load(std::memory_order_relaxed);
    for (int32_t index = 0; index < kNumGestureParams; ++index)
        if ((open & (uint64_t{1} << index)) && !Route(m_pEffect, audioMasterEndEdit, index, 0, 0.0f))
            m_pEffect->DeliverHostCall(audioMasterEndEdit, index, 0, 0.0f);
}

void CR4417FxHostPort::DeliverPending()
{
    if (t_delivering || g_held.load(std::memory_order_acquire) == 0 || !MayCallHostNow())
        return;
    t_delivering = true;
    for (;;)
    {
        HeldCall call;
        {
            const std::lock_guard<std::mutex> hold(g_queueLock);
            if (g_queue.empty())
                break;
            call = g_queue.front();
            g_queue.pop_front();
            g_held.fetch_sub(1, std::memory_order_release);
        }
        call.effect->DeliverHostCall(call.opcode, call.index, call.value, call.opt);
    }
    t_delivering = false;
}

int CR4417FxHostPort::PendingCount()
{
    const std::lock_guard<std::mutex> hold(g_queueLock);
    return static_cast<int>(g_queue.size());
}
