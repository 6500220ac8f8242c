// The time-base manager with this ECU's three time bases (13 and 0 on the
// 1 ms counter, 17 an offset on 0) against a fake counter the test moves.
#include <functional>
#include <string>
#include <vector>

#include "StbMTestSupport.h"

namespace {

// --- Time arithmetic --------------------------------------------------------------------

TEST(StbMArithmetic, AddingNanosecondsCarriesIntoSecondsAndHighSeconds) {
  struct Case {
    StbM_TimeStampType stored;
    uint32 ns;
    StbM_TimeStampType sum;
  };
  // The addend holds at most 4294967295 ns, which is 4 s and 294967295 ns. In the last row the
  // nanoseconds add up to 1294967294, leaving 294967294 and a carry; the seconds 0xFFFFFFFF + 4 +
  // 1 wrap to 4, and the high seconds go from 7 to 8.
  const Case cases[] = {
      {Stamp(0, 5, 999999999u, 0x08), 1u, Stamp(0, 6, 0)},            // status not carried over
      {Stamp(0, 5, 500000000u), 1500000000u, Stamp(0, 7, 0)},          // whole second plus a carry
      {Stamp(0, 5, 1u), 999999998u, Stamp(0, 5, 999999999u)},          // just below the carry
      {Stamp(0, 0xFFFFFFFFu, 999999999u), 1u, Stamp(1, 0, 0)},         // nanosecond carry wraps the seconds
      {Stamp(3, 0xFFFFFFFEu, 0), 4294967295u, Stamp(4, 2, 294967295u)}, // whole seconds wrap them too
      {Stamp(7, 0xFFFFFFFFu, 999999999u), 4294967295u, Stamp(8, 4, 294967294u)},
  };
  for (const Case& c : cases) {
    StbM_TimeStampType out{};
    StbM_Overflow_Check(&c.stored, c.ns, &out);
    EXPECT_EQ(out, c.sum) << ::testing::PrintToString(c.stored) << " + " << c.ns;
  }
}

TEST(StbMArithmetic, AddingAnOffsetCarriesThroughAllThreeFields) {
  struct Case {
    StbM_TimeStampType offset, stamp, sum;
  };
  // The first two rows lie on either side of the carry: 600000000 + 400000000 gives a full second,
  // one nanosecond less does not. In the third row the nanosecond carry wraps 0xFFFFFFFF to 0,
  // which lifts the high seconds to 1 + 2 + 1 = 4.
  const Case cases[] = {
      {Stamp(0, 1, 600000000u), Stamp(0, 2, 400000000u), Stamp(0, 4, 0)},
      {Stamp(0, 1, 600000000u), Stamp(0, 2, 399999999u), Stamp(0, 3, 999999999u)},
      {Stamp(1, 0xFFFFFFFFu, 500000000u), Stamp(2, 0, 500000000u, 0x08), Stamp(4, 0, 0)},
      {Stamp(0, 0x80000000u, 0), Stamp(0, 0x80000000u, 1), Stamp(1, 0, 1)},
  };
  for (const Case& c : cases) {
    StbM_TimeStampType out{};
    StbM_Offset_Overflow_Check(&c.offset, &c.stamp, &out);
    EXPECT_EQ(out, c.sum) << ::testing::PrintToString(c.offset) << " + " << ::testing::PrintToString(c.stamp);
  }
}

TEST(StbMArithmetic, DifferenceIsAbsoluteWithBorrowsAndTellsTheDirection) {
  struct Case {
    StbM_TimeStampType current, last, diff;
    // The expected return value: 1 when current is later than or equal to last, 0 when it is
    // earlier. The difference itself carries no sign.
    uint8 notEarlier;
  };
  // In the fifth row 100 - 200 borrows a second and leaves 999999900. The seconds 3 - 4 - 1 then
  // borrow in turn and leave 0xFFFFFFFE, and the high seconds become 2 - 0 - 1 = 1. The sixth row
  // swaps the operands and must give the same difference with the opposite direction.
  const Case cases[] = {
      {Stamp(0, 5, 5), Stamp(0, 5, 5), Stamp(0, 0, 0), 1},
      {Stamp(0, 6, 0), Stamp(0, 5, 999999999u), Stamp(0, 0, 1), 1},
      {Stamp(0, 5, 999999999u), Stamp(0, 6, 0), Stamp(0, 0, 1), 0},
      {Stamp(1, 0, 0), Stamp(0, 0xFFFFFFFFu, 999999999u), Stamp(0, 0, 1), 1},
      {Stamp(2, 3, 100), Stamp(0, 4, 200), Stamp(1, 0xFFFFFFFEu, 999999900u), 1},
      {Stamp(0, 4, 200), Stamp(2, 3, 100), Stamp(1, 0xFFFFFFFEu, 999999900u), 0},
  };
  for (const Case& c : cases) {
    StbM_TimeStampType out{};
    EXPECT_EQ(StbM_Time_DifferenceCalculation(&c.current, &c.last, &out), c.notEarlier);
    EXPECT_EQ(out, c.diff) << ::testing::PrintToString(c.current) << " - " << ::testing::PrintToString(c.last);
  }
}

// --- Service checks -----------------------------------------------------------------------

struct CheckCase {
  const char* what;
  // Converts the result to int, because the services return different types and the main function
  // returns nothing.
  std::function<int()> call;
  const char* report;  // "sid/error", or "" for none
  int result;
};

// Valid targets at file scope, which lets the table's lambdas use them without captures. The test
// fills ts and ud before the table runs.
StbM_TimeStampType ts;
StbM_UserDataType ud;
StbM_TimeBaseStatusType st1, st2;
StbM_TimeStampRawType raw;

std::vector<CheckCase> UninitialisedCases() {
  // Nearly all calls also pass null pointers or ids such as 999. Each still reports error 11,
  // which shows that the initialisation check comes before the others.
  return {
      {"MainFunction", [] { StbM_MainFunction(); return 0; }, "4/11", 0},
      {"GetCurrentTime", [] { return int(StbM_GetCurrentTime(0, nullptr, nullptr)); }, "7/11", E_NOT_OK},
      {"GetCurrentTimeRaw", [] { return int(StbM_GetCurrentTimeRaw(nullptr)); }, "9/11", E_NOT_OK},
      {"GetCurrentTimeDiff", [] { return int(StbM_GetCurrentTimeDiff(0, nullptr)); }, "10/11", E_NOT_OK},
      {"SetGlobalTime", [] { return int(StbM_SetGlobalTime(0, nullptr, nullptr)); }, "11/11", E_NOT_OK},
      {"SetUserData", [] { return int(StbM_SetUserData(0, nullptr)); }, "12/11", E_NOT_OK},
      {"SetOffset", [] { return int(StbM_SetOffset(17, nullptr, nullptr)); }, "13/11", E_NOT_OK},
      {"GetOffset", [] { return int(StbM_GetOffset(17, nullptr, nullptr)); }, "14/11", E_NOT_OK},
      {"BusSetGlobalTime", [] { return int(StbM_BusSetGlobalTime(999, nullptr, nullptr)); }, "15/11", E_NOT_OK},
      {"UpdateGlobalTime", [] { return int(StbM_UpdateGlobalTime(0, nullptr, nullptr)); }, "16/11", E_NOT_OK},
      {"GetTimeBaseStatus", [] { return int(StbM_GetTimeBaseStatus(0, nullptr, nullptr)); }, "20/11", E_NOT_OK},
      {"GetTimeBaseUpdateCounter", [] { return int(StbM_GetTimeBaseUpdateCounter(999)); }, "27/11", 0},
      {"TriggerTimeTransmission", [] { return int(StbM_TriggerTimeTransmission(999)); }, "28/11", E_NOT_OK},
  };
}

// After initialisation: the pointer check comes before the id check except
// for the bus update; ids without a row, of 128 and above included, are
// refused; the offset services refuse a synchronised time base silently.
std::vector<CheckCase> InitialisedCases() {
  // Error 16 stands for a null pointer and 10 for an id without a row, so a call with both faults
  // shows which check comes first: GetCurrentTime with id 200 and no stamp gives 16, the bus
  // update gives 10. An empty report with E_NOT_OK is a refusal because of the time base's role,
  // such as setting the global time where it is no master.
  return {
      {"GetCurrentTime null stamp, bad id", [] { return int(StbM_GetCurrentTime(200, nullptr, &ud)); }, "7/16", E_NOT_OK},
      {"GetCurrentTime null user data", [] { return int(StbM_GetCurrentTime(0, &ts, nullptr)); }, "7/16", E_NOT_OK},
      {"GetCurrentTime id 200", [] { return int(StbM_GetCurrentTime(200, &ts, &ud)); }, "7/10", E_NOT_OK},
      {"GetCurrentTime id 0xFFFF", [] { return int(StbM_GetCurrentTime(0xFFFF, &ts, &ud)); }, "7/10", E_NOT_OK},
      {"GetCurrentTime id 1", [] { return int(StbM_GetCurrentTime(1, &ts, &ud)); }, "7/10", E_NOT_OK},
      {"GetCurrentTimeRaw", [] { return int(StbM_GetCurrentTimeRaw(nullptr)); }, "9/16", E_NOT_OK},
      {"GetCurrentTimeDiff", [] { return int(StbM_GetCurrentTimeDiff(5, nullptr)); }, "10/16", E_NOT_OK},
      {"SetGlobalTime null, bad id", [] { return int(StbM_SetGlobalTime(200, nullptr, &ud)); }, "11/16", E_NOT_OK},
      {"SetGlobalTime bad id", [] { return int(StbM_SetGlobalTime(200, &ts, &ud)); }, "11/10", E_NOT_OK},
      {"SetGlobalTime no master", [] { return int(StbM_SetGlobalTime(0, &ts, &ud)); }, "", E_NOT_OK},
      {"UpdateGlobalTime null, bad id", [] { return int(StbM_UpdateGlobalTime(200, nullptr, &ud)); }, "16/16", E_NOT_OK},
      {"UpdateGlobalTime no master", [] { return int(StbM_UpdateGlobalTime(13, &ts, &ud)); }, "", E_NOT_OK},
      {"SetUserData null, bad id", [] { return int(StbM_SetUserData(200, nullptr)); }, "12/16", E_NOT_OK},
      {"SetUserData bad id", [] { return int(StbM_SetUserData(0x8000, &ud)); }, "12/10", E_NOT_OK},
      {"SetOffset null, bad id", [] { return int(StbM_SetOffset(200, nullptr, &ud)); }, "13/16", E_NOT_OK},
      {"SetOffset offset id without row", [] { return int(StbM_SetOffset(18, &ts, &ud)); }, "13/10", E_NOT_OK},
      {"SetOffset synchronised id", [] { return int(StbM_SetOffset(0, &ts, &ud)); }, "", E_NOT_OK},
      {"GetOffset null", [] { return int(StbM_GetOffset(17, nullptr, &ud)); }, "14/16", E_NOT_OK},
      {"GetOffset synchronised id", [] { return int(StbM_GetOffset(13, &ts, &ud)); }, "", E_NOT_OK},
      {"BusSetGlobalTime null, bad id", [] { return int(StbM_BusSetGlobalTime(200, nullptr, &ud)); }, "15/10", E_NOT_OK},
      {"BusSetGlobalTime null", [] { return int(StbM_BusSetGlobalTime(0, nullptr, &ud)); }, "15/16", E_NOT_OK},
      {"GetTimeBaseStatus null", [] { return int(StbM_GetTimeBaseStatus(200, &st1, nullptr)); }, "20/16", E_NOT_OK},
      {"GetTimeBaseStatus bad id", [] { return int(StbM_GetTimeBaseStatus(127, &st1, &st2)); }, "20/10", E_NOT_OK},
      {"GetTimeBaseUpdateCounter bad id", [] { return int(StbM_GetTimeBaseUpdateCounter(0xFFFF)); }, "27/10", 0},
      {"TriggerTimeTransmission bad id", [] { return int(StbM_TriggerTimeTransmission(32)); }, "28/10", E_NOT_OK},
  };
}

// Everything the module keeps, as bytes, to show that a refusal changed nothing.
std::string Snapshot() {
  std::string s;
  // Appends the raw bytes, zeros and padding included. That is enough here because a snapshot is
  // only compared with another one of the same memory.
  auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  add(StbM_TimesourceArray_ast, sizeof StbM_TimesourceArray_ast);
  add(StbM_TimesourceBussetGlobalArray_ast, sizeof StbM_TimesourceBussetGlobalArray_ast);
  add(StbM_LastUpdationOfTimebaseArray_uo, sizeof StbM_LastUpdationOfTimebaseArray_uo);
  add(StbM_UserDataArray_ast, sizeof StbM_UserDataArray_ast);
  add(StbM_TimeBaseUpdateCounter_au8, sizeof StbM_TimeBaseUpdateCounter_au8);
  add(StbM_TimeLeap_Future_Count_u16, sizeof StbM_TimeLeap_Future_Count_u16);
  add(StbM_TimeLeap_Past_Count_u16, sizeof StbM_TimeLeap_Past_Count_u16);
  add(StbM_Index_au8, sizeof StbM_Index_au8);
  add(&StbM_InitState_b, sizeof StbM_InitState_b);
  return s;
}

void RunChecks(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) {
    fake::det.clear();
    // Taken right before the call, so a change is blamed on the case that made it and not on a
    // later one.
    const std::string before = Snapshot();
    EXPECT_EQ(c.call(), c.result) << c.what;
    // The whole list is compared: a case with a report must give exactly that one, and a silent
    // case must leave the list empty.
    EXPECT_EQ(fake::det, (*c.report == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.report}))
        << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what << " changed the module's state";
  }
}

