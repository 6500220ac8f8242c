// Writes the DBC files of this ECU's CAN communication, one per CAN
// controller, from the constant tables the ECU itself is built from: the
// CAN interface's L-PDUs (identifier, length, controller, the module above),
// the router's rows that lead a CAN interface PDU to its Com I-PDU, the
// communication matrix (signals, group signals, update bits, initial values,
// transmission modes), the I-PDU multiplexer's parts and the CAN network
// management's PDUs.
//
//   vecu-dbc OUTDIR     writes OUTDIR/vecu-can0.dbc, vecu-can1.dbc, vecu-can2.dbc
//
// The ECU is the one node "VECU"; whoever sends what the ECU takes is left
// unnamed (Vector__XXX). Signals carry Com's raw values: factor 1, offset 0,
// the range of the field's type; an initial value is the raw value Com
// starts the signal with.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CanIf_Cfg.h"
#include "CanNm_Cfg.h"
#include "ComMatrix.h"
#include "IpduM_Cfg.h"
#include "PduR_Cfg.h"

namespace {

using namespace com_matrix;

constexpr int kControllers = CANIF_CFG_NUM_CONTROLLERS;
const char* const kControllerNames[kControllers] = {"CanController_0", "CanController_1",
                                                    "CanController_J1939_Can0"};
constexpr const char* kEcu = "VECU";
constexpr const char* kPeer = "Vector__XXX";
constexpr std::uint32_t kExtended = 0x80000000u;  // the DBC's mark of a 29-bit identifier
constexpr std::uint32_t kComTickMs = 5u;           // Com's main functions run every 5 ms

// The router's function-table indices of Com's and the I-PDU multiplexer's
// entries (PduR_Cfg.cpp).
constexpr std::uint8_t kRouterRxCom = 1u, kRouterTxConfCom = 2u;
constexpr std::uint8_t kRouterRxIpduM = 2u, kRouterTxConfIpduM = 3u;

// Com's type codes (low four bits of a signal's type column); odd codes are signed.
constexpr unsigned kBoolean = 6u, kBytes = 8u, kDynBytes = 10u, kFloat32 = 12u, kFloat64 = 14u;

const double kFloatVals[] = {
    0.0,  // keeps the array non-empty when the matrix has no rows
#define COM_FLOATVAL(idx, value) value,
#include "ComMatrix.def"
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vecu-dbc: %s\n", what.c_str());
  std::exit(1);
}

std::string Hex(std::uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
  return b;
}

constexpr int kPlain = -1, kMultiplexor = -2;

struct Signal {
  std::string name;
  unsigned start;  // DBC start bit: Intel the least, Motorola the most significant bit
  unsigned size;
  bool intel;
  bool is_signed;
  unsigned valueType;  // 0 integer, 1 32-bit float, 2 64-bit float
  std::string init;
  std::string min, max;
  std::string comment;
  int mux = kPlain;  // kPlain, kMultiplexor or the selector value it is sent with
};

struct Message {
  std::uint32_t id;  // with kExtended for a 29-bit identifier
  std::string name;
  unsigned length;
  bool sentByEcu;
  std::uint32_t cycleMs;  // 0: none configured
  std::string comment;
  std::vector<Signal> signals;
};

// Position, in the DBC's numbering (byte * 8 + bit, bit 7 the byte's most
// significant), of the most significant bit of a big-endian field whose
// least significant bit is lsb: the field runs up to bit 7 of its byte,
// then on in the byte before it.
unsigned MotorolaStart(unsigned lsb, unsigned size) {
  unsigned pos = lsb;
  for (unsigned i = 1; i < size; ++i) {
    if (pos % 8u != 7u) {
      ++pos;
    } else {
      if (pos < 15u) Fail("a big-endian field runs off the front of its I-PDU");
      pos -= 15u;
    }
  }
  return pos;
}

// A Com field as a DBC signal.
Signal Field(const char* name, unsigned bitPos, unsigned bitSize, unsigned type, bool bigEndian, std::uint32_t init) {
  Signal s{name, 0, 0, true, (type & 1u) != 0u, 0, "0", "0", "0", ""};
  if (type == kBytes || type == kDynBytes) {
    // A byte array: its first byte is the most significant of the number.
    s.size = bitSize * 8u;
    s.intel = false;
    s.start = bitPos / 8u * 8u + 7u;
    s.comment = "byte array of " + std::to_string(bitSize) + " bytes, the first byte most significant";
    // The array's value as a number: Com's fill pattern, the init value's bytes repeating so
    // that its last byte lands on the array's last byte.
    unsigned long long v = 0;
    for (unsigned k = 0; k < bitSize; ++k) {
      const unsigned from = (k + 4u * bitSize - bitSize) % 4u;  // (k - n) mod 4
      v = (v << 8) | ((init >> (8u * (3u - from))) & 0xFFu);
    }
    s.init = std::to_string(v);
    s.max = s.size >= 64u ? "18446744073709551615" : std::to_string((1ull << s.size) - 1ull);
    return s;
  }
  s.size = (type == kBoolean) ? 1u : bitSize;
  s.intel = !bigEndian;
  s.start = bigEndian ? MotorolaStart(bitPos, s.size) : bitPos;
  char b[64];
  if (type == kFloat32) {
    float f;
    static_assert(sizeof f == sizeof init);
    std::memcpy(&f, &init, sizeof f);
    s.valueType = 1u;
    s.is_signed = true;
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(f));
    s.init = b;
    s.min = "-3.4028235E+38";
    s.max = "3.4028235E+38";
  } else if (type == kFloat64) {
    s.valueType = 2u;
    s.is_signed = true;
    const double d = (init < sizeof kFloatVals / sizeof kFloatVals[0] - 1u) ? kFloatVals[init + 1u] : 0.0;
    std::snprintf(b, sizeof b, "%.17g", d);
    s.init = b;
    s.min = "-1.7976931348623157E+308";
    s.max = "1.7976931348623157E+308";
  } else if (s.is_signed) {
    long long v = static_cast<long long>(init & ((s.size >= 32u) ? 0xFFFFFFFFull : ((1ull << s.size) - 1ull)));
    if (s.size < 64u && ((v >> (s.size - 1u)) & 1)) v -= static_cast<long long>(1ull << s.size);
    s.init = std::to_string(v);
    s.min = std::to_string(-(1ll << (s.size - 1u)));
    s.max = std::to_string((1ll << (s.size - 1u)) - 1ll);
  } else {
    s.init = std::to_string(s.size >= 32u ? init : (init & ((1u << s.size) - 1u)));
    s.max = s.size >= 64u ? "18446744073709551615" : std::to_string((1ull << s.size) - 1ull);
  }
  return s;
}

