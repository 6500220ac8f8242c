// Senders to Com, intra-ECU records, unconnected ports and inter-runnable
// variables of the RTE. The Com fake reads each value as real Com does: as
// many bytes as the signal's type in the communication matrix holds, so a
// port whose type does not match its signal shows up as a size mismatch.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Com.h"
#include "ComMatrix.h"
#include "Rte.h"
#include "Rte_Data.h"
#include "Rte_Ports.h"
#include "Rte_TestFakes.h"

namespace {

// Tells the five faked Com services apart in the log, so that a test can check which service was
// called as well as with which id.
enum class Kind { Send, Shadow, SendGroup, Invalidate, InvalidateShadow };

// One call into Com as the fake saw it. The tests compare these entries with what the RTE service
// should have passed on.
struct ComCall {
  Kind kind;
  int id;
  // Kept only to be compared as an address. The object behind it may be gone when the test looks,
  // which is why the content is copied into bytes.
  const void* ptr;
  std::vector<uint8> bytes;  // what Com read at ptr
  bool byteArray;            // the group signal is a byte array (reads BitSize bytes)
};

// The calls in the order in which they were made. The fakes append to it and the tests clear it
// before each service call, so its size is the number of Com calls of that one service.
std::vector<ComCall> g_com;
// What the fakes with a return value answer. The two shadow-signal services return nothing, so in
// a group send only the final group call can report a refusal.
uint8 g_comAnswer = E_OK;
std::function<void()> g_onFirstCom;

using rte_test::ComTypeSize;

// Finds the matrix row that says how many bytes Com reads. An id without a row fails the test, and
// the first row is returned only to keep the reference valid.
const com_matrix::TxSignal& TxSignal(int id) {
  for (const auto& s : com_matrix::kTxSignals) {
    if (s.id == id) return s;
  }
  ADD_FAILURE() << "no transmit signal " << id;
  return com_matrix::kTxSignals[0];
}

// Group signals have a numbering of their own: 45 is a signal in the one table and a group signal
// of group 18 in the other. An id must therefore be looked up in the table that fits the service.
const com_matrix::TxGroupSignal& TxGroupSignal(int id) {
  for (const auto& s : com_matrix::kTxGroupSignals) {
    if (s.id == id) return s;
  }
  ADD_FAILURE() << "no transmit group signal " << id;
  return com_matrix::kTxGroupSignals[0];
}

void Record(Kind kind, int id, const void* ptr, std::size_t size, bool byteArray) {
  if (g_com.empty() && g_onFirstCom) g_onFirstCom();
  // The bytes are copied during the call, since the caller's value may be a parameter or local
  // that ends with the service. A null pointer leaves the copy empty, as for the calls that carry
  // no data.
  std::vector<uint8> bytes;
  if (ptr != nullptr) {
    const auto* p = static_cast<const uint8*>(ptr);
    bytes.assign(p, p + size);
  }
  g_com.push_back({kind, id, ptr, std::move(bytes), byteArray});
}

}  // namespace

extern "C" {
// Takes the place of Com for the RTE under test. The size comes from the communication matrix and
// never from the caller, so a port of the wrong width yields too few or too many bytes in the log.
uint8 Com_SendSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  const auto& s = TxSignal(SignalId);
  Record(Kind::Send, SignalId, SignalDataPtr, ComTypeSize(s.general, s.bitSize), false);
  return g_comAnswer;
}
void Com_UpdateShadowSignal(Com_SignalIdType SignalId, const void* SignalDataPtr) {
  const auto& s = TxGroupSignal(SignalId);
  // The low four bits of fields give the signal's type, and 8 is the byte array. ExpectGroupSend
  // needs to know this, because an array may be shorter on the bus than the element that holds it.
  Record(Kind::Shadow, SignalId, SignalDataPtr, ComTypeSize(s.fields, s.bitSize), (s.fields & 0x0Fu) == 8u);
}
uint8 Com_SendSignalGroup(Com_SignalGroupIdType SignalGroupId) {
  // Sending the group carries only its id. The data went out earlier through the shadow updates,
  // so the order of the log matters.
  Record(Kind::SendGroup, SignalGroupId, nullptr, 0u, false);
  return g_comAnswer;
}
uint8 Com_InvalidateSignal(Com_SignalIdType SignalId) {
  Record(Kind::Invalidate, SignalId, nullptr, 0u, false);
  return g_comAnswer;
}
void Com_InvalidateShadowSignal(Com_SignalIdType SignalId) {
  // Returns nothing, so an invalidation of a group signal has no way to report a failure here.
  Record(Kind::InvalidateShadow, SignalId, nullptr, 0u, false);
}
}

