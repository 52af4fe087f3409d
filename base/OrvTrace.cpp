#include "base/OrvTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
bool TraceRequested() { return std::getenv("NUVQ_TRACE") != nullptr; }

// Read when the module loads, not on the first trace: that may come from the audio thread.
std::atomic<bool> g_bEnabled{TraceRequested()};
std::atomic<OrvTraceSink> g_pfnSink{nullptr};
}  // namespace

void OrvTraceReadEnvironment() { g_bEnabled.store(TraceRequested()); }

void OrvTraceSetSink(OrvTraceSink sink) { g_pfnSink.store(sink); }

void OrvTrace(const char* format, ...)
{
    if (!g_bEnabled.load(std::memory_order_relaxed) || !format)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    // A longer message is cut, its line end kept.
    const size_t end = static_cast<size_t>(n) < sizeof line - 2 ? static_cast<size_t>(n) : sizeof line - 2;
    line[end] = '\n';
    line[end + 1] = '\0';
    if (OrvTraceSink sink = g_pfnSink.load())
        sink(line);
    else
#ifdef _WIN32
        OutputDebugStringA(line);
#else
        std::fputs(line, stderr);
#endif
}

void OrvTraceCaught(const char* where) noexcept
{
    // Rethrowing the exception in hand copies nothing; what() is the only text it has.
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        OrvTrace("%s - %s", where, e.what());
    }
    catch (...)
    {
        OrvTrace("%s - unknown exception", where);
    }
}
