// DynamicallyDefineDataIdentifier: a tester composes a dynamic DID from
// byte ranges of other DIDs or from memory areas, or clears such
// definitions; the dynamic DIDs' data elements are then read, sized and
// checked by walking their stored pieces.
#include <cstring>

#include "Dcm_Dddi.h"
#include "Dcm_DidPrv.h"

#define DCM_SID_DDDI 0x99u
#define DCM_E_DDDI_NOT_CONFIGURED 0x15u
#define DCM_E_DDDI_TOO_MANY_RECORDS 0x16u
#define DCM_E_DDDI_SESSION 0x17u
#define DCM_E_DDDI_FORMAT 0x18u
// Must not be smaller than the longest source DID, because Dcm_DddiRead_u8 reads the source whole
// and passes no buffer size along.
#define DCM_DSP_DID_BUFFER_SIZE 201u

namespace {

constexpr uint8 kClear = 3u;

typedef enum { DCM_DDDI_IDLE = 0, DCM_DDDI_NEGRESP = 1, DCM_DDDI_GETLENGTH = 2, DCM_DDDI_GETSUPPORT = 3,
               DCM_DDDI_SENDRESP = 4 } Dcm_DddiState_ten;
// Steps of one piece defined by identifier.
typedef enum { DCM_DDDI_ID_INIT = 0, DCM_DDDI_ID_GETINDEX = 1, DCM_DDDI_ID_GETSUPPORT = 2, DCM_DDDI_ID_GETLENGTH = 3 } Dcm_AddIdState_ten;
typedef enum { DCM_DDDI_MEM_INIT = 0, DCM_DDDI_MEM_GETSUPPORT = 1 } Dcm_AddMemState_ten;

// Only the first call of a definition request finds DCM_DDDI_IDLE and runs CheckDddi; calls
// repeated after a pending answer skip those checks.
Dcm_DddiState_ten Dcm_DspStDddi_en = DCM_DDDI_IDLE;
// Remembers the step reached within the current identifier piece, so a repeated call does not
// restart a lookup or support check already passed.
Dcm_AddIdState_ten Dcm_stAddIdRecords_en = DCM_DDDI_ID_INIT;
Dcm_AddMemState_ten Dcm_stAddMemRecords_en = DCM_DDDI_MEM_INIT;
Dcm_OpStatusType Dcm_DspDddidOpStatus_u8 = DCM_INITIAL;
// Index of the piece being processed, kept over pending calls. ResetService returns it to 0 when
// the request ends.
uint16 Dcm_AddIdCurrentBlockIndex_u16 = 0u;
uint16 Dcm_AddMemCurrentBlockIndex_u16 = 0u;
// Bytes held by the pieces ahead of the current one. Define recomputes it before each piece, for
// both kinds of definition.
uint32 Dcm_AddIdCurrentLength_u32 = 0u;
// The dynamic DID being defined, or 0 when there is none; Dcm_GetActiveDDDid treats 0 as no active
// DID.
uint16 s_ActiveDDDI_u16 = 0u;
// Lookup result and operation status of the source DID being checked; static because the support
// and length queries may need several calls.
Dcm_DIDIndexType_tst s_Dcm_idxSrcDidIndexType_st;
// The source DIDs of identifier pieces are read here whole, one at a time.
uint8 Dcm_DspDidBuffer_au8[DCM_DSP_DID_BUFFER_SIZE];
// One progress record per reader: the services and the periodic scheduler.
Dcm_DIDIndexType_tst s_readRec[2];
// True from the start of a source DID read until it ends, so a repeated call continues with the
// record in s_readRec instead of setting it up again.
bool s_readInWork[2];
// Operation status of the pieces' asynchronous condition checks.
Dcm_OpStatusType Dcm_DspDataOpstatus_u8 = DCM_INITIAL;

const Dcm_DddiMainConfig_tst& Row(uint16 row) { return Dcm_DDDIBaseConfig_cast[row]; }
// Both readers share a row's stored pieces but have their own count and position, so a periodic
// read does not move the position of a service read that is pending.
Dcm_DddiIdContext_tst& Context(const Dcm_DddiMainConfig_tst& row, bool periodic) {
  return periodic ? *row.dataPDIRecordContext_pst : *row.dataDDDIRecordContext_pst;
}
bool Periodic() { return Dcm_PeriodicSchedulerRunning_b != FALSE; }

// Rewinds to the first piece and leaves the definition itself, the record count, untouched.
void ResetProgress(Dcm_DddiIdContext_tst& c) {
  c.posnCurrentPosInDataBuffer_u16 = 0u;
  c.idxCurrentRecord_u16 = 0u;
}

void ClearRow(uint16 idx) {
  // Only the counts and positions are zeroed. The stored pieces stay in place, are ignored because
  // the count is 0, and get overwritten by later definitions.
  const Dcm_DddiMainConfig_tst& row = Row(idx);
  *row.dataDDDIRecordContext_pst = {0u, 0u, 0u};
  *row.dataPDIRecordContext_pst = {0u, 0u, 0u};
}

// The most bytes a dynamic DID may hold: the length of its own row in the
// DID table (the dynamic DIDs' table is ordered differently).
uint32 MaxLengthOf(const Dcm_DddiMainConfig_tst& row) {
  Dcm_DIDIndexType_tst rec{};
  // A DID missing from the table yields 0, for which Dcm_DddiCheckOverflow refuses every piece.
  return Dcm_GetIndexOfDID(row.dataDddId_u16, &rec) == E_OK ? Dcm_DIDConfig[rec.idxIndex_u16].dataMaxDidLen_u16 : 0u;
}

// Treats everything that is not an identifier piece as a memory piece, so callers must have ruled
// out unknown kinds first.
uint32 PieceSize(const Dcm_DddiRecord_tst& r) {
  return r.dataDefinitionType_u8 == DCM_DDDI_DEFINE_BY_ID ? r.dataDefinitionOfDDDI_u.dataIdAccess_st.dataMemorySize_u8
                                                          : r.dataDefinitionOfDDDI_u.dataMemAccess_st.dataMemLength_u32;
}

// The length of the first n pieces; false for a piece of unknown kind.
bool LengthOf(const Dcm_DddiMainConfig_tst& row, uint16 n, uint32* length) {
  uint32 sum = 0u;
  // The count n may exceed the row's defined count: Define also sums pieces it has stored but not
  // yet counted.
  for (uint16 i = 0u; i < n; ++i) {
    const Dcm_DddiRecord_tst& r = row.addrRecord_pst[i];
    if (r.dataDefinitionType_u8 != DCM_DDDI_DEFINE_BY_ID && r.dataDefinitionType_u8 != DCM_DDDI_DEFINE_BY_MEMORY) {
      return false;
    }
    sum += PieceSize(r);
  }
  *length = sum;
  return true;
}

// Puts the request state back to its start but keeps the definitions. Without it the next request
// would resume at the last one's piece and skip CheckDddi.
void ResetService() {
  Dcm_DspStDddi_en = DCM_DDDI_IDLE;
  Dcm_stAddIdRecords_en = DCM_DDDI_ID_INIT;
  Dcm_stAddMemRecords_en = DCM_DDDI_MEM_INIT;
  Dcm_DspDddidOpStatus_u8 = DCM_INITIAL;
  Dcm_AddIdCurrentBlockIndex_u16 = 0u;
  Dcm_AddMemCurrentBlockIndex_u16 = 0u;
  Dcm_AddIdCurrentLength_u32 = 0u;
  s_ActiveDDDI_u16 = 0u;
  Dcm_ResetDIDIndexstruct(&s_Dcm_idxSrcDidIndexType_st);
  s_Dcm_idxSrcDidIndexType_st.dataopstatus_b = DCM_INITIAL;
}

// Whether the byte range [start, end) of the source DID begins at the start
// of one of its elements and ends at the end of the same or a later one.
// Elements of variable length follow each other; their lengths come from
// their read-length functions.
Std_ReturnType OnElementBoundaries(Dcm_DIDIndexType_tst* src, uint32 start, uint32 end, bool* ok) {
  // Example with fixed elements of 2, 1 and 4 bytes, beginning at 0, 2 and 3: the range [2, 7)
  // covers the second and third and is accepted, while [2, 4) ends inside the third and is not.
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(*src);
  bool startFound = false;
  uint32 next = 0u;  // where a variable-length element begins
  *ok = false;
  for (uint16 i = 0u; i < did.nrSig_u16; ++i) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, i);
    uint32 first = did.adrDidSignalConfig_pcst[i].posnSigBit_u16 / 8u;
    // Configured sizes and positions are in bits; a boolean counts as one whole byte.
    uint32 size = data.dataType_u8 == DCM_BOOLEAN ? 1u : data.dataSize_u16 / 8u;
    if (data.dataFixedLength_b == FALSE) {
      // The configured position holds only for the first element. A later variable-length element
      // begins where the one before it ended, so the walk has to visit the elements in order.
      first = i == 0u ? first : next;
      const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
      if (ctrl != nullptr && ctrl->adrReadDataLengthFnc_pfct.none != nullptr) {
        const Std_ReturnType r = Dcm_DidElementLength(src, did, data, &size);
        if (r != E_OK) {
          // A pending length is passed on too. The walk keeps no position of its own, so the next
          // call starts again at the first element.
          return r;
        }
      }
    }
    next = first + size;
    if (first == start) {
      startFound = true;
    }
    // The end is tested only once the start was found, and in the same pass, so a single element
    // can satisfy both.
    if (startFound && next == end) {
      *ok = true;
      return E_OK;
    }
  }
  // E_OK here means only that the walk finished; ok is still false because the range did not
  // match.
  return E_OK;
}

