// The device framework: description texts, registration, dispatch, raising,
// control action, persistence and the payload functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeVm.h"
#include "VirtualDevice.h"

namespace {

// A device with a known set of declarations. The shape picks how many actions it declares: none,
// three, or seventeen.
class TestDevice : public VirtualDevice {
 public:
  enum Shape { kNoActions, kMixed, kManyHandlers };
  // Registering in the constructor body is what makes the calls to the virtual declaration
  // functions reach this class. The shape is set in the initialiser list because GetDeviceActions
  // reads it during that registration.
  explicit TestDevice(const char* name, Shape shape = kMixed) : shape_(shape) { RegisterAs(name); }

  void GetDeviceInfo(OptList& info) override {
    info.Add("Type", "Test");
    info.Add("Version", "0.0.1");
  }
  // Handlers and declarations are two parallel sequences: the handler's position is the action id
  // and the text at the same position describes it. The two calls must therefore stay paired and
  // in the same order.
  void GetDeviceActions(ActionList& actions) override {
    if (shape_ == kNoActions) return;
    AddActionHandler(&TestDevice::OnSet);
    actions.Add("Set", "Set the value", "Raises Value event").In("Value", "New value", "%u");
    AddActionHandler(&TestDevice::OnPlain);
    actions.Add("Plain", "", "");
    // The same handler again, now under id 3.
    AddActionHandler(&TestDevice::OnSet);
    actions.Add("Pair", "Two", "No associated Event").In("A", "first", "%u:8").In("B", "second", "FALSE|TRUE");
    if (shape_ == kManyHandlers) {
      for (int i = 0; i < 14; ++i) {
        AddActionHandler(&TestDevice::OnPlain);
        actions.Add("More", "", "");
      }
    }
  }
  // The ids are 1 for Value, 2 for Bare and 3 for InOnly. OnValue thus sits at 1 and 3, which the
  // raising test relies on.
  void GetDeviceEvents(EventList& events) override {
    AddEventHandler(&TestDevice::OnValue);
    events.Add("Value", "The value", "Raise,Poll").Out("Value", "Current", "%u").In("Index", "Which", "%u");
    AddEventHandler(&TestDevice::OnPlainEvent);
    events.Add("Bare", "Nothing", "Poll");
    AddEventHandler(&TestDevice::OnValue);  // a second position for the same handler
    events.Add("InOnly", "Inputs only", "").In("Index", "Which", "%d");
  }
  // Tries to raise while the device is still starting; the control test expects that nothing comes
  // of it.
  void Starting() override { Raise(&TestDevice::OnValue); }

  // Unpacks into a local first, so a payload that is too short leaves the value as it was.
  woboErrType OnSet(const woboAction& a) {
    uint32_t v = 0;
    if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
    value = v;
    return WOBO_OK;
  }
  // The 7 is an arbitrary result that must come back to the sender unchanged.
  woboErrType OnPlain(const woboAction&) { return 7; }
  woboErrType OnValue(woboEvent& e) {
    SetValue(e, value);
    return WOBO_OK;
  }
  woboErrType OnPlainEvent(woboEvent&) { return WOBO_OK; }
  // Kept out of the event table on purpose, for the test that raises a handler without an id.
  woboErrType OnSetEventless(woboEvent&) { return WOBO_OK; }

  uint32_t value = 0;
  woboByte persistent[4] = {1, 2, 3, 4};
  std::vector<uint8_t> restored;
  woboDataLen GetPersistentDataSize() override { return 4; }
  woboByte* GetPersistentData() override { return persistent; }
  // Copies the bytes, so the device doesn't depend on the caller's buffer afterwards.
  void SetPersistentData(woboByte* data, woboDataLen size) override { restored.assign(data, data + size); }

