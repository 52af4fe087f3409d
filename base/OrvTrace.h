#pragma once
// Diagnostic trace. Every failure message goes through here, one line each, in the form
// "Class::Method() - what happened". It writes only when the environment variable NUVQ_TRACE is
// set when the module loads (a plug-in must not write to the host's console or files otherwise):
// to the debugger output on Windows, to stderr in the native build.
// Portable: the effect engine uses it natively too. Any thread; it formats into a fixed buffer on
// the stack, so it allocates nothing and cannot throw.

void OrvTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Traces the exception being handled: call it only inside a catch block, at a boundary no
// exception may cross. `where` names the entry point ("AudioEffect::dispatcher()").
void OrvTraceCaught(const char* where) noexcept;

// Test hooks: where the lines go (nullptr: the platform's output), and a fresh read of NUVQ_TRACE.
typedef void (*OrvTraceSink)(const char* line);
void OrvTraceSetSink(OrvTraceSink sink);
void OrvTraceReadEnvironment();