Signal UpdateBit(const std::string& of, unsigned pos) {
  Signal s{of + "_UB", pos, 1, true, false, 0, "0", "0", "1", "update bit of " + of};
  return s;
}

// The signals of Com's transmit I-PDU tx: signals, group signals and update bits.
std::vector<Signal> TxSignals(int tx) {
  std::vector<Signal> out;
  for (const TxSignal& s : kTxSignals) {
    if (s.ipdu != tx) continue;
    out.push_back(Field(s.name, s.bitPos, s.bitSize, s.general & 15u, ((s.general >> 4) & 1u) != 0u, s.init));
    if ((s.general >> 5) & 1u) out.push_back(UpdateBit(s.name, s.updateBit));
  }
  std::set<unsigned> updateBits;
  for (const TxSigGroup& g : kTxSigGroups) {
    if (g.ipdu != tx) continue;
    if (((g.fields >> 5) & 1u) && updateBits.insert(g.updateBit).second) out.push_back(UpdateBit(g.name, g.updateBit));
    for (const TxGroupSignal& s : kTxGroupSignals) {
      if (s.group != g.id) continue;
      Signal f = Field(s.name, s.bitPos, s.bitSize, s.fields & 15u, ((s.fields >> 4) & 1u) != 0u, s.init);
      f.comment += (f.comment.empty() ? "" : "; ") + std::string("in signal group ") + g.name;
      out.push_back(f);
    }
  }
  return out;
}

std::vector<Signal> RxSignals(int rx) {
  std::vector<Signal> out;
  for (const RxSignal& s : kRxSignals) {
    if (s.ipdu != rx) continue;
    out.push_back(Field(s.name, s.bitPos, s.bitSize, s.general & 15u, ((s.general >> 4) & 1u) != 0u, s.init));
    if ((s.general >> 5) & 1u) out.push_back(UpdateBit(s.name, s.updateBit));
  }
  std::set<unsigned> updateBits;
  for (const RxSigGroup& g : kRxSigGroups) {
    if (g.ipdu != rx) continue;
    if (((g.fields >> 4) & 1u) && updateBits.insert(g.updateBit).second) out.push_back(UpdateBit(g.name, g.updateBit));
    for (const RxGroupSignal& s : kRxGroupSignals) {
      if (s.group != g.id) continue;
      Signal f = Field(s.name, s.bitPos, s.bitSize, s.fields & 15u, ((s.fields >> 4) & 1u) != 0u, s.init);
      f.comment += (f.comment.empty() ? "" : "; ") + std::string("in signal group ") + g.name;
      out.push_back(f);
    }
  }
  return out;
}

