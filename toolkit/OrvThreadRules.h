#pragma once
// The threading rules of the UI, asserted where they are written.
//
// - No host call while the calling thread holds the UI lock, and none from an editor's idle
//   thread (the host may call back into the plug-in, and the idle thread is not the host's).
// - The instance lock is not held while a panel is built, drawn, composed or presented: an audio
//   block waiting for it would wait for the screen.
// - An audio thread, inside one of the plug-in's audio callbacks, takes no lock but its
//   instance's mutex: neither the UI lock nor a host port's queue.
//
// A broken rule is traced and counted. When the environment variable NUVQ_CHECK_THREADS is set
// when the module loads (the test runs set it), it also prints the rule, the call and the
// thread to stderr and ends the process at once, so that every test that drives the UI checks
// the rules and a failed run says which rule broke. Any thread; allocates nothing.
#include <cstdint>

// call: what was being done when the rule broke (a host call, a drawing step); may be null.
void OrvThreadRuleBroken(const char* rule, const char* call = nullptr);
// Broken rules counted since the module loaded.
uint32_t OrvThreadRuleBreaks();
// Test hook: whether a broken rule ends the process (the environment's choice until called).
void OrvSetThreadRuleAbort(bool abort);

// The drawing check: the toolkit calls OrvCheckDrawing before it builds, draws, composes or
// presents; the editor installs the check that knows its instance locks. `where` names the step.
typedef void (*OrvDrawingCheck)(const char* where);
void OrvSetDrawingCheck(OrvDrawingCheck check);
void OrvCheckDrawing(const char* where);
// How often the check ran (tests show that it does run).
uint32_t OrvDrawingChecks();
