// The simulated-driver frame: provider lookup with fallback, the error
// bridge, the "_Parent" event and the workers' event and wake word.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>


#include <atomic>
#include <chrono>
#include <thread>

#include "CanFakes.h"
#include "MCAL_HwProvider.h"
#include "Mcal_Device.h"
#include "Mcal_Event.h"
#include "Mcal_WakeWord.h"

namespace {

struct Hw {
  uint32 provider;
  uint32 hwId;
  int context;
};

class FakeProvider : public MCAL_HwProvider {
 public:
  FakeProvider(uint32 id, std::initializer_list<uint32> present) : id_(id), present_(present) {}
  bool IsHardwareHere(uint32 HwId) override { return IsHardwarePresent(HwId); }
  bool IsHardwarePresent(uint32 HwId) override {
    for (uint32 p : present_) {
      if (p == HwId) return true;
    }
    return false;
  }
  Hw* GetHardware(int context, uint32 HwId) { return new Hw{id_, HwId, context}; }

 private:
  uint32 id_;
  std::vector<uint32> present_;
};

FakeProvider g_first(0, {0, 1});
FakeProvider g_second(1, {5});
FakeProvider* g_firstPtr = &g_first;
FakeProvider* g_secondPtr = &g_second;
FakeProvider* g_unsetPtr = nullptr;
FakeProvider* const* const kProviders[3] = {&g_firstPtr, &g_secondPtr, &g_unsetPtr};

TEST(McalProviderLookup, PrimaryThenFallbackNeverWithoutPrimaryProvider) {
  struct Case {
    uint32 provider, hwId, fallbackProvider, fallbackHwId;
    bool found;
    uint32 gotProvider, gotHw;
  } cases[] = {
      {0, 1, 1, 5, true, 0, 1},    // primary present
      {0, 7, 1, 5, true, 1, 5},    // primary absent: fallback
      {0, 7, 1, 6, false, 0, 0},   // neither present
      {0, 7, 9, 5, false, 0, 0},   // fallback provider id beyond the table
      {0, 7, 2, 5, false, 0, 0},   // fallback provider variable not set
      {9, 1, 1, 5, false, 0, 0},   // no primary provider: fallback not tried
      {2, 1, 1, 5, false, 0, 0},   // primary variable not set: the same
  };
  for (const auto& c : cases) {
    Hw* hw = Mcal_GetHw(kProviders, c.provider, c.hwId, c.fallbackProvider, c.fallbackHwId, 42);
    ASSERT_EQ(hw != nullptr, c.found) << c.provider << "/" << c.hwId << " -> " << c.fallbackProvider << "/"
                                      << c.fallbackHwId;
    if (hw != nullptr) {
      EXPECT_EQ(hw->provider, c.gotProvider);
      EXPECT_EQ(hw->hwId, c.gotHw);
      EXPECT_EQ(hw->context, 42);
      delete hw;
    }
  }
  EXPECT_EQ(Mcal_GetHwProvider(kProviders, 1), &g_second);
  EXPECT_EQ(Mcal_GetHwProvider(kProviders, 3), nullptr);
}

TEST(McalErrorBridge, ToolActionsDoNotReachTheTracerAndDemStatusIsTranslated) {
  canfake::Clear();
  EXPECT_EQ(Mcal_ReportDetError(80, 0, 6, 3, TRUE), E_NOT_OK);
  EXPECT_TRUE(canfake::Calls("Det").empty());
  EXPECT_EQ(Mcal_ReportDetError(80, 1, 6, 3, FALSE), E_NOT_OK);
  const auto det = canfake::Calls("Det");
  ASSERT_EQ(det.size(), 1u);
  EXPECT_EQ(det[0].a, 80u);
  EXPECT_EQ(det[0].b, 1u);
  EXPECT_EQ(det[0].c, 6u);
  EXPECT_EQ(det[0].d, 3u);

  const uint32 expected[] = {1, 2, 3, 4, 0, 0};
  for (uint8 s = 0; s < 6; ++s) EXPECT_EQ(Mcal_DemStatusValue(s == 5 ? 0xFF : s), expected[s]) << int(s);
  Mcal_ReportDemError(42, 7);  // untranslated
  const auto dem = canfake::Calls("Dem");
  ASSERT_EQ(dem.size(), 1u);
  EXPECT_EQ(dem[0].a, 42u);
  EXPECT_EQ(dem[0].b, 7u);
}

class ParentDevice : public VirtualDevice {
 public:
  void GetDeviceInfo(OptList& info) override { info.Add("Type", "Parent"); }
  void GetDeviceActions(ActionList&) override {}
  void GetDeviceEvents(EventList& events) override {
    Mcal_DeclareDetEvent(events, MCAL_DET_DESCRIPTION("Xyz"), MCAL_DET_INSTANCE_INFO("Xyz"), "None|A", "None|E",
                         true);
    Mcal_DeclareDemEvent(events, MCAL_DEM_DESCRIPTION("Xyz"), false);
  }
};

class Child : public Mcal_ChildDevice {
 public:
  explicit Child(woboDevID parent) : Mcal_ChildDevice(parent) {
    AddEventHandler(&Mcal_ChildDevice::ParentEvent);
    RegisterAs("XyzChild");
  }
  void GetDeviceInfo(OptList&) override {}
  void GetDeviceActions(ActionList&) override {}
  void GetDeviceEvents(EventList& events) override { DeclareParentEvent(events); }
};

TEST(McalDevices, StandardEventTextsAndParentPoll) {
  ParentDevice parent;
  parent.RegisterAs("Xyz");
  Child child(parent.GetID());
  EXPECT_EQ(canfake::EventsText("Xyz"),
            "DET=%u CtrlId{The Controller Id used},%u Instance{The Xyz instance},None|A API{The API causing the "
            "error},None|E Error{The most recent error}\n"
            "DEM=%u Event{The event ID},None|PASSED|FAILED|PREPASSED|PREFAILED Status{The error status}");
  EXPECT_NE(canfake::InfoText("Xyz").find("Event DET=DET error raised in Xyz (Poll,Raise)"), std::string::npos);
  EXPECT_EQ(canfake::EventsText("XyzChild"), "_Parent=%u Id{Parent ID}");
  std::vector<uint8_t> out;
  ASSERT_EQ(canfake::Poll(child.GetID(), 1, out), 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0] | (out[1] << 8), parent.GetID());
}