// The bits a signal occupies, numbered byte * 8 + bit.
std::set<unsigned> BitsOf(const Signal& s) {
  std::set<unsigned> bits;
  unsigned pos = s.start;
  for (unsigned i = 0; i < s.size; ++i) {
    bits.insert(pos);
    if (s.intel) {
      ++pos;
    } else {
      pos = (pos % 8u == 0u) ? pos + 15u : pos - 1u;
    }
  }
  return bits;
}

// The bits of the multiplexer's parts (each a run that continues in the
// next higher byte, or the next lower one when byteOrder is FALSE).
std::set<unsigned> BitsOf(const IpduM_SubPartType* parts, unsigned count, bool byteOrder) {
  std::set<unsigned> bits;
  for (unsigned i = 0; i < count; ++i) {
    unsigned pos = parts[i].SegmentPos;
    for (unsigned k = 0; k < parts[i].SegmentLen; ++k) {
      bits.insert(pos);
      if (pos % 8u != 7u) {
        ++pos;
      } else {
        pos = byteOrder ? pos + 1u : pos - 15u;
      }
    }
  }
  return bits;
}

// The signals of a Com I-PDU that lie whole within a multiplexer part.
std::vector<Signal> WithinPart(const std::vector<Signal>& signals, const std::set<unsigned>& part, int mux) {
  std::vector<Signal> out;
  for (Signal s : signals) {
    bool inside = true;
    for (unsigned b : BitsOf(s)) inside = inside && part.count(b) != 0u;
    if (!inside) continue;
    s.mux = mux;
    out.push_back(s);
  }
  return out;
}

const PduR_LoIfTTConfig& RouterOfIpduM() { return PduR_GlobalPBConfig.LoIfTTConf[PDUR_LOIFTT_IPDUM]; }

// A received multiplexed PDU: its selector as the multiplexor, the static
// part's Com signals in every frame, each dynamic part's with its selector
// value. A dynamic part whose value an earlier part has already is never
// handed on by the multiplexer and is left out.
void IpduMRx(Message& m, PduIdType mpduId) {
  if (mpduId >= IpduMConfig.NumRxMPdu) Fail("router names a multiplexed receive PDU that does not exist");
  const IpduM_RxMPduType& mp = IpduMConfig.RxMPduTabPtr[mpduId];
  const unsigned mask = mp.SelectorMask;
  if (mask == 0u) Fail(m.name + ": empty selector mask");
  const unsigned low = static_cast<unsigned>(__builtin_ctz(mask));
  const unsigned len = static_cast<unsigned>(__builtin_popcount(mask));
  if ((mask >> low) != (1u << len) - 1u) Fail(m.name + ": selector mask not one run of bits");
  m.length = mp.RxMPduLen;
  Signal sel{"IpduM_Selector", mp.SelectorByte * 8u + low, len, true, false, 0, "0", "0",
             std::to_string((1u << len) - 1u), "selector of the dynamic part"};
  sel.mux = kMultiplexor;
  m.signals.push_back(sel);
  std::set<unsigned> values;
  for (unsigned i = 0; i < mp.TotalNumOfIPdus; ++i) {
    const IpduM_RxUpPduType& part = IpduMConfig.RxUpPduTabPtr[mp.RxUpPduBaseAddr + i];
    if (part.RxUpHandleId >= RouterOfIpduM().LoIfRxToUp_NrEntries) Fail(m.name + ": part without a router row");
    const PduR_RT_LoIfRxToUp& r = RouterOfIpduM().LoIfRxToUp[part.RxUpHandleId];
    const bool dynamic = part.SelectorValue != IPDUM_STATIC_SELECTOR;
    if (r.upRxIndicationID != kRouterRxCom) continue;
    const std::string name = kRxIpdus[r.upId].name;
    if (dynamic && !values.insert(part.SelectorValue).second) {
      m.comment += "; part " + name + " (selector " + std::to_string(part.SelectorValue) + " again) never taken";
      continue;
    }
    m.comment += "; part " + name + (dynamic ? " at selector " + std::to_string(part.SelectorValue) : " (static)");
    for (const Signal& s : WithinPart(RxSignals(r.upId), BitsOf(part.RxBaseSubPart, part.NumOfSubParts, mp.byteOrder),
                                      dynamic ? static_cast<int>(part.SelectorValue) : kPlain)) {
      m.signals.push_back(s);
    }
  }
}