namespace {

using rte_test::g_allLockDepth;
using rte_test::g_onResumeAll;
using rte_test::g_onResumeOs;
using rte_test::g_osLockDepth;

// Fills the bytes of a caller's value with a pattern that differs per seed.
template <typename T>
void Fill(T& value, uint8 seed, std::size_t used = sizeof(T)) {
  // The whole value is zeroed first, so bytes beyond used are zero and not leftovers. The pattern
  // steps by 7 and wraps at 256: seed 13 gives 14, 21, 28 and so on. The step makes swapped or
  // shifted elements show up in a comparison.
  auto* bytes = reinterpret_cast<uint8*>(&value);
  std::memset(bytes, 0, sizeof(T));
  for (std::size_t i = 0; i < used; ++i) bytes[i] = static_cast<uint8>(seed + 7u * i + 1u);
}

std::vector<uint8> BytesOf(const void* p, std::size_t n) {
  const auto* b = static_cast<const uint8*>(p);
  // The braces select the vector's iterator constructor, since pointers cannot serve as a list of
  // uint8 values. The result is a copy, independent of the memory it came from.
  return {b, b + n};
}

// The elements of a sent record in the order of their group signals: offset and size.
using Layout = std::vector<std::pair<std::size_t, std::size_t>>;
// Uses the compiler's own offsets, so the layout stays right when the struct has padding between
// its members.
#define MEMBER(T, m) {offsetof(T, m), sizeof(T::m)}

// Left without a general definition, so a record type that has no layout here stops the build
// instead of being checked against a wrong one.
template <typename T>
struct Elements;
// Arrays have no gaps, so element k starts at k times the element size. Four elements of two bytes
// give the offsets 0, 2, 4 and 6, each of size 2.
template <typename E, std::size_t N>
struct Elements<E[N]> {
  static Layout Get() {
    Layout l;
    for (std::size_t k = 0; k < N; ++k) l.emplace_back(k * sizeof(E), sizeof(E));
    return l;
  }
};
// The struct records list their members by hand, in the order in which their group signals are
// expected in the log.
template <>
struct Elements<SBTLwiRte_Can_Client_TB_Tx_au8_size_2> {
  using T = SBTLwiRte_Can_Client_TB_Tx_au8_size_2;
  static Layout Get() { return {MEMBER(T, Element_0), MEMBER(T, Element_1)}; }
};
template <>
struct Elements<SBTLwiRte_Can_Client_Inv_au8_size_8> {
  using T = SBTLwiRte_Can_Client_Inv_au8_size_8;
  static Layout Get() {
    return {MEMBER(T, Element_0), MEMBER(T, Element_1), MEMBER(T, Element_2), MEMBER(T, Element_3),
            MEMBER(T, Element_4), MEMBER(T, Element_5), MEMBER(T, Element_6), MEMBER(T, Element_7)};
  }
};
#undef MEMBER

// The Com calls of one group send: each group signal of `ids` with a pointer
// to its element of `record`, read in the element's own size, then the group.
void ExpectGroupSend(const void* record, const Layout& layout, int group, const std::vector<int>& ids) {
  // Both size checks are assertions because the loop below indexes the layout and the log by the
  // position of the id. They end only this helper; the calling test goes on with its next row.
  ASSERT_EQ(layout.size(), ids.size());
  // One shadow update for each group signal and a single group send after them. Eight ids, as for
  // group 18, make nine calls.
  ASSERT_EQ(g_com.size(), ids.size() + 1u);
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const ComCall& c = g_com[k];
    SCOPED_TRACE("element " + std::to_string(k));
    EXPECT_EQ(c.kind, Kind::Shadow);
    EXPECT_EQ(c.id, ids[k]);
    // Checks the table against the matrix: a group signal that belongs to another group would be
    // updated but not sent by this group's send.
    EXPECT_EQ(TxGroupSignal(ids[k]).group, group) << "group signal of another group";
    // Compares addresses, not contents. Com has to be given the element inside the caller's
    // record, so a service that passed its stored copy would fail here even with equal bytes.
    EXPECT_EQ(c.ptr, static_cast<const uint8*>(record) + layout[k].first) << "not the caller's element";
    // A byte array may fill only part of its element, so its bit size may give fewer bytes but
    // never more. For other types the sizes have to be equal, or Com would read beyond the element
    // or miss part of it.
    if (c.byteArray) {
      EXPECT_LE(c.bytes.size(), layout[k].second);
    } else {
      EXPECT_EQ(c.bytes.size(), layout[k].second) << "element type differs from the signal's";
    }
  }
  // The group send has to come last: sending first would transmit the shadow values from before
  // this write.
  EXPECT_EQ(g_com.back().kind, Kind::SendGroup);
  EXPECT_EQ(g_com.back().id, group);
}

// The Com log, its answer and the lock hooks are globals shared by the tests, so each test starts
// from an empty log, an accepting Com and no hooks.
class RtePortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_com.clear();
    g_comAnswer = E_OK;
    g_onFirstCom = nullptr;
    g_onResumeAll = nullptr;
    g_onResumeOs = nullptr;
  }
  void TearDown() override {
    g_onFirstCom = nullptr;
    // Hooks set by the tests hold references to their locals, so none may survive into the next
    // test.
    g_onResumeAll = nullptr;
    g_onResumeOs = nullptr;
    // Checked after every test: a service that returned with a lock still held would show up here
    // as a depth other than zero.
    EXPECT_EQ(g_allLockDepth, 0);
    EXPECT_EQ(g_osLockDepth, 0);
  }
};

// Com's answers and what the sender returns for them.
const std::pair<uint8, Std_ReturnType> kAnswers[] = {{E_OK, RTE_E_OK}, {0x80, RTE_E_COM_STOPPED}, {0x81, RTE_E_COM_STOPPED}};

// One sender in a form that a single loop can run, whatever type its value has. The typed call is
// hidden in write, which works with a seed and plain bytes.
struct SignalCase {
  std::string name;
  int signal;
  // Points to the RTE's own global, so the test can look at it after the call. Null means that the
  // row has no sent-value copy to check.
  const void* copy;  // the sent-value copy, or null
  // Writes a value made from the seed; returns the value's bytes.
  std::function<Std_ReturnType(uint8, std::vector<uint8>&)> write;
};

// For services that take their value directly. T is deduced from the service and from the copy, so
// a copy of a different type does not compile.
template <typename T>
SignalCase Sig(const char* name, Std_ReturnType (*fn)(T), int signal, const T* copy) {
  return {name, signal, copy, [fn](uint8 seed, std::vector<uint8>& sent) {
            T value;
            Fill(value, seed);
            // The bytes are handed back before the call, so the test can compare them both with
            // what Com read and with the stored copy.
            sent = BytesOf(&value, sizeof value);
            return fn(value);
          }};
}

// For services that take a pointer to a record. The record is a local of the lambda, so its
// address is not valid after the call; the fake has copied its content by then.
template <typename R>
SignalCase Sig(const char* name, Std_ReturnType (*fn)(const R*), int signal, const R* copy) {
  return {name, signal, copy, [fn](uint8 seed, std::vector<uint8>& sent) {
            R record;
            Fill(record, seed);
            sent = BytesOf(&record, sizeof record);
            return fn(&record);
          }};
}

// The service's name becomes the trace text, which tells the rows apart when one fails. A row
// without a copy has to pass a typed null pointer, because a bare nullptr gives no type to deduce
// from.
#define SIG(service, signal, copy) Sig(#service, service, signal, copy)