// Does not initialise the module, so each test calls StbM_Init itself, at the counter value it
// needs.
class StbMTest : public StbMFixture {};

TEST_F(StbMTest, EveryServiceBeforeInitialisationReportsAndChangesNothing) {
  // A configuration pointer is not this system's: initialisation does not act.
  const int notNull = 0;
  // Had this call initialised the module, the cases below would no longer report error 11.
  StbM_Init(reinterpret_cast<const StbM_ConfigType*>(&notNull));
  RunChecks(UninitialisedCases());
}

TEST_F(StbMTest, ServiceChecksComeInTheirOrderAndRefusalsChangeNothing) {
  StbM_Init(nullptr);
  // Time, counter and user data get real values first. On an all-zero state, a refused call that
  // cleared something would go unnoticed.
  fake::ticks = 20u;
  StbM_MainFunction();
  ASSERT_EQ(Bus(0, Stamp(0, 1000, 5)), E_OK);
  // Differs from what time base 0 holds, so a refused service that stored its arguments all the
  // same would show in the snapshot.
  ts = Stamp(0, 77, 77);
  ud = {3, 7, 7, 7};
  RunChecks(InitialisedCases());
}

// --- Local time ------------------------------------------------------------------------

TEST_F(StbMTest, LocalTimeAdvancesOneMillisecondPerTickWithOrWithoutMainFunctions) {
  fake::ticks = 3u;  // the counter runs before initialisation; time counts from its start
  StbM_Init(nullptr);
  // 1234 ticks of 1 ms give 1 s and 234000000 ns. The 3 ticks before StbM_Init are included, so
  // the time follows the counter from zero.
  fake::ticks = 1234u;
  const StbM_TimeStampType first = Now(0);
  EXPECT_EQ(first, Stamp(0, 1, 234000000u));
  // Never updated: time base 13 is past its 0.5 s timeout, 0 not yet past 1.75 s.
  EXPECT_EQ(Now(13), Stamp(0, 1, 234000000u, 0x01));
  fake::ticks += 10u;
  const StbM_TimeStampType second = Now(0);
  // Ten ticks without a main function are 10000000 ns: the query itself catches up with the
  // counter.
  EXPECT_EQ(Ns(second) - Ns(first), 10000000u);
  // The same ten ticks, now with a main function at each. The sum must not change, so no tick may
  // be lost or counted twice when main functions and queries take turns.
  for (int i = 0; i < 10; ++i) {
    ++fake::ticks;
    StbM_MainFunction();
  }
  const StbM_TimeStampType third = Now(0);
  EXPECT_EQ(Ns(third) - Ns(second), 10000000u);
  fake::ticks += 10u;
  EXPECT_EQ(Ns(Now(0)) - Ns(third), 10000000u);
  // The offset time base itself is not advanced by the main function.
  StbM_TimeStampType offset{};
  // Time base 17 keeps only an offset, so its value is still zero after all these ticks.
  ASSERT_EQ(StbM_GetOffset(17, &offset, &ud), E_OK);
  EXPECT_EQ(offset, Stamp(0, 0, 0));
}

