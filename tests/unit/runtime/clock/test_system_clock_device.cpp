// The clock-control device "SystemClock": texts, actions, events, batches,
// monitored events and the shared-memory command channel.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "ClockTestSupport.h"
#include "SystemClockDevice.h"
#include "woboVM.h"

namespace {

// Both the action list and the event list embed this sentence as the text of their Strategy entry,
// so the two expected strings share one copy.
const std::string kStrategy =
    "RealTime keeps ticks 1ms apart on average - intervals can become small. FixedInterval keeps ticks at least 1ms "
    "apart";

// Records the actions it gets; its event 1 answers 8 bytes.
class Recorder : public VirtualDevice {
 public:
  // The handlers for Note and State are added in the callbacks below. Each list has a single
  // entry, which the tests address as action 1 and event 1.
  Recorder() { RegisterAs("T_Recorder"); }
  void GetDeviceInfo(OptList& info) override { info.Add("Type", "Recorder"); }
  void GetDeviceActions(ActionList& actions) override {
    AddActionHandler(&Recorder::OnNote);
    actions.Add("Note", "", "");
  }
  void GetDeviceEvents(EventList& events) override {
    AddEventHandler(&Recorder::OnState);
    events.Add("State", "", "");
  }
  // Copies 8 bytes whatever length the action reports and stores that length beside the value. A
  // test can thus tell a 4-byte 0xAA from an 8-byte one, although both read back as the same
  // number.
  woboErrType OnNote(const woboAction& a) {
    uint64_t v = 0;
    std::memcpy(&v, a.devEmbeddedData.bVal, 8);
    notes.push_back({a.devActionLen, v});
    return WOBO_OK;
  }
  woboErrType OnState(woboEvent& e) {
    // The second word is the complement of the first, so state 0x55 answers 0x55 and 0xFFFFFFAA. A
    // check of both words shows that the full 8 bytes arrived and in the right order.
    const uint32_t words[2] = {state, ~state};
    PackData(e, const_cast<uint32_t*>(words), 8);
    return WOBO_OK;
  }
  std::vector<std::pair<unsigned, uint64_t>> notes;
  uint32_t state = 0x11223344;
};

// The device is built and registered on the first call and then lives until the process ends. Its
// notes and state carry over from one test to the next, so a test that relies on them must clear
// or set them first.
Recorder& TheRecorder() {
  static Recorder r;
  return r;
}

// Appends one batch record of 12 bytes: device ID at 0, action ID at 2, value at 4. The value is
// not aligned to 8 there, and a plain struct would normally be padded to 16 bytes, so the fields
// are copied one by one.
void PutRecord(std::vector<uint8_t>& out, uint16_t dev, uint16_t action, uint64_t value) {
  uint8_t r[12];
  std::memcpy(r, &dev, 2);
  std::memcpy(r + 2, &action, 2);
  std::memcpy(r + 4, &value, 8);
  out.insert(out.end(), r, r + 12);
}

struct SystemClockDeviceTest : ClockTest {
  void SetUp() override {
    ClockTest::SetUp();
    dev = fakevm::IdOf("SystemClock");
    ASSERT_EQ(fakevm::Control(dev, WOBO_CONTROL_START), WOBO_OK);
    // Starting the device may itself raise events. Clearing the records afterwards lets the tests
    // count from zero.
    fakevm::ClearRecords();
  }
  // Sends a 4-byte input and returns up to 4 bytes of the answer, zero-filled. An empty answer
  // therefore also reads as 0, and only the status check tells the two apart. Polls that are meant
  // to fail call ToolPoll directly.
  uint32_t Poll(woboEventID id, uint32_t input = 0) {
    std::vector<uint8_t> out;
    EXPECT_EQ(fakevm::ToolPoll(dev, id, &input, 4, out), WOBO_OK);
    uint32_t v = 0;
    std::memcpy(&v, out.data(), out.size() < 4 ? out.size() : 4);
    return v;
  }
  std::vector<fakevm::Raised> RaisedWith(woboEventID id) {
    std::vector<fakevm::Raised> out;
    for (auto& r : fakevm::RaisedOf(dev)) {
      if (r.event == id) out.push_back(r);
    }
    return out;
  }
  woboDevID dev = 0;
};

// The order of the entries matters as much as their wording: the other tests address actions and
// events by their position, counted from 1. Pause is action 2, DirectTick 6, MonitorEvents 11 and
// CSLIF 12; Mode is event 2, Remaining 5, PostTickData 6 and EventedDirectTick 7.
TEST_F(SystemClockDeviceTest, TextsByteForByte) {
  const fakevm::Device* d = fakevm::Find("SystemClock");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->info,
            "Type=SystemClock\nDescription=VECU master 1ms clock.\nVersion=5.5.8\n"
            "Action Scale=Change the tick duration in ms (Updates Scale Event)\n"
            "Action Pause=Pause the clock. No ticks occur while paused, even in manual tick mode (Updates Mode "
            "Event)\n"
            "Action Resume=Resume the clock (Updates Mode Event)\n"
            "Action Strategy=Strategy for Auto ticks when the host PC is busy (Updates Strategy Event)\n"
            "Action AutoTick=Tick automatically every 1ms (Updates Mode Event)\n"
            "Action DirectTick=Stop AutoTick and inject 0 or more ticks directly (Updates Mode Event)\n"
            "Action DirectTickFreezesOS=When TRUE, OS is frozen after DirectTick (No associated Event)\n"
            "Action DirectTickYield=When TRUE, VECU suspends temporarily after DirectTick completes to reduce CPU "
            "usage (Updates DirectTickYield Event)\n"
            "Action IdleTick=Tick when woboIsIdle() occurs so system runs at maximum rate.  (Updates Mode Event)\n"
            "Action UpdateAndTick=Update multiple actions and optionally inject 0 or more ticks directly (Updates "
            "Mode Event)\n"
            "Action MonitorEvents=Specify events to monitor for PostTickData event (Affects PostTickData Event)\n"
            "Action CSLIF=Fast connection mechanism for VECUs on local host (Used by FMU/SFunction)\n"
            "Event Scale=The tick duration in ms (Raise,Poll)\n"
            "Event Mode=The operating mode (Raise,Poll)\n"
            "Event Ticks=The number of ticks delivered (Raise,Poll)\n"
            "Event Milliseconds=The number of milliseconds since start. Does not pause. (Poll)\n"
            "Event Remaining=For DirectTick, the number ticks remaining. Reports to hook only when completed. "
            "(Raise,Poll)\n"
            "Event PostTickData=After DirectTick, return the monitored event data. (Raise,Poll)\n"
            "Event EventedDirectTick=Faster version of DirectTick Action. Blocks until ticks have completed so it "
            "is not necessary to hook the Remaining Event (Poll)\n"
            "Event DirectTickYield=Value of DirectTickYield action (Poll)\n"
            "Event Strategy=Strategy for Auto ticks when the host PC is busy (Raise,Poll)\n"
            "Event CSLIF=Fast connection mechanism for VECUs on local host (Poll)");
  EXPECT_EQ(d->actions, "Scale=%u Duration{Tick duration in ms}\nPause\nResume\nStrategy=RealTime|FixedInterval "
                        "Prefer{" + kStrategy +
                            "}\nAutoTick\nDirectTick=%u Ticks{Number of ticks to inject}\n"
                            "DirectTickFreezesOS=FALSE|TRUE Freeze{TRUE to freeze OS after ticking}\n"
                            "DirectTickYield=FALSE|TRUE Yield{TRUE to yield after ticking}\nIdleTick\n"
                            "UpdateAndTick=%a Data{Encoded data}\nMonitorEvents=%a Data{Encoded event list}\n"
                            "CSLIF=%s Name{CSL channel name}");
  // The position of a name between the bars is the number a poll returns: Paused 0, Auto 1,
  // Directed 2, IdleTicked 3. The mode checks in the next test depend on this order.
  EXPECT_EQ(d->events, "Scale=%u Duration{Tick duration in ms}\n"
                       "Mode=Paused|Auto|Directed|IdleTicked Value{Auto => 1ms tick}\n"
                       "Ticks=%u Count{The number of ticks}\nMilliseconds=%u Count{The number of ms}\n"
                       "Remaining=%u Value{The ticks remaining}\nPostTickData=%a Data{The monitored event data}\n"
                       "EventedDirectTick=%u Ticks{The number of ticks injected}(%u Ticks{Ticks to inject})\n"
                       "DirectTickYield=FALSE|TRUE Yield{TRUE to yield after ticking}\n"
                       "Strategy=RealTime|FixedInterval Prefer{" +
                           kStrategy + "}\nCSLIF=%s Name{CSL channel name}");
}

