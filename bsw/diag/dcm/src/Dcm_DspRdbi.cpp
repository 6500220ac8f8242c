// ReadDataByIdentifier: up to four DIDs per request, answered in request
// order. A length pass over the requested DIDs decides which are answered
// and how long the response is; a data pass then fills the response from
// its end, last DID first, so that a DID whose read is still pending never
// holds up the placing of the others.
#include <cstring>

#include "Dcm_DidPrv.h"

// Sizes both DID arrays and bounds the request check, which admits at most 8 request bytes; that
// check is what keeps the copy loop inside s_requested.
#define DCM_RDBI_MAX_DIDS 4u

namespace {

// Outlives the call: a pending answer leaves it as it is, so the next call re-enters the same
// pass. The other exits of the service go through ResetAll and end in DCM_RDBI_IDLE.
typedef enum { DCM_RDBI_IDLE = 0, DCM_RDBI_NEG_RESP = 1, DCM_RDBI_GET_LENGTH = 5, DCM_RDBI_GET_DATA = 6 } Dcm_StRdbi_ten;
// Step of the length pass for the DID in work. The order is index, support, length, which is not
// the order of the values; INIT is handled like GETINDEX.
typedef enum {
  DCM_LENCALC_STATUS_INIT = 0,
  DCM_LENCALC_STATUS_GETINDEX = 1,
  DCM_LENCALC_STATUS_GETLENGTH = 2,
  DCM_LENCALC_STATUS_GETSUPPORT = 3
} Dcm_LenCalc_ten;
// INIT takes over the arguments once; after that the pass alternates between GETLENGTH and
// GETDATA, one round per DID.
typedef enum { DCM_GETDATA_STATUS_INIT = 0, DCM_GETDATA_STATUS_GETLENGTH = 1, DCM_GETDATA_STATUS_GETDATA = 2 } Dcm_GetData_ten;

// Results of the two passes.
constexpr uint8 kDone = 0u;
constexpr uint8 kRefused = 1u;
constexpr uint8 kPending = 2u;
// Kept apart from kRefused because the service then answers conditions-not-correct, whatever code
// the data pass has set.
constexpr uint8 kNvmFailed = 3u;

Dcm_StRdbi_ten Dcm_stRdbi_en = DCM_RDBI_IDLE;
Dcm_LenCalc_ten Dcm_StLenCalc_en = DCM_LENCALC_STATUS_INIT;
Dcm_GetData_ten Dcm_GetDataState_en = DCM_GETDATA_STATUS_INIT;
// Index of the DID in work, so a pending pass resumes at the same DID.
uint16 Dcm_NumberOfProcessedDIDs_u16;
uint16 Dcm_NumberOfAcceptedDIDs_u16;
// Data bytes only; the service adds two identifier bytes per accepted DID.
uint32 Dcm_NumberOfBytesInResponse_u32;
// DIDs still to be placed; the one in work sits at this count minus one.
uint16 Dcm_GetDataNumOfIndex_u16;
// Bytes at the front of the response not yet filled. It falls to 0 when the lengths agree with the
// length pass.
uint32 Dcm_GetDataTotalLength_u32;
// Kept over pending calls, as the place of the DID's data is computed from it again on resuming.
uint32 Dcm_GetDataDidLength_u32;
uint16 Dcm_RdbiReqDidNb_u16;
uint16 Dcm_NumOfIndices_u16;
// Holds the sum of the data lengths after the length pass; the service then replaces it with the
// whole response length, identifiers included.
uint32 Dcm_TotalLength_u32;
// Shared by both passes and by the cancel path, which learns from it which row and element may
// still have a read outstanding.
Dcm_DIDIndexType_tst s_Dcm_idxRdbiDidIndexType_st;
// The requested DIDs and, packed in request order, the accepted ones.
uint16 s_requested[DCM_RDBI_MAX_DIDS];
uint16 s_accepted[DCM_RDBI_MAX_DIDS];

// Run on the final exits of the length pass but not on a pending one, since the counters are the
// place to resume from.
void ResetLengthPass() {
  Dcm_StLenCalc_en = DCM_LENCALC_STATUS_INIT;
  Dcm_NumberOfProcessedDIDs_u16 = 0u;
  Dcm_NumberOfAcceptedDIDs_u16 = 0u;
  Dcm_NumberOfBytesInResponse_u32 = 0u;
  Dcm_DidSignalIdx_u16 = 0u;
}

void ResetDataPass() {
  Dcm_GetDataState_en = DCM_GETDATA_STATUS_INIT;
  Dcm_GetDataNumOfIndex_u16 = 0u;
  Dcm_GetDataTotalLength_u32 = 0u;
  Dcm_GetDataDidLength_u32 = 0u;
}

// Ends a request, whether answered, refused or cancelled. The DID arrays keep their old contents;
// the zeroed counts keep these from being used.
void ResetAll() {
  Dcm_stRdbi_en = DCM_RDBI_IDLE;
  ResetLengthPass();
  ResetDataPass();
  Dcm_RdbiReqDidNb_u16 = 0u;
  Dcm_NumOfIndices_u16 = 0u;
  Dcm_TotalLength_u32 = 0u;
  Dcm_DddiAbandonRead(FALSE);
  Dcm_ResetDIDIndexstruct(&s_Dcm_idxRdbiDidIndexType_st);
  // Set after the record reset so that the status is certain to be DCM_INITIAL, which the data
  // pass tests before it looks up a DID.
  s_Dcm_idxRdbiDidIndexType_st.dataopstatus_b = DCM_INITIAL;
}

}  // namespace

