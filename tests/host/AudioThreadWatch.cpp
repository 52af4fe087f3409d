#include "AudioThreadWatch.h"

#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace nuvq_test
{
namespace
{
thread_local int t_marks = 0;
// The one critical section the marked thread may enter: its instance's mutex.
thread_local const void* t_instanceLock = nullptr;

// What was counted, and the first call of each kind.
struct Counted
{
    std::atomic<uint32_t> count{0};
    std::string first;  // under g_firstLock
};
Counted g_allocations;
Counted g_foreignLocks;
std::mutex g_firstLock;

void Note(Counted& counted, const char* call)
{
    if (counted.count.fetch_add(1, std::memory_order_relaxed) != 0)
        return;
    char named[96];
    std::snprintf(named, sizeof named, "%s on thread %lu", call, GetCurrentThreadId());
    const std::lock_guard<std::mutex> hold(g_firstLock);
    counted.first = named;
}

void NoteAllocation(const char* call)
{
    if (t_marks > 0)
        Note(g_allocations, call);
}

void NoteWait(const char* call)
{
    if (t_marks > 0)
        Note(g_foreignLocks, call);
}

void NoteCriticalSection(const void* section, const char* call)
{
    if (t_marks == 0)
        return;
    if (t_instanceLock == nullptr)
        t_instanceLock = section;
    else if (section != t_instanceLock)
        Note(g_foreignLocks, call);
}

// The system's functions, as the DLL's import table named them before the patch.
void*(__cdecl* g_malloc)(size_t) = nullptr;
void*(__cdecl* g_calloc)(size_t, size_t) = nullptr;
void*(__cdecl* g_realloc)(void*, size_t) = nullptr;
void(__cdecl* g_free)(void*) = nullptr;
char*(__cdecl* g_strdup)(const char*) = nullptr;
HGLOBAL(WINAPI* g_globalAlloc)(UINT, SIZE_T) = nullptr;
LPVOID(WINAPI* g_coTaskMemAlloc)(SIZE_T) = nullptr;
void(WINAPI* g_enterCriticalSection)(LPCRITICAL_SECTION) = nullptr;
BOOL(WINAPI* g_tryEnterCriticalSection)(LPCRITICAL_SECTION) = nullptr;
DWORD(WINAPI* g_waitForSingleObject)(HANDLE, DWORD) = nullptr;
DWORD(WINAPI* g_waitForMultipleObjects)(DWORD, const HANDLE*, BOOL, DWORD) = nullptr;

void* __cdecl WatchedMalloc(size_t size)
{
    NoteAllocation("malloc");
    return g_malloc(size);
}

void* __cdecl WatchedCalloc(size_t count, size_t size)
{
    NoteAllocation("calloc");
    return g_calloc(count, size);
}

void* __cdecl WatchedRealloc(void* block, size_t size)
{
    NoteAllocation("realloc");
    return g_realloc(block, size);
}

void __cdecl WatchedFree(void* block)
{
    // Releasing nothing (a moved-from container's destructor) is no heap work.
    if (block != nullptr)
        NoteAllocation("free");
    g_free(block);
}

char* __cdecl WatchedStrdup(const char* text)
{
    NoteAllocation("_strdup");
    return g_strdup(text);
}

HGLOBAL WINAPI WatchedGlobalAlloc(UINT flags, SIZE_T bytes)
{
    NoteAllocation("GlobalAlloc");
    return g_globalAlloc(flags, bytes);
}

LPVOID WINAPI WatchedCoTaskMemAlloc(SIZE_T bytes)
{
    NoteAllocation("CoTaskMemAlloc");
    return g_coTaskMemAlloc(bytes);
}

void WINAPI WatchedEnterCriticalSection(LPCRITICAL_SECTION section)
{
    NoteCriticalSection(section, "EnterCriticalSection");
    g_enterCriticalSection(section);
}

BOOL WINAPI WatchedTryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    NoteCriticalSection(section, "TryEnterCriticalSection");
    return g_tryEnterCriticalSection(section);
}

DWORD WINAPI WatchedWaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    NoteWait("WaitForSingleObject");
    return g_waitForSingleObject(object, milliseconds);
}

