// The project's start-up steps and its 10 ms integration step.
#include "BswM.h"
#include "CanTSyn.h"
#include "Com.h"
#include "ComM.h"
#include "Dem.h"
#include "Dio.h"
#include "J1939Rm.h"
#include "LinSM.h"
#include "Port.h"
#include "StbM.h"
#include "TestLayer.h"
#include "kvo_QvdStartup.h"

extern "C" {

// Counts the runs of NORVA_ComM_ModeChange. It is advanced at the end of a run, so the first run
// sees 0, the second sees 1, and these two values pick the mode requests.
uint32 ComM_CyclicTask_u32 = 0u;
ComM_ModeType ComM_Mode_0 = COMM_NO_COMMUNICATION;
// Latch for the LIN schedule request: set with the first request and not cleared here, so a later
// loss and return of full communication does not request the schedule again.
boolean IpduGroup_Activated = FALSE;
// Set only when the communication manager accepts the J1939 mode request; a refused request is
// tried again in the next run.
boolean IpduGroup_Activated1 = FALSE;
Std_ReturnType returnvalue = E_OK;
uint8 IpduGroup_Activated2 = 0u;

}  // extern "C"

namespace {

constexpr Dio_ChannelType kEthTrcvResetChannel = 64u;
constexpr Port_PinModeType kEthTrcvPinMode = 3u;
constexpr Port_PinType kEthTrcvPins[] = {73u, 74u, 76u, 77u, 83u, 84u, 85u, 86u};
// The last four of kEthTrcvPins; they get a direction as well as the pin mode, while 73, 74, 76
// and 77 get the mode alone.
constexpr Port_PinType kEthTrcvInputPins[] = {83u, 84u, 85u, 86u};

// I-PDU groups started with the communication stack, in the order they are set.
constexpr Com_IpduGroupIdType kStartGroups[] = {59u, 60u, 61u, 62u, 63u, 64u, 0u,
                                                1u,  67u, 68u, 69u, 70u, 57u, 58u};

constexpr BswM_UserType kModeUser = 2u;
constexpr ComM_UserHandleType kLinUser = 15u;
constexpr ComM_UserHandleType kJ1939User = 14u;
constexpr NetworkHandleType kLinChannel = 9u;
constexpr LinIf_SchHandleType kLinSchedule = 8u;
constexpr NetworkHandleType kJ1939Channel = 8u;
constexpr uint8 kJ1939Node = 0u;

}  // namespace

extern "C" {

void kvo_QvdStartup_InitSystemTimer(void) {}

void kvo_QvdStartup_ActivatePeripherals(void) {}

void CustRH850Lan8700EthTrcvCfg_Setup(void) {
  Dio_WriteChannel(kEthTrcvResetChannel, STD_LOW);
  Dio_WriteChannel(kEthTrcvResetChannel, STD_HIGH);
  for (const Port_PinType pin : kEthTrcvPins) {
    Port_SetPinMode(pin, kEthTrcvPinMode);
  }
  for (const Port_PinType pin : kEthTrcvInputPins) {
    Port_SetPinDirection(pin, PORT_PIN_IN);
  }
}

void NORVA_StackInit(void) {
  Dio_WriteChannel(51u, STD_HIGH);
  Dio_WriteChannel(63u, STD_LOW);
  Dio_WriteChannel(58u, STD_HIGH);
  Dio_WriteChannel(119u, STD_LOW);
}

void kvo_QvdStartup_InitComstack(void) {
  NORVA_StackInit();
  // The vector is shared with the mode manager, so it is emptied first; a bit left set would start
  // its group along with those in kStartGroups.
  Com_ClearIpduGroupVector(BswM_IPduGrpVctr_au8);
  for (const Com_IpduGroupIdType group : kStartGroups) {
    Com_SetIpduGroup(BswM_IPduGrpVctr_au8, group, TRUE);
  }
  SBTLwiRte_StartAllIpduGroups(BswM_IPduGrpVctr_au8);
  // Applies the whole vector at once, so it must follow the loop: groups whose bit is set are
  // started, and those whose bit is clear are stopped.
  Com_IpduGroupControl(BswM_IPduGrpVctr_au8, TRUE);
  (void)Dem_SetOperationCycleState(0u, 0u);
}

void kvo_Ots_Init(const kvo_Ots_ConfigType* config_pcst) { (void)config_pcst; }

void kvo_timeSyn_startup_Setup(void) {
  CanTSyn_SetTransmissionMode(0u, CANTSYN_TX_ON);
  const StbM_TimeStampType zero = {};
  const StbM_UserDataType noUserData = {};
  (void)StbM_SetGlobalTime(0u, &zero, &noUserData);
}

void qx_tim_InitECLK(void) {}
void qx_tim_InitTimerUnit(void) {}
void qx_tim_Init(void) {
  qx_tim_InitECLK();
  qx_tim_InitTimerUnit();
}

void NORVA_ComM_ModeChange(void) {
  if (ComM_CyclicTask_u32 == 0u) {
    BswM_RequestMode(kModeUser, 0u);
  } else if (ComM_CyclicTask_u32 == 1u) {
    BswM_RequestMode(kModeUser, 1u);
  }

  // Preset so that a query that fails without writing a mode reads as no communication and
  // requests no LIN schedule.
  ComM_ModeType mode = COMM_NO_COMMUNICATION;
  (void)ComM_GetCurrentComMode(kLinUser, &mode);
  if ((mode == COMM_FULL_COMMUNICATION) && (IpduGroup_Activated == FALSE)) {
    (void)LinSM_ScheduleRequest(kLinChannel, kLinSchedule);
    IpduGroup_Activated = TRUE;
  }

  (void)ComM_GetCurrentComMode(kJ1939User, &ComM_Mode_0);
  // Skipped entirely if the user already has full communication; otherwise runs every 10 ms until
  // the mode request returns E_OK.
  if ((ComM_Mode_0 != COMM_FULL_COMMUNICATION) && (IpduGroup_Activated1 == FALSE)) {
    if (ComM_RequestComMode(kJ1939User, COMM_FULL_COMMUNICATION) == E_OK) {
      IpduGroup_Activated1 = TRUE;
      ComM_CommunicationAllowed(kJ1939Channel, TRUE);
    }
    returnvalue = J1939Rm_SetState(kJ1939Channel, kJ1939Node, J1939RM_STATE_ONLINE);
  }

  ++IpduGroup_Activated2;
  ++ComM_CyclicTask_u32;
}

}  // extern "C"
