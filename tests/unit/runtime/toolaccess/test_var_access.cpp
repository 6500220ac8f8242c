// Variable access: the text forms, the registry and the "VECU_VarControl"
// device as tools reach it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolRequests.h"
#include "VECU_VarAccess.h"
#include "kvo_OsCounters.h"

namespace {

using toolreq::Act;
using toolreq::Counted;
using toolreq::Poll;
using toolreq::Text;

constexpr woboActionID kSetVariable = 1, kSetArray = 2;
constexpr woboEventID kGetVariable = 1, kGetArray = 2;

VECU_VarAccess& Registry() { return VECU_VarAccess::getInstance(); }

std::string Read(const std::string& name) {
  std::string text;
  EXPECT_EQ(E_OK, Registry().getVariable(name, text)) << name;
  return text;
}

void ResetByteArray() {
  std::memset(VECU_TC_ByteArray, 0, sizeof VECU_TC_ByteArray);
  for (uint8 i = 0; i < 10; ++i) VECU_TC_ByteArray[i] = static_cast<uint8>(i + 1);
}

class VarAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, VECU_Var_Register);
    ResetByteArray();
    dev_ = VECU_VarAccessObj.GetID();
  }
  woboDevID dev_ = 0;
};

// Every write goes through the scanf form of the variable's type and every
// read through its printf form; a text that does not convert leaves the
// variable as it was.
TEST_F(VarAccessTest, TextFormsOfEveryType) {
  struct Case {
    const char* name;
    const char* before;  // written first
    const char* text;    // then this
    bool converts;
    const char* read;    // what a read gives afterwards
  };
  const Case cases[] = {
      {"TC_UInt16", "1", "10", true, "0010"},
      {"TC_UInt16", "1", "0010", true, "0008"},  // a leading 0 selects octal
      {"TC_UInt16", "1", "0x10", true, "0016"},
      {"TC_UInt16", "1", "08", true, "0000"},    // octal stops at the 8
      {"TC_UInt16", "1", "-1", true, "65535"},
      {"TC_UInt16", "1", "  70000", true, "4464"},  // low-order bytes
      {"TC_UInt8", "1", "5", true, "05"},
      {"TC_UInt8", "1", "300", true, "44"},
      {"TC_UInt32", "1", "7", true, "00000007"},
      {"TC_UInt32", "1", "4294967297", true, "00000001"},
      {"TC_UInt32", "1", "123456789012", true, "3197704724"},
      {"TC_Int8", "1", "-5", true, "-05"},
      {"TC_Int8", "1", "200", true, "-56"},
      {"TC_Int16", "1", "-300", true, "-0300"},
      {"TC_Int32", "1", "-5", true, "-00000005"},
      {"TC_Int32", "1", "2147483648", true, "-2147483648"},
      {"TC_Bool", "0", "1", true, "01"},
      {"TC_Bool", "0", "2", true, "01"},
      {"TC_Bool", "1", "256", true, "00"},  // the low byte is 0
      {"TC_Float", "0", "1.5", true, "1.500000"},
      {"TC_Float", "0", "-0.25e1", true, "-2.500000"},
      {"TC_Double", "0", "2.25", true, "2.250000"},
      {"TC_Double", "0", "1e3", true, "1000.000000"},
      // Texts without a number: nothing is written.
      {"TC_UInt16", "77", "", false, "0077"},
      {"TC_UInt16", "77", "abc", false, "0077"},
      {"TC_Int32", "-9", "  ", false, "-00000009"},
      {"TC_Bool", "1", "x1", false, "01"},
      {"TC_Float", "3", "pi", false, "3.000000"},
      {"TC_Double", "4", "-", false, "4.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- \"" + c.text + "\"");
    ASSERT_EQ(E_OK, Registry().setVariable(c.name, c.before));
    EXPECT_EQ(c.converts ? E_OK : E_NOT_OK, Registry().setVariable(c.name, c.text));
    EXPECT_EQ(c.read, Read(c.name));
  }
  // The value reaches the ECU variable itself.
  ASSERT_EQ(E_OK, Registry().setVariable("TC_Int16", "-2"));
  EXPECT_EQ(-2, VECU_TC_Int16);
  VECU_TC_UInt32 = 0xFFFFFFFFu;
  EXPECT_EQ("4294967295", Read("TC_UInt32"));
}