 private:
  Shape shape_;
};

TEST(DeviceTexts, GrammarOfInfoActionsAndEvents) {
  TestDevice d("T_Grammar");
  const fakevm::Device* reg = fakevm::Find("T_Grammar");
  ASSERT_NE(reg, nullptr);
  // The remark in brackets is left out when it is empty, while the equals sign stays, as in
  // "Action Plain=".
  EXPECT_EQ(reg->info,
            "Type=Test\nVersion=0.0.1\nAction Set=Set the value (Raises Value event)\nAction Plain=\n"
            "Action Pair=Two (No associated Event)\nEvent Value=The value (Raise,Poll)\nEvent Bare=Nothing (Poll)\n"
            "Event InOnly=Inputs only");
  // Fields are a format, a name and a description in braces, joined by commas; an action without
  // fields is just its name.
  EXPECT_EQ(reg->actions, "Set=%u Value{New value}\nPlain\nPair=%u:8 A{first},FALSE|TRUE B{second}");
  // Outputs stand directly after the equals sign and inputs in round brackets, even if there are
  // only inputs.
  EXPECT_EQ(reg->events, "Value=%u Value{Current}(%u Index{Which})\nBare\nInOnly=(%d Index{Which})");
  EXPECT_EQ(fakevm::IdOf("T_Grammar"), d.GetID());
  EXPECT_STREQ(d.Name(), "T_Grammar");
}

TEST(DeviceTexts, DeviceWithoutActions) {
  TestDevice d("T_NoActions", TestDevice::kNoActions);
  const fakevm::Device* reg = fakevm::Find("T_NoActions");
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->actions, "");
  EXPECT_EQ(reg->info,
            "Type=Test\nVersion=0.0.1\nEvent Value=The value (Raise,Poll)\nEvent Bare=Nothing (Poll)\n"
            "Event InOnly=Inputs only");
  woboAction a{};
  a.devAction = 1;
  // Called directly, not through the fake: with no action declared, even id 1 has no handler.
  EXPECT_EQ(d.ActionHandler(a), WOBO_E_NO_HANDLER);
}

TEST(DeviceTexts, StringBuilderGrowsByTwiceTheAppendedText) {
  VirtualDevice::StringBuilder b(8);
  b.Append("abc");  // 3 + 1 <= 8
  EXPECT_EQ(b.Capacity(), 8u);
  // The text needs 9 bytes with its terminator and only 8 are there. The growth is twice the
  // appended text with terminator, 2 * 6, which gives 8 + 12 = 20.
  b.Append("defgh");  // 3 + 5 + 1 > 8: grows by 2 * 6
  EXPECT_EQ(b.Capacity(), 20u);
  EXPECT_STREQ(b.Content(), "abcdefgh");
  EXPECT_EQ(b.Length(), 8u);
}

TEST(DeviceTexts, OptListAddAndReplace) {
  VirtualDevice::OptList l;
  l.Add("a", "1");
  l.Add("b", "");
  // A null value drops the equals sign, whereas the empty one above keeps it.
  l.Add("c", nullptr);
  EXPECT_STREQ(l.Content(), "a=1\nb=\nc");
  // Positions count from 0 here. A negative one puts the entry in front and one past the end
  // appends it, as the next two calls show.
  l.Replace(1, "B", "2");
  EXPECT_STREQ(l.Content(), "a=1\nB=2\nc");
  l.Replace(-1, "first", "0");
  EXPECT_STREQ(l.Content(), "first=0\na=1\nB=2\nc");
  l.Replace(9, "last", "x");
  EXPECT_STREQ(l.Content(), "first=0\na=1\nB=2\nc\nlast=x");
  l.Clear();
  EXPECT_STREQ(l.Content(), "");
}

TEST(DeviceTexts, ListReplaceKeepsHeadAndTail) {
  struct Item : VirtualDevice::Linkable {
    explicit Item(int v) : value(v) {}
    int value;
  };
  VirtualDevice::List list;
  list.Append(new Item(1));
  list.Append(new Item(2));
  // Replacing the last element has to move the list's tail as well; otherwise the next append
  // would hang on the removed element and 3 would be lost.
  list.Replace(1, new Item(20));  // the tail
  list.Append(new Item(3));       // must follow the new tail
  list.Replace(0, new Item(10));  // the head
  list.Replace(5, new Item(99));  // no such element: nothing
  std::string seen;
  for (auto* p = list.First(); p != nullptr; p = p->next) seen += std::to_string(static_cast<Item*>(p)->value) + ",";
  EXPECT_EQ(seen, "10,20,3,");
}

TEST(DeviceTexts, ReplaceDeclarationKeepsTheOthers) {
  VirtualDevice::ActionList actions;
  actions.Add("A", "a", "");
  actions.Add("B", "b", "").In("x", "", "%u");
  actions.Add("C", "c", "");
  // Declarations count from 1, so 2 is B. The new one starts without fields: B's input x
  // disappears with it.
  actions.Replace(2, "B2", "b2", "").In("y", "Y", "%s");
  EXPECT_STREQ(actions.Content(), "A\nB2=%s y{Y}\nC");
}