DWORD WINAPI WatchedWaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds)
{
    NoteWait("WaitForMultipleObjects");
    return g_waitForMultipleObjects(count, objects, all, milliseconds);
}

// One import to patch: its name, the counting function, and where the system's goes.
struct Hook
{
    const char* name;
    void* watched;
    void* original;  // a pointer to one of the g_ pointers above
};

template <typename F>
Hook MakeHook(const char* name, F watched, F& original)
{
    static_assert(sizeof(F) == sizeof(void*), "function pointers fit a data pointer");
    void* w = nullptr;
    std::memcpy(&w, &watched, sizeof w);
    return Hook{name, w, &original};
}

// Writes one import slot, keeping what it held; a slot patched before is left as it is.
bool Patch(ULONG_PTR& slot, const Hook& hook)
{
    if (std::memcmp(&slot, &hook.watched, sizeof slot) == 0)
        return true;
    DWORD old = 0;
    if (!VirtualProtect(&slot, sizeof slot, PAGE_READWRITE, &old))
        return false;
    std::memcpy(hook.original, &slot, sizeof slot);
    std::memcpy(&slot, &hook.watched, sizeof slot);
    VirtualProtect(&slot, sizeof slot, old, &old);
    return true;
}
}  // namespace

bool WatchAudioThreads(HMODULE module, std::string& error)
{
    static std::mutex patching;
    const std::lock_guard<std::mutex> hold(patching);
    const Hook hooks[] = {
        MakeHook("malloc", &WatchedMalloc, g_malloc),
        MakeHook("calloc", &WatchedCalloc, g_calloc),
        MakeHook("realloc", &WatchedRealloc, g_realloc),
        MakeHook("free", &WatchedFree, g_free),
        MakeHook("_strdup", &WatchedStrdup, g_strdup),
        MakeHook("GlobalAlloc", &WatchedGlobalAlloc, g_globalAlloc),
        MakeHook("CoTaskMemAlloc", &WatchedCoTaskMemAlloc, g_coTaskMemAlloc),
        MakeHook("EnterCriticalSection", &WatchedEnterCriticalSection, g_enterCriticalSection),
        MakeHook("TryEnterCriticalSection", &WatchedTryEnterCriticalSection, g_tryEnterCriticalSection),
        MakeHook("WaitForSingleObject", &WatchedWaitForSingleObject, g_waitForSingleObject),
        MakeHook("WaitForMultipleObjects", &WatchedWaitForMultipleObjects, g_waitForMultipleObjects),
    };

    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (module == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE)
    {
        error = "not a loaded module";
        return false;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (nt->Signature != IMAGE_NT_SIGNATURE || imports.VirtualAddress == 0)
    {
        error = "the module imports nothing";
        return false;
    }
    int found = 0;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library)
    {
        // The names stay in the lookup table; the slots are what calls go through.
        const DWORD lookup = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + lookup);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots)
        {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Hook& hook : hooks)
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), hook.name) == 0)
                {
                    if (!Patch(slots->u1.Function, hook))
                    {
                        error = std::string("cannot write the import slot of ") + hook.name;
                        return false;
                    }
                    ++found;
                }
        }
    }
    if (found == 0)
    {
        error = "none of the watched functions is imported";
        return false;
    }
    return true;
}

AudioThreadUse AudioThreadUseSoFar()
{
    AudioThreadUse use;
    use.allocations = g_allocations.count.load(std::memory_order_relaxed);
    use.foreignLocks = g_foreignLocks.count.load(std::memory_order_relaxed);
    const std::lock_guard<std::mutex> hold(g_firstLock);
    use.firstAllocation = g_allocations.first;
    use.firstForeignLock = g_foreignLocks.first;
    return use;
}

void ResetAudioThreadUse()
{
    const std::lock_guard<std::mutex> hold(g_firstLock);
    for (Counted* counted : {&g_allocations, &g_foreignLocks})
    {
        counted->count.store(0, std::memory_order_relaxed);
        counted->first.clear();
    }
}

AudioThreadMark::AudioThreadMark() { ++t_marks; }

AudioThreadMark::~AudioThreadMark() { --t_marks; }
}  // namespace nuvq_test