// A multiplexed transmit PDU: the static part's Com signals. Its dynamic
// parts carry no selector of their own, so which one a frame holds cannot
// be told from it: they are named in the comment only.
void IpduMTx(Message& m, PduIdType mpduId) {
  if (mpduId >= IpduMConfig.NumTxMPdu) Fail("router names a multiplexed transmit PDU that does not exist");
  const IpduM_TxMPduType& mp = IpduMConfig.TxMPduTabPtr[mpduId];
  for (unsigned q = 0; q < IpduMConfig.NumTxReq; ++q) {
    const IpduM_TxRequestType& req = IpduMConfig.TxReqTabPtr[q];
    if (req.MPduId != mpduId) continue;
    const PduIdType handle = IpduM_TxConfTable[q];
    if (handle >= RouterOfIpduM().LoIfTxToUp_NrEntries) Fail(m.name + ": part without a router row");
    const PduR_RT_LoTtIfTxToUp& r = RouterOfIpduM().LoIfTxToUp[handle];
    if (r.upTxConfirmationID != kRouterTxConfCom) continue;
    const bool isStatic = q == mp.StaticPduId;
    m.comment += "; part " + std::string(kTxIpdus[r.upId].name) + (isStatic ? " (static)" : " (dynamic, not described)");
    if (!isStatic) continue;
    for (const Signal& s : WithinPart(TxSignals(r.upId), BitsOf(req.TxBaseSubPart, req.NumOfSubParts, mp.byteOrder), kPlain)) {
      m.signals.push_back(s);
    }
  }
}

struct MaskX { std::uint32_t mask, x; };
struct MinMax { std::uint32_t min, max; };
struct OneEveryN { std::uint32_t period, offset, occurrence; };
const MaskX kMaskX[] = {
    {0u, 0u},
#define COM_FILTER_MASKX(idx, mask, x) {mask, x},
#include "ComMatrix.def"
};
const MinMax kMinMax[] = {
    {0u, 0u},
#define COM_FILTER_POSMINMAX(idx, min, max) {min, max},
#include "ComMatrix.def"
};
const OneEveryN kOneEveryN[] = {
    {0u, 0u, 0u},
#define COM_FILTER_ONEEVERYN(idx, period, offset, occurrence) {period, offset, occurrence},
#include "ComMatrix.def"
};

// Whether a transmit filter passes the value a field holds when its I-PDU
// starts (its initial value): the comparison against the old value finds
// it unchanged, and a one-every-N filter starts counting at 0.
bool FilterPasses(unsigned algo, std::uint32_t index, std::uint32_t value) {
  switch (algo) {
    case 0u: return true;
    case 2u: return (value & kMaskX[index + 1u].mask) == kMaskX[index + 1u].x;
    case 3u: return (value & kMaskX[index + 1u].mask) != kMaskX[index + 1u].x;
    case 5u: return value >= kMinMax[index + 1u].min && value <= kMinMax[index + 1u].max;
    case 7u: return value < kMinMax[index + 1u].min || value > kMinMax[index + 1u].max;
    case 9u: return kOneEveryN[index + 1u].offset == 0u;
    default: return false;  // 4: new differs from old; others never pass
  }
}

constexpr unsigned kNotFiltered = 10u;

std::uint32_t Masked(std::uint32_t v, unsigned bits) { return bits >= 32u ? v : (v & ((1u << bits) - 1u)); }

