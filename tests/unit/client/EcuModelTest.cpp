// The ECU and device model over an in-memory link.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "woboECU.h"

namespace {

// Answers state reads from a table keyed by device, event and request text;
// anything else answers 3. Counts the reads.
class FakeLink : public woboECULink {
 public:
  // The int is the code GetState returns, the string the reply text. An entry can pair a failure
  // code with text.
  std::map<std::tuple<uint16_t, uint16_t, std::string>, std::pair<int, std::string>> states;
  std::vector<std::tuple<uint16_t, uint16_t, std::string>> actions;
  int queries = 0;

  int SendAction(uint16_t device, uint16_t action) override { return SendAction(device, action, nullptr, 0); }
  int SendAction(uint16_t device, uint16_t action, const void* data, std::size_t length) override {
    actions.emplace_back(device, action, data != nullptr ? std::string(static_cast<const char*>(data), length) : "");
    return 0;
  }
  int GetState(uint16_t device, uint16_t event) override { return GetState(device, event, nullptr, 0); }
  int GetState(uint16_t device, uint16_t event, const void* data, std::size_t length) override {
    ++queries;
    // A null request becomes the empty string, so the short overload finds entries keyed with "".
    const std::string request = data != nullptr ? std::string(static_cast<const char*>(data), length) : "";
    const auto it = states.find({device, event, request});
    // Leaves reply_ as it was, so after a miss GetStateData still gives the previous reply.
    if (it == states.end()) return 3;
    reply_ = it->second.second;
    return it->second.first;
  }
  const char* GetStateData() override { return reply_.c_str(); }
  std::size_t GetStateDataLen() override { return reply_.size(); }

 private:
  std::string reply_;
};

TEST(ClientEcuModel, DeviceList) {
  FakeLink link;
  woboECU ecu;
  EXPECT_EQ(ecu.Load(&link), 0);  // the query failed
  // Device 0, event 1 with no request text is the query for the device list. A device's id is its
  // line's position, counted from 0.
  link.states[{0, 1, ""}] = {0, "SystemClock\nSystemTick"};
  ASSERT_EQ(ecu.Load(&link), 2);
  EXPECT_EQ(ecu[0]->ID(), 0);
  EXPECT_STREQ(ecu[0]->Name(), "SystemClock");
  ASSERT_NE(ecu["SystemTick"], nullptr);
  EXPECT_EQ(ecu["SystemTick"]->ID(), 1);
  // A leading part of both names, which shows that the lookup compares whole names.
  EXPECT_EQ(ecu["System"], nullptr);
  EXPECT_EQ(ecu[2], nullptr);
  EXPECT_EQ(ecu[-1], nullptr);
  EXPECT_EQ(ecu[0]->ECU(), &link);

  link.states[{0, 1, ""}] = {0, "A\nB\n\nC\n"};  // ends at the first empty line
  EXPECT_EQ(ecu.Load(&link), 2);
  // Text that comes with a non-zero code must not be parsed, and the two devices of the previous
  // load must be gone.
  link.states[{0, 1, ""}] = {2, "A"};
  EXPECT_EQ(ecu.Load(&link), 0);
  EXPECT_EQ(ecu[0], nullptr);
}

TEST(ClientEcuModel, ActionsAndEventsLines) {
  FakeLink link;
  // Events 2 and 3 of device 0, asked with the device's name, give its actions and its events, one
  // per line. An action line is a name, then "=" and its input format; an event line has the
  // output format after "=" and the request format in parentheses.
  link.states[{0, 1, ""}] = {0, "VECU_VarControl"};
  link.states[{0, 2, "VECU_VarControl"}] = {
      0, "SetVariable=%s VarName{},%s Value{}\nReset\nScale=%u Duration{Tick duration, in ms}"};
  link.states[{0, 3, "VECU_VarControl"}] = {
      0, "GetVariable=%s Value{}(%s Name{})\nTicks=%u Count{}\nInject=(%u Ticks{How many (at most 10)})\nBare"};
  woboECU ecu;
  ASSERT_EQ(ecu.Load(&link), 1);
  woboECUDevice* d = ecu[0];
  // The single query so far is the device list from Load.
  EXPECT_EQ(link.queries, 1);  // nothing loaded before first use

  woboECUDeviceActions& actions = d->Actions();
  ASSERT_EQ(actions.Count(), 3);
  // Actions are numbered from 1, unlike devices: with three of them, 1 to 3 are valid and both 0
  // and 4 give null.
  EXPECT_EQ(actions[0], nullptr);
  EXPECT_EQ(actions[4], nullptr);
  woboECUDeviceAction* set = actions[1];
  EXPECT_STREQ(set->Name(), "SetVariable");
  EXPECT_EQ(set->ID(), 1);
  woboFormatElement* p = set->FormatIn().FirstDataElement();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Constraint()->Type(), 's');
  EXPECT_STREQ(p->Name(), "VarName");
  ASSERT_NE(p->Next(), nullptr);
  EXPECT_EQ(p->Next()->Constraint()->Type(), 's');
  EXPECT_STREQ(p->Next()->Name(), "Value");
  EXPECT_EQ(p->Next()->Next(), nullptr);
  EXPECT_FALSE(actions["Reset"]->FormatIn().HasData());
  EXPECT_EQ(actions[actions.Count()], actions["Scale"]);  // the count is the last action
  // The comma inside the braces belongs to the description; it does not start another element as
  // the one between VarName and Value does.
  EXPECT_STREQ(actions["Scale"]->FormatIn().FirstDataElement()->Description(), "Tick duration, in ms");
  EXPECT_EQ(actions["Nope"], nullptr);

