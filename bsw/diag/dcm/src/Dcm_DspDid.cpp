// Data identifiers: lookup, the support and condition checks, the length,
// the resumable read of a DID's data elements through their access kinds,
// signal packing, and the NVRAM copies of the NVRAM-backed elements.
#include <cstring>

#include "Dcm_Control.h"
#include "Dcm_DidPrv.h"
#include "vecu_ByteOrder.h"

#define DCM_SID_GETSUPPORTOFINDEX 0x8Au
#define DCM_E_NO_READ_FUNCTION 0x07u

extern "C" {
// Resume point of the condition checks in Dcm_GetSupportOfIndex. It is one variable for the module
// and not part of the index record, so a pending check of one DID has to finish before the checks
// of another DID start.
uint16 Dcm_DidSignalIdx_u16;
// Written by Dcm_DidReadElements when an element fails and left as it is on success, so the value
// has a meaning just after a failed read.
uint16 Dcm_DidFailedElement_u16;
uint16 Dcm_DIDcalculateTableSize_u16(void) { return DCM_NUM_DIDS; }
}

namespace {

// Staging area for sender-receiver elements wider than 32 bits. It is shared, so its content is
// valid only within one ReadSenderReceiver call.
uint32 Dcm_DspArraySignal_au32[DCM_MAX_SR_ARRAY_BITS / 32u];
// Runs parallel to Dcm_DidNvmCopies_cast: entry i is TRUE from the start of a read job on copy i
// until its end has been noticed.
boolean s_nvmCopyReserved[DCM_NUM_DID_NVM_COPIES];

int NvmCopyRow(uint16 blockId) {
  for (uint8 i = 0u; i < DCM_NUM_DID_NVM_COPIES; ++i) {
    if (Dcm_DidNvmCopies_cast[i].blockId_u16 == blockId) {
      return i;
    }
  }
  return -1;
}

// Bytes an element occupies from its start byte.
uint32 ElementBytes(const Dcm_DataInfoConfig_tst& data) {
  // Sizes are configured in bits, so a 16-bit element gives 2. A boolean is handled apart because
  // a size below 8 bits would divide to 0.
  return data.dataType_u8 == DCM_BOOLEAN ? 1u : data.dataSize_u16 / 8u;
}

// Where an element ends when it has no read-length step: its start byte plus
// its size; a boolean ends its byte only when it is the last element or the
// next one starts in another byte.
uint32 EndByte(const Dcm_DIDConfig_tst& did, uint16 e) {
  const Dcm_SignalDIDConfig_tst& sig = did.adrDidSignalConfig_pcst[e];
  const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, e);
  const uint32 start = sig.posnSigBit_u16 / 8u;
  if (data.dataType_u8 != DCM_BOOLEAN) {
    return start + data.dataSize_u16 / 8u;
  }
  const bool last = e + 1u >= did.nrSig_u16;
  // The test for the last element comes first, so the entry after the table is not touched.
  // Booleans at bits 8 and 9 followed by an element at bit 16 show the rule: the first returns 1,
  // as its neighbour shares byte 1, and the second returns 2.
  return last || did.adrDidSignalConfig_pcst[e + 1u].posnSigBit_u16 / 8u != start ? start + 1u : start;
}

// The element's bytes are read through a read-length step first.
bool HasLengthStep(const Dcm_DataInfoConfig_tst& data) {
  const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
  return !data.dataFixedLength_b && data.usePort_u8 != DCM_USE_BLOCK_ID && ctrl != nullptr &&
         ctrl->adrReadDataLengthFnc_pfct.none != nullptr;
}

