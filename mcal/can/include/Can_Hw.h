// The CAN driver's view of its controllers: the abstract hardware, its
// up-calls into the driver, and the providers that deliver it.
#pragma once

#include "Can.h"
#include "MCAL_HwProvider.h"

typedef struct {
  boolean injected;   // the frame came from a tool action
  boolean txConfirm;  // a transmit confirmation is wanted
  PduIdType swPduHandle;
  Can_IdType id;  // bit 31: extended identifier
  uint8 length;
  uint8 data[8];
} Can_Hwp_Frame;

// Up-call events; the first three double as the controller states.
typedef enum {
  CAN_HWP_EVENT_RUNNING = 0,
  CAN_HWP_EVENT_STOPPED = 1,
  CAN_HWP_EVENT_SLEEPING = 2,
  CAN_HWP_EVENT_TX_CANCELLED = 3,
  CAN_HWP_EVENT_TX_COMPLETED = 4,
  CAN_HWP_EVENT_RX = 5,
  CAN_HWP_EVENT_DATALOST = 6,
  CAN_HWP_EVENT_WAKEUP = 7,
  CAN_HWP_EVENT_BUSOFF = 8
} Can_Hwp_Event;

typedef struct {
  uint16 baudrate;  // kbit/s
  uint8 propagationDelay;
  uint8 phaseSegment1;
  uint8 phaseSegment2;
  uint8 syncJumpWidth;
} Can_Hwp_BaudrateConfig;

// Context first: the controller's index in the driver's configuration. A
// state, WAKEUP or BUSOFF up-call carries handle 0 and a frame nobody reads.
typedef void (*Can_Hwp_UpCall)(uint32 context, Can_Hwp_Event event, Can_HwHandleType handle, Can_Hwp_Frame* frame);

class Can_Hw {
 public:
  Can_Hw(Can_Hwp_UpCall upCall, uint32 context) : m_UpCall(upCall), m_UpCallContext(context) {}
  virtual ~Can_Hw() = default;
  Can_Hw(const Can_Hw&) = delete;
  Can_Hw& operator=(const Can_Hw&) = delete;

  virtual void Configure(const Can_Hwp_ChannelConfig* config) = 0;
  virtual void SetBaudrate(const Can_Hwp_BaudrateConfig* baudrate) = 0;
  // Requests; completion is the up-call of the new state.
  virtual void Start() = 0;
  virtual void Sleep() = 0;
  virtual void Stop() = 0;
  // Queues a frame in a transmit object; completion is TX_COMPLETED or
  // TX_CANCELLED.
  virtual Can_ReturnType Write(Can_HwHandleType handle, Can_Hwp_Frame* frame) = 0;
  virtual bool CausedWakeup() = 0;
  virtual Can_Hwp_Event State() = 0;
  virtual void ForceBusOff() = 0;
  virtual void ForceWakeup() = 0;
  // Holds (false) or releases transmission.
  virtual void EnableTransmitProcessing(bool) {}
  // Called by the driver after it has reported a write (its "Write" event):
  // hardware that completes frames in the writer's time does it here, so
  // that a frame is reported written before it is reported sent.
  virtual void HandOn() {}

  const char* Name() const { return m_Name; }

 protected:
  const char* m_Name = "?";
  uint32 m_HwId = 0;
  Can_Hwp_UpCall m_UpCall;
  uint32 m_UpCallContext;
};

class Can_HwProvider : public MCAL_HwProvider {
 public:
  virtual Can_Hw* GetHardware(Can_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) = 0;
};

// Provider id 0: the virtual controllers.
extern Can_HwProvider* Can_Virtual_HwProviderPtr;
extern Can_HwProvider* const* const Can_HwProviders[1];

Can_HwProvider* Can_GetHwProvider(uint32 ProviderID);
Can_Hw* Can_GetHw(Can_Hwp_UpCall UpCall, uint32 Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId);
