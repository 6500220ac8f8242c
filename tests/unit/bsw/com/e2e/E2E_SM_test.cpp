// E2E state machine: transitions as a table of status sequences, the window
// counts, and the refused inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "E2E.h"

namespace {

// Feeds E2E_SMCheck one status at a time and compares the state, the counts, the window content
// and the return codes with fixed expectations. Each test owns the window memory and the state
// struct and passes both through E2E_SMCheckInit before regular checks. State carries over between
// calls, so the order of the steps is part of what is expected.
constexpr uint8 OK = E2E_P_OK;
constexpr uint8 REP = E2E_P_REPEATED;
constexpr uint8 SEQ = E2E_P_WRONGSEQUENCE;
constexpr uint8 ERR = E2E_P_ERROR;
constexpr uint8 NND = E2E_P_NONEWDATA;

constexpr uint8 VALID = E2E_SM_VALID;
constexpr uint8 NODATA = E2E_SM_NODATA;
constexpr uint8 INIT = E2E_SM_INIT;
constexpr uint8 INVALID = E2E_SM_INVALID;

struct Step {
  uint8 status;
  uint8 state;  // after the call
};

struct Case {
  const char* name;
  E2E_SMConfigType config;  // WindowSize, MinOkInit, MaxErrInit, MinOkValid, MaxErrValid, MinOkInvalid, MaxErrInvalid
  std::vector<Step> steps;
};

TEST(E2ESM, Transitions) {
  // The call that leaves NODATA changes the state but records nothing, so a sequence needs one
  // more usable status than its limits suggest: with MinOkInit 1 the first OK gives INIT and only
  // the second gives VALID.
  const Case cases[] = {
      {"window of one, strictest limits", {1, 1, 0, 1, 0, 1, 0},
       {{OK, INIT}, {OK, VALID}, {ERR, INVALID}, {OK, VALID}}},
      {"NODATA waits for a usable status", {1, 1, 0, 1, 0, 1, 0},
       {{ERR, NODATA}, {NND, NODATA}, {REP, INIT}, {NND, INIT}, {OK, VALID}}},
      {"NODATA leaves on a wrong sequence", {1, 1, 0, 1, 0, 1, 0}, {{SEQ, INIT}}},
      {"INIT collects OKs", {3, 2, 1, 1, 1, 1, 0},
       {{OK, INIT}, {OK, INIT}, {ERR, INIT}, {OK, VALID}}},
      {"INIT to INVALID on too many errors", {3, 2, 1, 1, 1, 1, 0},
       {{OK, INIT}, {ERR, INIT}, {ERR, INVALID}}},
      {"VALID to INVALID when OKs leave the window", {2, 1, 0, 2, 1, 1, 0},
       {{OK, INIT}, {OK, VALID}, {OK, VALID}, {REP, INVALID}}},
      {"VALID tolerates errors up to the limit", {3, 1, 0, 1, 1, 1, 0},
       {{OK, INIT}, {OK, VALID}, {ERR, VALID}, {OK, VALID}, {ERR, INVALID}}},
      {"INVALID recovers once errors leave the window", {3, 1, 0, 1, 0, 2, 0},
       {{OK, INIT}, {OK, VALID}, {ERR, INVALID}, {OK, INVALID}, {OK, INVALID}, {OK, VALID}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The junk bytes, the counters of 9 and the state VALID must all be replaced by
    // E2E_SMCheckInit; 9 lies beyond each window in the table, whose sizes are 1 to 3.
    std::vector<uint8> window(k.config.WindowSize, 0xEE);
    E2E_SMCheckStateType s{window.data(), 9, 9, 9, E2E_SM_VALID};
    ASSERT_EQ(E2E_SMCheckInit(&s, &k.config), E2E_E_OK);
    EXPECT_EQ(s.SMState, NODATA);
    for (size_t i = 0; i < k.steps.size(); ++i) {
      ASSERT_EQ(E2E_SMCheck(k.steps[i].status, &k.config, &s), E2E_E_OK);
      EXPECT_EQ(s.SMState, k.steps[i].state) << "step " << i;
    }
  }
}

TEST(E2ESM, WindowCountsFollowEntriesAndDepartures) {
  // A window of 3 can never hold 9 OKs or 9 errors, so neither limit of INIT is reached and no
  // transition disturbs the counts.
  const E2E_SMConfigType c{3, 9, 9, 0, 9, 0, 9};  // stays in INIT: counts only
  std::vector<uint8> window(3);
  E2E_SMCheckStateType s{window.data(), 0, 0, 0, 0};
  ASSERT_EQ(E2E_SMCheckInit(&s, &c), E2E_E_OK);
  EXPECT_EQ(window, (std::vector<uint8>{E2E_P_NOTAVAILABLE, E2E_P_NOTAVAILABLE, E2E_P_NOTAVAILABLE}));
  struct Step {
    uint8 status, ok, err, top;
  };
  const Step steps[] = {
      {OK, 0, 0, 0},  // NODATA -> INIT: the window is untouched
      {OK, 1, 0, 1},  {ERR, 1, 1, 2}, {ERR, 1, 2, 0},
      {OK, 1, 2, 1},   // OK replaces OK
      {REP, 1, 1, 2},  // an ERROR leaves
      {ERR, 1, 1, 0},  // ERROR replaces ERROR
      {NND, 0, 1, 1},  // an OK leaves
  };
  for (const Step& st : steps) {
    ASSERT_EQ(E2E_SMCheck(st.status, &c, &s), E2E_E_OK);
    EXPECT_EQ(s.OkCount, st.ok);
    EXPECT_EQ(s.ErrorCount, st.err);
    EXPECT_EQ(s.WindowTopIndex, st.top);
  }
  EXPECT_EQ(s.SMState, INIT);
  // Seven recorded statuses in three slots: slot 0 ends with the last NND, slots 1 and 2 keep REP
  // and ERR from the second round.
  EXPECT_EQ(window, (std::vector<uint8>{NND, REP, ERR}));
}

TEST(E2ESM, RefusedInputsAndDeinit) {
  const E2E_SMConfigType c{2, 1, 0, 1, 0, 1, 0};
  uint8 window[2] = {};
  E2E_SMCheckStateType s{window, 0, 0, 0, 0};
  EXPECT_EQ(E2E_SMCheckInit(nullptr, &c), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_SMCheckInit(&s, nullptr), E2E_E_INPUTERR_NULL);
  E2E_SMCheckStateType noWindow{nullptr, 0, 0, 0, 0};
  EXPECT_EQ(E2E_SMCheckInit(&noWindow, &c), E2E_E_INPUTERR_WRONG);
  ASSERT_EQ(E2E_SMCheckInit(&s, &c), E2E_E_OK);

  EXPECT_EQ(E2E_SMCheck(OK, nullptr, &s), E2E_E_INPUTERR_NULL);
  EXPECT_EQ(E2E_SMCheck(OK, &c, nullptr), E2E_E_INPUTERR_NULL);
  E2E_SMConfigType zero = c;
  zero.WindowSize = 0;
  EXPECT_EQ(E2E_SMCheck(OK, &zero, &s), E2E_E_INPUTERR_WRONG);
  EXPECT_EQ(E2E_SMCheck(OK, &c, &noWindow), E2E_E_INPUTERR_WRONG);
  E2E_SMCheckStateType bad = s;
  // A window of 2 has the indices 0 and 1, so 2 is the first one refused. The copy of the
  // initialised s leaves this field as the only reason.
  bad.WindowTopIndex = 2;
  EXPECT_EQ(E2E_SMCheck(OK, &c, &bad), E2E_E_INPUTERR_WRONG);
  bad = s;
  bad.SMState = 5;
  EXPECT_EQ(E2E_SMCheck(OK, &c, &bad), E2E_E_INPUTERR_WRONG);

  s.SMState = E2E_SM_DEINIT;
  const E2E_SMCheckStateType before = s;
  EXPECT_EQ(E2E_SMCheck(OK, &c, &s), E2E_E_WRONGSTATE);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  // The comparison above covers just the pointer to the window, so the entry behind it is checked
  // on its own.
  EXPECT_EQ(window[0], E2E_P_NOTAVAILABLE);
}

}  // namespace