TEST_F(StbMTest, BusUpdateSetsTheTimeUserDataAndGlobalBitAndCountsOn) {
  StbM_Init(nullptr);
  fake::ticks = 100u;
  // The first update never judges a time leap, however far it jumps.
  const StbM_UserDataType user = {3, 0x11, 0x22, 0x33};
  ASSERT_EQ(Bus(0, Stamp(0, 1000, 500000000u, 0x01), user), E_OK);  // a received timeout bit is dropped
  StbM_UserDataType got{};
  EXPECT_EQ(Now(0, &got), Stamp(0, 1000, 500000000u, 0x08));
  EXPECT_EQ(got, user);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(0), 1u);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(13), 0u);

  // A second of main functions keeps the status byte and counts the time.
  for (int i = 0; i < 100; ++i) {
    // A hundred steps of 10 ticks make one second, short enough to stay within the timeout of time
    // base 0.
    fake::ticks += 10u;
    StbM_MainFunction();
  }
  fake::ticks += 7u;
  // 1000.5 s from the bus plus 1.007 s of ticks is 1001.507 s, with the global bit unchanged.
  EXPECT_EQ(Now(0), Stamp(0, 1001, 507000000u, 0x08));

  // The gateway bit comes from the received status.
  ASSERT_EQ(Bus(0, Stamp(0, 1001, 507000000u, 0x04)), E_OK);
  // The global bit 0x08 and the received gateway bit 0x04 together.
  EXPECT_EQ(Now(0).timeBaseStatus, 0x0C);
  // The offset status starts at 0xFF so that the 0 expected below must have been written: time
  // base 0 is not an offset and has none.
  StbM_TimeBaseStatusType sync = 0, offset = 0xFF;
  ASSERT_EQ(StbM_GetTimeBaseStatus(0, &sync, &offset), E_OK);
  EXPECT_EQ(sync, 0x0C);
  EXPECT_EQ(offset, 0u);
  // Two bus updates were made; the main functions and queries in between do not count.
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(0), 2u);
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(StbMTest, TimeLeapsBeyondTheThresholdSetTheirBitUntilTheNextUpdateWithin) {
  struct Step {
    // Signed, because the received time may lie ahead of the local time or behind it.
    int64_t jumpNs;  // received time minus the local time
    uint8 status;
  };
  struct Case {
    StbM_SynchronizedTimeBaseType id;
    std::vector<Step> steps;
  };
  // The threshold itself is still allowed: 2000000000 ns keeps 0x08, one nanosecond more gives
  // 0x18, and the same distance back gives 0x28. Bit 0x10 marks a leap ahead and 0x20 a leap back.
  // The step from 2000000001 to -3000000000 shows that a leap one way also removes the bit of the
  // other.
  const Case cases[] = {
      // time base 13: 2 s either way
      {13, {{3000000000, 0x18}, {1000000000, 0x08}, {2000000000, 0x08}, {2000000001, 0x18}, {-3000000000, 0x28},
            {-5000000, 0x08}, {-2000000000, 0x08}, {-2000000001, 0x28}, {0, 0x08}}},
      // time base 0: 1 ms either way
      {0, {{1000001, 0x18}, {1000000, 0x08}, {-1000001, 0x28}, {-1000000, 0x08}}},
  };
  for (const Case& c : cases) {
    FreshModule();
    StbM_Init(nullptr);
    fake::ticks = 50u;
    // Only provides a starting time. The first update after initialisation is not judged, so the
    // steps below begin with the second.
    ASSERT_EQ(Bus(c.id, Stamp(0, 100, 0)), E_OK);
    for (const Step& s : c.steps) {
      fake::ticks += 10u;
      // Read after the ticks have moved and right before the update, so the jump is exactly the
      // distance that the module will measure.
      const StbM_TimeStampType local = Now(c.id);
      // A negative jump wraps in the unsigned addition and still gives the right sum, because the
      // local time starts at 100 s and stays well above zero.
      const unsigned __int128 target = Ns(local) + s.jumpNs;
      // The high seconds can stay 0 since the time remains around 100 s.
      const StbM_TimeStampType received =
          Stamp(0, static_cast<uint32>(target / 1000000000u), static_cast<uint32>(target % 1000000000u));
      ASSERT_EQ(Bus(c.id, received), E_OK);
      EXPECT_EQ(Now(c.id), Stamp(0, received.seconds, received.nanoseconds, s.status))
          << "time base " << c.id << ", jump " << s.jumpNs;
    }
  }
}