// Works in two phases over repeated calls. The first call starts the NvM job into the RAM copy and
// returns pending; later calls poll the job and copy the bytes out once it has succeeded. The flag
// in the record tells the phases apart.
Std_ReturnType ReadNvm(Dcm_DIDIndexType_tst* r, const Dcm_DataInfoConfig_tst& data, uint8* out, uint32 len) {
  const uint16 block = data.dataNvmBlockId_u16;
  const Dcm_DidNvmCopy_tst* copy = Dcm_DidNvmCopy(block);
  // Refusing a copy shorter than the element keeps the memcpy at the end inside the copy buffer.
  if (copy == nullptr || copy->size_u16 < len) {
    return E_NOT_OK;
  }
  if (r->flgNvmReadPending_b == FALSE) {
    // The pending flag stays FALSE on this path, so the next call comes back here and tries again
    // to start its own job.
    if (Dcm_DidNvmCopyBusy(block)) {
      return DCM_E_PENDING;  // a job of an earlier request still runs on the copy
    }
    if (NvM_ReadBlock(block, copy->buffer_pu8) != E_OK) {
      return E_NOT_OK;
    }
    // Reserved only after NvM has accepted the job; a refused job leaves neither a reservation nor
    // a pending flag behind.
    Dcm_DidNvmCopyReserve(block);
    r->flgNvmReadPending_b = TRUE;
    return DCM_E_PENDING;
  }
  NvM_RequestResultType result = NVM_REQ_NOT_OK;
  if (NvM_GetErrorStatus(block, &result) != E_OK) {
    r->flgNvmReadPending_b = FALSE;
    Dcm_DidNvmCopyRelease(block);
    return E_NOT_OK;
  }
  if (result == NVM_REQ_PENDING) {
    return DCM_E_PENDING;
  }
  r->flgNvmReadPending_b = FALSE;
  Dcm_DidNvmCopyRelease(block);
  // A failed job has its own result code, which Dcm_DidReadElements passes on unchanged, so
  // callers can tell it from a plain E_NOT_OK.
  if (result != NVM_REQ_OK) {
    return DCM_E_NVM_READ_FAILED;
  }
  std::memcpy(out, copy->buffer_pu8, len);
  return E_OK;
}

// Takes the start of the whole DID buffer, not of the element, because Dcm_StoreSignal works out
// the byte from the bit position itself. Up to 32 bits travel through one local word, wider
// elements through the shared array.
Std_ReturnType ReadSenderReceiver(const Dcm_DataInfoConfig_tst& data, uint16 bitPos, uint8* didOut) {
  if (data.dataSize_u16 <= 32u) {
    uint32 v = 0u;
    const Std_ReturnType res = data.adrReadFnc_cpv.sr(&v);
    if (res == E_OK) {
      Dcm_StoreSignal(data.dataType_u8, bitPos, didOut, v, data.dataEndianness_u8);
    }
    return res;
  }
  const uint32 n = data.dataSize_u16 / 32u;
  // The receive function gets no length, so this bound must hold before it is given the array.
  if (n > DCM_MAX_SR_ARRAY_BITS / 32u) {
    return E_NOT_OK;
  }
  // Clears what an earlier element left, so words the function does not fill are stored as zero.
  std::memset(Dcm_DspArraySignal_au32, 0, sizeof Dcm_DspArraySignal_au32);
  const Std_ReturnType res = data.adrReadFnc_cpv.sr(Dcm_DspArraySignal_au32);
  if (res == E_OK) {
    for (uint32 i = 0u; i < n; ++i) {
      // Consecutive words lie 32 bits apart: for an element at bit 16, words 0, 1 and 2 go to bits
      // 16, 48 and 80, which are bytes 2, 6 and 10.
      Dcm_StoreSignal(data.dataType_u8, static_cast<uint16>(bitPos + 32u * i), didOut, Dcm_DspArraySignal_au32[i],
                      data.dataEndianness_u8);
    }
  }
  return res;
}

