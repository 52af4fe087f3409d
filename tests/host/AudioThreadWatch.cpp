#include "AudioThreadWatch.h"

#include <objbase.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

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
DWORD(WINAPI* g_waitForSingleObjectEx)(HANDLE, DWORD, BOOL) = nullptr;
DWORD(WINAPI* g_waitForMultipleObjectsEx)(DWORD, const HANDLE*, BOOL, DWORD, BOOL) = nullptr;
void(WINAPI* g_acquireSRWLockExclusive)(PSRWLOCK) = nullptr;
void(WINAPI* g_acquireSRWLockShared)(PSRWLOCK) = nullptr;
BOOLEAN(WINAPI* g_tryAcquireSRWLockExclusive)(PSRWLOCK) = nullptr;
BOOLEAN(WINAPI* g_tryAcquireSRWLockShared)(PSRWLOCK) = nullptr;
BOOL(WINAPI* g_sleepConditionVariableCS)(PCONDITION_VARIABLE, PCRITICAL_SECTION, DWORD) = nullptr;
BOOL(WINAPI* g_sleepConditionVariableSRW)(PCONDITION_VARIABLE, PSRWLOCK, DWORD, ULONG) = nullptr;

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

DWORD WINAPI WatchedWaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable)
{
    NoteWait("WaitForSingleObjectEx");
    return g_waitForSingleObjectEx(object, milliseconds, alertable);
}

DWORD WINAPI WatchedWaitForMultipleObjectsEx(
    DWORD count, const HANDLE* objects, BOOL all, DWORD milliseconds, BOOL alertable)
{
    NoteWait("WaitForMultipleObjectsEx");
    return g_waitForMultipleObjectsEx(count, objects, all, milliseconds, alertable);
}

// A slim reader/writer lock is never the instance's: any, free or not, is foreign.
void WINAPI WatchedAcquireSRWLockExclusive(PSRWLOCK lock)
{
    NoteWait("AcquireSRWLockExclusive");
    g_acquireSRWLockExclusive(lock);
}

void WINAPI WatchedAcquireSRWLockShared(PSRWLOCK lock)
{
    NoteWait("AcquireSRWLockShared");
    g_acquireSRWLockShared(lock);
}

BOOLEAN WINAPI WatchedTryAcquireSRWLockExclusive(PSRWLOCK lock)
{
    NoteWait("TryAcquireSRWLockExclusive");
    return g_tryAcquireSRWLockExclusive(lock);
}

BOOLEAN WINAPI WatchedTryAcquireSRWLockShared(PSRWLOCK lock)
{
    NoteWait("TryAcquireSRWLockShared");
    return g_tryAcquireSRWLockShared(lock);
}

BOOL WINAPI WatchedSleepConditionVariableCS(PCONDITION_VARIABLE condition, PCRITICAL_SECTION section, DWORD ms)
{
    NoteWait("SleepConditionVariableCS");
    return g_sleepConditionVariableCS(condition, section, ms);
}

