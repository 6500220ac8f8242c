// Controller, PDU channel, transceiver, wake-up and baud-rate services.
#include <functional>

#include "CanIfTest.h"

using comfake::CallsOf;
using comfake::Dets;
using comfake::Names;

namespace {

using ControllerTest = CanIfTest;

// Drives the CAN interface's controller-level services through the CanIfTest fixture and checks
// results, reported development errors and the calls that reach the faked driver and upper layers.
// Tests often call comfake::Reset() between preparing and acting, so that later expectations see
// only the step under test. Several write module variables such as CanIf_Init_Flag or
// CanIf_ControllerState_0 directly, to reach a state without the side effects of the services.
// Transitions() lists the transitions requested from the driver in call order, and ModeOf() reads
// the mode the module has stored.
std::vector<uint32_t> Transitions() {
  std::vector<uint32_t> out;
  for (const auto& c : CallsOf("Can_SetControllerMode")) out.push_back(c.arg);
  return out;
}

// Starts from 0xFF so that a call returning E_OK without writing the mode is noticed by the
// caller's comparison. EXPECT is used because googletest's ASSERT macros cannot be used in a
// function that returns a value.
CanIf_ControllerModeType ModeOf(uint8 c) {
  CanIf_ControllerModeType m = 0xFF;
  EXPECT_EQ(CanIf_GetControllerMode(c, &m), E_OK);
  return m;
}

// One mode request can need two driver transitions: a started controller is stopped before it
// sleeps, and a sleeping one is woken before it starts.
TEST_F(ControllerTest, SleepAndWakeGoThroughStopAndWakeup) {
  Online(0);
  ASSERT_EQ(CanIf_SetControllerMode(0, CANIF_CS_SLEEP), E_OK);
  EXPECT_EQ(Transitions(), (std::vector<uint32_t>{CAN_T_STOP, CAN_T_SLEEP}));
  EXPECT_EQ(ModeOf(0), CANIF_CS_SLEEP);

  // A frame stored while its group waited is gone after the start.
  std::vector<uint8> data(8, 1);
  PduInfoType info{data.data(), 8};
  // The mode is forced to started only while the two frames are sent, because a real start through
  // CanIf_SetControllerMode would already clear the state this test wants to leave behind.
  CanIf_ControllerState_0[0].DeviceMode = CANIF_CS_STARTED;
  ASSERT_EQ(CanIf_Transmit(0, &info), E_OK);
  // PDU 0 occupies the hardware object, so PDU 1 has to wait in its transmit buffer.
  ASSERT_EQ(CanIf_Transmit(1, &info), E_OK);
  CanIf_ControllerState_0[0].DeviceMode = CANIF_CS_SLEEP;
  // Set by hand so that the return to CANIF_NO_NOTIFICATION after the start is a visible change.
  CanIf_TxConf_State[0] = CANIF_TX_RX_NOTIFICATION;
  comfake::Reset();
  ASSERT_EQ(CanIf_SetControllerMode(0, CANIF_CS_STARTED), E_OK);
  EXPECT_EQ(Transitions(), (std::vector<uint32_t>{CAN_T_WAKEUP, CAN_T_START}));
  EXPECT_EQ(CanIf_GetTxConfirmationState(0), CANIF_NO_NOTIFICATION);
  EXPECT_FALSE(CanIf_TxBufferAllocated_0[1]);
  comfake::Reset();
  // A confirmation normally sends the next stored frame; no Can_Write here shows that the stale
  // PDU 1 is not sent after the wake-up.
  CanIf_TxConfirmation(0);
  EXPECT_TRUE(CallsOf("Can_Write").empty());
}

TEST_F(ControllerTest, RefusedModeRequests) {
  // An unusable mode on a valid controller is refused without a development error, whereas
  // controller 3, one past the last, is reported.
  EXPECT_EQ(CanIf_SetControllerMode(0, 4), E_NOT_OK);
  EXPECT_EQ(CanIf_SetControllerMode(0, CANIF_CS_UNINIT), E_NOT_OK);
  EXPECT_TRUE(Dets().empty());
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(CanIf_SetControllerMode(3, CANIF_CS_STARTED), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_SET_CONTROLLER_MODE, CANIF_E_PARAM_CONTROLLERID));

  // A driver refusal of the stop before sleep leaves the mode.
  Online(1);
  // The refusal hits the first of the two steps, so the sequence must end there: CAN_T_SLEEP is
  // not requested and the stored mode stays started.
  comfake::SetResult("Can_SetControllerMode", CAN_NOT_OK);
  EXPECT_EQ(CanIf_SetControllerMode(1, CANIF_CS_SLEEP), E_NOT_OK);
  EXPECT_EQ(Transitions(), std::vector<uint32_t>{CAN_T_STOP});
  EXPECT_EQ(ModeOf(1), CANIF_CS_STARTED);
}