// The length pass: 0 done, 1 refused (NRC set), 2 pending.
uint8 Dcm_DspGetTotalLengthOfDIDs_en(const uint16* dids, uint16 n, uint16* accepted, uint32* total,
                                     Dcm_NegativeResponseCodeType* nrc) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxRdbiDidIndexType_st;
  // With three DIDs of which the second is unknown and the others have 17 and 10 bytes, the pass
  // accepts two and totals 27; the service makes 2 * 2 + 27 = 31 of it.
  while (Dcm_NumberOfProcessedDIDs_u16 < n) {
    const uint16 did = dids[Dcm_NumberOfProcessedDIDs_u16];
    bool skip = false;
    // A call resuming in GETSUPPORT or GETLENGTH skips the lookup, so the record keeps the
    // progress made for this DID.
    if (Dcm_StLenCalc_en == DCM_LENCALC_STATUS_INIT || Dcm_StLenCalc_en == DCM_LENCALC_STATUS_GETINDEX) {
      // An unknown DID is left out of the answer rather than refusing the request; the service
      // refuses only if no DID remains.
      if (Dcm_GetIndexOfDID(did, &rec) != E_OK) {
        skip = true;
      } else {
        rec.dataopstatus_b = DCM_INITIAL;
        Dcm_DidSignalIdx_u16 = 0u;
        Dcm_StLenCalc_en = DCM_LENCALC_STATUS_GETSUPPORT;
      }
    }
    // Separate tests instead of an else chain let a DID run through its steps in one call when
    // nothing is pending.
    if (!skip && Dcm_StLenCalc_en == DCM_LENCALC_STATUS_GETSUPPORT) {
      Dcm_NegativeResponseCodeType supportNrc = 0u;
      switch (Dcm_GetSupportOfIndex(&rec, DCM_SUPPORT_READ, &supportNrc)) {
        case DCM_SUPPORT_OK:
          Dcm_StLenCalc_en = DCM_LENCALC_STATUS_GETLENGTH;
          break;
        // A DID not readable in this session is treated like an unknown one.
        case DCM_SUPPORT_SESSION_VIOLATED:
          skip = true;
          break;
        // Unlike a session violation, this refuses the whole request, including DIDs already
        // accepted.
        case DCM_SUPPORT_SECURITY_VIOLATED:
          *nrc = supportNrc;
          ResetLengthPass();
          return kRefused;
        // The code decides: request-out-of-range drops just this DID, another code refuses the
        // request.
        case DCM_SUPPORT_CONDITION_VIOLATED:
          if (supportNrc == DCM_E_REQUESTOUTOFRANGE) {
            skip = true;
            break;
          }
          *nrc = supportNrc;
          ResetLengthPass();
          return kRefused;
        // The state stays GETSUPPORT, so the next call repeats the check for the same DID.
        case DCM_SUPPORT_CONDITION_PENDING:
          return kPending;
        default:
          *nrc = DCM_E_GENERALREJECT;
          ResetLengthPass();
          return kRefused;
      }
    }
    if (!skip && Dcm_StLenCalc_en == DCM_LENCALC_STATUS_GETLENGTH) {
      uint32 len = 0u;
      const Std_ReturnType r = Dcm_GetLengthOfDIDIndex(&rec, &len, did);
      if (r == DCM_E_PENDING) {
        return kPending;
      }
      if (r != E_OK) {
        *nrc = DCM_E_GENERALREJECT;
        ResetLengthPass();
        return kRefused;
      }
      // A DID of length 0 is left out as well. The index stays in range because a processed DID
      // adds at most one entry.
      if (len != 0u) {
        Dcm_NumberOfBytesInResponse_u32 += len;
        s_accepted[Dcm_NumberOfAcceptedDIDs_u16++] = did;
      }
    }
    // Skipped DIDs come through here too; without the step the loop would look at the same DID
    // again.
    ++Dcm_NumberOfProcessedDIDs_u16;
    Dcm_StLenCalc_en = DCM_LENCALC_STATUS_GETINDEX;
  }
  *accepted = Dcm_NumberOfAcceptedDIDs_u16;
  *total = Dcm_NumberOfBytesInResponse_u32;
  // Only after the results are handed out, since this clears the counters they come from.
  ResetLengthPass();
  return kDone;
}

