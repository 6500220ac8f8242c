// This ECU's log and trace configuration: channel 0 sends every 10 main
// functions (100 ms) on transmit PDU 0, takes messages of up to 100 bytes at
// level 1 (fatal) and collects them in a 1001-byte buffer; every message
// carries the ECU id "123", the session id, a time stamp and the extended
// header.
#include "Dlt_Cfg.h"

namespace {
const Dlt_Cfg_BufferType kBuffers[DLT_CFG_BUFFER_COUNT] = {{DLT_CFG_BUFFER_SIZE_0, Dlt_Buffer_DltLogChannel_0}};
const Dlt_Cfg_ChannelType kChannels[DLT_CFG_CHANNEL_COUNT] = {
    {10u, 100u, 5u, DLT_LOG_FATAL, {0u, 0u, 0u, 0u}, 0u}};
}  // namespace

extern "C" {

uint8 Dlt_Buffer_DltLogChannel_0[DLT_CFG_BUFFER_SIZE_0];

const Dlt_ConfigType Dlt_ConfigParam_cs = {
    kBuffers, kChannels, DLT_CFG_CHANNEL_COUNT, 0u,
    {TRUE, TRUE, TRUE, TRUE, {'1', '2', '3', 0u}, nullptr},
    DLT_LOG_INFO, 1u};

const Dlt_MessageLogInfoType Dlt_DetLogInfo = {0u, DLT_LOG_ERROR, 0u, {'S', 'T', 'D', 0u}, {'D', 'E', 'T', 0u}};

// Project hook: nothing to prepare in this ECU.
void DltAppl_Init(void) {}

}  // extern "C"