TEST_F(VarAccessTest, ArraysReadAndWriteTheirFirstElements) {
  std::string text;
  ASSERT_EQ(E_OK, Registry().getArray("TC_ByteArray", text, 3));
  EXPECT_EQ("01 02 03 ", text);

  ASSERT_EQ(E_OK, Registry().setArray("TC_ByteArray", "9 8 0x7 255", 4));
  const uint8 expected[] = {9, 8, 7, 255, 5, 6};
  EXPECT_EQ(0, std::memcmp(expected, VECU_TC_ByteArray, sizeof expected));
  // What a read gives can be written back (the trailing blank ends the text).
  ASSERT_EQ(E_OK, Registry().getArray("TC_ByteArray", text, 5));
  EXPECT_EQ("09 08 07 255 05 ", text);
  ASSERT_EQ(E_OK, Registry().setArray("TC_ByteArray", "1 256 258", 3));
  EXPECT_EQ(0, VECU_TC_ByteArray[1]);
  EXPECT_EQ(2, VECU_TC_ByteArray[2]);

  // Refusals change nothing.
  ResetByteArray();
  struct Refusal {
    const char* text;
    uint16_t count;
  };
  const Refusal refusals[] = {
      {"1 2 3", 0},    {"1 2 3", 101},  // count 0, count beyond the length
      {"1 x 3", 3},                     // an element without a number
      {"1 2", 3},                       // a missing element
      {"1  2 3", 3},                    // two blanks make an empty piece
      {"", 1},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(std::string("\"") + r.text + "\" count " + std::to_string(r.count));
    EXPECT_EQ(E_NOT_OK, Registry().setArray("TC_ByteArray", r.text, r.count));
    EXPECT_EQ(1, VECU_TC_ByteArray[0]);
    EXPECT_EQ(2, VECU_TC_ByteArray[1]);
    EXPECT_EQ(3, VECU_TC_ByteArray[2]);
  }
  EXPECT_EQ(E_OK, Registry().getArray("TC_ByteArray", text, 100));
  EXPECT_EQ(300u, text.size());
  EXPECT_EQ(E_NOT_OK, Registry().getArray("TC_ByteArray", text, 101));
  EXPECT_EQ(E_NOT_OK, Registry().getArray("TC_ByteArray", text, 0));
  // Scalars and arrays do not mix; unknown names are refused.
  EXPECT_EQ(E_NOT_OK, Registry().getVariable("TC_ByteArray", text));
  EXPECT_EQ(E_NOT_OK, Registry().setVariable("TC_ByteArray", "1"));
  EXPECT_EQ(E_NOT_OK, Registry().getArray("TC_Int32", text, 1));
  EXPECT_EQ(E_NOT_OK, Registry().setArray("TC_Int32", "1", 1));
  EXPECT_EQ(E_NOT_OK, Registry().getVariable("tc_int32", text));
  EXPECT_EQ(E_NOT_OK, Registry().setVariable("NoSuchVariable", "1"));
}

TEST_F(VarAccessTest, RegistryHoldsTheSeventeenVariables) {
  const char* scalars[] = {"TC_Bool", "TC_UInt8", "TC_UInt16", "TC_UInt32", "TC_Int8", "TC_Int16",
                           "TC_Int32", "TC_Float", "TC_Double",
                           "kvo_OsCounters_Cnt_2ms_u32", "kvo_OsCounters_Cnt_5ms_u32",
                           "kvo_OsCounters_Cnt_10ms_u32", "kvo_OsCounters_Cnt_20ms_u32",
                           "kvo_OsCounters_Cnt_25ms_u32", "kvo_OsCounters_Cnt_100ms_u32",
                           "kvo_OsCounters_Cnt_1000ms_u32"};
  std::string text;
  for (const char* name : scalars) EXPECT_EQ(E_OK, Registry().getVariable(name, text)) << name;
  EXPECT_EQ(E_OK, Registry().getArray("TC_ByteArray", text, 100));

  kvo_OsCounters_Cnt_25ms_u32 = 25;
  EXPECT_EQ("00000025", Read("kvo_OsCounters_Cnt_25ms_u32"));

  // A second registration must match the first; the first entry stays.
  static uint32 other = 0;
  EXPECT_EQ(E_OK, Registry().addVarInfo("TC_UInt32", &VECU_TC_UInt32, uLONG, 0));
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("TC_UInt32", &other, uLONG, 0));
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("TC_UInt32", &VECU_TC_UInt32, LONG, 0));
  ASSERT_EQ(E_OK, Registry().setVariable("TC_UInt32", "9"));
  EXPECT_EQ(9u, VECU_TC_UInt32);
  EXPECT_EQ(0u, other);
  // Entries that cannot be used are not registered.
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("Null", nullptr, uLONG, 0));
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("Undef", &other, VAR_TYPE_UNDEF, 0));
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("End", &other, VAR_TYPE_END, 0));
  EXPECT_EQ(E_NOT_OK, Registry().addVarInfo("EmptyArray", &other, uBYTE_ARRAY, 0));
  EXPECT_EQ(E_NOT_OK, Registry().getVariable("End", text));
}

