// The NVRAM manager's tables for this ECU: 53 blocks (0 administration, 1 the
// configuration id, 2 to 52 user blocks), the persistent-id search table and
// the project's multi-block callback.
#include "Dem_Cbk.h"
#include "EcuM.h"
#include "NvM_Cfg.h"
#include "NvM_TestData.h"

extern "C" {

// Block 2's RAM block, the state manager's shutdown information.
extern EcuM_ShutdownTargetInfoType EcuM_Qx_dataShutdownInfo_st;

// Starts TRUE so that a wait entered before the read-all has finished does not end at once. The
// callback below is what clears it, and nothing in this file sets it again: it marks the first
// completed read-all, and a later one would have to be preceded by setting it to TRUE by hand.
boolean NvM_Cfg_ReadAllPending = TRUE;

// The start-up loop waits for this callback of the read-all.
void Nvm_TestMultiBlockCallback(uint8 ServiceId, NvM_RequestResultType JobResult) {
  (void)JobResult;
  // Other multi-block services, such as a write-all, also arrive here and leave the flag alone, so
  // they cannot end the start-up wait. The job result is ignored on purpose of the wait alone: a
  // read-all that ends with an error clears the flag as well, and the loop goes on instead of
  // hanging. FALSE therefore means that the read-all is finished, not that the data of the blocks
  // are valid; whoever needs to know that has to look at the result of the block itself.
  if (ServiceId == NVM_SID_READ_ALL) NvM_Cfg_ReadAllPending = FALSE;
}

// Registers the callback above as the first entry; the other two are left null. This entry is the
// link between the manager and the start-up loop: if it were null as well, NvM_Cfg_ReadAllPending
// would stay TRUE after the read-all and the loop that waits for it would not end.
const NvM_Prv_Common_tst NvM_Prv_Common_cst = {Nvm_TestMultiBlockCallback, nullptr, nullptr};

// Indexed by block number, ten lengths to a line, so the 2050 in the fifth line at position 8
// belongs to block 48. Each descriptor points to the element with its own block number instead of
// holding a copy, so a length is changed here alone, but an inserted or removed value would shift
// the lengths of all later blocks. A length must also fit the RAM block of the same number: blocks
// 3 to 14 share one mirror buffer, and the longest of them is block 14, so that buffer needs at
// least 188 bytes.
const uint16 NvM_Prv_BlockLengths_acu16[NVM_CFG_NUM_BLOCKS] = {
    1u, 2u, 3u, 16u, 160u, 48u, 48u, 48u, 48u, 48u,
    48u, 48u, 48u, 95u, 188u, 80u, 1u, 1u, 2u, 2u,
    4u, 4u, 82u, 82u, 8u, 8u, 2u, 2u, 1u, 1u,
    3u, 3u, 72u, 72u, 1u, 1u, 4u, 4u, 5u, 3u,
    6u, 9u, 1u, 18u, 17u, 1u, 2u, 4u, 2050u, 2u,
    2u, 50u, 7u,
};

// The pointers are constant, the data behind them is not. Blocks 3 to 14 all name the same mirror,
// which can hold the data of only one of them at a time; the two mirror callbacks in their
// descriptors exchange it with the Dem's own data. A null entry means that the block has no
// permanent RAM block, so a request for one of the user blocks 16 to 44, 51 and 52 has to bring
// its own buffer. Blocks 49 and 50 share one RAM block of 2 bytes, so reading one replaces what
// was read from the other.
void* const NvM_Prv_RamBlockAdr_acpv[NVM_CFG_NUM_BLOCKS] = {
    nullptr,  // 0
    nullptr,  // 1
    &EcuM_Qx_dataShutdownInfo_st,  // 2
    NvM_Prv_RamMirror_au8,  // 3
    NvM_Prv_RamMirror_au8,  // 4
    NvM_Prv_RamMirror_au8,  // 5
    NvM_Prv_RamMirror_au8,  // 6
    NvM_Prv_RamMirror_au8,  // 7
    NvM_Prv_RamMirror_au8,  // 8
    NvM_Prv_RamMirror_au8,  // 9
    NvM_Prv_RamMirror_au8,  // 10
    NvM_Prv_RamMirror_au8,  // 11
    NvM_Prv_RamMirror_au8,  // 12
    NvM_Prv_RamMirror_au8,  // 13
    NvM_Prv_RamMirror_au8,  // 14
    RamMirror_NVMWriteData,  // 15
    nullptr,  // 16
    nullptr,  // 17
    nullptr,  // 18
    nullptr,  // 19
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    nullptr,  // 23
    nullptr,  // 24
    nullptr,  // 25
    nullptr,  // 26
    nullptr,  // 27
    nullptr,  // 28
    nullptr,  // 29
    nullptr,  // 30
    nullptr,  // 31
    nullptr,  // 32
    nullptr,  // 33
    nullptr,  // 34
    nullptr,  // 35
    nullptr,  // 36
    nullptr,  // 37
    nullptr,  // 38
    nullptr,  // 39
    nullptr,  // 40
    nullptr,  // 41
    nullptr,  // 42
    nullptr,  // 43
    nullptr,  // 44
    SBTLwiRte_NvM_RamBlock1_Byte1,  // 45
    SBTLwiRte_NvM_RamBlock2_Byte2,  // 46
    SBTLwiRte_NvM_RamBlock3_Byte4,  // 47
    SBTLwiRte_NvM_RamBlock4_maxSectorSize,  // 48
    SBTLwiRte_NvM_Block_Redundant,  // 49
    SBTLwiRte_NvM_Block_Redundant,  // 50
    nullptr,  // 51
    nullptr,  // 52
};

// Fee index, length, device, NV and ROM instances, RAM block, ROM data, single-block,
// start and init callbacks, the two mirror callbacks, management, priority, flags.
const NvM_Prv_BlockDescriptor_tst NvM_Prv_BlockDescriptors_acst[NVM_CFG_NUM_BLOCKS] = {
    {0u, &NvM_Prv_BlockLengths_acu16[0], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 0
    {0u, &NvM_Prv_BlockLengths_acu16[1], 0u, 2u, 0u, &NvM_Prv_RamBlockAdr_acpv[1], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_REDUNDANT, 1u, 0x0040u},  // 1
    {49u, &NvM_Prv_BlockLengths_acu16[2], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[2], nullptr, EcuM_Qx_NvMSingleBlockCallbackFunction, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0003u},  // 2
    {14u, &NvM_Prv_BlockLengths_acu16[3], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[3], nullptr, nullptr, nullptr, nullptr, Dem_GenericNVDataReadRamBlockFromNvCallback, Dem_GenericNVDataWriteRamBlockToNvCallback, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 3
    {23u, &NvM_Prv_BlockLengths_acu16[4], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[4], nullptr, nullptr, nullptr, nullptr, Dem_DistMemReadRamBlockFromNvCallback, Dem_DistMemWriteRamBlockToNvCallback, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 4
    {9u, &NvM_Prv_BlockLengths_acu16[5], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[5], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback0, Dem_EvMemNvMWriteRamBlockToNvCallback0, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 5
    {8u, &NvM_Prv_BlockLengths_acu16[6], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[6], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback1, Dem_EvMemNvMWriteRamBlockToNvCallback1, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 6
    {12u, &NvM_Prv_BlockLengths_acu16[7], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[7], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback2, Dem_EvMemNvMWriteRamBlockToNvCallback2, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 7
    {13u, &NvM_Prv_BlockLengths_acu16[8], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[8], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback3, Dem_EvMemNvMWriteRamBlockToNvCallback3, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 8
    {0u, &NvM_Prv_BlockLengths_acu16[9], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[9], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback4, Dem_EvMemNvMWriteRamBlockToNvCallback4, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 9
    {1u, &NvM_Prv_BlockLengths_acu16[10], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[10], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback5, Dem_EvMemNvMWriteRamBlockToNvCallback5, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 10
    {4u, &NvM_Prv_BlockLengths_acu16[11], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[11], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback6, Dem_EvMemNvMWriteRamBlockToNvCallback6, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 11
    {3u, &NvM_Prv_BlockLengths_acu16[12], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[12], nullptr, nullptr, nullptr, nullptr, Dem_EvMemNvmReadRamBlockFromNvCallback7, Dem_EvMemNvMWriteRamBlockToNvCallback7, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 12
    {15u, &NvM_Prv_BlockLengths_acu16[13], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[13], nullptr, nullptr, nullptr, nullptr, Dem_EventStatusByteReadRamBlockFromNvCallback, Dem_EventStatusByteWriteRamBlockToNvCallback, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 13
    {20u, &NvM_Prv_BlockLengths_acu16[14], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[14], nullptr, nullptr, nullptr, nullptr, Dem_EventIndicatorReadRamBlockFromNvCallback, Dem_EventIndicatorWriteRamBlockToNvCallback, NVM_BLOCK_NATIVE, 1u, 0x0083u},  // 14
    {47u, &NvM_Prv_BlockLengths_acu16[15], 0u, 1u, 1u, &NvM_Prv_RamBlockAdr_acpv[15], NvmTestDataDefault, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0003u},  // 15
    {43u, &NvM_Prv_BlockLengths_acu16[16], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[16], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 16
    {46u, &NvM_Prv_BlockLengths_acu16[17], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[17], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 17
    {35u, &NvM_Prv_BlockLengths_acu16[18], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[18], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 18
    {36u, &NvM_Prv_BlockLengths_acu16[19], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[19], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 19
    {17u, &NvM_Prv_BlockLengths_acu16[20], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[20], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 20
    {16u, &NvM_Prv_BlockLengths_acu16[21], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[21], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 21
    {18u, &NvM_Prv_BlockLengths_acu16[22], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[22], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 22
    {19u, &NvM_Prv_BlockLengths_acu16[23], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[23], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 23
    {50u, &NvM_Prv_BlockLengths_acu16[24], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[24], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 24
    {39u, &NvM_Prv_BlockLengths_acu16[25], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[25], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 25
    {45u, &NvM_Prv_BlockLengths_acu16[26], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[26], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 26
    {40u, &NvM_Prv_BlockLengths_acu16[27], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[27], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 27
    {25u, &NvM_Prv_BlockLengths_acu16[28], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[28], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 28
    {24u, &NvM_Prv_BlockLengths_acu16[29], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[29], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 29
    {42u, &NvM_Prv_BlockLengths_acu16[30], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[30], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 30
    {41u, &NvM_Prv_BlockLengths_acu16[31], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[31], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 31
    {31u, &NvM_Prv_BlockLengths_acu16[32], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[32], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 32
    {32u, &NvM_Prv_BlockLengths_acu16[33], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[33], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 33
    {5u, &NvM_Prv_BlockLengths_acu16[34], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[34], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 34
    {6u, &NvM_Prv_BlockLengths_acu16[35], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[35], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 35
    {28u, &NvM_Prv_BlockLengths_acu16[36], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[36], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 36
    {29u, &NvM_Prv_BlockLengths_acu16[37], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[37], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 37
    {21u, &NvM_Prv_BlockLengths_acu16[38], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[38], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 0u, 0x0000u},  // 38
    {11u, &NvM_Prv_BlockLengths_acu16[39], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[39], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 39
    {7u, &NvM_Prv_BlockLengths_acu16[40], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[40], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 40
    {34u, &NvM_Prv_BlockLengths_acu16[41], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[41], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 41
    {30u, &NvM_Prv_BlockLengths_acu16[42], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[42], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 42
    {38u, &NvM_Prv_BlockLengths_acu16[43], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[43], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 43
    {27u, &NvM_Prv_BlockLengths_acu16[44], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[44], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0000u},  // 44
    {33u, &NvM_Prv_BlockLengths_acu16[45], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[45], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block1_Byte1_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0041u},  // 45
    {37u, &NvM_Prv_BlockLengths_acu16[46], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[46], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block2_Byte2_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0041u},  // 46
    {26u, &NvM_Prv_BlockLengths_acu16[47], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[47], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block3_Byte4_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0041u},  // 47
    {10u, &NvM_Prv_BlockLengths_acu16[48], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[48], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block4_MaxSectorSize_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 1u, 0x0041u},  // 48
    {2u, &NvM_Prv_BlockLengths_acu16[49], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[49], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block_Dataset_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_DATASET, 1u, 0x0040u},  // 49
    {48u, &NvM_Prv_BlockLengths_acu16[50], 0u, 2u, 0u, &NvM_Prv_RamBlockAdr_acpv[50], nullptr, Rte_Call_NvM_SBTLwiRte_NvM_Block_Redundant_Finished_JobFinished, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_REDUNDANT, 1u, 0x0041u},  // 50
    {22u, &NvM_Prv_BlockLengths_acu16[51], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[51], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 0u, 0x0000u},  // 51
    {44u, &NvM_Prv_BlockLengths_acu16[52], 0u, 1u, 0u, &NvM_Prv_RamBlockAdr_acpv[52], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, NVM_BLOCK_NATIVE, 0u, 0x0000u},  // 52
};

// Pairs of persistent id and block number, in ascending order of persistent id; a new pair must go
// in at its sorted place, as a search may rely on the order. Blocks 2 to 52 appear once each, 51
// pairs in all, while blocks 0 and 1 have none. The position of a pair equals the Fee index in the
// block's descriptor: id 5810 is at position 6 and leads to block 35, whose Fee index is 6. An
// insertion therefore moves the Fee indexes of the blocks behind it, and the descriptors have to
// follow.
const NvM_Prv_PersId_BlockId_tst NvM_Prv_PersId_BlockId_acst[NVM_CFG_NUM_PERS_IDS] = {
    {512u, 9u}, {897u, 10u}, {2999u, 49u}, {4106u, 12u}, {4491u, 11u}, {5427u, 34u},
    {5810u, 35u}, {6545u, 40u}, {9367u, 6u}, {9494u, 5u}, {10677u, 48u}, {10928u, 39u},
    {13981u, 7u}, {14108u, 8u}, {19121u, 3u}, {20825u, 13u}, {20889u, 21u}, {21016u, 20u},
    {24025u, 22u}, {24152u, 23u}, {25647u, 14u}, {29334u, 38u}, {30998u, 51u}, {31412u, 4u},
    {32007u, 29u}, {32390u, 28u}, {33606u, 47u}, {34774u, 44u}, {36220u, 36u}, {36605u, 37u},
    {36715u, 42u}, {38333u, 32u}, {38589u, 33u}, {42837u, 45u}, {43643u, 41u}, {45537u, 18u},
    {45664u, 19u}, {46813u, 46u}, {51401u, 43u}, {51909u, 25u}, {53344u, 27u}, {54343u, 31u},
    {55111u, 30u}, {55798u, 16u}, {56806u, 52u}, {58361u, 26u}, {60015u, 17u}, {60430u, 15u},
    {60865u, 50u}, {62192u, 2u}, {63836u, 24u},
};

}  // extern "C"