TEST_F(StbMTest, TimeoutBitAfterTheSyncLossTimeoutUntilTheNextUpdate) {
  // The timeouts of 1.75 s and 0.5 s in ticks of 1 ms.
  const struct {
    StbM_SynchronizedTimeBaseType id;
    TickType timeoutTicks;
  } cases[] = {{0, 1750u}, {13, 500u}};
  for (const auto& c : cases) {
    FreshModule();
    StbM_Init(nullptr);
    // Starts away from zero, so the timeout has to be measured from the update and not from the
    // start of the counter.
    fake::ticks = 1000u;
    ASSERT_EQ(Bus(c.id, Stamp(0, 40, 999000000u)), E_OK);
    // Both timeouts are multiples of 10, so the loop ends exactly on them, after 175 or 50 main
    // functions.
    for (TickType t = 0; t < c.timeoutTicks; t += 10u) {
      fake::ticks += 10u;
      StbM_MainFunction();
    }
    EXPECT_EQ(Now(c.id).timeBaseStatus, 0x08) << c.id << ": exactly at the timeout";
    // A single tick more is enough: the bit is set once the elapsed time exceeds the timeout, not
    // when it equals it.
    ++fake::ticks;
    EXPECT_EQ(Now(c.id).timeBaseStatus, 0x09) << c.id << ": just beyond";
    fake::ticks += 100u;
    StbM_MainFunction();
    EXPECT_EQ(Now(c.id).timeBaseStatus, 0x09) << c.id << ": the bit stays";
    // The stamp fed back is the module's own time, so there is no leap. It still carries the
    // timeout bit, which the update must drop rather than copy.
    ASSERT_EQ(Bus(c.id, Now(c.id)), E_OK);
    EXPECT_EQ(Now(c.id).timeBaseStatus, 0x08) << c.id << ": cleared by the update";
  }
}

