// WriteDataByIdentifier: one DID per request, its request validated, its
// write access checked, then its data elements written one after another
// through their access kinds; an NVRAM-backed element is written from a copy
// of its own that outlives the request until the NVRAM manager has ended
// the job.
#include <cstring>

#include "Dcm_DidPrv.h"

#define DCM_SID_WDBI 0x9Eu
#define DCM_E_NO_WRITE_FUNCTION 0x1Bu

namespace {

// A request passes through these states in rising order, and one call may pass several. Only
// CHECKACCESS and WRITEDATAREC can return pending and be entered again by a later call.
typedef enum {
  DCM_DSP_WDBI_IDLE = 0,
  DCM_DSP_WDBI_VALDATALEN = 1,
  DCM_DSP_WDBI_CHECKACCESS = 2,
  DCM_DSP_WDBI_WRITEDATAREC = 3
} Dcm_DspWDBIStates_ten;

Dcm_DspWDBIStates_ten Dcm_stDspStateWDBI_en = DCM_DSP_WDBI_IDLE;
// Handed to asynchronous write functions to tell a first call from a repeated one. It also tells
// Dcm_Dcm_WDBIInit whether there may be something to cancel.
Dcm_OpStatusType Dcm_stDspWdbiOpStatus_u8 = DCM_INITIAL;
// True while an NVRAM job started by this request is running. It makes WriteNvm poll the job
// instead of starting it a second time.
boolean Dcm_flgNvmWritePending_b;
uint16 s_dataDID_u16;
Dcm_DIDIndexType_tst s_Dcm_idxwdbiDidIndexType;
uint16 s_wdbiSignalIdx_u16;  // the element being written: the resume point

// Leaves a reserved NVRAM copy alone, since the job may still be reading from it.
void Reset() {
  Dcm_stDspStateWDBI_en = DCM_DSP_WDBI_IDLE;
  s_wdbiSignalIdx_u16 = 0u;
  Dcm_flgNvmWritePending_b = FALSE;
  Dcm_stDspWdbiOpStatus_u8 = DCM_INITIAL;
  Dcm_ResetDIDIndexstruct(&s_Dcm_idxwdbiDidIndexType);
  s_Dcm_idxwdbiDidIndexType.dataopstatus_b = DCM_INITIAL;
}

// An NVRAM element needs no write function. A DID with no session allowed for writing passes here
// too, so it raises no development error; the session check refuses it afterwards.
bool Writable(const Dcm_DIDConfig_tst& did, const Dcm_DataInfoConfig_tst& data) {
  if (data.usePort_u8 == DCM_USE_BLOCK_ID || did.adrExtendedConfig_pcst->dataAllowedSessWrite_u32 == 0u) {
    return true;
  }
  const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
  return ctrl != nullptr && ctrl->adrWriteFnc_cpv.none != nullptr;
}

// One NVRAM element: the request bytes go to the element's copy, and the
// block is written from there.
Std_ReturnType WriteNvm(const Dcm_DataInfoConfig_tst& data, const uint8* src, Dcm_NegativeResponseCodeType* nrc) {
  const uint16 block = data.dataNvmBlockId_u16;
  const Dcm_DidNvmCopy_tst* copy = Dcm_DidNvmCopy(block);
  // Sizes are configured in bits: 64 bits make 8 bytes to copy.
  const uint32 len = data.dataSize_u16 / 8u;
  // Checked before the copy, so that a missing or too small buffer is never written to.
  if (copy == nullptr || copy->size_u16 < len) {
    *nrc = DCM_E_GENERALPROGRAMMINGFAILURE;
    return E_NOT_OK;
  }
  if (Dcm_flgNvmWritePending_b == FALSE) {
    // The NVRAM manager reads from this buffer while its job runs, so new bytes must not go in
    // before that. The pending flag stays FALSE, so the next call tries again from here.
    if (Dcm_DidNvmCopyBusy(block)) {
      return DCM_E_PENDING;  // a job of an earlier request still runs on the copy
    }
    std::memcpy(copy->buffer_pu8, src, len);
    // The block is unlocked just for this job. Each way out of the job has to lock it again: a
    // rejected request below, the end of the job, or a cancel.
    NvM_SetBlockLockStatus(block, FALSE);
    if (NvM_WriteBlock(block, copy->buffer_pu8) != E_OK) {
      NvM_SetBlockLockStatus(block, TRUE);
      *nrc = DCM_E_GENERALPROGRAMMINGFAILURE;
      return E_NOT_OK;
    }
    // Reserved only once the job has been accepted, so a rejected write leaves nothing to release.
    Dcm_DidNvmCopyReserve(block);
    Dcm_flgNvmWritePending_b = TRUE;
    return DCM_E_PENDING;
  }
  // Starts as a failure, so a status call that does not fill it in cannot pass for a finished
  // write.
  NvM_RequestResultType result = NVM_REQ_NOT_OK;
  const Std_ReturnType status = NvM_GetErrorStatus(block, &result);
  if (status == E_OK && result == NVM_REQ_PENDING) {
    return DCM_E_PENDING;
  }
  // The job has ended, well or badly, so the flag, the reservation and the lock are undone before
  // the result is judged. The next NVRAM element then starts with a job of its own.
  Dcm_flgNvmWritePending_b = FALSE;
  Dcm_DidNvmCopyRelease(block);
  NvM_SetBlockLockStatus(block, TRUE);
  // Only NVM_REQ_OK counts as written; any other final result gives a programming failure.
  if (status != E_OK || result != NVM_REQ_OK) {
    *nrc = DCM_E_GENERALPROGRAMMINGFAILURE;
    return E_NOT_OK;
  }
  return E_OK;
}

// A sender-receiver element is handed over as one value; no element of
// this kind is wider than 32 bits.
Std_ReturnType WriteSenderReceiver(const Dcm_DataInfoConfig_tst& data, const Dcm_DidWriteFnc_tu& fn, uint16 bitPos,
                                   const uint8* didData) {
  if (data.dataSize_u16 > 32u) {
    return E_NOT_OK;
  }
  // The bit position counts from the start of the DID's data, so the whole data is passed here and
  // not the element's own address.
  return fn.sr(Dcm_GetSignal_u32(data.dataType_u8, bitPos, didData, data.dataEndianness_u8));
}

Std_ReturnType WriteElement(const Dcm_DIDConfig_tst& did, uint16 e, const Dcm_MsgContextType* ctx,
                            Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_SignalDIDConfig_tst& sig = did.adrDidSignalConfig_pcst[e];
  const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, e);
  const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
  const uint8* const didData = ctx->reqData + 2u;
  // Skips the two DID bytes, then whole bytes up to the element: a position of 24 bits is byte 3
  // of the data, or reqData[5].
  const uint8* const src = didData + sig.posnSigBit_u16 / 8u;
  if (ctrl == nullptr) {
    return data.usePort_u8 == DCM_USE_BLOCK_ID ? WriteNvm(data, src, nrc) : E_OK;
  }
  const Dcm_DidWriteFnc_tu& fn = ctrl->adrWriteFnc_cpv;
  if (fn.none == nullptr) {
    return E_OK;
  }
  const uint16 len = static_cast<uint16>(ctx->reqDataLen - 2u);
  const bool fixed = data.dataFixedLength_b != FALSE;
  // Stays a failure for an access kind that the switch does not handle.
  Std_ReturnType r = E_NOT_OK;
  switch (data.usePort_u8) {
    case DCM_USE_SYNCH_CLIENT_SERVER:
    case DCM_USE_SYNCH_FNC:
      r = fixed ? fn.syncFixed(src, nrc) : fn.syncVar(src, len, nrc);
      break;
    // The function sees DCM_INITIAL on its first call for an element and DCM_PENDING on each
    // repeat.
    case DCM_USE_ASYNCH_FNC:
    case DCM_USE_ASYNCH_CLIENT_SERVER:
      r = fixed ? fn.asyncFixed(src, Dcm_stDspWdbiOpStatus_u8, nrc)
                : fn.asyncVar(src, len, Dcm_stDspWdbiOpStatus_u8, nrc);
      break;
    case DCM_USE_DATA_SENDER_RECEIVER:
      r = WriteSenderReceiver(data, fn, sig.posnSigBit_u16, didData);
      break;
    default:
      break;
  }
  // The call did not reach the server, so a general reject replaces whatever the code variable
  // holds.
  if (Dcm_DidIsInfrastructureError(data.usePort_u8, r)) {
    *nrc = DCM_E_GENERALREJECT;
    return E_NOT_OK;
  }
  return r;
}

