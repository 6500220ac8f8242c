// The tool-callable functions of this ECU: two probe functions.
#include "VECU_FunAccess.h"

extern "C" {
// Provides two sint32 functions and registers them by name with their signatures. The sums are
// formed in uint32, where overflow wraps instead of being undefined: TC_Inc of 2147483647 gives
// -2147483648.
sint32 TC_Inc(sint32 a) { return static_cast<sint32>(static_cast<uint32>(a) + 1u); }
sint32 TC_Sum(sint32 a, sint32 b) { return static_cast<sint32>(static_cast<uint32>(a) + static_cast<uint32>(b)); }
}

bool kvo_FunAccess_RegisterInfo() {
  VECU_FunAccess& r = VECU_FunAccess::getInstance();
  r.addFunInfo("FUN_LL", reinterpret_cast<VECU_FunPtr>(&TC_Inc)).In(LONG).Out(LONG);
  r.addFunInfo("FUN_LLL", reinterpret_cast<VECU_FunPtr>(&TC_Sum)).In(LONG).In(LONG).Out(LONG);
  return true;
}

// Initialising this variable is what runs the registration, during static initialisation.
uint8 kvo_Fun_Register = kvo_FunAccess_RegisterInfo() ? 1 : 0;