TEST_F(StbMTest, OffsetTimeBaseAddsItsOffsetToTimeBaseZero) {
  StbM_Init(nullptr);
  fake::ticks = 10u;
  // Chosen just below the wrap of the seconds, so that adding the offset carries through all the
  // fields.
  ASSERT_EQ(Bus(0, Stamp(0, 0xFFFFFFFFu, 800000000u)), E_OK);
  const StbM_UserDataType user = {1, 9, 0, 0};
  const StbM_TimeStampType offset = Stamp(2, 5, 250000000u);
  ASSERT_EQ(StbM_SetOffset(17, &offset, &user), E_OK);
  fake::ticks = 15u;
  StbM_UserDataType got{};
  const StbM_TimeStampType t = Now(17, &got);
  // Five ticks bring time base 0 to .805 s, and the offset's .25 s makes 1.055, leaving 55000000
  // ns and a carry. The seconds 0xFFFFFFFF + 5 + 1 wrap to 5, and the high seconds are 0 + 2 + 1 =
  // 3. The stamp is rebuilt without its status, so only the time is compared.
  EXPECT_EQ(Stamp(t.secondsHi, t.seconds, t.nanoseconds), Stamp(3, 5, 55000000u));
  EXPECT_EQ(got, user);
  StbM_TimeStampType back{};
  ASSERT_EQ(StbM_GetOffset(17, &back, &got), E_OK);
  // (its own status took the timeout bit: never updated, 0.5 ms timeout)
  EXPECT_EQ(back, Stamp(2, 5, 250000000u, 0x01));
  StbM_TimeBaseStatusType sync = 0, own = 0;
  // For an offset time base the first status belongs to the time base it is added to, here 0, and
  // the second is its own.
  ASSERT_EQ(StbM_GetTimeBaseStatus(17, &sync, &own), E_OK);
  EXPECT_EQ(sync, 0x08);  // time base 0's status
}