Std_ReturnType ReadElement(Dcm_DIDIndexType_tst* r, const Dcm_DIDConfig_tst& did, const Dcm_DataInfoConfig_tst& data,
                           uint16 bitPos, uint8* didOut, uint32 start, uint32 len) {
  // NVRAM elements are read by block identifier and need no function; the other access kinds are
  // refused here before the switch calls through the pointer.
  if (data.usePort_u8 != DCM_USE_BLOCK_ID && data.adrReadFnc_cpv.none == nullptr) {
    return E_NOT_OK;
  }
  Std_ReturnType res = E_NOT_OK;
  switch (data.usePort_u8) {
    case DCM_USE_BLOCK_ID:
      return ReadNvm(r, data, didOut + start, len);
    case DCM_USE_SYNCH_FNC:
    case DCM_USE_SYNCH_CLIENT_SERVER:
      // Functions of a dynamic DID have a signature with a response code. A nonzero code counts as
      // a failure even if the call returned E_OK.
      if (did.dataDynamicDid_b != FALSE) {
        Dcm_NegativeResponseCodeType nrc = 0u;
        res = data.adrReadFnc_cpv.syncNrc(didOut + start, &nrc);
        if (nrc != 0u) {
          res = E_NOT_OK;
        }
      } else {
        res = data.adrReadFnc_cpv.sync(didOut + start);
      }
      break;
    case DCM_USE_ASYNCH_FNC:
    case DCM_USE_ASYNCH_CLIENT_SERVER:
      res = data.adrReadFnc_cpv.async(r->dataopstatus_b, didOut + start);
      // A repeated call must see DCM_PENDING, while a final result puts the status back so that
      // the next element starts with DCM_INITIAL.
      r->dataopstatus_b = res == DCM_E_PENDING ? DCM_PENDING : DCM_INITIAL;
      break;
    case DCM_USE_DATA_SENDER_RECEIVER:
      res = ReadSenderReceiver(data, bitPos, didOut);
      break;
    default:
      break;
  }
  // Infrastructure errors become a plain E_NOT_OK for the callers. The NVRAM case has returned
  // earlier and does not pass through this mapping.
  return Dcm_DidIsInfrastructureError(data.usePort_u8, res) ? E_NOT_OK : res;
}

// Clears the progress of a read but keeps the index and the range flag, so the same record can
// read its DID again from the first element.
void EndRead(Dcm_DIDIndexType_tst* r) {
  r->dataSignalLengthInfo_u32 = 0u;
  r->nrNumofSignalsRead_u16 = 0u;
  r->flgElemLenKnown_b = FALSE;
  r->dataopstatus_b = DCM_INITIAL;
}

}  // namespace

// ---- NVRAM copies -------------------------------------------------------

const Dcm_DidNvmCopy_tst* Dcm_DidNvmCopy(uint16 blockId) {
  const int row = NvmCopyRow(blockId);
  // Null means that the block has no RAM copy configured; callers have to test for it, as ReadNvm
  // does.
  return row < 0 ? nullptr : &Dcm_DidNvmCopies_cast[row];
}

// Also tidies up: a reservation whose job is no longer pending, or whose status cannot be queried,
// is dropped here. This frees a copy whose request was abandoned before it saw the end of its job.
bool Dcm_DidNvmCopyBusy(uint16 blockId) {
  const int row = NvmCopyRow(blockId);
  if (row < 0 || s_nvmCopyReserved[row] == FALSE) {
    return false;
  }
  NvM_RequestResultType result = NVM_REQ_NOT_OK;
  if (NvM_GetErrorStatus(blockId, &result) == E_OK && result == NVM_REQ_PENDING) {
    return true;
  }
  s_nvmCopyReserved[row] = FALSE;
  return false;
}

void Dcm_DidNvmCopyReserve(uint16 blockId) {
  const int row = NvmCopyRow(blockId);
  if (row >= 0) {
    s_nvmCopyReserved[row] = TRUE;
  }
}

void Dcm_DidNvmCopyRelease(uint16 blockId) {
  const int row = NvmCopyRow(blockId);
  if (row >= 0) {
    s_nvmCopyReserved[row] = FALSE;
  }
}

// ---- Lookup, support, length ---------------------------------------------

extern "C" void Dcm_ResetDIDIndexstruct(Dcm_DIDIndexType_tst* r) {
  // The operation status is not among the fields cleared here; Dcm_VinBuffer_Init and ResetService
  // set it to DCM_INITIAL themselves.
  r->dataSignalLengthInfo_u32 = 0u;
  r->nrNumofSignalsRead_u16 = 0u;
  r->idxIndex_u16 = 0u;
  r->dataNegRespCode_u8 = 0u;
  r->dataRange_b = FALSE;
  // Forgets a running NVRAM job without releasing its copy. The reservation stays until
  // Dcm_DidNvmCopyBusy finds the job over, which keeps a new request off a buffer that is still
  // being filled.
  r->flgNvmReadPending_b = FALSE;
  r->flgElemLenKnown_b = FALSE;
  r->dataElemLen_u32 = 0u;
}