// The data pass over the accepted DIDs, last first: 0 done, 1 failed, 2
// pending, 3 an NVRAM block could not be read.
uint8 Dcm_GetData_en(const uint16* dids, uint8* res, uint16 n, Dcm_NegativeResponseCodeType* nrc, uint32 total) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxRdbiDidIndexType_st;
  // On resumed calls n and total are ignored. The total must already include the two identifier
  // bytes per DID.
  if (Dcm_GetDataState_en == DCM_GETDATA_STATUS_INIT) {
    Dcm_GetDataNumOfIndex_u16 = n;
    Dcm_GetDataTotalLength_u32 = total;
    Dcm_GetDataState_en = DCM_GETDATA_STATUS_GETLENGTH;
  }
  // Two DIDs with 3 and 2 data bytes make 9 bytes. The second goes first: data at 7 and 8,
  // identifier at 5 and 6, 5 bytes left. The first then takes 2 to 4 and 0 to 1, leaving 0.
  while (Dcm_GetDataNumOfIndex_u16 > 0u) {
    const uint16 did = dids[Dcm_GetDataNumOfIndex_u16 - 1u];
    if (Dcm_GetDataState_en == DCM_GETDATA_STATUS_GETLENGTH) {
      if (rec.dataopstatus_b == DCM_INITIAL && Dcm_GetIndexOfDID(did, &rec) != E_OK) {
        ResetDataPass();
        // The NRC is not set here; the service turns a refusal without a code into general reject.
        return kRefused;
      }
      // Measured again, because the place in the buffer depends on the length valid now, not on
      // the one found earlier.
      uint32 len = 0u;
      const Std_ReturnType r = Dcm_GetLengthOfDIDIndex(&rec, &len, did);
      if (r == DCM_E_PENDING) {
        return kPending;
      }
      // The DID with its identifier must fit in what the length pass left.
      if (r != E_OK || len + 2u > Dcm_GetDataTotalLength_u32) {
        ResetDataPass();
        return kRefused;
      }
      Dcm_GetDataDidLength_u32 = len;
      // Bytes that no element writes go out as zero. Done once per DID, ahead of GETDATA, so a
      // resumed read does not wipe elements already stored.
      std::memset(res + Dcm_GetDataTotalLength_u32 - len, 0, len);
      // The length query may have moved the status; the element reads have to start afresh.
      rec.dataopstatus_b = DCM_INITIAL;
      Dcm_GetDataState_en = DCM_GETDATA_STATUS_GETDATA;
    }
    // Computed from the saved lengths, so a resumed read gets the same address.
    uint8* const area = res + Dcm_GetDataTotalLength_u32 - Dcm_GetDataDidLength_u32;
    bool lengthFailed = false;
    const Std_ReturnType r = Dcm_DidReadElements(&rec, area, &lengthFailed);
    if (r == DCM_E_PENDING) {
      return kPending;
    }
    if (r != E_OK) {
      // The application is asked for a code only when an element's read failed. After a length
      // failure the NRC is left alone and the service falls back to general reject.
      if (!lengthFailed && DcmAppl_DcmReadDataNRC(did, Dcm_DidFailedElement_u16, nrc) != E_OK) {
        *nrc = DCM_E_GENERALREJECT;
      }
      ResetDataPass();
      return r == DCM_E_NVM_READ_FAILED ? kNvmFailed : kRefused;
    }
    // The identifier goes right in front of its data, high byte first: 0xF190 becomes F1 90. The
    // length check above guarantees these two bytes lie inside the response.
    area[-2] = static_cast<uint8>(did >> 8u);
    area[-1] = static_cast<uint8>(did);
    Dcm_GetDataTotalLength_u32 -= Dcm_GetDataDidLength_u32 + 2u;
    --Dcm_GetDataNumOfIndex_u16;
    Dcm_GetDataState_en = DCM_GETDATA_STATUS_GETLENGTH;
  }
  // A DID that came out shorter than the length pass found would leave a gap.
  const bool filled = Dcm_GetDataTotalLength_u32 == 0u;
  ResetDataPass();
  return filled ? kDone : kRefused;
}