TEST_F(SystemClockDeviceTest, ModesScaleAndStrategy) {
  const uint32_t five = 5, three = 3, one = 1, zero = 0;
  EXPECT_EQ(Poll(2), 1u) << "Auto";
  EXPECT_EQ(fakevm::ToolAction(dev, 6, &five, 4), WOBO_OK);
  EXPECT_EQ(Poll(2), 2u) << "Directed";
  // No idle pass has run yet, so all five requested ticks are still outstanding.
  EXPECT_EQ(Poll(5), 5u);
  EXPECT_EQ(fakevm::ToolAction(dev, 2, nullptr, 0), WOBO_OK);
  EXPECT_EQ(Poll(2), 0u) << "Paused, even in directed mode";
  EXPECT_EQ(fakevm::ToolAction(dev, 3, nullptr, 0), WOBO_OK);
  EXPECT_EQ(fakevm::ToolAction(dev, 9, nullptr, 0), WOBO_OK);
  EXPECT_EQ(Poll(2), 3u) << "IdleTicked";
  EXPECT_EQ(fakevm::ToolAction(dev, 5, nullptr, 0), WOBO_OK);
  EXPECT_EQ(fakevm::ToolAction(dev, 1, &three, 4), WOBO_OK);
  EXPECT_EQ(Poll(1), 3u);
  // A scale of 0 is accepted but stored as 1. It still counts as an update, which is why two Scale
  // events are expected below.
  EXPECT_EQ(fakevm::ToolAction(dev, 1, &zero, 4), WOBO_OK);
  EXPECT_EQ(Poll(1), 1u);
  EXPECT_EQ(fakevm::ToolAction(dev, 4, &one, 4), WOBO_OK);
  EXPECT_EQ(Poll(9), 1u) << "FixedInterval";
  EXPECT_EQ(fakevm::ToolAction(dev, 4, &zero, 4), WOBO_OK);
  EXPECT_EQ(Poll(9), 0u);
  EXPECT_EQ(fakevm::ToolAction(dev, 8, &zero, 4), WOBO_OK);
  EXPECT_EQ(Poll(8), 0u);
  EXPECT_EQ(fakevm::ToolAction(dev, 8, &one, 4), WOBO_OK);
  EXPECT_EQ(Poll(8), 1u);

  const auto modes = RaisedWith(2);
  // One Mode event for each of DirectTick, Pause, Resume, IdleTick and AutoTick, in that order.
  // The first two carry 2 (Directed) and 0 (Paused).
  ASSERT_EQ(modes.size(), 5u);
  EXPECT_EQ(modes[0].u32(), 2u);
  EXPECT_EQ(modes[1].u32(), 0u);
  EXPECT_EQ(RaisedWith(1).size(), 2u);
  EXPECT_EQ(RaisedWith(9).size(), 2u);
  EXPECT_TRUE(RaisedWith(8).empty()) << "DirectTickYield raises nothing";

  EXPECT_EQ(fakevm::ToolAction(dev, 6, &five, 2), WOBO_E_MALFORMED) << "shorter than its value";
  // The action list ends at 12, so 13 is the first ID without a handler.
  EXPECT_EQ(fakevm::ToolAction(dev, 13, nullptr, 0), WOBO_E_NO_HANDLER);
}