TEST_F(RtePortsTest, SignalSendersStoreTheCopyThenSendAndMapComRefusal) {
  const SignalCase cases[] = {
      SIG(Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2, 252, &Rte_Ms_000000_G_Eth_RTE_Resp_Prof2),
      SIG(Rte_Write_SWC_End2End_Prof6_P_G_Eth_RTE_Resp_Prof6_G_Eth_RTE_Resp_Prof6, 254, &Rte_Ms_000001_G_Eth_RTE_Resp_Prof6),
      SIG(Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig1_GTS_Appl_Test_Sig1, 196, &Rte_Ms_000002_GTS_Appl_Test_Sig1),
      SIG(Rte_Write_SWC_GlobalTimeSync_P_GTS_Appl_Test_Sig2_GTS_Appl_Test_Sig2, 197, &Rte_Ms_000003_GTS_Appl_Test_Sig2),
      SIG(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_RTE_Resp_SomeIp_SR_G_Eth_RTE_Resp_SomeIP_SR, 255,
          &Rte_Ms_000004_G_Eth_RTE_Resp_SomeIP_SR),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Direct_CanData, 203, &Rte_Ms_000009_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Periodic_CanData, 195, &Rte_Ms_000010_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TMS_Periodic_CanData, 193,
          &Rte_Ms_000011_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TxNotification_CanData, 201,
          &Rte_Ms_000012_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TMS_Periodic_CanData, 194,
          &Rte_Ms_000013_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TxNotification_CanData, 202,
          &Rte_Ms_000014_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData, 212, &Rte_Ms_000016_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData, 213, &Rte_Ms_000017_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_0_CanData, 204, &Rte_Ms_000018_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_1_CanData, 205, &Rte_Ms_000019_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_2_CanData, 206, &Rte_Ms_000020_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_3_CanData, 207, &Rte_Ms_000021_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_4_CanData, 208, &Rte_Ms_000022_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_5_CanData, 209, &Rte_Ms_000023_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_6_CanData, 210, &Rte_Ms_000024_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_7_CanData, 211, &Rte_Ms_000025_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData, 45, &Rte_Ms_000027_CanData),
      SIG(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrData_Tx_Sig_0_FrData, 46, &Rte_Ms_000033_FrData),
      SIG(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_1_FrData, 214, &Rte_Ms_000034_FrData),
      SIG(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_2_FrData, 47, &Rte_Ms_000035_FrData),
      SIG(Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_Sig_3_FrData, 48, &Rte_Ms_000036_FrData),
      SIG(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_0_IpduMData_Uint8, 215,
          static_cast<const SBTLwiRte_IpduM_Client_Uint8*>(nullptr)),
      SIG(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_1_IpduMData_Uint16, 216,
          static_cast<const SBTLwiRte_IpduM_Client_Uint16*>(nullptr)),
      SIG(Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduMData_Tx_Sig_2_IpduMData_Uint32, 217,
          static_cast<const SBTLwiRte_IpduM_Client_Uint32*>(nullptr)),
      SIG(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_0_LinData, 49, &Rte_Ms_000039_LinData),
      SIG(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_Tx_Sig_Sporadic_LinData, 218, &Rte_Ms_000040_LinData),
  };
  // The seed grows by 13 for every call. With 31 rows and three answers that makes 93 different
  // seeds, as 13 is odd, so each write has new bytes and a copy kept from an earlier call cannot
  // pass.
  uint8 seed = 0;
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every sender runs with each of Com's three answers: 0x80 and 0x81 both have to come back as
    // RTE_E_COM_STOPPED.
    for (const auto& [answer, result] : kAnswers) {
      g_com.clear();
      g_comAnswer = answer;
      std::vector<uint8> sent;
      seed = static_cast<uint8>(seed + 13u);
      EXPECT_EQ(c.write(seed, sent), result) << "Com answered " << int(answer);
      // An assertion, since the entry is read right after it. It also rules out a second send of
      // the same value.
      ASSERT_EQ(g_com.size(), 1u);
      EXPECT_EQ(g_com[0].kind, Kind::Send);
      EXPECT_EQ(g_com[0].id, c.signal);
      // The vectors have to agree in length too, so this fails when the port's type and the
      // signal's type differ in size, even if the shared bytes match.
      EXPECT_EQ(g_com[0].bytes, sent) << "Com reads the port's value in the signal's type";
      // The copy is expected after a refusal as well: the service stores the value whether or not
      // Com accepts it.
      if (c.copy != nullptr) {
        EXPECT_EQ(BytesOf(c.copy, sent.size()), sent) << "sent-value copy";
      }
    }
  }
}

// The counterpart of SignalCase for records sent as a signal group.
struct GroupCase {
  std::string name;
  int group;
  // Position k belongs to entry k of the layout, so ids and elements have to be listed in the same
  // order.
  std::vector<int> ids;
  const void* copy;
  Layout layout;
  // Writes a record made from the seed; returns its address and bytes.
  std::function<Std_ReturnType(uint8, const void*&, std::vector<uint8>&)> write;
};

// R is the record and P the parameter type of the service, which may be a pointer to the record or
// to its first element. R cannot be deduced from a bare null copy, so each row names it.
template <typename R, typename P>
GroupCase Grp(const char* name, Std_ReturnType (*fn)(P), int group, std::vector<int> ids, const R* copy) {
  return {name, group, std::move(ids), copy, Elements<R>::Get(),
          [fn](uint8 seed, const void*& at, std::vector<uint8>& sent) {
            // Static, because ExpectGroupSend compares the addresses in the log with this record
            // after the call has returned. Rows with the same types share it, which works as each
            // write refills it.
            static R record;
            Fill(record, seed);
            at = &record;
            sent = BytesOf(&record, sizeof record);
            // The record's address is the same as that of its first element, so the cast fits both
            // forms of the parameter.
            return fn(reinterpret_cast<P>(&record));
          }};
}

// The ids are written as a braced list inside parentheses, which keep the preprocessor from taking
// their commas as separators of macro arguments.
#define GRP(R, service, group, ids, copy) Grp<R>(#service, service, group, std::vector<int> ids, copy)

