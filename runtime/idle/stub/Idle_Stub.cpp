// Stand-in until the idle subscribers land: nobody ever has work.
#include "woboIdle.h"

extern "C" woboBoolean woboRunIdleHandlers(void) { return 0; }
