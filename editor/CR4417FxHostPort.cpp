#include "editor/CR4417FxHostPort.h"

#include <cstdio>

#include "base/COrvLocks.h"
#include "base/OrvThreadSlot.h"
#include "base/OrvTrace.h"
#include "toolkit/OrvThreadRules.h"
#include "editor/COrvVstEditor.h"
#include "vst/AudioEffectClasses.h"

namespace
{
constexpr int32_t kNumGestureParams = 64;
constexpr DWORD kDeliveryWaitMs = 5000;
constexpr int kCallNameBytes = 48;  // a call's name in a broken rule's report

// A delivery running on this thread, innermost first: a port deleted from inside one of its
// delivered calls marks its frame, and the delivery stops without touching the port again.
struct DeliveryFrame
{
    CR4417FxHostPort* port;
    bool portGone;
    DeliveryFrame* outer;
};
// Asked on the audio path (every host call passes BeforeHostCall).
COrvThreadSlot g_delivery;
DeliveryFrame* Innermost() { return reinterpret_cast<DeliveryFrame*>(g_delivery.Get()); }
void SetInnermost(DeliveryFrame* frame) { g_delivery.Set(reinterpret_cast<intptr_t>(frame)); }

bool IsGestureCall(VstInt32 opcode, VstInt32 index)
{
    return (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) && index >= 0 && index < kNumGestureParams;
}

// The call's name for a broken rule's report.
void NameCall(char (&text)[kCallNameBytes], VstInt32 opcode, VstInt32 index)
{
    const char* name = nullptr;
    switch (opcode)
    {
    case audioMasterAutomate:
        name = "automate";
        break;
    case audioMasterBeginEdit:
        name = "beginEdit";
        break;
    case audioMasterEndEdit:
        name = "endEdit";
        break;
    case audioMasterUpdateDisplay:
        name = "updateDisplay";
        break;
    case audioMasterSizeWindow:
        name = "sizeWindow";
        break;
    default:
        std::snprintf(text, sizeof text, "host call %d", static_cast<int>(opcode));
        return;
    }
    if (index < 0)
        std::snprintf(text, sizeof text, "%s", name);
    else
        std::snprintf(text, sizeof text, "%s(%d)", name, static_cast<int>(index));
}

// An audio block takes one lock, its instance's mutex: the UI lock and a port's queue are held
// by threads that draw, wait and call the host, which a block must never wait for.
void RefuseAudioThread(const char* lock)
{
    if (IsInAudioCallback())
        OrvThreadRuleBroken("lock taken on an audio thread", lock);
}

void CheckUiLockEnter() { RefuseAudioThread("UI lock"); }
}  // namespace

CR4417FxHostPort::CR4417FxHostPort(AudioEffect* effect, COrvModalOwner* editor)
    : m_pEffect(effect), m_pEditor(editor), m_dwUiThread(GetCurrentThreadId())
{
    if (m_pEffect != nullptr)
        m_pEffect->SetHostCallGate(this);
    COrvUiLock::SetEnterCheck(&CheckUiLockEnter);
}

std::lock_guard<std::mutex> CR4417FxHostPort::HoldQueue()
{
    RefuseAudioThread("host port's queue");
    return std::lock_guard<std::mutex>(m_queueLock);
}

CR4417FxHostPort::~CR4417FxHostPort()
{
    {
        // As this editor's, also when the host deletes the instance inside another editor's message.
        const COrvModalOwner::Current working(m_pEditor);
        DeliverHeld();
    }
    if (m_pEffect != nullptr && m_pEffect->GetHostCallGate() == this)
        m_pEffect->SetHostCallGate(nullptr);
    {
        const std::lock_guard<std::mutex> hold = HoldQueue();
        m_bClosed = true;
        m_queue.clear();
        m_nHeld.store(0, std::memory_order_release);
    }
    bool deliveringHere = false;
    for (DeliveryFrame* frame = Innermost(); frame != nullptr; frame = frame->outer)
        if (frame->port == this)
        {
            frame->portGone = true;
            deliveringHere = true;
        }
    if (!deliveringHere)
        WaitForDeliveries();
}

void CR4417FxHostPort::WaitForDeliveries()
{
    if (!m_bDelivering.load(std::memory_order_acquire))
        return;
    // No owner is told of this release: nothing is delivered from here.
    const COrvModalOwner::Current none;
    const int holds = COrvUiLock::HeldByThisThread();
    for (int i = 0; i < holds; ++i)
        COrvUiLock::Leave();
    const ULONGLONG deadline = GetTickCount64() + kDeliveryWaitMs;
    while (m_bDelivering.load(std::memory_order_acquire) && GetTickCount64() < deadline)
        Sleep(1);
    if (m_bDelivering.load(std::memory_order_acquire))
        OrvTrace("CR4417FxHostPort::~CR4417FxHostPort() - A delivery on another thread did not end in %lu ms.",
            static_cast<unsigned long>(kDeliveryWaitMs));
    for (int i = 0; i < holds; ++i)
        COrvUiLock::Enter();
}

