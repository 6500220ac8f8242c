// The FlexRay driver's view of its communication controllers: the abstract
// hardware, the up-call it reports through, and the providers that deliver it.
#pragma once

#include "Fr.h"
#include "MCAL_HwProvider.h"

// Separates the driver's service logic from whatever carries out the FlexRay communication. The
// driver asks a provider for an Fr_Hw, handing over a function and a context number, and from then
// on commands that controller through the virtual methods. Results travel back two ways: return
// values and out parameters answer the call itself, while state changes and frame traffic arrive
// through the function with an Fr_Hwp_EventData. A hardware id has meaning only together with the
// id of its provider.
#define FR_HWP_MAX_DATA 254u

typedef enum {
  FR_HWP_EVENT_POCSTATE = 0,
  FR_HWP_EVENT_HARDWARESTATE = 1,
  FR_HWP_EVENT_RAISEISR = 2,
  FR_HWP_EVENT_WRITE = 3,
  FR_HWP_EVENT_TX = 4,
  FR_HWP_EVENT_RX = 5
} Fr_Hwp_Event;

// OK is zero, so a zero-initialised frame already reads as written; a rejected or dropped write
// has to set its status explicitly.
typedef enum { FR_HWP_WRITE_OK = 0, FR_HWP_WRITE_NOTOK = 1, FR_HWP_WRITE_DROPPED = 2 } Fr_Hwp_WriteStatus;

// The payload is held inline, so copying a frame copies all its bytes and the copy does not depend
// on the sender's buffer.
typedef struct {
  boolean fromAction;
  boolean payloadPreamble;
  Fr_Hwp_WriteStatus writeStatus;
  uint16 lPduIdx;
  // Must not exceed FR_HWP_MAX_DATA: the type can hold 255, one more than data has room for. Bytes
  // of data from this index on carry no payload.
  uint8 length;
  uint8 data[FR_HWP_MAX_DATA];
} Fr_Hwp_Frame;

// The record of one up-call; each event reads only its own fields.
typedef struct {
  uint8 clstIdx;
  Fr_Hwp_Frame frame;
  Fr_POCStateType pocState;
  Fr_HardwareStateType hwState;
} Fr_Hwp_EventData;

// The context is the only link back to the controller, as no object pointer is passed. Treat the
// record as valid for the duration of the call and copy what is needed later.
typedef void (*Fr_Hwp_UpCall)(int context, Fr_Hwp_Event event, const Fr_Hwp_EventData* data);

class Fr_Hw {
 public:
  Fr_Hw(Fr_Hwp_UpCall upCall, int context) : m_UpCall(upCall), m_UpCallContext(context) {}
  virtual ~Fr_Hw() = default;
  // A copy would be a second object reporting under the same context for the same hardware.
  Fr_Hw(const Fr_Hw&) = delete;
  Fr_Hw& operator=(const Fr_Hw&) = delete;