TEST_F(RtePortsTest, GroupSendersUpdateEveryGroupSignalFromTheCallersRecordThenSendTheGroup) {
  using TbTx = SBTLwiRte_Can_Client_TB_Tx_au8_size_2;
  using InvTx = SBTLwiRte_Can_Client_Inv_au8_size_8;
  const GroupCase cases[] = {
      GRP(TbTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Direct_CanData, 17, ({43, 44}),
          &Rte_Ms_000005_CanData),
      GRP(TbTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Periodic_CanData, 15, ({39, 40}),
          &Rte_Ms_000006_CanData),
      GRP(TbTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TMS_Periodic_CanData, 14, ({37, 38}),
          &Rte_Ms_000007_CanData),
      GRP(TbTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TxNotification_CanData, 16,
          ({41, 42}), &Rte_Ms_000008_CanData),
      GRP(InvTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData, 18,
          ({45, 46, 47, 48, 49, 50, 51, 52}), &Rte_Ms_000015_CanData),
      GRP(SBTLwiRte_Can_Client_au8_size_8, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_0_CanData, 19,
          ({53, 54, 55, 56, 57, 58, 59, 60}), nullptr),
      GRP(SBTLwiRte_Can_Client_au32_size_2, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_1_CanData, 20,
          ({61, 62}), nullptr),
      GRP(SBTLwiRte_Can_Client_au16_size_4, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_2_CanData, 21,
          ({63, 64, 65, 66}), nullptr),
      GRP(SBTLwiRte_Can_Client_au32_size_3, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_3_CanData, 22,
          ({67, 68, 69}), nullptr),
      GRP(SBTLwiRte_Can_Client_au32_size_v2, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_4_CanData, 23,
          ({70, 71}), nullptr),
      GRP(TbTx, Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData, 0, ({0, 1}),
          &Rte_Ms_000026_CanData),
      GRP(SBTLwiRte_Eth_Client_au32_size_v5, Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_EthData_Tx_SG_0_EthData, 24,
          ({72, 73, 74, 75, 76}), nullptr),
      GRP(SBTLwiRte_Fr_Client_au8_size_2, Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_1_FrData_uint8, 25,
          ({77, 78}), nullptr),
      GRP(SBTLwiRte_Fr_Client_au8_size_2, Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_2_FrData_uint8, 1, ({2, 3}),
          nullptr),
      GRP(SBTLwiRte_Fr_Client_au8_size_2, Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_FrFrame_Tx_SG_3_FrData_uint8, 2, ({4, 5}),
          nullptr),
      GRP(SBTLwiRte_SD_Client_au32_size_v5, Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SomeIP_Data_Tx_SG_0_SomeIP_Data, 26,
          ({79, 80, 81, 82, 83}), nullptr),
  };
  // Steps by 29, again odd, so the 48 calls of the 16 rows have 48 different seeds.
  uint8 seed = 0;
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [answer, result] : kAnswers) {
      g_com.clear();
      g_comAnswer = answer;
      const void* record = nullptr;
      std::vector<uint8> sent;
      seed = static_cast<uint8>(seed + 29u);
      EXPECT_EQ(c.write(seed, record, sent), result) << "Com answered " << int(answer);
      // Checked in full for the refusing answers too: a refusal comes from the last call, after
      // all group signals have been updated.
      ExpectGroupSend(record, c.layout, c.group, c.ids);
      // Only some of the groups keep a sent-value copy; the rows with a null copy end with the
      // check of the Com calls.
      if (c.copy != nullptr) {
        EXPECT_EQ(BytesOf(c.copy, sent.size()), sent) << "sent-value copy";
      }
    }
  }
}

TEST_F(RtePortsTest, InvalidationOfASignalMapsComRefusalOfAGroupAlwaysSucceeds) {
  const std::pair<Std_ReturnType (*)(), int> signals[] = {
      {Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData, 212},
      {Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData, 213},
      {Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData, 45},
  };
  // Invalidating a single signal makes one call, and its answer is mapped in the same way as the
  // answer to a send.
  for (const auto& [invalidate, signal] : signals) {
    for (const auto& [answer, result] : kAnswers) {
      g_com.clear();
      g_comAnswer = answer;
      EXPECT_EQ(invalidate(), result) << "signal " << signal << ", Com answered " << int(answer);
      ASSERT_EQ(g_com.size(), 1u);
      EXPECT_EQ(g_com[0].kind, Kind::Invalidate);
      EXPECT_EQ(g_com[0].id, signal);
    }
  }

  // One group invalidation: the group signals to be invalidated, in order, and the group whose
  // send follows them.
  struct GroupInvalidation {
    Std_ReturnType (*invalidate)();
    std::vector<int> ids;
    int group;
  };
  const GroupInvalidation groups[] = {
      {Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData, {45, 46, 47, 48, 49, 50, 51, 52}, 18},
      {Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData, {0, 1}, 0},
  };
  for (const GroupInvalidation& g : groups) {
    // Only the first half of each pair is used. The result does not follow Com here: even when the
    // group send answers 0x80, the service returns RTE_E_OK.
    for (const auto& answer : kAnswers) {
      g_com.clear();
      g_comAnswer = answer.first;
      EXPECT_EQ(g.invalidate(), RTE_E_OK) << "group " << g.group << ", Com answered " << int(answer.first);
      // Invalidating the shadow signals does not transmit anything by itself, so a group send has
      // to follow them. Group 0 with its two signals makes three calls.
      ASSERT_EQ(g_com.size(), g.ids.size() + 1u);
      for (std::size_t k = 0; k < g.ids.size(); ++k) {
        EXPECT_EQ(g_com[k].kind, Kind::InvalidateShadow);
        EXPECT_EQ(g_com[k].id, g.ids[k]);
      }
      EXPECT_EQ(g_com.back().kind, Kind::SendGroup);
      EXPECT_EQ(g_com.back().id, g.group);
    }
  }
}

