// The CAN test client against recording fakes of the RTE services it calls:
// for every sub-command, the response it writes, which services it calls
// with which values, and which of its flags it clears or keeps; the
// checksum callouts on an 8-byte buffer; the notification runnables.
#include <gtest/gtest.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Rte_ClientServer.h"
#include "Rte_ComSenders.h"
#include "Rte_Data.h"
#include "Rte_Irv.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"

extern "C" {
// The client's own state bytes, declared by hand with C linkage so that the tests can preset and
// inspect them around a call. The linker does not compare the types of variables, so a change of
// type at the definition must be repeated here.
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Checksum;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_DM_Notif;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_PDU_Timeout;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_PDU_Timeout_SG_2;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_BusIndependent_Sig_0_Direct_Cbk;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_BusIndependent_SG_0_TMS_periodic_Cbk;
extern uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_TimeBase_Sig_0;
extern uint8 guc_ReceiveData[8];
}
// Pastes the common prefix, so IRV(Checksum) is the variable ending in Can_Client_Checksum and can
// be both read and assigned.
#define IRV(name) Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_##name

namespace {

std::vector<std::string> g_calls;  // "service=value" in call order
// Keys are the shortened names that Short() returns, with "Inv:" in front for an invalidation. A
// service that is not in the map answers E_OK, so a case lists only the calls that should fail; a
// key spelled in the long form would never match.
std::map<std::string, Std_ReturnType> g_results;
// Holds the latest response only, since each write by the client replaces the whole array.
uint8 g_response[SBTLWIRTE_POCKET_SIZE];
int g_responses = 0;

// Turns a full RTE service name into the short form used in the table. The invalidate prefix has
// to be looked up first, because the cut after "Can_Client_PP_" (14 characters) removes it. A name
// ending in Can_Client_PP_CanData_Tx_Sig_1_CanData comes out as CanData_Tx_Sig_1.
std::string Short(const char* service) {
  std::string s(service);
  const bool invalidate = s.rfind("Rte_Invalidate_", 0) == 0;
  const auto pp = s.find("Can_Client_PP_");
  if (pp != std::string::npos) s = s.substr(pp + 14);
  // A tail goes only when it stands at the very end: the last match plus its length must equal the
  // size of the string. BusIndependent_CanData_Tx_Sig_0_Periodic therefore keeps the "_CanData" in
  // its middle.
  for (const char* tail : {"_SBTLWIRTE_IPduActivation_Status", "_CanData"}) {
    const auto at = s.rfind(tail);
    if (at != std::string::npos && at + std::strlen(tail) == s.size()) s.erase(at);
  }
  return invalidate ? "Inv:" + s : s;
}
// Upper case without leading zeros, so 0x0102 is logged as "102" and 0x0A as "A". Expected strings
// in the table must be written the same way.
std::string Hex(uint32 v) {
  // Eight digits and the terminator are the most a uint32 needs, so 16 bytes leave room.
  char b[16];
  std::snprintf(b, sizeof b, "%" PRIX32, v);
  return b;
}
// The sender fakes call Fmt with whatever type the service takes and overload resolution picks the
// format. A wider integer would convert to this overload and lose its high bits, so a new scalar
// type needs an overload of its own.
std::string Fmt(uint8 v) { return Hex(v); }
std::string Fmt(const uint8* v, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Hex(v[i]);
  return s;
}
// Logs whole elements, not bytes, so the log shows how the client packed them: the bytes 1 to 8
// sent as four uint16 read "102,304,506,708".
std::string Fmt(const uint16* v, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Hex(v[i]);
  return s;
}
// The same bytes in 32-bit elements read "1020304,5060708" for two elements, or "10203,40506,708"
// when they are spread over three.
std::string Fmt(const uint32* v, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "," : "") + Hex(v[i]);
  return s;
}
// The count is ignored because it counts objects behind the pointer, not fields in a record. The
// parameter stays so that the group sender macro can call every overload in one form.
std::string Fmt(const SBTLwiRte_Can_Client_TB_Tx_au8_size_2* v, size_t) {
  return Hex(v->Element_0) + "," + Hex(v->Element_1);
}
// Prints the record as eight bytes starting at its first element, which relies on the elements
// lying next to each other in order. An element inserted elsewhere in the record would shift what
// the log shows.
std::string Fmt(const SBTLwiRte_Can_Client_Inv_au8_size_8* v, size_t) {
  return Fmt(&v->Element_0, 8);
}
// Takes no count, since the macro for record signals passes the pointer alone. One 32-bit element
// gives one number, such as "4030201".
std::string Fmt(const SBTLwiRte_Can_Client_Inv_Sig_au32_size_32* v) { return Hex(v->Element_0); }

