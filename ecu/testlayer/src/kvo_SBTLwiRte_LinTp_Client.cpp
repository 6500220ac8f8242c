// The LIN-transport test client (client id 14 of the test engine) and the
// runnables of the LIN-transport component, which hand the client's data to
// the LIN transport test upper layer and fetch its last results.
//
// The transport copies the transmit data later, frame by frame, from the
// place the client recorded: that data lives here in static storage, so it
// stays valid after the request runnable has returned, until the next
// request of the client records other data.
#include "CDDtoLinTP.h"
#include "PduR.h"
#include "Rte_ClientServer.h"
#include "Rte_Irv.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"

#define LINTP_CLIENT_ARRAY_SIZE 12u

extern "C" {

// The request handed to the router: byte 0 PDU id, byte 1 length, then data.
uint8 Data_Appl_Array2Pdur[LINTP_CLIENT_ARRAY_SIZE] = {0u, 10u};
// The data the transport copies from, from byte 2 on.
uint8 Data_Tx_Appl_Array[LINTP_CLIENT_ARRAY_SIZE] = {0u, 10u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u};
uint8 Status_Appl = 0u;
PduInfoType Data_st_ptr_Zuru_local = {nullptr, 0u};

void RE_Rte_SBTLwiRte_CddToLinTp_Transmit(uint8* Data_Array) {
  PduInfoType info = {&Data_Array[2], Data_Array[1]};
  (void)PduR_CDDtoLinTPTransmit(Data_Array[0], &info);
}

void RE_Rte_SBTLwiRte_CddToLinTp_RxIndication(uint8* Status) {
  uint8 id = 0u;
  uint8 result = 0u;
  CDDtoLinTP_RxIndication_Notify_Appl(&id, &result);
  *Status = result;
}

void RE_Rte_SBTLwiRte_CddToLinTp_TxConfirmation(uint8* Status) {
  uint8 id = 0u;
  uint8 result = 0u;
  CDDtoLinTP_TxConfirmation_Notify_Appl(&id, &result);
  *Status = result;
}

void RE_Rte_SBTLwiRte_CddToLinTp_Recieve(uint8* Appl_Rx_ptr) {
  // The upper layer takes the area by an int pointer and does not read it.
  CDDtoLinTP_RxDataByte_Info_Appl(reinterpret_cast<int*>(Appl_Rx_ptr));
}

}  // extern "C"

namespace {

constexpr uint8 kTxDataRoom = LINTP_CLIENT_ARRAY_SIZE - 2u;

// Records `length` bytes of Data_Tx_Appl_Array from byte 2 on as the data
// the transport copies; never more than the array holds there.
void recordTxData(uint8 length) {
  Data_st_ptr_Zuru_local.SduDataPtr = &Data_Tx_Appl_Array[2];
  Data_st_ptr_Zuru_local.SduLength = (length < kTxDataRoom) ? length : kTxDataRoom;
  CDDtoLinTP_TxDataByte_Info_Appl(Data_st_ptr_Zuru_local);
}

// Serves one sub-command; true when it succeeded (status 0).
bool serve(const uint8* p) {
  switch (p[0]) {
    case 5u:
      if (p[1] != 3u) return false;
      (void)Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_LinTp_CommunicationAllowed_AllowCommunication(p[2]);
      return true;
    case 6u:
      if (p[1] == 9u) {
        (void)Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF(p[2]);
        return true;
      }
      if (p[1] == 10u) {
        (void)Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF(p[2]);
        return true;
      }
      return false;
    case 7u:
      recordTxData(static_cast<uint8>(Data_Tx_Appl_Array[1] + 1u));
      RE_Rte_SBTLwiRte_CddToLinTp_Transmit(Data_Appl_Array2Pdur);
      return false;  // the transmission's outcome is fetched with 12
    case 8u:
      RE_Rte_SBTLwiRte_CddToLinTp_Recieve(Data_Appl_Array2Pdur);
      RE_Rte_SBTLwiRte_CddToLinTp_RxIndication(&Status_Appl);
      return Status_Appl == 0u;
    case 11u:
      Data_Appl_Array2Pdur[0] = 0u;
      Data_Appl_Array2Pdur[1] = 5u;
      Data_Tx_Appl_Array[0] = 0u;
      Data_Tx_Appl_Array[1] = 5u;
      for (uint8 i = 0u; i < kTxDataRoom; ++i) Data_Tx_Appl_Array[2u + i] = i;
      recordTxData(6u);
      RE_Rte_SBTLwiRte_CddToLinTp_Transmit(Data_Appl_Array2Pdur);
      RE_Rte_SBTLwiRte_CddToLinTp_TxConfirmation(&Status_Appl);
      return Status_Appl == 0u;
    case 12u:
      RE_Rte_SBTLwiRte_CddToLinTp_TxConfirmation(&Status_Appl);
      return Status_Appl == 0u;
    default:
      return false;
  }
}

}  // namespace

extern "C" void RE_kvo_SBTLwiRte_LinTp_Client_Support(uint8* Client_PocketDataType) {
  const uint8* pocket = Client_PocketDataType;
  SBTLwiRte_ClientAnswer(pocket, Rte_Irv_kvo_SBTLwiRte_LinTp_Client_EIRV_LinTp_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Resp_User_Resp,
                         [pocket](uint8, const uint8*, uint8*) { return serve(pocket); });
}
