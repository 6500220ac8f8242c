// The FlexRay time synchronisation's configuration of this ECU: one slave,
// time domain 0 into time base 0, read against controller 0's clock.
#include "FrTSyn_Prv.h"

extern "C" {
uint8 FrTSyn_SlaveBuffer_FrTSynGlobalTimeSlave[FRTSYN_MSG_LENGTH];

// One data id per sequence-counter value, kept for CRC-protected messages.
const uint8 FrTSyn_SyncDataIDListElement_au8[16] = {0x00u, 0x01u, 0x02u, 0x03u, 0x04u, 0x05u, 0x06u, 0x07u,
                                                    0x08u, 0x09u, 0x0Au, 0x0Bu, 0x0Cu, 0x0Du, 0x0Eu, 0x0Fu};
const uint8 FrTSyn_OfsDataIDListElement_au8[16] = {0x10u, 0x11u, 0x12u, 0x13u, 0x14u, 0x15u, 0x16u, 0x17u,
                                                   0x18u, 0x19u, 0x1Au, 0x1Bu, 0x1Cu, 0x1Du, 0x1Eu, 0x1Fu};

static const FrTSyn_SlavePduConfig_tst FrTSyn_SlavePduConfig[FRTSYN_NUM_SLAVES] = {
    {FrTSyn_SlaveBuffer_FrTSynGlobalTimeSlave, FRTSYN_CRC_IGNORED, 0u, 0u, 3u, 0u}};

const FrTSyn_ConfigType FrTSyn_Config = {FrTSyn_SlavePduConfig, 0u, FRTSYN_NUM_SLAVES};
}
