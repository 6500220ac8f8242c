// The end-to-end transformers of this ECU's four data elements: their
// profile configurations (data ids as recorded in docs/config-notes.md),
// states and state machines.
#include <initializer_list>

#include "Xfrm_Cfg.h"

// The element names, from which CAT builds every configuration, state and function name below. The
// results must match the declarations in Xfrm_Cfg.h letter for letter.
#define P02_TX Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf
#define P02_RX Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba
#define P06_TX LdCom_G_Eth_Pilot_UC4_Prof6
#define P06_RX LdCom_IC_Pilot_UC4_Prof6
// Two levels are needed because ## pastes its operands unexpanded. Through CAT, P02_TX is replaced
// by the element name first; pasting directly would yield E2EXf_P02_TX.
#define CAT_(a, b) a##b
#define CAT(a, b) CAT_(a, b)

namespace {

// Profile 2 over the 10-byte Com PDU (its 2-byte header before the COM-based
// transformer's 8-byte layout), data id 0x20 + counter.
constexpr E2E_P02ConfigType kP02 = {
    80u, {0x20u, 0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x29u, 0x2Au, 0x2Bu, 0x2Cu, 0x2Du, 0x2Eu,
          0x2Fu},
    14u, 0u, 0u, 0u};
// Profile 6 with its header at byte 8 of the 21-byte LdCom PDU.
constexpr E2E_P06ConfigType kP06 = {64u, 168u, 168u, 0x0106u, 5u};

// Each constant sets both the window size in the state machine configuration and the length of the
// window array, so the two cannot drift apart.
constexpr uint8 kP02Window = 1u;
constexpr uint8 kP06Window = 15u;

}  // namespace

extern "C" {

// Both directions of a profile use the same values, so a changed data id or offset applies to
// sending and receiving alike.
const E2E_P02ConfigType CAT(E2EXf_Prv_Profile_Config_, P02_TX) = kP02;
const E2E_P02ConfigType CAT(E2EXf_Prv_Profile_Config_, P02_RX) = kP02;
const E2E_P06ConfigType CAT(E2EXf_Prv_Profile_Config_, P06_TX) = kP06;
const E2E_P06ConfigType CAT(E2EXf_Prv_Profile_Config_, P06_RX) = kP06;

// Sender and receiver keep separate states, so protecting an outgoing element never disturbs the
// check of an incoming one.
E2E_P02ProtectStateType CAT(E2EXf_Prv_Protect_State_, P02_TX);
E2E_P06ProtectStateType CAT(E2EXf_Prv_Protect_State_, P06_TX);
E2E_P02CheckStateType CAT(E2EXf_Prv_Check_State_, P02_RX);
E2E_P06CheckStateType CAT(E2EXf_Prv_Check_State_, P06_RX);

// Only the received elements have state machines. Besides the window size, the two configurations
// differ in the third value alone, 0 against 5.
const E2E_SMConfigType CAT(E2EXf_Prv_SM_Config_, P02_RX) = {kP02Window, 1u, 0u, 1u, 0u, 1u, 0u};
const E2E_SMConfigType CAT(E2EXf_Prv_SM_Config_, P06_RX) = {kP06Window, 1u, 5u, 1u, 0u, 1u, 0u};
E2E_SMCheckStateType CAT(E2EXf_Prv_SM_State_, P02_RX);
E2E_SMCheckStateType CAT(E2EXf_Prv_SM_State_, P06_RX);
uint8 CAT(E2EXf_Prv_SM_Window_, P02_RX)[kP02Window];
uint8 CAT(E2EXf_Prv_SM_Window_, P06_RX)[kP06Window];

}  // extern "C"

namespace {

// Ties together the configuration, state and window of one received element, for the init loop and
// the check function.
const E2EXf_SMType kP02Sm = {&CAT(E2EXf_Prv_SM_Config_, P02_RX), &CAT(E2EXf_Prv_SM_State_, P02_RX),
                             CAT(E2EXf_Prv_SM_Window_, P02_RX)};
const E2EXf_SMType kP06Sm = {&CAT(E2EXf_Prv_SM_Config_, P06_RX), &CAT(E2EXf_Prv_SM_State_, P06_RX),
                             CAT(E2EXf_Prv_SM_Window_, P06_RX)};

}  // namespace

extern "C" {

// Initialises both protect states, both check states and both state machines, and returns TRUE
// only if every call succeeded. It has to run before the first protect or check.
boolean E2EXf_Prv_Lcfg_Init(void) {
  bool ok = E2E_P02ProtectInit(&CAT(E2EXf_Prv_Protect_State_, P02_TX)) == E2E_E_OK;
  // The call stands left of && so that it runs even after an earlier failure; with ok first, one
  // error would leave the remaining states uninitialised.
  ok = (E2E_P06ProtectInit(&CAT(E2EXf_Prv_Protect_State_, P06_TX)) == E2E_E_OK) && ok;
  ok = (E2E_P02CheckInit(&CAT(E2EXf_Prv_Check_State_, P02_RX)) == E2E_E_OK) && ok;
  ok = (E2E_P06CheckInit(&CAT(E2EXf_Prv_Check_State_, P06_RX)) == E2E_E_OK) && ok;
  for (const E2EXf_SMType* sm : {&kP02Sm, &kP06Sm}) {
    // The state holds only a pointer to its window, null at startup, so the array must be attached
    // before E2E_SMCheckInit works on the state.
    sm->state->ProfileStatusWindow = sm->window;
    ok = (E2E_SMCheckInit(sm->state, sm->config) == E2E_E_OK) && ok;
  }
  return ok ? TRUE : FALSE;
}

// Takes the COM-based transformer's 8 bytes and adds the 2-byte header, giving the 10 bytes (80
// bits) that kP02 describes.
uint8 CAT(E2EXf_, P02_TX)(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  return E2EXf_Prv_P02Protect(&CAT(E2EXf_Prv_Profile_Config_, P02_TX), &CAT(E2EXf_Prv_Protect_State_, P02_TX),
                              buffer, bufferLength, inputBuffer, inputBufferLength);
}

// Passes the state machine along with the profile check, so one call updates both the check state
// and the window.
uint8 CAT(E2EXf_Inv_, P02_RX)(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer,
                              uint16 inputBufferLength) {
  return E2EXf_Prv_P02Check(&CAT(E2EXf_Prv_Profile_Config_, P02_RX), &CAT(E2EXf_Prv_Check_State_, P02_RX), &kP02Sm,
                            buffer, bufferLength, inputBuffer, inputBufferLength);
}

// Works on the serialised 16 bytes. The 5-byte profile 6 header goes in at byte 8, behind the
// SOME/IP header, which makes 21 bytes and moves the members from byte 8 to byte 13.
uint8 CAT(E2EXf_, P06_TX)(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength) {
  return E2EXf_Prv_P06Protect(&CAT(E2EXf_Prv_Profile_Config_, P06_TX), &CAT(E2EXf_Prv_Protect_State_, P06_TX),
                              buffer, bufferLength, inputBuffer, inputBufferLength);
}

// Runs before the deserialiser, which expects the members at byte 8 again.
uint8 CAT(E2EXf_Inv_, P06_RX)(uint8* buffer, uint16* bufferLength, const uint8* inputBuffer,
                              uint16 inputBufferLength) {
  return E2EXf_Prv_P06Check(&CAT(E2EXf_Prv_Profile_Config_, P06_RX), &CAT(E2EXf_Prv_Check_State_, P06_RX), &kP06Sm,
                            buffer, bufferLength, inputBuffer, inputBufferLength);
}

}  // extern "C"