BOOL WINAPI WatchedSleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD ms, ULONG flags)
{
    NoteWait("SleepConditionVariableSRW");
    return g_sleepConditionVariableSRW(condition, lock, ms, flags);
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
// ---- Lock functions linked into the DLL ----------------------------------------------------
// The threads library is linked in statically, so std::mutex, std::shared_mutex, std::timed_mutex,
// std::condition_variable and the rest lock through functions inside the DLL, which take a free
// lock without calling the system at all. They are found by name in the DLL file's symbol table;
// every direct call or jump to one in the DLL's code is pointed at a stub near the DLL (a rel32
// reaches 2 GB) that jumps on to a counting function here, which calls the function itself.

// The lock functions, by position; each counting function forwards three pointer-sized
// arguments, which on x64 covers every one of them (the callee reads only its own).
constexpr const char* kStaticLocks[] = {
    "pthread_mutex_lock",
    "pthread_mutex_trylock",
    "pthread_mutex_timedlock",
    "pthread_rwlock_rdlock",
    "pthread_rwlock_wrlock",
    "pthread_rwlock_tryrdlock",
    "pthread_rwlock_trywrlock",
    "pthread_rwlock_timedrdlock",
    "pthread_rwlock_timedwrlock",
    "pthread_spin_lock",
    "pthread_spin_trylock",
    "pthread_cond_wait",
    "pthread_cond_timedwait",
    "sem_wait",
    "sem_timedwait",
};
constexpr size_t kNumStaticLocks = sizeof kStaticLocks / sizeof kStaticLocks[0];
using StaticLockFunction = intptr_t (*)(void*, void*, void*);

// The watched module's functions and the stubs that lead to the counting functions: one DLL at a
// time (the same file loaded again lands where it was, with the same functions).
constexpr size_t kStubSize = 16;
HMODULE g_staticLockModule = nullptr;
BYTE* g_staticLockStubs = nullptr;  // kStubSize bytes per function, in the order above
DWORD g_staticLockRvas[kNumStaticLocks] = {};
std::atomic<StaticLockFunction> g_staticLockFunctions[kNumStaticLocks];

template <size_t N>
intptr_t WatchedStaticLock(void* a, void* b, void* c)
{
    NoteWait(kStaticLocks[N]);
    return g_staticLockFunctions[N].load(std::memory_order_relaxed)(a, b, c);
}

template <size_t... N>
constexpr std::array<StaticLockFunction, sizeof...(N)> WatchedStaticLocks(std::index_sequence<N...>)
{
    return {&WatchedStaticLock<N>...};
}
constexpr std::array<StaticLockFunction, kNumStaticLocks> kWatchedStaticLocks =
    WatchedStaticLocks(std::make_index_sequence<kNumStaticLocks>());

// The file's COFF symbol table: the section-relative address of each name in kStaticLocks
// (0: absent). False when the file keeps no symbol table.
bool FindStaticLocks(HMODULE module, DWORD (&rvas)[kNumStaticLocks], std::string& error)
{
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(module, path, MAX_PATH) == 0)
    {
        error = "the DLL's file is not known";
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        error = std::string("cannot read ") + path;
        return false;
    }
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);

    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_FILE_HEADER& header = nt->FileHeader;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const size_t symbols = header.PointerToSymbolTable;
    const size_t strings = symbols + size_t(header.NumberOfSymbols) * IMAGE_SIZEOF_SYMBOL;
    if (symbols == 0 || header.NumberOfSymbols == 0 || strings + 4 > bytes.size())
    {
        error = "the DLL keeps no symbol table: its own lock functions cannot be found";
        return false;
    }
    for (DWORD i = 0; i < header.NumberOfSymbols; ++i)
    {
        IMAGE_SYMBOL symbol;
        std::memcpy(&symbol, &bytes[symbols + size_t(i) * IMAGE_SIZEOF_SYMBOL], sizeof symbol);
        i += symbol.NumberOfAuxSymbols;
        if (symbol.StorageClass != IMAGE_SYM_CLASS_EXTERNAL || symbol.SectionNumber <= 0 ||
            symbol.SectionNumber > header.NumberOfSections)
            continue;
        std::string name;
        if (symbol.N.Name.Short != 0)
            name.assign(reinterpret_cast<const char*>(symbol.N.ShortName),
                strnlen(reinterpret_cast<const char*>(symbol.N.ShortName), 8));
        else if (strings + symbol.N.Name.Long < bytes.size())
            name.assign(reinterpret_cast<const char*>(&bytes[strings + symbol.N.Name.Long]),
                strnlen(reinterpret_cast<const char*>(&bytes[strings + symbol.N.Name.Long]),
                    bytes.size() - strings - symbol.N.Name.Long));
        for (size_t k = 0; k < kNumStaticLocks; ++k)
            if (name == kStaticLocks[k])
                rvas[k] = sections[symbol.SectionNumber - 1].VirtualAddress + symbol.Value;
    }
    return true;
}

// Room for the stubs within reach of every call in the module: below its image, or above it.
BYTE* AllocateNear(HMODULE module, size_t imageSize)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uintptr_t step = system.dwAllocationGranularity;
    const uintptr_t base = reinterpret_cast<uintptr_t>(module);
    const uintptr_t end = (base + imageSize + step - 1) / step * step;
    for (uintptr_t distance = step; distance < (uintptr_t(1) << 30); distance += step)
    {
        for (uintptr_t at : {base - distance, end + distance - step})
            if (void* room = VirtualAlloc(reinterpret_cast<void*>(at), kStubSize * kNumStaticLocks,
                    MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE))
                return static_cast<BYTE*>(room);
    }
    return nullptr;
}

