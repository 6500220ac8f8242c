// The application ports and the staging variables; all zero at start.
#include "ComScl_Appl_Ports.h"

#include <string_view>

extern "C" {

#define COMSCL_APPL_PORT(pdu, signal, type) type ApplPort_##pdu##signal;
#include "ComScl_Appl_Ports.def"

NMSG_Sas_ST_S NMSG_Sas_ST;
NMSG_WheelToleranceInfo_FR_ST_S NMSG_WheelToleranceInfo_FR_ST;

#define COMSCL_APPL_DEFINE_STAGING(name) decltype(ApplPort_##name) ComScl_Appl_ApplPort_##name##_l;
COMSCL_APPL_STAGED_PORTS(COMSCL_APPL_DEFINE_STAGING)
#undef COMSCL_APPL_DEFINE_STAGING
NMSG_Sas_ST_S ComScl_Appl_NMSG_Sas_ST_l;

}  // extern "C"

namespace {

// Ports of the list declared with the given type name (boolean and uint8 are
// the same C++ type, so the list's own spelling is counted).
constexpr unsigned portsOfType(std::string_view type) {
  unsigned n = 0u;
#define COMSCL_APPL_PORT(pdu, signal, t) n += (std::string_view(#t) == type) ? 1u : 0u;
#include "ComScl_Appl_Ports.def"
  return n;
}

constexpr unsigned kPorts = 0u
#define COMSCL_APPL_PORT(pdu, signal, type) +1u
#include "ComScl_Appl_Ports.def"
    ;

static_assert(kPorts == 408u);
static_assert(portsOfType("uint8") == 133u);
static_assert(portsOfType("uint16") == 136u);
static_assert(portsOfType("sint8") == 39u);
static_assert(portsOfType("sint16") == 48u);
static_assert(portsOfType("uint32") == 35u);
static_assert(portsOfType("sint32") == 13u);
static_assert(portsOfType("boolean") == 2u);
static_assert(portsOfType("ApplPort_Msg00Sig02Bit_E") == 1u);
static_assert(portsOfType("ApplPort_Msg50Sig03Bit_E") == 1u);

}  // namespace
