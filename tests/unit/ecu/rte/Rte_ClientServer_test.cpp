// The RTE's client-server calls against recording fakes of their runnables
// and of the communication manager: every trampoline hands its own
// arguments, unchanged and in order, to exactly its runnable and gives back
// the runnable's result (0 for runnables without one); the limitation calls
// keep their status copy before the communication manager decides; the
// unconnected time port writes nothing; the instance records hold the
// documented services.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "DoIP_User.h"
#include "Rte.h"
#include "Rte_ClientServer.h"
#include "Rte_ComM.h"
#include "Rte_DoIP.h"
#include "Rte_Mode.h"

namespace {

// Arguments are kept as plain integers, so that runnables with different parameter types can share
// one record type and be compared with ==.
struct Call {
  std::string runnable;
  std::vector<std::uintptr_t> args;
};
std::vector<Call> g_calls;
// Set by the test before it invokes a service; the fakes read it at the time of the call.
uint8 g_result = 0u;  // what every fake runnable answers

// Turns a pointer or a number into one integer. Pointers compare by address, so a trampoline that
// passed on a copy of the data would be noticed.
template <typename T>
std::uintptr_t Word(T v) {
  // The branch has to be chosen at compile time, because static_cast from a pointer to an integer
  // does not compile.
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(v);
  } else {
    return static_cast<std::uintptr_t>(v);
  }
}

// Records one call of a runnable and answers g_result.
struct Recorder {
  const char* name;
  template <typename... A>
  uint8 operator()(A... a) const {
    // A braced list is evaluated from left to right, so args keeps the parameter order.
    g_calls.push_back({name, {Word(a)...}});
    return g_result;
  }
};

// Distinct arguments: pointers into a pool, numbers counting up from 0x21.
uint8 g_pool[16];
// Makes the argument for position i. For parameters (pointer, number, pointer) this gives
// &g_pool[0], 0x22 and &g_pool[2], so swapped or dropped arguments change the record. The fakes
// use just the addresses, whatever type they are cast to. With 16 bytes in the pool, i must stay
// below 16 for a pointer.
template <typename T>
T Make(std::size_t i) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(&g_pool[i]);
  } else {
    return static_cast<T>(0x21u + i);
  }
}

// What went into a service and what came out, for comparison with the Call its runnable recorded.
struct Outcome {
  std::vector<std::uintptr_t> passed;
  std::uintptr_t result;
};

// Takes the parameter types from the function pointer and builds one argument for each, so a
// service of a new signature needs no test code of its own. R must not be void, because the result
// goes through Word.
template <typename R, typename... A, std::size_t... I>
Outcome InvokeWith(R (*service)(A...), std::index_sequence<I...>) {
  std::tuple<A...> args{Make<A>(I)...};
  Outcome o;
  // Notes the arguments before the service runs, from the same tuple that is then passed to it.
  std::apply([&o](auto... a) { o.passed = {Word(a)...}; }, args);
  o.result = Word(std::apply(service, args));
  return o;
}

// Supplies the positions 0 to n-1 that InvokeWith needs to number the arguments of an n-parameter
// service.
template <typename R, typename... A>
Outcome Invoke(R (*service)(A...)) {
  return InvokeWith(service, std::index_sequence_for<A...>{});
}

// The communication manager: what it was asked and the copy's value then.
struct Limit {
  int channel;  // -1: the ECU limitation
  boolean status;
};
std::vector<Limit> g_limits;
// The answer of both limitation fakes, set for each case by the test.
Std_ReturnType g_commResult = E_OK;

}  // namespace

