// The CAN driver: the services the CAN interface and the OS task bodies call,
// and the types of its configuration.
#pragma once

#include "Can_GeneralTypes.h"
#include "Std_Types.h"

#define CAN_MODULE_ID 80u
#define CAN_VENDOR_ID 0x7FFFu
#define CAN_INSTANCE_ID 0u
#define CAN_SW_MAJOR_VERSION 1u
#define CAN_SW_MINOR_VERSION 0u
#define CAN_SW_PATCH_VERSION 38u

// Service ids for the development error tracer.
#define CAN_SID_INIT 0u
#define CAN_SID_MAINFUNCTION_WRITE 1u
#define CAN_SID_INIT_CONTROLLER 2u
#define CAN_SID_SET_CONTROLLER_MODE 3u
#define CAN_SID_DISABLE_CONTROLLER_INTERRUPTS 4u
#define CAN_SID_ENABLE_CONTROLLER_INTERRUPTS 5u
#define CAN_SID_WRITE 6u
#define CAN_SID_GET_VERSION_INFO 7u
#define CAN_SID_MAINFUNCTION_READ 8u
#define CAN_SID_MAINFUNCTION_BUSOFF 9u
#define CAN_SID_MAINFUNCTION_WAKEUP 10u
#define CAN_SID_CHECK_WAKEUP 11u
#define CAN_SID_MAINFUNCTION_MODE 12u
#define CAN_SID_CHANGE_BAUDRATE 13u
#define CAN_SID_CHECK_BAUDRATE 14u
#define CAN_SID_SET_BAUDRATE 15u

// Development errors.
#define CAN_E_PARAM_POINTER 1u
#define CAN_E_PARAM_HANDLE 2u
#define CAN_E_PARAM_DLC 3u
#define CAN_E_PARAM_CONTROLLER 4u
#define CAN_E_UNINIT 5u
#define CAN_E_TRANSITION 6u
#define CAN_E_DATALOST 7u
#define CAN_E_PARAM_BAUDRATE 8u

// Chosen per controller and separately for bus-off, receive, transmit and wake-up. Polled work
// belongs to the cyclic main functions, interrupt work to Os_Entry_Can_IrqHandler.
typedef uint8 Can_Mode;
#define CAN_POLLING 0u
#define CAN_INTERRUPT 1u

typedef uint8 Can_DriverStatus;
#define CAN_UNINIT 0u
#define CAN_READY 1u

typedef uint8 IcomConfigIdType;

// ---- Hardware configuration (what a controller is configured with) ---------

typedef uint8 Can_Hwp_CanRxType;
#define CAN_HWP_RXTYPE_BASIC 0u
#define CAN_HWP_RXTYPE_FULL 1u

typedef uint8 Can_Hwp_CanIdType;
#define CAN_HWP_IDTYPE_STANDARD 0u
#define CAN_HWP_IDTYPE_EXTENDED 1u
#define CAN_HWP_IDTYPE_MIXED 2u

typedef struct {
  Can_HwHandleType handle;
  Can_Hwp_CanRxType rxType;
  Can_Hwp_CanIdType idType;
  uint32 rxId;
  uint32 rxFilterMask;
} Can_Hwp_RxHwObject;

typedef struct {
  Can_HwHandleType handle;
} Can_Hwp_TxHwObject;

// What one controller's hardware is set up with. The object arrays are only pointed to, so they
// must live as long as the configuration, and each count must match its array.
typedef struct {
  boolean txCancelLowerPriorityEnabled;
  boolean txCancelEqualPriorityEnabled;
  const Can_Hwp_RxHwObject* rxHwObjects;
  uint32 numRxHwObjects;
  const Can_Hwp_TxHwObject* txHwObjects;
  uint32 numTxHwObjects;
} Can_Hwp_ChannelConfig;

// ---- Driver configuration ---------------------------------------------------