// The protected record goes to Com only through the adapter's send chain:
// the write stores it and starts the adapter, and calls nothing in Com.
TEST_F(RtePortsTest, ProtectedRecordIsOnlyStoredForItsAdapter) {
  using Rec = REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl;
  // The activation counter of the adapter's runnable. The write has to set it, or the adapter
  // would not be started for the stored record.
  auto& flag = Rte_ActCount_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2;
  uint8 seed = 3;
  for (const auto& [answer, result] : kAnswers) {
    SCOPED_TRACE(int(answer));
    Rec rec;
    Fill(rec, seed);
    // Only the members carry data; the padding stays zero on both sides.
    for (std::size_t i = 4; i < 8; ++i) reinterpret_cast<uint8*>(&rec)[i] = 0;
    // After the two loops the pattern remains in bytes 0 to 3 and 8 to 17. These offsets follow
    // the record's present layout and have to be adapted when a member is added or resized.
    for (std::size_t i = 18; i < sizeof rec; ++i) reinterpret_cast<uint8*>(&rec)[i] = 0;
    seed = static_cast<uint8>(seed + 41u);
    // Cleared for each pass, so the 1 expected below comes from this write and not from the one
    // before.
    flag = 0;
    g_com.clear();
    g_comAnswer = answer;  // whatever Com would answer, it is not asked
    EXPECT_EQ(Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2(&rec), RTE_E_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(g_com.empty()) << g_com.size() << " calls into Com";

    // Reads back through the adapter's own read service, which shows that writer and adapter use
    // the same buffer.
    Rec out{};
    EXPECT_EQ(Rte_Read_kvo_ComXfAdp_RP_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2(&out),
              RTE_E_OK);
    EXPECT_EQ(std::memcmp(&out, &rec, sizeof rec), 0);
  }
}

// One intra-ECU record: written, its reader's flag set, read back. `used` is
// the record's size without trailing padding.
template <typename R>
void ExpectRoundTrip(Std_ReturnType (*write)(const R*), Std_ReturnType (*read)(R*), Rte_REActCounterType& flag,
                     std::size_t used, uint8 seed) {
  // Bytes from used onwards are zero in the input and left out of the comparison, since a copy
  // made member by member need not carry trailing padding.
  R in;
  Fill(in, seed, used);
  // Reset first, so that the 1 checked after the write can only come from that write.
  flag = 0;
  EXPECT_EQ(write(&in), RTE_E_OK);
  EXPECT_EQ(flag, 1) << "receiving runnable not triggered";
  R out;
  // The output starts with a value of its own, so a read that returned RTE_E_OK without copying
  // would not pass by chance.
  std::memset(&out, 0xEE, sizeof out);
  EXPECT_EQ(read(&out), RTE_E_OK);
  EXPECT_EQ(BytesOf(&out, used), BytesOf(&in, used));
}

TEST_F(RtePortsTest, IntraEcuRecordsReachTheirReaderAndTriggerIt) {
  constexpr std::size_t kProf6 = sizeof(REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf);
  // The record's size up to and including its CRC, taken as its last member and one byte long.
  // Unlike sizeof, this leaves out any padding behind it.
  constexpr std::size_t kUc2 = offsetof(REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o, CRC_ExtLgt_Lmp_On_Rq_Pr2) + 1u;
  // Two rounds with different contents, so the second cannot be satisfied by what the first left
  // in the buffers. With seed 200 the pattern wraps: byte 7 is 250 and byte 8 is 1.
  for (uint8 seed : {uint8{5}, uint8{200}}) {
    {
      SCOPED_TRACE("profile 6 element to the SOME/IP adapter");
      ExpectRoundTrip(Rte_Write_SWC_End2End_Prof6_P_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
                      Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
                      Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd, kProf6,
                      seed);
    }
    {
      SCOPED_TRACE("serialised element to the SOME/IP adapter");
      ExpectRoundTrip(Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
                      Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
                      Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd, kUc2,
                      seed);
    }
    {
      SCOPED_TRACE("received serialised element to its component");
      ExpectRoundTrip(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,
                      Rte_Read_SWC_SomeIP_SR_Srlzd_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,
                      Rte_ActCount_CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd, kUc2, seed);
    }
    {
      SCOPED_TRACE("received profile 6 element to its component");
      ExpectRoundTrip(Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,
                      Rte_Read_SWC_End2End_Prof6_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,
                      Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6, kProf6, seed);
    }
  }
  EXPECT_TRUE(g_com.empty()) << "intra-ECU records do not reach Com";
}

TEST_F(RtePortsTest, UnconnectedPortsKeepWritesAndReadZerosAsUnconnected) {
  SBTLwiRte_LinTp_Client_au8_size_8 tp;
  Fill(tp, 9);
  // A write to an unconnected port reports success and keeps the value in the sent-value copy,
  // although no receiver exists.
  EXPECT_EQ(Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTpData_Tx_Sig_0_LinTpData(tp), RTE_E_OK);
  EXPECT_EQ(BytesOf(Rte_Ms_000037_LinTpData, sizeof tp), BytesOf(tp, sizeof tp));
  SBTLwiRte_Lin_Client_au8_size_8 diag;
  Fill(diag, 17);
  EXPECT_EQ(Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic(diag), RTE_E_OK);
  EXPECT_EQ(BytesOf(Rte_Ms_000038_Lindata_Diagnostic, sizeof diag), BytesOf(diag, sizeof diag));

  // Reads: the caller's buffer is overwritten with zeros, 134 returned; the
  // LIN-transport read copies under the all-interrupts lock.
  const std::vector<uint8> zeros(8, 0);
  int lockedCopies = 0;
  // Counts the resumes of all interrupts. The count is checked directly after the LIN-transport
  // read, before the second read could add to it.
  g_onResumeAll = [&] { ++lockedCopies; };
  // Filled with 0xAA first, so the zeros expected below must have been written by the read.
  std::memset(tp, 0xAA, sizeof tp);
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_LinTp_Client_RP_LinTpData_Rx_Sig_0_LinTpData(tp), RTE_E_UNCONNECTED);
  EXPECT_EQ(BytesOf(tp, sizeof tp), zeros);
  EXPECT_EQ(lockedCopies, 1);
  // The second port gets the same preparation; its read has to clear the buffer too, but no lock
  // is demanded of it.
  std::memset(diag, 0xAA, sizeof diag);
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_Lin_Client_RP_LinData_DiagResponse_Lindata_Diagnostic(diag), RTE_E_UNCONNECTED);
  EXPECT_EQ(BytesOf(diag, sizeof diag), zeros);
  EXPECT_TRUE(g_com.empty());
}

// One inter-runnable variable with its write and read services, reduced to byte pointers so that
// arrays and scalars can share one loop.
struct IrvCase {
  const char* name;
  const void* variable;
  // The size the compiler gives the RTE's variable, compared with the size written in the table. A
  // variable declared too wide or too narrow fails here before any copying is judged.
  std::size_t variableSize;
  std::size_t size;  // the size the client's data type gives
  std::function<Std_ReturnType(const uint8*)> write;
  std::function<Std_ReturnType(uint8*)> read;
};

// For services that take a pointer to elements. The variable has its own type V, because an array
// and a pointer to its elements cannot be deduced as one type.
template <typename V, typename E>
IrvCase Irv(const char* name, Std_ReturnType (*write)(const E*), Std_ReturnType (*read)(E*), const V& variable,
            std::size_t size) {
  return {name, &variable, sizeof(V), size,
          [write](const uint8* in) { return write(reinterpret_cast<const E*>(in)); },
          [read](uint8* out) { return read(reinterpret_cast<E*>(out)); }};
}