// Service 0x22: takes up to the configured number of DIDs, measures the whole
// response first (refused when it exceeds the buffer or the application's
// limit), then reads each DID's data; either pass may be pending and resumes.
// No readable DID is request-out-of-range; a failed NvM read, conditions-not-correct.
extern "C" Std_ReturnType Dcm_DcmReadDataByIdentifier(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                                      Dcm_NegativeResponseCodeType* nrc) {
  // The cancel must reach a pending read before the state is cleared; the called function does
  // both in that order.
  if (OpStatus == DCM_CANCEL) {
    Dcm_Dsp_RdbiIni();
    return E_OK;
  }
  *nrc = 0u;
  // Only a new request is parsed; a call that resumes goes straight to its pass.
  if (Dcm_stRdbi_en == DCM_RDBI_IDLE) {
    const uint32 len = ctx->reqDataLen;
    // Valid lengths are 2, 4, 6 and 8 bytes.
    if (len < 2u || (len % 2u) != 0u || len / 2u > DCM_RDBI_MAX_DIDS) {
      *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    } else {
      Dcm_RdbiReqDidNb_u16 = static_cast<uint16>(len / 2u);
      for (uint16 i = 0u; i < Dcm_RdbiReqDidNb_u16; ++i) {
        // Copied out so that the passes no longer depend on the request bytes once the response is
        // being written.
        s_requested[i] = static_cast<uint16>((ctx->reqData[2u * i] << 8u) | ctx->reqData[2u * i + 1u]);
      }
      ResetLengthPass();
      ResetDataPass();
      Dcm_stRdbi_en = DCM_RDBI_GET_LENGTH;
    }
  }
  // The passes follow each other without a return, so a request with nothing pending is answered
  // in one call.
  if (*nrc == 0u && Dcm_stRdbi_en == DCM_RDBI_GET_LENGTH) {
    const uint8 pass = Dcm_DspGetTotalLengthOfDIDs_en(s_requested, Dcm_RdbiReqDidNb_u16, &Dcm_NumOfIndices_u16,
                                                      &Dcm_TotalLength_u32, nrc);
    if (pass == kPending) {
      return DCM_E_PENDING;
    }
    if (pass == kDone) {
      const uint32 resLen = 2u * Dcm_NumOfIndices_u16 + Dcm_TotalLength_u32;
      // Starts at 0 so that a refusal by the application without a code becomes response-too-long.
      // The application is asked only if several DIDs were requested and at least one was
      // accepted.
      Dcm_NegativeResponseCodeType checkNrc = 0u;
      if (resLen > ctx->resMaxDataLen) {
        *nrc = DCM_E_RESPONSETOOLONG;
      } else if (Dcm_RdbiReqDidNb_u16 > 1u && Dcm_NumOfIndices_u16 > 0u &&
                 DcmAppl_DcmCheckRdbiResponseLength(resLen, Dcm_NumOfIndices_u16, &checkNrc) != E_OK) {
        *nrc = checkNrc != 0u ? checkNrc : DCM_E_RESPONSETOOLONG;
      } else {
        Dcm_TotalLength_u32 = resLen;
        Dcm_stRdbi_en = DCM_RDBI_GET_DATA;
      }
    } else if (*nrc == 0u) {
      *nrc = DCM_E_GENERALREJECT;
    }
  }
  if (*nrc == 0u && Dcm_stRdbi_en == DCM_RDBI_GET_DATA) {
    // Reached with a response length of 0, which passes the size checks, so the empty case has to
    // be caught before the data pass.
    if (Dcm_NumOfIndices_u16 == 0u) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
    } else {
      const uint8 pass = Dcm_GetData_en(s_accepted, ctx->resData, Dcm_NumOfIndices_u16, nrc, Dcm_TotalLength_u32);
      if (pass == kPending) {
        return DCM_E_PENDING;
      }
      if (pass == kDone) {
        // Taken before ResetAll clears the length.
        ctx->resDataLen = Dcm_TotalLength_u32;
        ResetAll();
        return E_OK;
      }
      if (pass == kNvmFailed) {
        *nrc = DCM_E_CONDITIONSNOTCORRECT;
      } else if (*nrc == 0u) {
        *nrc = DCM_E_GENERALREJECT;
      }
    }
  }
  ResetAll();
  return E_NOT_OK;
}

