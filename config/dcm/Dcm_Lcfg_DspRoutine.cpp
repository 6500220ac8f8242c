// Generated routine glue of the diagnostic manager: the routine table, the
// typed signal buffers and one function per routine that hands the
// buffers' entries to the project function or RTE call of the requested
// sub-function.
#include "DcmAppl_Project.h"
#include "Dcm_Control.h"
#include "Dcm_Did.h"
#include "Dcm_RoutineGlue.h"
#include "TestLayer_Dcm.h"

extern "C" {
// Routes a routine request from raw record to project code through shared buffers. Input signals
// are stored with Dcm_RCSetSigVal, the routine's function from the table is called with the
// sub-function, and results are fetched with Dcm_RCGetSigVal_u32. The buffers are global and hold
// one request's values at a time, so inputs and operation status must be in place before the call.
// The signal tables and the routine functions name the same buffer indexes independently, so a
// change to one side needs the same change to the other.
uint8 Dcm_RCSigIn_au8[DCM_RC_SIGIN_U8];
sint8 Dcm_RCSigIn_as8[DCM_RC_SIGIN_S8];
uint16 Dcm_RCSigIn_au16[DCM_RC_SIGIN_U16];
uint8 Dcm_RCSigOut_au8[DCM_RC_SIGOUT_U8];
sint16 Dcm_RCSigOut_as16[DCM_RC_SIGOUT_S16];
uint32 Dcm_RCSigOut_au32[DCM_RC_SIGOUT_U32];
// Raw option record of the block routines 0x0201 and 0xFF02, which take bytes instead of typed
// signals.
uint8 Dcm_InParameterBuf_au8[DCM_RC_BLOCK_SIZE];
// Handed by value to the project function on each call, so it must be set before the routine
// function runs.
Dcm_OpStatusType Dcm_RCOpStatus_u8;
Dcm_NegativeResponseCodeType Dcm_RCNegResCode_u8;
// Passed by address to block routines and read back by BlockResult; if the callee leaves it alone,
// the value from before the call is what gets checked.
uint16 Dcm_RCCurrDataLength_u16;
uint8* Dcm_RCInPtr_pu8;
// Handed on unchanged as the output address of block routines, so it must point to room for
// DCM_RC_BLOCK_SIZE bytes before such a call.
uint8* Dcm_RCOutPtr_pu8;
}

namespace {
// These are the RoutineControl sub-function values of UDS; the per-routine arrays below keep the
// same order, at index 0, 1 and 2.
constexpr uint8 kStart = 1u;
constexpr uint8 kStop = 2u;
constexpr uint8 kResults = 3u;

// Sets the shared response code and returns the failure in one step, so a routine function can
// return its result directly without calling project code.
Std_ReturnType Unsupported() {
  Dcm_RCNegResCode_u8 = 0x12u;  // sub-function not supported
  return E_NOT_OK;
}

// A block routine reports at most the block buffer's length.
Std_ReturnType BlockResult(Std_ReturnType r) {
  // The length counts only after E_OK; any other result passes through with the response code the
  // callee chose. A length equal to DCM_RC_BLOCK_SIZE is accepted, one more is rejected.
  if (r == E_OK && Dcm_RCCurrDataLength_u16 > DCM_RC_BLOCK_SIZE) {
    Dcm_RCNegResCode_u8 = 0x10u;  // general reject
    return E_NOT_OK;
  }
  return r;
}
}  // namespace