TEST_F(SystemClockDeviceTest, DirectTickCompletesOnTheIdleLoop) {
  const uint32_t five = 5;
  const uint32_t ticks = woboSystemClock.TickCount();
  ASSERT_EQ(fakevm::ToolAction(dev, 6, &five, 4), WOBO_OK);
  // Two passes more than the request needs. The exact count of five below shows that the surplus
  // passes add no tick.
  for (int i = 0; i < 7; ++i) PassIdle();
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 5);
  EXPECT_EQ(Poll(5), 0u);
  EXPECT_EQ(Poll(3), ticks + 5);
  EXPECT_EQ(RaisedWith(3).size(), 5u) << "Ticks raised on every tick";
  const auto remaining = RaisedWith(5);
  ASSERT_EQ(remaining.size(), 1u) << "Remaining once, on completion";
  EXPECT_EQ(remaining[0].u32(), 0u);
}

TEST_F(SystemClockDeviceTest, EventedDirectTickAnswersWhenDone) {
  // Asking for no ticks must return without help from an idle loop, as none is running at this
  // point.
  EXPECT_EQ(Poll(7, 0), 0u) << "0 ticks: at once";
  const uint32_t ticks = woboSystemClock.TickCount();
  // Leaves auto mode with nothing to deliver. Otherwise automatic ticks could add to the count,
  // and the exact comparison at the end would fail.
  woboSystemClock.Manual(0);
  std::atomic<bool> stop{false};
  // The poll below blocks its caller until the ticks are delivered, so the idle handlers need a
  // thread of their own, which marks itself as the application thread.
  std::thread idle([&] {
    fakevm::SetAppThread(true);
    while (!stop) (void)woboRunIdleHandlers();
  });
  EXPECT_EQ(Poll(7, 4), 4u);
  EXPECT_EQ(woboSystemClock.ManualTicksRemaining(), 0u);
  EXPECT_GE(woboSystemClock.TickCount(), ticks + 4);
  // The loop in the idle thread ends on this flag alone, so it must be set before the join. The
  // exact tick count is compared after the join, when that thread can add no more.
  stop = true;
  idle.join();
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 4);
}

