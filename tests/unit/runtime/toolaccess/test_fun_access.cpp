// Function access: calls through libffi with text arguments, and the
// "VECU_FunControl" device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRequests.h"
#include "VECU_FunAccess.h"

namespace {

using toolreq::Poll;
using toolreq::Text;

constexpr woboEventID kCallFunction = 1;

// Probe functions with every scalar type.
double g_mixArgs[8];
int g_calls = 0;
extern "C" double Mix(uint8 a, sint8 b, uint16 c, sint16 d, uint32 e, sint32 f, float g, double h) {
  ++g_calls;
  const double args[] = {double(a), double(b), double(c), double(d), double(e), double(f), double(g), h};
  for (int i = 0; i < 8; ++i) g_mixArgs[i] = args[i];
  return args[0] + args[1] + args[2] + args[3] + args[4] + args[5] + args[6] + args[7];
}
bool g_flag = false;
extern "C" void Record(bool flag) {
  ++g_calls;
  g_flag = flag;
}
extern "C" float Half(float x) { return x / 2; }
extern "C" uint16 Low(uint32 x) { return static_cast<uint16>(x); }
extern "C" sint8 Neg(sint8 x) { return static_cast<sint8>(-x); }
extern "C" void TakesBytes(uint8*) { ++g_calls; }

class FunAccessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    VECU_FunAccess& r = VECU_FunAccess::getInstance();
    r.addFunInfo("Mix", reinterpret_cast<VECU_FunPtr>(&Mix))
        .In(uBYTE).In(BYTE).In(uSHORT).In(SHORT).In(uLONG).In(LONG).In(FLOAT).In(DOUBLE).Out(DOUBLE);
    r.addFunInfo("Record", reinterpret_cast<VECU_FunPtr>(&Record)).In(BOOL);
    r.addFunInfo("Half", reinterpret_cast<VECU_FunPtr>(&Half)).In(FLOAT).Out(FLOAT);
    r.addFunInfo("Low", reinterpret_cast<VECU_FunPtr>(&Low)).In(uLONG).Out(uSHORT);
    r.addFunInfo("Neg", reinterpret_cast<VECU_FunPtr>(&Neg)).In(BYTE).Out(BYTE);
    r.addFunInfo("TakesBytes", reinterpret_cast<VECU_FunPtr>(&TakesBytes)).In(uBYTE_ARRAY);
  }
  void SetUp() override {
    ASSERT_EQ(1, kvo_Fun_Register);
    dev_ = VECU_FunControlObj.GetID();
    g_calls = 0;
  }
  toolreq::Answer Call(const std::string& request) { return Poll(dev_, kCallFunction, Text(request)); }
  woboDevID dev_ = 0;
};

TEST_F(FunAccessTest, CallsAnswerTheResultOrTwo) {
  struct Case {
    const char* request;
    woboErrType err;
    const char* result;  // the answer's text, before its NUL
  };
  const Case cases[] = {
      {"FUN_LLL\n2,3", 0, "00000005"},
      {"FUN_LLL\n2, 3", 0, "00000005"},
      {"FUN_LLL\n1,2,", 0, "00000003"},  // a trailing comma adds nothing
      {"FUN_LLL\n-7,0x10", 0, "00000009"},
      {"FUN_LL\n-1", 0, "00000000"},
      {"FUN_LL\n0x10", 0, "00000017"},
      {"FUN_LL\n2147483647", 0, "-2147483648"},
      {"Half\n3", 0, "1.500000"},
      {"Low\n0x12345678", 0, "22136"},
      {"Neg\n5", 0, "-05"},
      {"Record\n7", 0, ""},  // no result: an empty text
      // Refused: nothing is called.
      {"FUN_LL\n", 2, nullptr},           // too few arguments
      {"FUN_LL\n1,2", 2, nullptr},        // too many
      {"FUN_LLL\n1,,2", 2, nullptr},      // the list ends at the empty piece
      {"FUN_LL\nabc", 2, nullptr},        // an argument that does not convert
      {"FUN_LLL\n1, ", 2, nullptr},
      {"Record\nyes", 2, nullptr},
      {"TakesBytes\n1 2 3", 2, nullptr},  // an array cannot be converted
      {"NoSuchFunction\n1", 2, nullptr},
      {"fun_ll\n1", 2, nullptr},
      {"VECU_FunAccess::DummyFunc\n", 2, nullptr},  // the placeholder has no address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto a = Call(c.request);
    EXPECT_EQ(c.err, a.err);
    if (c.result != nullptr) {
      EXPECT_EQ(std::string(c.result) + std::string(1, '\0'), a.text());
    } else {
      EXPECT_EQ(Text(c.request), a.bytes);  // the request as it came
    }
  }
  EXPECT_EQ(1, g_calls);  // only Record ran
  EXPECT_TRUE(g_flag);
  EXPECT_EQ(0, fakevm::GlobalSectionDepth());
}