// Binary search, so Dcm_DIDConfig must be sorted by ascending identifier. The record is written
// only on a hit; after DCM_E_DID_NOT_FOUND it still holds its former content.
extern "C" uint8 Dcm_GetIndexOfDID(uint16 did, Dcm_DIDIndexType_tst* r) {
  const uint16 n = Dcm_DIDcalculateTableSize_u16();
  // Usable as the mark for no hit because the table size is a uint16, so the highest possible
  // index is 0xFFFE.
  uint16 found = 0xFFFFu;
  if (n == 0u) {
    return DCM_E_DID_NOT_FOUND;
  }
  // The first and last rows are tested up front because the search below probes only rows strictly
  // between its two bounds.
  if (Dcm_DIDConfig[0].dataDid_u16 == did) {
    found = 0u;
  } else if (Dcm_DIDConfig[n - 1u].dataDid_u16 == did) {
    found = static_cast<uint16>(n - 1u);
  } else {
    uint16 start = 0u;
    uint16 end = static_cast<uint16>(n - 1u);
    // Ends when the bounds are neighbours. With 6 rows and an identifier between rows 4 and 5, the
    // probes are 2, 3 and 4; then the bounds are 4 and 5, half their distance is 0, and the loop
    // stops.
    while ((end - start) / 2u != 0u) {
      const uint16 probe = static_cast<uint16>(start + (end - start) / 2u);
      const uint16 v = Dcm_DIDConfig[probe].dataDid_u16;
      if (v == did) {
        found = probe;
        break;
      }
      if (did < v) {
        end = probe;
      } else {
        start = probe;
      }
    }
  }
  if (found == 0xFFFFu) {
    return DCM_E_DID_NOT_FOUND;
  }
  r->idxIndex_u16 = found;
  r->dataRange_b = FALSE;
  r->nrNumofSignalsRead_u16 = 0u;
  r->dataSignalLengthInfo_u32 = 0u;
  r->flgElemLenKnown_b = FALSE;
  return E_OK;
}

// Whether a DID may be read or written now: the active session and security
// level, the mode rule, and for a read of a single (not range) DID each
// element's condition check, which may be pending. Every refusal sets *nrc.
extern "C" Dcm_SupportRet_t Dcm_GetSupportOfIndex(Dcm_DIDIndexType_tst* r, uint8 direction,
                                                  Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(*r);
  const Dcm_ExtendedDIDConfig_tst& ext = *did.adrExtendedConfig_pcst;
  const bool read = direction == DCM_SUPPORT_READ;
  // The order of the checks decides which response code the tester gets: session, security, mode
  // rule, then element conditions. The first three run again on each repeat of a pending check.
  if (((read ? ext.dataAllowedSessRead_u32 : ext.dataAllowedSessWrite_u32) & Dcm_DsldGetActiveSessionMask_u32()) ==
      0u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return DCM_SUPPORT_SESSION_VIOLATED;
  }
  if (((read ? ext.dataAllowedSecRead_u32 : ext.dataAllowedSecWrite_u32) & Dcm_DsldGetActiveSecurityMask_u32()) ==
      0u) {
    *nrc = DCM_E_SECURITYACCESSDENIED;
    return DCM_SUPPORT_SECURITY_VIOLATED;
  }
  const Dcm_DidModeRule_fp rule = read ? ext.adrUserReadModeRule_pfct : ext.adrUserWriteModeRule_pfct;
  Dcm_NegativeResponseCodeType ruleNrc = 0u;
  // A rule configured for the DID replaces the general application rule; the two are not combined.
  const Std_ReturnType ruleResult = rule != nullptr ? rule(&ruleNrc, did.dataDid_u16, direction)
                                                    : DcmAppl_UserDIDModeRuleService(&ruleNrc, did.dataDid_u16, direction);
  if (ruleResult != E_OK) {
    *nrc = ruleNrc != 0u ? ruleNrc : DCM_E_CONDITIONSNOTCORRECT;
    return DCM_SUPPORT_CONDITION_VIOLATED;
  }
  if (read && r->dataRange_b == FALSE) {
    Std_ReturnType res = E_OK;
    Dcm_NegativeResponseCodeType condNrc = 0u;
    // Continues at the element that was pending, so elements that have already agreed are not
    // asked again.
    for (; Dcm_DidSignalIdx_u16 < did.nrSig_u16; ++Dcm_DidSignalIdx_u16) {
      const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, Dcm_DidSignalIdx_u16);
      if (data.usePort_u8 == DCM_USE_BLOCK_ID) {
        continue;
      }
      if (data.adrReadFnc_cpv.none == nullptr) {
        condNrc = DCM_E_REQUESTOUTOFRANGE;
        Dcm_DetError(DCM_SID_GETSUPPORTOFINDEX, DCM_E_NO_READ_FUNCTION);
        res = E_NOT_OK;
        break;
      }
      const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
      if (ctrl == nullptr || ctrl->adrCondChkRdFnc_cpv.none == nullptr) {
        continue;
      }
      res = Dcm_DidIsAsync(data.usePort_u8) ? ctrl->adrCondChkRdFnc_cpv.async(r->dataopstatus_b, &condNrc)
                                            : ctrl->adrCondChkRdFnc_cpv.sync(&condNrc);
      // A code delivered along with an infrastructure error is discarded, so the refusal below
      // falls back to DCM_E_GENERALREJECT.
      if (Dcm_DidIsInfrastructureError(data.usePort_u8, res)) {
        condNrc = 0u;
      }
      if (res != E_OK) {
        break;
      }
      // A check may set a code and still return E_OK; without this, the code would be blamed on a
      // later element.
      condNrc = 0u;
    }
    // The element index is kept on this path only; the final results reset it to 0 for the next
    // DID.
    if (res == DCM_E_PENDING) {
      *nrc = 0u;
      r->dataopstatus_b = DCM_PENDING;
      return DCM_SUPPORT_CONDITION_PENDING;
    }
    if (res != E_OK) {
      *nrc = condNrc != 0u ? condNrc : DCM_E_GENERALREJECT;
      Dcm_DidSignalIdx_u16 = 0u;
      r->dataopstatus_b = DCM_INITIAL;
      return DCM_SUPPORT_CONDITION_VIOLATED;
    }
  }
  Dcm_DidSignalIdx_u16 = 0u;
  // The data read that follows depends on this: Dcm_GetDIDData takes any other status for a
  // resumed read and would not clear the buffer.
  r->dataopstatus_b = DCM_INITIAL;
  return DCM_SUPPORT_OK;
}

