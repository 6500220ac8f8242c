// The communication manager's passive network-management variant, on the
// tables of ComM_Cfg_Passive.cpp (channel 4 passive). The fakes and the
// fixture are those of ComM_test.cpp, whose own cases this binary filters
// out (CMakeLists.txt).
#include "ComM_test.cpp"

namespace {

constexpr NetworkHandleType kPassiveChannel = 4u;
constexpr ComM_UserHandleType kUserOfChannel4 = 6u;

class ComMPassiveTest : public ComMTest {
 protected:
  void SetUp() override {
    ComMTest::SetUp();
    ASSERT_EQ(ComM_ChanelList[kPassiveChannel].ComMNmVariant_e, PASSIVE) << "the tables of ComM_Cfg_Passive.cpp";
  }
};

// Whatever brings it up, a passive channel does not hold the network: it
// passes through the network-requested state and enters ready-sleep in the
// same main-function pass, starting network management passively once, and
// stays there until network management lets the bus sleep.
TEST_F(ComMPassiveTest, APassiveChannelEntersReadySleepInThePassThatBringsItUp) {
  struct Case {
    const char* name;
    void (*request)();
    void (*release)();
  } cases[] = {
      {"wake-up", [] { ComM_EcuM_WakeUpIndication(kPassiveChannel); }, nullptr},
      {"network start", [] { ComM_Nm_NetworkStartIndication(kPassiveChannel); }, nullptr},
      {"user request", [] { (void)ComM_RequestComMode(kUserOfChannel4, COMM_FULL_COMMUNICATION); },
       [] { (void)ComM_RequestComMode(kUserOfChannel4, COMM_NO_COMMUNICATION); }},
  };
  for (const Case& c : cases) {
    SetUp();
    ComM_CommunicationAllowed(kPassiveChannel, TRUE);
    c.request();
    Take();
    Passes(kPassiveChannel, 1);
    EXPECT_EQ(State(kPassiveChannel), COMM_FULL_COM_READY_SLEEP) << c.name;
    auto out = Take();
    EXPECT_EQ(Only(out, "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(4,2)"}) << c.name;
    EXPECT_EQ(Only(out, "Nm"), std::vector<std::string>{"Nm_PassiveStartUp(4)"}) << c.name;
    EXPECT_EQ(Only(out, "BswM"), std::vector<std::string>{"BswM_ComM_CurrentMode(4,2)"}) << c.name;

    Passes(kPassiveChannel, 1);
    EXPECT_EQ(State(kPassiveChannel), COMM_FULL_COM_READY_SLEEP) << c.name;
    EXPECT_TRUE(Take().empty()) << c.name << ": a stable channel only polls";

    if (c.release != nullptr) {
      c.release();
    }
    ComM_Nm_BusSleepMode(kPassiveChannel);
    Passes(kPassiveChannel, 1);
    EXPECT_EQ(State(kPassiveChannel), COMM_NO_COM_NO_PENDING_REQUEST) << c.name;
    out = Take();
    EXPECT_EQ(Only(out, "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(4,0)"}) << c.name;
    EXPECT_TRUE(Only(out, "Nm").empty()) << c.name << ": nothing to release";
  }
}

}  // namespace