TEST(DeviceTexts, ReplaceOutsideTheDeclarationsAppends) {
  struct Case {
    int id;
    const char* actions;
    const char* events;
  } cases[] = {
      {1, "N=%u n{}\nB", "N=%u n{}\nB"},
      {2, "A\nN=%u n{}", "A\nN=%u n{}"},
      {0, "A\nB\nN=%u n{}", "A\nB\nN=%u n{}"},
      {3, "A\nB\nN=%u n{}", "A\nB\nN=%u n{}"},
      {-1, "A\nB\nN=%u n{}", "A\nB\nN=%u n{}"},
  };
  for (const Case& c : cases) {
    VirtualDevice::ActionList actions;
    actions.Add("A", "", "");
    actions.Add("B", "", "");
    actions.Replace(c.id, "N", "", "").In("n", "", "%u");  // the chain reaches the fresh one
    EXPECT_STREQ(actions.Content(), c.actions) << c.id;
    VirtualDevice::EventList events;
    events.Add("A", "", "");
    events.Add("B", "", "");
    events.Replace(c.id, "N", "", "").Out("n", "", "%u");
    EXPECT_STREQ(events.Content(), c.events) << c.id;
  }
}

TEST(DeviceDispatch, ActionsAndPollsGoThroughTheTables) {
  TestDevice d("T_Dispatch");
  const uint32_t v = 42;
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 1, &v, 4), WOBO_OK);
  EXPECT_EQ(d.value, 42u);
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 2, nullptr, 0), 7);
  // The device has actions 1 to 3, so 4 is the first id past the table.
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 4, nullptr, 0), WOBO_E_NO_HANDLER);
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 0xFFFF, nullptr, 0), WOBO_E_NO_HANDLER);
  std::vector<uint8_t> out;
  EXPECT_EQ(fakevm::ToolPoll(d.GetID(), 1, nullptr, 0, out), WOBO_OK);
  ASSERT_EQ(out.size(), 4u);
  // The lowest byte comes first on a little-endian machine, so 42 is in out[0].
  EXPECT_EQ(out[0], 42);
  EXPECT_EQ(fakevm::ToolPoll(d.GetID(), 4, nullptr, 0, out), WOBO_E_NO_HANDLER);
  // Event 0 answers 0 and leaves the record alone.
  EXPECT_EQ(fakevm::ToolPoll(d.GetID(), 0, "ab", 2, out), WOBO_OK);
  EXPECT_EQ(std::string(out.begin(), out.end()), "ab");
}

TEST(DeviceDispatch, ShortPayloadIsMalformedAndNotRead) {
  TestDevice d("T_Short");
  d.value = 5;
  // Two bytes for a four-byte value: the handler must report the payload and keep 5.
  const uint8_t two[2] = {9, 9};
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 1, two, 2), WOBO_E_MALFORMED);
  EXPECT_EQ(d.value, 5u);
}

TEST(DeviceDispatch, SeventeenthHandlerDoublesTheTable) {
  TestDevice d("T_Many", TestDevice::kManyHandlers);
  // Seventeen declared actions and the built-in action 0 make 18 entries, which no longer fit into
  // 16, so the capacity doubles to 32. The events need far fewer and stay at 16.
  EXPECT_EQ(d.ActionCount(), 18u);
  EXPECT_EQ(d.ActionCapacity(), 32u);
  EXPECT_EQ(d.EventCapacity(), 16u);
  const uint32_t v = 3;
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 1, &v, 4), WOBO_OK);  // kept across the growth
  EXPECT_EQ(d.value, 3u);
  // Id 17 is the last entry and 18 the first beyond it.
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 17, nullptr, 0), 7);
  EXPECT_EQ(fakevm::ToolAction(d.GetID(), 18, nullptr, 0), WOBO_E_NO_HANDLER);
}