// One piece by identifier, request bytes q (source DID, position, size);
// E_OK, DCM_E_PENDING or E_NOT_OK with the NRC.
Std_ReturnType AddIdPiece(const Dcm_MsgContextType* ctx, const Dcm_DddiMainConfig_tst& row, const uint8* q,
                          Dcm_DddiRecord_tst* out, Dcm_NegativeResponseCodeType* nrc) {
  const uint16 srcDid = static_cast<uint16>((q[0] << 8) | q[1]);
  const uint8 pos = q[2];
  const uint8 size = q[3];
  Dcm_DIDIndexType_tst& src = s_Dcm_idxSrcDidIndexType_st;
  if (Dcm_stAddIdRecords_en == DCM_DDDI_ID_INIT || Dcm_stAddIdRecords_en == DCM_DDDI_ID_GETINDEX) {
    // A dynamic DID is never a piece of another: its read would re-enter
    // the piece buffer in use.
    uint16 other = 0u;
    // The order matters: the last lookup fills src, which the later steps use, and the overflow
    // check keeps the sum of the pieces within the dynamic DID's configured length.
    if (srcDid == row.dataDddId_u16 || Dcm_DspGetIndexOfDDDI_u8(srcDid, &other) == E_OK ||
        Dcm_GetIndexOfDID(srcDid, &src) != E_OK || size == 0u ||
        !Dcm_DddiCheckOverflow(size, Dcm_AddIdCurrentLength_u32, MaxLengthOf(row))) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
      return E_NOT_OK;
    }
    src.dataopstatus_b = DCM_INITIAL;
    // The support check resumes at this element index, so a new source DID has to start from 0.
    Dcm_DidSignalIdx_u16 = 0u;
    Dcm_stAddIdRecords_en = DCM_DDDI_ID_GETSUPPORT;
  }
  if (Dcm_stAddIdRecords_en == DCM_DDDI_ID_GETSUPPORT) {
    Dcm_NegativeResponseCodeType supportNrc = 0u;
    const Dcm_SupportRet_t s = Dcm_GetSupportOfIndex(&src, DCM_SUPPORT_READ, &supportNrc);
    if (s == DCM_SUPPORT_CONDITION_PENDING) {
      return DCM_E_PENDING;
    }
    if (s != DCM_SUPPORT_OK) {
      *nrc = supportNrc != 0u ? supportNrc : DCM_E_GENERALREJECT;
      return E_NOT_OK;
    }
    // The support check may have left a pending status behind; the length query must start as a
    // new operation.
    src.dataopstatus_b = DCM_INITIAL;
    Dcm_stAddIdRecords_en = DCM_DDDI_ID_GETLENGTH;
  }
  uint32 srcLen = 0u;
  // Runs again on each call while this step or the boundary walk is pending, since srcLen is not
  // kept between calls.
  const Std_ReturnType lr = Dcm_GetLengthOfDIDIndex(&src, &srcLen, srcDid);
  if (lr == DCM_E_PENDING) {
    return DCM_E_PENDING;
  }
  if (lr != E_OK) {
    *nrc = DCM_E_GENERALREJECT;
    return E_NOT_OK;
  }
  const uint32 srcMax = Dcm_DidRow(src).dataMaxDidLen_u16;
  bool onBoundaries = false;
  // Positions count from 1. With a source of 8 bytes, position 5 and size 4 give 9 <= 9 and fit,
  // while position 6 gives 10 and is refused.
  if (srcLen <= srcMax && pos != 0u && static_cast<uint32>(pos) + size <= srcLen + 1u) {
    // With dataRange_b set the element walk is skipped, and the length test above is the only
    // limit on the piece.
    if (src.dataRange_b != FALSE) {
      onBoundaries = true;
    } else {
      const Std_ReturnType br = OnElementBoundaries(&src, pos - 1u, pos - 1u + size, &onBoundaries);
      if (br == DCM_E_PENDING) {
        return DCM_E_PENDING;
      }
      if (br != E_OK) {
        *nrc = DCM_E_GENERALREJECT;
        return E_NOT_OK;
      }
    }
  }
  // Two bytes of the response are reserved for the identifier: with resMaxDataLen 100, the pieces
  // may add up to 98 bytes.
  if (!onBoundaries || Dcm_AddIdCurrentLength_u32 + size > ctx->resMaxDataLen - 2u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  out->dataDefinitionType_u8 = DCM_DDDI_DEFINE_BY_ID;
  // The table index is stored with the piece, so reads need no new lookup. The position stays
  // 1-based, and Dcm_DddiRead_u8 subtracts the 1.
  out->dataDefinitionOfDDDI_u.dataIdAccess_st = {srcDid, src.idxIndex_u16, pos, size, src.dataRange_b};
  // The next piece must begin with its own lookup; otherwise it would reuse this source DID.
  Dcm_stAddIdRecords_en = DCM_DDDI_ID_INIT;
  return E_OK;
}