// A code already set by a write function or the support check wins; the one passed in is only the
// fallback. This relies on the code being cleared at the start of each call.
Std_ReturnType Refuse(Dcm_NegativeResponseCodeType* nrc, Dcm_NegativeResponseCodeType code) {
  if (*nrc == 0u) {
    *nrc = code;
  }
  Reset();
  return E_NOT_OK;
}

}  // namespace

// Service 0x2E: the DID must be known, writable in every element, allowed in
// the active session and given with a fitting length; after the support check
// (session, security, mode rule) its elements are written in turn. A pending
// step resumes at the element it stopped at.
extern "C" Std_ReturnType Dcm_DcmWriteDataByIdentifier(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                                       Dcm_NegativeResponseCodeType* nrc) {
  // The init function cancels a pending write and resets the state, so the next request starts
  // from IDLE.
  if (OpStatus == DCM_CANCEL) {
    Dcm_Dcm_WDBIInit();
    return E_OK;
  }
  *nrc = 0u;
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxwdbiDidIndexType;
  if (Dcm_stDspStateWDBI_en == DCM_DSP_WDBI_IDLE) {
    // Two DID bytes and at least one byte of data.
    if (ctx->reqDataLen < 3u) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    // High byte first: 0xF1 and 0x90 give 0xF190.
    s_dataDID_u16 = static_cast<uint16>((ctx->reqData[0] << 8u) | ctx->reqData[1]);
    if (Dcm_GetIndexOfDID(s_dataDID_u16, &rec) != E_OK) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    const Dcm_DIDConfig_tst& did = Dcm_DidRow(rec);
    // Looks at all elements before the first write, so a DID with one unwritable element is
    // refused with nothing changed.
    for (uint16 e = 0u; e < did.nrSig_u16; ++e) {
      if (!Writable(did, Dcm_DidData(did, e))) {
        Dcm_DetError(DCM_SID_WDBI, DCM_E_NO_WRITE_FUNCTION);
        return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
      }
    }
    Dcm_stDspStateWDBI_en = DCM_DSP_WDBI_VALDATALEN;
  }
  // Looked up again on every call, since only the index record is kept between calls.
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(rec);
  if (Dcm_stDspStateWDBI_en == DCM_DSP_WDBI_VALDATALEN) {
    if ((did.adrExtendedConfig_pcst->dataAllowedSessWrite_u32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    const uint32 dataLen = ctx->reqDataLen - 2u;
    // A fixed-length DID must match exactly. For a variable one the upper bound is tested first,
    // so the application is asked only about lengths within it.
    const bool lengthOk = did.dataFixedLength_b != FALSE
                              ? dataLen == did.dataMaxDidLen_u16
                              : dataLen <= did.dataMaxDidLen_u16 &&
                                    DcmAppl_DcmCheckWDBIReqLen(s_dataDID_u16, static_cast<uint16>(dataLen)) == E_OK;
    if (!lengthOk) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    Dcm_stDspStateWDBI_en = DCM_DSP_WDBI_CHECKACCESS;
  }
  if (Dcm_stDspStateWDBI_en == DCM_DSP_WDBI_CHECKACCESS) {
    // While this is pending the state stays at CHECKACCESS and the same index record is passed in
    // again.
    const Dcm_SupportRet_t support = Dcm_GetSupportOfIndex(&rec, DCM_SUPPORT_WRITE, nrc);
    if (support == DCM_SUPPORT_CONDITION_PENDING) {
      Dcm_stDspWdbiOpStatus_u8 = DCM_PENDING;
      return DCM_E_PENDING;
    }
    if (support != DCM_SUPPORT_OK) {
      return Refuse(nrc, DCM_E_GENERALREJECT);
    }
    // The check may have left DCM_PENDING behind; without this the first write function would take
    // its first call for a repeat.
    Dcm_stDspWdbiOpStatus_u8 = DCM_INITIAL;
    Dcm_stDspStateWDBI_en = DCM_DSP_WDBI_WRITEDATAREC;
  }
  Std_ReturnType r = E_OK;
  // Elements already written stay written if a later one fails: a refusal at element 2 does not
  // take back elements 0 and 1.
  while (s_wdbiSignalIdx_u16 < did.nrSig_u16) {
    r = WriteElement(did, s_wdbiSignalIdx_u16, ctx, nrc);
    if (r != E_OK) {
      break;
    }
    *nrc = 0u;
    // Back to initial for the next element, whose function has not been called yet.
    Dcm_stDspWdbiOpStatus_u8 = DCM_INITIAL;
    ++s_wdbiSignalIdx_u16;
  }
  // Even with E_OK from the last step, a code other than zero prevents the positive response,
  // which consists of the DID alone.
  if (r == E_OK && *nrc == 0u) {
    ctx->resData[0] = static_cast<uint8>(s_dataDID_u16 >> 8u);
    ctx->resData[1] = static_cast<uint8>(s_dataDID_u16);
    ctx->resDataLen = 2u;
    Reset();
    return E_OK;
  }
  if (r == DCM_E_PENDING) {
    *nrc = 0u;
    // The element index is not advanced, so the next call enters the loop at the same element.
    Dcm_stDspWdbiOpStatus_u8 = DCM_PENDING;
    return DCM_E_PENDING;
  }
  return Refuse(nrc, DCM_E_GENERALREJECT);
}

extern "C" void Dcm_Dcm_WDBIInit(void) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxwdbiDidIndexType;
  // A pending support check sets the same operation status, but no write has begun then. Hence the
  // extra test for WRITEDATAREC.
  if (Dcm_stDspWdbiOpStatus_u8 == DCM_PENDING && rec.dataRange_b == FALSE &&
      Dcm_stDspStateWDBI_en == DCM_DSP_WDBI_WRITEDATAREC) {
    const Dcm_DIDConfig_tst& did = Dcm_DidRow(rec);
    if (s_wdbiSignalIdx_u16 < did.nrSig_u16) {
      const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, s_wdbiSignalIdx_u16);
      const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
      Dcm_NegativeResponseCodeType nrc = 0u;
      // Only asynchronous functions can have work in progress. They get DCM_CANCEL with a null
      // data pointer, and in the variable form a length of 0, so they must not read data on a
      // cancel.
      if (ctrl != nullptr && ctrl->adrWriteFnc_cpv.none != nullptr && Dcm_DidIsAsync(data.usePort_u8)) {
        if (data.dataFixedLength_b != FALSE) {
          (void)ctrl->adrWriteFnc_cpv.asyncFixed(nullptr, DCM_CANCEL, &nrc);
        } else {
          (void)ctrl->adrWriteFnc_cpv.asyncVar(nullptr, 0u, DCM_CANCEL, &nrc);
        }
      } else if (data.usePort_u8 == DCM_USE_BLOCK_ID) {
        // The job runs on: its copy stays reserved until it has ended.
        NvM_SetBlockLockStatus(data.dataNvmBlockId_u16, TRUE);
      }
    }
  }
  // Comes last, because the cancel above needs the index record and the element index that this
  // clears.
  Reset();
}

// Reads the DID from the configuration row of the current index record. For a DID found through a
// range it returns E_NOT_OK and leaves the output untouched.
extern "C" Std_ReturnType Dcm_GetActiveWDBIDid(uint16* did) {
  if (s_Dcm_idxwdbiDidIndexType.dataRange_b != FALSE) {
    return E_NOT_OK;
  }
  *did = Dcm_DIDConfig[s_Dcm_idxwdbiDidIndexType.idxIndex_u16].dataDid_u16;
  return E_OK;
}
