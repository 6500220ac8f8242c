// The communication matrix (ComMatrix.def) as plain constant arrays, for the
// checks that compare it with the other modules' tables. Callback columns are
// kept as their names, so nothing here needs the callbacks to exist.
#pragma once

#include <cstdint>

namespace com_matrix {

// Turns the rows of ComMatrix.def into typed constant tables by including it again and again.
// Before each include one row macro is defined, so that pass turns the rows of that kind into the
// brace initialisers of one array. The structs come first because their member order decides which
// column lands in which field. All data is fixed at compile time and a reader just walks the
// arrays, whose lengths follow from the number of rows.
inline constexpr std::uint8_t COM_TXMODE_DIRECT = 0u;
inline constexpr std::uint8_t COM_TXMODE_MIXED = 1u;
inline constexpr std::uint8_t COM_TXMODE_NONE = 2u;
inline constexpr std::uint8_t COM_TXMODE_PERIODIC = 3u;
// Plain int, the type of UpdateBitTimeout::kind and of the id members, so a value of 0 or 1 needs
// no conversion there.
inline constexpr int SIGNAL = 0;
inline constexpr int GROUP = 1;

// The seven members up to metaData are filled by name in the COM_IPDU_TX macro, the ten after it
// by position from the remaining columns. Moving one of the ten shifts values silently, since they
// all have the same type. A row that is too short leaves its last members zero, one that is too
// long does not compile.
struct TxIpdu {
  int id; const char* name; int tmConst; const char* callOut; const char* notification; const char* timeoutNotification;
  const char* metaData; std::uint32_t size; std::uint32_t timeout; std::uint32_t minDelay; std::uint32_t numSig;
  std::uint32_t numSigGrp; std::uint32_t pdurId; std::uint32_t firstSig; std::uint32_t firstSigGrp; std::uint32_t fields;
  std::uint32_t padding;
};
struct TxMode {
  int index; int ipdu; std::uint32_t period; std::uint32_t offset; std::uint32_t repPeriod; std::uint32_t numRep;
  std::uint8_t mode; std::uint32_t phaseShift;
};
// The four default bytes are always stored, whatever length says, so a reader has to use length to
// tell how many count.
struct MetaData { int ipdu; const char* name; std::uint32_t length; std::uint8_t def[4]; };
struct TxSignal {
  int id; const char* name; std::uint32_t invalid; std::uint32_t init; std::uint32_t updateBit; std::uint32_t bitPos;
  std::uint32_t bitSize; std::uint32_t filterIndex; std::uint32_t oldValueIndex; int ipdu; std::uint32_t general;
  std::uint32_t fields;
};
struct TxSigGroup {
  int id; const char* name; std::uint32_t updateBit; int ipdu; std::uint32_t firstGrpSig; std::uint32_t numGrpSig;
  std::uint32_t arrayIndex; std::uint32_t fields;
};
struct TxSigGroupArray { int index; int group; std::uint32_t firstByte; std::uint32_t length; };
struct TxGroupSignal {
  int id; const char* name; std::uint32_t invalid; std::uint32_t init; std::uint32_t bitPos; std::uint32_t bufIndex;
  int group; std::uint32_t bitSize; std::uint32_t filterIndex; std::uint32_t filterAlgo; std::uint32_t oldValueIndex;
  std::uint32_t fields;
};
// Here firstTimeout comes before timeout, and the signal counts before the first indices. The
// transmit struct is laid out differently, so columns can't be copied across.
struct RxIpdu {
  int id; const char* name; const char* sigTimeoutRef; const char* grpTimeoutRef; const char* callOut;
  const char* timeoutNotification; const char* rxNotification; std::uint32_t size; std::uint32_t firstTimeout;
  std::uint32_t timeout; std::uint32_t numSig; std::uint32_t numSigGrp; std::uint32_t firstSig; std::uint32_t firstSigGrp;
  std::uint32_t numGwSig; std::uint32_t numGwSigGrp; std::uint32_t fields;
};
struct UpdateBitTimeout {
  int ipdu; int kind; const char* notification; std::uint32_t firstTimeout; std::uint32_t timeout; std::uint32_t sigId;
};
struct RxSignal {
  int id; const char* name; const char* notification; const char* invalidNotification; std::uint32_t invalid;
  std::uint32_t init; std::uint32_t updateBit; std::uint32_t bitPos; std::uint32_t bufIndex; std::uint32_t bitSize;
  int ipdu; std::uint32_t general; std::uint32_t fields;
};
struct RxSigGroup {
  int id; const char* name; const char* notification; const char* invalidNotification; std::uint32_t updateBit; int ipdu;
  std::uint32_t firstGrpSig; std::uint32_t numGrpSig; std::uint32_t numGwGrpSig; std::uint32_t lastByte;
  std::uint32_t arrayIndex; std::uint32_t fields;
};
struct RxSigGroupArray { int index; int group; std::uint32_t firstByte; std::uint32_t bufIndex; };
struct RxGroupSignal {
  int id; const char* name; std::uint32_t invalid; std::uint32_t init; std::uint32_t bitPos; std::uint32_t bufIndex;
  int group; std::uint32_t bitSize; std::uint32_t fields;
};
struct IpduGroup { int id; std::uint32_t first; std::uint32_t count; };
struct IpduGroupRef { int index; int group; int ipdu; };
// Serves both gateway maps. An entry doesn't say whether its two ids mean signals or group
// signals; only the array it sits in does.
struct GwMap { int rx; int tx; };

// Used inside a row macro, this receives an argument that has already been macro-expanded, so a
// callback column given as a macro is stored as its expansion. Names written with a direct # keep
// the spelling of the row. An empty column becomes "".
#define CM_S(x) #x
// clang-format off
inline constexpr TxIpdu kTxIpdus[] = {
#define COM_IPDU_TX(id, n, tm, co, nt, to, md, ...) {id, #n, tm, CM_S(co), CM_S(nt), CM_S(to), CM_S(md), __VA_ARGS__},
#include "ComMatrix.def"
};
// The previous row macro is not undefined here. The include must therefore clear it and give all
// other row kinds an empty expansion, or foreign rows would end up in this array.
inline constexpr TxMode kTxModes[] = {
#define COM_TXMODE(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr MetaData kMetaData[] = {
#define COM_METADATA(ip, n, len, a, b, c, d) {ip, #n, len, {a, b, c, d}},
#include "ComMatrix.def"
};
inline constexpr TxSignal kTxSignals[] = {
#define COM_SIGNAL_TX(id, n, ...) {id, #n, __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr TxSigGroup kTxSigGroups[] = {
#define COM_SIGGROUP_TX(id, n, ...) {id, #n, __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr TxSigGroupArray kTxSigGroupArrays[] = {
#define COM_SIGGROUP_ARRAY_TX(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr TxGroupSignal kTxGroupSignals[] = {
#define COM_GROUPSIGNAL_TX(id, n, ...) {id, #n, __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr RxIpdu kRxIpdus[] = {
#define COM_IPDU_RX(id, n, st, gt, co, to, rn, ...) {id, #n, CM_S(st), CM_S(gt), CM_S(co), CM_S(to), CM_S(rn), __VA_ARGS__},
#include "ComMatrix.def"
};
// The callback is stringised directly, so unlike the columns that go through CM_S it keeps the
// exact spelling of the row.
inline constexpr UpdateBitTimeout kUpdateBitTimeouts[] = {
#define COM_UPDATEBIT_TIMEOUT(ip, kind, cb, ...) {ip, kind, #cb, __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr RxSignal kRxSignals[] = {
#define COM_SIGNAL_RX(id, n, nt, ni, ...) {id, #n, CM_S(nt), CM_S(ni), __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr RxSigGroup kRxSigGroups[] = {
#define COM_SIGGROUP_RX(id, n, nt, ni, ...) {id, #n, CM_S(nt), CM_S(ni), __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr RxSigGroupArray kRxSigGroupArrays[] = {
#define COM_SIGGROUP_ARRAY_RX(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr RxGroupSignal kRxGroupSignals[] = {
#define COM_GROUPSIGNAL_RX(id, n, ...) {id, #n, __VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr IpduGroup kIpduGroups[] = {
#define COM_IPDUGROUP(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
// The array bound comes from the rows, and standard C++ has no empty arrays, so at least one row
// of the kind has to remain.
inline constexpr IpduGroupRef kIpduGroupRefs[] = {
#define COM_IPDUGROUP_REF(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr GwMap kGwMapSignals[] = {
#define COM_GWMAP_SIG(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
inline constexpr GwMap kGwMapGroupSignals[] = {
#define COM_GWMAP_GRPSIG(...) {__VA_ARGS__},
#include "ComMatrix.def"
};
// clang-format on
#undef CM_S

}  // namespace com_matrix
