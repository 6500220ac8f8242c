// The function inhibition manager: the masks on the status byte, the links of
// this ECU's table, the two-bank recomputation and the development errors.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <tuple>
#include <vector>

#include "Dem.h"
#include "Det.h"
#include "FiM.h"
#include "FiM_Cfg.h"
#include "Os.h"

extern "C" {
extern boolean FiM_StatusInitialized_b;
extern boolean FiM_DemInitStatus_b;
}

namespace {

std::array<Dem_UdsStatusByteType, 96> g_status;
std::array<bool, 96> g_unreadable;
std::vector<Dem_EventIdType> g_queried;
std::vector<std::tuple<uint16, uint8, uint8, uint8>> g_det;
int g_lockDepth;

constexpr uint8 kNotTestedThisCycle = 0x50u;  // status byte after init

}  // namespace

extern "C" {
Std_ReturnType Dem_GetEventStatus(Dem_EventIdType EventId, Dem_UdsStatusByteType* EventStatusExtended) {
  EXPECT_EQ(g_lockDepth, 0) << "the Dem is asked under the lock";
  g_queried.push_back(EventId);
  if (EventId >= g_status.size()) {
    ADD_FAILURE() << "event " << EventId << " asked";
    return E_NOT_OK;
  }
  *EventStatusExtended = g_status[EventId];
  return g_unreadable[EventId] ? E_NOT_OK : E_OK;
}
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
}

namespace {

using Det = std::tuple<uint16, uint8, uint8, uint8>;
Det FimError(uint8 service, uint8 error) { return {FIM_MODULE_ID, FIM_INSTANCE_ID, service, error}; }

class FiMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module initialises once per run; each test starts it afresh.
    FiM_StatusInitialized_b = FALSE;
    FiM_DemInitStatus_b = FALSE;
    g_status.fill(kNotTestedThisCycle);
    g_unreadable.fill(false);
    g_queried.clear();
    g_det.clear();
    g_lockDepth = 0;
  }
  void TearDown() override { EXPECT_EQ(g_lockDepth, 0); }

  static void Start(const FiM_ConfigType* cfg = nullptr) {
    FiM_Init(cfg);
    FiM_DemInit();
  }

  // Permission of fid, or nothing when the query was refused.
  static std::optional<bool> Permitted(FiM_FunctionIdType fid) {
    boolean p = 0xAAu;
    if (FiM_GetFunctionPermission(fid, &p) != E_OK) {
      EXPECT_EQ(p, 0xAAu) << "refused query wrote its output";
      return std::nullopt;
    }
    return p == TRUE;
  }
};

// One link, event 1 to function 1, with the mask under test.
struct OneLink {
  explicit OneLink(FiM_InhibitionMaskType m) : mask{m} {
    for (std::size_t e = 2; e < offsets.size(); ++e) offsets[e] = 1u;
    cfg = {offsets.data(), &fid, &mask};
  }
  std::array<uint32, FIM_CFG_OFFSET_ROWS> offsets{};
  FiM_FunctionIdType fid = 1u;
  FiM_InhibitionMaskType mask;
  FiM_ConfigType cfg{};
};

TEST_F(FiMTest, MasksOnTheStatusByte) {
  // Status bytes: bit 0 test failed, bit 6 test not completed this cycle;
  // the other bits never matter.
  constexpr uint8 kPassed = 0x00u, kFailed = 0x01u, kNotTested = 0x40u, kFailedNotTested = 0x41u;
  constexpr uint8 kOtherBits = 0xBEu;  // every bit but 0 and 6
  struct Case {
    FiM_InhibitionMaskType mask;
    std::array<bool, 4> inhibits;  // for passed, failed, not tested, failed not tested
  };
  const Case cases[] = {
      {FIM_LAST_FAILED, {false, true, false, true}},
      {FIM_NOT_TESTED, {false, false, true, true}},
      {FIM_TESTED, {true, true, false, false}},
      {FIM_TESTED_AND_FAILED, {false, true, false, false}},
      {FIM_FAILED_OR_NOT_TESTED, {false, true, true, true}},
      {0u, {false, false, false, false}},
      {6u, {false, false, false, false}},
      {0xFFu, {false, false, false, false}},
  };
  const uint8 statuses[] = {kPassed, kFailed, kNotTested, kFailedNotTested};
  for (const Case& c : cases) {
    for (std::size_t s = 0; s < 4; ++s) {
      for (const uint8 extra : {uint8{0u}, kOtherBits}) {
        SetUp();
        OneLink link(c.mask);
        g_status[1] = statuses[s] | extra;
        Start(&link.cfg);
        EXPECT_EQ(Permitted(1), !c.inhibits[s])
            << "mask " << int(c.mask) << " status 0x" << std::hex << int(g_status[1]);
        EXPECT_EQ(Permitted(2), true);
      }
    }
  }
  EXPECT_TRUE(g_det.empty());
}

// Statuses that inhibit no function of this ECU's table: nothing tested in
// this cycle, except event 17, whose function waits for its test.
void Neutral() {
  g_status.fill(kNotTestedThisCycle);
  g_status[17] = 0x00u;
}

