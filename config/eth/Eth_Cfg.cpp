// The Ethernet driver's configuration of this ECU: one controller, id 0,
// six receive and six transmit buffers of 1522 bytes, no production events;
// on the host interface bound to hardware id 0 when there is one, else on
// hardware id 0 of the virtual bus.
#include "Eth.h"

namespace {

const Eth_ControllerConfigType Eth_CtrlConfig[1] = {{
    /* CtrlId */ 0,
    /* NumRxBuffers */ 6,
    /* RxBufSize */ 1522,
    /* NumTxBuffers */ 6,
    /* TxBufSize */ 1522,
    /* EnableMii */ TRUE,
    /* EnableRxInterrupt */ FALSE,
    /* EnableTxInterrupt */ FALSE,
    0, 0, 0, 0, 0, 0, 0, 0, 0,  // no production events
    /* HwId */ 0,
    /* ProviderId */ 0,  // host adapter
    /* FallbackHwId */ 0,
    /* FallbackProviderId */ 1,  // virtual bus
}};

}  // namespace

extern "C" {
const Eth_ConfigType Eth_ConfigData = {1, Eth_CtrlConfig};
}
