// A started OS on the fake machine, with helpers to tick and to read traces.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeVm.h"
#include "Os.h"
#include "OsNeighbours.h"
#include "woboVM.h"

class OsTest : public ::testing::Test {
 protected:
  // Starts the OS afresh: the init task runs (with the body given, if any).
  void StartOs(std::function<void()> initBody = {}) {
    osfakes::ResetNeighbours();
    fakevm::Reset();
    Os_SuspendAllCount = Os_SuspendOSCount = Os_DisableAllCount = 0;
    Os_ErrorInformation = Os_ErrorInformationType{};
    Os_CurrentAppMode = 0;
    osfakes::neighbours.body["Init"] = std::move(initBody);
    ASSERT_TRUE(Os_StartOS(OSDEFAULTAPPMODE));
    osfakes::neighbours.trace.clear();
  }

  // The init task starts the schedule table as the RTE does.
  void StartOsWithTable() {
    StartOs([] { ASSERT_EQ(E_OK, Os_StartScheduleTableRel(Rte_ScheduleTable, 1)); });
  }

  // One OS tick: vector 2 raised at task level.
  static void Tick() { fakevm::Raise(2); }

  static std::vector<std::string>& Trace() { return osfakes::neighbours.trace; }

  // Names of the tasks started, in order.
  static std::vector<std::string> Starts() {
    std::vector<std::string> out;
    for (const std::string& t : Trace()) {
      if (t[0] == '+') {
        out.push_back(t.substr(1));
      }
    }
    return out;
  }
};
