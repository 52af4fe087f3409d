#include "toolkit/OrvTrace.h"

void OrvTrace(const char* /*format*/, ...)
{
    // Deliberately silent: a plug-in must not write to the host's console or files.
}