TEST_F(VarAccessTest, DeviceDescribesItself) {
  const fakevm::Device* d = fakevm::Find("VECU_VarControl");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(
      "Type=VECU_VarControl\nDescription=Used to access global variables of the ECU SW\nVersion=0.0.1\n"
      "Action SetVariable=\nAction SetArray=\nEvent GetVariable=\nEvent GetArray=",
      d->info);
  EXPECT_EQ("SetVariable=%s VarName{},%s Value{}\nSetArray=%u:16 Length{},%s VarName{},%s Value{}", d->actions);
  EXPECT_EQ("GetVariable=%s Value{}(%s Name{})\nGetArray=%s Value{}(%u:16 Length{},%s Name{})", d->events);
}

// A request's bytes for a failure message: control bytes as \xNN.
std::string Printable(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (const uint8_t b : bytes) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    out += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b)) : std::string(hex);
  }
  return out;
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Every probe variable as text, to show that a refused write changed none.
std::string AllProbes() {
  std::string all, text;
  for (const char* name : {"TC_Bool", "TC_UInt8", "TC_UInt16", "TC_UInt32", "TC_Int8", "TC_Int16", "TC_Int32",
                           "TC_Float", "TC_Double"}) {
    all += Read(name) + "|";
  }
  EXPECT_EQ(E_OK, Registry().getArray("TC_ByteArray", text, 100));
  return all + text;
}

// A write the registry makes answers 0; one it refuses answers 2 and leaves
// every variable as it was.
TEST_F(VarAccessTest, ActionsAnswerWhetherTheWriteWasMade) {
  struct Case {
    woboActionID action;
    std::vector<uint8_t> request;
    woboErrType answer;
    const char* name;  // read back after an accepted write
    const char* read;
  };
  const Case cases[] = {
      {kSetVariable, Text("TC_UInt8\n9"), 0, "TC_UInt8", "09"},
      {kSetVariable, Text("TC_UInt8\n300"), 0, "TC_UInt8", "44"},
      {kSetVariable, Text("TC_UInt8\n12abc"), 0, "TC_UInt8", "12"},  // the number in front
      {kSetVariable, Text("TC_UInt16\n0010"), 0, "TC_UInt16", "0008"},
      {kSetVariable, Text("TC_UInt16\n0x10"), 0, "TC_UInt16", "0016"},
      {kSetVariable, Text("TC_UInt16\n-1"), 0, "TC_UInt16", "65535"},
      {kSetVariable, Text("TC_Float\n1.5"), 0, "TC_Float", "1.500000"},
      {kSetArray, Counted(4, "TC_ByteArray\n9 8 7 6"), 0, "TC_ByteArray", "09 08 07 06 05 "},
      {kSetArray, Counted(2, "TC_ByteArray\n9 8 7 6"), 0, "TC_ByteArray", "09 08 03 04 05 "},
      {kSetArray, Counted(100, "TC_ByteArray\n" + Repeated("7 ", 100)), 0, "TC_ByteArray", "07 07 07 07 07 "},
      {kSetVariable, Text("TC_Uint8\n9"), 2, nullptr, nullptr},  // no such variable
      {kSetVariable, Text("TC_UInt8\nabc"), 2, nullptr, nullptr},
      {kSetVariable, Text("TC_UInt8\n"), 2, nullptr, nullptr},
      {kSetVariable, Text("TC_UInt8"), 2, nullptr, nullptr},  // no line feed, no value
      {kSetVariable, Text("TC_Float\npi"), 2, nullptr, nullptr},
      {kSetVariable, Text("TC_ByteArray\n1"), 2, nullptr, nullptr},  // an array
      {kSetVariable, {}, 2, nullptr, nullptr},
      {kSetArray, Counted(1, "TC_Int32\n1"), 2, nullptr, nullptr},  // a scalar
      {kSetArray, Counted(0, "TC_ByteArray\n1"), 2, nullptr, nullptr},
      {kSetArray, Counted(101, "TC_ByteArray\n1"), 2, nullptr, nullptr},
      {kSetArray, Counted(3, "TC_ByteArray\n1 2"), 2, nullptr, nullptr},  // too few elements
      {kSetArray, Counted(3, "TC_ByteArray\n1 x 3"), 2, nullptr, nullptr},
      {kSetArray, Counted(1, "NoSuchArray\n1"), 2, nullptr, nullptr},
      {kSetArray, {1, 0, 'x', 0}, 2, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.request));
    ResetByteArray();
    for (const char* name : {"TC_UInt8", "TC_UInt16", "TC_Int32", "TC_Float"}) {
      ASSERT_EQ(E_OK, Registry().setVariable(name, "77"));
    }
    const std::string before = AllProbes();
    EXPECT_EQ(c.answer, Act(dev_, c.action, c.request));
    if (c.name == nullptr) {
      EXPECT_EQ(before, AllProbes());
    } else if (std::string(c.name) == "TC_ByteArray") {
      std::string text;
      ASSERT_EQ(E_OK, Registry().getArray(c.name, text, 5));
      EXPECT_EQ(c.read, text);
    } else {
      EXPECT_EQ(c.read, Read(c.name));
    }
  }
  // A payload of 4 bytes or fewer answers 3 but is applied when well formed.
  static uint8 a = 0;
  ASSERT_EQ(E_OK, Registry().addVarInfo("a", &a, uBYTE, 0));
  EXPECT_EQ(3, Act(dev_, kSetVariable, Text("a\n1")));
  EXPECT_EQ(1, a);
  EXPECT_EQ(0, fakevm::GlobalSectionDepth());
}