  virtual void Configure(const Fr_ControllerConfigType* config) = 0;
  virtual void GetFrCtrlConfig(Fr_ControllerConfigType* config) = 0;
  virtual void SetSynchronousFlag(boolean sync) = 0;
  virtual boolean GetSynchronousFlag() = 0;
  virtual Std_ReturnType GetFrCtrlPOCStatus(Fr_POCStatusType* status) = 0;
  // Unlike GetFrCtrlPOCStatus it has no return value, so a caller cannot learn of a failure from
  // it.
  virtual void ReadFrCtrlPOCStatus(Fr_POCStatusType* status) = 0;
  virtual Std_ReturnType SetFrCtrlSlotMode(Fr_SlotModeType mode) = 0;
  virtual void SetFrCtrlHardwareState(Fr_HardwareStateType state) = 0;
  virtual void SetFrCtrlSlotStatus(Fr_SlotStatusType status) = 0;
  virtual void GetFrCtrlHardwareState(Fr_HardwareStateType* state) = 0;
  virtual void SetFrCtrlPOCState(Fr_POCStateType state) = 0;
  virtual Std_ReturnType StartCommunication() = 0;
  virtual Std_ReturnType HaltCommunication() = 0;
  virtual Std_ReturnType AbortCommunication() = 0;
  virtual Std_ReturnType SendWakup() = 0;
  virtual Std_ReturnType SetWakupChannel(Fr_ChannelType channel) = 0;
  virtual void GetWakeupChannel(Fr_ChannelType* channel) = 0;
  virtual Std_ReturnType NumStartupFrames(uint8* count) = 0;
  virtual Std_ReturnType GetChannelStatus(uint16* a, uint16* b) = 0;
  virtual Std_ReturnType GetClockCorrection(sint16* rate, sint32* offset) = 0;
  virtual Std_ReturnType SetAbsoluteTimer(uint8 timer, uint8 cycle, uint16 offset) = 0;
  virtual Std_ReturnType FrInitController(const Fr_ControllerConfigType* config) = 0;
  // The result covers the handover only: in the virtual cluster the frame waits in its buffer
  // until the cycle filter matches, and CheckTxLpduStatus tells what became of it.
  virtual Std_ReturnType TransmitLpdu(uint16 lpdu, const uint8* data, uint8 length, boolean fromAction) = 0;
  // The caller states the preamble flag because an injected frame has no sending LPdu to take it
  // from.
  virtual void InjectRxLpdu(uint16 lpdu, const uint8* data, uint8 length, boolean payloadPreamble) = 0;
  virtual Std_ReturnType ReceiveLpdu(uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status, uint8* length,
                                     Fr_SlotStatusType* slotStatus) = 0;
  virtual void ModifyHwStatusReg(boolean active) = 0;
  virtual Std_ReturnType ColdStart() = 0;
  virtual Std_ReturnType StartNormalOperation() = 0;
  virtual Std_ReturnType CancelAbsoluteTimer(uint8 timer) = 0;
  virtual Std_ReturnType EnableAbsoluteTimerIrq(uint8 timer) = 0;
  virtual Std_ReturnType DisableAbsoluteTimerIrq(uint8 timer) = 0;
  virtual Std_ReturnType AckAbsoluteTimerIrq(uint8 timer) = 0;
  virtual Std_ReturnType GetAbsoluteTimerIrqStatus(uint8 timer, boolean* status) = 0;
  virtual Std_ReturnType GetGlobalTime(uint8* cycle, uint16* macrotick) = 0;
  virtual void ResetFrClock() = 0;
  virtual Std_ReturnType CheckTxLpduStatus(uint16 lpdu, Fr_TxLPduStatusType* status, Fr_SlotStatusType* slot) = 0;
  virtual Std_ReturnType CancelTxLpdu(uint16 lpdu) = 0;
  virtual Std_ReturnType PrepareLpdu(uint16 lpdu) = 0;
  virtual Std_ReturnType DisableLpdu(uint16 lpdu) = 0;
  virtual Std_ReturnType GetNmVector(uint8* vector) = 0;
  // The parameter row has no counterpart in Fr_ReconfigLPdu_helper, so the driver has to supply it
  // itself.
  virtual Std_ReturnType ReconfigLPdu(uint16 lpdu, uint16 frameId, Fr_ChannelType channel, uint8 repetition,
                                      uint8 offset, uint8 payloadLength, uint16 headerCRC, uint16 row) = 0;
  virtual Std_ReturnType GetWakeupRxStatus(uint8* status) = 0;
  virtual Std_ReturnType GetSyncFrameList(uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd, uint16* bOdd) = 0;
  virtual void SetFrCtrlDropWrites(boolean drop) = 0;
  virtual void SetFrCtrlDropReceive(boolean drop) = 0;

  const char* Name() const { return m_Name; }

 protected:
  // Only the pointer is kept, so the text must outlive the object.
  const char* m_Name = "?";
  uint32 m_HwId = 0;
  Fr_Hwp_UpCall m_UpCall;
  int m_UpCallContext;
};

class Fr_HwProvider : public MCAL_HwProvider {
 public:
  virtual Fr_Hw* GetHardware(Fr_Hwp_UpCall UpCall, int Context, uint32 HwId) = 0;
};

// Provider id 0: the virtual cluster.
extern Fr_HwProvider* Fr_Virtual_HwProviderPtr;
// The table holds addresses of provider pointers, so it can be constant while the provider itself
// is read at lookup. A further provider needs a larger array bound.
extern Fr_HwProvider* const* const Fr_HwProviders[1];

Fr_HwProvider* Fr_GetHwProvider(uint32 ProviderID);
Fr_Hw* Fr_GetHw(Fr_Hwp_UpCall UpCall, int Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                uint32 FallbackHwId);
