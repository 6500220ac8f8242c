// The FlexRay transport protocol over the real FlexRay interface, as the
// running ECU has them when no job list runs: the interface takes a few
// requests of the transport's PDU and never confirms one, so a message is
// retried and then given up. The driver, the transceiver and the other
// upper layers are silent fakes; the router's transport side records.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Det.h"
#include "FrIf.h"
#include "FrIf_Prv.h"
#include "FrTp.h"
#include "PduR.h"
#include "kvo_BswSrv.h"
#include "kvo_Trcv.h"

namespace {
constexpr PduIdType kFrTpPdu = 12u;  // the interface's PDU of the transport's N-PDUs
constexpr uint16 kFrTpModule = 36u;

std::vector<std::pair<uint8, uint8>> frtpDets;  // service, error
std::vector<uint16> otherDets;                  // modules other than the transport's
std::vector<Std_ReturnType> txConf;
std::vector<uint8> message;
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void* kvo_BswSrv_MemCopy(void* d, const void* s, uint32 n) { return std::memcpy(d, s, n); }
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 sid, uint8 err) {
  if (m == kFrTpModule) {
    frtpDets.emplace_back(sid, err);
  } else {
    otherDets.push_back(m);
  }
  return E_OK;
}

// The driver and the transceiver: every service succeeds, nothing is ever
// received or transmitted.
#define SILENT_CTRL(name) \
  Std_ReturnType name(uint8) { return E_OK; }
SILENT_CTRL(Fr_ControllerInit)
SILENT_CTRL(Fr_StartCommunication)
SILENT_CTRL(Fr_HaltCommunication)
SILENT_CTRL(Fr_AbortCommunication)
SILENT_CTRL(Fr_SendWUP)
SILENT_CTRL(Fr_AllowColdstart)
SILENT_CTRL(Fr_AllSlots)
#undef SILENT_CTRL
#define SILENT_TIMER(name) \
  Std_ReturnType name(uint8, uint8) { return E_OK; }
SILENT_TIMER(Fr_CancelAbsoluteTimer)
SILENT_TIMER(Fr_EnableAbsoluteTimerIRQ)
SILENT_TIMER(Fr_DisableAbsoluteTimerIRQ)
#undef SILENT_TIMER
void Fr_AbsTmrInit(uint8) {}
Std_ReturnType Fr_SetWakeupChannel(uint8, Fr_ChannelType) { return E_OK; }
Std_ReturnType Fr_GetPOCStatus(uint8, Fr_POCStatusType* s) {
  s->State = FR_POCSTATE_NORMAL_ACTIVE;
  return E_OK;
}
Std_ReturnType Fr_GetNmVector(uint8, uint8*) { return E_OK; }
Std_ReturnType Fr_GetSyncState(uint8, Fr_SyncStateType*) { return E_NOT_OK; }
Std_ReturnType Fr_SetExtSync(uint8, Fr_OffsetCorrectionType, Fr_RateCorrectionType) { return E_NOT_OK; }
Std_ReturnType Fr_ReadCCConfig(uint8, uint8, uint32* v) {
  *v = 0u;
  return E_OK;
}
Std_ReturnType Fr_GetGlobalTime(uint8, uint8* cycle, uint16* mt) {
  *cycle = 0u;
  *mt = 0u;
  return E_OK;
}
Std_ReturnType Fr_SetAbsoluteTimer(uint8, uint8, uint8, uint16) { return E_OK; }
Std_ReturnType Fr_ReceiveRxLPdu(uint8, uint16, uint8*, Fr_RxLPduStatusType* status, uint8* length) {
  *status = FR_NOT_RECEIVED;
  *length = 0u;
  return E_OK;
}
Std_ReturnType Fr_CheckTxLPduStatus(uint8, uint16, Fr_TxLPduStatusType* status) {
  *status = FR_NOT_TRANSMITTED;
  return E_OK;
}
Std_ReturnType Fr_TransmitTxLPdu(uint8, uint16, const uint8*, uint8) {
  ADD_FAILURE() << "no job list runs: nothing reaches the driver";
  return E_NOT_OK;
}
void Fr_updateTXCBfromTSMO(void) {}
void Fr_ClearTXCB(uint32) {}
void Fr_ClearTXCBReg(void) {}
Std_ReturnType FrTrcv_SetTransceiverMode(uint8, FrTrcv_TrcvModeType) { return E_OK; }
Std_ReturnType FrTrcv_GetTransceiverMode(uint8, FrTrcv_TrcvModeType* m) {
  *m = FRTRCV_TRCVMODE_NORMAL;
  return E_OK;
}
Std_ReturnType FrTrcv_GetTransceiverWUReason(uint8, FrTrcv_TrcvWUReasonType* r) {
  *r = FRTRCV_WU_NOT_SUPPORTED;
  return E_OK;
}
Std_ReturnType FrTrcv_ClearTransceiverWakeup(uint8) { return E_OK; }

