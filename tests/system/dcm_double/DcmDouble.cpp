// A stand-in for the diagnostic manager's transport entries, for the
// transport-protocol tests of the process built as vecu-dcm-double (never the
// vecu itself). It accepts requests up to DcmDouble_Capacity bytes, reports
// DcmDouble_Window as its free buffer, records every end result in
// DcmDouble_Log and answers each complete request from its main function
// through PduR_DcmTransmit on the connection's transmit PDU: the request
// with its first byte + 0x40, DcmDouble_ResponseLength bytes long (0: the
// request's length; bytes beyond the request count up from its end). Tests
// set and read the DcmDouble_ variables in the process's memory.
#include <cstring>

#include "Dcm.h"
#include "PduR.h"

namespace {

constexpr PduIdType kRxIds = 8u;
constexpr PduIdType kTxIds = 2u;
constexpr PduLengthType kBufferSize = 4095u;
// The transmit PDU that answers each receive PDU: the physical and
// functional requests on 0x740, 0x741 and 0x742 on 0x760, those on 0x743 on
// 0x7E8; others are not answered.
constexpr uint8 kNoAnswer = 0xFFu;
constexpr uint8 kAnswerOn[kRxIds] = {0u, 0u, kNoAnswer, kNoAnswer, kNoAnswer, 0u, 1u, kNoAnswer};

struct Reception {
  bool active;
  PduLengthType expected;
  PduLengthType received;
  uint8 data[kBufferSize];
};
struct Response {
  bool pending;
  bool busy;
  PduLengthType length;
  PduLengthType sent;
  uint8 data[kBufferSize];
};
Reception rx[kRxIds];
Response tx[kTxIds];

}  // namespace

extern "C" {

// One end result: kind 1 reception (id = receive PDU), 2 transmission
// (id = transmit PDU), 3 transmit request refused.
struct DcmDouble_Entry {
  uint8 kind;
  uint8 id;
  uint8 result;
  uint8 reserved;
  uint16 length;
  uint16 reserved2;
};
#define DCMDOUBLE_LOG_SIZE 64u
PduLengthType DcmDouble_Capacity = kBufferSize;
PduLengthType DcmDouble_Window = 0xFFFFu;
PduLengthType DcmDouble_ResponseLength = 0u;
uint32 DcmDouble_LogCount;  // entries ever written; entry n is at n % DCMDOUBLE_LOG_SIZE
DcmDouble_Entry DcmDouble_Log[DCMDOUBLE_LOG_SIZE];

static void Record(uint8 kind, uint8 id, uint8 result, PduLengthType length) {
  DcmDouble_Entry& e = DcmDouble_Log[DcmDouble_LogCount % DCMDOUBLE_LOG_SIZE];
  e = DcmDouble_Entry{kind, id, result, 0u, length, 0u};
  ++DcmDouble_LogCount;
}

void Dcm_Init(void) {
  std::memset(rx, 0, sizeof rx);
  std::memset(tx, 0, sizeof tx);
}

void Dcm_MainFunction(void) {
  for (PduIdType id = 0u; id < kTxIds; ++id) {
    Response& r = tx[id];
    if (!r.pending || r.busy) {
      continue;
    }
    r.pending = false;
    r.busy = true;
    r.sent = 0u;
    PduInfoType info{r.data, r.length};
    if (PduR_DcmTransmit(id, &info) != E_OK) {
      r.busy = false;
      Record(3u, static_cast<uint8>(id), E_NOT_OK, r.length);
    }
  }
}

void Dcm_CoOpr_MainFunction(void) {}

BufReq_ReturnType Dcm_StartOfReception(PduIdType id, const PduInfoType*, PduLengthType length,
                                       PduLengthType* size) {
  if (id >= kRxIds || size == nullptr || length == 0u) {
    return BUFREQ_E_NOT_OK;
  }
  rx[id].active = false;
  rx[id].received = 0u;
  if (length > DcmDouble_Capacity || length > kBufferSize) {
    return BUFREQ_E_OVFL;
  }
  rx[id].active = true;
  rx[id].expected = length;
  rx[id].received = 0u;
  *size = DcmDouble_Window;
  return BUFREQ_OK;
}

BufReq_ReturnType Dcm_CopyRxData(PduIdType id, const PduInfoType* info, PduLengthType* size) {
  if (id >= kRxIds || info == nullptr || size == nullptr || !rx[id].active) {
    return BUFREQ_E_NOT_OK;
  }
  Reception& r = rx[id];
  if (info->SduLength > r.expected - r.received || (info->SduLength > 0u && info->SduDataPtr == nullptr)) {
    return BUFREQ_E_NOT_OK;
  }
  if (info->SduLength > 0u) {
    std::memcpy(r.data + r.received, info->SduDataPtr, info->SduLength);
  }
  r.received = static_cast<PduLengthType>(r.received + info->SduLength);
  *size = DcmDouble_Window;
  return BUFREQ_OK;
}

void Dcm_TpRxIndication(PduIdType id, Std_ReturnType result) {
  if (id >= kRxIds) {
    return;
  }
  Reception& r = rx[id];
  Record(1u, static_cast<uint8>(id), result, r.received);
  const bool whole = r.active && result == E_OK && r.received == r.expected;
  r.active = false;
  if (!whole || kAnswerOn[id] == kNoAnswer) {
    return;
  }
  Response& t = tx[kAnswerOn[id]];
  const PduLengthType wanted = DcmDouble_ResponseLength != 0u ? DcmDouble_ResponseLength : r.received;
  t.length = wanted > kBufferSize ? kBufferSize : wanted;
  for (PduLengthType i = 0u; i < t.length; ++i) {
    t.data[i] = i < r.received ? r.data[i] : static_cast<uint8>(i);
  }
  t.data[0] = static_cast<uint8>(t.data[0] + 0x40u);
  t.pending = true;
}

BufReq_ReturnType Dcm_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType*, PduLengthType* available) {
  if (id >= kTxIds || info == nullptr || available == nullptr || !tx[id].busy) {
    return BUFREQ_E_NOT_OK;
  }
  Response& t = tx[id];
  if (info->SduLength > t.length - t.sent || (info->SduLength > 0u && info->SduDataPtr == nullptr)) {
    return BUFREQ_E_NOT_OK;
  }
  if (info->SduLength > 0u) {
    std::memcpy(info->SduDataPtr, t.data + t.sent, info->SduLength);
  }
  t.sent = static_cast<PduLengthType>(t.sent + info->SduLength);
  *available = static_cast<PduLengthType>(t.length - t.sent);
  return BUFREQ_OK;
}

void Dcm_TpTxConfirmation(PduIdType id, Std_ReturnType result) {
  if (id >= kTxIds) {
    return;
  }
  Record(2u, static_cast<uint8>(id), result, tx[id].sent);
  tx[id].busy = false;
}

void Dcm_ComM_NoComModeEntered(NetworkHandleType) {}
void Dcm_ComM_SilentComModeEntered(NetworkHandleType) {}
void Dcm_ComM_FullComModeEntered(NetworkHandleType) {}
// DoIP asks for the VIN; the double has none.
Std_ReturnType Dcm_GetVin(uint8*) { return E_NOT_OK; }
}
