// The DoIP test client (client id 16 of the test engine) and the DoIP test
// component: the routing-activation callbacks of activation type 0xFF, the
// readers of the data identifier D019, and the group-id, power-mode and
// synchronisation callbacks, which nothing here calls (DoIP is served by
// the DoIP user component).
//
// The callbacks grant when the one OEM byte they are given carries
// SBTLWIRTE_DOIP_RA_VALUE and echo it; anything else is refused with 0xFF
// in the response byte. DoIP hands the authentication the first OEM byte
// of the request and the confirmation the last, so a tester that wants
// routing sends the value in both.
//
// The activation line is the tester's cable, not the ECU's: a line a tool
// switched on stays on across an ECU reset until a tool switches it off.
// The new start begins with the line inactive, as every start does, and
// the client makes the tool's switch again as soon as the mode port takes
// it (kvo_SBTLwiRte_DoIP_Client_10ms()).
#include "DoIP.h"
#include "Rte_ClientServer.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "vecu_ResetCarry.h"

// The one-byte value both routing-activation callbacks expect.
#define SBTLWIRTE_DOIP_RA_VALUE 0xA5u

extern "C" {

uint8 Rte_Irv_kvo_SBTLwiRte_DoIP_Client_EIRV_DoIP_Client_Status = 1u;

}  // extern "C"

namespace {

constexpr uint8 kLineInactive = 0u;
constexpr uint8 kLineActive = 1u;

// The carried switch is still to be made on this start.
bool s_lineToRemake = true;

Std_ReturnType SwitchLine(uint8 line) {
  return Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus(
      line);
}

// A tool's switch. A switch-on while the line is on by the tool's earlier
// switch (carried across a reset, its remake perhaps still under way)
// changes nothing and succeeds.
bool ToolSwitch(uint8 line) {
  if (line == kLineActive && Vecu_ResetCarry_DoIPActivationLine() == kLineActive) {
    if (!s_lineToRemake) {
      (void)SwitchLine(line);
    }
    return true;
  }
  if (SwitchLine(line) != E_OK) {
    return false;
  }
  if (line == kLineActive || line == kLineInactive) {
    Vecu_ResetCarry_SetDoIPActivationLine(line);
  }
  return true;
}

}  // namespace

extern "C" {

void kvo_SBTLwiRte_DoIP_Client_10ms(void) {
  if (!s_lineToRemake) {
    return;
  }
  if (Vecu_ResetCarry_DoIPActivationLine() != kLineActive || SwitchLine(kLineActive) == E_OK) {
    s_lineToRemake = false;
  }
}

void RE_kvo_SBTLwiRte_DoIP_Client_support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(
      Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_DoIP_Client_EIRV_DoIP_Client_Status,
      Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_DoIP_Client_Resp_User_Resp, [](uint8 sub, const uint8* p, uint8*) {
        switch (sub) {
          case 1u:
            return ToolSwitch(p[0]);
          case 2u:
            if (p[0] != 16u) return false;
            (void)Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_Eth_Client_BswM_DoIP_Eth_CommunicationAllowed_AllowCommunication(
                p[1]);
            return true;
          default:
            return false;
        }
      });
}

}  // extern "C"

namespace {

// DoIP passes no request data or no response area where its row asks for
// no byte; without a request byte there is nothing to grant.
Std_ReturnType checkOemByte(boolean* allowed, const uint8* reqData, uint8* resData) {
  const bool granted = reqData != nullptr && reqData[0] == SBTLWIRTE_DOIP_RA_VALUE;
  if (resData != nullptr) resData[0] = granted ? static_cast<uint8>(SBTLWIRTE_DOIP_RA_VALUE) : 0xFFu;
  if (allowed != nullptr) *allowed = granted ? TRUE : FALSE;
  return granted ? E_OK : E_NOT_OK;
}

// The condition check of the D019 readers: an error code already set on
// entry becomes "conditions not correct".
Std_ReturnType conditionCheck(Dcm_NegativeResponseCodeType* ErrorCode) {
  if (*ErrorCode != 0u) {
    *ErrorCode = 0x22u;
    return E_NOT_OK;
  }
  return E_OK;
}

// D019's five elements: four of 4 bytes counting up from 00, then 0x10.
Std_ReturnType readD019(uint8 element, uint8* Data) {
  if (element == 4u) {
    Data[0] = 0x10u;
    return E_OK;
  }
  for (uint8 i = 0u; i < 4u; ++i) Data[i] = static_cast<uint8>(4u * element + i);
  return E_OK;
}

}  // namespace

extern "C" {

Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(boolean* Authentified,
                                                                              const uint8* ReqData, uint8* ResData) {
  return checkOemByte(Authentified, ReqData, ResData);
}
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(boolean* Confirmed, const uint8* ReqData,
                                                                            uint8* ResData) {
  return checkOemByte(Confirmed, ReqData, ResData);
}

Std_ReturnType RE_CBGetGID(uint8* GroupId) {
  for (uint8 i = 0u; i < 6u; ++i) GroupId[i] = i;
  return E_OK;
}
Std_ReturnType RE_CBGetPowerMode(DoIP_PowerStateType* PowerStateReady) {
  *PowerStateReady = 1u;  // ready
  return E_OK;
}
Std_ReturnType RE_CBTriggerGIDSynchronization(void) { return E_OK; }

#define SBTLWIRTE_DOIP_D019(n)                                                                               \
  Std_ReturnType RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_##n##_Read(uint8* Data) {                   \
    return readD019(n##u, Data);                                                                            \
  }                                                                                                         \
  Std_ReturnType RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_##n##_CCRead(Dcm_NegativeResponseCodeType* \
                                                                             ErrorCode) {                   \
    return conditionCheck(ErrorCode);                                                                       \
  }
SBTLWIRTE_DOIP_D019(0)
SBTLWIRTE_DOIP_D019(1)
SBTLWIRTE_DOIP_D019(2)
SBTLWIRTE_DOIP_D019(3)
SBTLWIRTE_DOIP_D019(4)
#undef SBTLWIRTE_DOIP_D019

}  // extern "C"