// The transmission-mode selector of a transmit I-PDU when it starts: TRUE
// unless it is filtered and no filter passes its fields' initial values.
bool StartSelector(int tx) {
  const TxIpdu& ipdu = kTxIpdus[tx];
  if ((ipdu.fields & 0x0040u) == 0u) return true;
  for (const TxSignal& s : kTxSignals) {
    const unsigned algo = (s.fields >> 2) & 0x0Fu;
    if (s.ipdu != tx || algo == kNotFiltered) continue;
    const unsigned type = s.general & 15u;
    const std::uint32_t v = (type == kBytes || type == kDynBytes) ? 0u : Masked(s.init, s.bitSize);
    if (FilterPasses(algo, s.filterIndex, v)) return true;
  }
  for (const TxSigGroup& g : kTxSigGroups) {
    if (g.ipdu != tx || (g.fields & 0x10u) == 0u) continue;
    for (const TxGroupSignal& s : kTxGroupSignals) {
      if (s.group != g.id || s.filterAlgo == kNotFiltered) continue;
      // The group signal's shadow copy, in its type's buffer.
      const unsigned family = (s.fields & 15u) / 2u;
      const std::uint32_t v = (family == 0u || family == 3u) ? (s.init & 0xFFu)
                              : (family == 1u)                ? (s.init & 0xFFFFu)
                              : (family == 2u || family == 6u) ? s.init
                                                               : 0u;
      if (FilterPasses(s.filterAlgo, s.filterIndex, v)) return true;
    }
  }
  return false;
}

std::string ModeText(const TxMode* m) {
  if (m == nullptr || m->mode == COM_TXMODE_NONE) return "none";
  if (m->mode == COM_TXMODE_DIRECT) return "direct";
  return std::string(m->mode == COM_TXMODE_MIXED ? "mixed " : "periodic ") + std::to_string(m->period * kComTickMs) +
         " ms";
}

// The cycle of a transmit I-PDU, in ms, of the transmission mode it starts
// in (0: not periodic), and a note of its modes for the frame's comment.
std::uint32_t CycleMs(int tx, std::string& note) {
  const TxIpdu& ipdu = kTxIpdus[tx];
  const TxMode* first = &kTxModes[ipdu.tmConst];
  if (first->ipdu != tx) Fail(std::string("transmission mode row of ") + ipdu.name + " names another I-PDU");
  const TxMode* whenTrue = first;
  const TxMode* whenFalse = nullptr;
  switch ((ipdu.fields >> 1) & 3u) {
    case 0u:
      whenFalse = first + 1;
      if (whenFalse->ipdu != tx) Fail(std::string(ipdu.name) + " has no second transmission mode");
      break;
    case 1u: break;                                   // FALSE: none
    case 2u: whenFalse = first; whenTrue = nullptr; break;  // TRUE: none
    default: whenFalse = first; break;                // one mode
  }
  const bool selector = StartSelector(tx);
  const TxMode* start = selector ? whenTrue : whenFalse;
  if (whenTrue != whenFalse) {
    note = "; transmission mode TRUE " + ModeText(whenTrue) + ", FALSE " + ModeText(whenFalse) + ", at start " +
           (selector ? "TRUE" : "FALSE");
  } else {
    note = "; transmission mode " + ModeText(start);
  }
  if (start == nullptr || (start->mode != COM_TXMODE_PERIODIC && start->mode != COM_TXMODE_MIXED)) return 0u;
  return start->period * kComTickMs;
}

const char* UserName(CanIf_UserType user) {
  switch (user) {
    case PDUR: return "PduR";
    case CANNM: return "CanNm";
    case CANTP: return "CanTp";
    case CAN_TSYN: return "CanTSyn";
    case ECUM: return "EcuM";
    case CDD: return "Cdd";
    case XCP: return "Xcp";
    case J1939TP: return "J1939Tp";
    case J1939NM: return "J1939Nm";
    case USER: return "User";
  }
  return "Unknown";
}

// The module above a PDU the router serves, by its function-table index.
const char* RouterUpperRx(std::uint8_t idx) {
  static const char* const names[PDUR_CFG_NUM_UP_IF_RX] = {"Gateway", "Com", "IpduM", "J1939Rm", "LdCom", "CanStack"};
  return idx < PDUR_CFG_NUM_UP_IF_RX ? names[idx] : "PduR";
}
const char* RouterUpperTx(std::uint8_t idx) {
  static const char* const names[PDUR_CFG_NUM_UP_IF_TXCONF] = {"Gateway", "Gateway", "Com",     "IpduM",
                                                                "J1939Rm", "LdCom",   "CanStack"};
  return idx < PDUR_CFG_NUM_UP_IF_TXCONF ? names[idx] : "PduR";
}

// The network management channel that sends through CAN interface PDU txPdu, or nullptr.
const CanNm_ChannelConfigType* CanNmChannel(PduIdType txPdu) {
  for (const CanNm_ChannelConfigType& c : CanNm_ChannelConfigData_cs) {
    if (c.TxPduId == txPdu) return &c;
  }
  return nullptr;
}

