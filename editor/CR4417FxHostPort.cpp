#include "editor/CR4417FxHostPort.h"

#include <cstdio>
#include <set>

#include "base/COrvLocks.h"
#include "base/OrvThreadSlot.h"
#include "base/OrvTrace.h"
#include "dsp/EffectParams.h"
#include "toolkit/OrvThreadRules.h"
#include "editor/COrvVstEditor.h"
#include "vst/AudioEffectClasses.h"

namespace
{
constexpr int kCallNameBytes = 48;  // a call's name in a broken rule's report

// A delivery running on this thread, innermost first: the thread check asks whose call a host
// call is, and whether a close made it.
struct DeliveryFrame
{
    CR4417FxHostPort* port;
    bool closing;
    DeliveryFrame* outer;
};
// Asked on the audio path (every host call passes BeforeHostCall).
COrvThreadSlot g_delivery;
DeliveryFrame* Innermost() { return reinterpret_cast<DeliveryFrame*>(g_delivery.Get()); }
void SetInnermost(DeliveryFrame* frame) { g_delivery.Set(reinterpret_cast<intptr_t>(frame)); }

bool IsGestureCall(VstInt32 opcode, VstInt32 index)
{
    return (opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) && index >= 0 && index < kNumParams;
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

// Every port made and not yet destroyed: what the check after a delivered call asks, without
// reading the port itself. Taken by ports' construction and destruction and by that check only,
// never on an audio thread.
// Both made when the library loads: the first use of a function-local static takes the thread
// runtime's once-lock, whose record of the thread costs the process a thread slot that no
// unload of the library gives back.
std::mutex g_livePortsLock;
std::set<const CR4417FxHostPort*> g_livePorts;
std::set<const CR4417FxHostPort*>& LivePorts() { return g_livePorts; }
}  // namespace

bool CR4417FxHostPort::IsLive(const CR4417FxHostPort* port)
{
    const std::lock_guard<std::mutex> hold(g_livePortsLock);
    return LivePorts().count(port) != 0;
}

CR4417FxHostPort::CR4417FxHostPort(AudioEffect* effect, COrvModalOwner* editor)
    : m_pEffect(effect), m_pEditor(editor), m_dwUiThread(GetCurrentThreadId())
{
    if (m_pEffect != nullptr)
    {
        m_pHostCallback = m_pEffect->getAudioMaster();
        m_pHostEffect = m_pEffect->getAeffect();
        m_pEffect->SetHostCallGate(this);
    }
    COrvUiLock::SetEnterCheck(&CheckUiLockEnter);
    const std::lock_guard<std::mutex> hold(g_livePortsLock);
    LivePorts().insert(this);
}

std::lock_guard<std::mutex> CR4417FxHostPort::HoldQueue()
{
    RefuseAudioThread("host port's queue");
    return std::lock_guard<std::mutex>(m_queueLock);
}

CR4417FxHostPort::~CR4417FxHostPort()
{
    Shut();
    const std::lock_guard<std::mutex> hold(g_livePortsLock);
    LivePorts().erase(this);
}

void CR4417FxHostPort::Shut()
{
    if (m_bShut.exchange(true))
        return;
    {
        // As this editor's, also when the host deletes the instance inside another editor's message.
        const COrvModalOwner::Current working(m_pEditor);
        Deliver(true);
    }
    if (m_pEffect != nullptr && m_pEffect->GetHostCallGate() == this)
        m_pEffect->SetHostCallGate(nullptr);
    m_pEffect = nullptr;
    // A delivery running now (below this call, or on another thread) keeps the port alive with
    // its reference and stops after its current call: nothing waits for it here.
    const std::lock_guard<std::mutex> hold = HoldQueue();
    m_bClosed = true;
    m_queue.clear();
    m_nHeld.store(0);
}

void CR4417FxHostPort::Release()
{
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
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
        else if (!IsUiThread() && !Innermost()->closing)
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
    {
        // Behind what is held, so the host hears every end after its begin.
        const std::lock_guard<std::mutex> hold = HoldQueue();
        const uint64_t open = m_nOpenGestures.exchange(0);
        for (int32_t index = 0; index < kNumParams && !m_bClosed; ++index)
            if (open & (uint64_t{1} << index))
            {
                m_queue.push_back(HeldCall{audioMasterEndEdit, index, 0, 0.0f});
                m_nHeld.fetch_add(1);
            }
    }
    Deliver(true);
}

void CR4417FxHostPort::Deliver(bool closing)
{
    if (m_nHeld.load() == 0 || !MayCallHostNow() || (!closing && !IsUiThread()))
        return;
    // The port lives until this run has returned, whatever the host does meanwhile.
    AddRef();
    // One deliverer at a time: one already running (below this call on this thread, or on
    // another thread) takes what was added. A call held while a run was ending is taken by the
    // next turn of the loop, so none is left behind without a deliverer.
    while (m_nHeld.load() > 0 && !m_bDelivering.exchange(true))
    {
        DeliverQueue(closing);
        m_bDelivering.store(false);
    }
    Release();
}

void CR4417FxHostPort::DeliverQueue(bool closing)
{
    DeliveryFrame frame{this, closing, Innermost()};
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
            m_nHeld.fetch_sub(1);
        }
        BeforeHostCall(call.opcode);
        if (m_pHostCallback != nullptr)
            m_pHostCallback(m_pHostEffect, call.opcode, call.index, call.value, nullptr, call.opt);
        // The host may have deleted the instance inside the call: the reference this run holds
        // keeps the port, which the next turn finds shut.
        if (!IsLive(this))
        {
            char name[kCallNameBytes];
            NameCall(name, call.opcode, call.index);
            OrvThreadRuleBroken("host port freed while its delivery ran", name);
            break;
        }
    }
    SetInnermost(frame.outer);
}
