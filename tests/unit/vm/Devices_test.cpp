// Device registry, interrupt-controller actions and states, device dispatch,
// the control action at the start of the run, and in-process observers.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "VmHarness.h"

using namespace vmtest;
using Text = wobovm::ServerHost::Text;

namespace {

// Keeps the part of each line before the first '='. Without one, find gives npos and substr keeps
// the whole line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line.substr(0, line.find('=')));
  return out;
}

// A refused lookup is recorded as a failure but does not stop the case; the caller then goes on
// with whatever is in the string, which starts empty.
std::string text(wobovm::Machine& m, woboDevID dev, Text which) {
  std::string out;
  EXPECT_TRUE(m.deviceText(dev, which, out));
  return out;
}

// Ids 0 and 1 are taken before any registration, so the first registered device gets 2 and the
// count after two registrations is 4.
TEST(Registry, FixedIdsThenRegistrationOrderWithCopiedTexts) {
  wobovm::Machine m;
  char name[] = "Alpha", info[] = "Type=A", events[] = "E1", actions[] = "A1\nA2";
  EXPECT_EQ(m.registerDevice(name, info, events, actions, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(m.registerDevice("Beta", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
  // The new texts are as long as the old ones, so they fit the arrays. The later reads must still
  // give the first contents, which shows that the registry does not keep the caller's pointers.
  std::strcpy(name, "xxxxx");
  std::strcpy(info, "xxxxxx");
  EXPECT_EQ(m.deviceCount(), 4u);
  EXPECT_EQ(text(m, 0, Text::Name), "VirtualMachine");
  EXPECT_EQ(text(m, 1, Text::Name), "ICU_Core0");
  EXPECT_EQ(text(m, 2, Text::Name), "Alpha");
  EXPECT_EQ(text(m, 2, Text::Info), "Type=A");
  EXPECT_EQ(text(m, 2, Text::Events), "E1");
  EXPECT_EQ(text(m, 2, Text::Actions), "A1\nA2");
  // A null text at registration reads back as an empty one.
  EXPECT_EQ(text(m, 3, Text::Info), "");
  std::string unused;
  // Ids run from 0 to 3 here, so 4 is the first one without a device.
  EXPECT_FALSE(m.deviceText(4, Text::Name, unused));

  // Line n of the library's own texts is action or event n.
  EXPECT_EQ(lines(text(m, 0, Text::Actions)),
            (std::vector<std::string>{"Terminate", "SubscribeEvents", "UnsubscribeEvents"}));
  EXPECT_EQ(lines(text(m, 0, Text::Events)),
            (std::vector<std::string>{"Devices", "Actions", "Events", "Info", "CanPort"}));
  EXPECT_EQ(lines(text(m, 1, Text::Actions)),
            (std::vector<std::string>{"Raise", "Clear", "Disable", "Enable"}));
  EXPECT_EQ(lines(text(m, 1, Text::Events)), (std::vector<std::string>{"Pending"}));
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(text(m, 1, Text::Info).rfind("Type=InterruptController\n", 0), 0u);
}

void noEntry() {}

// Cores and devices draw ids from one sequence: Dev takes 2, so the controller of core 1 gets 3.
TEST(Registry, AddedCoresGetTheNextIdAndTheRegistryIsBounded) {
  wobovm::Machine m;
  m.registerDevice("Dev", "", "", "", nullptr, nullptr, nullptr);
  EXPECT_EQ(m.addCore(&noEntry, nullptr), 1);
  EXPECT_EQ(m.coreIcuId(1), 3);
  EXPECT_EQ(text(m, 3, Text::Name), "ICU_Core1");
  // A null entry is refused with 0 and uses up no core number: the next core is still 2.
  EXPECT_EQ(m.addCore(nullptr, nullptr), 0);
  EXPECT_EQ(m.addCore(&noEntry, nullptr), 2);
  EXPECT_EQ(m.addCore(&noEntry, nullptr), 3);
  EXPECT_EQ(m.addCore(&noEntry, nullptr), 0);  // four cores at most
  EXPECT_EQ(m.coreCount(), 4u);
  EXPECT_EQ(m.coreIcuId(0), WOBO_ICU_CORE0_ID);
  // Cores are numbered 0 to 3, and 0 is the answer for a core that does not exist.
  EXPECT_EQ(m.coreIcuId(4), 0);

  woboDevID last = 0;
  // Fills whatever room is left, so the loop holds for any number of devices registered above. The
  // last id must be one below the limit, and the next registration gets 0xFFFF instead of an id.
  for (std::size_t i = m.deviceCount(); i < wobovm::Machine::kMaxDevices; ++i) {
    last = m.registerDevice("Filler", "", "", "", nullptr, nullptr, nullptr);
  }
  EXPECT_EQ(last, wobovm::Machine::kMaxDevices - 1);
  EXPECT_EQ(m.registerDevice("OneTooMany", "", "", "", nullptr, nullptr, nullptr), 0xFFFF);
}

// The steps share one machine and run in order, so each poll depends on the raises and clears
// before it; moving or adding a row can change later answers. In the mask, vector v is bit v - 1:
// with 5 and 32 pending the answer has bits 4 and 31.
TEST(Icu, ActionsAndPendingStateTable) {
  wobovm::Machine m;
  uint32_t byPointer = 0;
  struct Step {
    const char* what;
    bool poll;
    woboActEvID id;
    int vector;  // -1: empty payload
    bool viaPointer;
    woboErrType result;
    // Compared only when the poll's expected result is 0.
    uint32_t answer;  // polls only
  };
  const Step steps[] = {
      {"raise 5", false, WOBO_ICU_ACTION_RAISE, 5, false, 0, 0},
      {"raise 32 by pointer", false, WOBO_ICU_ACTION_RAISE, 32, true, 0, 0},
      {"poll 5", true, WOBO_ICU_EVENT_PENDING, 5, false, 0, 1},
      {"poll 6 by pointer", true, WOBO_ICU_EVENT_PENDING, 6, true, 0, 0},
      {"poll the mask", true, WOBO_ICU_EVENT_PENDING, -1, false, 0, (1u << 4) | (1u << 31)},
      {"clear 5", false, WOBO_ICU_ACTION_CLEAR, 5, false, 0, 0},
      {"poll 5 cleared", true, WOBO_ICU_EVENT_PENDING, 5, false, 0, 0},
      {"enable 1", false, WOBO_ICU_ACTION_ENABLE, 1, false, 0, 0},
      {"disable 1", false, WOBO_ICU_ACTION_DISABLE, 1, false, 0, 0},
      {"raise 0", false, WOBO_ICU_ACTION_RAISE, 0, false, 3, 0},
      // 33 lies beyond the table but is the OS's: kept, asked by number only.
      {"enable 33", false, WOBO_ICU_ACTION_ENABLE, 33, false, 0, 0},
      {"raise 33", false, WOBO_ICU_ACTION_RAISE, 33, false, 0, 0},
      {"poll 33", true, WOBO_ICU_EVENT_PENDING, 33, false, 0, 1},
      {"poll the mask without 33", true, WOBO_ICU_EVENT_PENDING, -1, false, 0, 1u << 31},
      {"clear 33", false, WOBO_ICU_ACTION_CLEAR, 33, false, 0, 0},
      {"poll 33 cleared", true, WOBO_ICU_EVENT_PENDING, 33, false, 0, 0},
      {"disable 33", false, WOBO_ICU_ACTION_DISABLE, 33, false, 0, 0},
      {"enable 34", false, WOBO_ICU_ACTION_ENABLE, 34, false, 3, 0},
      {"poll 34", true, WOBO_ICU_EVENT_PENDING, 34, false, 3, 0},
      {"action 5", false, 5, 1, false, 2, 0},
      {"action 0", false, 0, 1, false, 2, 0},
      {"event 2", true, 2, 1, false, 2, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // A vector of -1 becomes length 0, which makes a poll ask for the whole mask instead of one
    // vector.
    byPointer = s.vector < 0 ? 0 : static_cast<uint32_t>(s.vector);
    const woboDataLen len = s.vector < 0 ? 0 : 4;
    if (s.poll) {
      woboEvent e{};
      e.devEvent = s.id;
      e.devEventLen = len;
      // The payload travels either behind the pointer or embedded in the structure. In the
      // embedded case the pointer stays null from the zero initialisation.
      if (s.viaPointer) {
        e.devEventData = reinterpret_cast<woboByte*>(&byPointer);
      } else {
        e.devEmbeddedData.uVal = byPointer;
      }
      EXPECT_EQ(m.getState(WOBO_ICU_CORE0_ID, &e), s.result);
      if (s.result == 0) {
        // The answer comes back embedded with length 4 and a null pointer, even when the request
        // came by pointer.
        EXPECT_EQ(e.devEventLen, 4);
        EXPECT_EQ(e.devEventData, nullptr);
        EXPECT_EQ(e.devEmbeddedData.uVal, s.answer);
      }
    } else {
      woboAction a{};
      a.devAction = s.id;
      a.devActionLen = len;
      if (s.viaPointer) {
        a.devActionData = reinterpret_cast<woboByte*>(&byPointer);
      } else {
        a.devEmbeddedData.uVal = byPointer;
      }
      EXPECT_EQ(m.sendAction(WOBO_ICU_CORE0_ID, &a), s.result);
    }
  }
  // The same controller reached by a tool.
  woboAction raise{};
  // Vector 32 is still pending from the table, so raising 9 makes the mask below bits 8 and 31.
  raise.devAction = WOBO_ICU_ACTION_RAISE;
  raise.devActionLen = 4;
  raise.devEmbeddedData.uVal = 9;
  EXPECT_EQ(m.toolAction(WOBO_ICU_CORE0_ID, raise), 0);
  EXPECT_TRUE(m.isIrqPending(9));
  woboEvent mask{};
  mask.devEvent = WOBO_ICU_EVENT_PENDING;
  // The length is still 0 from the initialisation, so this too asks for the mask.
  EXPECT_EQ(m.toolState(WOBO_ICU_CORE0_ID, mask), 0);
  EXPECT_EQ(mask.devEmbeddedData.uVal, (1u << 8) | (1u << 31));
}

// Passed as the tag of a device, it keeps what the callbacks received. Control actions (id 0) also
// leave their command and length.
struct Recorder {
  woboDevID dev = 0;
  std::vector<woboActionID> actions;
  std::vector<uint8_t> controlCommands;
  std::vector<woboDataLen> controlLens;
  bool controlByPointer = true;
  // Number of control commands seen at the moment the test takes its sample; -1 means no sample
  // was taken.
  int entryStartedBefore = -1;
  // Differs from the 0, 2 and 3 expected from the machine itself in these cases, so a 7 can only
  // have come from the callback.
  woboErrType answer = 7;
};

// Answers 0 to the control action and the recorder's own value to any other, so both paths can be
// told apart.
woboErrType recordAction(void* tag, const woboAction* a) {
  auto* r = static_cast<Recorder*>(tag);
  r->actions.push_back(a->devAction);
  if (a->devAction == 0) {
    r->controlLens.push_back(a->devActionLen);
    if (a->devActionData == nullptr) {
      r->controlByPointer = false;
    } else {
      // The payload is copied out as bytes, which asks no alignment of the pointer and keeps
      // nothing of it after the call.
      woboControlPayload p;
      std::memcpy(&p, a->devActionData, sizeof p);
      r->controlCommands.push_back(p.command);
    }
    return 0;
  }
  return r->answer;
}

// Puts the event id into the value, so event 2 gives 0xABCD0002 and the test can see that the id
// reached the callback and the data came back.
woboErrType recordState(void* tag, woboEvent* e) {
  e->devEventLen = 4;
  e->devEmbeddedData.uVal = 0xABCD0000u + e->devEvent;
  return static_cast<Recorder*>(tag)->answer;
}

TEST(Devices, ActionsAndPollsGoToTheCallbacks) {
  wobovm::Machine m;
  Recorder r;
  const woboDevID dev = m.registerDevice("Dev", "", "", "A", &recordAction, &recordState, &r);
  const woboDevID bare = m.registerDevice("Bare", "", "", "", nullptr, nullptr, nullptr);
  woboAction a{};
  a.devAction = 3;
  woboEvent e{};
  e.devEvent = 2;
  EXPECT_EQ(m.sendAction(dev, &a), 7);
  EXPECT_EQ(m.getState(dev, &e), 7);
  EXPECT_EQ(e.devEmbeddedData.uVal, 0xABCD0002u);
  EXPECT_EQ(m.toolAction(dev, a), 7);
  EXPECT_EQ(m.toolState(dev, e), 7);
  // One entry from sendAction and one from toolAction; the polls leave none, and without a run
  // there is no control action.
  EXPECT_EQ(r.actions, (std::vector<woboActionID>{3, 3}));

  // A device without callbacks answers 2, just as an unknown id does, while a null structure gives
  // 3.
  EXPECT_EQ(m.sendAction(bare, &a), 2);
  EXPECT_EQ(m.getState(bare, &e), 2);
  EXPECT_EQ(m.sendAction(99, &a), 2);
  EXPECT_EQ(m.getState(99, &e), 2);
  EXPECT_EQ(m.toolAction(99, a), 2);
  EXPECT_EQ(m.sendAction(WOBO_META_DEVICE_ID, &a), 2);
  EXPECT_EQ(m.sendAction(dev, nullptr), 3);
  EXPECT_EQ(m.getState(dev, nullptr), 3);
}

// A device registered before the run gets the start command before the entry function begins; one
// registered during the run gets it inside registerDevice. Both samples must therefore be 1, and
// the final lists show that no second command follows.
TEST(Devices, ControlStartReachesEveryDeviceOnceWhenTheRunStarts) {
  VmHarness h;
  Recorder early, late;
  early.dev = h.m.registerDevice("Early", "", "", "", &recordAction, nullptr, &early);
  EXPECT_TRUE(early.actions.empty());  // not before the run
  h.run([&] {
    early.entryStartedBefore = static_cast<int>(early.controlCommands.size());
    late.dev = h.m.registerDevice("Late", "", "", "", &recordAction, nullptr, &late);
    late.entryStartedBefore = static_cast<int>(late.controlCommands.size());
  });
  for (Recorder* r : {&early, &late}) {
    EXPECT_EQ(r->actions, (std::vector<woboActionID>{0}));
    EXPECT_EQ(r->controlCommands, (std::vector<uint8_t>{WOBO_CONTROL_START}));
    EXPECT_EQ(r->controlLens, (std::vector<woboDataLen>{sizeof(woboControlPayload)}));
    EXPECT_TRUE(r->controlByPointer);
    EXPECT_EQ(r->entryStartedBefore, 1);  // before the entry, or at registration
  }
}

struct Seen {
  std::vector<std::pair<woboDevID, woboEventID>> events;
  woboTimestamp stamp = 0;
};

// Events accumulate in order, but only the stamp of the latest one is kept.
void observe(void* tag, const woboEvent* e) {
  auto* s = static_cast<Seen*>(tag);
  s->events.emplace_back(e->devID, e->devEvent);
  s->stamp = e->devTimeStamp;
}

// 0xFFFF stands for any device or any event in a registration. Of the four accepted events, (a,4)
// reaches the exact and any-event observers, (a,5) the any-event and any-device ones, (b,5) the
// any-device one, and (b,4) the hook alone.
TEST(Events, ObserversMatchDeviceAndEventAndTheHookSeesAll) {
  wobovm::Machine m;
  const woboDevID a = m.registerDevice("A", "", "", "", nullptr, nullptr, nullptr);
  const woboDevID b = m.registerDevice("B", "", "", "", nullptr, nullptr, nullptr);
  Seen exact, anyEvent, anyDevice, hook;
  const woboInt h1 = m.eventRegister(a, 4, &observe, &exact);
  const woboInt h2 = m.eventRegister(a, 0xFFFF, &observe, &anyEvent);
  const woboInt h3 = m.eventRegister(0xFFFF, 5, &observe, &anyDevice);
  EXPECT_GE(h1, 1);
  EXPECT_NE(h1, h2);
  EXPECT_NE(h2, h3);
  EXPECT_EQ(m.hookEventNotifications(&observe, &hook), 0);

  // Only the event id is set here; the device id and time stamp the observers see are filled in by
  // raiseEvent.
  auto raise = [&](woboDevID dev, woboEventID ev) {
    woboEvent e{};
    e.devEvent = ev;
    return m.raiseEvent(dev, &e);
  };
  // Taken on both sides of the raises, so the stamp the hook kept must lie between the two.
  const woboTimestamp t0 = wobovm::msSinceLoad();
  EXPECT_EQ(raise(a, 4), 0);
  EXPECT_EQ(raise(a, 5), 0);
  EXPECT_EQ(raise(b, 5), 0);
  EXPECT_EQ(raise(b, 4), 0);
  EXPECT_EQ(raise(77, 4), 2);  // unknown device: nobody is told
  const woboTimestamp t1 = wobovm::msSinceLoad();

  using P = std::vector<std::pair<woboDevID, woboEventID>>;
  EXPECT_EQ(exact.events, (P{{a, 4}}));
  EXPECT_EQ(anyEvent.events, (P{{a, 4}, {a, 5}}));
  EXPECT_EQ(anyDevice.events, (P{{a, 5}, {b, 5}}));
  EXPECT_EQ(hook.events, (P{{a, 4}, {a, 5}, {b, 5}, {b, 4}}));
  EXPECT_GE(hook.stamp, t0);
  EXPECT_LE(hook.stamp, t1);

  // A handle works once: the second attempt gets 2, as does a number that was not handed out.
  EXPECT_EQ(m.eventUnregister(h1), 0);
  EXPECT_EQ(m.eventUnregister(h1), 2);
  EXPECT_EQ(m.eventUnregister(12345), 2);
  EXPECT_EQ(m.hookEventNotifications(nullptr, nullptr), 0);
  // Only the any-event observer is left for this pair, so it grows to three while the other two
  // lists stay as they were.
  raise(a, 4);
  EXPECT_EQ(exact.events.size(), 1u);
  EXPECT_EQ(hook.events.size(), 4u);
  EXPECT_EQ(anyEvent.events.size(), 3u);

  // For a known device both values of the last argument are accepted; an unknown one gives 2.
  EXPECT_EQ(m.hookEvent(a, 4, 0), 0);
  EXPECT_EQ(m.hookEvent(a, 4, 1), 0);
  EXPECT_EQ(m.hookEvent(500, 4, 0), 2);
  EXPECT_EQ(m.raiseEvent(a, nullptr), 3);
}

// Fills the table with identical registrations, which are not merged: each takes a place and gets
// a handle other than 0. One more gets 0 until a place is freed.
TEST(Events, ObserverTableHoldsSixtyFour) {
  wobovm::Machine m;
  Seen s;
  std::vector<woboInt> handles;
  for (unsigned i = 0; i < wobovm::Machine::kMaxObservers; ++i) {
    handles.push_back(m.eventRegister(0xFFFF, 0xFFFF, &observe, &s));
    EXPECT_NE(handles.back(), 0);
  }
  EXPECT_EQ(m.eventRegister(0xFFFF, 0xFFFF, &observe, &s), 0);
  EXPECT_EQ(m.eventUnregister(handles[10]), 0);
  const woboInt again = m.eventRegister(0xFFFF, 0xFFFF, &observe, &s);
  EXPECT_NE(again, 0);
  EXPECT_NE(again, handles[10]);  // a stale handle never names a new observer
  EXPECT_EQ(m.eventRegister(0, 0, nullptr, nullptr), 0);
}

}  // namespace
