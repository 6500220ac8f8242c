// The stub variant's CAN test client checksum callouts: each lets Com send
// the I-PDU and judges nothing.
#include "Rte_ClientServer.h"

extern "C" {
#define TESTLAYER_STUB_CHECKSUM(port, runnable)                              \
  boolean RE_kvo_SBTLwiRte_Can_Client_##runnable RTE_CS_PARAMS_COM_CALLOUT { \
    Rte_CsUnused RTE_CS_ARGS_COM_CALLOUT;                                    \
    return TRUE;                                                             \
  }
RTE_CS_CAN_CHECKSUM(TESTLAYER_STUB_CHECKSUM)
#undef TESTLAYER_STUB_CHECKSUM
}