bool CR4417FxHostPort::MayCallHostNow()
{
    return COrvUiLock::HeldByThisThread() == 0 && !COrvVstEditor::IsIdleThread() && !IsInAudioCallback();
}

bool CR4417FxHostPort::Route(AudioEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt)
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
    if (IsInAudioCallback())
    {
        // An audio thread never waits in a queue: its calls (the display update after a MIDI
        // program change) go straight to the host.
        if (COrvUiLock::HeldByThisThread() != 0)
        {
            char call[kCallNameBytes];
            NameCall(call, opcode, index);
            OrvThreadRuleBroken("UI lock held on an audio thread", call);
        }
        return false;
    }
    if (MayCallHostNow())
    {
        // A host thread's call goes straight to the host, past everything of the editor's.
        if (!IsUiThread())
            return false;
        // The editor's UI thread: what it held back first, so the host hears them in order. The
        // thread works for this editor meanwhile, whichever editor's message or loop is below.
        {
            const COrvModalOwner::Current working(m_pEditor);
            DeliverHeld();
        }
        if (m_nHeld.load(std::memory_order_acquire) == 0)
            return false;
        // A delivery below this call (the host called back into the plug-in) is still taking
        // the queue: this call goes after the rest.
    }
    const std::lock_guard<std::mutex> hold = HoldQueue();
    if (m_bClosed)
        return true;
    // A drag automates one parameter many times between two deliveries: the host only needs
    // the latest value, in the same place in the order.
    if (opcode == audioMasterAutomate && !m_queue.empty())
    {
        HeldCall& last = m_queue.back();
        if (last.opcode == audioMasterAutomate && last.index == index)
        {
            last.opt = opt;
            return true;
        }
    }
    m_queue.push_back(HeldCall{opcode, index, value, opt});
    m_nHeld.fetch_add(1, std::memory_order_release);
    return true;
}

void CR4417FxHostPort::BeforeHostCall(VstInt32 opcode)
{
    const char* rule = nullptr;
    if (COrvVstEditor::IsIdleThread())
        rule = "host call from an editor's idle thread";
    else if (COrvUiLock::HeldByThisThread() != 0)
        rule = "host call with the UI lock held";
    else if (Innermost() != nullptr && Innermost()->port == this)
    {
        const COrvModalOwner* owner = COrvModalOwner::CurrentOnThisThread();
        if (IsInAudioCallback())
            rule = "held-back call delivered on an audio thread";
        else if (!IsUiThread())
            rule = "held-back call delivered off its editor's UI thread";
        else if (owner != nullptr && owner != m_pEditor)
            rule = "held-back call delivered for another editor";
    }
    if (rule == nullptr)
        return;
    char call[kCallNameBytes];
    NameCall(call, opcode, -1);
    OrvThreadRuleBroken(rule, call);
}

void CR4417FxHostPort::EndOpenGestures()
{
    const uint64_t open = m_nOpenGestures.load(std::memory_order_relaxed);
    for (int32_t index = 0; index < kNumGestureParams; ++index)
        if ((open & (uint64_t{1} << index)) && !Route(m_pEffect, audioMasterEndEdit, index, 0, 0.0f))
            m_pEffect->DeliverHostCall(audioMasterEndEdit, index, 0, 0.0f);
}

void CR4417FxHostPort::DeliverHeld()
{
    if (m_nHeld.load(std::memory_order_acquire) == 0 || !MayCallHostNow() || !IsUiThread())
        return;
    // One deliverer at a time: one already running (below this call on this thread) takes
    // what was added.
    if (m_bDelivering.exchange(true, std::memory_order_acq_rel))
        return;
    DeliveryFrame frame{this, false, Innermost()};
    SetInnermost(&frame);
    for (;;)
    {
        HeldCall call;
        {
            const std::lock_guard<std::mutex> hold = HoldQueue();
            if (m_bClosed || m_queue.empty())
                break;
            call = m_queue.front();
            m_queue.pop_front();
            m_nHeld.fetch_sub(1, std::memory_order_release);
        }
        m_pEffect->DeliverHostCall(call.opcode, call.index, call.value, call.opt);
        if (frame.portGone)
        {
            // The host deleted the instance from inside the call: nothing of it is touched.
            SetInnermost(frame.outer);
            return;
        }
    }
    SetInnermost(frame.outer);
    m_bDelivering.store(false, std::memory_order_release);
}
