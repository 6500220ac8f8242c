// Com's reception deadline notifications of the adaptation layer's PDUs,
// against the layer's recording double: each calls the PDU's timeout
// callback first and then those of its signal groups that have no update bit
// (and so no deadline of their own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Com_Cbk.h"
#include "vecu_Stub.h"

namespace {

std::vector<std::string> Recorded() {
  std::vector<std::string> calls;
  for (uint32 i = 0u; i < VecuStubSpy_Count(); ++i) {
    calls.emplace_back(VecuStubSpy_At(i));
  }
  return calls;
}

TEST(ComRxTimeoutNotify, PduCallbackComesBeforeItsGroupCallbacks) {
  struct Case {
    const char* pdu;
    void (*notify)(void);
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Msg14", Com_RxTONotify_Msg14_Rx, {"Com_RxTimeoutCbk_Msg14", "Com_RxTimeoutCbk_Msg14SigGroup01"}},
      {"Msg25_Array",
       Com_RxTONotify_Msg25_Array_Rx,
       {"Com_RxTimeoutCbk_Msg25_Array", "Com_RxTimeoutCbk_Msg25_Array3", "Com_RxTimeoutCbk_Msg25_Array4"}},
      // Its group has an update bit and a deadline of its own.
      {"Msg02", Com_RxTONotify_Msg02_Rx, {"Com_RxTimeoutCbk_Msg02"}},
  };
  for (const Case& c : cases) {
    VecuStubSpy_Clear();
    c.notify();
    EXPECT_EQ(Recorded(), c.calls) << c.pdu;
  }
}

}  // namespace