TEST_F(SystemClockDeviceTest, EventedDirectTickWhilePausedIsRefusedWithoutATick) {
  const uint32_t ticks = woboSystemClock.TickCount();
  woboSystemClock.Manual(0);
  std::atomic<bool> stop{false};
  std::thread idle([&] {
    fakevm::SetAppThread(true);
    while (!stop) (void)woboRunIdleHandlers();
  });
  ASSERT_EQ(fakevm::ToolAction(dev, 2, nullptr, 0), WOBO_OK);  // Pause
  const uint32_t four = 4;
  std::vector<uint8_t> out;
  // Called directly because the Poll helper expects WOBO_OK. The idle thread is running, so the
  // refusal comes from the pause and not from a missing idle loop.
  EXPECT_EQ(fakevm::ToolPoll(dev, 7, &four, 4, out), WOBO_E_MALFORMED);
  EXPECT_EQ(Poll(7, 0), 0u) << "no tick asked, none run";
  EXPECT_EQ(woboSystemClock.ManualTicksRemaining(), 0u) << "nothing left to run after Resume";
  ASSERT_EQ(fakevm::ToolAction(dev, 3, nullptr, 0), WOBO_OK);  // Resume
  EXPECT_EQ(Poll(7, 4), 4u);
  stop = true;
  idle.join();
  // Had the refused request left its four ticks queued, they would have run after Resume and the
  // total would be 8 instead of 4.
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 4) << "only the ticks after Resume ran";
}

TEST_F(SystemClockDeviceTest, UpdateAndTickSendsRecordsInOrder) {
  Recorder& rec = TheRecorder();
  rec.notes.clear();
  std::vector<uint8_t> batch;
  PutRecord(batch, rec.GetID(), 1, 0xAA);
  // The top bit of the device field is a flag for the value's width and the remaining bits are the
  // ID. Without the flag the value counts as 4 bytes, as in the record before.
  PutRecord(batch, static_cast<uint16_t>(0x8000u | rec.GetID()), 1, 0x0102030405060708ull);
  // A record for device 0 and action 0 goes to no device: its value is the number of ticks to
  // inject. No idle pass follows, so all 3 are still remaining at the end.
  PutRecord(batch, 0, 0, 3);
  ASSERT_EQ(fakevm::ToolAction(dev, 10, batch.data(), batch.size()), WOBO_OK);
  ASSERT_EQ(rec.notes.size(), 2u);
  EXPECT_EQ(rec.notes[0].first, 4u);
  EXPECT_EQ(rec.notes[0].second, 0xAAu);
  EXPECT_EQ(rec.notes[1].first, 8u) << "bit 15: an 8-byte value";
  EXPECT_EQ(rec.notes[1].second, 0x0102030405060708ull);
  EXPECT_EQ(woboSystemClock.ManualTicksRemaining(), 3u);
  // The batch as a whole switches the mode once, however many records it holds.
  EXPECT_EQ(RaisedWith(2).size(), 1u);
}

TEST_F(SystemClockDeviceTest, MonitoredEventsAfterEachDirectedRequest) {
  Recorder& rec = TheRecorder();
  // The list holds pairs of device ID and event ID: the Recorder's State, then the clock's own
  // Remaining.
  const uint16_t list[4] = {rec.GetID(), 1, dev, 5};
  ASSERT_EQ(fakevm::ToolAction(dev, 11, list, sizeof list), WOBO_OK);
  rec.state = 0x55;
  woboSystemClock.Manual(2);
  for (int i = 0; i < 3; ++i) PassIdle();
  const auto post = RaisedWith(6);
  ASSERT_EQ(post.size(), 1u);
  // Every monitored entry takes 8 bytes of the answer, in list order, so two entries give 16.
  // Remaining has a 4-byte value and begins at byte 8, which is words[2].
  ASSERT_EQ(post[0].payload.size(), 16u);
  uint32_t words[4];
  std::memcpy(words, post[0].payload.data(), 16);
  EXPECT_EQ(words[0], 0x55u);
  EXPECT_EQ(words[1], ~0x55u);
  EXPECT_EQ(words[2], 0u) << "Remaining of the clock device";

  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(dev, 6, nullptr, 0, out), WOBO_OK);
  EXPECT_EQ(out.size(), 16u);

  // The list persists through a reset.
  woboDataLen size = 0;
  woboByte* data = nullptr;
  ASSERT_EQ(fakevm::Control(dev, WOBO_CONTROL_SAVE, &size, &data), WOBO_OK);
  // The saved form equals the list as it was sent: two entries of two 16-bit numbers, 8 bytes.
  ASSERT_EQ(size, 8u);
  EXPECT_EQ(std::memcmp(data, list, 8), 0);

  ASSERT_EQ(fakevm::ToolAction(dev, 11, nullptr, 0), WOBO_OK);  // an empty list is still a list
  fakevm::ClearRecords();
  // A request for zero ticks still completes on the next idle pass and reports its monitored data.
  // With the empty list that is one event without payload.
  woboSystemClock.Manual(0);
  PassIdle();
  ASSERT_EQ(RaisedWith(6).size(), 1u);
  EXPECT_TRUE(RaisedWith(6)[0].payload.empty());
}