TEST(DeviceControl, StartStopAndRaising) {
  TestDevice d("T_Control");
  fakevm::ClearRecords();
  d.Raise(&TestDevice::OnValue);
  EXPECT_TRUE(fakevm::RaisedOf(d.GetID()).empty()) << "not started: nothing raised";

  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_START), WOBO_OK);
  EXPECT_TRUE(d.IsStarted());
  EXPECT_TRUE(fakevm::RaisedOf(d.GetID()).empty()) << "raised inside Starting is not delivered";

  d.value = 0x7F;
  d.Raise(&TestDevice::OnValue);
  // RaisedOf returns a copy, so it has to be fetched again after each raise.
  auto raised = fakevm::RaisedOf(d.GetID());
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].event, 1u) << "a handler at two positions is raised with the lower id";
  EXPECT_EQ(raised[0].u32(), 0x7Fu);

  // OnPlainEvent writes no value itself, so the 5 in the payload can only come from the argument;
  // the handler serves to find the event id.
  d.Raise(&TestDevice::OnPlainEvent, 5u);  // value form
  raised = fakevm::RaisedOf(d.GetID());
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[1].event, 2u);
  EXPECT_EQ(raised[1].u32(), 5u);

  d.Raise(&TestDevice::OnSetEventless);
  EXPECT_EQ(fakevm::RaisedOf(d.GetID()).size(), 2u) << "a handler outside the table raises nothing";

  // An unknown command is still answered with WOBO_OK, so the result doesn't tell that it was
  // ignored.
  EXPECT_EQ(fakevm::Control(d.GetID(), 7), WOBO_OK);
  EXPECT_TRUE(d.IsStarted()) << "an unknown command changes nothing";
  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_STOP), WOBO_OK);
  EXPECT_FALSE(d.IsStarted());
}

TEST(DeviceControl, ControlRecordShorterThanItsLayoutIsRefused) {
  TestDevice d("T_ControlShort");
  uint8_t bytes[24] = {};
  woboAction a{};
  a.devAction = 0;
  a.devActionLen = 12;  // the 32-bit layout: too short for this platform's record
  a.devActionData = bytes;
  EXPECT_EQ(d.ActionHandler(a), WOBO_E_MALFORMED);
  // Two pointers and a command byte, padded, take 24 bytes on a 64-bit platform. The length is now
  // right, so the null pointer alone must cause the refusal.
  a.devActionLen = 24;
  a.devActionData = nullptr;
  EXPECT_EQ(d.ActionHandler(a), WOBO_E_MALFORMED);
  EXPECT_FALSE(d.IsStarted());
}

TEST(DeviceControl, Persistence) {
  TestDevice d("T_Persist");
  // The 99 and the null pointer show whether a save wrote anything.
  woboDataLen size = 99;
  woboByte* data = nullptr;
  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_SAVE, &size, &data), WOBO_OK);
  EXPECT_EQ(size, 99u) << "persist-through-reset clear: untouched";
  EXPECT_EQ(data, nullptr);
  d.PersistThroughReset(1);
  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_SAVE, &size, &data), WOBO_OK);
  EXPECT_EQ(size, 4u);
  // The save hands out the device's own buffer, not a copy, so the bytes stay owned by the device.
  EXPECT_EQ(data, d.persistent);

  woboByte saved[3] = {7, 8, 9};
  // A restore of length 0 counts as nothing saved: SetPersistentData isn't called and the flag
  // stays false.
  woboDataLen zero = 0;
  woboByte* ptr = saved;
  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_RESTORE, &zero, &ptr), WOBO_OK);
  EXPECT_FALSE(d.DataHasPersisted());
  EXPECT_TRUE(d.restored.empty());
  // Three bytes although the device saves four: the length handed in is passed on as it is.
  woboDataLen three = 3;
  EXPECT_EQ(fakevm::Control(d.GetID(), WOBO_CONTROL_RESTORE, &three, &ptr), WOBO_OK);
  EXPECT_TRUE(d.DataHasPersisted());
  EXPECT_EQ(d.restored, (std::vector<uint8_t>{7, 8, 9}));
}

TEST(DeviceInterrupts, RaiseGoesToTheCoresController) {
  TestDevice d("T_Irq");
  fakevm::ClearRecords();
  // The core decides which controller gets the interrupt; core 0 belongs to device 1, whose
  // actions the fake records.
  d.AssignCore(0);
  EXPECT_EQ(d.RaiseInterrupt(5), WOBO_OK);
  auto icu = fakevm::IcuActions();
  ASSERT_EQ(icu.size(), 1u);
  EXPECT_EQ(icu[0].action, WOBO_ICU_ACTION_RAISE);
  EXPECT_EQ(icu[0].vector, 5u);

  fakevm::ClearRecords();
  // The vector is enabled before it is raised, and the test pins that order.
  woboFireISR(2, 0);
  icu = fakevm::IcuActions();
  ASSERT_EQ(icu.size(), 2u);
  EXPECT_EQ(icu[0].action, WOBO_ICU_ACTION_ENABLE);
  EXPECT_EQ(icu[1].action, WOBO_ICU_ACTION_RAISE);
  EXPECT_EQ(icu[1].vector, 2u);
}