TEST_F(VarAccessTest, EventsAnswerTextsOrRefuse) {
  VECU_TC_UInt16 = 10;
  auto r = Poll(dev_, kGetVariable, Text("TC_UInt16"));
  EXPECT_EQ(0, r.err);
  EXPECT_EQ("0010", r.text());  // no NUL

  // A text longer than 16 characters travels by reference.
  VECU_TC_Double = 1234567890.5;
  woboEvent e{};
  e.devEvent = kGetVariable;
  const auto request = Text("TC_Double");
  e.devEventLen = static_cast<woboDataLen>(request.size());
  e.devEventData = const_cast<woboByte*>(request.data());
  ASSERT_EQ(0, woboGetState(dev_, &e));
  ASSERT_NE(nullptr, e.devEventData);
  EXPECT_EQ("1234567890.500000", std::string(reinterpret_cast<const char*>(e.devEventData), e.devEventLen));
  // A short one is embedded.
  e = {};
  e.devEvent = kGetVariable;
  const auto shortRequest = Text("TC_Int8");
  VECU_TC_Int8 = -5;
  e.devEventLen = static_cast<woboDataLen>(shortRequest.size());
  e.devEventData = const_cast<woboByte*>(shortRequest.data());
  ASSERT_EQ(0, woboGetState(dev_, &e));
  EXPECT_EQ(nullptr, e.devEventData);
  EXPECT_EQ(3, e.devEventLen);
  EXPECT_EQ(0, std::memcmp("-05", e.devEmbeddedData.bVal, 3));

  r = Poll(dev_, kGetArray, Counted(3, "TC_ByteArray"));
  EXPECT_EQ(0, r.err);
  EXPECT_EQ(std::string("01 02 03 \0", 10), r.text());

  // Refusals answer 2 and leave the request as it came.
  struct Refused {
    woboEventID event;
    std::vector<uint8_t> request;
  };
  const Refused refused[] = {
      {kGetVariable, Text("NoSuchVariable")}, {kGetVariable, Text("TC_ByteArray")},
      {kGetVariable, {}},                     {kGetArray, Counted(101, "TC_ByteArray")},
      {kGetArray, Counted(0, "TC_ByteArray")}, {kGetArray, Counted(1, "TC_Int32")},
      {kGetArray, {3, 0}},
  };
  for (const Refused& f : refused) {
    r = Poll(dev_, f.event, f.request);
    EXPECT_EQ(2, r.err) << r.text();
    EXPECT_EQ(f.request, r.bytes);
  }
  EXPECT_EQ(0, fakevm::GlobalSectionDepth());
}

}  // namespace
