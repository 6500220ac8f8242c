// The Ethernet driver's view of its controllers: the frame and up-call
// record shared with the hardware, the abstract controller and the two
// providers that deliver it (0: host adapter, 1: virtual bus).
#pragma once

#include "Eth.h"
#include "MCAL_HwProvider.h"

typedef uint8 Eth_Hwp_TxStatus;
#define ETH_HWP_TX_OK 0u
#define ETH_HWP_TX_NOT_OK 1u
#define ETH_HWP_TX_DROPPED 2u

typedef uint8 Eth_Hwp_RxStatus;
#define ETH_HWP_RX_OK 0u
#define ETH_HWP_RX_NOT_OK 1u
#define ETH_HWP_RX_DROPPED 2u

// A whole Ethernet II frame from the destination address on, without FCS.
typedef struct {
  uint8 data[ETH_FRAME_STORAGE];
  uint16 length;  // bytes of data in use
  Eth_Hwp_TxStatus txStatus;
  Eth_Hwp_RxStatus rxStatus;
} Eth_Hwp_Frame;

#define ETH_FILTER_ENTRIES 32u

// One record carries every kind of up-call; each event reads its own fields.
typedef struct {
  Eth_Hwp_Frame frame;
  Eth_ModeType mode;
  Eth_StateType state;
  Eth_HardwareStateType hwState;
  boolean fromAction;      // the frame came from or went through a tool action
  boolean raiseInterrupt;  // the driver takes the frame into its own records
  BufReq_ReturnType bufStatus;
  uint8 PhysAddr[6];
  uint8 FilterList[ETH_FILTER_ENTRIES][6];
} Eth_Hwp_EventData;

typedef enum {
  ETH_HWP_EVENT_MODE_STATUS = 0,
  ETH_HWP_EVENT_TX_CONFIRMATION = 1,
  ETH_HWP_EVENT_RX_INDICATION = 2,
  ETH_HWP_EVENT_CONTROLLER_STATUS = 3,
  ETH_HWP_EVENT_HARDWARESTATE = 4,
  ETH_HWP_EVENT_TX = 5,
  ETH_HWP_EVENT_FRAME_WRITE = 6,
  ETH_HWP_EVENT_MAC_UPDATE = 7,
  ETH_HWP_EVENT_UPDATE_FILTER = 8
} Eth_Hwp_Event;

// Context first: the controller's position in the driver's configuration.
// Only the transmit confirmation may carry a null record.
typedef void (*Eth_Hwp_UpCall)(uint32 context, Eth_Hwp_Event event, Eth_Hwp_EventData* data, uint8 bufIdx);

class Eth_Hw {
 public:
  Eth_Hw(Eth_Hwp_UpCall UpCall, uint32 Context) : m_UpCall(UpCall), m_UpCallContext(Context) {}
  virtual ~Eth_Hw() = default;
  Eth_Hw(const Eth_Hw&) = delete;
  Eth_Hw& operator=(const Eth_Hw&) = delete;

