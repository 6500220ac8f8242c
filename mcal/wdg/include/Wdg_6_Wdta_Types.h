// What both watchdog driver instances share: identifiers and error codes.
#pragma once

#include "kvo_Wdta.h"

#define WDG_MODULE_ID 102u
#define WDG_INSTANCE_ID 0u
#define WDG_VENDOR_ID 0x7FFFu
#define WDG_SW_MAJOR_VERSION 1u
#define WDG_SW_MINOR_VERSION 0u
#define WDG_SW_PATCH_VERSION 0u

#define WDG_SID_INIT 0u
#define WDG_SID_SETMODE 1u
#define WDG_SID_SETTRIGGERCONDITION 3u
#define WDG_SID_GETVERSIONINFO 4u

#define WDG_E_PARAM_TIMEOUT 0x11u
#define WDG_E_DRIVER_STATE 0x12u
#define WDG_E_PARAM_POINTER 0x13u