TEST(McalEvent, SignalsCoalesceAndWakeTheWaiter) {
  Mcal_Event e;
  e.Signal();  // before creation: nothing
  ASSERT_TRUE(e.Create());
  e.Signal();
  e.Signal();
  e.Wait();  // both signals in one wake-up
  std::atomic<bool> woken{false};
  std::thread waiter([&] {
    e.Wait();
    woken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woken.load());
  e.Signal();
  waiter.join();
  EXPECT_TRUE(woken.load());
}

// A batch of signals between two waits is one write to the descriptor (one
// wake of the worker); after the wait the next signal writes again.
TEST(McalEvent, SignalsWhileSignalledWriteOnce) {
  Mcal_Event e;
  ASSERT_TRUE(e.Create());
  const auto written = [&] {
    pollfd p{e.Fd(), POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return uint64_t{0};
    uint64_t count = 0;
    EXPECT_EQ(read(e.Fd(), &count, sizeof count), static_cast<ssize_t>(sizeof count));
    return count;
  };
  for (int i = 0; i < 5; ++i) e.Signal();
  EXPECT_EQ(written(), 1u);
  e.Signal();
  EXPECT_EQ(written(), 0u) << "still signalled: the worker has not taken the first batch";
  const uint64_t one = 1;  // stands for the write the test read away
  ASSERT_EQ(write(e.Fd(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  e.Wait();  // the worker takes the batch
  e.Signal();
  EXPECT_EQ(written(), 1u) << "a signal after the wait wakes again";
}

// Signals given while the worker is awake are taken by its next Wait without
// a system call; only a signal that finds it asleep wakes it by one.
TEST(McalWakeWord, WakesOnlyASleepingWorker) {
  Mcal_WakeWord w;
  w.Signal();
  w.Signal();
  w.Wait();  // taken at once
  EXPECT_EQ(w.SystemWakes(), 0u);

  std::atomic<int> passes{0};
  std::thread worker([&] {
    w.Wait();
    passes = 1;
    w.Wait();
    passes = 2;
  });
  while (!w.WaiterAsleep()) std::this_thread::yield();
  EXPECT_EQ(passes.load(), 0);
  w.Signal();
  w.Signal();  // finds the word signalled: no second wake
  while (passes.load() == 0) std::this_thread::yield();
  // The worker's second Wait may already have begun: either it takes the
  // second signal or it sleeps and a third wakes it.
  while (passes.load() == 1) {
    if (w.WaiterAsleep()) w.Signal();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_LE(w.SystemWakes(), 2u);
  EXPECT_GE(w.SystemWakes(), 1u);
}

// No request is lost between a worker's last look and its sleep: a producer
// stores requests and signals, the worker takes them after each Wait, and it
// must see the last one without any further signal.
TEST(McalWakeWord, NoRequestIsLostToTheSleep) {
  constexpr uint32_t kRequests = 200000;
  Mcal_WakeWord w;
  std::atomic<uint32_t> requested{0};
  uint32_t seen = 0;
  std::thread worker([&] {
    while (seen != kRequests) {
      w.Wait();
      seen = requested.load(std::memory_order_relaxed);  // ordered by the Wait
    }
  });
  for (uint32_t i = 1; i <= kRequests; ++i) {
    requested.store(i, std::memory_order_relaxed);  // ordered by the Signal
    w.Signal();
  }
  worker.join();  // hangs (and the test times out) if a wake was lost
  EXPECT_EQ(seen, kRequests);
  EXPECT_LT(w.SystemWakes(), kRequests);
}

}  // namespace
