#pragma once
// Diagnostic trace. Every failure message goes through here; release builds write nothing,
// so a traced failure is visible only through the false answer of the operation that traced it.
// Portable: the effect engine uses it natively too.

void OrvTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