TEST(DevicePayload, SetValuePackAndUnpack) {
  woboEvent e{};
  // The filler shows which embedded bytes a call writes. SetValue with one byte must also clear
  // the rest of the first word, or uVal would read 0xEEEEEE7F.
  std::memset(e.devEmbeddedData.bVal, 0xEE, 16);
  VirtualDevice::SetValue(e, static_cast<uint8_t>(0x7F));
  EXPECT_EQ(e.devEventLen, 1u);
  EXPECT_EQ(e.devEmbeddedData.uVal, 0x7Fu);
  EXPECT_EQ(e.devEventData, nullptr);

  std::memset(e.devEmbeddedData.bVal, 0xEE, 16);
  const uint8_t three[3] = {1, 2, 3};
  VirtualDevice::PackData(e, const_cast<uint8_t*>(three), 3);
  EXPECT_EQ(e.devEventLen, 3u);
  EXPECT_EQ(e.devEmbeddedData.bVal[3], 0xEE) << "PackData leaves the fourth byte";
  // The bytes 1, 2, 3 read as a little-endian word give 0x030201, provided that the fourth is
  // zero.
  VirtualDevice::SetValue(e, static_cast<const void*>(three), 3);
  EXPECT_EQ(e.devEmbeddedData.uVal, 0x030201u) << "SetValue clears it";

  // Twenty bytes exceed the 16 embedded ones, so the event only points to the buffer, which must
  // live as long as the event is used.
  uint8_t big[20] = {};
  VirtualDevice::PackData(e, big, 20);
  EXPECT_EQ(e.devEventData, big) << "a long payload is not copied";
  EXPECT_EQ(e.devEventLen, 20u);

  // Three four-byte values are packed one after the other, 12 bytes in all, and still fit into the
  // embedded data.
  VirtualDevice::SetValue(e, 1u, 2u, 3u);
  EXPECT_EQ(e.devEventLen, 12u);
  uint32_t words[3];
  std::memcpy(words, e.devEmbeddedData.bVal, 12);
  EXPECT_EQ(words[2], 3u);

  // Unpacking by the receiver's size.
  woboAction a{};
  a.devActionLen = 20;
  uint8_t dest[20];
  // The 0x55 filler proves that a refused unpack leaves the destination alone.
  std::memset(dest, 0x55, sizeof dest);
  EXPECT_FALSE(VirtualDevice::UnpackData(a, dest, 20)) << "long record without a data pointer";
  EXPECT_EQ(dest[0], 0x55);
  a.devActionData = big;
  big[19] = 9;
  EXPECT_TRUE(VirtualDevice::UnpackData(a, dest, 20));
  EXPECT_EQ(dest[19], 9);
  a.devActionLen = 19;
  EXPECT_FALSE(VirtualDevice::UnpackData(a, dest, 20)) << "shorter than the record";
  // The data pointer still leads to big, whose first bytes are zero, so reading 77 shows that a
  // short record comes from the embedded bytes.
  a.devActionLen = 4;
  a.devEmbeddedData.uVal = 77;
  uint32_t u = 0;
  EXPECT_TRUE(VirtualDevice::UnpackData(a, u));
  EXPECT_EQ(u, 77u);
  EXPECT_EQ(VirtualDevice::UnsignedValueFor(a), 77u);

  // An event record follows the same rule.
  woboEvent in{};
  in.devEventLen = 20;
  std::memset(dest, 0x55, sizeof dest);
  EXPECT_FALSE(VirtualDevice::UnpackData(in, dest, 20)) << "long record without a data pointer";
  EXPECT_EQ(dest[0], 0x55);
  in.devEventData = big;
  EXPECT_TRUE(VirtualDevice::UnpackData(in, dest, 20));
  EXPECT_EQ(dest[19], 9);
  // Three bytes are one too few for the four-byte receiver, although the embedded word holds a
  // full value.
  in.devEventLen = 3;
  in.devEmbeddedData.uVal = 0x030201u;
  EXPECT_FALSE(VirtualDevice::UnpackData(in, u)) << "shorter than the record";
  in.devEventLen = 4;
  EXPECT_TRUE(VirtualDevice::UnpackData(in, u)) << "short: the embedded bytes, not the pointer";
  EXPECT_EQ(u, 0x030201u);
}

}  // namespace