TEST_F(FunAccessTest, EveryScalarTypeReachesTheFunction) {
  const auto a = Call("Mix\n255,-2,65535,-3,4000000000,-5,0.5,0.25");
  EXPECT_EQ(0, a.err);
  const double expected[] = {255, -2, 65535, -3, 4000000000.0, -5, 0.5, 0.25};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], g_mixArgs[i]) << i;
  EXPECT_EQ(std::string("4000065780.750000") + std::string(1, '\0'), a.text());
  // Values wider than the argument are cut to its width.
  EXPECT_EQ(0, Call("Mix\n256,128,65536,32768,1,1,1,1").err);
  EXPECT_EQ(0, g_mixArgs[0]);
  EXPECT_EQ(-128, g_mixArgs[1]);
  EXPECT_EQ(0, g_mixArgs[2]);
  EXPECT_EQ(-32768, g_mixArgs[3]);
}

TEST_F(FunAccessTest, ShortPayloadsAnswerThree) {
  // "a\n1" and its NUL: four bytes; the lookup fails first and answers 2.
  EXPECT_EQ(2, Call("a\n1").err);
  static int calls = 0;
  struct Local {
    static sint32 F(sint32 x) {
      ++calls;
      return x;
    }
  };
  VECU_FunAccess::getInstance().addFunInfo("f", reinterpret_cast<VECU_FunPtr>(&Local::F)).In(LONG).Out(LONG);
  const auto a = Call("f\n1");
  EXPECT_EQ(3, a.err);
  EXPECT_EQ(1, calls);
}

TEST_F(FunAccessTest, RegistrationKeepsTheFirstAddress) {
  VECU_FunAccess& r = VECU_FunAccess::getInstance();
  // A null address lands on the placeholder and registers nothing.
  VECU_FunInfo& dummy = r.addFunInfo("Nothing", nullptr).In(LONG);
  EXPECT_EQ(nullptr, dummy.getAddress());
  std::string out;
  EXPECT_EQ(E_NOT_OK, r.CallFunction("Nothing", "1", out));
  // A second registration keeps the address; its In calls append.
  VECU_FunInfo& again = r.addFunInfo("Half", reinterpret_cast<VECU_FunPtr>(&Neg));
  EXPECT_EQ(reinterpret_cast<VECU_FunPtr>(&Half), again.getAddress());
  // Types outside BOOL..uBYTE_ARRAY are ignored.
  VECU_FunInfo info(reinterpret_cast<VECU_FunPtr>(&Half));
  info.In(VAR_TYPE_UNDEF).In(VAR_TYPE_END).In(FLOAT).Out(VAR_TYPE_END);
  EXPECT_EQ(VECU_ArgList_tv{FLOAT}, info.mArgList);
  EXPECT_EQ(VAR_TYPE_UNDEF, info.mOut);
}

TEST(VecuLibTest, StrtokTakesTheTextBeforeTheDelimiter) {
  struct Case {
    const char* source;
    const char* piece;
    const char* rest;
  };
  const Case cases[] = {{"1,2,3", "1", "2,3"}, {",2", "", "2"}, {"12", "12", ""}, {"", "", ""}, {"1,", "1", ""}};
  for (const Case& c : cases) {
    std::string s = c.source;
    EXPECT_EQ(c.piece, VECU_Lib::getInstance().strtok(s, ',')) << c.source;
    EXPECT_EQ(c.rest, s) << c.source;
  }
}

TEST(FunControlTest, DeviceDescribesItself) {
  const fakevm::Device* d = fakevm::Find("VECU_FunControl");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(VECU_FunControlObj.GetID(), fakevm::IdOf("VECU_FunControl"));
  EXPECT_EQ(
      "Type=VECU_FunControl\nDescription=Used to access functions of the ECU SW\nVersion=0.0.1\n"
      "Event CallFunction=",
      d->info);
  EXPECT_EQ("", d->actions);
  EXPECT_EQ("CallFunction=%s ReturnValue{}(%s FunName{},%s Parameters{})", d->events);
}

}  // namespace
