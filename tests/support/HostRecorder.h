#pragma once
// What a host hears of the editor's edits, for tests that hand the plug-in RecordingHost as its
// host: every automate, beginEdit and endEdit, in order, with the automated value. The host
// answers only the version. The calls may come from the UI thread and the idle thread, so the
// record is guarded; tests take or forget it between steps.
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "vst/VstAbi.h"

namespace nuvq_test
{
struct HostCall
{
    VstInt32 opcode;
    VstInt32 index;
    float value = 0.0f;
    // The same call of the same parameter, whatever value it carried.
    bool operator==(const HostCall& o) const { return opcode == o.opcode && index == o.index; }
};
inline std::ostream& operator<<(std::ostream& out, const HostCall& c)
{
    return out << c.opcode << "(" << c.index << ")";
}

inline std::mutex& HostCallsLock()
{
    static std::mutex lock;
    return lock;
}
inline std::vector<HostCall>& HostCallRecord()
{
    static std::vector<HostCall> calls;
    return calls;
}

inline VstIntPtr VSTCALLBACK RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float value)
{
    if (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit)
    {
        std::lock_guard<std::mutex> hold(HostCallsLock());
        HostCallRecord().push_back({opcode, index, value});
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The calls heard since the last take.
inline std::vector<HostCall> HostCallsHeard()
{
    std::lock_guard<std::mutex> hold(HostCallsLock());
    return HostCallRecord();
}

// The calls heard since the last take, and the record emptied.
inline std::vector<HostCall> TakeHostCalls()
{
    std::lock_guard<std::mutex> hold(HostCallsLock());
    std::vector<HostCall> calls;
    calls.swap(HostCallRecord());
    return calls;
}

// What one parameter's calls spell: 'B' begin, 'A' automate (a run of them once), 'E' end; one
// whole gesture is "BAE". `last` receives the last automated value.
inline std::string GestureOf(const std::vector<HostCall>& calls, VstInt32 param, float* last = nullptr)
{
    std::string s;
    for (const HostCall& c : calls)
    {
        if (c.index != param)
            continue;
        const char what = c.opcode == audioMasterAutomate ? 'A' : c.opcode == audioMasterBeginEdit ? 'B' : 'E';
        if (s.empty() || s.back() != what || what != 'A')
            s += what;
        if (what == 'A' && last != nullptr)
            *last = c.value;
    }
    return s;
}
}  // namespace nuvq_test