// A monitored list is refused whole, and the one before stays, when polling
// it would re-enter the clock's own poll or its answer would not fit.
TEST_F(SystemClockDeviceTest, MonitoredListsThatCannotBeAnsweredAreRefused) {
  Recorder& rec = TheRecorder();
  const uint16_t good[2] = {rec.GetID(), 1};
  ASSERT_EQ(fakevm::ToolAction(dev, 11, good, sizeof good), WOBO_OK);
  const auto list = [](std::size_t n, uint16_t device, uint16_t event) {
    std::vector<uint16_t> l;
    for (std::size_t i = 0; i < n; ++i) l.insert(l.end(), {device, event});
    return l;
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> entries;
  };
  // Three valid entries come before the bad one, so a check that looked at the first entry alone
  // would let this list through.
  std::vector<uint16_t> ownLast = list(3, rec.GetID(), 1);
  ownLast.insert(ownLast.end(), {dev, 7});
  const Case refused[] = {
      {"its own PostTickData", list(1, dev, 6)},
      {"its own EventedDirectTick, last of several", ownLast},
      {"8192 entries: 65536 bytes of answer", list(8192, rec.GetID(), 1)},
  };
  for (const Case& c : refused) {
    // The length is in bytes and the entries are 16-bit numbers, hence the factor 2.
    EXPECT_EQ(fakevm::ToolAction(dev, 11, c.entries.data(), 2 * c.entries.size()), WOBO_E_MALFORMED) << c.what;
    std::vector<uint8_t> out;
    ASSERT_EQ(fakevm::ToolPoll(dev, 6, nullptr, 0, out), WOBO_OK) << c.what;
    // 8 bytes is the answer to the one-entry list set at the start. A partly applied list would
    // give another size or fail the poll.
    EXPECT_EQ(out.size(), 8u) << c.what << ": the list before stays";
  }
  // The largest list that fits, and the clock's other events, are taken.
  const std::vector<uint16_t> largest = list(8191, dev, 3);
  // 8191 entries need 65528 bytes of answer and are accepted, while the 8192 above need 65536 and
  // are not. The list uses the clock's own Ticks event, so monitoring this device is not refused
  // in general.
  ASSERT_EQ(fakevm::ToolAction(dev, 11, largest.data(), 2 * largest.size()), WOBO_OK);
  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(dev, 6, nullptr, 0, out), WOBO_OK);
  EXPECT_EQ(out.size(), 8u * 8191u);
  // A saved list that could not be answered is not restored.
  std::vector<uint16_t> own = list(1, dev, 6);
  // Restoring differs from the action: a list that is turned down here leaves an empty list, not
  // the one before. The call's result is not looked at, so the poll below shows the outcome.
  TheSystemClockDevice().SetPersistentData(reinterpret_cast<woboByte*>(own.data()), 4);
  ASSERT_EQ(fakevm::ToolPoll(dev, 6, nullptr, 0, out), WOBO_OK);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(fakevm::ToolAction(dev, 11, nullptr, 0), WOBO_OK);
}

