// This ECU's J1939 transport protocol: one broadcast (BAM) receive channel;
// CAN interface PDU 0 is its TP.CM frame, PDU 1 its TP.DT frame. Parameter
// group 0 is delivered as router N-SDU 0 (the J1939 diagnostics).
#include "J1939Tp.h"

const J1939Tp_RxNPduConf_t J1939Tp_RxNPduConfParam_cs[] = {{J1939TP_NPDU_CM, 0u, 0xFFu}, {J1939TP_NPDU_DT, 0u, 0xFFu}};
const J1939Tp_RxChannelConf_t J1939Tp_RxChannelConfParam_cs[] = {
    {J1939TP_PROTOCOL_BAM, J1939TP_NO_ID, J1939TP_NO_ID, 1u, 0u, 0xFEu, 0xFEu, 16u, FALSE}};
const J1939Tp_RxPgConfig_t J1939Tp_RxPgConfigParam_cs[] = {{0x0000u, 2u, 0u}};
const PduIdType J1939Tp_NumRxNPdus = 2u;
const uint8 J1939Tp_NumRxChannels = 1u;