TEST_F(FiMTest, ThisEcusLinks) {
  // Each function with its event, a status that inhibits it and one that
  // does not (event 16's mask 3: tested, whatever the result).
  struct Case {
    Dem_EventIdType event;
    FiM_FunctionIdType fid;
    uint8 inhibiting, permitting;
  };
  const Case cases[] = {
      {15, 3, 0x01, 0x41}, {16, 4, 0x00, 0x50}, {16, 4, 0x01, 0x41}, {17, 5, 0x50, 0x01},
      {18, 6, 0x41, 0x40}, {19, 2, 0x09, 0x49}, {77, 1, 0x01, 0x00},
  };
  for (const Case& c : cases) {
    for (const bool inhibit : {true, false}) {
      SetUp();
      Neutral();
      g_status[c.event] = inhibit ? c.inhibiting : c.permitting;
      Start();
      for (FiM_FunctionIdType fid = 1; fid <= FIM_CFG_NUMBER_OF_FIDS; ++fid) {
        const bool expected = !(inhibit && fid == c.fid);
        EXPECT_EQ(Permitted(fid), expected) << "event " << c.event << " function " << fid;
      }
    }
  }
  // An event linked to nothing inhibits nothing, whatever its status.
  SetUp();
  Neutral();
  g_status[20] = g_status[76] = g_status[78] = g_status[94] = 0x01u;
  Start();
  for (FiM_FunctionIdType fid = 1; fid <= FIM_CFG_NUMBER_OF_FIDS; ++fid) EXPECT_EQ(Permitted(fid), true);
}

TEST_F(FiMTest, ChangesBecomeVisibleAtTheSwapAfterTheirEvaluation) {
  g_status.fill(0x00u);
  Start();
  ASSERT_EQ(g_queried.size(), 94u);  // events 1 to 94 at once
  EXPECT_EQ(g_queried.front(), 1u);
  EXPECT_EQ(g_queried.back(), 94u);
  EXPECT_EQ(Permitted(1), true);

  // A change just before the swap: the swap publishes the old evaluation,
  // the next call evaluates, the third publishes.
  g_status[77] = 0x01u;
  g_queried.clear();
  FiM_MainFunction();  // swap
  EXPECT_TRUE(g_queried.empty());
  EXPECT_EQ(Permitted(1), true);
  FiM_MainFunction();  // evaluation of every event in one call
  EXPECT_EQ(g_queried.size(), 94u);
  EXPECT_EQ(Permitted(1), true);
  FiM_MainFunction();  // swap
  EXPECT_EQ(Permitted(1), false);

  // A change just before an evaluation is visible after two calls; the
  // evaluation starts from a cleared bank.
  g_status[77] = 0x00u;
  FiM_MainFunction();
  EXPECT_EQ(Permitted(1), false);
  FiM_MainFunction();
  EXPECT_EQ(Permitted(1), true);
  EXPECT_TRUE(g_det.empty());
}

TEST_F(FiMTest, AnUnreadableEventContributesNothing) {
  g_status.fill(0x00u);
  g_status[77] = 0x01u;
  g_unreadable[77] = true;
  Start();
  EXPECT_EQ(Permitted(1), true);
  g_unreadable[77] = false;
  FiM_MainFunction();
  FiM_MainFunction();
  FiM_MainFunction();
  EXPECT_EQ(Permitted(1), false);
}

TEST_F(FiMTest, RefusedBeforeTheManagerAndTheDemAreReady) {
  constexpr uint8 kGet = FIM_SID_GETFUNCTIONPERMISSION;
  // Before FiM_Init every failed condition is reported, in order.
  EXPECT_EQ(Permitted(1), std::nullopt);
  EXPECT_EQ(FiM_GetFunctionPermission(0, nullptr), E_NOT_OK);
  FiM_MainFunction();
  FiM_DemInit();
  EXPECT_EQ(g_det, (std::vector<Det>{FimError(kGet, 180), FimError(kGet, 183), FimError(kGet, 180),
                                      FimError(kGet, 183), FimError(kGet, 2), FimError(kGet, 4),
                                      FimError(FIM_SID_MAINFUNCTION, 180), FimError(FIM_SID_DEMINIT, 180)}));

  // Initialised, the Dem not yet: every query is refused with 183 and the
  // main function does nothing.
  g_det.clear();
  FiM_Init(nullptr);
  for (FiM_FunctionIdType fid = 1; fid <= FIM_CFG_NUMBER_OF_FIDS; ++fid) EXPECT_EQ(Permitted(fid), std::nullopt);
  FiM_MainFunction();
  EXPECT_TRUE(g_queried.empty());
  std::vector<Det> expected(FIM_CFG_NUMBER_OF_FIDS, FimError(kGet, 183));
  expected.push_back(FimError(FIM_SID_MAINFUNCTION, 183));
  EXPECT_EQ(g_det, expected);
}

TEST_F(FiMTest, WrongArgumentsAndRepeatedInitialisation) {
  g_status.fill(0x00u);
  g_status[77] = 0x01u;
  Start();
  ASSERT_EQ(Permitted(1), false);
  constexpr uint8 kGet = FIM_SID_GETFUNCTIONPERMISSION;
  EXPECT_EQ(Permitted(0), std::nullopt);
  EXPECT_EQ(Permitted(7), std::nullopt);
  EXPECT_EQ(Permitted(0xFFFF), std::nullopt);
  EXPECT_EQ(FiM_GetFunctionPermission(1, nullptr), E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{FimError(kGet, 2), FimError(kGet, 2), FimError(kGet, 2), FimError(kGet, 4)}));

  // A second FiM_Init or FiM_DemInit is refused and changes nothing.
  g_det.clear();
  OneLink other(FIM_TESTED);
  FiM_Init(&other.cfg);
  FiM_DemInit();
  EXPECT_EQ(g_det, (std::vector<Det>{FimError(FIM_SID_INIT, 185), FimError(FIM_SID_DEMINIT, 184)}));
  EXPECT_EQ(Permitted(1), false);
  EXPECT_EQ(Permitted(2), true);
}

}  // namespace