TEST_F(StbMTest, RawTimeAndItsDifferenceWrapAt32Bits) {
  StbM_Init(nullptr);
  // 4294 ms is the last whole millisecond whose nanoseconds fit into 32 bits, where the limit is
  // 4294967295.
  fake::ticks = 4294u;
  StbM_TimeStampRawType before = 0;
  ASSERT_EQ(StbM_GetCurrentTimeRaw(&before), E_OK);
  EXPECT_EQ(before, 4294000000u);
  fake::ticks = 4296u;
  ASSERT_EQ(StbM_GetCurrentTimeRaw(&raw), E_OK);
  // Two ticks later the value has wrapped: 4296000000 - 4294967296 leaves 1032704.
  EXPECT_EQ(raw, static_cast<uint32>(4296000000ull - 4294967296ull));
  StbM_TimeStampRawType diff = 0;
  ASSERT_EQ(StbM_GetCurrentTimeDiff(before, &diff), E_OK);
  // The unsigned subtraction undoes the wrap: 1032704 - 4294000000 modulo 2^32 is 2000000 ns, the
  // two ticks that passed. This works for any interval shorter than about 4.29 s.
  EXPECT_EQ(diff, 2000000u);
}

TEST_F(StbMTest, TriggerTimeTransmissionCountsUpdatesWrappingAt256) {
  StbM_Init(nullptr);
  // Brings the counter to 255, its highest value; the next trigger takes it back to 0. A reader
  // that compares counters therefore cannot tell 256 updates from none.
  for (int i = 0; i < 255; ++i) {
    ASSERT_EQ(StbM_TriggerTimeTransmission(17), E_OK);
  }
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(17), 255u);
  ASSERT_EQ(StbM_TriggerTimeTransmission(17), E_OK);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(17), 0u);
}

TEST_F(StbMTest, SetUserDataIsReturnedWithTheTime) {
  StbM_Init(nullptr);
  const StbM_UserDataType user = {2, 0xAB, 0xCD, 0};
  // Time base 13 has had no bus update here, so the user data read back can only come from this
  // call.
  ASSERT_EQ(StbM_SetUserData(13, &user), E_OK);
  StbM_UserDataType got{};
  (void)Now(13, &got);
  EXPECT_EQ(got, user);
}

}  // namespace