// The fields of a network management PDU: node id, control bit vector and
// the user data at its end.
std::vector<Signal> CanNmSignals(const CanNm_ChannelConfigType& c) {
  std::vector<Signal> out;
  if (c.NodeIdPos_u8 != CANNM_PDU_OFF) {
    out.push_back({"NM_NodeId", c.NodeIdPos_u8 * 8u, 8, true, false, 0, std::to_string(c.NodeId_u8), "0", "255",
                   "the sender's node id"});
  }
  if (c.ControlBitVectorPos_u8 != CANNM_PDU_OFF) {
    out.push_back({"NM_ControlBitVector", c.ControlBitVectorPos_u8 * 8u, 8, true, false, 0, "0", "0", "255",
                   "control bit vector"});
  }
  if (c.UserDataLength_u8 > 0u) {
    Signal u = Field("NM_UserData", (c.PduLength_u8 - c.UserDataLength_u8) * 8u, c.UserDataLength_u8, kBytes, false, 0u);
    u.comment = "user data, " + u.comment;
    out.push_back(u);
  }
  return out;
}

Message TxMessage(const CanIf_TxPduInfo& p) {
  Message m{};
  m.sentByEcu = true;
  // A PDU whose length the CAN interface leaves to the module above (the
  // transport protocol's): a whole classic frame.
  m.length = (p.Dlc == 0u) ? 8u : p.Dlc;
  const bool extended = (p.CanIdType & 2u) != 0u;
  m.id = (extended ? (p.CanId & 0x1FFFFFFFu) | kExtended : (p.CanId & 0x7FFu));
  std::string upper = UserName(p.TxUser);
  m.comment = "CAN interface transmit PDU " + std::to_string(p.CanTxPduId);
  if (const CanNm_ChannelConfigType* nm = (p.TxUser == USER) ? CanNmChannel(p.CanTxPduId) : nullptr) {
    upper = "CanNm";
    m.length = nm->PduLength_u8;
    m.cycleMs = nm->MsgCycleTime / 1000u;
    m.signals = CanNmSignals(*nm);
  }
  if (p.TxUser == PDUR) {
    if (p.TargetTxPduId >= PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF].LoIfTxToUp_NrEntries)
      Fail("CAN interface transmit PDU " + std::to_string(p.CanTxPduId) + " has no router row");
    const PduR_RT_LoIfTxToUp& r = PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF].LoIfTxToUp[p.TargetTxPduId];
    upper = RouterUpperTx(r.upTxConfirmationID);
    if (r.upTxConfirmationID == kRouterTxConfCom) {
      if (r.upId >= sizeof kTxIpdus / sizeof kTxIpdus[0]) Fail("router names a Com transmit I-PDU that does not exist");
      const TxIpdu& ipdu = kTxIpdus[r.upId];
      m.name = ipdu.name;
      std::string modes;
      m.cycleMs = CycleMs(r.upId, modes);
      m.signals = TxSignals(r.upId);
      m.comment += ", Com transmit I-PDU " + std::to_string(r.upId) + modes;
    } else if (r.upTxConfirmationID == kRouterTxConfIpduM) {
      m.name = upper + "_Tx_" + Hex(p.CanId);
      m.comment += ", IpduM transmit PDU " + std::to_string(r.upId);
      IpduMTx(m, r.upId);
    }
  }
  if (m.name.empty()) {
    m.name = upper + "_Tx_" + Hex(p.CanId);
    m.comment += ", " + upper;
  }
  if (p.MetaDataLength_u32 > 0u) {
    m.comment += "; the identifier is completed at run time from the PDU's " + std::to_string(p.MetaDataLength_u32) +
                 " metadata bytes";
  }
  return m;
}

