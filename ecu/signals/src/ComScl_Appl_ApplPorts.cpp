// Variant switches (all on in this configuration) and user callouts with
// their fixed bodies.
#include "ComScl_Appl_ApplPorts.h"

extern "C" {

// The body is shared, so a change here changes every switch in the list at once.
#define COMSCL_APPL_DEFINE_SWITCH(name) \
  boolean name(void) { return TRUE; }
// Expanding the header's own list leaves no switch declared there but undefined here.
COMSCL_APPL_VARIANT_SWITCHES(COMSCL_APPL_DEFINE_SWITCH)
#undef COMSCL_APPL_DEFINE_SWITCH

#define COMSCL_APPL_DEFINE_SIGNAL_CALLOUT(name, type, value) \
  Std_ReturnType name(type* value_p) {                      \
    *value_p = static_cast<type>(value);                    \
    return E_OK;                                            \
  }
COMSCL_APPL_SIGNAL_CALLOUTS(COMSCL_APPL_DEFINE_SIGNAL_CALLOUT)
#undef COMSCL_APPL_DEFINE_SIGNAL_CALLOUT

boolean Msg00PduUserCallout(PduIdType id, const uint8* ptr) {
  (void)id;
  (void)ptr;
  return TRUE;
}

boolean Msg02PduUserCallout(PduIdType id, const uint8* ptr) {
  (void)id;
  (void)ptr;
  return TRUE;
}

boolean Msg20PduUserCallout(PduIdType id, uint8* ptr) {
  (void)id;
  (void)ptr;
  return TRUE;
}

// The bytes behind ptr stay untouched, although its type would allow writing.
boolean Msg50PduUserCallout(PduIdType id, uint8* ptr) {
  (void)id;
  (void)ptr;
  return TRUE;
}

// The empty body still has to exist, because calls to the declared function need a symbol to link
// against.
void Msg00PduTimeoutUserCallout(void) {}

void Msg20PduTimeoutUserCallout(void) {}

}  // extern "C"
