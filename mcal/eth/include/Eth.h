// The Ethernet driver: its services, its configuration and the types of the
// simulation that tools and the hardware implementations share.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"

// Simulation only: the hardware state a tool forces.
typedef uint8 Eth_HardwareStateType;
#define ETH_HARDWARE_STATE_NORMAL 0u
#define ETH_HARDWARE_STATE_ERROR 1u
#define ETH_HARDWARE_CABLE_ERROR 2u

// Simulation only: the frame error a tool forces.
typedef uint8 Eth_FrameErrorType;
#define ETH_ERR_NORMAL 0u
#define ETH_ERR_RX_FRAME_LOST 1u
#define ETH_ERR_CRC 2u
#define ETH_ERR_UNDERSIZEFRAME 3u
#define ETH_ERR_OVERSIZEFRAME 4u
#define ETH_ERR_ALIGNMENT 5u
#define ETH_ERR_SINGLECOLLISION 6u
#define ETH_ERR_MULTIPLECOLLISION 7u
#define ETH_ERR_LATECOLLISION 8u

#define ETH_VENDOR_ID 0x7FFFu
#define ETH_MODULE_ID 88u
#define ETH_INSTANCE_ID 0u

// Service ids.
#define ETH_SID_INIT 1u
#define ETH_SID_CONTROLLER_INIT 2u
#define ETH_SID_SET_CONTROLLER_MODE 3u
#define ETH_SID_GET_CONTROLLER_MODE 4u
#define ETH_SID_WRITE_MII 5u
#define ETH_SID_READ_MII 6u
#define ETH_SID_GET_COUNTER_STATE 7u
#define ETH_SID_GET_PHYS_ADDR 8u
#define ETH_SID_PROVIDE_TX_BUFFER 9u
#define ETH_SID_TRANSMIT 10u
#define ETH_SID_RECEIVE 11u
#define ETH_SID_TX_CONFIRMATION 12u
#define ETH_SID_GET_VERSION_INFO 13u
#define ETH_SID_UPDATE_PHYS_ADDR_FILTER 18u
#define ETH_SID_SET_PHYS_ADDR 19u
#define ETH_SID_GET_DROP_COUNT 20u
#define ETH_SID_GET_ETHER_STATS 21u
#define ETH_SID_GET_CURRENT_TIME 22u
#define ETH_SID_ENABLE_EGRESS_TIME_STAMP 23u
#define ETH_SID_GET_EGRESS_TIME_STAMP 24u
#define ETH_SID_GET_INGRESS_TIME_STAMP 25u
#define ETH_SID_SET_CORRECTION_TIME 26u
#define ETH_SID_SET_GLOBAL_TIME 27u

// Development errors.
#define ETH_E_INV_CTRL_IDX 1u
#define ETH_E_NOT_INITIALIZED 2u
#define ETH_E_PARAM_POINTER 3u
#define ETH_E_INV_PARAM 4u
#define ETH_E_INV_MODE 5u

// The largest frame the driver and its hardware hold (no FCS), and the header.
#define ETH_FRAME_STORAGE 1522u
#define ETH_HEADER_LENGTH 14u

// Lists of the simulated counters.
#define ETH_DROP_COUNT_LIST_LENGTH 14u
#define ETH_ETHER_STATS_LIST_LENGTH 17u

typedef struct {
  uint8 CtrlId;
  uint8 NumRxBuffers;
  uint16 RxBufSize;
  uint8 NumTxBuffers;
  uint16 TxBufSize;  // header included
  boolean EnableMii;
  boolean EnableRxInterrupt;
  boolean EnableTxInterrupt;
  uint32 AccessDemEventId;
  uint32 AlignmentDemEventId;
  uint32 CrcDemEventId;
  uint32 LateCollisionDemEventId;
  uint32 MultipleCollisionDemEventId;
  uint32 OversizeFrameDemEventId;
  uint32 RxFrameLostDemEventId;
  uint32 SingleCollisionDemEventId;
  uint32 UnderSizeDemEventId;
  uint32 HwId;
  uint32 ProviderId;
  uint32 FallbackHwId;
  uint32 FallbackProviderId;
} Eth_ControllerConfigType;

typedef struct Eth_ConfigType_s {
  uint32 ControllerCount;
  const Eth_ControllerConfigType* Controllers;
} Eth_ConfigType;

extern "C" {
// The generated configuration (config/eth).
extern const Eth_ConfigType Eth_ConfigData;

void Eth_Init(const Eth_ConfigType* CfgPtr);
Std_ReturnType Eth_ControllerInit(uint8 CtrlIdx, uint8 CfgIdx);
Std_ReturnType Eth_SetControllerMode(uint8 CtrlIdx, Eth_ModeType CtrlMode);
Std_ReturnType Eth_GetControllerMode(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr);
void Eth_GetPhysAddr(uint8 CtrlIdx, uint8* PhysAddrPtr);
void Eth_SetPhysAddr(uint8 CtrlIdx, const uint8* PhysAddrPtr);
Std_ReturnType Eth_UpdatePhysAddrFilter(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action);
Std_ReturnType Eth_WriteMii(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal);
Std_ReturnType Eth_ReadMii(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr);
BufReq_ReturnType Eth_ProvideTxBuffer(uint8 CtrlIdx, uint8* BufIdxPtr, Eth_DataType** BufPtr, uint16* LenBytePtr);
Std_ReturnType Eth_Transmit(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                            uint16 LenByte, uint8* PhysAddrPtr);
void Eth_Receive(uint8 CtrlIdx, Eth_RxStatusType* RxStatusPtr);
void Eth_TxConfirmation(uint8 CtrlIdx);
void Eth_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
void Eth_MainFunction(void);
// Entry of the Ethernet interrupt service routine; no vector leads to it.
void Os_Entry_Eth_IrqHandler(void);
}
