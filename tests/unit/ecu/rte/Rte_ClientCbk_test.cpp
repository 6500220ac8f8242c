// The CAN test client's transmit notification and deadline callbacks: each
// runs exactly its own runnable and returns 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rte_Cbk.h"

namespace {
// Defined ahead of the fakes, which append to it; it holds the runnables' short names in call
// order.
std::vector<std::string> g_calls;
}

// One list of short runnable names, which the macro passed as X turns into definitions.
#define RTE_TEST_RUNNABLES(X)                                                                           \
  X(Tx_TimeBase_SG_Cbk) X(Tx_TimeBase_Sig_Cbk) X(Tx_BusIndependent_SG_0_TMS_periodic_Cbk)                \
  X(Tx_BusIndependent_SG_0_TxNotification_Cbk) X(Tx_BusIndependent_Sig_0_TxNotification_Cbk)            \
  X(Tx_BusIndependent_Sig_1_TxNotification_Cbk) X(Tx_BusIndependent_SG_0_Direct_Cbk)                     \
  X(Tx_BusIndependent_Sig_0_Direct_Cbk) X(Tx_PDU_Timeout) X(Tx_PDU_Timeout_SG_0) X(Tx_PDU_Timeout_SG_1) \
  X(Tx_PDU_Timeout_SG_2) X(Tx_PDU_Timeout_SG_3) X(Tx_PDU_Timeout_SG_4)

extern "C" {
// Defines the runnable under its full name but records the short one, the same text that the case
// table stringizes.
#define RTE_TEST_FAKE(name) \
  void RE_kvo_SBTLwiRte_Can_Client_##name(void) { g_calls.emplace_back(#name); }
RTE_TEST_RUNNABLES(RTE_TEST_FAKE)
#undef RTE_TEST_FAKE
}

namespace {

// Pairs a callback with the short name of the runnable it must reach.
struct Case {
  Std_ReturnType (*callback)(void);
  const char* runnable;
};

// Pastes the port onto the common callback prefix and stringizes the runnable. The two names are
// given separately because they differ: Rx_TimeBase_SG_Cbk_Callback runs Tx_TimeBase_SG_Cbk, for
// instance.
#define C(port, runnable) {Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port, #runnable}
const Case kCases[] = {
    C(Rx_TimeBase_SG_Cbk_Callback, Tx_TimeBase_SG_Cbk),
    C(Rx_TimeBase_Sig_Cbk_Callback, Tx_TimeBase_Sig_Cbk),
    C(Rx_BusIndependent_SG_0_TMS_periodic_Cbk_Callback, Tx_BusIndependent_SG_0_TMS_periodic_Cbk),
    C(Rx_BusIndependent_SG_0_TxNotification_Cbk_Callback, Tx_BusIndependent_SG_0_TxNotification_Cbk),
    C(Rx_BusIndependent_Sig_0_TxNotification_Cbk_Callback, Tx_BusIndependent_Sig_0_TxNotification_Cbk),
    C(Rx_BusIndependent_Sig_1_TxNotification_Cbk_Callback, Tx_BusIndependent_Sig_1_TxNotification_Cbk),
    C(Rx_BusIndependent_SG_0_Direct_Cbk_Callback, Tx_BusIndependent_SG_0_Direct_Cbk),
    C(Rx_BusIndependent_Sig_0_Direct_Cbk_Callback, Tx_BusIndependent_Sig_0_Direct_Cbk),
    C(Tx_PDU_Timeout_Callback, Tx_PDU_Timeout),
    C(Tx_PDU_Timeout_SG_0_Callback, Tx_PDU_Timeout_SG_0),
    C(Tx_PDU_Timeout_SG_1_Callback, Tx_PDU_Timeout_SG_1),
    C(Tx_PDU_Timeout_SG_2_Callback, Tx_PDU_Timeout_SG_2),
    C(Tx_PDU_Timeout_SG_3_Callback, Tx_PDU_Timeout_SG_3),
    C(Tx_PDU_Timeout_SG_4_Callback, Tx_PDU_Timeout_SG_4),
};
#undef C

TEST(RteClientCbk, EachCallbackRunsItsRunnableOnceAndReturnsZero) {
  for (const Case& c : kCases) {
    // Without this, the calls of earlier cases would still be in the list compared below.
    g_calls.clear();
    EXPECT_EQ(c.callback(), 0u) << c.runnable;
    // Comparing the whole list makes a second call, or a call of another runnable, fail as well as
    // a missing one.
    EXPECT_EQ(g_calls, std::vector<std::string>{c.runnable});
  }
}

}  // namespace
