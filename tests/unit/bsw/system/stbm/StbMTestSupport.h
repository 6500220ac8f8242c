// Helpers shared by the time-base manager's tests: stamps, a fresh module
// and the fixture that checks the exclusive area after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "StbMFakes.h"

// High seconds come first and the status last, unlike the order of assignment below; a status left
// out is 0.
inline StbM_TimeStampType Stamp(uint16 hi, uint32 s, uint32 ns, uint8 status = 0u) {
  StbM_TimeStampType t{};
  t.timeBaseStatus = status;
  t.nanoseconds = ns;
  t.seconds = s;
  t.secondsHi = hi;
  return t;
}
// The status byte counts as well, so comparing two stamps also checks the flags and not just the
// time.
inline bool operator==(const StbM_TimeStampType& a, const StbM_TimeStampType& b) {
  return a.timeBaseStatus == b.timeBaseStatus && a.nanoseconds == b.nanoseconds && a.seconds == b.seconds &&
         a.secondsHi == b.secondsHi;
}
inline void PrintTo(const StbM_TimeStampType& t, std::ostream* os) {
  *os << "{status 0x" << std::hex << int(t.timeBaseStatus) << std::dec << ", " << t.secondsHi << ":" << t.seconds
      << " s, " << t.nanoseconds << " ns}";
}
inline bool operator==(const StbM_UserDataType& a, const StbM_UserDataType& b) {
  return a.userDataLength == b.userDataLength && a.userByte0 == b.userByte0 && a.userByte1 == b.userByte1 &&
         a.userByte2 == b.userByte2;
}
inline void PrintTo(const StbM_UserDataType& u, std::ostream* os) {
  *os << "{" << int(u.userDataLength) << ": " << int(u.userByte0) << " " << int(u.userByte1) << " "
      << int(u.userByte2) << "}";
}

// Nanoseconds of a stamp as one number (high seconds included).
inline unsigned __int128 Ns(const StbM_TimeStampType& t) {
  // Needs 128 bits: 48 bits of seconds times 1000000000 reach about 2.8e23, far beyond the 1.8e19
  // that 64 bits hold.
  return ((static_cast<unsigned __int128>(t.secondsHi) << 32) + t.seconds) * 1000000000u + t.nanoseconds;
}

// The module as after loading: not initialised, every table at its start value.
inline void FreshModule() {
  StbM_InitState_b = FALSE;
  // The index table is the one that does not start at zero, because 0 would be a valid row;
  // STBM_NO_ROW marks an id without a time base.
  std::memset(StbM_Index_au8, STBM_NO_ROW, sizeof StbM_Index_au8);
  std::memset(StbM_TimesourceArray_ast, 0, sizeof StbM_TimesourceArray_ast);
  std::memset(StbM_TimesourceBussetGlobalArray_ast, 0, sizeof StbM_TimesourceBussetGlobalArray_ast);
  std::memset(StbM_LastUpdationOfTimebaseArray_uo, 0, sizeof StbM_LastUpdationOfTimebaseArray_uo);
  std::memset(StbM_UserDataArray_ast, 0, sizeof StbM_UserDataArray_ast);
  std::memset(StbM_NotificationEvents_au32, 0, sizeof StbM_NotificationEvents_au32);
  std::memset(StbM_TimeBaseUpdateCounter_au8, 0, sizeof StbM_TimeBaseUpdateCounter_au8);
  std::memset(StbM_TimeLeap_Future_Count_u16, 0, sizeof StbM_TimeLeap_Future_Count_u16);
  std::memset(StbM_TimeLeap_Past_Count_u16, 0, sizeof StbM_TimeLeap_Past_Count_u16);
  std::memset(StbM_BusSetGlobalTime_b, 0, sizeof StbM_BusSetGlobalTime_b);
}

class StbMFixture : public ::testing::Test {
 protected:
  // Leaves StbM_Init to the test or the derived fixture, so that a test can set the counter first
  // or check the uninitialised module.
  void SetUp() override {
    fake::Reset();
    FreshModule();
  }
  // The fakes only raise a flag, so this is where misuse of the lock, Det or the counter turns
  // into a failure.
  void TearDown() override {
    EXPECT_FALSE(fake::fault) << "nested or unbalanced exclusive area, a report inside it, or a foreign counter";
    EXPECT_EQ(fake::lockDepth, 0);
  }
  // Not a passive read: the query brings the time base up to the counter, may set its timeout bit
  // and hands over collected notification events. The result check is not fatal, so after a
  // refusal the stamp is still returned.
  static StbM_TimeStampType Now(StbM_SynchronizedTimeBaseType id, StbM_UserDataType* user = nullptr) {
    StbM_TimeStampType t{};
    StbM_UserDataType u{};
    EXPECT_EQ(StbM_GetCurrentTime(id, &t, &u), E_OK);
    if (user != nullptr) {
      *user = u;
    }
    return t;
  }
  // Returns the service's result for the caller to assert, since some tests expect a refusal.
  // Without an argument the user data is empty.
  static Std_ReturnType Bus(StbM_SynchronizedTimeBaseType id, const StbM_TimeStampType& t,
                            const StbM_UserDataType& u = {}) {
    return StbM_BusSetGlobalTime(id, &t, &u);
  }
};