// A count beyond the limit would hold the tool server for hours: refused at
// once, without a tick.
TEST_F(SystemClockDeviceTest, EventedDirectTickBeyondTheLimitAnswersAtOnce) {
  const uint32_t ticks = woboSystemClock.TickCount();
  woboSystemClock.Manual(0);
  // One count that is just too large and the largest a 32-bit input can hold. This test starts no
  // idle thread, so a poll that began to wait for its ticks would not return.
  for (const uint32_t n : {100001u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> out;
    EXPECT_EQ(fakevm::ToolPoll(dev, 7, &n, 4, out), WOBO_E_MALFORMED) << n;
  }
  EXPECT_EQ(woboSystemClock.ManualTicksRemaining(), 0u);
  EXPECT_EQ(woboSystemClock.TickCount(), ticks);
}

// An EventedDirectTick poll holds the library's dispatcher while it waits
// for the idle loop to deliver its ticks. When the idle loop is collecting
// the monitored values of the previous request at that moment, it must not
// wait for the dispatcher itself: the waiting poll collects them for it.
TEST_F(SystemClockDeviceTest, EventedDirectTickWhileTheIdleLoopCollectsMonitoredValues) {
  SystemClockDevice& device = TheSystemClockDevice();
  Recorder& rec = TheRecorder();
  const uint16_t list[2] = {rec.GetID(), 1};
  ASSERT_EQ(fakevm::ToolAction(dev, 11, list, sizeof list), WOBO_OK);
  rec.state = 0x99;
  // The worker must be running before the dispatcher is taken below, because the case under test
  // is a collection handed to it that it cannot carry out.
  std::thread worker([&] { device.RunPollWorker(); });
  while (!device.PollWorkerRunning()) std::this_thread::yield();

  // Ends the waits below should the poll never come back.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> l(m);
    // The predicate is checked under the mutex before waiting, so a notification sent early is not
    // lost. wait_for gives false only when ten seconds pass with finished unset; the flag it then
    // raises also ends the wait for CollectionPending.
    if (!cv.wait_for(l, std::chrono::seconds(10), [&] { return finished; })) fakevm::SetAppFinished(true);
  });

  std::atomic<bool> stop{false};
  std::thread idle;
  const uint32_t ticks = woboSystemClock.TickCount();
  uint32_t answer = 0;
  {
    // Another tool request in progress: the worker cannot poll now.
    std::lock_guard<std::recursive_mutex> busy(fakevm::Dispatcher());
    // This is the previous request. It has no ticks, so the idle loop goes straight to collecting
    // its monitored values and gets stuck on the busy dispatcher. Only when that is pending does
    // the poll for 2 ticks start.
    woboSystemClock.Manual(0);
    idle = std::thread([&] {
      fakevm::SetAppThread(true);
      while (!stop) (void)woboRunIdleHandlers();
    });
    while (!device.CollectionPending() && !woboIsAppFinished()) std::this_thread::yield();
    answer = Poll(7, 2);  // the next request, from the same tool thread
  }
  {
    std::lock_guard<std::mutex> l(m);
    finished = true;
  }
  cv.notify_one();
  watchdog.join();
  EXPECT_FALSE(woboIsAppFinished()) << "the poll did not come back";
  stop = true;
  idle.join();
  // Raising the flag is what lets RunPollWorker return, so it must come before the join. It is
  // lowered again afterwards because later tests share it.
  fakevm::SetAppFinished(true);
  worker.join();
  fakevm::SetAppFinished(false);
  EXPECT_FALSE(device.PollWorkerRunning());

  EXPECT_EQ(answer, 2u);
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 2);
  const auto post = RaisedWith(6);
  ASSERT_EQ(post.size(), 2u) << "the previous request and this one";
  for (const auto& p : post) {
    ASSERT_EQ(p.payload.size(), 8u);
    EXPECT_EQ(p.u32(), 0x99u);
  }
  ASSERT_EQ(fakevm::ToolAction(dev, 11, nullptr, 0), WOBO_OK);
}

// The tool side of the channel.
struct Channel {
  // The process ID keeps test programs that run at the same time from using each other's block and
  // semaphores.
  std::string name = "/vecu_ut_" + std::to_string(getpid());
  std::string s1 = name + "_s1", s2 = name + "_s2";
  int fd = -1;
  uint8_t* block = nullptr;
  sem_t* sem1 = nullptr;
  sem_t* sem2 = nullptr;
  static constexpr std::size_t kSize = 4096;