Message RxMessage(const CanIf_RxPduConfigType& p) {
  Message m{};
  m.sentByEcu = false;
  const bool extended = ((p.CanIdType & 0x0Fu) & 2u) != 0u;
  m.id = extended ? (p.RxPduCanId_u32 & 0x1FFFFFFFu) | kExtended : (p.RxPduCanId_u32 & 0x7FFu);
  // Length: the Com I-PDU's, else a minimum the CAN interface checks that is
  // more than a byte, else a whole classic frame.
  m.length = (p.Dlc >= 2u && p.Dlc <= 8u) ? p.Dlc : 8u;
  std::string upper = UserName(p.User);
  m.comment = "CAN interface receive PDU " + std::to_string(p.RxPduId);
  if (p.User == PDUR) {
    if (p.TargetRxPduId >= PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF].LoIfRxToUp_NrEntries)
      Fail("CAN interface receive PDU " + std::to_string(p.RxPduId) + " has no router row");
    const PduR_RT_LoIfRxToUp& r = PduR_GlobalPBConfig.LoIfDConf[PDUR_LOIFD_CANIF].LoIfRxToUp[p.TargetRxPduId];
    upper = RouterUpperRx(r.upRxIndicationID);
    if (r.upRxIndicationID == kRouterRxCom) {
      if (r.upId >= sizeof kRxIpdus / sizeof kRxIpdus[0]) Fail("router names a Com receive I-PDU that does not exist");
      const RxIpdu& ipdu = kRxIpdus[r.upId];
      m.name = ipdu.name;
      m.length = ipdu.size;
      m.signals = RxSignals(r.upId);
      m.comment += ", Com receive I-PDU " + std::to_string(r.upId);
    } else if (r.upRxIndicationID == kRouterRxIpduM) {
      m.name = upper + "_Rx_" + Hex(p.RxPduCanId_u32);
      m.comment += ", IpduM receive PDU " + std::to_string(r.upId);
      IpduMRx(m, r.upId);
    }
  }
  if (m.name.empty()) {
    m.name = upper + "_Rx_" + Hex(p.RxPduCanId_u32);
    m.comment += ", " + upper;
  }
  const CanIf_HrhConfigType& h = CanIf_HrhConfig_0[p.HrhRef];
  if (h.HrhInfo != CANIF_FULL && h.NumCanId > 1u && h.PduIdx == p.RxPduId &&
      h.HrhRangeMask == CANIF_RANGE_COMPARISON && h.CanId == p.RxPduCanId_u32) {
    m.comment += "; taken for identifiers 0x" + Hex(p.RxPduCanId_u32) + " to 0x" + Hex(p.RxPduCanId_u32 + h.NumCanId - 1u);
  }
  return m;
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) out += (c == '"') ? '\'' : c;
  return out + "\"";
}

void Check(const std::vector<Message>& bus, int controller) {
  std::set<std::uint32_t> ids;
  std::set<std::string> names;
  for (const Message& m : bus) {
    if (!ids.insert(m.id).second)
      Fail(std::string(kControllerNames[controller]) + ": identifier 0x" + Hex(m.id) + " twice");
    if (!names.insert(m.name).second) Fail(std::string(kControllerNames[controller]) + ": frame name " + m.name + " twice");
    std::set<std::string> sigs;
    for (const Signal& s : m.signals) {
      if (!sigs.insert(s.name).second) Fail(m.name + ": signal " + s.name + " twice");
      // Every bit of the signal lies in the frame.
      const unsigned lastByte = s.intel ? (s.start + s.size - 1u) / 8u : s.start / 8u + (7u - s.start % 8u + s.size - 1u) / 8u;
      if (lastByte >= m.length) Fail(m.name + ": signal " + s.name + " beyond the frame's " + std::to_string(m.length) + " bytes");
    }
  }
}

