// The bus and network test clients of the test engine: FlexRay (id 7), LIN
// (11), Ethernet (12), I-PDU multiplexer (15) and service discovery (17).
// Each writes signals and groups through Com's senders, requests modes of
// the mode manager, switches I-PDU activation ports and reads what the RTE
// received.
//
// Every request runnable reads the pocket (bytes 0 to 9 at most) and writes
// only its 16-byte response.
#include "Rte_ComSenders.h"
#include "Rte_Data.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_BusClients.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Starts at 1, the value for a request that did not succeed, so a client does not read as
// successful before it has served one. The runnable hands it to SBTLwiRte_ClientAnswer together
// with the client's serve function.
uint8 Rte_Irv_kvo_SBTLwiRte_Fr_Client_EIRV_Fr_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_Lin_Client_EIRV_Lin_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_Eth_Client_EIRV_Eth_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_SD_Client_EIRV_SD_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_IpduM_Client_EIRV_IpduM_Client_Status = 1u;

// Holds the value the last FlexRay read (sub-command 8) answered with. It has C linkage outside
// the unnamed namespace, so its name and type are visible to the rest of the program.
uint32 Fr_Read_Signal_From_CallBack_32;
uint8 Lin_Read_Signal_From_CallBack_8;
}

namespace {

// ---- FlexRay ----

bool ServeFr(uint8 sub, const uint8* p, uint8* r) {
  // p points at pocket byte 1 and r at response byte 1. False covers an unknown sub-command, a
  // wrong selector and a failed signal or group write alike.
  switch (sub) {
    case 5u:
      // The selector must be 1 before p[1] is passed on as the requested communication state. The
      // result of the write is discarded, so true means requested, not granted.
      if (p[0] != 1u) return false;
      (void)Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_CommunicationAllowed_AllowCommunication(p[1]);
      return true;
    case 6u:
      (void)Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_BswM_Fr_PduGroupSwitch_PduGroupSwitch(p[0]);
      return true;
    case 7u: {
      // Built before the selector is known, since three of the six ports take it. With p = {11,
      // 0x12, 0x34} the group {0x12, 0x34} is written; with p[0] = 10 just the signal value 0x12
      // is, and p[2] is ignored.
      const SBTLwiRte_Fr_Client_au8_size_2 group = {p[1], p[2]};
      switch (p[0]) {
        case 10u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_1_FrData(p[1]) == E_OK;
        case 11u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_1_FrData_uint8(group) == E_OK;
        case 12u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_2_FrData(p[1]) == E_OK;
        case 13u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_2_FrData_uint8(group) == E_OK;
        case 14u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_3_FrData(p[1]) == E_OK;
        case 15u:
          return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_3_FrData_uint8(group) == E_OK;
        default:
          return false;
      }
    }
    case 8u:
      // The answer is taken from the copy, so the global and the response agree even if a new
      // value arrives in between. 0x11223344 is answered as 44 33 22 11.
      Fr_Read_Signal_From_CallBack_32 = Rte_Rx_000031_FrData;
      vecu::WriteLe32(r, Fr_Read_Signal_From_CallBack_32);
      return true;
    case 9u:
      return Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrData_Tx_Sig_0_FrData(p[0]) == E_OK;
    case 16u:
      // Enabling switches its own port to mode 0 and disabling (17) another port to mode 1. Both
      // need selector 18, and neither reports the result of the switch.
      if (p[0] != 18u) return false;
      (void)Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_EN_SBTLWIRTE_IPduActivation_Status(0u);
      return true;
    case 17u:
      if (p[0] != 18u) return false;
      (void)Rte_Switch_kvo_SBTLwiRte_Fr_Client_PP_BswM_Flexray_IPdu_DIS_SBTLWIRTE_IPduActivation_Status(1u);
      return true;
    default:
      return false;
  }
}

// ---- LIN ----

using RequestWriter = Std_ReturnType (*)(uint8);
// Pairs the selector byte a request carries in p[0] with the port that receives the schedule
// request.
struct SchedulePort {
  uint8 selector;
  RequestWriter write;
};
// Searched from the front, so selectors have to stay unique: a second entry with the same one
// would never be reached.
constexpr SchedulePort kLinSchedulePorts[] = {
    {3u, Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_0_LinSM_SchedTable_0},
    {4u, Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Gateway_0_LinSM_ScheduleTable_Gateway_0},
    {12u, Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic},
    {14u, Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic},
    {15u, Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic},
};

// Same contract as ServeFr: p starts at pocket byte 1, r at response byte 1, and false means
// rejected or failed.
bool ServeLin(uint8 sub, const uint8* p, uint8* r) {
  switch (sub) {
    case 5u:
      if (p[0] != 3u) return false;
      (void)Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin_CommunicationAllowed_AllowCommunication(p[1]);
      return true;
    case 6u:
      // A matching selector answers true whatever the port returns; p[1] goes to the port
      // unchecked against any range. Without a match nothing is written and the request fails.
      for (const SchedulePort& port : kLinSchedulePorts) {
        if (port.selector == p[0]) {
          (void)port.write(p[1]);
          return true;
        }
      }
      return false;
    case 7u:
      return Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_0_LinData(p[0]) == E_OK;
    case 8u:
      // Stored first and answered from the copy, as in the FlexRay read, but a single byte needs
      // no byte order.
      Lin_Read_Signal_From_CallBack_8 = Rte_Rx_000035_LinData;
      r[0] = Lin_Read_Signal_From_CallBack_8;
      return true;
    case 9u:
      if (p[0] != 11u) return false;
      (void)Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_EN_SBTLWIRTE_IPduActivation_Status(0u);
      return true;
    case 10u:
      if (p[0] != 11u) return false;
      (void)Rte_Switch_kvo_SBTLwiRte_Lin_Client_PP_BswM_Lin0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status(1u);
      return true;
    case 13u:
      return Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_Sporadic_LinData(p[0]) == E_OK;
    case 16u: {
      // Pocket bytes 2 to 9; the engine hands over 9 pocket bytes and zeroes
      // the rest, so the last request byte is 0.
      SBTLwiRte_Lin_Client_au8_size_8 request;
      // p[0] is not used here. The last turn reads p[8], the furthest any serve function in this
      // group reaches, so the buffer behind p must hold at least nine bytes.
      for (uint8 i = 0u; i < 8u; ++i) request[i] = p[1u + i];
      return Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic(request) == E_OK;
    }
    default:
      return false;
  }
}

// ---- Ethernet and service discovery ----

using GroupWriter = Std_ReturnType (*)(const uint32*);
using GroupReader = Std_ReturnType (*)(uint32*);
using ModeSwitch = Std_ReturnType (*)(uint8);
// The ports of one network client as function pointers, so that ServeNet can run the same
// sub-commands for Ethernet and for service discovery.
struct NetClient {
  RequestWriter allowCommunication;
  GroupWriter writeGroup;
  GroupReader readGroup;
  ModeSwitch enable;   // to mode 0
  ModeSwitch disable;  // to mode 1
};

// Initialised by position. enable and disable have the same type, so swapping them would still
// compile.
constexpr NetClient kEth = {
    Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_Eth_Client_BswM_Eth_CommunicationAllowed_AllowCommunication,
    Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_EthData_Tx_SG_0_EthData,
    Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData,
    Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
    Rte_Switch_kvo_SBTLwiRte_Eth_Client_PP_BswM_Eth0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status,
};
// The service-discovery client has one activation port for both switches.
constexpr NetClient kSd = {
    Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SD_Client_BswM_Eth_CommunicationAllowed_AllowCommunication,
    Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SomeIP_Data_Tx_SG_0_SomeIP_Data,
    Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data,
    Rte_Switch_kvo_SBTLwiRte_SD_Client_PP_BswM_SD_IPdu_EN_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx,
    Rte_Switch_kvo_SBTLwiRte_SD_Client_PP_BswM_SD_IPdu_EN_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx,
};

// The count of array elements a request fills or compares (p2); the tool
// may ask for more than the array holds, which counts as all of it.
uint8 ElementCount(uint8 p2) {
  // Keeps n within the local array of ServeNet. The cast loses nothing, because this branch is
  // taken only when the size is smaller than a uint8 value.
  return (p2 > SBTLWIRTE_NET_CLIENT_ARRAY_SIZE) ? static_cast<uint8>(SBTLWIRTE_NET_CLIENT_ARRAY_SIZE) : p2;
}

bool ServeNet(const NetClient& client, uint8 sub, const uint8* p) {
  // Zeroed because the writer gets the whole array: elements from n on go out as 0, and n = 0
  // sends zeros alone.
  uint32 values[SBTLWIRTE_NET_CLIENT_ARRAY_SIZE] = {};
  // p[1] is the element count for sub-commands 7 and 8 only; sub-command 5 passes the same byte on
  // unclamped as the communication request.
  const uint8 n = ElementCount(p[1]);
  switch (sub) {
    case 5u:
      if (p[0] != 15u) return false;
      (void)client.allowCommunication(p[1]);
      return true;
    case 7u:
      // A rising sequence from p[0]. The sum is made in 32 bits, so it does not wrap at 255: p[0]
      // = 254 and n = 3 give 254, 255, 256 if the array holds that many.
      for (uint8 i = 0u; i < n; ++i) values[i] = static_cast<uint32>(p[0]) + i;
      return client.writeGroup(values) == E_OK;
    case 8u: {
      // Checks for the sequence sub-command 7 writes for the same p[0] and p[1]. A failed read is
      // rejected before any comparison; with n = 0 a successful read is enough.
      if (client.readGroup(values) != E_OK) return false;
      bool match = true;
      for (uint8 i = 0u; i < n; ++i) match = match && (values[i] == static_cast<uint32>(p[0]) + i);
      return match;
    }
    case 9u:
      // Selector 11 guards both switches. Mode 0 goes to enable and mode 1 to disable, which
      // matters where both pointers name one port.
      if (p[0] != 11u) return false;
      (void)client.enable(0u);
      return true;
    case 10u:
      if (p[0] != 11u) return false;
      (void)client.disable(1u);
      return true;
    default:
      return false;
  }
}

// The response pointer stays unnamed because ServeNet answers through the status alone; the
// parameter is there to fit the common serve signature.
bool ServeEth(uint8 sub, const uint8* p, uint8*) { return ServeNet(kEth, sub, p); }
bool ServeSd(uint8 sub, const uint8* p, uint8*) { return ServeNet(kSd, sub, p); }

// ---- I-PDU multiplexer ----

bool ServeIpduM(uint8 sub, const uint8* p, uint8* r) {
  // Both values are decoded for every sub-command and do not overlap: p[0] is the 8-bit value,
  // p[1..2] the 16-bit and p[3..6] the 32-bit one. Bytes 34 12 at p[1] give 0x1234.
  const uint16 value16 = vecu::ReadLe16(p + 1);
  const uint32 value32 = vecu::ReadLe32(p + 3);
  switch (sub) {
    case 1u: {
      // Both results are stored before they are combined. Calling the writers inside the && would
      // skip the second signal whenever the first failed.
      const Std_ReturnType first = Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_0_IpduMData_Uint8(p[0]);
      const Std_ReturnType second = Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_1_IpduMData_Uint16(value16);
      return first == E_OK && second == E_OK;
    }
    case 2u: {
      const Std_ReturnType first = Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_0_IpduMData_Uint8(p[0]);
      const Std_ReturnType second = Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_2_IpduMData_Uint32(value32);
      return first == E_OK && second == E_OK;
    }
    // Both reads share the layout r[0], r[1..2], r[3..6] and differ in the 32-bit value alone:
    // 0x11223344 is 11 22 33 44 for sub-command 3 and 44 33 22 11 for 4. The 16-bit value is
    // little-endian in both.
    case 3u:
    case 4u:
      r[0] = Rte_Rx_000032_IpduMData_Uint8;
      vecu::WriteLe16(&r[1], Rte_Rx_000033_IpduMData_Uint16);
      if (sub == 3u) {
        vecu::WriteBe32(&r[3], Rte_Rx_000034_IpduMData_Uint32);
      } else {
        vecu::WriteLe32(&r[3], Rte_Rx_000034_IpduMData_Uint32);
      }
      return true;
    // Unlike the other clients, this one asks for no selector before it switches.
    case 5u:
      (void)Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_ENABLE_SBTLWIRTE_IPduActivation_Status(0u);
      return true;
    case 6u:
      (void)Rte_Switch_kvo_SBTLwiRte_IpduM_Client_PP_BswM_IpduM_Basic_Tx_Rx_IPdu_DISABLE_SBTLWIRTE_IPduActivation_Status(1u);
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

// Entry point for a FlexRay request: the shared answer routine gets the pocket, the client's
// status, its response port and ServeFr, which holds all that is specific to this client.
void RE_kvo_SBTLwiRte_Fr_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Fr_Client_EIRV_Fr_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_Fr_Client_Resp_User_Resp, ServeFr);
}

void RE_kvo_SBTLwiRte_Lin_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Lin_Client_EIRV_Lin_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Resp_User_Resp, ServeLin);
}

void RE_kvo_SBTLwiRte_Eth_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_Eth_Client_EIRV_Eth_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_Eth_Client_Resp_User_Resp, ServeEth);
}

// Differs from the Ethernet runnable in status, response port and port table; the sub-commands are
// the same.
void RE_kvo_SBTLwiRte_SD_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_SD_Client_EIRV_SD_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SD_Client_Resp_User_Resp, ServeSd);
}

void RE_kvo_SBTLwiRte_IpduM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_IpduM_Client_EIRV_IpduM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduM_Client_Resp_User_Resp, ServeIpduM);
}

}  // extern "C"