  void Create() {
    // A run that crashed may have left the name behind, and O_EXCL would then make the create
    // fail. The semaphores are unlinked first for the same reason.
    shm_unlink(name.c_str());
    fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    // A new shared memory object has length 0 and must be sized before it is used. The added bytes
    // read as zero, so the counters in the block start at 0.
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    block = static_cast<uint8_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(block, MAP_FAILED);
    // The block carries the two semaphore names at offsets 0 and 260 without their leading slash,
    // which is skipped by the + 1.
    std::strcpy(reinterpret_cast<char*>(block), s1.c_str() + 1);
    std::strcpy(reinterpret_cast<char*>(block + 260), s2.c_str() + 1);
    Put(cslif::kCommandOffset, 1024);
    Put(cslif::kResultOffset, 2048);
    Put(cslif::kHandshake, 0x0F0F0F0F);
    sem_unlink(s1.c_str());
    sem_unlink(s2.c_str());
    // Both start at 0. The tool posts the first when a batch is ready, and the device posts the
    // second when a request has completed.
    sem1 = sem_open(s1.c_str(), O_CREAT | O_EXCL, 0600, 0);
    sem2 = sem_open(s2.c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(sem1, SEM_FAILED);
    ASSERT_NE(sem2, SEM_FAILED);
  }
  void Put(std::size_t off, uint32_t v) { std::memcpy(block + off, &v, 4); }
  uint32_t Get(std::size_t off) const {
    uint32_t v;
    std::memcpy(&v, block + off, 4);
    return v;
  }
  // Also runs for a channel whose Create was not called, hence the checks for null and -1.
  // Unlinking removes only the names; a mapping that the device still holds stays valid until it
  // is unmapped.
  ~Channel() {
    if (block != nullptr) munmap(block, kSize);
    if (fd >= 0) close(fd);
    shm_unlink(name.c_str());
    if (sem1 != nullptr) sem_close(sem1);
    if (sem2 != nullptr) sem_close(sem2);
    sem_unlink(s1.c_str());
    sem_unlink(s2.c_str());
  }
};

std::string ChannelName(woboDevID dev) {
  std::vector<uint8_t> out;
  EXPECT_EQ(fakevm::ToolPoll(dev, 10, nullptr, 0, out), WOBO_OK);
  return std::string(reinterpret_cast<const char*>(out.data()));
}

TEST_F(SystemClockDeviceTest, SharedMemoryChannel) {
  SystemClockDevice& device = TheSystemClockDevice();
  Channel ch;
  const std::string missing = ch.name + ":4096";
  // The text is the block's name, a colon and a size. The length includes the NUL here, unlike in
  // the attach further down.
  EXPECT_EQ(fakevm::ToolAction(dev, 12, missing.c_str(), missing.size() + 1), WOBO_E_MALFORMED);
  EXPECT_EQ(ChannelName(dev), "- none -") << "the tool has not created the block";

  ch.Create();
  const std::string tooBig = ch.name + ":8192";
  EXPECT_EQ(fakevm::ToolAction(dev, 12, tooBig.c_str(), tooBig.size() + 1), WOBO_E_MALFORMED);
  EXPECT_EQ(ChannelName(dev), "- none -") << "a size beyond the block is refused";
  EXPECT_EQ(ch.Get(cslif::kHandshake), 0x0F0F0F0Fu);

  // Without ":" the whole block is mapped; a text without NUL is bounded by its length.
  const std::string bare = ch.name;
  EXPECT_EQ(fakevm::ToolAction(dev, 12, bare.data(), bare.size()), WOBO_OK);
  EXPECT_EQ(ChannelName(dev), bare);
  EXPECT_EQ(ch.Get(cslif::kHandshake), 0xF0F0F0F0u) << "handshake inverted once";
  // A second attach that went through would invert the handshake back to 0x0F0F0F0F, so the
  // unchanged value also shows that the block was not touched.
  EXPECT_EQ(fakevm::ToolAction(dev, 12, bare.data(), bare.size()), WOBO_E_MALFORMED) << "second attach refused";
  EXPECT_EQ(ch.Get(cslif::kHandshake), 0xF0F0F0F0u);

  Recorder& rec = TheRecorder();
  rec.notes.clear();
  const uint16_t list[2] = {rec.GetID(), 1};
  ASSERT_EQ(fakevm::ToolAction(dev, 11, list, sizeof list), WOBO_OK);
  std::vector<uint8_t> batch;
  PutRecord(batch, rec.GetID(), 1, 1);
  PutRecord(batch, rec.GetID(), 1, 2);
  PutRecord(batch, 0, 0, 5);
  // The records start 8 bytes into the command area. Three of them take 36 bytes, and the tick
  // record counts towards the command count.
  std::memcpy(ch.block + 1024 + 8, batch.data(), batch.size());
  ch.Put(cslif::kCommandCount, 3);
  rec.state = 0x77;
  const uint32_t ticks = woboSystemClock.TickCount();
  ASSERT_EQ(sem_post(ch.sem1), 0);
  // Serves one batch on the test's own thread, so the checks that follow need no synchronisation.
  // The argument limits the wait for the first semaphore.
  ASSERT_TRUE(device.ChannelRound(1000));
  EXPECT_EQ(ch.Get(cslif::kRounds), 1u) << "counted when the batch is read";
  ASSERT_EQ(rec.notes.size(), 2u);
  EXPECT_EQ(rec.notes[1].second, 2u);
  EXPECT_NE(sem_trywait(ch.sem2), 0) << "no results before the ticks";
  for (int i = 0; i < 6; ++i) PassIdle();
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 5);
  EXPECT_EQ(ch.Get(cslif::kResultCount), 1u);
  EXPECT_EQ(ch.Get(2048), 0x77u);
  EXPECT_EQ(ch.Get(2052), ~0x77u);
  EXPECT_EQ(sem_trywait(ch.sem2), 0) << "one completion";
  // The second try must fail: a request posts its completion once, not once per tick.
  EXPECT_NE(sem_trywait(ch.sem2), 0);
  EXPECT_TRUE(RaisedWith(6).empty()) << "with a channel, no PostTickData event";