// Requires a control row with a read-length function, as both are used without a test here;
// HasLengthStep and ElementLength check them first. The result is written only when E_OK is
// returned.
Std_ReturnType Dcm_DidElementLength(Dcm_DIDIndexType_tst* r, const Dcm_DIDConfig_tst& did,
                                    const Dcm_DataInfoConfig_tst& data, uint32* length) {
  const Dcm_DidLenFnc_tu fn = Dcm_DidControl(data)->adrReadDataLengthFnc_pfct;
  const uint32 size = data.dataSize_u16 / 8u;
  if (did.dataDynamicDid_b != FALSE) {
    uint32 len = 0u;
    const Std_ReturnType res = fn.dyn(&len);
    if (res != E_OK) {
      return res;
    }
    // A dynamic DID may have no data defined (0), never more than its size.
    if (len > size) {
      return E_NOT_OK;
    }
    *length = len;
    return E_OK;
  }
  uint16 len = 0u;
  Std_ReturnType res = E_NOT_OK;
  if (Dcm_DidIsAsync(data.usePort_u8)) {
    res = fn.async(r->dataopstatus_b, &len);
    if (res == DCM_E_PENDING) {
      r->dataopstatus_b = DCM_PENDING;
      return DCM_E_PENDING;
    }
    r->dataopstatus_b = DCM_INITIAL;
  } else {
    res = fn.sync(&len);
  }
  // Kept as a code of its own so that callers can tell a failed connection from a refusal by the
  // function.
  if (Dcm_DidIsInfrastructureError(data.usePort_u8, res)) {
    return DCM_INFRASTRUCTURE_ERROR;
  }
  if (res != E_OK) {
    return res;
  }
  // Unlike a dynamic DID, an ordinary element may not report 0. With a size of 64 bits, lengths
  // from 1 to 8 bytes are accepted.
  if (len == 0u || len > size) {
    return E_NOT_OK;
  }
  *length = len;
  return E_OK;
}

