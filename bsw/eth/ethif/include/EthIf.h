// The Ethernet interface: the services that other modules call and the table
// types of its configuration.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"

#define ETHIF_VENDOR_ID 0x7FFFu
#define ETHIF_MODULE_ID 65u

// A controller's VLAN id when it sends and receives untagged frames.
#define ETHIF_VLAN_UNTAGGED 0xFFFFu

typedef uint8 EthIf_EthCtrlStateType;
#define ETHIF_ETHCTRLSTATE_UNINIT 0u
#define ETHIF_ETHCTRLSTATE_INIT 1u
#define ETHIF_ETHCTRLSTATE_ACTIVE 2u

typedef uint8 EthIf_TrcvStateType;
#define ETHIF_TRCV_STATE_DOWN 0u
#define ETHIF_TRCV_STATE_WAIT_TRCV_ACTIVE 1u
#define ETHIF_TRCV_STATE_WAIT_TRCV_LINK 2u
#define ETHIF_TRCV_STATE_ACTIVE_NOTIFIED 3u
#define ETHIF_TRCV_STATE_WAIT_TRCV_DOWN 4u

typedef uint8 EthIf_StateType;
#define ETHCTRL_STATE_UNINIT 0u
#define ETHCTRL_STATE_INIT 1u

typedef void (*EthIf_RxIndicationFct_t)(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast,
                                        uint8* PhysAddrPtr, uint8* DataPtr, uint16 LenByte);
typedef void (*EthIf_TxConfirmationFct_t)(uint8 CtrlIdx, uint8 BufIdx);

typedef struct {
  uint16 VlanId_cu16;  // 0..4095, or ETHIF_VLAN_UNTAGGED
  uint16 MtuSize_cu16;  // largest payload per frame
  uint8 idxEthCtrRef_cu8;  // driver controller
  uint8 idxTrcvRef_cu8;  // transceiver
} EthIf_ControllerConfig_tst;

typedef struct {
  Eth_FrameType FrameType_tcu16;
  EthIf_RxIndicationFct_t EthIfRxIndication;
  EthIf_TxConfirmationFct_t EthIfTxConfirmation;  // may be null
} EthIf_FrameOwnerConfig_tst;

// The run-time state that comes with a configuration: writable arrays sized
// by the counts beside them.
typedef struct {
  EthIf_EthCtrlStateType* EthCtrlState_pa;  // per driver controller
  uint8* TrcvInitFlg_pa;  // per transceiver
  EthIf_TrcvStateType* EthIfTrcvLinkState_pa;  // per EthIf controller
  Eth_ModeType* EthIfCtrlMode_pa;  // per EthIf controller
  uint8 nrOfEthIfCtrl_cu8;
  uint8 nrOfEthCtrl_cu8;
  uint8 nrOfTrcv_cu8;
  uint8 nrOfFrameOwners_cu8;
} EthIf_CtrlStateType_tst;

typedef struct EthIf_ConfigType_s {
  const EthIf_ControllerConfig_tst* EthIfControllerConfig_pst;
  const EthIf_FrameOwnerConfig_tst* EthIfFrameOwnerConfig_pst;
  const EthIf_CtrlStateType_tst* EthIfCtrlState_pst;
} EthIf_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies: reception and the link poll,
// then (after the TCP/IP main function) the transmit confirmations.
void EthIf_MainFunctionRx(void);
void EthIf_MainFunctionTx(void);
// Initialisation; null takes the compiled-in configuration.
void EthIf_Init(const EthIf_ConfigType* ConfigPtr);
void EthIf_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
// Controller and transceiver control (controller indices are EthIf controllers).
Std_ReturnType EthIf_ControllerInit(uint8 CtrlIdx, uint8 CfgIdx);
Std_ReturnType EthIf_SetControllerMode(uint8 CtrlIdx, Eth_ModeType CtrlMode);
Std_ReturnType EthIf_GetControllerMode(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr);
void EthIf_GetPhysAddr(uint8 CtrlIdx, uint8* PhysAddrPtr);
Std_ReturnType EthIf_UpdatePhysAddrFilter(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action);
Std_ReturnType EthIf_TransceiverInit(uint8 TrcvIdx, uint8 CfgIdx);
Std_ReturnType EthIf_SetTransceiverMode(uint8 CtrlIdx, EthTrcv_ModeType TrcvMode);
Std_ReturnType EthIf_GetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType* TrcvModePtr);
// Frame paths.
BufReq_ReturnType EthIf_ProvideTxBuffer(uint8 CtrlIdx, Eth_FrameType FrameType, uint8 Priority, uint8* BufIdxPtr,
                                        uint8** BufPtr, uint16* LenBytePtr);
Std_ReturnType EthIf_Transmit(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                              uint16 LenByte, uint8* PhysAddrPtr);
// Called by the Ethernet driver for every received frame: the driver's
// controller index, the frame type, whether it was broadcast, the 6-byte
// source address and the payload behind the 14-byte header.
void EthIf_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte);
// Transmit confirmation of a driver that gives one; DataPtr is the sent frame.
void EthIf_TxConfirmation(uint8 CtrlIdx, uint8 BufIdx, Eth_DataType* DataPtr, uint16 LenByte);
// Called by the Ethernet driver's main function after a mode change.
void EthIf_CtrlModeIndication(uint8 CtrlIdx, Eth_ModeType CtrlMode);
// Called by the transceiver driver's main function after a mode change.
void EthIf_TrcvModeIndication(uint8 TrcvIdx, EthTrcv_ModeType TrcvMode);
// Transmit confirmation of a further frame owner; not in the owner table.
void AVB_TxConfirmation(uint8 EthIfCtrlIdx_u8, uint8 BufIdx_u8);
}