// For a scalar whose write service takes it by value, while the read still fills a pointer.
template <typename V>
IrvCase Irv(const char* name, Std_ReturnType (*write)(V), Std_ReturnType (*read)(V*), const V& variable,
            std::size_t size) {
  return {name, &variable, sizeof(V), size,
          [write](const uint8* in) {
            V value;
            // The value has to be put together from the raw bytes first. Copying them avoids
            // reading the byte buffer through a pointer of another type.
            std::memcpy(&value, in, sizeof value);
            return write(value);
          },
          [read](uint8* out) { return read(reinterpret_cast<V*>(out)); }};
}

// Builds the names of the two services and of the variable. The runnable is part of the service
// names but not of the variable's, since the variable belongs to the component.
#define IRV(comp, runnable, var, size) \
  Irv(#var, Rte_IrvWrite_##comp##_##runnable##_##var, Rte_IrvRead_##comp##_##runnable##_##var, Rte_Irv_##comp##_##var, size)
#define CAN_IRV(var, size) IRV(kvo_SBTLwiRte_Can_Client, RE_kvo_SBTLwiRte_Can_Client_Support, var, size)

TEST_F(RtePortsTest, InterRunnableVariablesCopyExactlyTheirSize) {
  const IrvCase cases[] = {
      CAN_IRV(EIRV_Can_Client_CanData_Tx_SG_0, 8),
      CAN_IRV(EIRV_Can_Client_CanData_Tx_SG_1, 8),
      CAN_IRV(EIRV_Can_Client_CanData_Tx_SG_2, 8),
      CAN_IRV(EIRV_Can_Client_CanData_Tx_SG_3, 12),
      CAN_IRV(EIRV_Can_Client_CanData_Tx_SG_4, 8),
      CAN_IRV(EIRV_Can_Client_Tx_BusIndependent_SG0_Direct, 2),
      CAN_IRV(EIRV_Can_Client_Tx_BusIndependent_SG0_Periodic, 2),
      CAN_IRV(EIRV_Can_Client_Tx_BusIndependent_SG0_TMS_Periodic, 2),
      CAN_IRV(EIRV_Can_Client_Tx_BusIndependent_SG0_TxNotification, 2),
      CAN_IRV(EIRV_Can_Client_Tx_TimeBase_SG_0, 2),
      IRV(kvo_SBTLwiRte_LinTp_Client, RE_kvo_SBTLwiRte_LinTp_Client_Support, EIRV_LinTp_Client_Status, 1),
  };
  // The number of marker bytes checked behind each result.
  constexpr std::size_t kGuard = 4;
  for (const IrvCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.variableSize, c.size);
    // The source is a heap block only `size` bytes long, so that a wider
    // copy would read past it (caught under the sanitizers).
    std::vector<uint8> in(c.size);
    // The pattern starts at 0x31 and steps by 3. The longest variable, 12 bytes, ends at 0x52, so
    // no data byte equals the 0xEE of the guard.
    for (std::size_t i = 0; i < c.size; ++i) in[i] = static_cast<uint8>(0x31 + 3 * i);
    EXPECT_EQ(c.write(in.data()), RTE_E_OK);
    EXPECT_EQ(BytesOf(c.variable, c.size), in);

    // Room for the largest size in the table, 12 bytes, plus the guard. The alignment is needed
    // because the read services store through pointers to wider elements.
    alignas(8) uint8 out[16 + kGuard];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(c.read(out), RTE_E_OK);
    EXPECT_EQ(BytesOf(out, c.size), in);
    // The guard starts directly behind the variable's own size, so even one byte too many is
    // noticed: for a variable of 2 bytes the markers are at 2 to 5.
    EXPECT_EQ(BytesOf(out + c.size, kGuard), std::vector<uint8>(kGuard, 0xEE)) << "read wider than the variable";
  }
}

// Every activation flag of the RTE, to see that a write triggers its own
// receiver and no other.
std::vector<Rte_REActCounterType*> AllFlags() {
  std::vector<Rte_REActCounterType*> flags;
// The RTE's own list supplies the names, so a runnable added there is included in the checks
// without a change here.
#define FLAG(name) flags.push_back(&Rte_ActCount_##name);
  RTE_RE_CONTAINERS(FLAG)
#undef FLAG
  return flags;
}

// Returns the addresses of the counters that are not zero. Comparing the result with a list of one
// flag checks both that this flag is set and that all others are not.
std::vector<Rte_REActCounterType*> SetFlags() {
  std::vector<Rte_REActCounterType*> set;
  for (Rte_REActCounterType* f : AllFlags()) {
    if (*f != 0) set.push_back(f);
  }
  return set;
}

// The counters are globals that the fixture does not reset, so a test that looks at all of them
// has to clear them before and tidy up after itself.
void ClearFlags() {
  for (Rte_REActCounterType* f : AllFlags()) *f = 0;
}

// The two flag macros differ only in the DfrdSwcReqst or ImdtSwcReqst part of the name, so the
// choice in a row states which kind of runnable the request has to start.
#define DFRD(name) &Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_##name
#define IMDT(name) &Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_##name
// W and R only shorten the long service names of the table below. They are undefined again after
// the test, since such short macro names would replace unrelated identifiers.
#define W(port) Rte_Write_kvo_SBTLwiRte_##port
#define R(port) Rte_Read_BswM_RP_BswMModeRequestPort_SBTLwiRte_##port