extern "C" Std_ReturnType Dcm_GetLengthOfDIDIndex(Dcm_DIDIndexType_tst* r, uint32* length, uint16) {
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(*r);
  *length = 0u;
  // Fixed-length DIDs are answered from the configuration without calling a function, so they
  // cannot be pending.
  if (did.dataFixedLength_b != FALSE) {
    *length = did.dataMaxDidLen_u16;
    return E_OK;
  }
  uint32 total = 0u;
  for (uint16 e = 0u; e < did.nrSig_u16; ++e) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, e);
    if (HasLengthStep(data)) {
      uint32 len = 0u;
      const Std_ReturnType res = Dcm_DidElementLength(r, did, data, &len);
      if (res != E_OK) {
        return res;
      }
      total += len;
    } else {
      total += EndByte(did, e);
    }
  }
  if (total > did.dataMaxDidLen_u16) {
    return E_NOT_OK;
  }
  *length = total;
  return E_OK;
}

// ---- Data read ------------------------------------------------------------

Std_ReturnType Dcm_DidReadElements(Dcm_DIDIndexType_tst* r, uint8* out, bool* lengthFailed) {
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(*r);
  *lengthFailed = false;
  // A range DID has no elements to walk through here; the call succeeds and leaves the output
  // untouched.
  if (r->dataRange_b != FALSE) {
    return E_OK;
  }
  // The element counter lives in the record, so a call after a pending result goes on with the
  // same element and keeps the bytes already placed.
  while (r->nrNumofSignalsRead_u16 < did.nrSig_u16) {
    const uint16 e = r->nrNumofSignalsRead_u16;
    const Dcm_SignalDIDConfig_tst& sig = did.adrDidSignalConfig_pcst[e];
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, e);
    uint32 start = sig.posnSigBit_u16 / 8u;
    uint32 len = ElementBytes(data);
    uint32 end = EndByte(did, e);
    if (HasLengthStep(data)) {
      // The length is asked once per element and kept in the record. If the data read is then
      // pending, the repeat skips this step.
      if (r->flgElemLenKnown_b == FALSE) {
        uint32 l = 0u;
        const Std_ReturnType res = Dcm_DidElementLength(r, did, data, &l);
        if (res == DCM_E_PENDING) {
          return DCM_E_PENDING;
        }
        if (res != E_OK) {
          *lengthFailed = true;
          Dcm_DidFailedElement_u16 = e;
          EndRead(r);
          return E_NOT_OK;
        }
        r->dataElemLen_u32 = l;
        r->flgElemLenKnown_b = TRUE;
      }
      // An element with a length step is placed directly behind the previous one, not at its
      // configured position. If the previous element ended at byte 2 and this one reports 3 bytes,
      // it fills bytes 2 to 4 and the end moves to 5.
      start = r->dataSignalLengthInfo_u32;
      len = r->dataElemLen_u32;
      end = start + len;
    }
    // Nothing is placed outside the DID's own bytes.
    if (start + len > did.dataMaxDidLen_u16) {
      Dcm_DidFailedElement_u16 = e;
      EndRead(r);
      return E_NOT_OK;
    }
    const Std_ReturnType res = ReadElement(r, did, data, sig.posnSigBit_u16, out, start, len);
    if (res == DCM_E_PENDING) {
      return DCM_E_PENDING;
    }
    if (res != E_OK) {
      Dcm_DidFailedElement_u16 = e;
      EndRead(r);
      return res;
    }
    // The stored length belongs to the finished element; left set, it would be applied to the next
    // one.
    r->flgElemLenKnown_b = FALSE;
    r->dataSignalLengthInfo_u32 = end;
    ++r->nrNumofSignalsRead_u16;
  }
  EndRead(r);
  return E_OK;
}

extern "C" Std_ReturnType Dcm_GetDIDData(Dcm_DIDIndexType_tst* r, uint8* out) {
  if (out == nullptr) {
    return E_NOT_OK;
  }
  // One sign of progress is enough to count as resumed. While an NVRAM element at the front waits
  // for a busy copy none is set, but nothing has been placed yet, so clearing again loses nothing.
  const bool resumed = r->nrNumofSignalsRead_u16 != 0u || r->flgNvmReadPending_b != FALSE ||
                       r->dataopstatus_b != DCM_INITIAL || r->flgElemLenKnown_b != FALSE;
  if (!resumed && r->dataRange_b == FALSE) {
    // Needed because Dcm_StoreSignal sets the bits of true booleans but does not clear those of
    // false ones. The buffer must hold the maximum DID length and stay the same until the read
    // ends.
    std::memset(out, 0, Dcm_DidRow(*r).dataMaxDidLen_u16);
  }
  bool lengthFailed = false;
  return Dcm_DidReadElements(r, out, &lengthFailed);
}