// The interface's other upper layers.
void PduR_FrIfRxIndication(PduIdType, const PduInfoType*) {}
void PduR_FrIfTxConfirmation(PduIdType) {}
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType, PduInfoType*) { return E_NOT_OK; }
void FrNm_RxIndication(PduIdType, const PduInfoType*) {}
void FrNm_TxConfirmation(PduIdType) {}
void FrTSyn_RxIndication(PduIdType, const PduInfoType*) {}

// The router's transport side.
BufReq_ReturnType PduR_FrTpStartOfReception(PduIdType, PduInfoType*, PduLengthType, PduLengthType* bs) {
  *bs = 0u;
  return BUFREQ_E_NOT_OK;
}
BufReq_ReturnType PduR_FrTpCopyRxData(PduIdType, PduInfoType*, PduLengthType* bs) {
  *bs = 0u;
  return BUFREQ_E_NOT_OK;
}
void PduR_FrTpRxIndication(PduIdType, Std_ReturnType) {}
BufReq_ReturnType PduR_FrTpCopyTxData(PduIdType, PduInfoType* p, RetryInfoType*, PduLengthType* avail) {
  if (p->SduLength > message.size()) {
    return BUFREQ_E_NOT_OK;
  }
  if (p->SduLength > 0u) {
    std::memcpy(p->SduDataPtr, message.data(), p->SduLength);
  }
  *avail = static_cast<PduLengthType>(message.size() - p->SduLength);
  return BUFREQ_OK;
}
void PduR_FrTpTxConfirmation(PduIdType, Std_ReturnType r) { txConf.push_back(r); }
}

namespace {

class FrTpOverFrIfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frtpDets.clear();
    otherDets.clear();
    txConf.clear();
    FrIf_Init(FrIf_PbCfg_as);
    FrTp_Init();
  }

  // Sends a 5-byte message and runs the main function until the transport
  // closes it; the calls that took and the calls at which the interface
  // accepted a request of the PDU (counted from 1).
  std::pair<int, std::vector<int>> SendUntilClosed() {
    message = {0x7E, 0x00, 0x01, 0x02, 0x03};
    PduInfoType info = {message.data(), static_cast<PduLengthType>(message.size())};
    EXPECT_EQ(FrTp_Transmit(0u, &info), E_OK);
    std::vector<int> accepted;
    int calls = 0;
    while (txConf.empty() && calls < 500) {
      const uint8 before = FrIf_ipdu_cnttrigg[kFrTpPdu];
      FrTp_MainFunction();
      ++calls;
      if (FrIf_ipdu_cnttrigg[kFrTpPdu] != before) {
        accepted.push_back(calls);
      }
    }
    return {calls, accepted};
  }
};

TEST_F(FrTpOverFrIfTest, UnservedPduIsTakenThriceThenTheMessagesAreGivenUp) {
  // The first message: three requests taken, ten calls apart (each waits
  // out the confirmation time), then refused and retried until the retries
  // run out.
  const auto [calls, accepted] = SendUntilClosed();
  ASSERT_EQ(accepted.size(), 3u);
  EXPECT_EQ(accepted[0], 1);
  EXPECT_EQ(accepted[1] - accepted[0], 10);
  EXPECT_EQ(accepted[2] - accepted[1], 10);
  EXPECT_EQ(calls, 71);
  EXPECT_EQ(txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(frtpDets, (std::vector<std::pair<uint8, uint8>>{{16u, 0x51u}}));
  EXPECT_EQ(FrIf_ipdu_cnttrigg[kFrTpPdu], 3u);

  // The interface keeps the three requests: a later message is refused
  // from its first attempt and closes sooner.
  txConf.clear();
  frtpDets.clear();
  const auto [later, taken] = SendUntilClosed();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(later, 41);
  EXPECT_EQ(txConf, std::vector<Std_ReturnType>{E_NOT_OK});
  EXPECT_EQ(frtpDets, (std::vector<std::pair<uint8, uint8>>{{16u, 0x51u}}));
  EXPECT_TRUE(otherDets.empty());
}

}  // namespace