  // Copies the row, creates the buffers, enters ETH_STATE_INIT (mode
  // unchanged, transmission disabled).
  virtual void Configure(const Eth_ControllerConfigType* ctrl_config) = 0;
  virtual void GetCrtlState(Eth_StateType* state) = 0;
  virtual void SetCrtlState(Eth_StateType state) = 0;
  // Re-creates the buffers and enters ETH_STATE_ACTIVE; the driver never calls it.
  virtual Std_ReturnType InitController() = 0;
  virtual boolean IsCfgIdxValid(uint8 CfgIdx) = 0;
  virtual void SetHwState(Eth_HardwareStateType state) = 0;
  virtual Std_ReturnType SetCtrlMode(Eth_ModeType mode) = 0;
  virtual Std_ReturnType GetCtrlMode(Eth_ModeType* mode) = 0;
  virtual void GetPhyAddr(uint8* PhysAddrPtr) = 0;
  // Hardware state not ERROR and controller state ETH_STATE_INIT.
  virtual boolean IsCtrlIntialized() = 0;
  // Initialised and mode ACTIVE.
  virtual boolean IsCtrlActive() = 0;
  virtual BufReq_ReturnType ProvideTxBuffer(uint8* BufIdxPtr, Eth_DataType** BufPtr, uint16* LenBytePtr) = 0;
  virtual Std_ReturnType Tx(uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation, uint16 LenByte,
                            const uint8* PhysAddrPtr, boolean fromAction) = 0;
  // A waiting frame: *DataPtr its first byte, *FrameLen its payload length.
  virtual void Rx(uint8 BufIdx, Eth_DataType** DataPtr, uint16* FrameLen, Eth_RxStatusType* RxStatusPtr,
                  boolean fromAction) = 0;
  virtual Std_ReturnType WriteMii(uint8 TrcvIdx, uint8 RegIdx, uint16 RegValue) = 0;
  virtual Std_ReturnType ReadMii(uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr) = 0;
  virtual void ReleaseRxBuffer(uint8 BufIdx) = 0;
  virtual boolean TxConfirmation(uint8 bufIdx) = 0;
  virtual void GetCounterState(uint32* CtrValPtr) = 0;
  virtual void DropTx(boolean dropTransmit) = 0;
  virtual void DropRx(boolean dropReceives) = 0;
  virtual BufReq_ReturnType InjectFrame(uint8 BufIdx, const Eth_DataType* BufPtr, uint16 LenByte) = 0;
  virtual void InjectRx(uint16 LenByte, const Eth_DataType* BufPtr) = 0;
  virtual Std_ReturnType ReadCurrentTime(Eth_TimeStampQualType* timeQualPtr, Eth_TimeStampType* timeStampPtr) = 0;
  virtual void GetEgressTimeStamp(uint8 BufIdx, Eth_TimeStampQualType* timeQualPtr,
                                  Eth_TimeStampType* timeStampPtr) = 0;
  virtual void GetIngressTimeStamp(Eth_DataType* DataPtr, Eth_TimeStampQualType* timeQualPtr,
                                   Eth_TimeStampType* timeStampPtr) = 0;
  virtual void SetPhyAddr(const uint8* PhysAddrPtr) = 0;
  virtual Std_ReturnType UpdatePhysAddrFilter(const uint8* PhysAddrPtr, Eth_FilterActionType Action) = 0;
  virtual boolean HasCtrlModeChanged(Eth_ModeType* modePtr) = 0;
  virtual boolean InjectFrameError(Eth_FrameErrorType frameError) = 0;
  virtual Std_ReturnType CheckFrameErrors(Eth_FrameErrorType* frameError) = 0;
  virtual void InjectDropCount(uint32 ListIdx, uint32 DropCountValue) = 0;
  virtual Std_ReturnType GetDropCountList(uint32* dropCountList, uint8* countValues) = 0;
  virtual void InjectEtherStatistics(uint32 StatsIdx, uint32 StatsValue) = 0;
  virtual Std_ReturnType GetEtherStatsList(uint32* etherStatsList) = 0;

  const char* Name() const { return m_Name; }
  uint32 HwId() const { return m_HwId; }

 protected:
  const char* m_Name = "?";
  uint32 m_HwId = 0;
  Eth_Hwp_UpCall m_UpCall;
  uint32 m_UpCallContext;
  uint8 m_Phy_addr[6] = {};
};

class Eth_HwProvider : public MCAL_HwProvider {
 public:
  virtual Eth_Hw* GetHardware(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) = 0;
};

// Provider 0: the host adapter; provider 1: the virtual bus.
extern Eth_HwProvider* RealEth_HwProviderPtr;
extern Eth_HwProvider* Eth_Virtual_HwProviderPtr;
extern Eth_HwProvider* const* const Eth_HwProviders[2];

Eth_HwProvider* Eth_GetHwProvider(uint32 ProviderID);
Eth_Hw* Eth_GetHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId);