// ---- Signals ----------------------------------------------------------------

extern "C" void Dcm_ConvBitsToBytes(uint32* length) { *length = (*length + 7u) / 8u; }

extern "C" boolean Dcm_IsEndiannessConversionNecessary(uint8 endianness) {
  // Any value other than DCM_BIG_ENDIAN is handled as little endian.
  return endianness == DCM_BIG_ENDIAN ? TRUE : FALSE;
}

// Counterpart of Dcm_StoreSignal. Apart from booleans, signals are taken from whole bytes and the
// bit offset within the byte is ignored. An 8-bit signed value is not sign-extended: the byte 0xFF
// returns 255.
extern "C" uint32 Dcm_GetSignal_u32(uint8 type, uint16 bitPos, const uint8* buf, uint8 endianness) {
  const uint8* p = buf + bitPos / 8u;
  const bool big = Dcm_IsEndiannessConversionNecessary(endianness) != FALSE;
  switch (type) {
    case DCM_BOOLEAN:
      // Bits count from the least significant one: position 10 is bit 2 of byte 1.
      return (p[0] >> (bitPos % 8u)) & 1u;
    case DCM_UINT8:
    case DCM_SINT8:
      return p[0];
    case DCM_UINT16:
    case DCM_SINT16:
      return big ? vecu::ReadBe16(p) : vecu::ReadLe16(p);
    default:
      return big ? vecu::ReadBe32(p) : vecu::ReadLe32(p);
  }
}

extern "C" void Dcm_StoreSignal(uint8 type, uint16 bitPos, uint8* buf, uint32 value, uint8 endianness) {
  uint8* p = buf + bitPos / 8u;
  const bool big = Dcm_IsEndiannessConversionNecessary(endianness) != FALSE;
  switch (type) {
    case DCM_BOOLEAN:
      if (value != 0u) {
        // Leaves the other booleans in the byte alone. Position 10 sets mask 0x04 in byte 1.
        p[0] = static_cast<uint8>(p[0] | (1u << (bitPos % 8u)));
      }
      break;
    case DCM_UINT8:
    case DCM_SINT8:
      p[0] = static_cast<uint8>(value);
      break;
    case DCM_UINT16:
    case DCM_SINT16:
      if (big) {
        vecu::WriteBe16(p, static_cast<uint16>(value));
      } else {
        vecu::WriteLe16(p, static_cast<uint16>(value));
      }
      break;
    // Other types are written as four bytes, so the buffer must reach that far beyond the start
    // byte.
    default:
      if (big) {
        vecu::WriteBe32(p, value);
      } else {
        vecu::WriteLe32(p, value);
      }
      break;
  }
}

// ---- VIN --------------------------------------------------------------------

extern "C" {
// Filled piece by piece while the read is pending; the content is complete only once
// Dcm_VinReceived_b is TRUE.
uint8 Dcm_VInData_au8[DCM_VIN_LENGTH];
boolean Dcm_VinReceived_b;
}

namespace {
Std_ReturnType s_VinBufferInitStatus_u8 = E_OK;
uint8 s_VinWaitPendingCounter_u8;
// Lets the first attempt run, since the initial status E_OK alone would not start one.
bool s_vinStarted;
Dcm_DIDIndexType_tst s_vinIndex;
}  // namespace

// Starts a new read or resumes a pending one, depending on the last stored status. The caller must
// store the result there, as Dcm_VinMainFunction does, or the next call begins again.
extern "C" Std_ReturnType Dcm_VinBuffer_Init(void) {
  if (s_VinBufferInitStatus_u8 != DCM_E_PENDING) {
    Dcm_ResetDIDIndexstruct(&s_vinIndex);
    s_vinIndex.dataopstatus_b = DCM_INITIAL;
    // The length must match exactly, because the read clears and fills as many bytes as the DID is
    // configured for.
    if (Dcm_GetIndexOfDID(DCM_VIN_DID, &s_vinIndex) != E_OK ||
        Dcm_DidRow(s_vinIndex).dataMaxDidLen_u16 != DCM_VIN_LENGTH) {
      return E_NOT_OK;
    }
    std::memset(Dcm_VInData_au8, 0, sizeof Dcm_VInData_au8);
  }
  const Std_ReturnType r = Dcm_GetDIDData(&s_vinIndex, Dcm_VInData_au8);
  if (r == E_OK) {
    Dcm_VinReceived_b = TRUE;
  }
  return r;
}

