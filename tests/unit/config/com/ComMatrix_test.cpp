// Checks of the communication matrix (config/com/ComMatrix.def): the table
// sizes and id ranges, the bit layout of every I-PDU, the buffer sizes that
// follow from it, the I-PDU group membership, the configuration statistics
// the Com module's behaviour rests on, the types the signal adaptation layer
// receives its signals in, and the ids, lengths and handles the router and
// the CAN interface tables hold for the same I-PDUs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "ComMatrix.h"
#include "Com_Cbk.h"
#include "ComScl_Appl_Data.h"

#if VECU_HAVE_ROUTER_CFG
#include "CanIf_Cfg.h"
#include "PduR_Cfg.h"
#endif

namespace {

using namespace com_matrix;

// The array length is deduced from the reference at compile time, so passing a plain pointer does
// not compile. The result is a std::size_t, which is why the expected counts carry a u suffix.
template <typename T, std::size_t N>
constexpr std::size_t count(const T (&)[N]) { return N; }

// Offset of the Tx I-PDUs in the combined numbering that the I-PDU group references use: Rx ids
// keep their value and Tx ids follow them, so Tx I-PDU 33 is number 163.
constexpr int kNumRx = 130;
// Type codes held in the low four bits of the General or fields column. For these two codes
// bitSize counts bytes, not bits, and every use of bitSize has to tell them apart first.
constexpr unsigned kCodeArray = 8, kCodeDyn = 10;

// The callback columns hold text, so a missing callback is the string "NULL_PTR" and not a null
// pointer. The argument must point to a string, because std::string cannot be built from a null
// pointer.
bool isNull(const char* s) { return std::string(s) == "NULL_PTR"; }

// Bits a field occupies in its I-PDU (little-endian continues upwards, big-endian
// into the next lower byte; byte arrays cover whole bytes).
std::vector<unsigned> bitsOf(unsigned pos, unsigned size, unsigned code, bool bigEndian) {
  std::vector<unsigned> out;
  // Byte arrays start on the byte that contains pos and their size is a byte count: pos 16 with
  // size 3 covers bits 16 to 39.
  if (code == kCodeArray || code == kCodeDyn) {
    for (unsigned b = pos / 8 * 8; b < (pos / 8 + size) * 8; ++b) out.push_back(b);
    return out;
  }
  if (!bigEndian) {
    for (unsigned i = 0; i < size; ++i) out.push_back(pos + i);
    return out;
  }
  // For a big-endian field pos is the least significant bit. The bits up to the top of that byte
  // are taken first, then the next lower byte from its bit 0 upwards. With pos 20 and size 8 this
  // gives bits 20 to 23 of byte 2, then bits 8 to 11 of byte 1.
  int byte = static_cast<int>(pos / 8);
  unsigned s = pos % 8, left = size;
  for (unsigned b = s; b < 8 && left > 0; ++b, --left) out.push_back(static_cast<unsigned>(byte) * 8 + b);
  while (left > 0) {
    --byte;
    // The byte index is signed so that stepping below byte 0 can be noticed here. The empty result
    // is the failure signal that expectLayout asserts on; bits already collected are dropped.
    if (byte < 0) return {};  // runs off the front of the I-PDU
    for (unsigned b = 0; b < 8 && left > 0; ++b, --left) out.push_back(static_cast<unsigned>(byte) * 8 + b);
  }
  return out;
}

// One occupied stretch of an I-PDU. Update bits get an entry of their own, named after the signal
// or group with ".ub" appended, and the callout table looks them up by that name. The dynamic flag
// marks fields whose maximum length may exceed the configured Size.
struct Field {
  std::string name;
  std::vector<unsigned> bits;
  bool dynamic;
};

// Every field of each I-PDU: signals, group signals and update bits (an update
// bit may be shared by the groups that name the same bit).
std::map<int, std::vector<Field>> txFields() {
  std::map<int, std::vector<Field>> f;
  for (const auto& s : kTxSignals) {
    // The General column packs the type code in bits 0 to 3, the big-endian flag in bit 4 and the
    // update-bit flag in bit 5. A value of 0x32 therefore means type 2, big-endian, with an update
    // bit.
    f[s.ipdu].push_back({s.name, bitsOf(s.bitPos, s.bitSize, s.general & 15u, (s.general >> 4) & 1u), (s.general & 15u) == kCodeDyn});
    if ((s.general >> 5) & 1u) f[s.ipdu].push_back({std::string(s.name) + ".ub", {s.updateBit}, false});
  }
  // Remembers which update bits were already entered per I-PDU. Without it, two groups sharing a
  // bit would be reported as an overlap by expectLayout. The shared bit carries the name of the
  // first group in table order.
  std::set<std::pair<int, unsigned>> ub;
  for (const auto& g : kTxSigGroups) {
    if (((g.fields >> 5) & 1u) && ub.insert({g.ipdu, g.updateBit}).second)
      f[g.ipdu].push_back({std::string(g.name) + ".ub", {g.updateBit}, false});
  }
  for (const auto& s : kTxGroupSignals) {
    // A group signal row names only its group, so the I-PDU is found through the group row. Its
    // bitPos is used unchanged, that is, counted from the start of the I-PDU and not from the
    // start of the group.
    const int ipdu = kTxSigGroups[s.group].ipdu;
    f[ipdu].push_back({s.name, bitsOf(s.bitPos, s.bitSize, s.fields & 15u, (s.fields >> 4) & 1u), false});
  }
  return f;
}

// Reception counterpart of txFields with the same field names and the same handling of shared
// bits. The flag positions differ for groups: the update-bit flag is bit 4 of an Rx group's fields
// but bit 5 of a Tx group's.
std::map<int, std::vector<Field>> rxFields() {
  std::map<int, std::vector<Field>> f;
  for (const auto& s : kRxSignals) {
    f[s.ipdu].push_back({s.name, bitsOf(s.bitPos, s.bitSize, s.general & 15u, (s.general >> 4) & 1u), (s.general & 15u) == kCodeDyn});
    if ((s.general >> 5) & 1u) f[s.ipdu].push_back({std::string(s.name) + ".ub", {s.updateBit}, false});
  }
  std::set<std::pair<int, unsigned>> ub;
  for (const auto& g : kRxSigGroups) {
    if (((g.fields >> 4) & 1u) && ub.insert({g.ipdu, g.updateBit}).second)
      f[g.ipdu].push_back({std::string(g.name) + ".ub", {g.updateBit}, false});
  }
  for (const auto& s : kRxGroupSignals) {
    const int ipdu = kRxSigGroups[s.group].ipdu;
    f[ipdu].push_back({s.name, bitsOf(s.bitPos, s.bitSize, s.fields & 15u, (s.fields >> 4) & 1u), false});
  }
  return f;
}

// Walks the fields of each I-PDU and records the first owner of every bit, so a second claim on a
// bit is an overlap. sizeOf maps an I-PDU id to its length in bytes. The ASSERT leaves only this
// helper, so the calling test goes on with its next direction.
void expectLayout(const std::map<int, std::vector<Field>>& fields, auto sizeOf, const char* dir) {
  for (const auto& [ipdu, list] : fields) {
    std::map<unsigned, std::string> owner;
    const unsigned nbits = sizeOf(ipdu) * 8u;
    for (const auto& fld : list) {
      ASSERT_FALSE(fld.bits.empty()) << dir << " " << fld.name << " runs off its I-PDU";
      for (unsigned b : fld.bits) {
        // Only the upper bound is waived for dynamic fields; they still take part in the overlap
        // check below.
        if (!fld.dynamic) { EXPECT_LT(b, nbits) << dir << " I-PDU " << ipdu << ": " << fld.name << " beyond Size"; }
        // emplace leaves an existing entry alone, so on a clash the iterator points to the earlier
        // owner and the message can name both fields.
        auto [it, fresh] = owner.emplace(b, fld.name);
        EXPECT_TRUE(fresh) << dir << " I-PDU " << ipdu << ": bit " << b << " of " << fld.name << " also in " << it->second;
      }
    }
  }
}

// The other tests use ids directly as subscripts, and some size their vectors with these counts. A
// change in the number of rows therefore has to be followed up there as well as here.
TEST(ComMatrix, TablesHaveTheConfiguredSizesAndIdsEqualIndices) {
  EXPECT_EQ(count(kTxIpdus), 106u);
  EXPECT_EQ(count(kRxIpdus), 130u);
  EXPECT_EQ(count(kTxSignals), 258u);
  EXPECT_EQ(count(kRxSignals), 282u);
  EXPECT_EQ(count(kTxSigGroups), 36u);
  EXPECT_EQ(count(kRxSigGroups), 34u);
  EXPECT_EQ(count(kTxGroupSignals), 119u);
  EXPECT_EQ(count(kRxGroupSignals), 139u);
  EXPECT_EQ(count(kIpduGroups), 71u);
  EXPECT_EQ(count(kIpduGroupRefs), 224u);
  // True when the ids run 0, 1, 2 and so on in row order. A gap, a duplicate or two swapped rows
  // make it return false.
  auto dense = [](const auto& table) {
    int i = 0;
    for (const auto& r : table) {
      if (r.id != i++) return false;
    }
    return true;
  };
  EXPECT_TRUE(dense(kTxIpdus) && dense(kRxIpdus) && dense(kTxSignals) && dense(kRxSignals));
  EXPECT_TRUE(dense(kTxSigGroups) && dense(kRxSigGroups) && dense(kTxGroupSignals) && dense(kRxGroupSignals));
  // Names must be unique within a direction only. The prefixes T and R keep the two directions
  // apart, so a Tx and an Rx I-PDU may share a name.
  std::set<std::string> names;
  for (const auto& p : kTxIpdus) EXPECT_TRUE(names.insert(std::string("T") + p.name).second) << p.name;
  for (const auto& p : kRxIpdus) EXPECT_TRUE(names.insert(std::string("R") + p.name).second) << p.name;
}

// Signals of one I-PDU are consecutive rows starting at its first index, and
// so are its signal groups and each group's group signals.
TEST(ComMatrix, SlicesOfEveryI_PduAndGroupMatchTheRowsThatReferToThem) {
  // Forward direction: every row inside a slice must point back to the I-PDU that owns the slice.
  for (const auto& p : kTxIpdus) {
    for (unsigned i = 0; i < p.numSig; ++i) EXPECT_EQ(kTxSignals[p.firstSig + i].ipdu, p.id) << p.name;
    for (unsigned i = 0; i < p.numSigGrp; ++i) EXPECT_EQ(kTxSigGroups[p.firstSigGrp + i].ipdu, p.id) << p.name;
  }
  for (const auto& p : kRxIpdus) {
    for (unsigned i = 0; i < p.numSig; ++i) EXPECT_EQ(kRxSignals[p.firstSig + i].ipdu, p.id) << p.name;
    for (unsigned i = 0; i < p.numSigGrp; ++i) EXPECT_EQ(kRxSigGroups[p.firstSigGrp + i].ipdu, p.id) << p.name;
  }
  // Reverse direction: the rows naming each I-PDU are counted and compared with its slice length.
  // An I-PDU with numSig 2 but three signal rows naming it passes the loops above and fails only
  // on this count.
  std::vector<unsigned> txSig(106), rxSig(130), txGrp(106), rxGrp(130);
  for (const auto& s : kTxSignals) ++txSig[s.ipdu];
  for (const auto& s : kRxSignals) ++rxSig[s.ipdu];
  for (const auto& g : kTxSigGroups) {
    ++txGrp[g.ipdu];
    for (unsigned i = 0; i < g.numGrpSig; ++i) EXPECT_EQ(kTxGroupSignals[g.firstGrpSig + i].group, g.id) << g.name;
  }
  for (const auto& g : kRxSigGroups) {
    ++rxGrp[g.ipdu];
    for (unsigned i = 0; i < g.numGrpSig; ++i) EXPECT_EQ(kRxGroupSignals[g.firstGrpSig + i].group, g.id) << g.name;
  }
  for (const auto& p : kTxIpdus) EXPECT_TRUE(txSig[p.id] == p.numSig && txGrp[p.id] == p.numSigGrp) << p.name;
  for (const auto& p : kRxIpdus) EXPECT_TRUE(rxSig[p.id] == p.numSig && rxGrp[p.id] == p.numSigGrp) << p.name;
  // The same reverse count for group signals. The comparison yields 0 or 1, so n ends as the
  // number of rows that name the group.
  for (const auto& g : kTxSigGroups) {
    unsigned n = 0;
    for (const auto& s : kTxGroupSignals) n += s.group == g.id;
    EXPECT_EQ(n, g.numGrpSig) << g.name;
  }
  for (const auto& g : kRxSigGroups) {
    unsigned n = 0;
    for (const auto& s : kRxGroupSignals) n += s.group == g.id;
    EXPECT_EQ(n, g.numGrpSig) << g.name;
  }
}

TEST(ComMatrix, FieldsDoNotOverlapAndFitTheirI_Pdu) {
  // The lambdas supply the configured length from the table of the matching direction, since the
  // same I-PDU number means different I-PDUs for Tx and Rx.
  expectLayout(txFields(), [](int i) { return kTxIpdus[i].size; }, "Tx");
  expectLayout(rxFields(), [](int i) { return kRxIpdus[i].size; }, "Rx");
  // A group needs the I-PDU bytes up to its last field.
  for (const auto& g : kRxSigGroups) {
    // A byte count, hence one more than the index of the highest byte used: a group whose highest
    // bit is 39 gives 39 / 8 + 1 = 5. All bits are examined because a big-endian field ends in a
    // lower byte than the one it starts in.
    unsigned last = 0;
    for (unsigned i = 0; i < g.numGrpSig; ++i) {
      const auto& s = kRxGroupSignals[g.firstGrpSig + i];
      for (unsigned b : bitsOf(s.bitPos, s.bitSize, s.fields & 15u, (s.fields >> 4) & 1u)) last = std::max(last, b / 8 + 1);
    }
    EXPECT_EQ(g.lastByte, last) << g.name;
  }
}

// Fields the signal adaptation layer's callouts read or write in place
// (checksums, alive counters, end-to-end headers, update bits), as the layer
// names them: start bit and length in its own notation, where an Intel field
// starts at its least and a Motorola field at its most significant bit. Each
// lies exactly on the Com field named for it, or, where Com has no field for
// it, on bits no Com field uses. The one exception is the end-to-end counter
// of Msg52: eight bytes cannot hold the PDU's Com fields and all four callout
// fields apart, so it covers the low bits of Msg52Sig06Bit, which the layer
// never sends.
std::vector<unsigned> calloutBits(unsigned start, unsigned length, bool intel) {
  std::vector<unsigned> out;
  unsigned pos = start;
  for (unsigned i = 0; i < length; ++i) {
    out.push_back(intel ? start + i : pos);
    // Motorola walk from the most significant bit down to bit 0 of the byte, then on to bit 7 of
    // the next byte, which is 15 further. Start 49 with length 4 gives 49, 48, 63, 62. The step is
    // computed for Intel fields too but not used there.
    pos = (pos % 8 == 0) ? pos + 15 : pos - 1;
  }
  // Sorted because std::set_intersection needs ascending input and the exact comparison depends on
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ComMatrix, CalloutFieldsSitWhereTheAdaptationLayerReadsAndWritesThem) {
  // kExact demands the same set of bits as the named Com field, kInside that the callout bits are
  // a subset of it, and kNone that no Com field touches them. kNone rows carry a null comField.
  enum Cover { kExact, kNone, kInside };
  // One callout field: direction and I-PDU name, its place in the layer's notation, and how it has
  // to relate to comField. For a field of length 1 the intel flag makes no difference, as both
  // notations name the same bit.
  struct Row { bool tx; const char* ipdu; unsigned start, length; bool intel; Cover cover; const char* comField; };
  constexpr bool kIntel = true, kMotorola = false;
  const Row rows[] = {
      // Reception callouts.
      {false, "Msg02_Rx", 7, 8, kMotorola, kExact, "Msg02Sig08Bit_Checksum"},
      {false, "Msg02_Rx", 27, 4, kMotorola, kExact, "Msg02Sig04Bit"},
      {false, "Msg02_Rx", 9, 1, kIntel, kExact, "Msg02SigGroup01.ub"},
      {false, "Msg02_Rx", 55, 8, kMotorola, kExact, "Msg02Sig08Bit"},
      {false, "Msg02_Rx", 58, 3, kMotorola, kExact, "Msg02Sig03Bit"},
      {false, "Msg04_Rx", 0, 8, kIntel, kExact, "Msg04Sig08Bit"},
      {false, "Msg04_Rx", 8, 4, kIntel, kExact, "Msg04Sig04Bit"},
      {false, "Msg06_Rx", 61, 6, kMotorola, kExact, "Msg06Sig06Bit"},
      {false, "Msg12_Rx", 0, 8, kIntel, kExact, "Msg12Sig08Bit"},  // end-to-end CRC
      {false, "Msg12_Rx", 8, 4, kIntel, kExact, "Msg12Sig04Bit"},  // end-to-end counter
      {false, "Msg14_Rx", 0, 8, kIntel, kExact, "Msg14Sig08Bit"},
      {false, "Msg14_Rx", 8, 4, kIntel, kExact, "Msg14Sig04Bit"},
      {false, "Msg24_Rx", 52, 1, kIntel, kExact, "Msg24SigGroup01.ub"},
      {false, "Msg24_Rx", 7, 8, kMotorola, kExact, "Msg24Sig08Bit"},
      {false, "Msg24_Rx", 11, 4, kMotorola, kExact, "Msg24Sig04Bit"},
      {false, "FrPdu12_Rx", 48, 1, kIntel, kExact, "FrPdu12SigGroup01.ub"},
      {false, "FrPdu12_Rx", 49, 1, kIntel, kExact, "FrPdu12SigGroup02.ub"},
      {false, "FrPdu12_Rx", 7, 8, kMotorola, kExact, "FrPdu12Sig08Bit"},
      {false, "FrPdu12_Rx", 19, 4, kMotorola, kExact, "FrPdu12Sig04Bit"},
      {false, "FrPdu15_Rx", 0, 8, kIntel, kExact, "FrPdu15Sig08Bit"},
      {false, "FrPdu15_Rx", 8, 4, kIntel, kExact, "FrPdu15Sig04Bit"},
      {false, "FrPdu21_Rx", 32, 1, kIntel, kExact, "FrPdu21SigGroup01.ub"},
      {false, "FrPdu21_Rx", 1, 8, kIntel, kExact, "FrPdu21Sig08Bit"},
      {false, "FrPdu21_Rx", 0, 1, kIntel, kExact, "FrPdu21Sig01Bit"},
      // Transmit callouts. Msg50's 3-bit group counter at 3 ends on the
      // group's update bit: Com holds its two low bits and the update bit.
      {true, "Msg50_Tx", 3, 2, kIntel, kExact, "Msg50SigGroup01AliveCounter"},
      {true, "Msg50_Tx", 5, 1, kIntel, kExact, "Msg50SigGroup01.ub"},
      {true, "Msg50_Tx", 24, 8, kIntel, kExact, "Msg50SigGroup01Checksum"},
      {true, "Msg50_Tx", 6, 4, kIntel, kExact, "Msg50AliveCounter"},
      {true, "Msg50_Tx", 52, 12, kIntel, kExact, "Msg50Checksum"},
      {true, "Msg52_Tx", 0, 8, kIntel, kExact, "Msg52Sig08Bit"},
      {true, "Msg52_Tx", 8, 4, kIntel, kInside, "Msg52Sig06Bit"},
      {true, "Msg52_Tx", 49, 4, kMotorola, kExact, "Msg52Sig04Bit"},
      {true, "Msg52_Tx", 56, 1, kMotorola, kExact, "Msg52Checksum"},
      {true, "Msg54_Tx", 0, 8, kIntel, kNone, nullptr},
      {true, "Msg54_Tx", 8, 4, kIntel, kNone, nullptr},
      {true, "Msg62_Tx", 56, 8, kIntel, kNone, nullptr},
      {true, "Msg69_Tx", 0, 8, kIntel, kNone, nullptr},
      {true, "Msg69_Tx", 8, 4, kIntel, kNone, nullptr},
      {true, "FrPdu52_Tx", 49, 4, kMotorola, kExact, "FrPdu52Sig04Bit"},
      {true, "FrPdu52_Tx", 39, 8, kMotorola, kExact, "FrPdu52Sig08Bit"},
      {true, "FrPdu53_Tx", 54, 4, kMotorola, kExact, "FrPdu53Sig04Bit"},
      {true, "FrPdu66_Tx", 0, 1, kIntel, kExact, "FrPdu66SigGroup01.ub"},
      {true, "FrPdu66_Tx", 200, 8, kIntel, kExact, "FrPdu66Sig08Bit"},
      {true, "FrPdu66_Tx", 200 + 144, 16, kIntel, kNone, nullptr},  // group checksum, bit 144 of the group
      {true, "FrPdu67_Tx", 0, 1, kIntel, kExact, "FrPdu67SigGroup01.ub"},
      {true, "FrPdu67_Tx", 50, 8, kMotorola, kNone, nullptr},
  };
  const auto tx = txFields();
  const auto rx = rxFields();
  // The direction has to be known before the name is looked up, because names are unique only
  // within one direction. The result -1 stands for an unknown name and is caught by the ASSERT
  // before it is used as a key.
  auto ipduId = [](bool isTx, const std::string& name) {
    if (isTx) {
      for (const auto& p : kTxIpdus) if (name == p.name) return p.id;
    } else {
      for (const auto& p : kRxIpdus) if (name == p.name) return p.id;
    }
    return -1;
  };
  for (const auto& r : rows) {
    const int id = ipduId(r.tx, r.ipdu);
    ASSERT_GE(id, 0) << r.ipdu;
    const auto want = calloutBits(r.start, r.length, r.intel);
    // The maps are const, so at() is used; it throws for an I-PDU that has no fields at all
    // instead of inserting an empty entry.
    const auto& fields = (r.tx ? tx : rx).at(id);
    bool named = false;
    for (const auto& f : fields) {
      // Sorted copy, since bitsOf lists a big-endian field starting with its higher byte.
      std::vector<unsigned> got = f.bits;
      std::sort(got.begin(), got.end());
      std::vector<unsigned> common;
      std::set_intersection(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(common));
      // Only the named field may share bits with the callout field. Every other field of the I-PDU
      // has to be disjoint from it, and for a row without a name that means all of them.
      if (r.comField != nullptr && f.name == r.comField) {
        named = true;
        if (r.cover == kExact) {
          EXPECT_EQ(got, want) << r.ipdu << ": " << f.name << " is not where the callout has it (bit " << r.start << ")";
        } else {
          // An intersection equal to want means that every callout bit lies in the field, while
          // the field itself may be larger. For the Msg52 counter, bits 8 to 11 must all belong to
          // Msg52Sig06Bit.
          EXPECT_EQ(common, want) << r.ipdu << ": callout field at bit " << r.start << " not inside " << f.name;
        }
      } else {
        EXPECT_TRUE(common.empty()) << r.ipdu << ": " << f.name << " overlaps the callout field at bit " << r.start;
      }
    }
    // Guards against a wrong name in the row or a renamed field. The loop alone would accept that
    // whenever the callout bits happen to be free.
    if (r.comField != nullptr) { EXPECT_TRUE(named) << r.ipdu << ": no field " << r.comField; }
  }
}

// The signal and group-signal buffers: sizes as configured, and every value has
// its own place.
TEST(ComMatrix, BuffersHaveTheConfiguredSizesAndNoSharedSlots) {
  // Claimed slots of one buffer set, keyed by element kind. The kinds are indexed independently,
  // so slot 5 of "u8" and slot 5 of "u16" do not clash.
  struct Use { std::map<std::string, std::set<unsigned>> slots; };
  // Claims n consecutive slots from index on. A failed insert means that two values would be
  // stored in the same place.
  auto add = [](Use& u, const std::string& kind, unsigned index, unsigned n) {
    for (unsigned i = 0; i < n; ++i) EXPECT_TRUE(u.slots[kind].insert(index + i).second) << kind << " slot " << index + i;
  };
  // Chooses the buffer by storage width: signed and unsigned types of one width share a buffer,
  // and boolean values and fixed byte arrays live among the single bytes. Any code not listed
  // falls to "f64".
  auto kindOf = [](unsigned code) -> std::string {
    switch (code) {
      case 0: case 1: case 6: case 8: return "u8";
      case 2: case 3: return "u16";
      case 4: case 5: case 12: return "u32";
      case 10: return "dyn";
      default: return "f64";
    }
  };
  Use rx, rxg, txg;
  for (const auto& s : kRxSignals) {
    const unsigned code = s.general & 15u;
    // An array takes one slot per byte, so its bitSize is the slot count. A scalar takes one slot
    // whatever its width in bits.
    add(rx, kindOf(code), s.bufIndex, code == kCodeArray || code == kCodeDyn ? s.bitSize : 1u);
  }
  for (const auto& s : kRxGroupSignals) {
    if ((kRxSigGroups[s.group].fields >> 5) & 1u) continue;  // array access: no group-signal buffer
    const unsigned code = s.fields & 15u;
    add(rxg, kindOf(code), s.bufIndex, code == kCodeArray ? s.bitSize : 1u);
  }
  for (const auto& s : kTxGroupSignals) {
    // The flag that excludes a group from this buffer is bit 6 in the transmit table, against bit
    // 5 in the receive table above.
    if ((kTxSigGroups[s.group].fields >> 6) & 1u) continue;
    const unsigned code = s.fields & 15u;
    add(txg, kindOf(code), s.bufIndex, code == kCodeArray ? s.bitSize : 1u);
  }
  // Returns the buffer size if the slots run from 0 without a gap. Slots {0, 1, 2} give 3, because
  // the largest plus one equals the number of slots. Slots {0, 2} give 0xFFFF, which matches no
  // expected size, and an empty set gives 0.
  auto dense = [](const std::set<unsigned>& s) { return s.empty() ? 0u : (*s.rbegin() + 1 == s.size() ? static_cast<unsigned>(s.size()) : 0xFFFFu); };
  EXPECT_EQ(dense(rx.slots["u8"]), 1247u);
  EXPECT_EQ(dense(rx.slots["u16"]), 93u);
  EXPECT_EQ(dense(rx.slots["u32"]), 60u);
  EXPECT_EQ(dense(rx.slots["f64"]), 1u);
  EXPECT_EQ(dense(rx.slots["dyn"]), 50u);
  EXPECT_EQ(dense(rxg.slots["u8"]), 157u);
  EXPECT_EQ(dense(rxg.slots["u16"]), 9u);
  EXPECT_EQ(dense(rxg.slots["u32"]), 28u);
  EXPECT_EQ(dense(txg.slots["u8"]), 61u);
  EXPECT_EQ(dense(txg.slots["u16"]), 11u);
  EXPECT_EQ(dense(txg.slots["u32"]), 39u);
  ASSERT_EQ(count(kRxSigGroupArrays), 1u);
  // lastByte is a count and so lies one past the group's final byte, which makes the plain
  // difference the array length.
  EXPECT_EQ(kRxSigGroups[kRxSigGroupArrays[0].group].lastByte - kRxSigGroupArrays[0].firstByte, 10u);
  ASSERT_EQ(count(kTxSigGroupArrays), 1u);
  EXPECT_EQ(kTxSigGroupArrays[0].length, 10u);
  // Filter and trigger-on-change state: two old values, two one-every-N
  // counters, five trigger-on-change values.
  std::set<unsigned> oldVal, oneEveryN, masked, trig;
  // The filter algorithm decides which index space filterIndex belongs to: 4 for old values, 9 for
  // one-every-N counters, 2 and 3 for masked filters. Other algorithms are ignored. The sets drop
  // duplicates, so only the range in use is checked and not unique ownership.
  auto filter = [&](unsigned algo, unsigned index) {
    if (algo == 4) oldVal.insert(index);
    if (algo == 9) oneEveryN.insert(index);
    if (algo == 2 || algo == 3) masked.insert(index);
  };
  for (const auto& s : kTxSignals) {
    // Signals pack the algorithm into bits 2 to 5 of fields, next to the two-bit value tested
    // below. Group signals have a column of their own for it, and mark trigger-on-change with bit
    // 5 instead.
    filter((s.fields >> 2) & 15u, s.filterIndex);
    // Trigger-on-change slots must not be shared, so each insert is checked. Signals and group
    // signals draw on the same index space and therefore use the same set.
    if ((s.fields & 3u) == 2u) { EXPECT_TRUE(trig.insert(s.oldValueIndex).second); }
  }
  for (const auto& s : kTxGroupSignals) {
    filter(s.filterAlgo, s.filterIndex);
    if ((s.fields >> 5) & 1u) { EXPECT_TRUE(trig.insert(s.oldValueIndex).second); }
  }
  EXPECT_EQ(oldVal, (std::set<unsigned>{0, 1}));
  EXPECT_EQ(oneEveryN, (std::set<unsigned>{0, 1}));
  EXPECT_EQ(masked, (std::set<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(trig, (std::set<unsigned>{0, 1, 2, 3, 4}));
}

// Com sign- or zero-extends a received signal by the type in its General
// column; the adaptation layer reads it into a raw buffer of its own type.
// Both must agree, or the layer sees another value for the same bits (a
// 3-bit 0b111 is -1 only when Com extends it as signed). A 1-bit field reads
// the same as boolean and as uint8.
constexpr unsigned kU8 = 0, kS8 = 1, kU16 = 2, kS16 = 3, kU32 = 4, kS32 = 5, kBool = 6;
// The names are formed by token pasting in COMSCL_RAW, so the part after kRaw_ has to match the
// type column of the raw signal list exactly. A new type there needs a constant here.
constexpr unsigned kRaw_b = kBool, kRaw_u8 = kU8, kRaw_s8 = kS8, kRaw_u16 = kU16, kRaw_s16 = kS16, kRaw_u32 = kU32,
                   kRaw_s32 = kS32;

// Derives the type code from a C++ type. The unsigned code comes from the size and the signed one
// follows it by one, so a signed 16-bit type gives 2 + 1 = 3, which is kS16. A one-byte boolean
// type comes out as kU8, never kBool; sameType allows for that on 1-bit fields.
template <typename T>
constexpr unsigned codeOf() {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
  return (sizeof(T) == 1 ? kU8 : sizeof(T) == 2 ? kU16 : kU32) + (std::is_signed_v<T> ? 1u : 0u);
}

// Codes must be equal, except that u8 and boolean may stand for each other on a 1-bit field. Codes
// 6 and 0 agree for one bit but not for two, and s8 is not accepted in place of either, as a set
// bit would then read as -1.
bool sameType(unsigned com, unsigned buffer, unsigned bitSize) {
  auto flag = [](unsigned c) { return c == kU8 || c == kBool; };
  return com == buffer || (bitSize == 1 && flag(com) && flag(buffer));
}

// Used in failure messages only. Codes beyond the last name, such as those of byte arrays, are
// printed as a number.
std::string typeName(unsigned code) {
  const char* names[] = {"u8", "s8", "u16", "s16", "u32", "s32", "boolean"};
  return code < std::size(names) ? names[code] : "code " + std::to_string(code);
}

// The length test has to come first: with a longer tail the unsigned subtraction would wrap and
// compare would throw std::out_of_range.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ComMatrix, AdaptationSignalsHaveTheTypesOfTheLayersRawBuffers) {
  struct Buffer { unsigned comId; unsigned pdu; const char* name; unsigned code; };
  // The macro turns each entry of the included list into one row. It reorders the arguments: id
  // becomes comId and index becomes pdu, while period and sw are dropped.
  const Buffer buffers[] = {
#define COMSCL_RAW(period, index, id, name, type, sw) {id, index, #name, kRaw_##type},
#include "ComScl_Appl_RawSignals.def"
  };
  ASSERT_EQ(count(buffers), 210u);
  for (const auto& b : buffers) {
    // An ASSERT and not an EXPECT, because the id is used as a subscript on the next line.
    ASSERT_LT(b.comId, count(kRxSignals)) << b.name;
    const auto& s = kRxSignals[b.comId];
    // The buffer is named after the signal it holds: the id must not point elsewhere.
    EXPECT_TRUE(endsWith(b.name, s.name)) << b.name << " is fetched from Com signal " << b.comId << " " << s.name;
    EXPECT_EQ(static_cast<unsigned>(s.ipdu), b.pdu + COMSCL_APPL_COM_RX_HANDLE_OFFSET) << b.name;
    EXPECT_TRUE(sameType(s.general & 15u, b.code, s.bitSize))
        << b.name << ": Com " << typeName(s.general & 15u) << ", buffer " << typeName(b.code) << ", " << s.bitSize << " bits";
  }

  // Members of the group records, found in Com by group and signal name.
  struct Member { const char* group; const char* name; unsigned code; };
// Pastes together the record type and member name and takes the member's declared type through
// decltype, without needing an object. A renamed record or member thus fails to compile. The
// suffix only completes the name; the code comes from the real type, so a wrong suffix cannot hide
// a mismatch.
#define MEMBER(group, sig, suffix) \
  {#group, #sig, codeOf<decltype(ComScl_Appl_RawSigGrp_##group##_tst::ComScl_Appl_RawSignal_##sig##_##suffix)>()}
  const Member members[] = {
      MEMBER(Msg02SigGroup01, Msg02Sig03Bit, u8), MEMBER(Msg02SigGroup01, Msg02Sig01Bit, u8),
      MEMBER(Msg02SigGroup01, Msg02Sig08Bit, u8), MEMBER(Msg14SigGroup01, Msg14Sig04Bit, u8),
      MEMBER(Msg14SigGroup01, Msg14Sig08Bit, u8), MEMBER(Msg24SigGroup01, Msg24Sig04Bit, u8),
      MEMBER(Msg24SigGroup01, Msg24Sig08Bit, u8), MEMBER(Msg24SigGroup01, Msg24Sig12Bit, u16),
      MEMBER(Msg24SigGroup01, Msg24Sig16Bit, u16), MEMBER(Msg25_Array1, Msg25_Array00, u8),
      MEMBER(Msg25_Array1, Msg25_Array01, u8), MEMBER(Msg25_Array1, Msg25_Array02, u8),
      MEMBER(Msg25_Array1, Msg25_Array03, u8), MEMBER(Msg25_Array2, Msg25_Array04, u8),
      MEMBER(Msg25_Array2, Msg25_Array05, u8), MEMBER(Msg25_Array3, Msg25_Array06, u8),
      MEMBER(Msg25_Array4, Msg25_Array07, u8), MEMBER(FrPdu12SigGroup01, FrPdu12Sig04Bit, u8),
      MEMBER(FrPdu12SigGroup01, FrPdu12Sig08Bit, u8), MEMBER(FrPdu12SigGroup01, FrPdu12Sig12Bit, u16),
      MEMBER(FrPdu12SigGroup02, FrPdu12Sig05Bit, u8), MEMBER(FrPdu12SigGroup02, FrPdu12Sig09Bit, u16),
      MEMBER(FrPdu21SigGroup01, FrPdu21Sig01Bit, b), MEMBER(FrPdu21SigGroup01, FrPdu21Sig08Bit, u8),
      MEMBER(FrPdu21SigGroup01, FrPdu21Sig16Bit, u16),
  };
#undef MEMBER
  // Both the group and the signal name must match, and the search is limited to the slice of that
  // group. The ASSERT after it must stay ahead of the first use of found.
  for (const auto& m : members) {
    const RxGroupSignal* found = nullptr;
    for (const auto& g : kRxSigGroups) {
      if (std::string(g.name) != m.group) continue;
      for (unsigned i = 0; i < g.numGrpSig; ++i) {
        if (std::string(kRxGroupSignals[g.firstGrpSig + i].name) == m.name) found = &kRxGroupSignals[g.firstGrpSig + i];
      }
    }
    ASSERT_NE(found, nullptr) << m.group << " has no group signal " << m.name;
    EXPECT_TRUE(sameType(found->fields & 15u, m.code, found->bitSize))
        << m.name << ": Com " << typeName(found->fields & 15u) << ", record " << typeName(m.code) << ", " << found->bitSize
        << " bits";
  }
}

// Membership of the 71 I-PDU groups, written as ranges in the combined numbering.
TEST(ComMatrix, I_PduGroupsHaveTheirMembers) {
  // Builds an inclusive range: rx(8, 11) yields 8, 9, 10 and 11.
  auto rx = [](int a, int b) { std::vector<int> v; for (int i = a; i <= b; ++i) v.push_back(i); return v; };
  // Same range moved into the combined numbering: tx(33, 34) yields 163 and 164.
  auto tx = [&](int a, int b) { auto v = rx(a, b); for (int& i : v) i += kNumRx; return v; };
  // Joins the parts in the order given. The comparison below is between vectors, so the order of
  // the references within a group counts as well: group 48 must read 54, 213, 214.
  auto cat = [](std::initializer_list<std::vector<int>> parts) { std::vector<int> v; for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end()); return v; };
  std::map<int, std::vector<int>> want = {
      {0, cat({rx(8, 11), rx(14, 16)})}, {1, tx(33, 34)}, {2, tx(61, 61)}, {3, rx(17, 19)}, {4, tx(60, 60)}, {5, rx(13, 13)},
      {6, rx(12, 12)}, {7, tx(58, 58)}, {8, tx(59, 59)}, {9, tx(55, 55)}, {10, tx(62, 62)}, {11, tx(63, 63)}, {12, tx(56, 56)},
      {13, tx(64, 64)}, {26, rx(32, 34)}, {27, tx(65, 66)}, {28, tx(6, 7)}, {29, rx(35, 36)}, {30, rx(37, 41)}, {31, tx(67, 71)},
      {32, rx(42, 42)}, {33, tx(72, 72)}, {34, tx(8, 8)}, {35, cat({tx(9, 12), tx(73, 74)})}, {36, rx(43, 43)}, {37, tx(75, 77)},
      {38, rx(44, 46)}, {39, rx(47, 47)}, {40, tx(78, 78)}, {41, tx(13, 13)}, {42, rx(48, 48)}, {43, tx(79, 79)}, {44, tx(80, 82)},
      {45, rx(49, 51)}, {46, rx(52, 52)}, {47, rx(53, 53)}, {48, cat({rx(54, 54), tx(83, 84)})}, {49, cat({rx(54, 55), tx(84, 84)})},
      {50, cat({rx(56, 56), tx(44, 44)})}, {51, tx(85, 88)}, {52, cat({rx(0, 1), rx(4, 5)})}, {53, cat({tx(89, 89), tx(91, 91)})},
      {54, cat({rx(2, 2), rx(6, 6)})}, {55, cat({tx(90, 90), tx(92, 92)})}, {56, cat({rx(3, 3), rx(7, 7)})}, {57, tx(93, 94)},
      {58, rx(57, 58)}, {59, cat({rx(59, 67), rx(70, 70), rx(75, 76), rx(79, 85)})}, {60, cat({rx(68, 69), rx(71, 74), rx(77, 78)})},
      {61, cat({tx(16, 16), tx(27, 27), tx(30, 30), tx(32, 32), tx(35, 36), tx(38, 40), tx(45, 46), tx(95, 96)})},
      {62, cat({tx(15, 15), tx(17, 17), tx(28, 29), tx(31, 31), tx(37, 37), tx(50, 54), tx(97, 98)})}, {63, rx(86, 103)},
      {64, cat({tx(0, 5), tx(14, 14), tx(18, 24), tx(26, 26), tx(41, 43)})}, {65, rx(104, 104)}, {66, tx(99, 99)},
      {67, tx(100, 101)}, {68, rx(105, 106)}, {69, cat({tx(25, 25), tx(47, 49), tx(57, 57), tx(102, 105)})},
      {70, cat({rx(107, 113), rx(128, 129)})}};
  // Groups 14 to 25 are left out of the list above because each holds a single Rx I-PDU in
  // sequence: group 14 holds 20 and group 25 holds 31.
  for (int g = 14; g <= 25; ++g) want[g] = {20 + g - 14};
  std::set<int> grouped;
  for (const auto& g : kIpduGroups) {
    std::vector<int> got;
    for (unsigned i = 0; i < g.count; ++i) {
      EXPECT_EQ(kIpduGroupRefs[g.first + i].group, g.id);
      got.push_back(kIpduGroupRefs[g.first + i].ipdu);
      grouped.insert(kIpduGroupRefs[g.first + i].ipdu);
    }
    // A group id that has no entry in want reads as an empty list, so an unexpected group with
    // members fails here.
    EXPECT_EQ(got, want[g.id]) << "group " << g.id;
  }
  // Rx ids are the same in the combined numbering, so they can be looked up without an offset. A
  // group that takes in one of these I-PDUs makes this fail.
  for (int r = 114; r <= 127; ++r) EXPECT_FALSE(grouped.count(r)) << "Rx " << r << " is never started";
}

// Transmission modes, deadlines and delays.
TEST(ComMatrix, TransmissionConfigurationMatchesItsStatistics) {
  // Counts how many I-PDUs have each combination of modes. The key is the first mode, followed by
  // a slash and the second mode where the I-PDU has one.
  std::map<std::string, int> shape;
  // Indexed by the mode value of a row, so the order must follow the numeric values of the
  // COM_TXMODE constants.
  const char* kName[] = {"DIRECT", "MIXED", "NONE", "PERIODIC"};
  int deadlines = 0, minDelay = 0;
  for (const auto& p : kTxIpdus) {
    // Bits 1 and 2 of fields give the layout of the mode rows: 0 means two rows, at tmConst and
    // the one after it, and 1 means a single row. Other values would make the reads below
    // meaningless, hence the ASSERT.
    const unsigned layout = (p.fields >> 1) & 3u;
    ASSERT_LE(layout, 1u) << p.name;
    const auto& m0 = kTxModes[p.tmConst];
    EXPECT_EQ(m0.ipdu, p.id);
    std::string key = kName[m0.mode];
    if (layout == 0) {
      const auto& m1 = kTxModes[p.tmConst + 1];
      EXPECT_EQ(m1.ipdu, p.id);
      key += std::string("/") + kName[m1.mode];
    }
    ++shape[key];
    for (int k = 0; k <= (layout == 0 ? 1 : 0); ++k) {
      const auto& m = kTxModes[p.tmConst + k];
      // The period is checked only for the modes that send cyclically. A DIRECT or NONE row may
      // hold any value there.
      if (m.mode == COM_TXMODE_PERIODIC || m.mode == COM_TXMODE_MIXED) { EXPECT_TRUE(m.period >= 1 && m.period <= 150) << p.name; }
      EXPECT_LE(m.repPeriod, 400u) << p.name;
      // Repetitions need a spacing, so a repetition count above zero is not accepted together with
      // a repetition period of zero.
      if (m.numRep > 0) { EXPECT_GT(m.repPeriod, 0u) << p.name; }
    }
    if (p.timeout) {
      ++deadlines;
      EXPECT_LE(p.timeout, 3000u) << p.name;
    }
    if (p.minDelay) {
      ++minDelay;
      EXPECT_EQ(p.minDelay, 50u) << p.name;
    }
  }
  // Agrees with the shapes below: 45 + 27 + 2 = 74 I-PDUs have one mode row and 19 + 4 + 5 + 4 =
  // 32 have two, which makes 74 + 2 * 32 = 138 rows for 106 I-PDUs.
  EXPECT_EQ(count(kTxModes), 138u);
  EXPECT_EQ(shape, (std::map<std::string, int>{{"PERIODIC", 45}, {"DIRECT", 27}, {"MIXED", 2}, {"DIRECT/DIRECT", 19},
                                              {"MIXED/MIXED", 4}, {"PERIODIC/DIRECT", 5}, {"PERIODIC/PERIODIC", 4}}));
  EXPECT_EQ(deadlines, 57);
  EXPECT_EQ(minDelay, 2);
  ASSERT_EQ(count(kMetaData), 1u);
  // Bit 12 of the I-PDU's fields has to be set for the I-PDU that the metadata row names.
  EXPECT_TRUE((kTxIpdus[kMetaData[0].ipdu].fields >> 12) & 1u);
  EXPECT_EQ(std::vector<int>(kMetaData[0].def, kMetaData[0].def + 4), (std::vector<int>{0x0F, 0x21, 0x36, 0x18}));
}

TEST(ComMatrix, ReceptionDeadlinesMatchTheirStatistics) {
  int monitored = 0, firstZero = 0;
  for (const auto& p : kRxIpdus) {
    // A timeout of 0 means the I-PDU is not monitored, so it must have neither a first timeout nor
    // a timeout notification. A monitored one may still lack the notification, which is why the
    // counts differ: 67 monitored here, 52 notifications in the callback test.
    if (p.timeout == 0) {
      EXPECT_EQ(p.firstTimeout, 0u) << p.name;
      EXPECT_TRUE(isNull(p.timeoutNotification)) << p.name;
      continue;
    }
    ++monitored;
    EXPECT_TRUE(p.timeout >= 2 && p.timeout <= 3000) << p.name;
    // A first timeout of 0 is allowed on a monitored I-PDU and is counted separately. Other values
    // have their own, higher upper limit.
    if (p.firstTimeout == 0) ++firstZero;
    else EXPECT_TRUE(p.firstTimeout >= 2 && p.firstTimeout <= 12000) << p.name;
  }
  EXPECT_EQ(monitored, 67);
  EXPECT_EQ(firstZero, 2);
  int sigEntries = 0, grpEntries = 0;
  std::set<int> grpIpdus;
  for (const auto& e : kUpdateBitTimeouts) {
    EXPECT_EQ(e.firstTimeout, 0u);
    // The kind selects the table that sigId points into: kRxSignals for SIGNAL, kRxSigGroups
    // otherwise. Each entry needs an update bit on its signal or group, and a reference to the
    // timeout table on the I-PDU.
    if (e.kind == SIGNAL) {
      ++sigEntries;
      EXPECT_EQ(e.timeout, 2000u);
      EXPECT_EQ(kRxSignals[e.sigId].ipdu, e.ipdu);
      EXPECT_TRUE((kRxSignals[e.sigId].general >> 5) & 1u) << "signal " << e.sigId << " has no update bit";
      EXPECT_FALSE(isNull(kRxIpdus[e.ipdu].sigTimeoutRef));
    } else {
      ++grpEntries;
      grpIpdus.insert(e.ipdu);
      EXPECT_TRUE(e.timeout >= 2 && e.timeout <= 24);
      EXPECT_EQ(kRxSigGroups[e.sigId].ipdu, e.ipdu);
      EXPECT_TRUE((kRxSigGroups[e.sigId].fields >> 4) & 1u) << "group " << e.sigId << " has no update bit";
      EXPECT_FALSE(isNull(kRxIpdus[e.ipdu].grpTimeoutRef));
    }
  }
  EXPECT_EQ(sigEntries, 1);
  EXPECT_EQ(grpEntries, 7);
  // Seven group entries spread over five I-PDUs, so some I-PDUs monitor more than one group.
  EXPECT_EQ(grpIpdus.size(), 5u);
}

// Callback counts of the reception and notification tables, and the gateway.
TEST(ComMatrix, CallbacksAndGatewayRowsMatchTheirCounts) {
  // std::count_if returns a signed type, so the expected values are written without a u suffix,
  // unlike the table sizes.
  auto countIf = [](const auto& table, auto pred) { return std::count_if(std::begin(table), std::end(table), pred); };
  EXPECT_EQ(countIf(kRxIpdus, [](const RxIpdu& p) { return !isNull(p.callOut); }), 52);
  EXPECT_EQ(countIf(kRxIpdus, [](const RxIpdu& p) { return !isNull(p.rxNotification); }), 1);
  EXPECT_EQ(std::string(kRxIpdus[12].name), "ComIPdu_ComMPnc_ERA_Rx_1_Can_0");
  EXPECT_EQ(countIf(kRxIpdus, [](const RxIpdu& p) { return !isNull(p.timeoutNotification); }), 52);
  EXPECT_EQ(countIf(kRxSignals, [](const RxSignal& s) { return !isNull(s.notification); }), 54);
  EXPECT_EQ(countIf(kRxSigGroups, [](const RxSigGroup& g) { return !isNull(g.notification); }), 11);
  EXPECT_EQ(countIf(kRxSignals, [](const RxSignal& s) { return !isNull(s.invalidNotification); }), 2);
  EXPECT_EQ(countIf(kRxSigGroups, [](const RxSigGroup& g) { return !isNull(g.invalidNotification); }), 2);
  EXPECT_EQ(countIf(kTxIpdus, [](const TxIpdu& p) { return !isNull(p.notification); }), 64);
  EXPECT_EQ(countIf(kTxIpdus, [](const TxIpdu& p) { return !isNull(p.timeoutNotification); }), 48);
  // The CAN test client's checksum callouts sit on Tx I-PDU 64 (0x470) and
  // the five timeout I-PDUs 67 to 71 (0x471 to 0x475), in the order of its
  // ports Com_Checksum, Com_Checksum_SG_0 to _4.
  const std::pair<int, std::string> checksum[] = {
#define CHECKSUM_ROW(pdu, port) {0, #pdu},
      COM_CHECKSUM_TX_CALLOUTS(CHECKSUM_ROW)
#undef CHECKSUM_ROW
  };
  // Matched by position with the rows of checksum, so the order must follow the callout list and
  // there must be an id for every row of it.
  const int checksumIds[] = {64, 67, 68, 69, 70, 71};
  for (std::size_t i = 0u; i < std::size(checksum); ++i) {
    const TxIpdu& p = kTxIpdus[checksumIds[i]];
    EXPECT_EQ(std::string(p.name), checksum[i].second);
    // The callout column must hold the fixed prefix followed by the I-PDU's own name, so renaming
    // an I-PDU means changing both columns.
    EXPECT_EQ(std::string(p.callOut), "Com_TxCbk_" + checksum[i].second);
  }
  for (const auto& p : kRxIpdus) {
    // An I-PDU with signal or group notifications calls them after processing.
    bool notif = false;
    for (unsigned i = 0; i < p.numSig; ++i) notif |= !isNull(kRxSignals[p.firstSig + i].notification);
    for (unsigned i = 0; i < p.numSigGrp; ++i) notif |= !isNull(kRxSigGroups[p.firstSigGrp + i].notification);
    // Checked both ways: the flag must be set when any signal or group of the I-PDU has a
    // notification, and clear when none has.
    EXPECT_EQ(bool((p.fields >> 1) & 1u), notif) << p.name;
    // This flag must be set for Rx I-PDUs 0 to 7 and for no others.
    EXPECT_EQ(bool((p.fields >> 2) & 1u), p.id <= 7) << p.name;
  }
  // Gateway: sources are Rx signals 0-3 and the group signals of groups 0-3,
  // destinations Tx I-PDUs 85-92; a destination has the type of its source.
  ASSERT_EQ(count(kGwMapSignals), 4u);
  ASSERT_EQ(count(kGwMapGroupSignals), 8u);
  for (const auto& m : kGwMapSignals) {
    // The gateway-source mark is bit 7 of fields for a signal but bit 3 for a signal group, where
    // it applies to the group as a whole.
    EXPECT_TRUE((kRxSignals[m.rx].fields >> 7) & 1u);
    EXPECT_EQ(kRxSignals[m.rx].general & 15u, kTxSignals[m.tx].general & 15u) << m.rx;
    const int dst = kTxSignals[m.tx].ipdu;
    // For signal routes the destination I-PDU must also have bit 8 of its fields set. The
    // group-signal rows below are checked for the destination range only.
    EXPECT_TRUE(dst >= 85 && dst <= 92 && ((kTxIpdus[dst].fields >> 8) & 1u)) << m.tx;
  }
  for (const auto& m : kGwMapGroupSignals) {
    EXPECT_TRUE((kRxSigGroups[kRxGroupSignals[m.rx].group].fields >> 3) & 1u);
    EXPECT_EQ(kRxGroupSignals[m.rx].fields & 15u, kTxGroupSignals[m.tx].fields & 15u) << m.rx;
    const int dst = kTxSigGroups[kTxGroupSignals[m.tx].group].ipdu;
    EXPECT_TRUE(dst >= 85 && dst <= 92) << m.tx;
  }
}

#if VECU_HAVE_ROUTER_CFG
// Function-table indices of the router (its routing tables name them).
constexpr uint8 kLoCanIf = 1, kLoFrIf = 4, kLoFrNm = 5, kLoIpduM = 7, kLoLinIf = 8, kLoSoAd = 10;
constexpr uint8 kUpRxCom = 1, kUpTxConfCom = 2;

// Each Com Tx I-PDU is routed to the lower layer whose confirmation comes back
// to that same I-PDU, and a CAN I-PDU has the length of its L-PDU.
TEST(ComMatrixRouting, TxHandlesRoundTripThroughRouterAndCanInterface) {
  const PduR_UpConfig& com = PduR_GlobalPBConfig.UpIfConf[PDUR_UPIF_COM];
  ASSERT_EQ(com.UpToLo_NrEntries, 106u);
  std::set<unsigned> rows;
  for (const auto& p : kTxIpdus) {
    ASSERT_LT(p.pdurId, 106u) << p.name;
    // With 106 I-PDUs, 106 rows and no row used twice, every row of the Com transmit table is
    // taken by exactly one I-PDU.
    EXPECT_TRUE(rows.insert(p.pdurId).second) << p.name << " shares a router row";
    const PduR_RT_UpToLo& r = com.UpToLo[p.pdurId];
    const PduR_LoIfDConfig& canif = PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF];
    // The lower layer named by the row decides how the way back is checked: CAN routes are
    // followed row by row, while for the others the confirmation table is searched.
    switch (r.loTransmitID) {
      case kLoCanIf: {
        ASSERT_LT(r.loId, CANIF_CFG_NUM_TX_PDUS);
        // The chain runs from the router row's loId to the CAN interface row, from its
        // TargetTxPduId to the confirmation row, and from there to upId, which must be the I-PDU
        // the chain started with. Each index is asserted before it is used.
        const CanIf_TxPduInfo& l = CanIf_TxPduConfig_0[r.loId];
        ASSERT_LT(l.TargetTxPduId, canif.LoIfTxToUp_NrEntries) << p.name;
        EXPECT_EQ(canif.LoIfTxToUp[l.TargetTxPduId].upId, p.id) << p.name;
        EXPECT_EQ(canif.LoIfTxToUp[l.TargetTxPduId].upTxConfirmationID, kUpTxConfCom) << p.name;
        EXPECT_EQ(p.size, l.Dlc) << p.name;
        break;
      }
      case kLoFrIf: case kLoFrNm: case kLoIpduM: case kLoLinIf: case kLoSoAd: {
        // Translates the function-table index into the index of that interface's routing
        // configuration; the two numberings are separate. The case labels admit only five values,
        // so the last branch stands for kLoSoAd.
        const uint8 tt = r.loTransmitID == kLoFrIf ? PDUR_LOIFTT_FRIF : r.loTransmitID == kLoFrNm ? PDUR_LOIFTT_FRNM
                         : r.loTransmitID == kLoIpduM ? PDUR_LOIFTT_IPDUM : r.loTransmitID == kLoLinIf ? PDUR_LOIFTT_LINIF
                                                                                                       : PDUR_LOIFTT_SOADIF;
        // The confirmation table of that interface names this I-PDU once.
        const PduR_LoIfTTConfig& lo = PduR_GlobalPBConfig.LoIfTTConf[tt];
        // Counts confirmation rows with this id that go to Com. Rows with the same id for another
        // upper layer do not count, and both a missing and a doubled row fail.
        int hits = 0;
        for (unsigned i = 0; i < lo.LoIfTxToUp_NrEntries; ++i)
          hits += lo.LoIfTxToUp[i].upId == p.id && lo.LoIfTxToUp[i].upTxConfirmationID == kUpTxConfCom;
        EXPECT_EQ(hits, 1) << p.name;
        break;
      }
      default:
        ADD_FAILURE() << p.name << " routed through lower entry " << int(r.loTransmitID);
    }
  }
}

// Every receive route to Com names an existing Rx I-PDU, each I-PDU is
// reached exactly once, and a CAN I-PDU is no longer than its frame and no
// shorter than the minimum length the CAN interface checks.
TEST(ComMatrixRouting, RxRoutesReachEveryI_PduOnceWithMatchingLengths) {
  std::vector<int> hits(130);
  // Tallies the rows that deliver to Com and skips those for other upper layers. The ASSERT
  // protects the subscript but leaves only the lambda, so the remaining tables are still scanned.
  auto scan = [&](const PduR_RT_LoIfRxToUp* rows, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      if (rows[i].upRxIndicationID != kUpRxCom) continue;
      ASSERT_LT(rows[i].upId, 130u);
      ++hits[rows[i].upId];
    }
  };
  const PduR_LoIfDConfig& canif = PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF];
  scan(canif.LoIfRxToUp, canif.LoIfRxToUp_NrEntries);
  for (uint8 tt : {PDUR_LOIFTT_CANNM, PDUR_LOIFTT_FRIF, PDUR_LOIFTT_IPDUM, PDUR_LOIFTT_LINIF, PDUR_LOIFTT_SOADIF})
    scan(PduR_GlobalPBConfig.LoIfTTConf[tt].LoIfRxToUp, PduR_GlobalPBConfig.LoIfTTConf[tt].LoIfRxToUp_NrEntries);
  // Checked only after all tables are scanned, as the routes to Com are spread over several
  // interfaces. A count of 0 means an I-PDU that nothing delivers, and 2 or more means competing
  // routes.
  for (int r = 0; r < 130; ++r) EXPECT_EQ(hits[r], 1) << kRxIpdus[r].name;
  for (unsigned k = 0; k < CANIF_CFG_NUM_RX_PDUS; ++k) {
    const CanIf_RxPduConfigType& l = CanIf_RxPduConfig_0[k];
    // Leaves out frames for users other than the router. The range test also protects the
    // subscript on the next line.
    if (l.User != PDUR || l.TargetRxPduId >= canif.LoIfRxToUp_NrEntries) continue;
    const PduR_RT_LoIfRxToUp& row = canif.LoIfRxToUp[l.TargetRxPduId];
    if (row.upRxIndicationID != kUpRxCom) continue;
    const auto& p = kRxIpdus[row.upId];
    EXPECT_LE(p.size, 8u) << p.name;
    // Here Dlc is the minimum the interface accepts and not the exact frame length, so the I-PDU
    // may be longer: a Dlc of 3 with a size of 8 passes.
    EXPECT_LE(l.Dlc, p.size) << p.name << " shorter than the CAN interface's minimum length";
    // For these two lengths equality is required, so a size of 8 with a Dlc of 7 passes the check
    // above but fails here.
    if (l.Dlc == 4 || l.Dlc == 7) { EXPECT_EQ(p.size, l.Dlc) << p.name; }
  }
}
#endif

}  // namespace
