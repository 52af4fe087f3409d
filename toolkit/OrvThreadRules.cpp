/*
 * Keeps the process-wide record of broken thread rules and the drawing check in atomics, so any
 * thread can report a break or run the check without taking a lock. A break is counted and traced,
 * and when aborting is on it is also printed before the process ends.
 */
#include "toolkit/OrvThreadRules.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/OrvTrace.h"

namespace
{
bool AbortFromEnvironment()
{
    const char* value = std::getenv("NUVQ_CHECK_THREADS");
    // Aborting is on when the variable is set, not empty and does not start with '0': "0" or ""
    // leave it off, "1" turns it on.
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

std::atomic<bool> g_abortOnBreak{AbortFromEnvironment()};
std::atomic<uint32_t> g_breaks{0};
std::atomic<OrvDrawingCheck> g_drawingCheck{nullptr};
std::atomic<uint32_t> g_drawingChecks{0};
}  // namespace

void OrvThreadRuleBroken(const char* rule, const char* call)
{
    g_breaks.fetch_add(1, std::memory_order_relaxed);
    const unsigned long thread = GetCurrentThreadId();
    rule = rule != nullptr ? rule : "";
    call = call != nullptr ? call : "-";
    OrvTrace("OrvThreadRuleBroken() - %s; call: %s; thread %lu", rule, call, thread);
    if (g_abortOnBreak.load(std::memory_order_relaxed))
    {
        // A test run's only word on why it ended.
        std::fprintf(stderr, "thread rule broken: %s; call: %s; thread %lu\n", rule, call, thread);
        std::fflush(stderr);
        std::abort();
    }
}

uint32_t OrvThreadRuleBreaks() { return g_breaks.load(std::memory_order_relaxed); }

void OrvSetThreadRuleAbort(bool abort) { g_abortOnBreak.store(abort, std::memory_order_relaxed); }

// The release store pairs with the acquire load in OrvCheckDrawing, so a thread that sees the new
// pointer also sees what was written before it was installed.
void OrvSetDrawingCheck(OrvDrawingCheck check) { g_drawingCheck.store(check, std::memory_order_release); }

void OrvCheckDrawing(const char* where)
{
    if (OrvDrawingCheck check = g_drawingCheck.load(std::memory_order_acquire))
    {
        g_drawingChecks.fetch_add(1, std::memory_order_relaxed);
        check(where);
    }
}

uint32_t OrvDrawingChecks() { return g_drawingChecks.load(std::memory_order_relaxed); }
