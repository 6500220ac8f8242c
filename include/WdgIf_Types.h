/* Modes of a hardware watchdog, shared by the watchdog interface and drivers. */
#ifndef WDGIF_TYPES_H
#define WDGIF_TYPES_H

#include "Std_Types.h"

typedef uint8 WdgIf_ModeType;
#define WDGIF_OFF_MODE ((WdgIf_ModeType)0u)
#define WDGIF_SLOW_MODE ((WdgIf_ModeType)1u)
#define WDGIF_FAST_MODE ((WdgIf_ModeType)2u)

#endif
