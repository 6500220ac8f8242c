// The request buffer and status of the test engine's request dispatcher.
// They belong with the test engine; they live here until it exists.
#include "kvo_CObt_Device.h"

extern "C" {
uint8 kvoCObt_I_RxTxBuffer_au8[KVOCOBT_RXTXBUFFER_SIZE];
uint8 kvoCObt_I_RxTxBufferStatus_u8;
}