// Writes a call's or jump's displacement, with the code writable for that moment only (other
// instances' threads may run the DLL meanwhile; their code stays executable throughout).
bool PatchDisplacement(BYTE* at, int32_t displacement)
{
    DWORD old = 0;
    if (!VirtualProtect(at, sizeof displacement, PAGE_EXECUTE_READWRITE, &old))
        return false;
    std::memcpy(at, &displacement, sizeof displacement);
    VirtualProtect(at, sizeof displacement, old, &old);
    FlushInstructionCache(GetCurrentProcess(), at, sizeof displacement);
    return true;
}

// Finds the module's lock functions and points every call to them at the counting functions;
// calls pointed there before are counted as found.
bool WatchStaticLocks(HMODULE module, std::string& error)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    if (module != g_staticLockModule)
    {
        DWORD rvas[kNumStaticLocks] = {};
        if (!FindStaticLocks(module, rvas, error))
            return false;
        BYTE* stubs = AllocateNear(module, nt->OptionalHeader.SizeOfImage);
        if (stubs == nullptr)
        {
            error = "no room for the stubs near the DLL";
            return false;
        }
        // jmp [rip + 0] and the address of the counting function.
        for (size_t k = 0; k < kNumStaticLocks; ++k)
        {
            BYTE* stub = stubs + k * kStubSize;
            const BYTE jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
            std::memcpy(stub, jump, sizeof jump);
            const StaticLockFunction watched = kWatchedStaticLocks[k];
            std::memcpy(stub + sizeof jump, &watched, sizeof watched);
            g_staticLockRvas[k] = rvas[k];
            g_staticLockFunctions[k].store(
                rvas[k] != 0 ? reinterpret_cast<StaticLockFunction>(base + rvas[k]) : nullptr);
        }
        FlushInstructionCache(GetCurrentProcess(), stubs, kStubSize * kNumStaticLocks);
        g_staticLockStubs = stubs;
        g_staticLockModule = module;
    }

    // Every call (E8) and jump (E9) with a 32-bit displacement whose target is one of them.
    size_t found = 0;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD s = 0; s < nt->FileHeader.NumberOfSections; ++s, ++section)
    {
        if ((section->Characteristics & IMAGE_SCN_MEM_EXECUTE) == 0 || section->Misc.VirtualSize < 5)
            continue;
        BYTE* code = base + section->VirtualAddress;
        const size_t size = section->Misc.VirtualSize;
        for (size_t i = 0; i + 5 <= size; ++i)
        {
            if (code[i] != 0xE8 && code[i] != 0xE9)
                continue;
            int32_t displacement = 0;
            std::memcpy(&displacement, code + i + 1, sizeof displacement);
            const BYTE* target = code + i + 5 + displacement;
            for (size_t k = 0; k < kNumStaticLocks; ++k)
            {
                BYTE* stub = g_staticLockStubs + k * kStubSize;
                if (target == stub)
                    ++found;
                if (g_staticLockRvas[k] == 0 || target != base + g_staticLockRvas[k])
                    continue;
                const int64_t to = stub - (code + i + 5);
                if (to < INT32_MIN || to > INT32_MAX || !PatchDisplacement(code + i + 1, static_cast<int32_t>(to)))
                {
                    error = std::string("cannot point a call of ") + kStaticLocks[k] + " at its stub";
                    return false;
                }
                ++found;
            }
        }
    }
    if (found == 0)
    {
        error = "no call to a lock function of its own";
        return false;
    }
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
        MakeHook("WaitForSingleObjectEx", &WatchedWaitForSingleObjectEx, g_waitForSingleObjectEx),
        MakeHook("WaitForMultipleObjectsEx", &WatchedWaitForMultipleObjectsEx, g_waitForMultipleObjectsEx),
        MakeHook("AcquireSRWLockExclusive", &WatchedAcquireSRWLockExclusive, g_acquireSRWLockExclusive),
        MakeHook("AcquireSRWLockShared", &WatchedAcquireSRWLockShared, g_acquireSRWLockShared),
        MakeHook("TryAcquireSRWLockExclusive", &WatchedTryAcquireSRWLockExclusive, g_tryAcquireSRWLockExclusive),
        MakeHook("TryAcquireSRWLockShared", &WatchedTryAcquireSRWLockShared, g_tryAcquireSRWLockShared),
        MakeHook("SleepConditionVariableCS", &WatchedSleepConditionVariableCS, g_sleepConditionVariableCS),
        MakeHook("SleepConditionVariableSRW", &WatchedSleepConditionVariableSRW, g_sleepConditionVariableSRW),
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
    return WatchStaticLocks(module, error);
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
