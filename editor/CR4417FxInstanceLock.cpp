#include "editor/CR4417FxInstanceLock.h"

// Made at static initialisation, before any thread of the plug-in runs.
COrvThreadSlot CR4417FxInstanceLock::s_holds;
