// Ids of the transmit-side test matrix (ComTxTestMatrix.cpp): one Tx I-PDU
// per transmission mode and feature, and a gateway source and destination
// whose routes have the shape of the ECU's (received signal 0 to
// transmitted signal 224).
#pragma once

#include "ComTestEnv.h"

namespace comtx {

enum TxIpdu : PduIdType {
  kDirect = 0,      // DIRECT, no repetitions; notification in the confirmation
  kDirectRep = 1,   // DIRECT, 3 transmissions 6 calls apart, deadline 20 calls
  kPeriodic = 2,    // PERIODIC, offset 1, cycle 2
  kMixed = 3,       // MIXED, offset 3, cycle 10, 2 transmissions 2 calls apart; deferred notification
  kMinDelay = 4,    // DIRECT with a minimum delay of 5 calls
  kFiltered = 5,    // TRUE mode only (PERIODIC, offset 1, cycle 4); two filtered signals
  kFiltered2 = 6,   // TRUE DIRECT / FALSE PERIODIC (offset 1, cycle 5)
  kMeta = 7,        // 4 bytes plus 4 bytes of meta data
  kDyn = 8,         // dynamic length: 2 bytes plus a dynamic signal of at most 6
  kTrig = 9,        // fetched by trigger transmit: callout then, update bits cleared then; group 1
  kCallout = 10,    // callout before the request; update bits cleared after it
  kGroup = 11,      // one signal group, triggered on change
  kGwDest = 12,     // gateway destination
  kNumTx = 13
};

// Router handle of Tx I-PDU t.
constexpr PduIdType PdurOf(PduIdType t) { return static_cast<PduIdType>(100u + t); }

enum TxSig : Com_SignalIdType {
  kSDirect = 0,         // u8 byte 0, triggered
  kSDirectToc = 1,      // u16 little-endian bytes 2-3, triggered on change
  kSDirectPending = 2,  // u8 byte 4, pending
  kSRep = 3,            // u8 byte 0, triggered, starts the deadline
  kSPeriodic = 4,       // u8 byte 0, triggered
  kSMixed = 5,          // u8 byte 0, triggered
  kSMixedPending = 6,   // u8 byte 1, pending
  kSMinDelay = 7,       // u8 byte 0, triggered
  kSWithin = 8,         // u16 bytes 0-1, new is within {10, 5000}
  kSMaskEq = 9,         // u8 byte 2, masked new equals {6, 6}
  kSSel = 10,           // u8 byte 0, masked new equals {6, 6}, init 6
  kSMeta = 11,          // u8 byte 0, pending
  kSDyn = 12,           // dynamic, byte 2, at most 6 bytes, triggered
  kSDynHead = 13,       // u8 byte 0, pending
  kSTrig = 14,          // u8 byte 0, pending, update bit 15
  kSCallout = 15,       // u8 byte 0, triggered, update bit 15
  kSInvalid = 16,       // u8 byte 5 of kGroup, triggered, invalid value 0xEE
  kSGw = 224,           // gateway destination u8 byte 0, triggered
  kSGwToc = 225,        // gateway destination u16 bytes 1-2, triggered on change
  kNumTxSig = 226
};

enum TxGroup : Com_SignalGroupIdType { kGrp = 0, kGrpGw = 1 };
enum TxGroupSignal : Com_SignalIdType { kGsToc = 0, kGsU16 = 1, kGsGw = 2 };
enum Rx : PduIdType { kRxGwSrc = 0 };
enum IpduGroup : Com_IpduGroupIdType { kGrpMain = 0, kGrpTrig = 1 };

}  // namespace comtx