  // Counts and offsets from the block are checked against its size.
  rec.notes.clear();
  // At 12 bytes a record this asks for 0xC0000000 bytes from a block of 4096. The round is still
  // served and counted, but no record is carried out.
  ch.Put(cslif::kCommandCount, 0x10000000);
  ASSERT_EQ(sem_post(ch.sem1), 0);
  ASSERT_TRUE(device.ChannelRound(1000));
  EXPECT_TRUE(rec.notes.empty());
  ch.Put(cslif::kCommandCount, 1);
  // Picked to overflow: 0xFFFFFFF0 plus 8 plus one 12-byte record is 0x100000004, which is 4 in
  // 32-bit arithmetic and would look like an offset within the block.
  ch.Put(cslif::kCommandOffset, 0xFFFFFFF0u);
  ASSERT_EQ(sem_post(ch.sem1), 0);
  ASSERT_TRUE(device.ChannelRound(1000));
  EXPECT_TRUE(rec.notes.empty());
  EXPECT_EQ(ch.Get(cslif::kRounds), 3u);
  // One 8-byte result at 4092 would end at 4100, past the block's 4096. The count is set back to 0
  // from the earlier 1, and the completion is still posted, so the tool is not left waiting.
  ch.Put(cslif::kResultOffset, Channel::kSize - 4);
  woboSystemClock.Manual(0);
  PassIdle();
  EXPECT_EQ(ch.Get(cslif::kResultCount), 0u) << "result area beyond the block: nothing written";
  EXPECT_EQ(sem_trywait(ch.sem2), 0);
  EXPECT_FALSE(device.ChannelRound(10)) << "nothing came";

  // The device outlives this test and refuses a second attach, so the channel has to be ended here
  // for the next test to connect.
  device.Detach();
  ASSERT_EQ(fakevm::ToolAction(dev, 11, nullptr, 0), WOBO_OK);
}

// The tool may shrink its block at any time: the access that meets the cut
// end ends the channel, the process goes on, and the next attach works.
TEST_F(SystemClockDeviceTest, AChannelWhoseBlockShrankEnds) {
  SystemClockDevice& device = TheSystemClockDevice();
  Recorder& rec = TheRecorder();
  const uint16_t list[2] = {rec.GetID(), 1};
  ASSERT_EQ(fakevm::ToolAction(dev, 11, list, sizeof list), WOBO_OK);
  // Met by the channel thread's next round, or by the idle loop's next results.
  for (const bool byBatch : {true, false, true}) {
    SCOPED_TRACE(byBatch ? "next round" : "next results");
    Channel ch;
    ch.Create();
    const std::string text = ch.name + ":4096";
    ASSERT_EQ(fakevm::ToolAction(dev, 12, text.c_str(), text.size() + 1), WOBO_OK);
    ASSERT_EQ(ChannelName(dev), ch.name);
    // The device's mapping keeps its size, but its pages now lie beyond the end of the object, and
    // touching them raises SIGBUS. The semaphores are separate objects and still work, so the
    // round below does wake up.
    ASSERT_EQ(ftruncate(ch.fd, 0), 0);
    if (byBatch) {
      ASSERT_EQ(sem_post(ch.sem1), 0);
      // The round reports that a batch came even though reading it ended the channel. The loss
      // shows in ChannelAttached and in the channel name.
      EXPECT_TRUE(device.ChannelRound(1000));
    } else {
      woboSystemClock.Manual(0);
      PassIdle();
      EXPECT_NE(sem_trywait(ch.sem2), 0) << "no completion on a broken block";
    }
    EXPECT_FALSE(device.ChannelAttached());
    EXPECT_EQ(ChannelName(dev), "- none -");
    EXPECT_FALSE(device.ChannelRound(10)) << "the ended channel is not served again";
  }
  device.Detach();
  ASSERT_EQ(fakevm::ToolAction(dev, 11, nullptr, 0), WOBO_OK);
}

}  // namespace
