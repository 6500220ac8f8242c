// Configuration types of the measurement and calibration slave.
#pragma once

#include "ComStack_Types.h"
#include "Xcp.h"
#include "Xcp_Cfg_Sizes.h"

// Describes the constant configuration the slave runs on: a row of entry points and packet limits
// per transport layer, the DAQ memory, the event channels, and the PDU tables of the CAN and
// Ethernet layers. The protocol layer indexes TlCfg with a transport layer id and calls through
// the pointers of that row, which keeps it independent of the bus. The session states live here
// too, with a separate value for a slave that has been switched off.
typedef enum { XCP_STATE_DISCONNECTED = 0, XCP_STATE_CONNECTED = 1, XCP_STATE_RESUME = 2, XCP_STATE_DISABLED = 240 } Xcp_State_t;
// The values are the sizes in bytes.
typedef enum { XCP_TIMESTAMP_NONE = 0, XCP_TIMESTAMP_1 = 1, XCP_TIMESTAMP_2 = 2, XCP_TIMESTAMP_4 = 4 } Xcp_Timestamp_t;
typedef enum {
  XCP_IDFIELD_ABSOLUTE = 1,
  XCP_IDFIELD_RELATIVE_BYTE = 2,
  XCP_IDFIELD_RELATIVE_WORD = 3,
  XCP_IDFIELD_RELATIVE_WORD_ALIGNED = 4
} Xcp_IdField_t;
typedef enum { XCP_OVERLOAD_NONE = 0, XCP_OVERLOAD_PID = 1, XCP_OVERLOAD_EVENT = 2 } Xcp_Overload_t;
typedef enum { XCP_ODT_OPTIMIZATION_OM_DEFAULT = 0 } Xcp_OdtOptimization_t;
typedef enum { XCP_CONSISTENCY_ODT = 0 } Xcp_Consistency_t;
typedef enum { XCP_RAMSECTION_INVALID = 0, XCP_RAMSECTION_PD = 1, XCP_RAMSECTION_ED = 2 } Xcp_RamSectionType_t;

// Xcp.cpp calls the transmit, init, connect, disconnect and command pointers without a null check,
// so each row must set them.
typedef struct {
  // Responses and events pass 0xFF as XcpTxPduId.
  Std_ReturnType (*TLTransmit_pfct)(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId,
                                    Xcp_PduIdType XcpTxPduId);
  void (*TLInit_pfct)(uint8 XcpTransportLayerId, uint8 XcpInitStatus);
  void (*TLConnect_pfct)(uint8 XcpTransportLayerId);
  // A result other than E_OK means the layer cannot let go yet; for a pending release the main
  // function asks again on its next call.
  Std_ReturnType (*TLDisconnect_pfct)(uint8 XcpTransportLayerId);
  // The layer returns its answer's length in XcpResPacketPtr->SduLength; zero makes the protocol
  // layer answer with an unknown-command error.
  void (*TLTransportLayerCmd_pfct)(const PduInfoType* XcpCmdPacketPtr, PduInfoType* XcpResPacketPtr,
                                   uint8 XcpTransportLayerId);
  Xcp_PduIdType (*TLGetTxPduId_pfct)(uint8 XcpPacketId, uint16 XcpEventChannelNumber, uint8 XcpTransportLayerId);
  uint8 MaxCto_u8;
  uint16 MaxDto_u16;
  Xcp_Timestamp_t TimestampType_en;
  Xcp_IdField_t IdFieldType_en;
  Xcp_Overload_t OverloadType_en;
  Xcp_OdtOptimization_t OdtOptimizationType_en;
  Xcp_Consistency_t Consistency_en;
  uint32 PdRam_u32;  // bytes of DAQ memory taken at ALLOC_DAQ
  uint32 EdRam_u32;
} Xcp_PL_TL_Cfg_t;

typedef struct {
  uint8* DaqRamPtr_pu8;
  // The first Xcp_Init takes the size of section 0 as its free DAQ memory.
  uint32 DaqRamTotalSize_u32;
  Xcp_RamSectionType_t RamSectionType_en;
} Xcp_DaqRamSection_Cfg_t;

typedef struct {
  uint8 EventChannelDirection_u8;
  uint8 EventChannelTimeCycle_u8;
  uint8 EventChannelTimeUnit_u8;
  uint8 EventChannelPriority_u8;
} Xcp_EventChannel_Cfg_t;

typedef struct {
  Xcp_PL_TL_Cfg_t TlCfg[XCP_NUM_TL];
  Xcp_DaqRamSection_Cfg_t DaqRamCfg[XCP_NUM_DAQRAM_SECTIONS];
  Xcp_EventChannel_Cfg_t EventChannelCfg[XCP_NUM_EVENT_CHANNELS];
} Xcp_PlCfgConst_t;

// CAN transport layer.
typedef struct {
  uint8 TxPduCfgOffset_u8;
  uint8 TxPduCfgCount_u8;
  uint8 Max_Cto_u8;
  uint16 Max_Dto_u16;
} Xcp_CanTlCfgConst_t;

typedef struct {
  PduIdType CanIfTxPduId;
  uint16 EventChannelNr_u16;
} Xcp_CanPduCfgConst_t;

typedef struct {
  Xcp_CanTlCfgConst_t CanTlCfg[1];
  Xcp_CanPduCfgConst_t CanTxPduCfg[1];
  uint8 RxPduId2TlId_u8[1];
  uint8 TxPduId2TlId_u8[1];
} Xcp_CanCfgConst_t;

// Ethernet transport layers: channel c serves transport layer c + 1.
typedef enum { XCP_ETH_PROTOCOL_UDP = 0, XCP_ETH_PROTOCOL_TCP = 1 } Xcp_EthProtocolType_t;

typedef struct {
  PduIdType SoAdTxPduId;
  PduLengthType Xcp_PduLength;
  Xcp_EthProtocolType_t ProtocolType;
} Xcp_TransportLayerConfigEthChannel_t;

typedef struct {
  Xcp_TransportLayerConfigEthChannel_t TransportLayerEthConfig[XCP_ETH_NUM_CHANNELS];
  uint8 RxPduId2TransportLayerId[XCP_ETH_NUM_CHANNELS];
} Xcp_TransportLayerConfigEth_t;