typedef struct {
  uint16 Baudrate;  // kbit/s
  // The number by which Can_SetBaudrate selects an entry, as opposed to the rate in kbit/s that
  // Can_ChangeBaudrate and Can_CheckBaudrate take.
  uint16 BaudrateConfigId;
  // The segments are in time quanta, and a CAN bit adds one quantum for synchronisation. Segments
  // of 5, 6 and 4 make 16 quanta with the sample point after 12, at 75 %; 500 kbit/s then needs 8
  // million quanta per second.
  uint8 PropSeg;
  uint8 Seg1;
  uint8 Seg2;
  uint8 SyncJumpWidth;
} Can_ControllerBaudrateConfigType;

typedef struct {
  Can_IdType ControllerId;
  boolean WakeupSupport;
  Can_Mode BusoffProcessing;
  Can_Mode RxProcessing;
  Can_Mode TxProcessing;
  Can_Mode WakeupProcessing;
  uint32 EcuMwakeupSourceId;
  // Must be less than BaudrateConfigCount: with 2 entries, 0 or 1.
  uint32 DefaultBaudrateRefId;  // index into BaudrateConfigs
  uint32 BaudrateConfigCount;
  const Can_ControllerBaudrateConfigType* BaudrateConfigs;
  uint32 hwId;
  uint32 providerId;
  uint32 fallbackHwId;
  uint32 fallbackProviderId;
  const Can_Hwp_ChannelConfig* HwpConfig;
} Can_ControllerConfigType;

// Looks at a received frame before the upper layer does; by the AUTOSAR rule, FALSE ends the
// processing of that frame.
typedef boolean (*Can_LPduReceiveCalloutType)(uint8 hrh, Can_IdType id, uint8 dlc, const uint8* data);

typedef struct {
  const Can_ControllerConfigType* Controllers;
  uint32 ControllerCount;
  // Leads from a handle to the index in Controllers. Entries 0, 0, 1 with a length of 3 put object
  // 2 on controller 1, and handles from 3 on are out of range.
  const uint16* RxObjectIdToControllerIndex;  // by hardware object handle
  uint16 RxObjectIdToControllerIndexLength;
  const uint16* TxObjectIdToControllerIndex;
  uint16 TxObjectIdToControllerIndexLength;
  Can_LPduReceiveCalloutType CanLPduReceiveCalloutFunction;
} Can_ConfigType;

extern "C" {
// This ECU's configuration (config/can).
extern const Can_ConfigType Can_ConfigData;

void Can_Init(const Can_ConfigType* Config);
void Can_InitController(uint8 Controller, const Can_ControllerBaudrateConfigType* Config);
Can_ReturnType Can_SetControllerMode(uint8 Controller, Can_StateTransitionType Transition);
void Can_DisableControllerInterrupts(uint8 Controller);
void Can_EnableControllerInterrupts(uint8 Controller);
// Takes no controller number: Hth is a transmit handle, and TxObjectIdToControllerIndex leads from
// it to the controller.
Can_ReturnType Can_Write(Can_HwHandleType Hth, const Can_PduType* PduInfo);
Std_ReturnType Can_ChangeBaudrate(uint8 Controller, uint16 Baudrate);
Std_ReturnType Can_CheckBaudrate(uint8 Controller, uint16 Baudrate);
Std_ReturnType Can_SetBaudrate(uint8 Controller, uint16 BaudRateConfigID);
Std_ReturnType Can_SetIcomConfiguration(uint8 Controller, IcomConfigIdType ConfigurationId);

// Cyclic work, called from the OS task bodies.
void Can_MainFunction_BusOff(void);
void Can_MainFunction_Write(void);
void Can_MainFunction_Read(void);
void Can_MainFunction_Wakeup(void);
void Can_MainFunction_Mode(void);

// The driver's interrupt entry: the interrupt-processed work of every
// controller. No vector is raised for it in this system.
void Os_Entry_Can_IrqHandler(void);
}
