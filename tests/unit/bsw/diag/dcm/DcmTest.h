// Fixture of the diagnostic manager's unit tests: requests in through the
// router's reception calls, responses copied out and confirmed as the lower
// layer does, time in 10 ms main-function cycles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DcmFakes.h"
#include "Dcm_Prv.h"

using Bytes = std::vector<uint8>;

constexpr PduIdType kPhys = 0u;   // 0x740
constexpr PduIdType kFunc = 5u;   // 0x741
constexpr PduIdType kObd = 6u;    // 0x743
constexpr PduIdType kIp = 2u;     // first DoIP connection
constexpr NetworkHandleType kCan = 4u;
constexpr NetworkHandleType kEth = 5u;

class DcmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dcmfake::Reset();
    Dcm_Init();
    Dcm_ComM_FullComModeEntered(kCan);
    Main();
    dcmfake::calls.clear();
  }

  // A whole request through start of reception, one copy and the indication;
  // the start's answer (a refused request gets no further call).
  static BufReq_ReturnType Request(PduIdType rx, const Bytes& req) {
    std::unique_ptr<uint8[]> buf(new uint8[req.size()]);
    std::copy(req.begin(), req.end(), buf.get());
    PduInfoType info{buf.get(), static_cast<PduLengthType>(req.size())};
    PduLengthType size = 0u;
    const BufReq_ReturnType r = Dcm_StartOfReception(rx, &info, info.SduLength, &size);
    if (r != BUFREQ_OK) {
      return r;
    }
    EXPECT_EQ(Dcm_CopyRxData(rx, &info, &size), BUFREQ_OK);
    Dcm_TpRxIndication(rx, E_OK);
    return r;
  }
  static void Main(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Dcm_MainFunction();
      if ((++cycle_ & 1) == 0) {
        Dcm_CoOpr_MainFunction();
      }
    }
  }
  static PduIdType DcmTxOf(PduIdType router) {
    for (PduIdType i = 0u; i < DCM_NUM_TX_PDUS; ++i) {
      if (Dcm_DsldTxTable_cast[i] == router) {
        return i;
      }
    }
    return 0xFFu;
  }
  // The next frame the ECU sends within `limit` cycles, copied out and
  // confirmed; empty when none. `waited`: the cycles it took.
  static Bytes Response(int limit = 20, int* waited = nullptr) {
    int n = 0;
    while (dcmfake::transmits.empty() && n < limit) {
      Main();
      ++n;
    }
    if (waited != nullptr) {
      *waited = n;
    }
    if (dcmfake::transmits.empty()) {
      return {};
    }
    const dcmfake::Transmit t = dcmfake::transmits.front();
    dcmfake::transmits.erase(dcmfake::transmits.begin());
    Bytes out(t.length);
    PduInfoType info{out.data(), t.length};
    PduLengthType left = 0u;
    EXPECT_EQ(Dcm_CopyTxData(DcmTxOf(t.pdu), &info, nullptr, &left), BUFREQ_OK);
    EXPECT_EQ(left, 0u);
    Dcm_TpTxConfirmation(DcmTxOf(t.pdu), E_OK);
    return out;
  }
  static Bytes Exchange(PduIdType rx, const Bytes& req) {
    EXPECT_EQ(Request(rx, req), BUFREQ_OK);
    return Response();
  }
  static uint8 Session() {
    Dcm_SesCtrlType s = 0u;
    (void)Dcm_GetSesCtrlType(&s);
    return s;
  }

 private:
  static inline int cycle_ = 0;
};