// One piece by memory area: q holds the address bytes followed by the size bytes. The piece is
// decoded afresh on every call, so a pending condition check needs no saved address or size.
Std_ReturnType AddMemPiece(const Dcm_MsgContextType* ctx, const Dcm_DddiMainConfig_tst& row, const uint8* q,
                           uint8 addrBytes, uint8 sizeBytes, Dcm_DddiRecord_tst* out,
                           Dcm_NegativeResponseCodeType* nrc) {
  uint32 address = 0u;
  uint32 size = 0u;
  for (uint8 i = 0u; i < addrBytes; ++i) {
    // High byte first: the bytes 12 34 give 0x1234. At most four bytes are taken, which Define
    // ensures, so nothing is shifted out.
    address = (address << 8) | q[i];
  }
  for (uint8 i = 0u; i < sizeBytes; ++i) {
    size = (size << 8) | q[addrBytes + i];
  }
  if (size == 0u || !Dcm_DddiCheckOverflow(size, Dcm_AddIdCurrentLength_u32, MaxLengthOf(row))) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  // Built in a local record because the project's check needs the complete piece; the row's slot
  // is written only after every check has passed.
  Dcm_DddiRecord_tst rec{};
  rec.dataDefinitionType_u8 = DCM_DDDI_DEFINE_BY_MEMORY;
  rec.dataDefinitionOfDDDI_u.dataMemAccess_st = {address, size};
  Dcm_NegativeResponseCodeType condNrc = 0u;
  const Std_ReturnType c = DcmAppl_DDDI_Read_Memory_Condition(&rec, &condNrc);
  if (c == DCM_E_PENDING) {
    Dcm_stAddMemRecords_en = DCM_DDDI_MEM_GETSUPPORT;
    return DCM_E_PENDING;
  }
  Dcm_stAddMemRecords_en = DCM_DDDI_MEM_INIT;
  // The project's own NRC wins. Without one, E_NOT_OK becomes conditionsNotCorrect and other
  // failures generalReject.
  if (c != E_OK) {
    *nrc = condNrc != 0u ? condNrc : (c == E_NOT_OK ? DCM_E_CONDITIONSNOTCORRECT : DCM_E_GENERALREJECT);
    return E_NOT_OK;
  }
  if (DcmAppl_DcmGetPermissionForMemoryAccess_u8(address, size, 1u) != 0u ||
      Dcm_AddIdCurrentLength_u32 + size > ctx->resMaxDataLen - 2u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  *out = rec;
  return E_OK;
}

// The checks shared by both kinds of definition.
Std_ReturnType CheckDddi(uint16 did, uint16 pieces, bool withDet, uint16* rowIdx, Dcm_NegativeResponseCodeType* nrc) {
  Dcm_DIDIndexType_tst rec{};
  if (Dcm_DspGetIndexOfDDDI_u8(did, rowIdx) != E_OK) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  if (Dcm_GetIndexOfDID(did, &rec) != E_OK) {
    if (withDet) {
      Dcm_DetError(DCM_SID_DDDI, DCM_E_DDDI_NOT_CONFIGURED);
    }
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  const Dcm_ExtendedDIDConfig_tst& ext = *Dcm_DIDConfig[rec.idxIndex_u16].adrExtendedConfig_pcst;
  // The masks are ANDed, so one shared bit is enough. The session is tested before security, and a
  // DID not readable in this session is reported as out of range.
  if ((ext.dataAllowedSessRead_u32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
    if (withDet) {
      Dcm_DetError(DCM_SID_DDDI, DCM_E_DDDI_SESSION);
    }
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  if ((ext.dataAllowedSecRead_u32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
    *nrc = DCM_E_SECURITYACCESSDENIED;
    return E_NOT_OK;
  }
  const Dcm_DddiMainConfig_tst& row = Row(*rowIdx);
  // Example: a row for 4 records with 3 defined accepts one more piece; a request with 2 gives 5
  // and is refused as a whole.
  if (static_cast<uint32>(row.dataDDDIRecordContext_pst->nrCurrentlyDefinedRecords_u16) + pieces >
      row.nrMaxNumOfRecords_u16) {
    if (withDet) {
      Dcm_DetError(DCM_SID_DDDI, DCM_E_DDDI_TOO_MANY_RECORDS);
    }
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  return E_OK;
}

// The definitions of the request, appended after the existing ones; the
// counts grow only when all of them were accepted.
Std_ReturnType Define(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sub = ctx->reqData[0];
  const uint32 n = ctx->reqDataLen;
  const bool byId = sub == DCM_DDDI_DEFINE_BY_ID;
  uint8 addrBytes = 0u;
  uint8 sizeBytes = 0u;
  uint16 pieces = 0u;
  if (byId) {
    // The lower bound is tested first because n is unsigned and n - 3 would wrap for shorter
    // requests. Each piece takes four bytes, so 11 bytes carry two pieces.
    if (n < 3u || n == 3u || (n - 3u) % 4u != 0u) {
      *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
      return E_NOT_OK;
    }
    pieces = static_cast<uint16>((n - 3u) / 4u);
  } else {
    // Six bytes are the minimum: sub-function, two identifier bytes, the format byte, and at least
    // one byte each of address and size.
    if (n < 6u) {
      *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
      return E_NOT_OK;
    }
    // The low nibble gives the address width and the high nibble the size width. For 0x24 that is
    // 4 and 2 bytes, so a 16-byte request carries (16 - 4) / 6 = 2 pieces.
    addrBytes = ctx->reqData[3] & 0x0Fu;
    sizeBytes = static_cast<uint8>(ctx->reqData[3] >> 4);
    // A zero width must be refused before the division below, and more than four bytes would not
    // fit the 32-bit address and size.
    if (addrBytes < 1u || addrBytes > 4u || sizeBytes < 1u || sizeBytes > 4u) {
      Dcm_DetError(DCM_SID_DDDI, DCM_E_DDDI_FORMAT);
      *nrc = DCM_E_REQUESTOUTOFRANGE;
      return E_NOT_OK;
    }
    if ((n - 4u) % (addrBytes + sizeBytes) != 0u) {
      *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
      return E_NOT_OK;
    }
    pieces = static_cast<uint16>((n - 4u) / (addrBytes + sizeBytes));
  }
  const uint16 did = static_cast<uint16>((ctx->reqData[1] << 8) | ctx->reqData[2]);
  uint16 rowIdx = 0u;
  if (Dcm_DspStDddi_en == DCM_DDDI_IDLE) {
    if (CheckDddi(did, pieces, byId, &rowIdx, nrc) != E_OK) {
      return E_NOT_OK;
    }
    // Set only after the checks have passed, so Dcm_GetActiveDDDid does not report a refused DID.
    s_ActiveDDDI_u16 = did;
    Dcm_DspStDddi_en = DCM_DDDI_GETSUPPORT;
  } else {
    (void)Dcm_DspGetIndexOfDDDI_u8(did, &rowIdx);
  }
  const Dcm_DddiMainConfig_tst& row = Row(rowIdx);
  const uint16 existing = row.dataDDDIRecordContext_pst->nrCurrentlyDefinedRecords_u16;
  // A reference to the static index, so the loop continues at the pending piece when the request
  // is repeated.
  uint16& k = byId ? Dcm_AddIdCurrentBlockIndex_u16 : Dcm_AddMemCurrentBlockIndex_u16;
  for (; k < pieces; ++k) {
    // Sums earlier definitions and the pieces this request has stored so far: with 4 and 2 bytes
    // defined the first new piece sees 6, and after a piece of 3 bytes the second sees 9.
    if (!LengthOf(row, static_cast<uint16>(existing + k), &Dcm_AddIdCurrentLength_u32)) {
      *nrc = DCM_E_GENERALREJECT;
      return E_NOT_OK;
    }
    // The slot lies beyond the defined count, so readers do not see it yet. If a later piece is
    // refused, it stays uncounted and the next definition overwrites it.
    Dcm_DddiRecord_tst& out = row.addrRecord_pst[existing + k];
    const Std_ReturnType r =
        byId ? AddIdPiece(ctx, row, ctx->reqData + 3u + 4u * k, &out, nrc)
             : AddMemPiece(ctx, row, ctx->reqData + 4u + (addrBytes + sizeBytes) * k, addrBytes, sizeBytes, &out, nrc);
    if (r == DCM_E_PENDING) {
      Dcm_DspDddidOpStatus_u8 = DCM_PENDING;
      return DCM_E_PENDING;
    }
    if (r != E_OK) {
      return E_NOT_OK;
    }
  }
  // Both counts are raised within one exclusive area, so that the service and periodic contexts
  // change to the longer definition together.
  SchM_Enter_Dcm_Global_NoNest();
  row.dataDDDIRecordContext_pst->nrCurrentlyDefinedRecords_u16 = static_cast<uint16>(existing + pieces);
  row.dataPDIRecordContext_pst->nrCurrentlyDefinedRecords_u16 = static_cast<uint16>(existing + pieces);
  SchM_Exit_Dcm_Global_NoNest();
  // The response overlays the request: written from the values kept.
  ctx->resData[0] = sub;
  ctx->resData[1] = static_cast<uint8>(did >> 8);
  ctx->resData[2] = static_cast<uint8>(did);
  ctx->resDataLen = 3u;
  return E_OK;
}

Std_ReturnType Clear(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  // The sub-function alone clears every dynamic DID; with two identifier bytes added, just that
  // one.
  if (ctx->reqDataLen == 1u) {
    for (uint16 i = 0u; i < DCM_NUM_DDDI; ++i) {
      ClearRow(i);
      // A cleared DID has nothing left to send, so its periodic transmission is stopped along with
      // it.
      Dcm_RdpiStopDid(Row(i).dataDddId_u16);
    }
    ctx->resData[0] = kClear;
    ctx->resDataLen = 1u;
    return E_OK;
  }
  if (ctx->reqDataLen != 3u) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  const uint16 did = static_cast<uint16>((ctx->reqData[1] << 8) | ctx->reqData[2]);
  uint16 rowIdx = 0u;
  if (Dcm_DspGetIndexOfDDDI_u8(did, &rowIdx) != E_OK) {
    Dcm_DetError(DCM_SID_DDDI, DCM_E_DDDI_NOT_CONFIGURED);
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  ClearRow(rowIdx);
  Dcm_RdpiStopDid(did);
  ctx->resData[0] = kClear;
  ctx->resData[1] = static_cast<uint8>(did >> 8);
  ctx->resData[2] = static_cast<uint8>(did);
  ctx->resDataLen = 3u;
  return E_OK;
}

}  // namespace

extern "C" {

// Linear search of the configuration. The row is written only on a match, so the caller's value
// survives a failed lookup.
uint8 Dcm_DspGetIndexOfDDDI_u8(uint16 did, uint16* row) {
  for (uint16 i = 0u; i < DCM_NUM_DDDI; ++i) {
    if (Dcm_DDDIBaseConfig_cast[i].dataDddId_u16 == did) {
      *row = i;
      return E_OK;
    }
  }
  return DCM_E_DID_NOT_FOUND;
}

boolean Dcm_DddiCheckOverflow(uint32 size, uint32 current, uint32 maximum) {
  // Subtracts rather than adds, so a large size cannot wrap around. With 6 of 10 bytes used, 4
  // more fit and 5 do not; a full DID refuses even size 0.
  return (current < maximum && size <= maximum - current) ? TRUE : FALSE;
}

Std_ReturnType Dcm_GetActiveDDDid(uint16* did) {
  if (did == nullptr || s_ActiveDDDI_u16 == 0u) {
    return E_NOT_OK;
  }
  *did = s_ActiveDDDI_u16;
  return E_OK;
}

// Drops all definitions, the state of a running request and the read progress of both readers.
void Dcm_DDDI_Ini(void) {
  for (uint16 i = 0u; i < DCM_NUM_DDDI; ++i) {
    ClearRow(i);
  }
  ResetService();
  Dcm_DddiAbandonRead(FALSE);
  Dcm_DddiAbandonRead(TRUE);
  Dcm_DspDataOpstatus_u8 = DCM_INITIAL;
}

Std_ReturnType Dcm_DcmDDDI(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_DDDI_Ini();
    return E_OK;
  }
  *nrc = 0u;
  const uint8 sub = ctx->reqData[0];
  Std_ReturnType r = E_NOT_OK;
  if (sub == kClear) {
    r = Clear(ctx, nrc);
  } else if (sub == DCM_DDDI_DEFINE_BY_ID || sub == DCM_DDDI_DEFINE_BY_MEMORY) {
    r = Define(ctx, nrc);
  } else {
    *nrc = DCM_E_SUBFUNCTIONNOTSUPPORTED;
  }
  // Only a pending request keeps its state; success and refusal both end it here, which is why the
  // helpers return without cleaning up.
  if (r != DCM_E_PENDING) {
    ResetService();
  }
  return r;
}

// Reads the data of a dynamically defined DID into data, record by record:
// a source DID's bytes or a memory area. A pending source suspends the read and
// the next call resumes at the same record; a failure ends it, and a record of
// unknown kind clears the definition.
Std_ReturnType Dcm_DddiRead_u8(uint8 idx, uint8* data, Dcm_NegativeResponseCodeType* nrc) {
  if (idx >= DCM_NUM_DDDI || data == nullptr) {
    return E_NOT_OK;
  }
  const bool periodic = Periodic();
  const Dcm_DddiMainConfig_tst& row = Row(idx);
  Dcm_DddiIdContext_tst& c = Context(row, periodic);
  if (c.nrCurrentlyDefinedRecords_u16 == 0u) {
    return E_NOT_OK;
  }
  Dcm_DIDIndexType_tst& src = s_readRec[periodic ? 1 : 0];
  // The position lives in the context, not in locals, so a repeated call continues at the
  // suspended record. The caller must pass the same buffer again, because pieces already copied
  // are not read a second time.
  while (c.idxCurrentRecord_u16 < c.nrCurrentlyDefinedRecords_u16) {
    const Dcm_DddiRecord_tst& r = row.addrRecord_pst[c.idxCurrentRecord_u16];
    uint8* to = data + c.posnCurrentPosInDataBuffer_u16;
    if (r.dataDefinitionType_u8 == DCM_DDDI_DEFINE_BY_ID) {
      const Dcm_DddiDefId_tst& d = r.dataDefinitionOfDDDI_u.dataIdAccess_st;
      bool& inWork = s_readInWork[periodic ? 1 : 0];
      // Set up once per source DID; doing it again on a repeated call would lose the progress of a
      // pending read.
      if (!inWork) {
        Dcm_ResetDIDIndexstruct(&src);
        src.dataopstatus_b = DCM_INITIAL;
        src.idxIndex_u16 = d.idxOfDid_u16;
        src.dataRange_b = d.stCurrentDidRangeStatus_b;
        inWork = true;
      }
      const Std_ReturnType res = Dcm_GetDIDData(&src, Dcm_DspDidBuffer_au8);
      if (res == DCM_E_PENDING) {
        return DCM_E_PENDING;
      }
      // Released on success and on failure alike, so that the next identifier piece sets up its
      // own source DID.
      inWork = false;
      Dcm_ResetDIDIndexstruct(&src);
      src.dataopstatus_b = DCM_INITIAL;
      if (res != E_OK) {
        ResetProgress(c);
        // A failed NVM read keeps its own code; other failures become E_NOT_OK. For identifier
        // pieces nrc is left as it was.
        return res == DCM_E_NVM_READ_FAILED ? DCM_E_NVM_READ_FAILED : E_NOT_OK;
      }
      // The stored position is 1-based: position 3 with size 2 copies the bytes at offsets 2 and
      // 3.
      std::memcpy(to, Dcm_DspDidBuffer_au8 + d.posnInSourceDataRecord_u8 - 1u, d.dataMemorySize_u8);
    } else if (r.dataDefinitionType_u8 == DCM_DDDI_DEFINE_BY_MEMORY) {
      const Dcm_DddiDefMem_tst& m = r.dataDefinitionOfDDDI_u.dataMemAccess_st;
      Dcm_NegativeResponseCodeType memNrc = 0u;
      const Dcm_ReturnReadMemoryType res =
          DcmAppl_Dcm_ReadMemory(src.dataopstatus_b, 0u, m.adrDddiMem_u32, m.dataMemLength_u32, to, &memNrc);
      if (res == DCM_READ_PENDING || res == DCM_READ_FORCE_RCRRP) {
        // The answer decides the operation status handed to the project's read function when this
        // record is tried again.
        src.dataopstatus_b = res == DCM_READ_PENDING ? DCM_PENDING : DCM_FORCE_RCRRP_OK;
        // Response-pending is forced only for the service reader, since a periodic read does not
        // answer a waiting request.
        if (res == DCM_READ_FORCE_RCRRP && !periodic) {
          (void)Dcm_ForceRespPend();
        }
        return DCM_E_PENDING;
      }
      src.dataopstatus_b = DCM_INITIAL;
      if (res != DCM_READ_OK) {
        ResetProgress(c);
        if (nrc != nullptr) {
          *nrc = memNrc != 0u ? memNrc : DCM_E_CONDITIONSNOTCORRECT;
        }
        return E_NOT_OK;
      }
    } else {
      ClearRow(idx);
      return E_NOT_OK;
    }
    // Advanced only after the piece is complete. After pieces of 4 and 2 bytes the next one is
    // written at offset 6.
    c.posnCurrentPosInDataBuffer_u16 = static_cast<uint16>(c.posnCurrentPosInDataBuffer_u16 + PieceSize(r));
    ++c.idxCurrentRecord_u16;
  }
  // Rewound after the last piece, so the next read starts at the first one again.
  ResetProgress(c);
  return E_OK;
}

Std_ReturnType Dcm_DddiGetLen_u8(uint8 idx, uint32* length) {
  if (idx >= DCM_NUM_DDDI || length == nullptr) {
    return E_NOT_OK;
  }
  const Dcm_DddiMainConfig_tst& row = Row(idx);
  // Uses the count of whichever reader is active. A piece of unknown kind makes the length
  // meaningless, so the whole definition is dropped.
  if (!LengthOf(row, Context(row, Periodic()).nrCurrentlyDefinedRecords_u16, length)) {
    ClearRow(idx);
    return E_NOT_OK;
  }
  return E_OK;
}

// Asks whether every piece of the dynamic DID may be read now, stopping at the first that is
// refused or pending.
Std_ReturnType Dcm_DddiGetCondition_u8(uint8 idx, Dcm_NegativeResponseCodeType* nrc) {
  if (idx >= DCM_NUM_DDDI || nrc == nullptr) {
    return E_NOT_OK;
  }
  *nrc = 0u;
  const Dcm_DddiMainConfig_tst& row = Row(idx);
  const Dcm_DddiIdContext_tst& c = Context(row, Periodic());
  // The outer DID's support check is in progress: its resume point is kept.
  const uint16 outerResume = Dcm_DidSignalIdx_u16;
  Std_ReturnType result = E_OK;
  for (uint16 i = 0u; i < c.nrCurrentlyDefinedRecords_u16 && result == E_OK; ++i) {
    const Dcm_DddiRecord_tst& r = row.addrRecord_pst[i];
    if (r.dataDefinitionType_u8 == DCM_DDDI_DEFINE_BY_ID) {
      Dcm_DIDIndexType_tst src{};
      src.idxIndex_u16 = r.dataDefinitionOfDDDI_u.dataIdAccess_st.idxOfDid_u16;
      src.dataRange_b = r.dataDefinitionOfDDDI_u.dataIdAccess_st.stCurrentDidRangeStatus_b;
      src.dataopstatus_b = Dcm_DspDataOpstatus_u8;
      // The source DID's support check uses the same resume index as the outer one, so it starts
      // from 0 here and the outer value is restored after the loop.
      Dcm_DidSignalIdx_u16 = 0u;
      const Dcm_SupportRet_t s = Dcm_GetSupportOfIndex(&src, DCM_SUPPORT_READ, nrc);
      if (s == DCM_SUPPORT_CONDITION_PENDING) {
        Dcm_DspDataOpstatus_u8 = DCM_PENDING;
        result = DCM_E_PENDING;
      } else if (s != DCM_SUPPORT_OK) {
        result = E_NOT_OK;
      }
    } else if (r.dataDefinitionType_u8 == DCM_DDDI_DEFINE_BY_MEMORY) {
      const Dcm_DddiDefMem_tst& m = r.dataDefinitionOfDDDI_u.dataMemAccess_st;
      const Std_ReturnType cr = DcmAppl_DDDI_Read_Memory_Condition(&r, nrc);
      if (cr != E_OK) {
        result = cr == DCM_E_PENDING ? DCM_E_PENDING : E_NOT_OK;
      } else if (DcmAppl_DcmGetPermissionForMemoryAccess_u8(m.adrDddiMem_u32, m.dataMemLength_u32, 0u) != 0u) {
        *nrc = DCM_E_REQUESTOUTOFRANGE;
        result = E_NOT_OK;
      }
    }
  }
  Dcm_DidSignalIdx_u16 = outerResume;
  // The pending status is kept for the repeated call; any final result ends it.
  if (result != DCM_E_PENDING) {
    Dcm_DspDataOpstatus_u8 = DCM_INITIAL;
  }
  // Guarantees the caller an NRC with each refusal, even when the check that failed gave none.
  if (result == E_NOT_OK && *nrc == 0u) {
    *nrc = DCM_E_CONDITIONSNOTCORRECT;
  }
  return result;
}

}  // extern "C"

boolean Dcm_DddiIsDefined(uint16 did) {
  uint16 row = 0u;
  if (Dcm_DspGetIndexOfDDDI_u8(did, &row) != E_OK) {
    return FALSE;
  }
  // The service context's count is enough, because Define and ClearRow set both contexts alike.
  return Row(row).dataDDDIRecordContext_pst->nrCurrentlyDefinedRecords_u16 != 0u ? TRUE : FALSE;
}

// Ends the read of one reader and leaves the other's progress alone. All rows are rewound because
// the reader has a single progress record for whichever dynamic DID it was reading.
void Dcm_DddiAbandonRead(boolean periodic) {
  for (uint16 i = 0u; i < DCM_NUM_DDDI; ++i) {
    ResetProgress(Context(Row(i), periodic != FALSE));
  }
  const int i = periodic != FALSE ? 1 : 0;
  Dcm_ResetDIDIndexstruct(&s_readRec[i]);
  s_readRec[i].dataopstatus_b = DCM_INITIAL;
  s_readInWork[i] = false;
}