// Logs the call before it looks up the result, so a refused service still appears in g_calls. An
// empty value, as the invalidators pass, leaves out the "=".
Std_ReturnType Record(const char* service, const std::string& value) {
  const std::string name = Short(service);
  g_calls.push_back(value.empty() ? name : name + "=" + value);
  const auto it = g_results.find(name);
  return it == g_results.end() ? E_OK : it->second;
}

}  // namespace

// ---- recording fakes of the RTE ----
extern "C" {
// Each entry of the list becomes a buffer plus a status variable, which the matching read fake
// copies out and returns. As globals both start at zero, so a read succeeds with zero data until a
// case arranges otherwise.
#define FAKE_STATUS_BUFFER(name, type) \
  type Rte_Rx_##name;                  \
  Std_ReturnType Rte_Rx_##name##_status;
// Buffers from this list are put back to zero after each table case. Those from the plain list
// below are not, so a case that reads one has to set it itself.
RTE_STATUS_BUFFERS(FAKE_STATUS_BUFFER)
#undef FAKE_STATUS_BUFFER
#define FAKE_PLAIN_BUFFER(name, type) type Rte_Rx_##name;
RTE_PLAIN_BUFFERS(FAKE_PLAIN_BUFFER)
#undef FAKE_PLAIN_BUFFER
SBTLwiRte_Can_Client_TB_Tx_au8_size_2 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_TimeBase_SG_0;

// The RTE lists are expanded once for each kind of service, so every entry gets a fake with its
// own name and signature. #service turns that name into the text Record() shortens; entry
// arguments such as copy go unused here.
#define FAKE_SIGNAL_SENDER(service, signal, type, copy) \
  Std_ReturnType service(type data) { return Record(#service, Fmt(data)); }
RTE_COM_SIGNAL_SENDERS(FAKE_SIGNAL_SENDER)
#undef FAKE_SIGNAL_SENDER
#define FAKE_RECORD_SIGNAL_SENDER(service, signal, record, copy) \
  Std_ReturnType service(const record* data) { return Record(#service, Fmt(data)); }
RTE_COM_RECORD_SIGNAL_SENDERS(FAKE_RECORD_SIGNAL_SENDER)
#undef FAKE_RECORD_SIGNAL_SENDER
#define FAKE_GROUP_SENDER(service, group, first, record, param, copy) \
  Std_ReturnType service(param data) { return Record(#service, Fmt(data, sizeof(record) / sizeof(*data))); }
RTE_COM_GROUP_SENDERS(FAKE_GROUP_SENDER)
#undef FAKE_GROUP_SENDER
#define FAKE_INVALIDATOR(service, ...) \
  Std_ReturnType service(void) { return Record(#service, ""); }
RTE_COM_SIGNAL_INVALIDATORS(FAKE_INVALIDATOR)
RTE_COM_GROUP_INVALIDATORS(FAKE_INVALIDATOR)
#undef FAKE_INVALIDATOR
#define FAKE_SWITCH(port, service, ...) \
  Std_ReturnType service(uint8 nextMode) { return Record(#service, Fmt(nextMode)); }
RTE_QUEUED_MODE_PORTS(FAKE_SWITCH)
RTE_IMMEDIATE_MODE_PORTS(FAKE_SWITCH)
#undef FAKE_SWITCH
#define FAKE_CAN_READ(suffix, buffer, ptrType)                                   \
  Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_##suffix(ptrType data) {   \
    std::memcpy(data, &Rte_Rx_##buffer, sizeof Rte_Rx_##buffer);                 \
    return Rte_Rx_##buffer##_status;                                             \
  }
RTE_CAN_STATUS_READS(FAKE_CAN_READ)
#undef FAKE_CAN_READ
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32(float32* data) {
  *data = Rte_Rx_000017_CanData_Rx_Init_Sig_float32;
  return E_OK;
}
// This buffer and the float32 one above have no status variable in use, so their reads are written
// out by hand and return E_OK whatever a case arranges.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64(float64* data) {
  *data = Rte_Rx_000018_CanData_Rx_Init_Sig_float64;
  return E_OK;
}
// Copies a full pocket, so the client must hand in at least SBTLWIRTE_POCKET_SIZE bytes. Keeping
// all of them lets the table check the bytes past the answer too.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_Can_Client_PP_Can_Client_Resp_User_Resp(const uint8* data) {
  std::memcpy(g_response, data, sizeof g_response);
  // Counted so that a missing or a second response is noticed, which the contents of g_response
  // alone would not show.
  ++g_responses;
  return E_OK;
}
// Really clears the buffer and records nothing, so a clear never turns up among the expected
// calls.
void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }
}  // extern "C"

namespace {

// One row of the table: what goes in, what the RTE holds, and everything that may be seen
// afterwards. Pocket and response may be shortened, as both are filled up with zeros before use.
struct Case {
  const char* what;
  std::vector<uint8> pocket;                 // sub-command, p1..p8
  // A plain function pointer, so only a lambda without captures fits; it works on the global
  // buffers, results and flags.
  void (*arrange)();                         // received data and results
  std::vector<uint8> response;               // bytes 0..8 (error flag, r1..r8)
  // Compared as a whole and in order, so an extra, missing or swapped call fails the case. An
  // empty list means that no recorded service may be called.
  std::vector<std::string> calls;            // RTE services called
  // The flags Checksum and Tx_PDU_Timeout, in this order. Both are 1 before the call; true expects
  // 0 afterwards and false expects the 1 to be kept.
  bool clearsC;
  bool clearsT;
};

// For cases with nothing to arrange. The loop calls the pointer without a check, so null is not an
// option.
void None() {}

class CanClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_results.clear();
    g_responses = 0;
    // A filler that is neither zero nor a usual answer, so a byte the client did not write cannot
    // pass for a cleared one.
    std::memset(g_response, 0xEE, sizeof g_response);
    // Set to 1 so that a sub-command that clears them can be told from one that keeps them. The
    // client's other flags are left alone here, so a case that depends on one has to arrange it.
    IRV(Checksum) = 1u;
    IRV(Tx_PDU_Timeout) = 1u;
  }
  // Takes a copy so that it can pad it: {1, 9} becomes a full pocket with zeros in p2 to p8, which
  // is why that case expects Sig_1 to Sig_7 to be sent as 0.
  void Run(std::vector<uint8> pocket) {
    pocket.resize(SBTLWIRTE_POCKET_SIZE, 0u);
    RE_kvo_SBTLwiRte_Can_Client_Support(pocket.data());
  }
};

TEST_F(CanClientTest, EverySubCommand) {
  const std::vector<Case> cases = {
      {"1 writes Sig_1..7 then Sig_0", {1, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0},
       {"CanData_Tx_Sig_1=2", "CanData_Tx_Sig_2=3", "CanData_Tx_Sig_3=4", "CanData_Tx_Sig_4=5", "CanData_Tx_Sig_5=6",
        "CanData_Tx_Sig_6=7", "CanData_Tx_Sig_7=8", "CanData_Tx_Sig_0=1"},
       false, false},
      {"1 judged by Sig_0 alone", {1, 9}, [] { g_results["CanData_Tx_Sig_3"] = 1; }, {0},
       {"CanData_Tx_Sig_1=0", "CanData_Tx_Sig_2=0", "CanData_Tx_Sig_3=0", "CanData_Tx_Sig_4=0", "CanData_Tx_Sig_5=0",
        "CanData_Tx_Sig_6=0", "CanData_Tx_Sig_7=0", "CanData_Tx_Sig_0=9"},
       false, false},
      {"1 fails with Sig_0", {1, 9}, [] { g_results["CanData_Tx_Sig_0"] = 1; }, {1},
       {"CanData_Tx_Sig_1=0", "CanData_Tx_Sig_2=0", "CanData_Tx_Sig_3=0", "CanData_Tx_Sig_4=0", "CanData_Tx_Sig_5=0",
        "CanData_Tx_Sig_6=0", "CanData_Tx_Sig_7=0", "CanData_Tx_Sig_0=9"},
       false, false},
      {"2", {2}, [] { Rte_Rx_000022_CanData = 0x5A; }, {0, 0x5A}, {}, false, false},
      {"7 fails on any write", {7, 1, 2, 3, 4, 5, 6, 7, 8}, [] { g_results["CanData_Tx_Sig_5"] = 1; }, {1},
       {"CanData_Tx_Sig_1=2", "CanData_Tx_Sig_2=3", "CanData_Tx_Sig_3=4", "CanData_Tx_Sig_4=5", "CanData_Tx_Sig_5=6",
        "CanData_Tx_Sig_6=7", "CanData_Tx_Sig_7=8", "CanData_Tx_Sig_0=1"},
       true, true},
      {"8 gives data with the error flag",
       {8},
       [] {
         // Eight different values pin the order: buffer 000022 must land in byte 1 and 000029 in
         // byte 8, so two swapped reads would show.
         Rte_Rx_000022_CanData = 1;
         Rte_Rx_000023_CanData = 2;
         Rte_Rx_000024_CanData = 3;
         Rte_Rx_000025_CanData = 4;
         Rte_Rx_000026_CanData = 5;
         Rte_Rx_000027_CanData = 6;
         Rte_Rx_000028_CanData = 7;
         Rte_Rx_000029_CanData = 8;
       },
       {1, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"9 then 10 (see below)", {9, 0x33}, None, {0}, {}, false, false},
      {"11", {11}, None, {0, 1}, {}, false, false},
      {"12",
       {12},
       [] {
         // A read that times out is reported rather than treated as a failure: its status comes
         // back as 0x40 in byte 1, the value 0x77 still follows in byte 2, and the error flag
         // stays 0.
         Rte_Rx_000022_CanData_status = RTE_STATUS_TIMEOUT;
         Rte_Rx_000022_CanData = 0x77;
       },
       {0, 0x40, 0x77, 0, 0, 0, 0, 0, 0}, {}, false, false},
      {"13", {13}, None, {0, 1}, {}, false, false},
      {"14", {14, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"CanData_Tx_SG_0=1,2,3,4,5,6,7,8"}, true, true},
      {"15",
       {15},
       [] { std::memcpy(Rte_Rx_000002_CanData, "\x11\x22\x33\x44\x55\x66\x77\x88", 8); },
       {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, {}, true, false},
      {"16", {16, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"CanData_Tx_SG_1=1020304,5060708"}, true, true},
      {"16 fails", {16}, [] { g_results["CanData_Tx_SG_1"] = 1; }, {1}, {"CanData_Tx_SG_1=0,0"}, true, true},
      {"17",
       {17},
       [] {
         // Shows the byte order of the answer, most significant byte first: 0xA0B0C0D0 becomes A0,
         // B0, C0, D0 in bytes 5 to 8.
         Rte_Rx_000003_CanData[0] = 0x01020304;
         Rte_Rx_000003_CanData[1] = 0xA0B0C0D0;
       },
       {0, 1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}, {}, true, false},
      {"18", {18, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"CanData_Tx_SG_2=102,304,506,708"}, true, true},
      {"19",
       {19},
       [] {
         // Copied in the host's own byte order, while the answer must give the high byte first, so
         // 0x0102 is expected as 1, 2 on any host.
         const uint16 v[4] = {0x0102, 0x0304, 0x0506, 0x0708};
         std::memcpy(Rte_Rx_000004_CanData, v, sizeof v);
       },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"20", {20, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"CanData_Tx_SG_3=10203,40506,708"}, true, true},
      {"21 low bits of each element",
       {21},
       [] {
         // The set high bits must not reach the answer. Three bytes come from each of the first
         // two elements and two from the last: 0xFF010203 gives 1, 2, 3 and 0xFFFF0708 gives 7, 8,
         // eight bytes in all.
         const uint32 v[3] = {0xFF010203, 0xFF040506, 0xFFFF0708};
         std::memcpy(Rte_Rx_000005_CanData, v, sizeof v);
       },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"22", {22, 1, 2, 3, 4, 5, 6, 7, 8}, None, {0}, {"CanData_Tx_SG_4=1020304,5060708"}, true, true},
      {"23",
       {23},
       [] {
         Rte_Rx_000006_CanData[0] = 0x01020304;
         Rte_Rx_000006_CanData[1] = 0x05060708;
       },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"24 result and bytes 0..6",
       {24},
       [] {
         // The read's status takes byte 1, which leaves seven places for eight bytes of data, so
         // 0x88 drops out.
         std::memcpy(Rte_Rx_000002_CanData, "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
         Rte_Rx_000002_CanData_status = RTE_STATUS_TIMEOUT;
       },
       {0, 0x40, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, {}, false, false},
      {"25",
       {25},
       [] {
         // The status is E_OK here, hence the 0 in byte 1. Of the second element only 5, 6 and 7
         // fit.
         Rte_Rx_000003_CanData[0] = 0x01020304;
         Rte_Rx_000003_CanData[1] = 0x05060708;
       },
       {0, 0, 1, 2, 3, 4, 5, 6, 7}, {}, false, false},
      {"26",
       {26},
       [] {
         const uint16 v[4] = {0x0102, 0x0304, 0x0506, 0x0708};
         std::memcpy(Rte_Rx_000004_CanData, v, sizeof v);
       },
       {0, 0, 1, 2, 3, 4, 5, 6, 7}, {}, false, false},
      {"27",
       {27},
       [] {
         // Unlike sub-command 21, all four bytes of an element are used: 0x01020304 gives 1, 2, 3,
         // 4 and the next element 5, 6, 7. The answer is then full, so the third element plays no
         // part.
         const uint32 v[3] = {0x01020304, 0x05060708, 0};
         std::memcpy(Rte_Rx_000005_CanData, v, sizeof v);
       },
       {0, 0, 1, 2, 3, 4, 5, 6, 7}, {}, false, false},
      {"28",
       {28},
       [] {
         Rte_Rx_000006_CanData[0] = 0x01020304;
         Rte_Rx_000006_CanData[1] = 0x05060708;
       },
       {0, 0, 1, 2, 3, 4, 5, 6, 7}, {}, false, false},
      {"29", {29}, [] { Rte_Rx_000010_CanData_Rx_Init_Sig_uint8 = 0x12; }, {0, 0x12}, {}, true, false},
      {"30", {30}, [] { Rte_Rx_000011_CanData_Rx_Init_Sig_uint16 = 0x1234; }, {0, 0x12, 0x34}, {}, true, false},
      {"31", {31}, [] { Rte_Rx_000012_CanData_Rx_Init_Sig_uint32 = 0x12345678; }, {0, 0x12, 0x34, 0x56, 0x78}, {},
       true, false},
      {"32 valid group",
       {32, 0x14},
       [] { Rte_Rx_000000_CanData = {1, 2, 3, 4, 5, 6, 7, 8}; },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"32 invalidated group expected",
       {32, 0x15},
       [] {
         // The data is set although the group is invalid, which shows that with selector 0x15 the
         // answer is the cleared error flag and no data.
         Rte_Rx_000000_CanData = {1, 2, 3, 4, 5, 6, 7, 8};
         Rte_Rx_000000_CanData_status = RTE_STATUS_INVALID;
       },
       {0}, {}, true, false},
      {"32 invalidated group not expected", {32, 0x14}, [] { Rte_Rx_000000_CanData_status = RTE_STATUS_INVALID; },
       {1}, {}, true, false},
      {"33 write", {33, 0x14}, None, {0}, {"CanData_Tx_Invalidate_SG_0=1,2,3,4,1,2,3,4"}, true, false},
      {"33 invalidate", {33, 0x15}, None, {0}, {"Inv:CanData_Tx_Invalidate_SG_0"}, true, false},
      {"33 other selector sends nothing", {33, 0x16}, None, {1}, {}, true, false},
      {"34 both valid",
       {34, 0x14},
       [] {
         // Each record holds a single 32-bit element; the first fills bytes 1 to 4 and the second
         // bytes 5 to 8.
         Rte_Rx_000020_CanData = {0x01020304};
         Rte_Rx_000021_CanData = {0x05060708};
       },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"34 both invalid",
       {34, 0x15},
       [] {
         // With selector 0x15 the invalid status is what the tester asks for, so both reads
         // reporting it give error flag 0.
         Rte_Rx_000020_CanData_status = RTE_STATUS_INVALID;
         Rte_Rx_000021_CanData_status = RTE_STATUS_INVALID;
       },
       {0}, {}, true, false},
      {"35 write", {35, 0x14}, None, {0},
       {"CanData_Tx_Invalidate_Sig_0=4030201", "CanData_Tx_Invalidate_Sig_1=4030201"}, true, false},
      {"35 invalidate", {35, 0x15}, None, {0},
       {"Inv:CanData_Tx_Invalidate_Sig_0", "Inv:CanData_Tx_Invalidate_Sig_1"}, true, false},
      {"35 other selector", {35, 0x16}, None, {1}, {}, true, false},
      {"36",
       {36},
       [] { Rte_Rx_000001_CanData = {0x01020304, 0x05060708}; },
       {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, true, false},
      {"36 invalid", {36}, [] { Rte_Rx_000001_CanData_status = RTE_STATUS_INVALID; }, {1}, {}, true, false},
      {"37 -128", {37}, [] { Rte_Rx_000013_CanData_Rx_Init_Sig_sint8 = -128; }, {0, 0xAB}, {}, true, false},
      {"37 other", {37}, [] { Rte_Rx_000013_CanData_Rx_Init_Sig_sint8 = -127; }, {0, 0}, {}, true, false},
      {"38", {38}, [] { Rte_Rx_000014_CanData_Rx_Init_Sig_sint16 = -1234; }, {0, 0xAB}, {}, true, false},
      {"39", {39}, [] { Rte_Rx_000015_CanData_Rx_Init_Sig_sint32 = INT32_MIN; }, {0, 0xAB}, {}, true, false},
      {"42", {42}, [] { IRV(Tx_PDU_Timeout_SG_2) = 1; }, {0, 1}, {}, false, false},
      {"46", {46, 9}, None, {0, 0}, {"BusIndependent_CanData_Tx_Sig_0_Periodic=9"}, false, false},
      {"46 refused", {46, 9}, [] { g_results["BusIndependent_CanData_Tx_Sig_0_Periodic"] = 1; }, {1, 1},
       {"BusIndependent_CanData_Tx_Sig_0_Periodic=9"}, false, false},
      {"47", {47}, None, {0, 0}, {"BusIndependent_CanData_Tx_SG_0_Periodic=AB,CD"}, false, false},
      {"48 notified", {48, 5}, [] { IRV(Tx_BusIndependent_Sig_0_Direct_Cbk) = 1; }, {0, 0, 1},
       {"BusIndependent_CanData_Tx_Sig_0_Direct=5"}, false, false},
      {"48 refused keeps r2 0", {48, 5},
       [] {
         // The notification flag is 1 just as in the case before, but the refused send puts its
         // result in byte 1 and leaves byte 2 at 0.
         IRV(Tx_BusIndependent_Sig_0_Direct_Cbk) = 1;
         g_results["BusIndependent_CanData_Tx_Sig_0_Direct"] = 1;
       },
       {1, 1, 0}, {"BusIndependent_CanData_Tx_Sig_0_Direct=5"}, false, false},
      {"49", {49}, None, {0, 0, 0}, {"BusIndependent_CanData_Tx_SG_0_Direct=AB,CD"}, false, false},
      {"50 write", {50, 0x14, 0x3C}, None, {0}, {"CanData_Tx_TimeBase_Sig_0=3C"}, true, false},
      {"50 invalidate", {50, 0x15}, None, {0}, {"Inv:CanData_Tx_TimeBase_Sig_0"}, true, false},
      {"51", {51}, [] { Rte_Rx_000030_CanData = 0x66; }, {0, 0x66}, {}, true, false},
      {"52", {52}, [] { Rte_Rx_000007_CanData = {0xAB, 0xCD}; }, {0, 0xAB, 0xCD}, {}, true, false},
      {"53 write", {53, 0x14}, None, {0}, {"CanData_Tx_TimeBase_SG_0=AB,CD"}, true, false},
      {"53 invalidate", {53, 0x15}, None, {0}, {"Inv:CanData_Tx_TimeBase_SG_0"}, true, false},
      {"54", {54}, [] { Rte_Rx_000016_CanData_Rx_Init_Sig_boolean = TRUE; }, {0, 1}, {}, true, false},
      {"55", {55}, [] { Rte_Rx_000017_CanData_Rx_Init_Sig_float32 = 1234.57f; }, {0, 0xAB}, {}, true, false},
      {"56", {56}, [] { Rte_Rx_000018_CanData_Rx_Init_Sig_float64 = -12345678.12; }, {0, 0xAB}, {}, true, false},
      {"57 low 16 bits", {57}, [] { Rte_Rx_000019_CanData_Rx_Init_Sig_uint8_n = 0xAABBCCDD; }, {0, 0xCC, 0xDD}, {},
       true, false},
      {"58", {58, 7}, None, {0, 0, 0}, {"BusIndependent_CanData_Tx_Sig_0_TxNotification=7"}, false, false},
      {"59", {59}, None, {0, 0, 0}, {"BusIndependent_CanData_Tx_SG_0_TxNotification=AB,CD"}, false, false},
      {"60", {60, 7}, None, {0, 0}, {"BusIndependent_CanData_Tx_Sig_0_TMS_Periodic=7"}, false, false},
      {"61", {61, 7}, [] { IRV(Tx_BusIndependent_SG_0_TMS_periodic_Cbk) = 1; }, {0, 0, 1},
       {"BusIndependent_CanData_Tx_SG_0_TMS_Periodic=7,7"}, false, false},
      {"62", {62, 7}, None, {0, 0, 0}, {"BusIndependent_CanData_Tx_Sig_1_TxNotification=7"}, false, false},
      {"63", {63, 7}, None, {0, 0}, {"BusIndependent_CanData_Tx_Sig_1_TMS_Periodic=7"}, false, false},
      {"65 0x43", {65, 0x43}, None, {0}, {"BswM_Can_Invalidate_IPdu_EN=0"}, false, false},
      {"65 0x44", {65, 0x44}, None, {0}, {"BswM_Can_Tx_Rx_TO_0_IPdu_EN=0"}, false, false},
      {"65 0x45", {65, 0x45}, None, {0}, {"Bswm_Can_Init_Sig_IPdu_EN=0"}, false, false},
      {"65 0x46", {65, 0x46}, None, {0}, {"BswM_CAN_Basic_Tx_Rx_0_IPdu_EN=0"}, false, false},
      {"65 0x47", {65, 0x47}, None, {0}, {"BswM_Can_0_Ipdu_Activated=0"}, false, false},
      {"65 0x48 switch result unused", {65, 0x48},
       [] { g_results["BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN"] = 1; }, {0}, {"BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN=0"},
       false, false},
      {"65 0x49", {65, 0x49}, None, {1}, {}, false, false},
      {"66 0x43", {66, 0x43}, None, {0}, {"BswM_Can_Invalidate_IPdu_DIS=1"}, false, false},
      {"66 0x47", {66, 0x47}, None, {0}, {"BswM_Can_0_Ipdu_Deactivated=1"}, false, false},
      {"66 0x48", {66, 0x48}, None, {0}, {"BswM_CAN_Timebase_Tx_Rx_0_IPdu_DIS=1"}, false, false},
      {"66 0x42", {66, 0x42}, None, {1}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest runs SetUp once per test, not per row, so the loop repeats it. Without it the
    // calls and results of one case would carry over into the next. It must come before arrange(),
    // which fills g_results and may set flags.
    SetUp();
    c.arrange();
    Run(c.pocket);
    // Stops the whole test, not just this case, since without exactly one response the comparisons
    // below would look at filler or at the wrong write.
    ASSERT_EQ(g_responses, 1);
    // Rows list only the leading bytes of the answer; the rest of the pocket has to be zero.
    std::vector<uint8> want = c.response;
    want.resize(SBTLWIRTE_POCKET_SIZE, 0u);
    EXPECT_EQ(std::vector<uint8>(g_response, g_response + SBTLWIRTE_POCKET_SIZE), want);
    // The client keeps the error flag it answered in Status as well, so the two must agree after
    // every sub-command.
    EXPECT_EQ(IRV(Status), want[0]);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(IRV(Checksum), c.clearsC ? 0u : 1u);
    EXPECT_EQ(IRV(Tx_PDU_Timeout), c.clearsT ? 0u : 1u);
    // Reset what the case arranged in the received buffers.
#define ZERO_STATUS(name, type) \
  std::memset(&Rte_Rx_##name, 0, sizeof Rte_Rx_##name); \
  Rte_Rx_##name##_status = E_OK;
    // Without this the timeout arranged for sub-command 12 would still be returned by later reads
    // of buffer 000022. It runs after the checks, so the next case starts from zero data and E_OK.
    RTE_STATUS_BUFFERS(ZERO_STATUS)
#undef ZERO_STATUS
  }
}

// Sub-command 9 stores p1 and 10 gives it back, so the runs depend on each other and must stay in
// this order within one test.
TEST_F(CanClientTest, MarkerIsSetAndReadBack) {
  Run({9, 0x33});
  Run({10});
  EXPECT_EQ(g_response[0], 0u);
  EXPECT_EQ(g_response[1], 0x33u);
  // The callback overwrites the stored marker with decimal 10. The 0x33 read before proves that
  // the later 10 is the marker and not the sub-command echoed.
  RE_kvo_SBTLwiRte_Can_Client_Com_DM_Callback();
  Run({10});
  EXPECT_EQ(g_response[1], 10u);
}

// Sub-commands outside the table answer the error flag, call nothing and
// leave every flag and marker as it was; only bytes 1 to 8 of the pocket
// are read.
TEST_F(CanClientTest, UnservedSubCommandsChangeNothing) {
  // Takes the gaps between served numbers (3 to 6, 45, 64), both ends of the range and values
  // beyond the last served one. A number that gets served later has to leave this list.
  for (uint8 sub : {0, 3, 4, 5, 6, 45, 64, 67, 100, 255}) {
    // Cast because a uint8 would be printed as a character.
    SCOPED_TRACE(static_cast<int>(sub));
    SetUp();
    // A value that no other step stores, so that any write to the marker shows in the check below.
    IRV(DM_Notif) = 0x21u;
    Run({sub, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(g_response[0], 1u);
    for (uint8 i = 1u; i < SBTLWIRTE_POCKET_SIZE; ++i) EXPECT_EQ(g_response[i], 0u);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(IRV(Checksum), 1u);
    EXPECT_EQ(IRV(Tx_PDU_Timeout), 1u);
    EXPECT_EQ(IRV(DM_Notif), 0x21u);
  }
}

TEST_F(CanClientTest, PocketBytesPastEightAreNotRead) {
  // Built by hand because Run() pads with zeros, which would hide a read past byte 8. Here such a
  // read would bring in 0xFF.
  std::vector<uint8> pocket(SBTLWIRTE_POCKET_SIZE, 0xFFu);
  pocket[0] = 14u;
  for (uint8 i = 1u; i <= 8u; ++i) pocket[i] = i;
  RE_kvo_SBTLwiRte_Can_Client_Support(pocket.data());
  EXPECT_EQ(g_calls, std::vector<std::string>{"CanData_Tx_SG_0=1,2,3,4,5,6,7,8"});
}

// Every callout copies the 8 bytes, judges byte 7 against the XOR of bytes
// 0 to 6 and lets Com send.
TEST_F(CanClientTest, ChecksumCalloutsJudgeTheEightBytes) {
  using Callout = boolean (*)(PduIdType, const uint8*);
  // Filled from the port list, so a new checksum port joins the test by itself; the size check
  // below then has to be raised on purpose.
  const Callout callouts[] = {
#define CALLOUT(port, runnable) RE_kvo_SBTLwiRte_Can_Client_##runnable,
      RTE_CS_CAN_CHECKSUM(CALLOUT)
#undef CALLOUT
  };
  ASSERT_EQ(sizeof callouts / sizeof callouts[0], 6u);
  // Each of the first seven bytes carries a different bit, so their XOR is 0x7F and leaving out
  // any one byte changes it. The bad buffer differs from this in the last bit of byte 7 only.
  const uint8 good[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7F};
  const uint8 bad[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7E};
  for (Callout callout : callouts) {
    // TRUE is returned for both buffers; the verdict is found only in the Checksum flag, 1 for a
    // match and 0 otherwise.
    EXPECT_EQ(callout(64u, good), TRUE);
    EXPECT_EQ(IRV(Checksum), 1u);
    EXPECT_EQ(std::memcmp(guc_ReceiveData, good, 8), 0);
    EXPECT_EQ(callout(64u, bad), TRUE);
    EXPECT_EQ(IRV(Checksum), 0u);
    // Bad data is copied too, so the receive buffer shows the last PDU judged, whatever the
    // verdict.
    EXPECT_EQ(std::memcmp(guc_ReceiveData, bad, 8), 0);
  }
  // Sub-command 11 reports the last verdict.
  callouts[0](64u, good);
  // The loop ended on the bad buffer, which left the flag at 0, so the 1 read here can only come
  // from the good buffer handed in just before.
  Run({11});
  EXPECT_EQ(g_response[1], 1u);
}

TEST_F(CanClientTest, NotificationsSetTheirFlagsUntilNothingClearsThem) {
  // SetUp presets this flag to 1. It is cleared first so that the 1 which sub-command 13 reports
  // must come from the notification.
  IRV(Tx_PDU_Timeout) = 0u;
  RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout();
  RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_2();
  Run({13});
  EXPECT_EQ(g_response[1], 1u);
  Run({14});  // clears C and T, never the group timeout flags
  EXPECT_EQ(IRV(Tx_PDU_Timeout), 0u);
  Run({42});
  EXPECT_EQ(g_response[1], 1u);
}

}  // namespace