TEST_F(RtePortsTest, ModeRequestsReachTheManagersReadAndTriggerItsRequestRunnable) {
  // A request's writer on the client's side, the manager's read of it, and the one activation
  // counter that the write has to set.
  struct Case {
    Std_ReturnType (*write)(uint8);
    Std_ReturnType (*read)(uint8*);
    Rte_REActCounterType* flag;
  };
  const Case cases[] = {
      {W(BswM_Client_PP_BswM_Can_CommunicationAllowed_AllowCommunication),
       R(Can_CommunicationAllowed_AllowCommunication), DFRD(Can_CommunicationAllowed)},
      {W(BswM_Client_PP_BswM_DeadlineMonitoring_DIS_DeadlineMonitoring),
       R(Deadline_Monitoring_Disable_DeadlineMonitoring), DFRD(Deadline_Monitoring_Disable)},
      {W(BswM_Client_PP_BswM_DeadlineMonitoring_EN_DeadlineMonitoring),
       R(Deadline_Monitoring_Enable_DeadlineMonitoring), DFRD(Deadline_Monitoring_Enable)},
      {W(BswM_Client_PP_BswM_TriggerEcuMShutdown_TriggerEcuMShutdown),
       R(EcuM_Mode_PrepareShutdown_TriggerEcuMShutdown), IMDT(EcuM_Mode_PrepareShutdown)},
      {W(DoIP_Client_PP_Eth_Client_BswM_DoIP_Eth_CommunicationAllowed_AllowCommunication),
       R(DoIP_Eth_CommunicationAllowed_AllowCommunication), DFRD(DoIP_Eth_CommunicationAllowed)},
      {W(Eth_Client_PP_Eth_Client_BswM_Eth_CommunicationAllowed_AllowCommunication),
       R(Eth_CommunicationAllowed_AllowCommunication), DFRD(Eth_CommunicationAllowed)},
      {W(Fr_Client_PP_BswM_Fr_CommunicationAllowed_AllowCommunication), R(Fr_CommunicationAllowed_AllowCommunication),
       DFRD(Fr_CommunicationAllowed)},
      {W(Fr_Client_PP_BswM_Fr_PduGroupSwitch_PduGroupSwitch), R(Fr_PduGroupSwitch_PduGroupSwitch),
       DFRD(Fr_PduGroupSwitch)},
      {W(LinTp_Client_PP_BswM_LinTp_CommunicationAllowed_AllowCommunication),
       R(LinTp_CommunicationAllowed_AllowCommunication), IMDT(LinTp_CommunicationAllowed)},
      {W(LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF),
       R(LinSM_ScheduleTable_MRF_LinSM_SchedTable_MRF), IMDT(LinSM_ScheduleTable_MRF)},
      {W(LinTp_Client_PP_BswM_Switch_LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF),
       R(LinSM_ScheduleTable_SRF_LinSM_SchedTable_SRF), IMDT(LinSM_ScheduleTable_SRF)},
      {W(Lin_Client_PP_BswM_Lin_CommunicationAllowed_AllowCommunication), R(Lin_CommunicationAllowed_AllowCommunication),
       IMDT(Lin_CommunicationAllowed)},
      {W(Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_0_LinSM_SchedTable_0), R(LinSM_ScheduleTable_0_LinSM_SchedTable_0),
       IMDT(LinSM_ScheduleTable_0)},
      {W(Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic),
       R(LinSM_ScheduleTable_DiagRequest_LinSM_Diagnostic), IMDT(LinSM_ScheduleTable_DiagRequest)},
      {W(Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic),
       R(LinSM_ScheduleTable_DiagResponse_LinSM_Diagnostic), IMDT(LinSM_ScheduleTable_DiagResponse)},
      {W(Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Gateway_0_LinSM_ScheduleTable_Gateway_0),
       R(LinSM_ScheduleTable_Gateway_LinSM_ScheduleTable_Gateway_0), DFRD(LinSM_ScheduleTable_Gateway)},
      {W(Lin_Client_PP_BswM_Switch_LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic),
       R(LinSM_ScheduleTable_Sporadic_LinSM_SchedTable_Sporadic), IMDT(LinSM_ScheduleTable_Sporadic)},
      {W(SD_Client_PP_SD_Client_BswM_Eth_CommunicationAllowed_AllowCommunication),
       R(SD_CommunicationAllowed_AllowCommunication), DFRD(SD_CommunicationAllowed)},
  };
  // Each request gets a value of its own; every manager's read then sees only
  // its own request.
  ClearFlags();
  // The 18 rows write 0x10 to 0x21, one value each.
  uint8 value = 0x10;
  for (const Case& c : cases) {
    // Cleared before each write, as the check below accepts no flag left by an earlier row.
    ClearFlags();
    EXPECT_EQ(c.write(value++), RTE_E_OK);
    EXPECT_EQ(SetFlags(), std::vector<Rte_REActCounterType*>{c.flag}) << "request " << int(value - 1);
  }
  // The reads come only after all the writes. If the first two requests shared a buffer, the first
  // read would return 0x11 and not 0x10, which a read straight after each write could not reveal.
  value = 0x10;
  for (const Case& c : cases) {
    uint8 got = 0;
    EXPECT_EQ(c.read(&got), RTE_E_OK);
    EXPECT_EQ(got, value++);
  }
  ClearFlags();
  EXPECT_TRUE(g_com.empty());
}

#undef DFRD
#undef IMDT
#undef W
#undef R

TEST_F(RtePortsTest, TesterRequestsAndResponsesTriggerTheOtherSide) {
  ClearFlags();
  SBTLwiRte_PocketDataType request, response, got;
  // The two seeds give different contents, so a request and a response that landed in the same
  // buffer would be told apart.
  Fill(request, 1);
  Fill(response, 100);
  EXPECT_EQ(Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(request), RTE_E_OK);
  // The request may start the test engine's runnable and nothing else.
  EXPECT_EQ(SetFlags(), std::vector<Rte_REActCounterType*>{
                            &Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req});
  EXPECT_EQ(Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(response), RTE_E_OK);
  // Only this one counter is checked, because the flag of the request is still set from above.
  EXPECT_EQ(Rte_ActCount_CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp, 1);
  // Read after both writes, which shows that the response did not overwrite the request.
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(got), RTE_E_OK);
  EXPECT_EQ(BytesOf(got, 16), BytesOf(request, 16));
  EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(got), RTE_E_OK);
  EXPECT_EQ(BytesOf(got, 16), BytesOf(response, 16));
  ClearFlags();
}