// dynamic: the transmit PDUs left out because their identifier is set at run time.
void Write(const std::string& path, const std::vector<Message>& bus, int controller, const std::string& dynamic) {
  // Written beside the file, then put in its place: a reader never sees half of it.
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  if (f == nullptr) Fail("cannot write " + part);
  const std::string busName = "can" + std::to_string(controller);
  std::fprintf(f, "VERSION \"\"\n\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tBA_DEF_DEF_\n\tSIG_VALTYPE_\n\nBS_:\n\n");
  std::fprintf(f, "BU_: %s\n\n", kEcu);
  for (const Message& m : bus) {
    std::fprintf(f, "BO_ %" PRIu32 " %s: %u %s\n", m.id, m.name.c_str(), m.length, m.sentByEcu ? kEcu : kPeer);
    for (const Signal& s : m.signals) {
      const std::string mux = s.mux == kMultiplexor ? " M" : s.mux >= 0 ? " m" + std::to_string(s.mux) : "";
      std::fprintf(f, " SG_ %s%s : %u|%u@%c%c (1,0) [%s|%s] \"\" %s\n", s.name.c_str(), mux.c_str(), s.start, s.size,
                   s.intel ? '1' : '0', s.is_signed ? '-' : '+', s.min.c_str(), s.max.c_str(),
                   m.sentByEcu ? kPeer : kEcu);
    }
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "\nCM_ %s;\n",
               Quoted(std::string("The CAN communication of the virtual ECU on ") + kControllerNames[controller] +
                      " (bus " + busName + "), written from the ECU's configuration by vecu-dbc" +
                      (dynamic.empty() ? std::string()
                                       : "; not listed, as their identifiers are set at run time: " + dynamic))
                   .c_str());
  std::fprintf(f, "CM_ BU_ %s %s;\n", kEcu, Quoted("the virtual ECU").c_str());
  for (const Message& m : bus) {
    std::fprintf(f, "CM_ BO_ %" PRIu32 " %s;\n", m.id, Quoted(m.comment).c_str());
    for (const Signal& s : m.signals) {
      if (!s.comment.empty()) std::fprintf(f, "CM_ SG_ %" PRIu32 " %s %s;\n", m.id, s.name.c_str(), Quoted(s.comment).c_str());
    }
  }
  std::fprintf(f, "BA_DEF_  \"BusType\" STRING ;\n");
  std::fprintf(f, "BA_DEF_  \"DBName\" STRING ;\n");
  std::fprintf(f, "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n");
  std::fprintf(f, "BA_DEF_ SG_ \"GenSigStartValue\" FLOAT -1.7976931348623157E+308 1.7976931348623157E+308;\n");
  std::fprintf(f, "BA_DEF_DEF_  \"BusType\" \"CAN\";\n");
  std::fprintf(f, "BA_DEF_DEF_  \"DBName\" \"\";\n");
  std::fprintf(f, "BA_DEF_DEF_  \"GenMsgCycleTime\" 0;\n");
  std::fprintf(f, "BA_DEF_DEF_  \"GenSigStartValue\" 0;\n");
  std::fprintf(f, "BA_ \"BusType\" \"CAN\";\n");
  std::fprintf(f, "BA_ \"DBName\" \"vecu_%s\";\n", busName.c_str());
  for (const Message& m : bus) {
    if (m.cycleMs != 0u) std::fprintf(f, "BA_ \"GenMsgCycleTime\" BO_ %" PRIu32 " %" PRIu32 ";\n", m.id, m.cycleMs);
  }
  for (const Message& m : bus) {
    for (const Signal& s : m.signals) {
      if (s.init != "0") std::fprintf(f, "BA_ \"GenSigStartValue\" SG_ %" PRIu32 " %s %s;\n", m.id, s.name.c_str(), s.init.c_str());
    }
  }
  for (const Message& m : bus) {
    for (const Signal& s : m.signals) {
      if (s.valueType != 0u) std::fprintf(f, "SIG_VALTYPE_ %" PRIu32 " %s : %u;\n", m.id, s.name.c_str(), s.valueType);
    }
  }
  if (std::fclose(f) != 0) {
    std::remove(part.c_str());
    Fail("cannot write " + part);
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) Fail("cannot replace " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vecu-dbc OUTDIR\n");
    return 2;
  }
  std::vector<Message> buses[kControllers];
  std::string dynamic[kControllers];
  for (const CanIf_TxPduInfo& p : CanIf_TxPduConfig_0) {
    if (p.ControllerRefId >= kControllers) Fail("transmit PDU on an unknown controller");
    if (p.CanTxPduIdType != CANIF_STATIC_CANID) {
      // Its identifier is set at run time (the J1939 node's priority,
      // parameter group, destination and source address): no fixed
      // identifier names its frames.
      const Message m = TxMessage(p);
      dynamic[p.ControllerRefId] += (dynamic[p.ControllerRefId].empty() ? "" : ", ") + m.name;
      continue;
    }
    buses[p.ControllerRefId].push_back(TxMessage(p));
  }
  for (const CanIf_RxPduConfigType& p : CanIf_RxPduConfig_0) {
    const std::uint8_t controller = CanIf_HrhConfig_0[p.HrhRef].ControllerId;
    if (controller >= kControllers) Fail("receive PDU on an unknown controller");
    buses[controller].push_back(RxMessage(p));
  }
  // Every bus is checked before any file is written: a failed check leaves
  // the files of the last good build as they were.
  for (int c = 0; c < kControllers; ++c) Check(buses[c], c);
  for (int c = 0; c < kControllers; ++c) {
    Write(std::string(argv[1]) + "/vecu-can" + std::to_string(c) + ".dbc", buses[c], c, dynamic[c]);
  }
  return 0;
}
