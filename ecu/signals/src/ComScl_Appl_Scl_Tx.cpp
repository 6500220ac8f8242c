// Transmit scaling: each function asks Com whether its PDU's next
// transmission is close enough, takes a snapshot of the PDU's ports, converts
// every signal by its rule (ComScl_Appl_Scl_Tx.def) and hands the raw values to
// Com through one send function per signal, group signal and group.
//
// A raw value reaches its send function with its low-order bits kept. Every
// conversion is 32-bit integer arithmetic that is defined for any port value
// and any factor row (ComScl_Appl_Scl_Conv.h).
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "Bfx.h"
#include "Com.h"
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "ComScl_Appl_Scl_Conv.h"
#include "ComScl_Appl_Scl_Tx.h"

extern "C" {
// These eight cells hold the raw value last sent for signals whose rules may repeat it. MemGet and
// MemSet reach them by number, 1 for this one up to 8 for Msg68Sig18Bit. They start at 0, so a
// repeat before the first send gives 0.
sint16 ComScl_Appl_RawSignal_FrPdu51Sig12Bit_Tx_l_s16 = 0;
sint8 ComScl_Appl_RawSignal_FrPdu51Sig08Bit_Tx_l_s8 = 0;
uint16 ComScl_Appl_RawSignal_FrPdu60Sig15Bit_Tx_l_u16 = 0u;
uint8 ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8 = 0u;
sint8 ComScl_Appl_RawSignal_Msg51Sig08Bit_Tx_l_s8 = 0;
sint16 ComScl_Appl_RawSignal_Msg55Sig14Bit_Tx_l_s16 = 0;
sint16 ComScl_Appl_RawSignal_Msg55Sig11Bit_Tx_l_s16 = 0;
uint32 ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32 = 0u;
}

