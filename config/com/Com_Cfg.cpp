// Com's constant tables and the RAM sized by them, for this ECU.
//
// Every row comes from the communication matrix (ComMatrix.def beside this
// file): each table below is one expansion of its X-macro, with the columns of
// the record layouts in Com_Cfg.h, in their order. Callback columns name
// functions (declared below from the same rows) or NULL_PTR; buffers are
// named after the I-PDU: Com_IpduBuf_<Name> (Tx), Com_LocalBuf_<Name> (Rx);
// the update-bit timeout tables of an Rx I-PDU are Com_<Name>_SigTOutRef and
// Com_<Name>_SigGrpTOutRef. Table and buffer sizes are computed from the rows.
#include <cstddef>

#include "Com_Cfg.h"

// The matrix writes a missing callback as NULL_PTR; here it becomes a null
// function pointer.
#pragma push_macro("NULL_PTR")
#undef NULL_PTR
// A C-style ((void*)0) does not convert to a function pointer in C++, while nullptr converts to
// function and object pointers alike. The push above saves the previous definition, and the pop
// near the end of the file restores it.
#define NULL_PTR nullptr

// --- Callbacks the matrix names ---------------------------------------------
// Declared from the rows themselves, with the signature of their column. A
// NULL_PTR column declares a placeholder that nothing references.
extern "C" {
#pragma push_macro("NULL_PTR")
#undef NULL_PTR
// A callback column is neither stringized nor pasted, so NULL_PTR in a row is expanded before it
// lands in the declaration and yields void ComCfg_NoNotification(void). Many rows may repeat it,
// since redeclaring a function identically is legal.
#define NULL_PTR ComCfg_NoNotification
// The matrix is included again and again with another set of row macros each time. It therefore
// must not have an include guard, has to give the row kinds left undefined here an empty
// expansion, and has to undefine the row macros at its end, because the same names are defined
// differently for the next pass.
#define COM_IPDU_TX(id, n, tm, co, nt, to, ...) void nt(void); void to(void);
#define COM_IPDU_RX(id, n, st, gt, co, to, rn, ...) void to(void); void rn(void);
#define COM_UPDATEBIT_TIMEOUT(ip, kind, cb, ...) void cb(void);
#define COM_SIGNAL_RX(id, n, nt, ni, ...) void nt(void); void ni(void);
#define COM_SIGGROUP_RX(id, n, nt, ni, ...) void nt(void); void ni(void);
#include "ComMatrix.def"
#undef NULL_PTR
// Each signature needs its own placeholder name. Functions with C linkage cannot be overloaded, so
// using ComCfg_NoNotification here too would conflict with its void(void) declaration.
#define NULL_PTR ComCfg_NoTxCallout
#define COM_IPDU_TX(id, n, tm, co, ...) boolean co(PduIdType, uint8*);
#include "ComMatrix.def"
#undef NULL_PTR
#define NULL_PTR ComCfg_NoRxCallout
// Rx callouts take a const pointer, unlike the Tx ones, which is why a third pass with a third
// placeholder is needed. The single pop that follows brings back the nullptr definition for the
// tables below.
#define COM_IPDU_RX(id, n, st, gt, co, ...) boolean co(PduIdType, const uint8*);
#include "ComMatrix.def"
#pragma pop_macro("NULL_PTR")
}  // extern "C"