extern "C" {

// Narrows the value to the buffer's type, so 0xF0 stored as DCM_RC_SINT8 becomes -16. An index
// past the end of its buffer is dropped without any report.
void Dcm_RCSetSigVal(uint8 type, uint16 idx, uint32 value) {
  switch (type) {
    case DCM_RC_UINT8:
      if (idx < DCM_RC_SIGIN_U8) {
        Dcm_RCSigIn_au8[idx] = static_cast<uint8>(value);
      }
      break;
    case DCM_RC_UINT16:
      if (idx < DCM_RC_SIGIN_U16) {
        Dcm_RCSigIn_au16[idx] = static_cast<uint16>(value);
      }
      break;
    case DCM_RC_SINT8:
      if (idx < DCM_RC_SIGIN_S8) {
        Dcm_RCSigIn_as8[idx] = static_cast<sint8>(value);
      }
      break;
    // Kinds without an input buffer here, such as DCM_RC_UINT32, are ignored.
    default:
      break;
  }
}

// Returns 0 for an unknown kind or an index out of range, which a caller cannot tell from a real
// 0.
uint32 Dcm_RCGetSigVal_u32(uint8 type, uint16 idx) {
  switch (type) {
    case DCM_RC_UINT8:
      return idx < DCM_RC_SIGOUT_U8 ? Dcm_RCSigOut_au8[idx] : 0u;
    case DCM_RC_UINT32:
      return idx < DCM_RC_SIGOUT_U32 ? Dcm_RCSigOut_au32[idx] : 0u;
    case DCM_RC_SINT16:
      // Widening through sint32 keeps the sign: -2 becomes 0xFFFFFFFE, whose low 16 bits are still
      // the signal's own 0xFFFE.
      return idx < DCM_RC_SIGOUT_S16 ? static_cast<uint32>(static_cast<sint32>(Dcm_RCSigOut_as16[idx])) : 0u;
    default:
      return 0u;
  }
}

// The three sub-functions use separate entries: start reads inputs 3 and 4 and fills outputs 4 and
// 5, stop reads 1 and 2 and fills 2 and 3, results fill 6 and 7.
Std_ReturnType Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func(uint8 sub) {
  switch (sub) {
    case kStart:
      return Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Start(
          Dcm_RCSigIn_au8[3], Dcm_RCSigIn_au8[4], Dcm_RCOpStatus_u8, &Dcm_RCSigOut_au8[4], &Dcm_RCSigOut_au8[5],
          &Dcm_RCNegResCode_u8);
    case kStop:
      return Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Stop(
          Dcm_RCSigIn_au8[1], Dcm_RCSigIn_au8[2], Dcm_RCOpStatus_u8, &Dcm_RCSigOut_au8[2], &Dcm_RCSigOut_au8[3],
          &Dcm_RCNegResCode_u8);
    case kResults:
      return Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_RequestResults(
          Dcm_RCOpStatus_u8, &Dcm_RCSigOut_au8[6], &Dcm_RCSigOut_au8[7], &Dcm_RCNegResCode_u8);
    default:
      return Unsupported();
  }
}

// Works on raw blocks, so each call reports its own output length and goes through BlockResult.
Std_ReturnType Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func(uint8 sub) {
  switch (sub) {
    case kStart:
      return BlockResult(Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Start(
          Dcm_InParameterBuf_au8, Dcm_RCOpStatus_u8, Dcm_RCOutPtr_pu8, &Dcm_RCCurrDataLength_u16, &Dcm_RCNegResCode_u8));
    case kStop:
      return BlockResult(Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Stop(
          Dcm_InParameterBuf_au8, Dcm_RCOpStatus_u8, Dcm_RCOutPtr_pu8, &Dcm_RCCurrDataLength_u16, &Dcm_RCNegResCode_u8));
    case kResults:
      return BlockResult(Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_RequestResults(
          Dcm_RCOpStatus_u8, Dcm_RCOutPtr_pu8, &Dcm_RCCurrDataLength_u16, &Dcm_RCNegResCode_u8));
    default:
      return Unsupported();
  }
}

// Has a start only; it returns no signals, just the result and the response code.
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_SBTLwoRte_Diagnosis_SetFault_Func(uint8 sub) {
  if (sub != kStart) {
    return Unsupported();
  }
  return DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(Dcm_RCSigIn_au8[5], Dcm_RCOpStatus_u8,
                                                               &Dcm_RCNegResCode_u8);
}

Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func(uint8 sub) {
  if (sub != kStart) {
    return Unsupported();
  }
  return DcmAppl_DcmSetFault(Dcm_RCSigIn_au8[0], Dcm_RCOpStatus_u8, &Dcm_RCNegResCode_u8);
}

// Despite its name it serves start and stop as well as results, and each sub-function uses signals
// of a different width.
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func(uint8 sub) {
  switch (sub) {
    case kStart:
      return DcmAppl_DcmStartEraseFlash(Dcm_RCSigIn_as8[0], Dcm_RCSigIn_as8[1], Dcm_RCOpStatus_u8, &Dcm_RCSigOut_as16[0],
                                        &Dcm_RCSigOut_as16[1], &Dcm_RCNegResCode_u8);
    case kStop:
      return DcmAppl_DcmStopEraseFlash(Dcm_RCSigIn_au16[0], Dcm_RCSigIn_au16[1], Dcm_RCOpStatus_u8, &Dcm_RCSigOut_au8[0],
                                       &Dcm_RCSigOut_au8[1], &Dcm_RCNegResCode_u8);
    case kResults:
      return DcmAppl_DcmRqResEraseFlash(Dcm_RCOpStatus_u8, &Dcm_RCSigOut_au32[0], &Dcm_RCSigOut_au32[1],
                                        &Dcm_RCNegResCode_u8);
    default:
      return Unsupported();
  }
}

// Start only, with the same block handling as routine 0x0201.
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_ChecksumCalculation_Func(uint8 sub) {
  if (sub != kStart) {
    return Unsupported();
  }
  return BlockResult(DcmAppl_DcmStartChecksum(Dcm_InParameterBuf_au8, Dcm_RCOpStatus_u8, Dcm_RCOutPtr_pu8,
                                              &Dcm_RCCurrDataLength_u16, &Dcm_RCNegResCode_u8));
}
}