TEST_F(ControllerTest, PduModeFollowsTheTransitionTable) {
  const uint8 OFF = CANIF_GET_OFFLINE, RX = CANIF_GET_RX_ONLINE, TX = CANIF_GET_TX_ONLINE,
              ON = CANIF_GET_ONLINE, OA = CANIF_GET_OFFLINE_ACTIVE, OARX = CANIF_GET_OFFLINE_ACTIVE_RX_ONLINE;
  // Receive and transmit sides change independently, and offline-active is a state of the transmit
  // side. Setting transmit offline therefore turns OARX into RX, keeping reception, but turns OA
  // into OFF.
  struct Case {
    uint8 from;
    CanIf_PduSetModeType request;
    uint8 to;
  } cases[] = {
      {ON, CANIF_SET_TX_OFFLINE, RX},     {OFF, CANIF_SET_TX_OFFLINE, OFF},
      {OARX, CANIF_SET_TX_OFFLINE, RX},   {OA, CANIF_SET_TX_OFFLINE, OFF},
      {ON, CANIF_SET_RX_OFFLINE, TX},     {OARX, CANIF_SET_RX_OFFLINE, OA},
      {TX, CANIF_SET_RX_ONLINE, ON},      {OA, CANIF_SET_RX_ONLINE, OARX},
      {RX, CANIF_SET_TX_ONLINE, ON},      {OA, CANIF_SET_TX_ONLINE, TX},
      {ON, CANIF_SET_TX_OFFLINE_ACTIVE, OARX}, {TX, CANIF_SET_TX_OFFLINE_ACTIVE, OA},
      {OARX, CANIF_SET_OFFLINE, OFF},     {RX, CANIF_SET_ONLINE, ON},
  };
  for (const auto& c : cases) {
    // Writing the start mode directly keeps each row independent of the rows before it.
    CanIf_ControllerState_0[1].ChannelMode = c.from;
    EXPECT_EQ(CanIf_SetPduMode(1, c.request), E_OK);
    CanIf_PduGetModeType mode = 0xFF;
    ASSERT_EQ(CanIf_GetPduMode(1, &mode), E_OK);
    EXPECT_EQ(mode, c.to) << int(c.from) << " by " << int(c.request);
  }
  EXPECT_TRUE(Dets().empty());
  EXPECT_EQ(CanIf_SetPduMode(1, 7), E_NOT_OK);
  EXPECT_TRUE(Dets().empty());
  EXPECT_EQ(CanIf_SetPduMode(3, CANIF_SET_ONLINE), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_SET_PDU_MODE, CANIF_E_PARAM_CONTROLLER));
}

TEST_F(ControllerTest, ControllerServicesCheckInitialisationThenTheController) {
  // Each service with a call on controller c; its refusal shows in the result
  // where it has one.
  struct Service {
    uint8 sid;
    // The services differ in the error they report for a bad controller, so each row names its
    // own.
    uint8 rangeError;
    // Rows for services without a result return true unconditionally; for them only the
    // development errors and the recorded calls show the refusal.
    std::function<bool(uint8)> refused;
  };
  CanIf_ControllerModeType mode;
  CanIf_PduGetModeType pduMode;
  const Service services[] = {
      {CANIF_SID_SET_CONTROLLER_MODE, CANIF_E_PARAM_CONTROLLERID,
       [](uint8 c) { return CanIf_SetControllerMode(c, CANIF_CS_STARTED) == E_NOT_OK; }},
      {CANIF_SID_GET_CONTROLLER_MODE, CANIF_E_PARAM_CONTROLLERID,
       [&](uint8 c) { return CanIf_GetControllerMode(c, &mode) == E_NOT_OK; }},
      {CANIF_SID_SET_PDU_MODE, CANIF_E_PARAM_CONTROLLER,
       [](uint8 c) { return CanIf_SetPduMode(c, CANIF_SET_ONLINE) == E_NOT_OK; }},
      {CANIF_SID_GET_PDU_MODE, CANIF_E_PARAM_CONTROLLERID,
       [&](uint8 c) { return CanIf_GetPduMode(c, &pduMode) == E_NOT_OK; }},
      {CANIF_SID_CONTROLLER_BUSOFF, CANIF_E_PARAM_CONTROLLER,
       [](uint8 c) { CanIf_ControllerBusOff(c); return true; }},
      {CANIF_SID_CONTROLLER_MODE_INDICATION, CANIF_E_PARAM_CONTROLLER,
       [](uint8 c) { CanIf_ControllerModeIndication(c, CANIF_CS_STOPPED); return true; }},
      {CANIF_SID_GET_TX_CONFIRMATION_STATE, CANIF_E_PARAM_CONTROLLERID,
       [](uint8 c) { return CanIf_GetTxConfirmationState(c) == CANIF_NO_NOTIFICATION; }},
      {CANIF_SID_CHECK_BAUDRATE, CANIF_E_PARAM_CONTROLLERID,
       [](uint8 c) { return CanIf_CheckBaudrate(c, 500) == E_NOT_OK; }},
  };
  for (const Service& s : services) {
    SCOPED_TRACE(int(s.sid));
    comfake::Reset();
    CanIf_Init_Flag = FALSE;
    // Controller 0 is valid, so only the missing initialisation can cause this refusal; the second
    // half uses the first index past the range with the flag set.
    EXPECT_TRUE(s.refused(0));
    EXPECT_EQ(Dets(), CanIfDets(s.sid, CANIF_E_UNINIT));
    comfake::Reset();
    CanIf_Init_Flag = TRUE;
    EXPECT_TRUE(s.refused(CANIF_CFG_NUM_CONTROLLERS));
    EXPECT_EQ(Dets(), CanIfDets(s.sid, s.rangeError));
    EXPECT_TRUE(Names().empty()) << "nothing reaches the driver or the upper layers";
  }
}