namespace {

// --- Row summaries for the sizes --------------------------------------------
struct TxIpduRow { uint32 size; };
struct MetaRow { int ipdu; uint32 length; };
// The row summaries keep just the columns the size computations read. Members of type int refer to
// another row by its position, so the id of an I-PDU or group must equal its place in the matrix.
struct TxSigRow { uint32 updateBit; uint32 bitPos; uint32 bitSize; uint32 oldValueIndex; int ipdu; uint32 general;
                  uint32 fields; };
struct TxSigGrpRow { uint32 updateBit; int ipdu; uint32 fields; };
// A group signal knows only its group. Its I-PDU is found in two steps, through
// kTxSigGrpRows[group].ipdu.
struct TxGrpSigRow { uint32 bitPos; uint32 bufIndex; int group; uint32 bitSize; uint32 oldValueIndex; uint32 fields; };
struct RxIpduRow { uint32 size; uint32 fields; };
struct UbTimeoutRow { int ipdu; int kind; };
struct RxSigRow { uint32 bufIndex; uint32 bitSize; uint32 general; };
struct RxSigGrpRow { uint32 lastByte; uint32 arrayIndex; uint32 fields; };
struct RxSigGrpArrayRow { int group; uint32 firstByte; uint32 bufIndex; };
struct RxGrpSigRow { uint32 bufIndex; int group; uint32 bitSize; uint32 fields; };
struct GwRow { int rx; int tx; };

constexpr int kKindSignal = 0;
constexpr int kKindGroup = 1;
// The rows write the kind as SIGNAL or GROUP, and the timeout pass pastes that word onto
// COMCFG_KIND_. A misspelled kind thus becomes an unknown identifier and stops the build.
#define COMCFG_KIND_SIGNAL kKindSignal
#define COMCFG_KIND_GROUP kKindGroup

// clang-format off
constexpr TxIpduRow kTxIpduRows[] = {
#define COM_IPDU_TX(id, n, tm, co, nt, to, md, size, ...) {size},
#include "ComMatrix.def"
};
constexpr MetaRow kMetaRows[] = {
#define COM_METADATA(ip, n, len, ...) {ip, len},
#include "ComMatrix.def"
};
// The macro parameters follow the column order of the matrix and the braces follow the order of
// TxSigRow. When a column is added or moved, the parameter list has to change here as well as the
// record, or a size is computed from the wrong column.
constexpr TxSigRow kTxSigRows[] = {
#define COM_SIGNAL_TX(id, n, inv, init, ub, pos, bits, filt, old, ip, gen, f) {ub, pos, bits, old, ip, gen, f},
#include "ComMatrix.def"
};
constexpr TxSigGrpRow kTxSigGrpRows[] = {
#define COM_SIGGROUP_TX(id, n, ub, ip, first, num, arr, f) {ub, ip, f},
#include "ComMatrix.def"
};
constexpr TxGrpSigRow kTxGrpSigRows[] = {
#define COM_GROUPSIGNAL_TX(id, n, inv, init, pos, buf, grp, bits, filt, algo, old, f) {pos, buf, grp, bits, old, f},
#include "ComMatrix.def"
};
constexpr RxIpduRow kRxIpduRows[] = {
#define COM_IPDU_RX(id, n, st, gt, co, to, rn, size, ft, t, ns, ng, fs, fg, gs, gg, f) {size, f},
#include "ComMatrix.def"
};
constexpr UbTimeoutRow kUbTimeoutRows[] = {
#define COM_UPDATEBIT_TIMEOUT(ip, kind, ...) {ip, COMCFG_KIND_##kind},
#include "ComMatrix.def"
};
constexpr RxSigRow kRxSigRows[] = {
#define COM_SIGNAL_RX(id, n, nt, ni, inv, init, ub, pos, buf, bits, ip, gen, f) {buf, bits, gen},
#include "ComMatrix.def"
};
constexpr RxSigGrpRow kRxSigGrpRows[] = {
#define COM_SIGGROUP_RX(id, n, nt, ni, ub, ip, first, num, gw, last, arr, f) {last, arr, f},
#include "ComMatrix.def"
};
constexpr RxSigGrpArrayRow kRxSigGrpArrayRows[] = {
#define COM_SIGGROUP_ARRAY_RX(idx, grp, first, buf) {grp, first, buf},
#include "ComMatrix.def"
};
constexpr RxGrpSigRow kRxGrpSigRows[] = {
#define COM_GROUPSIGNAL_RX(id, n, inv, init, pos, buf, grp, bits, f) {buf, grp, bits, f},
#include "ComMatrix.def"
};
constexpr GwRow kGwSigRows[] = {
#define COM_GWMAP_SIG(rx, tx) {rx, tx},
#include "ComMatrix.def"
};
constexpr GwRow kGwGrpSigRows[] = {
#define COM_GWMAP_GRPSIG(rx, tx) {rx, tx},
#include "ComMatrix.def"
};
// Each row adds "+ 1u" to the expression, so three rows give 0u + 1u + 1u + 1u = 3. Unlike
// counting an array, this also works with no row at all.
constexpr uint32 kNumIpduGroupRefs = 0u
#define COM_IPDUGROUP_REF(...) + 1u
#include "ComMatrix.def"
    ;
constexpr uint32 kNumIpduGroups = 0u
#define COM_IPDUGROUP(...) + 1u
#include "ComMatrix.def"
    ;
constexpr uint32 kNumMask = 0u
#define COM_FILTER_MASK(...) + 1u
#include "ComMatrix.def"
    ;
constexpr uint32 kNumOneEveryN = 0u
#define COM_FILTER_ONEEVERYN(...) + 1u
#include "ComMatrix.def"
    ;
// clang-format on

template <typename T, std::size_t N>
constexpr uint32 Count(const T (&)[N]) {
  // N is deduced from a reference to the array, so passing a pointer fails to compile instead of
  // giving a wrong count.
  return static_cast<uint32>(N);
}

constexpr uint32 Max(uint32 a, uint32 b) { return (a > b) ? a : b; }
// The type code sits in the low four bits for signals and group signals alike: 0x2D gives 0x0D,
// which is 13. The higher bits are independent flags and must be masked off before FamilyOf
// divides.
constexpr uint32 TypeOf(uint32 fields) { return fields & 0x0Fu; }

// Buffer families of the type codes (the module's type / 2).
enum class Family { U8, U16, U32, F64, Opaque, Dyn };
// Two neighbouring codes share a family: 2 and 3 give U16, and 13 / 2 = 6 gives U32. Codes 0, 1, 6
// and 7 have no case of their own and fall to U8.
constexpr Family FamilyOf(uint32 type) {
  switch (type / 2u) {
    case 1u: return Family::U16;
    case 2u: case 6u: return Family::U32;
    case 4u: return Family::Opaque;
    case 5u: return Family::Dyn;
    case 7u: return Family::F64;
    default: return Family::U8;
  }
}

// Elements a signal occupies in its family's buffer.
constexpr uint32 Elements(uint32 type, uint32 bitSize) {
  // For the opaque and dynamic families the bit size column counts elements, not bits. An opaque
  // field of 8 takes 8 elements, while a 12-bit U16 field takes one.
  return ((FamilyOf(type) == Family::Opaque) || (FamilyOf(type) == Family::Dyn)) ? bitSize : 1u;
}

// Bytes after the last byte a field touches.
constexpr uint32 FieldEnd(uint32 general, uint32 bitPos, uint32 bitSize) {
  const uint32 type = TypeOf(general);
  if ((type == COM_UINT8_N) || (type == COM_UINT8_DYN)) {
    // Byte arrays start on a byte boundary and bitSize is their length in bytes: position 16 with
    // length 8 ends at 2 + 8 = 10.
    return bitPos / 8u + bitSize;
  }
  // A big-endian field has its position in its last byte, so its length does not matter: position
  // 24 ends at byte 4. A little-endian field grows upwards from its position: position 12 with 8
  // bits reaches bit 19, so it ends at 19 / 8 + 1 = 3. The bit size must be at least 1, because 0
  // at position 0 would wrap the unsigned subtraction.
  const bool bigEndian = ((general >> 4) & 1u) != 0u;
  return (bigEndian ? bitPos : bitPos + bitSize - 1u) / 8u + 1u;
}

// The buffer index comes from the matrix, so the size is the furthest end of a matching row and
// not a sum. An opaque signal of 8 elements at index 3 needs 11. Row order does not matter, gaps
// between indexes are included, and a family without rows gives 0.
constexpr uint32 RxSigBuffer(bool (*in)(uint32)) {
  uint32 size = 0u;
  for (const RxSigRow& r : kRxSigRows) {
    if (in(TypeOf(r.general))) size = Max(size, r.bufIndex + Elements(TypeOf(r.general), r.bitSize));
  }
  return size;
}

constexpr bool IsArrayRxGroup(int g) { return (kRxSigGrpRows[g].fields & 0x20u) != 0u; }
// The array flag is 0x40 here but 0x20 for Rx groups. In a Tx group 0x20 marks an update bit, as
// TxBufferSize uses it, so the two masks cannot be merged.
constexpr bool IsArrayTxGroup(int g) { return (kTxSigGrpRows[g].fields & 0x40u) != 0u; }

constexpr uint32 RxGrpSigBuffer(bool (*in)(uint32)) {
  uint32 size = 0u;
  for (const RxGrpSigRow& r : kRxGrpSigRows) {
    // Members of array groups are skipped, so their buffer index does not enlarge the typed
    // buffers. The bytes of such a group are counted by RxSigGrpArrayBuffer instead.
    if (!IsArrayRxGroup(r.group) && in(TypeOf(r.fields))) {
      size = Max(size, r.bufIndex + Elements(TypeOf(r.fields), r.bitSize));
    }
  }
  return size;
}

constexpr uint32 TxGrpSigBuffer(bool (*in)(uint32)) {
  uint32 size = 0u;
  for (const TxGrpSigRow& r : kTxGrpSigRows) {
    if (!IsArrayTxGroup(r.group) && in(TypeOf(r.fields))) {
      size = Max(size, r.bufIndex + Elements(TypeOf(r.fields), r.bitSize));
    }
  }
  return size;
}

// Opaque fields are bytes and share the U8 buffer, so their indexes and those of U8 signals come
// from one numbering and must not overlap.
constexpr bool InU8(uint32 t) { return (FamilyOf(t) == Family::U8) || (FamilyOf(t) == Family::Opaque); }
constexpr bool InU16(uint32 t) { return FamilyOf(t) == Family::U16; }
constexpr bool InU32(uint32 t) { return FamilyOf(t) == Family::U32; }
constexpr bool InF64(uint32 t) { return FamilyOf(t) == Family::F64; }
constexpr bool InDyn(uint32 t) { return FamilyOf(t) == Family::Dyn; }

constexpr uint32 RxSigGrpArrayBuffer() {
  uint32 size = 0u;
  for (const RxSigGrpArrayRow& a : kRxSigGrpArrayRows) {
    // A group occupies lastByte - firstByte bytes from its buffer index: from 2 to 10 at index 8
    // it needs 16. The subtraction is unsigned, so lastByte must not be below firstByte.
    size = Max(size, a.bufIndex + (kRxSigGrpRows[a.group].lastByte - a.firstByte));
  }
  return size;
}

// Signals and group signals share one range of old-value indexes. A signal takes part when the low
// two bits of its fields equal 2, a group signal when flag 0x20 is set; the index column of other
// rows is ignored. The highest index plus one is the size, so index 4 needs 5 entries.
constexpr uint32 OldValTrigOnChange() {
  uint32 size = 0u;
  for (const TxSigRow& r : kTxSigRows) {
    if ((r.fields & 0x03u) == 2u) size = Max(size, r.oldValueIndex + 1u);
  }
  for (const TxGrpSigRow& r : kTxGrpSigRows) {
    if ((r.fields & 0x20u) != 0u) size = Max(size, r.oldValueIndex + 1u);
  }
  return size;
}

constexpr uint32 DeferredBuffer() {
  uint32 size = 0u;
  for (const RxIpduRow& r : kRxIpduRows) {
    // The largest I-PDU with bit 0 set decides, not the sum, so the buffer has room for one such
    // I-PDU of maximum size at a time.
    if ((r.fields & 0x01u) != 0u) size = Max(size, r.size);
  }
  return size;
}

// A Tx I-PDU buffer holds the I-PDU, every field configured in it (a
// dynamic-length I-PDU has no static part) and its metadata after Size.
constexpr uint32 TxBufferSize(int tx) {
  uint32 end = kTxIpduRows[tx].size;
  for (const TxSigRow& r : kTxSigRows) {
    if (r.ipdu != tx) continue;
    end = Max(end, FieldEnd(r.general, r.bitPos, r.bitSize));
    // The update bit may lie beyond the signal's own data, so it is checked separately: bit 63
    // needs 8 bytes. Without flag 0x20 the column has no meaning and must not enlarge the buffer.
    if ((r.general & 0x20u) != 0u) end = Max(end, r.updateBit / 8u + 1u);
  }
  for (const TxGrpSigRow& r : kTxGrpSigRows) {
    if (kTxSigGrpRows[r.group].ipdu == tx) end = Max(end, FieldEnd(r.fields, r.bitPos, r.bitSize));
  }
  for (const TxSigGrpRow& g : kTxSigGrpRows) {
    if ((g.ipdu == tx) && ((g.fields & 0x20u) != 0u)) end = Max(end, g.updateBit / 8u + 1u);
  }
  for (const MetaRow& m : kMetaRows) {
    // Metadata is placed from the configured size on, not after the furthest field. An I-PDU of 8
    // bytes with 4 bytes of metadata needs 12.
    if (m.ipdu == tx) end = Max(end, kTxIpduRows[tx].size + m.length);
  }
  // C++ has no arrays of length zero, so an I-PDU with nothing in it still gets one byte.
  return Max(end, 1u);
}

constexpr uint32 RxBufferSize(int rx) { return Max(kRxIpduRows[rx].size, 1u); }

// First row and number of rows of one Rx I-PDU's update-bit timeouts of a kind.
constexpr uint32 UbFirst(int rx, int kind) {
  // Without a matching row the result is 0, the same as for a match in the first row. Only UbCount
  // tells the two apart, so use both together.
  for (uint32 i = 0u; i < Count(kUbTimeoutRows); ++i) {
    if ((kUbTimeoutRows[i].ipdu == rx) && (kUbTimeoutRows[i].kind == kind)) return i;
  }
  return 0u;
}
constexpr uint32 UbCount(int rx, int kind) {
  uint32 n = 0u;
  for (const UbTimeoutRow& r : kUbTimeoutRows) {
    if ((r.ipdu == rx) && (r.kind == kind)) ++n;
  }
  return n;
}
// Each row must lie within the range that starts at the first row of its I-PDU and kind and is as
// long as their number. If such rows stand at 0 and 2, the range is 0 to 1 and row 2 fails.
constexpr bool UbRowsContiguous() {
  for (uint32 i = 0u; i < Count(kUbTimeoutRows); ++i) {
    const UbTimeoutRow& r = kUbTimeoutRows[i];
    const uint32 first = UbFirst(r.ipdu, r.kind);
    if ((i < first) || (i >= first + UbCount(r.ipdu, r.kind))) return false;
  }
  return true;
}
// The per-I-PDU tables store just a start pointer and a count, so a foreign row in between would
// be taken for one of the I-PDU's own.
static_assert(UbRowsContiguous(), "update-bit timeout rows of one I-PDU and kind must be consecutive");

// Gateway routes are indexed by the source id: one destination per source.
constexpr bool GwRowsBySource(const GwRow* rows, uint32 n) {
  // Requiring row i to have source i demands order, no gaps and no duplicates at once. A second
  // destination for source 3 would stand in row 4 and fail.
  for (uint32 i = 0u; i < n; ++i) {
    if (rows[i].rx != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(GwRowsBySource(kGwSigRows, Count(kGwSigRows)), "gateway signal rows must be ordered by source");
static_assert(GwRowsBySource(kGwGrpSigRows, Count(kGwGrpSigRows)), "gateway group-signal rows must be ordered by source");

// The explicit cast avoids a narrowing error in the braces below, but it also drops the upper bits
// without a message: 65536 would become 0. Sizes have to stay within 65535.
constexpr uint16 U16(uint32 v) { return static_cast<uint16>(v); }

// The initialisers are matched by position, so the names in the comments must follow the member
// order of the record. The number of gateway source I-PDUs equals the number of Rx I-PDUs.
constexpr Com_Prv_CfgSizes_tst kSizes = {
    /*numTxIpdu*/ U16(Count(kTxIpduRows)), /*numRxIpdu*/ U16(Count(kRxIpduRows)),
    /*numTxSig*/ U16(Count(kTxSigRows)), /*numRxSig*/ U16(Count(kRxSigRows)),
    /*numTxSigGrp*/ U16(Count(kTxSigGrpRows)), /*numRxSigGrp*/ U16(Count(kRxSigGrpRows)),
    /*numTxGrpSig*/ U16(Count(kTxGrpSigRows)), /*numRxGrpSig*/ U16(Count(kRxGrpSigRows)),
    /*numIpduGrp*/ U16(kNumIpduGroups), /*numIpduGrpRef*/ U16(kNumIpduGroupRefs),
    /*numGwSrcIpdu*/ U16(Count(kRxIpduRows)),
    /*sizeSigU8*/ U16(RxSigBuffer(InU8)), /*sizeSigU16*/ U16(RxSigBuffer(InU16)),
    /*sizeSigU32*/ U16(RxSigBuffer(InU32)), /*sizeSigF64*/ U16(RxSigBuffer(InF64)),
    /*sizeSigDyn*/ U16(RxSigBuffer(InDyn)),
    /*sizeRxGrpSigU8*/ U16(RxGrpSigBuffer(InU8)), /*sizeRxGrpSigU16*/ U16(RxGrpSigBuffer(InU16)),
    /*sizeRxGrpSigU32*/ U16(RxGrpSigBuffer(InU32)), /*sizeRxSigGrpArrayBuf*/ U16(RxSigGrpArrayBuffer()),
    /*sizeTxGrpSigU8*/ U16(TxGrpSigBuffer(InU8)), /*sizeTxGrpSigU16*/ U16(TxGrpSigBuffer(InU16)),
    /*sizeTxGrpSigU32*/ U16(TxGrpSigBuffer(InU32)),
    /*sizeFOldVal*/ U16(kNumMask), /*sizeOneEveryN*/ U16(kNumOneEveryN),
    /*sizeOldValTrigOnChng*/ U16(OldValTrigOnChange()), /*sizeDeferredBuffer*/ U16(DeferredBuffer())};

// --- Buffers -------------------------------------------------------------------
#define COM_IPDU_TX(id, n, ...) uint8 Com_IpduBuf_##n[TxBufferSize(id)];
// The buffers have internal linkage, so other files reach them through the pointers in the I-PDU
// tables. The id is used as a row position to compute the size, hence ids must follow the order of
// the rows.
#define COM_IPDU_RX(id, n, ...) uint8 Com_LocalBuf_##n[RxBufferSize(id)];
#include "ComMatrix.def"

// --- Transmission modes and metadata -----------------------------------------
const Com_TransModeInfo kTxModes[] = {
#define COM_TXMODE(idx, ip, period, offset, rep, numRep, mode, phase) \
  {period, offset, rep, numRep, mode, (phase) ? TRUE : FALSE},
#include "ComMatrix.def"
};

// Each row supplies four data bytes whatever its length says, since the macro has a fixed
// parameter list.
#define COM_METADATA(ip, n, len, d0, d1, d2, d3) const Com_MetaDataInfo Com_MetaData_##n = {len, {d0, d1, d2, d3}};
#include "ComMatrix.def"

// --- Update-bit timeouts of the Rx I-PDUs ------------------------------------
const Com_SignalTimeoutInfo kUbTimeoutInfo[COM_CFG_DIM(sizeof(kUbTimeoutRows) / sizeof(kUbTimeoutRows[0]))] = {
#define COM_UPDATEBIT_TIMEOUT(ip, kind, cb, first, timeout, sig) {cb, first, timeout, sig},
#include "ComMatrix.def"
};
// The tick counters run parallel to kUbTimeoutInfo: the same index belongs to the same timeout.
// That lets one start index and one count describe both arrays for an I-PDU.
uint16 Com_UpdateBitTimeoutTicks[COM_CFG_DIM(sizeof(kUbTimeoutRows) / sizeof(kUbTimeoutRows[0]))];

// One table per I-PDU and kind; only those the I-PDU rows reference are kept.
#define COM_IPDU_RX(id, n, ...)                                                                                \
  const Com_UpdatebitTimeoutInfo Com_##n##_SigTOutRef = {&kUbTimeoutInfo[UbFirst(id, kKindSignal)],            \
                                                         &Com_UpdateBitTimeoutTicks[UbFirst(id, kKindSignal)], \
                                                         static_cast<uint8>(UbCount(id, kKindSignal))};        \
  const Com_UpdatebitTimeoutInfo Com_##n##_SigGrpTOutRef = {&kUbTimeoutInfo[UbFirst(id, kKindGroup)],          \
                                                            &Com_UpdateBitTimeoutTicks[UbFirst(id, kKindGroup)], \
                                                            static_cast<uint8>(UbCount(id, kKindGroup))};
#include "ComMatrix.def"

}  // namespace

extern "C" {

// A const object at namespace scope has internal linkage in C++, even within extern "C" braces.
// These tables are visible to other files only if an extern declaration comes first, so the header
// include must stay above.
const Com_Prv_CfgSizes_tst Com_Prv_xCfgSizes = kSizes;

// clang-format off
const Com_Prv_xTxIpduInfoCfg_tst Com_Prv_xTxIpduCfg_acst[] = {
#define COM_IPDU_TX(id, n, tm, co, nt, to, md, size, timeout, minDelay, numSig, numGrp, pdur, firstSig, firstGrp, f, pad) \
  {Com_IpduBuf_##n, &kTxModes[tm], co, nt, to, md, size, timeout, minDelay, numSig, numGrp, pdur, firstSig, firstGrp, f, pad},
#include "ComMatrix.def"
};

// The local buffer takes the place of the id and name columns, and the remaining columns pass
// through unchanged. The timeout reference tables have to be defined before this point because the
// rows may take their addresses.
const Com_Prv_xRxIpduInfoCfg_tst Com_Prv_xRxIpduCfg_acst[] = {
#define COM_IPDU_RX(id, n, st, gt, co, to, rn, ...) {Com_LocalBuf_##n, st, gt, co, to, rn, __VA_ARGS__},
#include "ComMatrix.def"
};

// Id and name are dropped and everything after them goes straight into the record, so the matrix
// columns must match its member order. As the id is not stored, a row is found by position alone.
// The signal, group and group-signal tables below work the same way.
const Com_Prv_xTxSigCfg_tst Com_Prv_xTxSigCfg_acst[] = {
#define COM_SIGNAL_TX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xRxSigCfg_tst Com_Prv_xRxSigCfg_acst[] = {
#define COM_SIGNAL_RX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xTxSigGrpCfg_tst Com_Prv_xTxSigGrpCfg_acst[] = {
#define COM_SIGGROUP_TX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xRxSigGrpCfg_tst Com_Prv_xRxSigGrpCfg_acst[] = {
#define COM_SIGGROUP_RX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xTxGrpSigCfg_tst Com_Prv_xTxGrpSigCfg_acst[] = {
#define COM_GROUPSIGNAL_TX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xRxGrpSigCfg_tst Com_Prv_xRxGrpSigCfg_acst[] = {
#define COM_GROUPSIGNAL_RX(id, n, ...) {__VA_ARGS__},
#include "ComMatrix.def"
};

const Com_Prv_xTxSigGrpArrayCfg_tst Com_Prv_xTxSigGrpArrayCfg_acst[] = {
#define COM_SIGGROUP_ARRAY_TX(idx, grp, first, len) {first, len},
#include "ComMatrix.def"
};

// No length is stored for an Rx array group. Its extent follows from the last byte in the group
// row and the first byte here.
const Com_Prv_xRxSigGrpArrayCfg_tst Com_Prv_xRxSigGrpArrayCfg_acst[] = {
#define COM_SIGGROUP_ARRAY_RX(idx, grp, first, buf) {first, buf},
#include "ComMatrix.def"
};

// A group is a range in the reference table below: first 4 and number 3 cover entries 4, 5 and 6.
// References of one group must therefore be consecutive.
const Com_Prv_xIpduGrpInfoCfg_tst Com_Prv_xIpduGrpCfg_acst[] = {
#define COM_IPDUGROUP(id, first, num) {first, num},
#include "ComMatrix.def"
};

const Com_IpduIdType Com_Prv_xIPduGrp_IpduRefCfg_au8[] = {
#define COM_IPDUGROUP_REF(idx, grp, ipdu) ipdu,
#include "ComMatrix.def"
};

const float64 Com_FloatValArray[] = {
#define COM_FLOATVAL(idx, value) value,
#include "ComMatrix.def"
};

// The idx column is dropped in the filter tables too, so the row with index 2 has to be the third.
// The number of rows here also sets sizeOneEveryN, just as the mask rows set sizeFOldVal.
const Com_OneEveryNType Com_OneEveryN_Const[] = {
#define COM_FILTER_ONEEVERYN(idx, period, offset, occurrence) {period, offset, occurrence},
#include "ComMatrix.def"
};

const Com_MaskXType Com_MaskX[] = {
#define COM_FILTER_MASKX(idx, mask, x) {mask, x},
#include "ComMatrix.def"
};

const uint32 Com_Mask[] = {
#define COM_FILTER_MASK(idx, mask) mask,
#include "ComMatrix.def"
};

const Com_POSMinMaxType Com_POSMinMax[] = {
#define COM_FILTER_POSMINMAX(idx, min, max) {min, max},
#include "ComMatrix.def"
};

const Com_TransModeInfo Com_NONE_TransModeInfo = {0, 0, 0, 0, COM_TXMODE_NONE, FALSE};

const Com_Prv_xGwCfgSizes_tst Com_Prv_xGwCfgSizes = {U16(Count(kGwSigRows)), U16(Count(kGwGrpSigRows))};

// The count is fixed at one destination per source. Together with the ordering assertion this
// makes row i here and row i of the id table describe the same route.
const Com_Prv_xGwMapSigCfg_tst Com_Prv_xGwMapSigCfg_acst[] = {
#define COM_GWMAP_SIG(rx, tx) {rx, 1u},
#include "ComMatrix.def"
};

const Com_Prv_xGwMapSigIdCfg_tst Com_Prv_xGwMapSigIdCfg_acst[] = {
#define COM_GWMAP_SIG(rx, tx) {tx},
#include "ComMatrix.def"
};

const Com_Prv_xGwMapGrpSigCfg_tst Com_Prv_xGwMapGrpSigCfg_acst[] = {
#define COM_GWMAP_GRPSIG(rx, tx) {rx, 1u},
#include "ComMatrix.def"
};

const Com_Prv_xGwMapGrpSigIdCfg_tst Com_Prv_xGwMapGrpSigIdCfg_acst[] = {
#define COM_GWMAP_GRPSIG(rx, tx) {tx},
#include "ComMatrix.def"
};
// clang-format on

}  // extern "C"

#undef COMCFG_KIND_SIGNAL
#undef COMCFG_KIND_GROUP
#pragma pop_macro("NULL_PTR")

// The expansion stands outside the extern "C" block and after NULL_PTR is restored. It has to
// bring its own semicolons, and it can use kSizes because the unnamed namespace is in this same
// source file.
COM_CFG_DEFINE_RAM(kSizes)