// ---- The routine table ------------------------------------------------------------
// Signals: bit position in the record, bits, index into the buffer of their
// kind, byte order (numbers go high byte first), kind. A sub-function a
// routine does not have is open in its masks, so that asking for it is
// answered "sub-function not supported".
namespace {
// Every bit set, so a mask check lets the request through to the routine function, which then
// answers it.
constexpr uint32 kAll = 0xFFFFFFFFu;
// The index must lie within the buffer of the given kind, because the setter and getter skip
// anything beyond it.
#define SIG(pos, bits, idx, type) {pos, bits, idx, DCM_BIG_ENDIAN, type}
// 80 bits are the 10 bytes given as record size in k0201 and kFF02; the data is opaque, so no byte
// order is applied.
#define BLOCK {0u, 80u, 0u, DCM_OPAQUE, DCM_RC_BLOCK}
const Dcm_DspRoutineSignalInfo_tst k0200StartIn[] = {SIG(0u, 8u, 3u, DCM_RC_UINT8), SIG(8u, 8u, 4u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst k0200StartOut[] = {SIG(0u, 8u, 4u, DCM_RC_UINT8), SIG(8u, 8u, 5u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst k0200StopIn[] = {SIG(0u, 8u, 1u, DCM_RC_UINT8), SIG(8u, 8u, 2u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst k0200StopOut[] = {SIG(0u, 8u, 2u, DCM_RC_UINT8), SIG(8u, 8u, 3u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst k0200ResultsOut[] = {SIG(0u, 8u, 6u, DCM_RC_UINT8), SIG(8u, 8u, 7u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst kBlock[] = {BLOCK};
const Dcm_DspRoutineSignalInfo_tst kFE00StartIn[] = {SIG(0u, 8u, 5u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst kFF00StartIn[] = {SIG(0u, 8u, 0u, DCM_RC_UINT8)};
// Two signed bytes: option record F0 05 gives -16 in entry 0 and 5 in entry 1.
const Dcm_DspRoutineSignalInfo_tst kFF01StartIn[] = {SIG(0u, 8u, 0u, DCM_RC_SINT8), SIG(8u, 8u, 1u, DCM_RC_SINT8)};
const Dcm_DspRoutineSignalInfo_tst kFF01StartOut[] = {SIG(0u, 16u, 0u, DCM_RC_SINT16), SIG(16u, 16u, 1u, DCM_RC_SINT16)};
// High byte first, so option record 12 34 56 78 gives 0x1234 in entry 0 and 0x5678 in entry 1.
const Dcm_DspRoutineSignalInfo_tst kFF01StopIn[] = {SIG(0u, 16u, 0u, DCM_RC_UINT16), SIG(16u, 16u, 1u, DCM_RC_UINT16)};
const Dcm_DspRoutineSignalInfo_tst kFF01StopOut[] = {SIG(0u, 8u, 0u, DCM_RC_UINT8), SIG(8u, 8u, 1u, DCM_RC_UINT8)};
const Dcm_DspRoutineSignalInfo_tst kFF01ResultsOut[] = {SIG(0u, 32u, 0u, DCM_RC_UINT32), SIG(32u, 32u, 1u, DCM_RC_UINT32)};

// security and session masks (start, stop, results), mode rule, signals in
// and out, option and status record sizes and their fixed parts, signal counts.
const Dcm_DspRoutineInfoType_tst k0200 = {
    {0xEu, 0xEu, 0xEu}, {0x6u, 0x6u, 0x6u}, nullptr,
    {k0200StartIn, k0200StopIn, nullptr}, {k0200StartOut, k0200StopOut, k0200ResultsOut},
    {2u, 2u, 0u}, {2u, 2u, 2u}, {2u, 2u, 0u}, {2u, 2u, 2u}, {2u, 2u, 0u}, {2u, 2u, 2u}};
// The fixed parts are 0 because the whole record is one block of variable length, up to 10 bytes;
// the signal count is still 1.
const Dcm_DspRoutineInfoType_tst k0201 = {
    {0xEu, 0xEu, 0xEu}, {0x6u, 0x6u, 0x6u}, nullptr,
    {kBlock, kBlock, nullptr}, {kBlock, kBlock, kBlock},
    {10u, 10u, 0u}, {10u, 10u, 10u}, {0u, 0u, 0u}, {0u, 0u, 0u}, {1u, 1u, 0u}, {1u, 1u, 1u}};
const Dcm_DspRoutineInfoType_tst kFE00 = {
    {0xEu, kAll, kAll}, {0x6u, kAll, kAll}, nullptr,
    {kFE00StartIn, nullptr, nullptr}, {nullptr, nullptr, nullptr},
    {1u, 0u, 0u}, {0u, 0u, 0u}, {1u, 0u, 0u}, {0u, 0u, 0u}, {1u, 0u, 0u}, {0u, 0u, 0u}};
const Dcm_DspRoutineInfoType_tst kFF00 = {
    {0xFFFFu, kAll, kAll}, {0xFFFFu, kAll, kAll}, nullptr,
    {kFF00StartIn, nullptr, nullptr}, {nullptr, nullptr, nullptr},
    {1u, 0u, 0u}, {0u, 0u, 0u}, {1u, 0u, 0u}, {0u, 0u, 0u}, {1u, 0u, 0u}, {0u, 0u, 0u}};
// Sizes follow from the signals: start takes 2 x 8 bits (2 bytes) and returns 2 x 16 (4), stop
// takes 4 and returns 2, results return 2 x 32 (8).
const Dcm_DspRoutineInfoType_tst kFF01 = {
    {0xEu, 0xEu, 0xEu}, {0x6u, 0x6u, 0x6u}, nullptr,
    {kFF01StartIn, kFF01StopIn, nullptr}, {kFF01StartOut, kFF01StopOut, kFF01ResultsOut},
    {2u, 4u, 0u}, {4u, 2u, 8u}, {2u, 4u, 0u}, {4u, 2u, 8u}, {2u, 2u, 0u}, {2u, 2u, 2u}};
const Dcm_DspRoutineInfoType_tst kFF02 = {
    {0xEu, kAll, kAll}, {0x6u, kAll, kAll}, nullptr,
    {kBlock, nullptr, nullptr}, {kBlock, nullptr, nullptr},
    {10u, 0u, 0u}, {10u, 0u, 0u}, {0u, 0u, 0u}, {0u, 0u, 0u}, {1u, 0u, 0u}, {1u, 0u, 0u}};
}  // namespace

extern "C" {
// id, fixed length, RTE call, information, function, start, stop, stop on a
// session change, sequence errors, request results
const Dcm_DspRoutineType_tst Dcm_DspRoutine_cast[DCM_NUM_ROUTINES] = {
    {0x0200u, TRUE, TRUE, &k0200, Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func, TRUE, TRUE, FALSE, TRUE, TRUE},
    {0x0201u, FALSE, TRUE, &k0201, Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func, TRUE, TRUE, FALSE, TRUE, TRUE},
    {0xFE00u, TRUE, FALSE, &kFE00, Dcm_Dsp_RC_DcmDspRoutine_SBTLwoRte_Diagnosis_SetFault_Func, TRUE, FALSE, FALSE, TRUE,
     FALSE},
    {0xFF00u, TRUE, FALSE, &kFF00, Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func, TRUE, FALSE, FALSE, TRUE, FALSE},
    {0xFF01u, TRUE, FALSE, &kFF01, Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func, TRUE, TRUE, FALSE, TRUE, TRUE},
    {0xFF02u, FALSE, FALSE, &kFF02, Dcm_Dsp_RC_DcmDspRoutine_ChecksumCalculation_Func, TRUE, FALSE, FALSE, TRUE, FALSE},
};
}