TEST_F(ControllerTest, BaudRateReachesTheDriverOnlyWhenItFits) {
  CanIf_Init_Flag = FALSE;
  EXPECT_EQ(CanIf_ChangeBaudrate(0, 500), E_OK);  // no initialisation needed
  EXPECT_EQ(CanIf_CheckBaudrate(0, 500), E_NOT_OK);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_CHECK_BAUDRATE, CANIF_E_UNINIT));
  CanIf_Init_Flag = TRUE;
  EXPECT_EQ(CanIf_CheckBaudrate(2, 250), E_OK);
  // 0x101F4 would reach the driver as 500 if it were cut to 16 bits.
  EXPECT_EQ(CanIf_CheckBaudrate(0, 0x101F4), E_NOT_OK);
  EXPECT_EQ(CanIf_ChangeBaudrate(0, 0x101F4), E_NOT_OK);
  EXPECT_EQ(CanIf_ChangeBaudrate(3, 500), E_NOT_OK);
  const auto calls = comfake::Calls();
  // Six requests were made and two arrive: one check came before initialisation, two carried
  // 0x101F4 and one named controller 3.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].fn, "Can_ChangeBaudrate");
  EXPECT_EQ(calls[0].arg, 500u);
  EXPECT_EQ(calls[1].fn, "Can_CheckBaudrate");
  EXPECT_EQ(calls[1].id, 2u);
  EXPECT_EQ(calls[1].arg, 250u);
}

TEST_F(ControllerTest, TransceiverServicesCheckIdAndMode) {
  CanTrcv_TrcvModeType mode;
  struct Case {
    const char* what;
    Std_ReturnType result;
    uint8 api, error;  // error 0: none
  };
  // The services run while this array is initialised. Braced lists are evaluated left to right, so
  // the errors are reported in row order and can be matched by position below.
  const Case cases[] = {
      {"no transceiver", CanIf_SetTrcvMode(255, CANTRCV_TRCVMODE_SLEEP), CANIF_SID_SET_TRCV_MODE, 0},
      {"unknown transceiver", CanIf_SetTrcvMode(1, CANTRCV_TRCVMODE_NORMAL), CANIF_SID_SET_TRCV_MODE,
       CANIF_E_PARAM_TRCV},
      {"unknown mode", CanIf_SetTrcvMode(0, 3), CANIF_SID_SET_TRCV_MODE, CANIF_E_PARAM_TRCVMODE},
      {"null pointer", CanIf_GetTrcvMode(nullptr, 0), CANIF_SID_GET_TRCV_MODE, CANIF_E_PARAM_POINTER},
      {"unknown wake-up mode", CanIf_SetTrcvWakeupMode(0, 3), CANIF_SID_SET_TRCV_WAKEUP_MODE,
       CANIF_E_PARAM_TRCVWAKEUPMODE},
  };
  const auto dets = Dets();
  // Advances only on rows that expect an error: the first row expects none, so the second is
  // compared with dets[0].
  size_t next = 0;
  for (const auto& c : cases) {
    if (c.error == 0) {
      EXPECT_EQ(c.result, E_OK) << c.what;
      continue;
    }
    EXPECT_EQ(c.result, E_NOT_OK) << c.what;
    ASSERT_LT(next, dets.size());
    EXPECT_EQ(dets[next].error, c.error) << c.what;
    EXPECT_EQ(dets[next].api, c.api) << c.what;
    ++next;
  }
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(CanIf_SetTrcvMode(0, CANTRCV_TRCVMODE_STANDBY), E_OK);
  EXPECT_EQ(CanIf_GetTrcvMode(&mode, 0), E_OK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"CanTrcv_SetOpMode", "CanTrcv_GetOpMode"}));
  comfake::Reset();
  CanIf_TrcvModeIndication(0, CANTRCV_TRCVMODE_NORMAL);
  // Transceiver 255 stands for none, as in the first row above, so this indication is dropped and
  // only the one for transceiver 0 reaches CanSM.
  CanIf_TrcvModeIndication(255, CANTRCV_TRCVMODE_NORMAL);
  EXPECT_EQ(Names(), std::vector<std::string>{"CanSM_TransceiverModeIndication"});
}