void Dcm_VinIni(void) {
  Dcm_VinReceived_b = FALSE;
  s_VinBufferInitStatus_u8 = E_OK;
  s_VinWaitPendingCounter_u8 = 0u;
  s_vinStarted = false;
  std::memset(Dcm_VInData_au8, 0, sizeof Dcm_VInData_au8);
}

// Called repeatedly until the VIN is there. It gives up after a failure or when the pending
// results reach DCM_MAX_WAITPEND: with a limit of 3, the third pending result is the last attempt.
void Dcm_VinMainFunction(void) {
  if (Dcm_VinReceived_b != FALSE) {
    return;
  }
  const bool again = !s_vinStarted || (s_VinBufferInitStatus_u8 == DCM_E_PENDING &&
                                       s_VinWaitPendingCounter_u8 < DCM_MAX_WAITPEND);
  if (!again) {
    return;
  }
  s_vinStarted = true;
  s_VinBufferInitStatus_u8 = Dcm_VinBuffer_Init();
  if (s_VinBufferInitStatus_u8 == DCM_E_PENDING) {
    ++s_VinWaitPendingCounter_u8;
  }
}

// The target must have room for DCM_VIN_LENGTH bytes; it is left unchanged when the VIN has not
// been received.
extern "C" Std_ReturnType Dcm_ReadVinBuffer(uint8* Data) {
  if (Data == nullptr || Dcm_VinReceived_b == FALSE) {
    return E_NOT_OK;
  }
  std::memcpy(Data, Dcm_VInData_au8, DCM_VIN_LENGTH);
  return E_OK;
}

// Hands out the VIN buffered at start-up instead of reading the DID again, but first applies the
// read conditions of the DID: session, security, mode rule and the checks of its elements.
extern "C" Std_ReturnType Dcm_GetVin(uint8* Data) {
  Dcm_DIDIndexType_tst r{};
  if (Dcm_GetIndexOfDID(DCM_VIN_DID, &r) != E_OK) {
    return E_NOT_OK;
  }
  const Dcm_DIDConfig_tst& did = Dcm_DidRow(r);
  const Dcm_ExtendedDIDConfig_tst& ext = *did.adrExtendedConfig_pcst;
  if ((ext.dataAllowedSessRead_u32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u ||
      (ext.dataAllowedSecRead_u32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
    return E_NOT_OK;
  }
  Dcm_NegativeResponseCodeType nrc = 0u;
  if (DcmAppl_UserDIDModeRuleService(&nrc, DCM_VIN_DID, DCM_SUPPORT_READ) != E_OK) {
    return E_NOT_OK;
  }
  for (uint16 e = 0u; e < did.nrSig_u16; ++e) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, e);
    if (data.adrReadFnc_cpv.none == nullptr) {
      return E_NOT_OK;
    }
    const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
    if (ctrl != nullptr && ctrl->adrCondChkRdFnc_cpv.none != nullptr &&
        (ctrl->adrCondChkRdFnc_cpv.sync(&nrc) != E_OK || nrc != 0u)) {
      return E_NOT_OK;
    }
  }
  return Dcm_ReadVinBuffer(Data);
}

// The DID in work of the request being served, by its service: read, write
// or I/O control; E_NOT_OK when no such request is in work or its DID is a
// range DID.
extern "C" Std_ReturnType Dcm_GetActiveDid(uint16* did) {
  // The services keep their own active DID, so the service identifier of the current request
  // decides which of them is asked.
  if (did == nullptr || Dcm_DsldGlobal_st.stDsdState_en == DSD_IDLE) {
    return E_NOT_OK;
  }
  switch (Dcm_DsldGlobal_st.dataSid_u8) {
    case 0x22u:
      return Dcm_GetActiveRDBIDid(did);
    case 0x2Eu:
      return Dcm_GetActiveWDBIDid(did);
    case 0x2Fu:
      return Dcm_GetActiveIOCBIDid(did);
    default:
      return E_NOT_OK;
  }
}
