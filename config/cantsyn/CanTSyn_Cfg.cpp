// The CAN time-synchronisation tables of this ECU.
#include "CanTSyn_Cfg.h"

extern "C" {
const CanTSyn_Rx_Configuration_t CanTSyn_Slave_Rx_a[CANTSYN_NUM_SLAVES] = {
    // CRC mode, time base, FUP timeout, time domain, jump width
    {CANTSYN_CRC_NOT_VALIDATED, 0u, 10u, 1u, 1u},  // PDU 0: 0x667 on controller 1
    {CANTSYN_CRC_IGNORED, 13u, 50u, 13u, 1u},      // PDU 1: 0x435 on controller 0
};
const CanTSyn_ConfigType CanTSyn_Config = {CanTSyn_Slave_Rx_a, 0u, CANTSYN_NUM_SLAVES};
const uint8 CanTSyn_SYNC_DataIDListElement_au8[CANTSYN_DATA_ID_LIST_SIZE] = {
    0x90u, 0x91u, 0x92u, 0x93u, 0x94u, 0x95u, 0x96u, 0x97u,
    0x98u, 0x99u, 0x9Au, 0x9Bu, 0x9Cu, 0x9Du, 0x9Eu, 0x9Fu};
const uint8 CanTSyn_FUP_DataIDListElement_au8[CANTSYN_DATA_ID_LIST_SIZE] = {
    0xA0u, 0xA1u, 0xA2u, 0xA3u, 0xA4u, 0xA5u, 0xA6u, 0xA7u,
    0xA8u, 0xA9u, 0xAAu, 0xABu, 0xACu, 0xADu, 0xAEu, 0xAFu};
}