  woboECUDeviceEvents& events = d->Events();
  ASSERT_EQ(events.Count(), 4);
  woboECUDeviceEvent* get = events["GetVariable"];
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->ID(), 1);
  EXPECT_EQ(get->FormatOut().FirstDataElement()->Constraint()->Type(), 's');
  EXPECT_STREQ(get->FormatOut().FirstDataElement()->Name(), "Value");
  // The output format stops at the opening parenthesis, so Name shows up only in FormatIn.
  EXPECT_EQ(get->FormatOut().FirstDataElement()->Next(), nullptr);
  EXPECT_STREQ(get->FormatIn().FirstDataElement()->Name(), "Name");
  EXPECT_FALSE(events["Ticks"]->FormatIn().HasData());
  // Inputs only: the request format is still read; parentheses inside a
  // description do not end it.
  woboECUDeviceEvent* inject = events["Inject"];
  EXPECT_FALSE(inject->FormatOut().HasData());
  ASSERT_TRUE(inject->FormatIn().HasData());
  EXPECT_STREQ(inject->FormatIn().FirstDataElement()->Description(), "How many (at most 10)");
  EXPECT_FALSE(events[4]->FormatOut().HasData());
  // One query each for the devices, the actions and the events; the repeated lookups above added
  // none.
  EXPECT_EQ(link.queries, 3);  // each list loaded once

  // Actions and states go out with the device's and the item's ids.
  link.states[{0, 1, "Name"}] = {0, "value"};
  EXPECT_EQ(set->SendAction("ab", 2), 0);
  EXPECT_EQ(link.actions.back(), std::make_tuple(uint16_t{0}, uint16_t{1}, std::string("ab")));
  // This state has the same device and event ids as the device list, 0 and 1; only the request
  // text "Name" tells the two entries apart in the table.
  EXPECT_EQ(get->GetState("Name", 4), 0);
  EXPECT_EQ(std::string(get->LastState(), get->LastLen()), "value");
  // No entry has the request "Other", so the link answers 3 and the event must still hold its own
  // "value".
  EXPECT_EQ(get->GetState("Other", 5), 3);  // a failed read keeps the last state
  EXPECT_EQ(std::string(get->LastState(), get->LastLen()), "value");
}

TEST(ClientEcuModel, FailedQueries) {
  FakeLink link;
  link.states[{0, 1, ""}] = {0, "Dev"};
  woboECU ecu;
  ASSERT_EQ(ecu.Load(&link), 1);
  woboECUDevice* d = ecu["Dev"];

  // A failed list is empty and loaded: no retry until Load.
  EXPECT_EQ(d->Actions().Count(), 0);
  EXPECT_EQ(d->Actions()["X"], nullptr);
  EXPECT_EQ(d->Events().Count(), 0);
  // Taken after both lists have failed once, so any further query would come from a retry.
  const int before = link.queries;
  EXPECT_EQ(d->Actions().Count(), 0);
  EXPECT_EQ(link.queries, before);
  link.states[{0, 2, "Dev"}] = {0, "Go"};
  // The table can answer now, but the list stays empty until this explicit Load asks again.
  d->Actions().Load();
  EXPECT_EQ(d->Actions().Count(), 1);

  // Failed information is retried on the next access.
  EXPECT_EQ(d->DeviceInfo().Count(), 0);
  link.states[{0, 4, "Dev"}] = {0, "Type=Dev\nVersion=0.0.1\nAction Go=Start it (No associated Event)"};
  EXPECT_STREQ(d->DeviceInfo("Version").Value(), "0.0.1");
  // A key is everything before the "=", spaces included.
  EXPECT_STREQ(d->DeviceInfo("Action Go").Value(), "Start it (No associated Event)");
  // An unknown key gives an empty entry that can still be used, not a null.
  EXPECT_EQ(d->DeviceInfo("Missing").StrLen(), 0u);
  const int loaded = link.queries;
  d->DeviceInfo();
  EXPECT_EQ(link.queries, loaded);
}

}  // namespace