// Tells an asynchronous function still pending that its request is over, then clears the service.
// With nothing pending, or for a range DID, it just clears.
extern "C" void Dcm_Dsp_RdbiIni(void) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxRdbiDidIndexType_st;
  if (rec.dataopstatus_b == DCM_PENDING && rec.dataRange_b == FALSE &&
      (Dcm_stRdbi_en == DCM_RDBI_GET_LENGTH || Dcm_stRdbi_en == DCM_RDBI_GET_DATA)) {
    const Dcm_DIDConfig_tst& did = Dcm_DidRow(rec);
    Dcm_NegativeResponseCodeType nrc = 0u;
    // In the length pass the outstanding call is the read-condition check of the element at
    // Dcm_DidSignalIdx_u16.
    if (Dcm_stRdbi_en == DCM_RDBI_GET_LENGTH && Dcm_DidSignalIdx_u16 < did.nrSig_u16) {
      const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, Dcm_DidSignalIdx_u16);
      const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
      if (Dcm_DidIsAsync(data.usePort_u8) && ctrl != nullptr && ctrl->adrCondChkRdFnc_cpv.none != nullptr) {
        (void)ctrl->adrCondChkRdFnc_cpv.async(DCM_CANCEL, &nrc);
      }
    } else if (Dcm_stRdbi_en == DCM_RDBI_GET_DATA && rec.nrNumofSignalsRead_u16 < did.nrSig_u16) {
      // The response buffer may already hold the next request: a cancelled
      // read gets a scratch buffer of its own.
      static uint8 scratch[DCM_DID_SCRATCH_SIZE];
      // In the data pass the count of elements read is also the index of the one still pending.
      const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, rec.nrNumofSignalsRead_u16);
      if (Dcm_DidIsAsync(data.usePort_u8) && data.adrReadFnc_cpv.none != nullptr &&
          data.dataSize_u16 / 8u <= sizeof scratch) {
        (void)data.adrReadFnc_cpv.async(DCM_CANCEL, scratch);
      }
    }
  }
  Dcm_DidSignalIdx_u16 = 0u;
  // Last, because the cancel above is chosen from the state and the record this erases.
  ResetAll();
}

// Answers from the record the two passes share, so it names the DID they are working on. For a
// range it refuses and leaves the output unwritten.
extern "C" Std_ReturnType Dcm_GetActiveRDBIDid(uint16* did) {
  if (s_Dcm_idxRdbiDidIndexType_st.dataRange_b != FALSE) {
    return E_NOT_OK;
  }
  *did = Dcm_DIDConfig[s_Dcm_idxRdbiDidIndexType_st.idxIndex_u16].dataDid_u16;
  return E_OK;
}