namespace {

using comscl::Limit;

// Gives the width and sign with which Read fetches a port; IsSigned derives the signedness of the
// conversion from it.
enum PortType : uint8 { U8, S8, U16, S16, U32, S32 };
enum Kind : uint8 { kSignal, kShadow, kGroup };
enum Rule : uint8 { kVal, kCon, kFac, kShr, kFac2, kSpc };
// The order matters: Evaluate treats everything from LE_LAST on as "repeat the last raw value", so
// an operator that sends a fixed raw value must stand before it.
enum OvrOp : uint8 { NONE, LE, GE, EQ, LE_LAST, GE_LAST, EQ_LAST };

struct TxRow;

// What a rule function sees: its own snapshot value, the snapshot of the
// other ports of the PDU, the raw memory and the signedness of the row.
struct TxCtx {
  // rows and snap run in parallel, n entries each: snap[i] is the value read for rows[i].
  const TxRow* rows;
  const int64_t* snap;
  std::size_t n;
  int64_t x;
  // Raw value last stored for this signal, or 0 when the row has no memory cell.
  int64_t last;
  bool portSigned;
  bool rawSigned;
  int64_t Snap(const void* port) const;
};

// A rule function: false when nothing is to be sent.
using SpcFn = bool (*)(const TxCtx&, int64_t&);

// One line of a PDU's table. COMSCL_TX_ROW and COMSCL_TX_GROUP fill it by position, so a field
// moved or added here must move in both macros. Group rows use only kind, group and variant.
struct TxRow {
  Kind kind;
  void (*send)(int64_t);
  void (*group)(void);
  const void* port;
  PortType pt;
  Rule rule;
  // Meaning depends on rule: the raw constant for kCon, the factor row number for kFac, kShr and
  // kFac2; kVal and kSpc don't read it.
  int64_t arg;
  SpcFn spc;
  // kFac2 takes factor row arg up to and including split and arg2 above it. The phys limits apply
  // to the port value and the net limits to the raw value; kSpc rows bypass both.
  int64_t arg2, split, physLo, physHi, netLo, netHi;
  // Number of the raw memory cell, 0 for none.
  uint8 mem;
  // Null means the row is not switchable and is always handled.
  boolean (*variant)(void);
  // Looked up in the PDU's snapshot, not read directly, so it has to be the port of some row in
  // the same table.
  const void* ovrPort;
  OvrOp ovrOp;
  int64_t ovrVal, ovrRaw;
  bool rawSigned;
};

// Finds a port by address and returns the value of the first row that has it, as read with that
// row's type. A port that is in no row gives 0, which a caller can't tell from a real 0.
int64_t TxCtx::Snap(const void* port) const {
  for (std::size_t i = 0; i < n; ++i) {
    if (rows[i].port == port) return snap[i];
  }
  return 0;
}

// Widening to 64 bits keeps both 32-bit types exact: the bits 0xFFFFFFFF give 4294967295 as U32
// and -1 as S32.
int64_t Read(const void* p, PortType t) {
  switch (t) {
    case U8: return *static_cast<const uint8*>(p);
    case S8: return *static_cast<const sint8*>(p);
    case U16: return *static_cast<const uint16*>(p);
    case S16: return *static_cast<const sint16*>(p);
    case U32: return *static_cast<const uint32*>(p);
    case S32: return *static_cast<const sint32*>(p);
  }
  return 0;
}

int64_t MemGet(uint8 m) {
  switch (m) {
    case 1: return ComScl_Appl_RawSignal_FrPdu51Sig12Bit_Tx_l_s16;
    case 2: return ComScl_Appl_RawSignal_FrPdu51Sig08Bit_Tx_l_s8;
    case 3: return ComScl_Appl_RawSignal_FrPdu60Sig15Bit_Tx_l_u16;
    case 4: return ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8;
    case 5: return ComScl_Appl_RawSignal_Msg51Sig08Bit_Tx_l_s8;
    case 6: return ComScl_Appl_RawSignal_Msg55Sig14Bit_Tx_l_s16;
    case 7: return ComScl_Appl_RawSignal_Msg55Sig11Bit_Tx_l_s16;
    case 8: return ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32;
    default: return 0;
  }
}

// The numbers must match those in MemGet. The cast keeps only the low-order bits that fit the
// cell, so the repeated value is the narrowed one.
void MemSet(uint8 m, int64_t v) {
  switch (m) {
    case 1: ComScl_Appl_RawSignal_FrPdu51Sig12Bit_Tx_l_s16 = static_cast<sint16>(v); break;
    case 2: ComScl_Appl_RawSignal_FrPdu51Sig08Bit_Tx_l_s8 = static_cast<sint8>(v); break;
    case 3: ComScl_Appl_RawSignal_FrPdu60Sig15Bit_Tx_l_u16 = static_cast<uint16>(v); break;
    case 4: ComScl_Appl_RawSignal_Msg00Sig05Bit_Tx_l_u8 = static_cast<uint8>(v); break;
    case 5: ComScl_Appl_RawSignal_Msg51Sig08Bit_Tx_l_s8 = static_cast<sint8>(v); break;
    case 6: ComScl_Appl_RawSignal_Msg55Sig14Bit_Tx_l_s16 = static_cast<sint16>(v); break;
    case 7: ComScl_Appl_RawSignal_Msg55Sig11Bit_Tx_l_s16 = static_cast<sint16>(v); break;
    case 8: ComScl_Appl_RawSignal_Msg68Sig18Bit_Tx_l_u32 = static_cast<uint32>(v); break;
    default: break;
  }
}

// The rational conversion with row k into lo..hi. For an unsigned raw type
// the limits compare as unsigned 32-bit values: a negative quotient of a
// signed division counts as a large value and gives hi.
int64_t TxConv(unsigned k, int64_t x, bool portSigned, bool rawSigned, int64_t lo, int64_t hi, bool shortcut) {
  const auto& row = comscl::Row(k);
  // One signed side is enough to make the division signed.
  const bool s = portSigned || rawSigned;
  // With the limits wide open, the real limits are applied below, where the sign of the quotient
  // can still be seen. A result at either extreme is taken as lo or hi.
  const int64_t q = shortcut ? comscl::Shortcut(row, x, s, INT64_MIN, INT64_MAX)
                             : comscl::Rational(row, x, s, INT64_MIN, INT64_MAX);
  if (q == INT64_MIN) return lo;
  if (q == INT64_MAX) return hi;
  // Has to come before Limit, which would turn a negative quotient into lo: with 0..255, -1 gives
  // 255 here, not 0.
  if (!rawSigned && q < 0) return hi;
  return Limit(q, lo, hi);
}

int64_t Fac(const TxCtx& c, unsigned k, int64_t lo, int64_t hi) {
  return TxConv(k, c.x, c.portSigned, c.rawSigned, lo, hi, false);
}
int64_t Shr(const TxCtx& c, unsigned k, int64_t lo, int64_t hi) {
  return TxConv(k, c.x, c.portSigned, c.rawSigned, lo, hi, true);
}

bool In(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// ---- Rule functions of the signals with tables of their own ----

bool Spc_Msg00Sig02Bit(const TxCtx& c, int64_t& out) {
  // Another port decides first: while Msg00Sig05Bit reads 3, this signal sends 3 whatever its own
  // port holds.
  if (c.Snap(&ApplPort_Msg00Sig05Bit) == 3) {
    out = 3;
  } else {
    out = (c.x == VALID_E) ? 1 : 0;
  }
  return true;
}

bool Spc_Msg00Sig05Bit(const TxCtx& c, int64_t& out) {
  // Port values 4 and 7 repeat the last raw value, while 5 and 8 send 31. Values from 15 up never
  // reach the table and send 4, negative ones send 0.
  static constexpr int8_t kTable[15] = {1, 2, 3, 0, -1, 31, 0, -1, 31, 0, 0, 0, 0, 0, 0};  // -1: last value
  if (c.x < 0) {
    out = 0;
  } else if (c.x >= 15) {
    out = 4;
  } else {
    const int8_t v = kTable[c.x];
    out = (v < 0) ? c.last : v;
  }
  return true;
}

bool Spc_Msg00Sig08Bit(const TxCtx& c, int64_t& out) {
  // A port value outside 0..100 sends 0 instead of being limited to the nearest end.
  out = In(c.x, 0, 100) ? Shr(c, 73u, 0, 255) : 0;
  return true;
}

bool Spc_Msg00Sig09Bit(const TxCtx& c, int64_t& out) {
  // Raw values from valid input lie in 6..508, so 0 is left for port values below 0 or above 127.
  if (c.x == 0) {
    out = 6;
  } else if (In(c.x, 1, 126)) {
    out = Shr(c, 74u, 6, 508);
  } else if (c.x == 127) {
    out = 508;
  } else {
    out = 0;
  }
  return true;
}

bool Spc_Msg00Sig12Bit(const TxCtx& c, int64_t& out) {
  // Each band has its own factor row and its own raw range. The gaps between bands are not
  // interpolated: 20 goes through row 75, but 21 to 24 send 0, as do 66 to 69, 111 to 114, and
  // anything below 1 or above 270.
  if (In(c.x, 1, 20)) {
    out = Fac(c, 75u, 11, 200);
  } else if (In(c.x, 25, 65)) {
    out = Fac(c, 76u, 201, 600);
  } else if (In(c.x, 70, 110)) {
    out = Fac(c, 77u, 601, 1000);
  } else if (c.x == 115) {
    out = 1001;
  } else if (In(c.x, 116, 270)) {
    out = Shr(c, 78u, 1001, 2550);
  } else {
    out = 0;
  }
  return true;
}

bool Spc_Msg21Sig12Bit(const TxCtx& c, int64_t& out) {
  // The ends are reversed: low port values give the highest raw value and high ones the lowest.
  // -21 already sends 2047 without the row, while 21 still goes through it.
  if (c.x <= -21) {
    out = 2047;
  } else if (c.x <= 21) {
    out = Fac(c, 82u, -2048, 2047);
  } else {
    out = -2048;
  }
  return true;
}

bool Spc_Msg23BitField01(const TxCtx& c, int64_t& out) {
  // Takes five bits from bit 8 up: 0x1234 gives 0x12, that is 18.
  out = Bfx_Prv_GetBits_u16u8u8_u16_Inl(static_cast<uint16>(c.x), 8u, 5u);
  return true;
}
bool Spc_Msg23BitField02(const TxCtx& c, int64_t& out) {
  out = Bfx_Prv_GetBits_u16u8u8_u16_Inl(static_cast<uint16>(c.x), 0u, 8u);
  return true;
}
bool Spc_Msg23Sig08Bit_b0(const TxCtx& c, int64_t& out) {
  static constexpr uint8 kTable[2] = {1u, 1u};
  out = kTable[Bfx_Prv_GetBit_u8u8_u8_Inl(static_cast<uint8>(c.x), 0u)];
  return true;
}
bool Spc_Msg23Sig08Bit_b1(const TxCtx& c, int64_t& out) {
  out = Bfx_Prv_GetBit_u8u8_u8_Inl(static_cast<uint8>(c.x), 1u);
  return true;
}
bool Spc_Msg23Sig08Bit_b5(const TxCtx& c, int64_t& out) {
  (void)Bfx_Prv_GetBits_u8u8u8_u8_Inl(static_cast<uint8>(c.x), 5u, 2u);
  out = 0;
  return true;
}
bool Spc_Msg23Sig16Bit(const TxCtx& c, int64_t& out) {
  // Negative values are caught before the row because, for an unsigned raw type, TxConv would turn
  // a negative quotient into the upper limit 65535.
  out = (c.x < 0) ? 0 : Fac(c, 87u, 0, 65535);
  return true;
}

int64_t Msg50Sig09Bit(const TxCtx& c) { return c.Snap(&ApplPort_Msg50Sig09Bit); }  // read as uint16

bool Spc_Msg50Sig02Bit(const TxCtx& c, int64_t& out) {
  // Two neighbouring ports can force the value 3: Msg50Sig08Bit at 0, or Msg50Sig09Bit within
  // 0..3. Otherwise the port value is limited to 0..3.
  if (c.Snap(&ApplPort_Msg50Sig08Bit) == 0 || In(Msg50Sig09Bit(c), 0, 3)) {
    out = 3;
  } else {
    out = Limit(c.x, 0, 3);
  }
  return true;
}
bool Spc_Msg50Sig09Bit(const TxCtx& c, int64_t& out) {
  out = (c.x <= 510) ? c.x : 510;
  return true;
}
bool Spc_Msg50Sig08Bit(const TxCtx& c, int64_t& out) {
  const int64_t s09 = Msg50Sig09Bit(c);
  // The order sets the priority: a port value of 0 sends 3 even when Msg50Sig09Bit lies in a
  // window that sends 255. Msg50Sig09Bit values 91 to 99 lie between the windows, so there the
  // value is converted as usual.
  if (c.x == 0) {
    out = 3;
  } else if (In(s09, 0, 90) || In(s09, 100, 200)) {
    out = 255;
  } else if (c.x <= 800) {
    out = Fac(c, 88u, 0, 200);
  } else {
    out = 200;
  }
  return true;
}

bool Spc_Msg51Tolerance(const TxCtx& c, int64_t& out) {
  const int64_t q = c.Snap(&NMSG_WheelToleranceInfo_FR_ST.Qualifier_N);
  // The qualifier decides before the tolerance is looked at. 5 repeats the last raw value; 0 and
  // anything outside -8..7 send 127. For the remaining values the tolerance is converted, or sent
  // as 0 when it lies outside -1000..1000.
  if (q == 5) {
    out = c.last;
  } else if (q == 0 || q > 7 || q < -8) {
    out = 127;
  } else if (!In(c.x, -1000, 1000)) {
    out = 0;
  } else {
    out = Fac(c, 89u, -128, 127);
  }
  return true;
}
bool Spc_Msg51Qualifier(const TxCtx& c, int64_t& out) {
  // Values 0 and 2 to 5 give -8; 1 and everything else give 0.
  out = (c.x == 0 || In(c.x, 2, 5)) ? -8 : 0;
  return true;
}

bool Spc_Msg52Sig09Bit(const TxCtx& c, int64_t& out) {
  // Only 296 to 337 go through the row. Below that the raw value stays at 222, from 338 to 510 at
  // 253, and from 511 on it drops to 0.
  if (c.x <= 295) {
    out = 222;
  } else if (c.x <= 337) {
    out = Fac(c, 90u, 222, 253);
  } else if (c.x <= 510) {
    out = 253;
  } else {
    out = 0;
  }
  return true;
}

bool Spc_Msg55Sig14Bit(const TxCtx& c, int64_t& out) {
  const int64_t x = c.x;
  // The range check comes first, so the branches below see only -8192..8191. 142 sends -8192, 143
  // sends 341, 144 sends 8191, and 5001 to 8191 repeat the last raw value.
  if (x < -8192 || x > 8191) {
    out = 0;
  } else if (x <= 142) {
    out = -8192;
  } else if (x == 143) {
    out = 341;
  } else if (x <= 5000) {
    out = 8191;
  } else {
    out = c.last;
  }
  return true;
}

bool Spc_Msg55Sig11Bit(const TxCtx& c, int64_t& out) {
  const int64_t x = c.x;
  // Each branch relies on the ones above it, so their order must stay. -32768 has to be caught
  // before the test for -123, which would send -1024 instead of 1023. The last branch is left with
  // 32767 alone for a 16-bit port.
  if (x == -32768) {
    out = 1023;
  } else if (x <= -123) {
    out = -1024;
  } else if (x <= 67) {
    out = c.last;
  } else if (x <= 121) {
    out = 235;
  } else if (x <= 179) {
    out = 236;
  } else if (x <= 199) {
    out = c.last;
  } else if (x == 200) {
    out = 235;
  } else if (x == 201) {
    out = c.last;
  } else if (x <= 32766) {
    out = 1023;
  } else {
    out = -1024;
  }
  return true;
}

bool Spc_Msg63Sig08Bit(const TxCtx& c, int64_t& out) {
  // Negative values all send -127; from 0 up the value is limited to 100.
  out = (c.x < 0) ? -127 : Limit(c.x, 0, 100);
  return true;
}

// 0 and 1 through the row, 2 to 8500 the upper limit 145, above 0.
int64_t Limited145(const TxCtx& c, unsigned row) {
  // Negative port values take this branch too, and for an unsigned raw type a negative quotient
  // comes back from TxConv as 145.
  if (c.x <= 1) return Fac(c, row, 0, 145);
  return (c.x <= 8500) ? 145 : 0;
}

bool Spc_Msg69Sig11Bit(const TxCtx& c, int64_t& out) {
  out = Limited145(c, 104u);
  return true;
}

bool Spc_Msg68Sig10Bit(const TxCtx&, int64_t& out) {
  uint16 v = 0u;
  // The value comes from the user function, not from the port. Any result but E_OK makes Run skip
  // the send, so Com keeps what it had.
  const bool ok = UserDefinedProcessing_Msg68Sig10Bit(&v) == E_OK;
  out = v;
  return ok;
}
bool Spc_Msg68Sig11Bit(const TxCtx& c, int64_t& out) {
  // The callout gets the already limited value by pointer and may replace it; what it leaves there
  // is sent without another limit.
  uint16 v = static_cast<uint16>(Limited145(c, 102u));
  const bool ok = UserCallout_Msg68Sig11Bit(&v) == E_OK;
  out = v;
  return ok;
}
bool Spc_Msg68Sig12Bit(const TxCtx& c, int64_t& out) {
  uint16 v = 0u;
  // The port value only picks the function and is not passed on: 127 takes the first, 128 the
  // second.
  const Std_ReturnType r = (c.x <= 127) ? UserDefinedConversion_Msg68Sig13Bit_1(&v)
                                        : UserDefinedConversion_Msg68Sig12Bit_INVALID(&v);
  out = v;
  return r == E_OK;
}
bool Spc_Msg68Sig13Bit(const TxCtx&, int64_t& out) {
  uint16 v = 0u;
  // The callout works on the result of the processing, so it runs only after that has succeeded;
  // both must return E_OK for a send.
  if (UserDefinedProcessing_Msg68Sig13Bit(&v) != E_OK) return false;
  const bool ok = UserCallout_Msg68Sig13Bit(&v) == E_OK;
  out = v;
  return ok;
}
bool Spc_Msg68Sig18Bit(const TxCtx& c, int64_t& out) {
  // Starts from the last raw value, which the processing function can therefore read. If either
  // step fails, nothing is sent and the memory keeps its old value.
  uint32 v = static_cast<uint32>(c.last);
  if (UserDefinedProcessing_Msg68Sig18Bit(&v) != E_OK) return false;
  const bool ok = UserCallout_Msg68Sig18Bit(&v) == E_OK;
  out = v;
  return ok;
}

// ---- Variant switches of the sends that depend on more than one ----

boolean V_Msg23Sig08Bit_b0(void) {
  // Both switches must be on, since a row can name only one variant function.
  return (isVariant_Msg23Sig08Bit_b0_Tx_NetPort() && isVariant_Msg23Sig08Bit_b0_Tx_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg23Sig08Bit_b1(void) {
  return (isVariant_Msg23Sig08Bit_b1_Tx_NetPort() && isVariant_Msg23Sig08Bit_b1_Tx_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg23Sig08Bit_b5(void) {
  return (isVariant_Msg23Sig08Bit_b5_Tx_NetPort() && isVariant_Msg23Sig08Bit_b5_Tx_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg50Group(void) { return isVariant_Msg50SigGroup01_Tx_NetPort(); }
boolean V_Msg50Sig01Bit(void) {
  // Tied to the group's switch, so the shadow signal isn't updated while its group is not being
  // sent.
  return (isVariant_Msg50SigGroup01_Tx_NetPort() && isVariant_Msg50Sig01Bit_Tx_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg50Sig03Bit(void) {
  return (isVariant_Msg50SigGroup01_Tx_NetPort() && isVariant_Msg50Sig03Bit_Tx_NetPort() &&
          isVariant_Msg50Sig03Bit_Tx_SigProc())
             ? TRUE
             : FALSE;
}
boolean V_Msg51Mixed(void) { return isVariant_Mixed01_Enabled(); }
boolean V_Msg51Sig08Bit(void) {
  return (isVariant_Msg51Sig08Bit_Tx_NetPort() && isVariant_Msg51Sig08_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg51Tolerance(void) {
  return (isVariant_Msg51Sig08Bit_Tx_NetPort() && isVariant_Msg51Sig08_Tolerance_SW_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg52Sig01Bit(void) { return isVariant_Msg52Sig01Bit_Tx_NetPort(); }
boolean V_Msg52Sig02Bit(void) {
  return (isVariant_Msg52Sig02Bit_Tx_NetPort() && isVariant_Msg52Sig02Bit_Tx_SigProc()) ? TRUE : FALSE;
}
boolean V_Msg52Group(void) { return isVariant_Msg52SigGroup01_Tx_NetPort(); }

// ---- Evaluation ----

bool Holds(OvrOp op, int64_t v, int64_t ref) {
  switch (op) {
    // The _LAST forms compare exactly like the plain ones; they differ only in what Evaluate
    // sends.
    case LE: case LE_LAST: return v <= ref;
    case GE: case GE_LAST: return v >= ref;
    case EQ: case EQ_LAST: return v == ref;
    default: return false;
  }
}

bool IsSigned(PortType t) { return t == S8 || t == S16 || t == S32; }

// The raw value of row r; false when nothing is to be sent.
bool Evaluate(const TxRow& r, const TxCtx& c, int64_t& out) {
  // The override comes before the row's own rule and range check, so it also replaces kSpc
  // functions and out-of-range values.
  if (r.ovrOp != NONE && Holds(r.ovrOp, c.Snap(r.ovrPort), r.ovrVal)) {
    out = (r.ovrOp >= LE_LAST) ? c.last : r.ovrRaw;
    return true;
  }
  // Rule functions do their own range handling.
  if (r.rule == kSpc) return r.spc(c, out);
  if (c.x < r.physLo || c.x > r.physHi) {
    out = c.last;  // 0 where the signal keeps no raw memory
    return true;
  }
  switch (r.rule) {
    case kVal: out = Limit(c.x, r.netLo, r.netHi); break;
    case kCon: out = r.arg; break;
    case kFac: out = Fac(c, static_cast<unsigned>(r.arg), r.netLo, r.netHi); break;
    case kShr: out = Shr(c, static_cast<unsigned>(r.arg), r.netLo, r.netHi); break;
    case kFac2:
      // A value equal to split still uses the first factor row: with split 100, 100 takes arg and
      // 101 takes arg2.
      out = Fac(c, static_cast<unsigned>(c.x <= r.split ? r.arg : r.arg2), r.netLo, r.netHi);
      break;
    default: out = 0; break;
  }
  return true;
}

// Size of the snapshot array in Run; COMSCL_TX_END checks each table against it at compile time.
constexpr std::size_t kMaxRows = 16u;

void Run(PduIdType pdu, uint16 cycle, const TxRow* rows, std::size_t n) {
  // When the PDU isn't due, no port is read and neither Com nor the raw memory changes.
  if (Com_IsTxScheduled(pdu, cycle) == FALSE) return;
  int64_t snap[kMaxRows];
  // All ports are read before anything is converted or sent, so rules that look at another port
  // use the same value as that port's own row. Rows whose variant is off are read too, because
  // other rows may ask for their port.
  for (std::size_t i = 0; i < n; ++i) {
    // A group row has a null port, which Read must not dereference.
    snap[i] = (rows[i].kind == kGroup) ? 0 : Read(rows[i].port, rows[i].pt);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const TxRow& r = rows[i];
    if (r.variant != nullptr && r.variant() == FALSE) continue;
    if (r.kind == kGroup) {
      // Rows run in table order, so a group row must follow the shadow signals it is to send.
      r.group();
      continue;
    }
    const TxCtx c{rows, snap, n, snap[i], MemGet(r.mem), IsSigned(r.pt), r.rawSigned};
    int64_t raw = 0;
    // Skips the memory update along with the send, so the last value stays the one really handed
    // over.
    if (!Evaluate(r, c, raw)) continue;
    r.send(raw);
    if (r.mem != 0u) MemSet(r.mem, raw);
  }
}

template <typename T>
constexpr bool kSignedRaw = std::is_signed_v<T>;

}  // namespace

// ---- Send functions ----

extern "C" {
// The def column picks whether a row creates its send function. A signal listed in several rows
// needs 1 in exactly one of them: a second 1 would define the function twice, and with none the
// table would name a missing adapter.
#define COMSCL_TX_SIG(fn, name, raw, id, def, ...) COMSCL_TX_SIG_DEF_##def(name, raw, id)
#define COMSCL_TX_SIG_DEF_1(name, raw, id) \
  void ComScl_Appl_SendSig_##name##_Tx(raw value) { (void)Com_SendSignal(id, &value); }
#define COMSCL_TX_SIG_DEF_0(name, raw, id)
// Only the shadow buffer is written here; the value goes out with the later Com_SendSignalGroup.
#define COMSCL_TX_SHADOW(fn, name, raw, id, def, ...) \
  void ComScl_Appl_UpdateShadowSignal_##name##_Tx(raw value) { Com_UpdateShadowSignal(id, &value); }
#define COMSCL_TX_GROUP(fn, group, id, variant) \
  void ComScl_Appl_SendSignalGroup_##group(void) { (void)Com_SendSignalGroup(id); }
#include "ComScl_Appl_Scl_Tx.def"
#undef COMSCL_TX_SIG_DEF_1
#undef COMSCL_TX_SIG_DEF_0
}

namespace {

// Adapters from the evaluation's 64-bit value to each send function.
#define COMSCL_TX_SIG(fn, name, raw, id, def, ...) COMSCL_TX_THUNK_##def(SendSig_##name, raw)
#define COMSCL_TX_SHADOW(fn, name, raw, id, def, ...) COMSCL_TX_THUNK_1(UpdateShadowSignal_##name, raw)
// Going through uint64_t makes the narrowing keep the low-order bits: -1 reaches a uint8 signal as
// 255.
#define COMSCL_TX_THUNK_1(fn, raw) \
  void Thunk_##fn(int64_t v) { ComScl_Appl_##fn##_Tx(static_cast<raw>(static_cast<uint64_t>(v))); }
#define COMSCL_TX_THUNK_0(fn, raw)
#include "ComScl_Appl_Scl_Tx.def"
#undef COMSCL_TX_THUNK_1
#undef COMSCL_TX_THUNK_0

// Each of these macros supplies three neighbouring TxRow fields, rule, arg and spc, in that order.
#define COMSCL_TX_RULE_VAL(a) kVal, a, nullptr
#define COMSCL_TX_RULE_CON(a) kCon, a, nullptr
#define COMSCL_TX_RULE_FAC(a) kFac, a, nullptr
#define COMSCL_TX_RULE_SHR(a) kShr, a, nullptr
#define COMSCL_TX_RULE_FAC2(a) kFac2, a, nullptr
#define COMSCL_TX_RULE_SPC(a) kSpc, 0, &a
// Here op is the override port and oo its operator, followed by the compared value and the raw
// value to send.
#define COMSCL_TX_ROW(kind, send, raw, port, pt, rule, arg, arg2, split, pl, ph, nl, nh, mem, var, op, oo, ov, orw) \
  {kind, &send, nullptr, static_cast<const void*>(port), pt, COMSCL_TX_RULE_##rule(arg), arg2, split, pl, ph, nl,   \
   nh, mem, var, static_cast<const void*>(op), oo, ov, orw, kSignedRaw<raw>},

#define COMSCL_TX_PDU(fn, pdu, cycle) const TxRow kRows_##fn[] = {
#define COMSCL_TX_SIG(fn, name, raw, id, def, ...) COMSCL_TX_ROW(kSignal, Thunk_SendSig_##name, raw, __VA_ARGS__)
#define COMSCL_TX_SHADOW(fn, name, raw, id, def, ...) \
  COMSCL_TX_ROW(kShadow, Thunk_UpdateShadowSignal_##name, raw, __VA_ARGS__)
// U8 and kCon are mere fillers, as Run handles group rows before it evaluates anything.
#define COMSCL_TX_GROUP(fn, group, id, var)                                                                      \
  {kGroup, nullptr, &ComScl_Appl_SendSignalGroup_##group, nullptr, U8, kCon, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, var, \
   nullptr, NONE, 0, 0, false},
#define COMSCL_TX_END(fn) \
  }                       \
  ;                       \
  static_assert(std::size(kRows_##fn) <= kMaxRows);
#include "ComScl_Appl_Scl_Tx.def"
#undef COMSCL_TX_ROW

}  // namespace

extern "C" {
// Creates the public function of each PDU, the one called by the period entry points.
#define COMSCL_TX_PDU(fn, pdu, cycle) \
  void ComScl_Appl_Scl_Tx_##fn(void) { Run(pdu, cycle, kRows_##fn, std::size(kRows_##fn)); }
#include "ComScl_Appl_Scl_Tx.def"
}
