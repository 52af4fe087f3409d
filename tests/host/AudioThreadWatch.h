#pragma once
// What a plug-in DLL asks of the heap and of locks on a host's audio threads.
//
// Watch patches the DLL's import table: its allocation functions (malloc, calloc, realloc,
// free, _strdup, GlobalAlloc, CoTaskMemAlloc) and the functions that take or wait for a lock
// (EnterCriticalSection, TryEnterCriticalSection, the slim reader/writer locks, the condition
// variables, WaitForSingleObject, WaitForMultipleObjects and their Ex forms) go through counters
// first, then on to the system's. The threads library is linked into the DLL, so the locks of
// the C++ library (std::mutex and every other kind) take a free lock without calling the system:
// the DLL's own lock functions are found in its file's symbol table and every call to them is
// sent through a counter too. Only calls made on a thread marked as a host's audio thread
// (AudioThreadMark) are counted, and only calls the DLL makes: the host's own allocations,
// inside its callbacks too, go through its own imports.
//
// An audio thread works for one instance, whose mutex (a critical section) it takes around every
// block: so it may enter one critical section, always the same. A second one is some other lock
// (the UI lock, a lock of the trace or of the runtime), and is counted as foreign, as is any
// other kind of lock, free or not, and any wait on a kernel object: the instance mutex never
// needs one while it is free.
//
// Test tooling: the patch stays while the DLL stays loaded (as long as any host holds it); a
// DLL loaded again is patched again by the next call. One DLL file is watched at a time.
#include <windows.h>

#include <cstdint>
#include <string>

namespace nuvq_test
{
// What the DLL did on marked threads since the last Reset.
struct AudioThreadUse
{
    uint32_t allocations = 0;   // allocation, reallocation or release of a block
    uint32_t foreignLocks = 0;  // critical sections beyond a thread's first, other locks, waits
    // The first call of each, named ("malloc on thread 42").
    std::string firstAllocation;
    std::string firstForeignLock;
};

// Patches module's imports and its calls to its own lock functions (again: nothing changes);
// false (with why) when the module is not a DLL this process loaded, none of the watched imports
// was found, or its file keeps no symbol table or no call to a lock function.
bool WatchAudioThreads(HMODULE module, std::string& error);
AudioThreadUse AudioThreadUseSoFar();
void ResetAudioThreadUse();

// Marks the calling thread as a host's audio thread for the scope.
class AudioThreadMark
{
public:
    AudioThreadMark();
    ~AudioThreadMark();
    AudioThreadMark(const AudioThreadMark&) = delete;
    AudioThreadMark& operator=(const AudioThreadMark&) = delete;
};
}  // namespace nuvq_test