TEST_F(ControllerTest, BusOffDropsTheControllersFramesThenTellsTheStateManager) {
  Online(2);
  std::vector<uint8> sdu(12, 0);
  PduInfoType info{sdu.data(), 12};
  // The first frame takes the hardware object, so the second is stored. Confirming the first sends
  // the stored one, which occupies the object again, and the third is stored in turn.
  ASSERT_EQ(CanIf_Transmit(64, &info), E_OK);
  ASSERT_EQ(CanIf_Transmit(64, &info), E_OK);  // stored
  CanIf_TxConfirmation(64 + 0 * 0);            // drains it
  ASSERT_EQ(CanIf_Transmit(64, &info), E_OK);  // stored again
  CanIf_TxConf_State[2] = CANIF_TX_RX_NOTIFICATION;
  comfake::Reset();
  CanIf_ControllerBusOff(2);
  // The exact list also proves that dropping the stored frame causes no Can_Write.
  EXPECT_EQ(Names(), std::vector<std::string>{"CanSM_ControllerBusOff"});
  EXPECT_EQ(comfake::Calls()[0].id, 2u);
  EXPECT_FALSE(CanIf_TxBufferAllocated_0[64]);
  // The hardware object must be released as well as the buffer, since a busy object makes new
  // frames wait.
  EXPECT_FALSE(CanIf_HTHBusyStatusFlag_a_b_0[2]);
  EXPECT_EQ(CanIf_GetTxConfirmationState(2), CANIF_NO_NOTIFICATION);
}

TEST_F(ControllerTest, ModeIndicationIsStoredAndPassedOn) {
  // No mode was requested beforehand: the indication alone updates the stored mode.
  CanIf_ControllerModeIndication(1, CANIF_CS_STARTED);
  EXPECT_EQ(ModeOf(1), CANIF_CS_STARTED);
  ASSERT_EQ(Names(), std::vector<std::string>{"CanSM_ControllerModeIndication"});
  EXPECT_EQ(comfake::Calls()[0].arg, CANIF_CS_STARTED);
  CanIf_ControllerModeIndication(3, CANIF_CS_STARTED);
  EXPECT_EQ(Dets(), CanIfDets(CANIF_SID_CONTROLLER_MODE_INDICATION, CANIF_E_PARAM_CONTROLLER));
}

TEST_F(ControllerTest, CheckWakeupNeedsASleepingController) {
  // 0x40 is not a known wake-up source, while 0x20 is known but its controller is not asleep yet,
  // hence the two different errors.
  EXPECT_EQ(CanIf_CheckWakeup(0x40), E_NOT_OK);
  EXPECT_EQ(CanIf_CheckWakeup(0x20), E_NOT_OK);
  EXPECT_EQ(Dets(), (std::vector<comfake::Det>{{60, 1, CANIF_SID_CHECK_WAKEUP, CANIF_E_PARAM_WAKEUPSOURCE},
                                               {60, 1, CANIF_SID_CHECK_WAKEUP, CANIF_E_NOT_SLEEP}}));
  ASSERT_EQ(CanIf_SetControllerMode(0, CANIF_CS_SLEEP), E_OK);
  comfake::Reset();
  EXPECT_EQ(CanIf_CheckWakeup(0x20), E_OK);
  EXPECT_EQ(Names(), std::vector<std::string>{"CanTrcv_CheckWakeup"});
  EXPECT_EQ(CanIf_WakeUp_Event[0], 1u);
  // With the controller still asleep, the transceiver's own refusal must become the result.
  comfake::SetResult("CanTrcv_CheckWakeup", E_NOT_OK);
  EXPECT_EQ(CanIf_CheckWakeup(0x20), E_NOT_OK);
}

}  // namespace