extern "C" {
// The kind picks the matching parameter list and argument list by token pasting, so the fake has
// the signature that the service list gives the runnable.
#define FAKE_RUNNABLE(kind, service, runnable) \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind { return Recorder{#runnable} RTE_CS_ARGS_##kind; }
// The same lists generate the fakes here and the rows of kRows below. An entry added to a list
// therefore gets both, and just the row count in the test has to follow.
RTE_CS_DCM_DATA(FAKE_RUNNABLE)
RTE_CS_DCM_PERIODIC_DATA(FAKE_RUNNABLE)
RTE_CS_DCM_ROUTINE(FAKE_RUNNABLE)
#undef FAKE_RUNNABLE
#define FAKE_NVM(block, runnable)                                                          \
  void RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_##runnable RTE_CS_PARAMS_NVM_JOB { \
    Recorder{"NvMNotifyJobFinished_" #runnable} RTE_CS_ARGS_NVM_JOB;                       \
  }
RTE_CS_NVM_JOB_FINISHED(FAKE_NVM)
#undef FAKE_NVM
#define FAKE_CHECKSUM(port, runnable)                                        \
  boolean RE_kvo_SBTLwiRte_Can_Client_##runnable RTE_CS_PARAMS_COM_CALLOUT { \
    return Recorder{#runnable} RTE_CS_ARGS_COM_CALLOUT;                      \
  }
RTE_CS_CAN_CHECKSUM(FAKE_CHECKSUM)
#undef FAKE_CHECKSUM
#define FAKE_LINTP(port, runnable) \
  void runnable RTE_CS_PARAMS_LINTP { Recorder{#runnable} RTE_CS_ARGS_LINTP; }
RTE_CS_LINTP(FAKE_LINTP)
#undef FAKE_LINTP

#define FAKE_DOIP(runnable, ...) \
  Std_ReturnType runnable(__VA_ARGS__ a, const uint8* b, const uint8* c) { return Recorder{#runnable}(a, b, c); }
FAKE_DOIP(SWC_TarvoRoutingActivationAuthentication, boolean*)
FAKE_DOIP(SWC_TarvoRoutingActivationConfirmation, boolean*)
FAKE_DOIP(SWC_KestrumRoutingActivationAuthentication, boolean*)
FAKE_DOIP(SWC_KestrumRoutingActivationConfirmation, boolean*)
#undef FAKE_DOIP
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(boolean* a, const uint8* b, uint8* c) {
  return Recorder{"RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication"}(a, b, c);
}
// Written out, like the fake before it, because its last parameter is a pointer to non-const,
// while FAKE_DOIP fixes that parameter as const uint8*.
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(boolean* a, const uint8* b, uint8* c) {
  return Recorder{"RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation"}(a, b, c);
}
Std_ReturnType SWC_DoIPGetGID(uint8* a) { return Recorder{"SWC_DoIPGetGID"}(a); }
Std_ReturnType SWC_CallbackGetPowerMode(DoIP_PowerStateType* a) { return Recorder{"SWC_CallbackGetPowerMode"}(a); }
Std_ReturnType SWC_DoIPTriggerGIDSynchronization(void) { return Recorder{"SWC_DoIPTriggerGIDSynchronization"}(); }

Std_ReturnType ComM_LimitChannelToNoComMode(NetworkHandleType Channel, boolean Status) {
  g_limits.push_back({Channel, Status});
  return g_commResult;
}
Std_ReturnType ComM_LimitECUToNoComMode(boolean Status) {
  // No channel is given here, so -1 stands in its place and cannot be mistaken for a channel
  // number.
  g_limits.push_back({-1, Status});
  return g_commResult;
}
}  // extern "C"

namespace {

// Holds one service of any signature: the typed call is hidden behind invoke, which takes no
// arguments, so that all rows fit in one table.
struct Row {
  std::string service;
  std::string runnable;
  Outcome (*invoke)();
  bool voidRunnable;
};

// The lambda captures nothing and so converts to the plain function pointer in Row. The runnable
// arrives as a finished string, since some names need a prefix; the service is stringized here.
#define ROW(service, runnable, isVoid) {#service, runnable, [] { return Invoke(&service); }, isVoid}
// The comma belongs to the macro because the service lists put nothing between their entries.
#define DCM_DATA_ROW(kind, service, runnable) ROW(Rte_Call_Dcm_DataServices_##service, #runnable, false),
#define DCM_ROUTINE_ROW(kind, service, runnable) \
  ROW(Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_##service, #runnable, false),
// The prefix before the runnable must equal the one FAKE_NVM records, or the name comparison fails
// for these rows.
#define NVM_ROW(block, runnable)                                                              \
  ROW(Rte_Call_NvM_SBTLwiRte_NvM_##block##_Finished_JobFinished, "NvMNotifyJobFinished_" #runnable, true),
#define CHECKSUM_ROW(port, runnable) ROW(Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout, #runnable, false),
#define LINTP_ROW(port, runnable) ROW(Rte_Call_kvo_SBTLwiRte_LinTp_Client_RP_##port, #runnable, true),
#define DOIP_ROW(type, service, runnable) \
  ROW(Rte_Call_DoIP_CBDoIPRoutingActivation_##type##RoutingActivation_RoutingActivation##service, #runnable, false),
// The generated rows come first and the DoIP rows, written by hand, last. The order has no
// influence on the test, as each row is checked by itself.
const Row kRows[] = {
    RTE_CS_DCM_DATA(DCM_DATA_ROW) RTE_CS_DCM_PERIODIC_DATA(DCM_DATA_ROW) RTE_CS_DCM_ROUTINE(DCM_ROUTINE_ROW)
    RTE_CS_NVM_JOB_FINISHED(NVM_ROW) RTE_CS_CAN_CHECKSUM(CHECKSUM_ROW) RTE_CS_LINTP(LINTP_ROW)
    DOIP_ROW(Tarvo, Authentication, SWC_TarvoRoutingActivationAuthentication)
    DOIP_ROW(Tarvo, Confirmation, SWC_TarvoRoutingActivationConfirmation)
    DOIP_ROW(Kestrum, Authentication, SWC_KestrumRoutingActivationAuthentication)
    DOIP_ROW(Kestrum, Confirmation, SWC_KestrumRoutingActivationConfirmation)
    DOIP_ROW(ZURU, Authentication, RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication)
    DOIP_ROW(ZURU, Confirmation, RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation)
    ROW(Rte_Call_DoIP_CBGetGID_GetGID, "SWC_DoIPGetGID", false),
    ROW(Rte_Call_DoIP_CBGetPowerMode_GetPowerMode, "SWC_CallbackGetPowerMode", false),
    ROW(Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization, "SWC_DoIPTriggerGIDSynchronization",
        false)};
#undef ROW

// 0: success, 10: the Dcm's "pending", 0x86: an unconnected server.
TEST(RteClientServer, EachTrampolineHandsItsArgumentsToItsRunnableAndReturnsItsResult) {
  // 72 rows in all, nine of them the hand-written DoIP ones. The count guards against a list that
  // loses an entry, which would otherwise just test less; it must be changed along with the lists.
  EXPECT_EQ(std::size(kRows), 41u + 6u + 6u + 6u + 4u + 9u);
  // Several answers are needed, because a trampoline that returned a constant would pass with just
  // one of them.
  for (const uint8 result : {uint8{0u}, uint8{10u}, uint8{0x86u}}) {
    for (const Row& row : kRows) {
      SCOPED_TRACE(row.service + " answering " + std::to_string(result));
      g_calls.clear();
      g_result = result;
      const Outcome o = row.invoke();
      // Fatal on purpose: the next lines index the first record, which must exist.
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].runnable, row.runnable);
      EXPECT_EQ(g_calls[0].args, o.passed);
      // The fakes of void runnables compute g_result too, but cannot return it, so their services
      // must give 0 even when it is 10 or 0x86.
      EXPECT_EQ(o.result, row.voidRunnable ? 0u : result);
    }
  }
}

TEST(RteClientServer, LimitationCallsKeepTheStatusEvenWhenTheManagerRefuses) {
  struct Case {
    Std_ReturnType (*call)(boolean);
    boolean* copy;
    // The two CAN_0 users limit the same channel, 3, and the two CAN_1 users channel 4, so within
    // such a pair the status copy is what tells the calls apart.
    int channel;
  };
  const Case cases[] = {
      {Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_0_User_0_LimitChannelToNoComMode,
       &Rte_Ms_000028_Status, 3},
      {Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_0_User_1_LimitChannelToNoComMode,
       &Rte_Ms_000029_Status, 3},
      {Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_1_User_0_LimitChannelToNoComMode,
       &Rte_Ms_000030_Status, 4},
      {Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_1_User_1_LimitChannelToNoComMode,
       &Rte_Ms_000031_Status, 4},
      {Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode,
       &Rte_Ms_000032_Status, -1},
  };
  // Both answers are run with both status values, so the copy is checked as well when the manager
  // returns E_NOT_OK.
  for (const Std_ReturnType answer : {E_OK, E_NOT_OK}) {
    for (const boolean status : {TRUE, FALSE}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        g_limits.clear();
        // The copy is then set to the opposite of the status. With TRUE to be passed it starts as
        // FALSE, so finding TRUE afterwards proves that the call wrote it.
        g_commResult = answer;
        *c.copy = static_cast<boolean>(!status);
        EXPECT_EQ(c.call(status), answer);
        ASSERT_EQ(g_limits.size(), 1u);
        EXPECT_EQ(g_limits[0].channel, c.channel);
        EXPECT_EQ(g_limits[0].status, status);
        EXPECT_EQ(*c.copy, status);
      }
    }
  }
}

TEST(RteClientServer, DataWritesOfFe55AndFe56KeepTheValueAndActivateTheirWaitpoints) {
  // The activation counts are globals that other calls may have raised, so they start from zero
  // here.
  Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint = 0u;
  Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint = 0u;
  // The four bytes differ, so a truncated or reordered value would not compare equal.
  EXPECT_EQ(Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(0x78563412u), RTE_E_OK);
  EXPECT_EQ(Rte_Rx_000036_Data, 0x78563412u);
  EXPECT_EQ(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint, 1u);
  // Writing FE55 must leave the FE56 count at 0; the two writes do not share a waitpoint.
  EXPECT_EQ(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint, 0u);
  EXPECT_EQ(Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(0x12345678u), RTE_E_OK);
  EXPECT_EQ(Rte_Rx_000037_Data, 0x12345678u);
  EXPECT_EQ(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint, 1u);
}

TEST(RteClientServer, UnconnectedTimePortAnswers134AndWritesNothing) {
  StbM_TimeStampType time;
  StbM_UserDataType user;
  // Fills the outputs with nonzero patterns, a different one for each, so that even a service that
  // merely cleared them would be noticed.
  std::memset(&time, 0xA5, sizeof time);
  std::memset(&user, 0x5A, sizeof user);
  StbM_TimeStampType timeBefore = time;
  StbM_UserDataType userBefore = user;
  // 134 is 0x86, the answer of an unconnected server.
  EXPECT_EQ(Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(&time, &user), 134u);
  EXPECT_EQ(std::memcmp(&time, &timeBefore, sizeof time), 0);
  EXPECT_EQ(std::memcmp(&user, &userBefore, sizeof user), 0);
}

TEST(RteClientServer, FaultDetectionStubsGiveTheStoredValue) {
  // Checks the initial value, which holds on a repeated run in the same process because the test
  // puts 0 back at its end.
  EXPECT_EQ(RTE_DemGetFaultDetectionCounter_ValueToReturn, 0);
  RTE_DemGetFaultDetectionCounter_SetValueToReturn(-100);
  // The stubs share one stored value, so setting it once must show in each of them. Their
  // signatures have to be identical for this list to compile.
  for (auto* stub : {Rte_Call_CBFaultDetectCtr_NVM_E_REQ_FAILED_GetFaultDetectionCounter,
                     Rte_Call_CBFaultDetectCtr_NVM_E_INTEGRITY_FAILED_GetFaultDetectionCounter,
                     Rte_Call_CBFaultDetectCtr_NVM_E_WRITE_PROTECTED_GetFaultDetectionCounter}) {
    // Starts at a value other than the expected one, so -100 can come only from the stub.
    sint8 fdc = 0;
    EXPECT_EQ(stub(&fdc), E_OK);
    EXPECT_EQ(fdc, -100);
  }
  RTE_DemGetFaultDetectionCounter_SetValueToReturn(0);
}

TEST(RteClientServer, InstanceRecordsHoldTheModeSwitchServicesInTheirOrder) {
  using Switch = Std_ReturnType (*)(uint8);
  // The expected order, by index into the record's array. Users of CAN_0 with a PNC service have
  // it directly after their own, where both exist, so exchanging two neighbours already fails the
  // test.
  const Switch comm[] = {
      Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode,       Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_PNC_currentMode,
      Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_currentMode,       Rte_Switch_ComM_UM_ComMUser_CAN_0_User_1_PNC_currentMode,
      Rte_Switch_ComM_UM_ComMUser_CAN_0_User_2_PNC_currentMode,   Rte_Switch_ComM_UM_ComMUser_CAN_0_User_3_PNC_currentMode,
      Rte_Switch_ComM_UM_ComMUser_CAN_1_User_0_currentMode,       Rte_Switch_ComM_UM_ComMUser_CAN_1_User_1_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_0_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_1_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ComMChannel_2_HelloWorld_currentMode,
      Rte_Switch_ComM_UM_ComMUser_ETH_NVLAN_currentMode,          Rte_Switch_ComM_UM_ComMUser_ETH_VLAN_currentMode,
      Rte_Switch_ComM_UM_ComMUser_FR_0_User_0_currentMode,        Rte_Switch_ComM_UM_ComMUser_J1939_Can0_currentMode,
      Rte_Switch_ComM_UM_ComMUser_LIN_0_User_0_currentMode,       Rte_Switch_ComM_UM_ComMUser_ZURU_Eth_0_VLAN_User_0_currentMode,
  };
  // Stops the build when the array in the record grows or shrinks without this table, so the loop
  // below neither skips an entry nor reads past the end.
  static_assert(std::size(comm) == std::size(Rte_CDS_ComM{}.UM_ComMUser_CAN_0_User_0));
  for (std::size_t i = 0u; i < std::size(comm); ++i) {
    // The array member bears the name of the first user but holds the services of all users in the
    // table.
    EXPECT_EQ(Rte_Inst_ComM.UM_ComMUser_CAN_0_User_0[i].Switch_currentMode, comm[i]) << i;
  }
  EXPECT_EQ(Rte_Inst_WdgM.mode_WdgMSupervisedEntity_Bsw.Switch_currentMode,
            &Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode);
  EXPECT_EQ(Rte_Inst_WdgM.mode_WdgMSupervisedEntity_Bsw.SwitchAck_currentMode,
            &Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode);
  EXPECT_EQ(Rte_Self_CPT_ComM, &Rte_Inst_ComM);
  EXPECT_EQ(Rte_Self_CPT_WdgM, &Rte_Inst_WdgM);

  // Starts at 2 for the ComM and WdgM records just checked, which are not counted by the macro
  // below.
  std::size_t records = 2u;
// The record is named after the component and the self pointer after its prototype, so both names
// are needed for each entry.
#define COUNT_INSTANCE(component, prototype) \
  ++records;                                 \
  EXPECT_EQ(Rte_Self_##prototype, &Rte_Inst_##component);
  // Has to contribute 41 records for the total of 43; an added or removed instance needs that
  // number changed.
  RTE_CS_DUMMY_INSTANCES(COUNT_INSTANCE)
#undef COUNT_INSTANCE
  EXPECT_EQ(records, 43u);
}

}  // namespace
