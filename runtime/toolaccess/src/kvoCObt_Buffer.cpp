// The request buffer and status of the on-board test exchange: defined once
// here, beside the device that writes them for the tool; the test layer's
// communication manager serves them.
#include "kvo_CObt_Device.h"

extern "C" {
uint8 kvoCObt_I_RxTxBuffer_au8[KVOCOBT_RXTXBUFFER_SIZE];
uint8 kvoCObt_I_RxTxBufferStatus_u8;
}
