// State of the bus, network, time and NVRAM test clients that tools and
// tests read: the client status flags, the last values read, the global-time
// test counter, the NVRAM client's buffers and job flags and the state of
// on-board test case 1.
#pragma once

#include "Std_Types.h"
#include "kvoCObt.h"

// Elements of the Ethernet and service-discovery clients' local array (their
// signal groups carry the first 5) and of the NVRAM client's sector array.
#define SBTLWIRTE_NET_CLIENT_ARRAY_SIZE 50u
#define SBTLWIRTE_NVM_MAX_SECTOR_ELEMENTS 2050u
// The time base the global-time client reads.
#define SBTLWIRTE_GTS_TIME_BASE 13u

extern "C" {
extern uint8 Rte_Irv_kvo_SBTLwiRte_Fr_Client_EIRV_Fr_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Lin_Client_EIRV_Lin_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Eth_Client_EIRV_Eth_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_SD_Client_EIRV_SD_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_IpduM_Client_EIRV_IpduM_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_NvM_Client_EIRV_NvM_Client_Status;

extern uint32 Fr_Read_Signal_From_CallBack_32;
extern uint8 Lin_Read_Signal_From_CallBack_8;
extern uint32 Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter;

extern uint8 Sys_Write_Block1_Byte1_Data_u8[1];
extern uint8 Sys_Write_Block2_Byte2_Data_u8[2];
extern uint8 Sys_Write_Block3_Byte4_Data_u8[4];
extern uint8 Sys_Write_Block_Redundant_Data_u8[2];
extern uint8 Sys_Write_Block_Dataset_Data_u8[2];
extern uint8 Sys_Read_Block1_Byte1_Data_u8[1];
extern uint8 Sys_Read_Block2_Byte2_Data_u8[2];
extern uint8 Sys_Read_Block3_Byte4_Data_u8[4];
extern uint8 Sys_Read_Block_Redundant_Data_u8[2];
extern uint8 Sys_Read_Block_Dataset_Data_u8[2];
extern uint16 Sys_MaxSectorSize_DataArray_u16[SBTLWIRTE_NVM_MAX_SECTOR_ELEMENTS];
extern uint16 Byte_Counter_u16;

// 0xFF: a job of that kind ended with NVM_REQ_OK; test case 1 clears it.
extern volatile uint8 RteBlock1_ReadStatus;
extern volatile uint8 RteBlock1_WriteStatus;
extern volatile uint8 RteBlock2_ReadStatus;
extern volatile uint8 RteBlock2_WriteStatus;
extern volatile uint8 RteBlock3_ReadStatus;
extern volatile uint8 RteBlock3_WriteStatus;
extern volatile uint8 RteBlock4_MaxSectorSize_ReadStatus;
extern volatile uint8 RteBlock4_MaxSectorSize_WriteStatus;
extern volatile uint8 RteBlock_Redundant_ReadStatus;
extern volatile uint8 RteBlock_Redundant_WriteStatus;
extern volatile uint8 RteBlock_Dataset_ReadStatus;
extern volatile uint8 RteBlock_Dataset_WriteStatus;

// Test case 1: byte 0 the operation (0 read, 1 write, 2 erase), byte 1 the
// block selector; the status 1 passed, 2 failed, 3 pending.
extern uint8 kvo_SBTLwiRte_NvM_Buffer[16];
extern uint8 kvo_NvMStatus;
extern kvoC_Obt_TestResult kvo_NvMRetVal;
void kvo_SBTLwiRte_NvMStatusInit(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);
kvoC_Obt_TestResult kvo_SBTLwiRte_Check_NvM_ReadWriteStatus(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);
}