// The clients share one response buffer: the last writer's response stays.
TEST_F(RtePortsTest, ResponseWritersShareTheOneBufferUnderTheOsLock) {
  Std_ReturnType (*const writers[])(const uint8*) = {
      Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Can_Client_PP_Can_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_ComM_Client_PP_ComM_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Dcm_Client_PP_Dcm_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Dem_Client_PP_Dem_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Dlt_Client_PP_Dlt_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_DoIP_Client_PP_DoIP_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_EcuM_Client_PP_EcuM_Client_User_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Eth_Client_PP_Eth_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_FiM_Client_PP_FiM_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Fr_Client_PP_Fr_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_GTS_Slave_Client_PP_GTS_Slave_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_IpduM_Client_PP_IpduM_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTp_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_Lin_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_NvM_Client_PP_NvM_Client_Resp_User_Resp,
      Rte_Write_kvo_SBTLwiRte_SD_Client_PP_SD_Client_Resp_User_Resp,
  };
  ClearFlags();
  uint8 seed = 0;
  // All 17 writers go to the same buffer. The seeds run from 11 to 187 in steps of 11, so what one
  // client wrote never matches the response of the next.
  for (auto write : writers) {
    SBTLwiRte_PocketDataType response, got;
    Fill(response, seed += 11);
    int lockedCopies = 0;
    // Looks into the shared buffer each time OS interrupts are resumed. A copy made after the lock
    // was released would leave the count at 0.
    g_onResumeOs = [&] { lockedCopies += BytesOf(Rte_Rx_000043_User_Resp, 16) == BytesOf(response, 16); };
    EXPECT_EQ(write(response), RTE_E_OK);
    // Removed before the read below, which could otherwise add to the count, and before the locals
    // it refers to go out of scope.
    g_onResumeOs = nullptr;
    EXPECT_EQ(lockedCopies, 1) << "response " << int(seed);
    // There is one reader for all the clients, so after every write it has to return that writer's
    // response.
    EXPECT_EQ(Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(got), RTE_E_OK);
    EXPECT_EQ(BytesOf(got, 16), BytesOf(response, 16));
  }
  EXPECT_TRUE(SetFlags().empty()) << "a response triggers nothing";
}

// One locked read with the RTE buffer it should copy. Buffer and status point to the RTE's
// globals, so the test can fill them as a reception would.
struct ReadCase {
  const char* name;
  std::function<Std_ReturnType(void*)> read;
  void* buffer;
  std::size_t size;
  // Null for a read without a status byte of its own; such a read is expected to return RTE_E_OK.
  Std_ReturnType* status;
};

// Hides the parameter type behind a void pointer, so reads of arrays, structs and floating-point
// values fit in one table.
template <typename P>
ReadCase Read(const char* name, Std_ReturnType (*read)(P*), void* buffer, std::size_t size, Std_ReturnType* status) {
  return {name, [read](void* out) { return read(static_cast<P*>(out)); }, buffer, size, status};
}

// One buffer name supplies both the address and the size, so the two cannot disagree within a row.
#define CAN_READ(port, buffer, status) \
  Read(#port, Rte_Read_kvo_SBTLwiRte_Can_Client_RP_##port, &Rte_Rx_##buffer, sizeof(Rte_Rx_##buffer), status)
#define ST(buffer) &Rte_Rx_##buffer##_status

// The CAN client's reads and the records Com writes under the all-interrupts
// lock: each copies its own buffer, in full and no more, and returns its own
// status byte.
TEST_F(RtePortsTest, LockedReadsCopyTheirOwnBufferAndStatus) {
  const ReadCase cases[] = {
      CAN_READ(CanData_Rx_Invalidate_Sig_0_CanData, 000020_CanData, ST(000020_CanData)),
      CAN_READ(CanData_Rx_Invalidate_Sig_1_CanData, 000021_CanData, ST(000021_CanData)),
      CAN_READ(CanData_Rx_SG_0_CanData, 000002_CanData, ST(000002_CanData)),
      CAN_READ(CanData_Rx_SG_1_CanData, 000003_CanData, ST(000003_CanData)),
      CAN_READ(CanData_Rx_SG_2_CanData, 000004_CanData, ST(000004_CanData)),
      CAN_READ(CanData_Rx_SG_3_CanData, 000005_CanData, ST(000005_CanData)),
      CAN_READ(CanData_Rx_SG_4_CanData, 000006_CanData, ST(000006_CanData)),
      CAN_READ(CanData_Rx_SG_Invalidate_0_CanData, 000000_CanData, ST(000000_CanData)),
      CAN_READ(CanData_Rx_SG_Invalidate_1_CanData, 000001_CanData, ST(000001_CanData)),
      CAN_READ(CanData_Rx_TimeBase_SG_0_CanData, 000007_CanData, ST(000007_CanData)),
      CAN_READ(CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32, 000017_CanData_Rx_Init_Sig_float32, nullptr),
      CAN_READ(CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64, 000018_CanData_Rx_Init_Sig_float64, nullptr),
      Read("EthData_Rx_SG_0", Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData, &Rte_Rx_000008_EthData,
           sizeof(Rte_Rx_000008_EthData), nullptr),
      Read("SomeIP_Data_Rx_SG_0", Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data,
           &Rte_Rx_000009_SomeIP_Data, sizeof(Rte_Rx_000009_SomeIP_Data), nullptr),
  };
  const Std_ReturnType statuses[] = {0, 1, 64, 65};
  // Every buffer and status gets a pattern of its own first.
  uint8 seed = 0;
  // All buffers are filled before the first read. Filling and reading one row at a time would not
  // show a read that uses another row's buffer.
  for (const ReadCase& c : cases) {
    auto* bytes = static_cast<uint8*>(c.buffer);
    for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<uint8>(seed + 5u * i + 1u);
    seed = static_cast<uint8>(seed + 37u);
    // The seed has already moved on by 37, so the index goes 1, 2, 3, 0: the first four rows get
    // 1, 64, 65 and 0. Neighbouring rows differ, and a read that returned its neighbour's status
    // would fail.
    if (c.status != nullptr) *c.status = statuses[seed % 4u];
  }
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr std::size_t kGuard = 4;
    // Has to hold the largest buffer of the table plus the guard, aligned for the widest element
    // that a read stores.
    alignas(8) uint8 out[32 + kGuard];
    std::memset(out, 0xEE, sizeof out);
    // The counter keeps running over the rows, so only its increase during this call counts. It
    // has to be exactly 1: a copy split over two locked sections could mix old and new data.
    const int before = rte_test::g_allLockCount;
    EXPECT_EQ(c.read(out), c.status != nullptr ? *c.status : RTE_E_OK);
    EXPECT_EQ(rte_test::g_allLockCount - before, 1) << "copied under the all-interrupts lock";
    EXPECT_EQ(BytesOf(out, c.size), BytesOf(c.buffer, c.size));
    EXPECT_EQ(BytesOf(out + c.size, kGuard), std::vector<uint8>(kGuard, 0xEE)) << "read wider than the buffer";
  }
  // The fixture does not save these globals, so the patterns and statuses are set to zero here and
  // do not leak into later tests.
  for (const ReadCase& c : cases) {
    std::memset(c.buffer, 0, c.size);
    if (c.status != nullptr) *c.status = 0;
  }
}

#undef CAN_READ
#undef ST

}  // namespace
