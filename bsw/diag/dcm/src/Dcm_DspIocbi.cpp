// InputOutputControlByIdentifier: a tester takes over the data elements of a
// DID (return control to the ECU, reset to default, freeze, short-term
// adjustment), per element through a control enable mask; the DID is read
// back into the response, and control goes back to the ECU when the session
// or the security level no longer allows it.
#include <cstring>

#include "Dcm_Control.h"
#include "Dcm_DidPrv.h"

#define DCM_SID_IOCBI 0x9Du
#define DCM_E_IOCBI_PARAM 0x1Au
#define DCM_E_IOCBI_SESSION 0x17u
#define DCM_E_IOCBI_NO_FUNCTION 0x19u
#define DCM_E_IOCBI_MASK_STATE 0x1Du

extern "C" {
// One entry for each DID under I/O control, tying its table row to its control state.
// Dcm_IocbiStatusIni assigns the rows; Dcm_ResetActiveIoCtrl uses the states to find what must be
// given back.
Dcm_Dsp_IocbiStatusType_tst DcmDsp_IocbiStatus_array[DCM_NUM_IOCBI_DIDS];
}

namespace {

// The states are passed in this order. A pending result leaves the state as it is, so the repeated
// call enters the same step again.
typedef enum { DCM_IOCBI_IDLE = 1, DCM_IOCBI_CHKSUPPORT = 2, DCM_IOCBI_CHKCOND = 3, DCM_IOCBI_RUNNING = 4,
               DCM_IOCBI_READSTREC = 5 } Dcm_DspIocbiState_ten;

constexpr uint8 kHeader = 3u;  // DID and control parameter

Dcm_DspIocbiState_ten Dcm_stDspIocbiState_en = DCM_IOCBI_IDLE;
// Belongs to the control functions. The length and read functions use the status inside the index
// record instead, so the two kinds of pending call do not mix.
Dcm_OpStatusType Dcm_stDspIocbiOpStatus_u8 = DCM_INITIAL;
// Kept outside the message because the response is written over the request.
uint8 Dcm_dataDspIocbiCtrlParam_u8 = 0u;
uint32 Dcm_ReadSignalLength_u16 = 0u;  // control-state bytes consumed, then the data length
uint32 s_stateLength = 0u;             // control-state bytes of the request
Dcm_DIDIndexType_tst s_Dcm_idxIocbiDidIndexType_st;
uint16 s_ActiveDid_u16 = 0u;
// TRUE while control or read functions of the application run, so that Dcm_GetActiveIOCBIDid gives
// an answer just during those calls.
boolean s_IsIOCBISubfuncCalled_b = FALSE;
uint16 s_element = 0u;  // resume point of the running state

const Dcm_DIDConfig_tst& Did() { return Dcm_DidRow(s_Dcm_idxIocbiDidIndexType_st); }
// Usable only after CheckIdle has accepted the DID, which includes the test that this pointer is
// not null.
const Dcm_ExtendedDIDConfig_tst& Ext() { return *Did().adrExtendedConfig_pcst; }

const Dcm_SignalDIDIocbiConfig_tst* IocbiRow(const Dcm_DataInfoConfig_tst& data) {
  const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
  // Index 0 stands for an element without I/O control, so row 0 of the table is not handed out.
  if (ctrl == nullptr || ctrl->idxDcmDspIocbiInfo_u16 == 0u || ctrl->idxDcmDspIocbiInfo_u16 >= DCM_NUM_IOCBI_ROWS) {
    return nullptr;
  }
  return &Dcm_DspIOControlInfo[ctrl->idxDcmDspIocbiInfo_u16];
}

// Returns the pointer just for a comparison with null; the call itself goes through Call with the
// proper signature.
const void* FunctionOf(const Dcm_SignalDIDIocbiConfig_tst& row, uint8 param) {
  switch (param) {
    case DCM_IOCBI_RETURNCONTROLTOECU:
      return reinterpret_cast<const void*>(row.adrReturnControlEcu_cpv);
    case DCM_IOCBI_RESETTODEFAULT:
      return row.adrResetToDefault_cpv.none;
    case DCM_IOCBI_FREEZECURRENTSTATE:
      return row.adrFreezeCurrentState_cpv.none;
    default:
      return row.adrShortTermAdjustment_cpv.none;
  }
}

// The function for the parameter must exist, which CheckSupport has verified. Returning control
// has a synchronous form only, and the state bytes reach the application only for a short-term
// adjustment.
Std_ReturnType Call(const Dcm_SignalDIDIocbiConfig_tst& row, bool async, uint8 param, const uint8* state,
                    Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) {
  switch (param) {
    case DCM_IOCBI_RETURNCONTROLTOECU:
      return row.adrReturnControlEcu_cpv(nrc);
    case DCM_IOCBI_RESETTODEFAULT:
      return async ? row.adrResetToDefault_cpv.async(op, nrc) : row.adrResetToDefault_cpv.sync(nrc);
    case DCM_IOCBI_FREEZECURRENTSTATE:
      return async ? row.adrFreezeCurrentState_cpv.async(op, nrc) : row.adrFreezeCurrentState_cpv.sync(nrc);
    default:
      return async ? row.adrShortTermAdjustment_cpv.staAsync(state, op, nrc)
                   : row.adrShortTermAdjustment_cpv.staSync(state, nrc);
  }
}

Dcm_Dsp_IocbiStatusType_tst* StatusOf(uint16 row) {
  for (Dcm_Dsp_IocbiStatusType_tst& s : DcmDsp_IocbiStatus_array) {
    if (s.idxindex_u16 == row) {
      return &s;
    }
  }
  return nullptr;
}

void SetStatus(bool pending) {
  static constexpr Dcm_Dsp_IocbiDidStatus_ten kActive[4] = {DCM_IOCBI_IDLESTATE, DCM_IOCBI_RTD_ACTIVE,
                                                            DCM_IOCBI_FCS_ACTIVE, DCM_IOCBI_STA_ACTIVE};
  static constexpr Dcm_Dsp_IocbiDidStatus_ten kPending[4] = {DCM_IOCBI_RCE_PENDING, DCM_IOCBI_RTD_PENDING,
                                                             DCM_IOCBI_FCS_PENDING, DCM_IOCBI_STA_PENDING};
  Dcm_Dsp_IocbiStatusType_tst* s = StatusOf(s_Dcm_idxIocbiDidIndexType_st.idxIndex_u16);
  if (s != nullptr) {
    // The control parameter, 0 to 3, is the index into both tables, so their order must follow the
    // parameter values. A completed return of control leads to the idle state, which ends the
    // tracking of the DID.
    s->IocbiStatus_en = (pending ? kPending : kActive)[Dcm_dataDspIocbiCtrlParam_u8 & 3u];
  }
}

// Ends the request but leaves the status table alone: control taken over by the tester outlasts
// the request that took it.
void ResetService() {
  Dcm_stDspIocbiState_en = DCM_IOCBI_IDLE;
  Dcm_stDspIocbiOpStatus_u8 = DCM_INITIAL;
  Dcm_ReadSignalLength_u16 = 0u;
  s_stateLength = 0u;
  s_element = 0u;
  s_IsIOCBISubfuncCalled_b = FALSE;
  Dcm_ResetDIDIndexstruct(&s_Dcm_idxIocbiDidIndexType_st);
  s_Dcm_idxIocbiDidIndexType_st.dataopstatus_b = DCM_INITIAL;
}

// An element's length in bytes: its read-length function's answer or its size.
Std_ReturnType ElementLength(const Dcm_DataInfoConfig_tst& data, uint32* length) {
  const Dcm_SignalDIDSubStructConfig_tst* ctrl = Dcm_DidControl(data);
  if (data.dataFixedLength_b == FALSE && ctrl != nullptr && ctrl->adrReadDataLengthFnc_pfct.none != nullptr) {
    return Dcm_DidElementLength(&s_Dcm_idxIocbiDidIndexType_st, Did(), data, length);
  }
  *length = data.dataType_u8 == DCM_BOOLEAN ? 1u : data.dataSize_u16 / 8u;
  return E_OK;
}

// Reads the request header. The length test must come first, since the parameter and the
// identifier are taken from the first three bytes.
Std_ReturnType CheckIdle(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  if (ctx->reqDataLen < kHeader) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  Dcm_dataDspIocbiCtrlParam_u8 = ctx->reqData[2];
  if (Dcm_dataDspIocbiCtrlParam_u8 > DCM_IOCBI_SHORTTERMADJUSTMENT) {
    Dcm_DetError(DCM_SID_IOCBI, DCM_E_IOCBI_PARAM);
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  // The identifier arrives high byte first: the bytes 0x12 0x34 give 0x1234.
  const uint16 did = static_cast<uint16>((ctx->reqData[0] << 8) | ctx->reqData[1]);
  if (Dcm_GetIndexOfDID(did, &s_Dcm_idxIocbiDidIndexType_st) != E_OK ||
      s_Dcm_idxIocbiDidIndexType_st.dataRange_b != FALSE || Did().adrExtendedConfig_pcst == nullptr) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  s_ActiveDid_u16 = did;
  return E_OK;
}

Std_ReturnType CheckSupport(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_DIDConfig_tst& did = Did();
  const Dcm_ExtendedDIDConfig_tst& ext = Ext();
  const uint8 param = Dcm_dataDspIocbiCtrlParam_u8;
  if ((ext.dataSessBitMask_u32 & Dcm_DsldGetActiveSessionMask_u32()) == 0u) {
    Dcm_DetError(DCM_SID_IOCBI, DCM_E_IOCBI_SESSION);
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  // Each element must support the requested control, even one that the enable mask leaves out, so
  // a request is refused before any control function has run.
  for (uint16 i = 0u; i < did.nrSig_u16; ++i) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, i);
    const Dcm_SignalDIDIocbiConfig_tst* row = IocbiRow(data);
    const bool rteData = data.usePort_u8 == DCM_USE_DATA_SENDER_RECEIVER;
    // The configured mask has one bit per control parameter: parameter 3 tests 0x08.
    // Sender-receiver elements need a row but no function.
    if (row == nullptr || (ext.statusmaskIOControl_u8 & (1u << param)) == 0u ||
        (!rteData && FunctionOf(*row, param) == nullptr)) {
      Dcm_DetError(DCM_SID_IOCBI, DCM_E_IOCBI_NO_FUNCTION);
      *nrc = DCM_E_REQUESTOUTOFRANGE;
      return E_NOT_OK;
    }
  }
  s_stateLength = 0u;
  if (param == DCM_IOCBI_SHORTTERMADJUSTMENT) {
    // Only a short-term adjustment carries state bytes. While the length is pending the checks
    // above are repeated on the next call, which does no harm as they change nothing.
    const Std_ReturnType r = Dcm_GetLengthOfDIDIndex(&s_Dcm_idxIocbiDidIndexType_st, &s_stateLength, did.dataDid_u16);
    if (r == DCM_E_PENDING) {
      return DCM_E_PENDING;
    }
    if (r != E_OK) {
      *nrc = DCM_E_GENERALREJECT;
      return E_NOT_OK;
    }
  }
  const uint32 maskLength = ext.dataCtrlMask_en == DCM_CONTROLMASK_NO ? 0u : ext.dataCtrlMaskSize_u8;
  // The length must match exactly: 4 state bytes and a 1-byte mask need a request of 8 bytes. The
  // subtraction cannot wrap, because CheckIdle has refused shorter requests.
  if (ctx->reqDataLen - kHeader != s_stateLength + maskLength) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  // The application is asked only if bytes follow the header; it gets the state and the mask as
  // one block.
  if (s_stateLength + maskLength != 0u &&
      DcmAppl_DcmCheckControlMaskAndState(did.dataDid_u16, param, ctx->reqData + kHeader,
                                          static_cast<uint16>(s_stateLength + maskLength)) != E_OK) {
    Dcm_DetError(DCM_SID_IOCBI, DCM_E_IOCBI_MASK_STATE);
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  return E_OK;
}

Std_ReturnType CheckConditions(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_ExtendedDIDConfig_tst& ext = Ext();
  if ((ext.dataSecBitMask_u32 & Dcm_DsldGetActiveSecurityMask_u32()) == 0u) {
    *nrc = DCM_E_SECURITYACCESSDENIED;
    return E_NOT_OK;
  }
  Dcm_NegativeResponseCodeType ruleNrc = 0u;
  const uint16 did = Did().dataDid_u16;
  const Std_ReturnType rule = ext.adrUserControlModeRule_pfct != nullptr
                                  ? ext.adrUserControlModeRule_pfct(&ruleNrc, did, 2u)
                                  : DcmAppl_UserDIDModeRuleService(&ruleNrc, did, 2u);
  if (rule != E_OK) {
    *nrc = ruleNrc != 0u ? ruleNrc : DCM_E_CONDITIONSNOTCORRECT;
    return E_NOT_OK;
  }
  // Tested with the maximum length before a control function runs, so the tester does not take
  // over elements in a request whose answer would not fit.
  if (ctx->resMaxDataLen < static_cast<uint32>(Did().dataMaxDidLen_u16) + kHeader) {
    *nrc = DCM_E_RESPONSETOOLONG;
    return E_NOT_OK;
  }
  return E_OK;
}

bool Enabled(uint16 element, const Dcm_MsgContextType* ctx) {
  const Dcm_DIDConfig_tst& did = Did();
  // With a single element the mask is not evaluated, although its bytes still count in the length
  // check.
  if (did.nrSig_u16 == 1u || Ext().dataCtrlMask_en == DCM_CONTROLMASK_NO) {
    return true;
  }
  // The mask follows the state bytes and starts at the most significant bit: element 0 is 0x80 of
  // the first byte, element 9 is 0x40 of the second.
  const uint8 maskByte = ctx->reqData[kHeader + s_stateLength + element / 8u];
  return (maskByte & (1u << (7u - element % 8u))) != 0u;
}

Std_ReturnType Run(const Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  const Dcm_DIDConfig_tst& did = Did();
  // With an external mask no control function is called per element; the request goes straight on
  // to reading the DID back.
  if (Ext().dataCtrlMask_en == DCM_CONTROLMASK_EXTERNAL) {
    return E_OK;
  }
  for (; s_element < did.nrSig_u16; ++s_element) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, s_element);
    uint32 length = 0u;
    // The length is needed for disabled elements too, because their state bytes are in the request
    // and have to be stepped over.
    const Std_ReturnType lr = ElementLength(data, &length);
    if (lr == DCM_E_PENDING) {
      return DCM_E_PENDING;
    }
    if (lr != E_OK) {
      *nrc = DCM_E_GENERALREJECT;
      return E_NOT_OK;
    }
    if (Enabled(s_element, ctx) && data.usePort_u8 != DCM_USE_DATA_SENDER_RECEIVER) {
      const uint8* state = ctx->reqData + kHeader + Dcm_ReadSignalLength_u16;
      Dcm_NegativeResponseCodeType callNrc = 0u;
      s_IsIOCBISubfuncCalled_b = TRUE;
      const Std_ReturnType r = Call(*IocbiRow(data), Dcm_DidIsAsync(data.usePort_u8), Dcm_dataDspIocbiCtrlParam_u8,
                                    state, Dcm_stDspIocbiOpStatus_u8, &callNrc);
      s_IsIOCBISubfuncCalled_b = FALSE;
      if (Dcm_DidIsInfrastructureError(data.usePort_u8, r)) {
        *nrc = DCM_E_GENERALREJECT;
        return E_NOT_OK;
      }
      if (r == DCM_E_PENDING) {
        // Element index and state offset stay as they are, so the repeated call reaches the same
        // function with the same state bytes, now with DCM_PENDING.
        Dcm_stDspIocbiOpStatus_u8 = DCM_PENDING;
        return DCM_E_PENDING;
      }
      Dcm_stDspIocbiOpStatus_u8 = DCM_INITIAL;
      if (r != E_OK) {
        *nrc = callNrc != 0u ? callNrc : DCM_E_GENERALREJECT;
        return E_NOT_OK;
      }
    }
    if (Dcm_dataDspIocbiCtrlParam_u8 == DCM_IOCBI_SHORTTERMADJUSTMENT) {
      // For elements of 2 and 1 bytes, the state pointers are at request bytes 3 and 5. This comes
      // after the call, so a pending element does not move the offset twice.
      Dcm_ReadSignalLength_u16 += length;
    }
  }
  return E_OK;
}

// Reads the DID back behind the 3-byte header. The length is determined again on each repeat,
// while the read itself continues from its record.
Std_ReturnType ReadStatusRecord(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxIocbiDidIndexType_st;
  uint32 length = 0u;
  const Std_ReturnType lr = Dcm_GetLengthOfDIDIndex(&rec, &length, Did().dataDid_u16);
  if (lr == DCM_E_PENDING) {
    return DCM_E_PENDING;
  }
  if (lr != E_OK || length + kHeader > ctx->resMaxDataLen) {
    *nrc = DCM_E_GENERALREJECT;
    return E_NOT_OK;
  }
  s_IsIOCBISubfuncCalled_b = TRUE;
  const Std_ReturnType r = Dcm_GetDIDData(&rec, ctx->resData + kHeader);
  s_IsIOCBISubfuncCalled_b = FALSE;
  if (r == DCM_E_PENDING) {
    SetStatus(true);
    return DCM_E_PENDING;
  }
  if (r != E_OK) {
    Dcm_NegativeResponseCodeType readNrc = 0u;
    // Only a plain E_NOT_OK is worth a question to the application; other failures, such as a
    // failed NVRAM job, give the general reject.
    if (r == E_NOT_OK && DcmAppl_DcmReadDataNRC(Did().dataDid_u16, Dcm_DidFailedElement_u16, &readNrc) == E_OK &&
        readNrc != 0u) {
      *nrc = readNrc;
    } else {
      *nrc = DCM_E_GENERALREJECT;
    }
    return E_NOT_OK;
  }
  // The new control state is recorded only when the whole record has been read.
  SetStatus(false);
  // The response overlays the request: written from the values kept.
  ctx->resData[0] = static_cast<uint8>(s_ActiveDid_u16 >> 8);
  ctx->resData[1] = static_cast<uint8>(s_ActiveDid_u16);
  ctx->resData[2] = Dcm_dataDspIocbiCtrlParam_u8;
  ctx->resDataLen = length + kHeader;
  return E_OK;
}

// Gives one DID back to the ECU: true when every element accepted.
bool ReturnControl(uint16 row) {
  const Dcm_DIDConfig_tst& did = Dcm_DIDConfig[row];
  const Dcm_ExtendedDIDConfig_tst& ext = *did.adrExtendedConfig_pcst;
  // False here means that the DID cannot be given back through its functions, so the caller keeps
  // it marked as controlled.
  if ((ext.statusmaskIOControl_u8 & (1u << DCM_IOCBI_RETURNCONTROLTOECU)) == 0u ||
      ext.dataCtrlMask_en == DCM_CONTROLMASK_EXTERNAL) {
    return false;
  }
  bool all = true;
  for (uint16 i = 0u; i < did.nrSig_u16; ++i) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(did, i);
    const Dcm_SignalDIDIocbiConfig_tst* io = IocbiRow(data);
    // Elements without a function for returning control are passed over and do not count as a
    // refusal.
    if (data.usePort_u8 == DCM_USE_DATA_SENDER_RECEIVER || io == nullptr || io->adrReturnControlEcu_cpv == nullptr) {
      continue;
    }
    Dcm_NegativeResponseCodeType nrc = 0u;
    // The call stands left of the && so that it runs for the remaining elements even after one has
    // refused.
    all = io->adrReturnControlEcu_cpv(&nrc) == E_OK && all;
  }
  return all;
}

}  // namespace

// Builds the status table at start-up. A DID counts as controllable when its session mask for I/O
// control is not 0; rows beyond the size of the table are not taken up.
void Dcm_IocbiStatusIni(void) {
  uint8 n = 0u;
  for (uint16 row = 0u; row < DCM_NUM_DIDS && n < DCM_NUM_IOCBI_DIDS; ++row) {
    const Dcm_ExtendedDIDConfig_tst* ext = Dcm_DIDConfig[row].adrExtendedConfig_pcst;
    if (ext != nullptr && ext->dataSessBitMask_u32 != 0u) {
      DcmDsp_IocbiStatus_array[n++] = {row, DCM_IOCBI_IDLESTATE};
    }
  }
  for (; n < DCM_NUM_IOCBI_DIDS; ++n) {
    // The index 0xFFFF marks an unused entry, which Dcm_ResetActiveIoCtrl skips because it lies
    // beyond the DID table.
    DcmDsp_IocbiStatus_array[n] = {0xFFFFu, DCM_IOCBI_IDLESTATE};
  }
}

void Dcm_ResetActiveIoCtrl(uint32 sessionMask, uint32 securityMask, boolean checkSession) {
  for (Dcm_Dsp_IocbiStatusType_tst& s : DcmDsp_IocbiStatus_array) {
    // Pending states count as controlled too, so an operation that was not finished is also given
    // back.
    if (s.idxindex_u16 >= DCM_NUM_DIDS || s.IocbiStatus_en == DCM_IOCBI_IDLESTATE) {
      continue;
    }
    const Dcm_ExtendedDIDConfig_tst& ext = *Dcm_DIDConfig[s.idxindex_u16].adrExtendedConfig_pcst;
    if (ext.dataIocbirst_b == FALSE) {
      continue;
    }
    // Security is checked on each call, the session only on request. One missing permission is
    // enough to end the control.
    if ((ext.dataSecBitMask_u32 & securityMask) == 0u ||
        (checkSession != FALSE && (ext.dataSessBitMask_u32 & sessionMask) == 0u)) {
      // If an element refuses, the state remains and the next call tries again.
      if (ReturnControl(s.idxindex_u16)) {
        s.IocbiStatus_en = DCM_IOCBI_IDLESTATE;
      }
    }
  }
}

void Dcm_SetFlagforIOCBI(boolean flag) { s_IsIOCBISubfuncCalled_b = flag; }

// The DID is given only while the flag is set; otherwise the output stays untouched, since the
// stored identifier may belong to a finished request.
extern "C" Std_ReturnType Dcm_GetActiveIOCBIDid(uint16* did) {
  if (did == nullptr || s_IsIOCBISubfuncCalled_b == FALSE) {
    return E_NOT_OK;
  }
  *did = s_ActiveDid_u16;
  return E_OK;
}

// Ends a request at whatever point it is. An asynchronous control or read function that is still
// pending is first called with DCM_CANCEL, so this must happen before ResetService clears the
// state and the element index that lead to it.
extern "C" void Dcm_Dsp_IOCBI_Ini(void) {
  Dcm_DIDIndexType_tst& rec = s_Dcm_idxIocbiDidIndexType_st;
  if (Dcm_stDspIocbiOpStatus_u8 == DCM_PENDING && Dcm_stDspIocbiState_en == DCM_IOCBI_RUNNING &&
      s_element < Did().nrSig_u16) {
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(Did(), s_element);
    const Dcm_SignalDIDIocbiConfig_tst* io = IocbiRow(data);
    if (io != nullptr && Dcm_DidIsAsync(data.usePort_u8) &&
        Dcm_dataDspIocbiCtrlParam_u8 != DCM_IOCBI_RETURNCONTROLTOECU) {
      // The request buffer may already hold the next request.
      static uint8 scratch[DCM_DID_SCRATCH_SIZE];
      Dcm_NegativeResponseCodeType nrc = 0u;
      (void)Call(*io, true, Dcm_dataDspIocbiCtrlParam_u8, scratch, DCM_CANCEL, &nrc);
    }
  } else if (rec.dataopstatus_b == DCM_PENDING && Dcm_stDspIocbiState_en == DCM_IOCBI_READSTREC &&
             rec.nrNumofSignalsRead_u16 < Did().nrSig_u16) {
    static uint8 scratch[DCM_DID_SCRATCH_SIZE];
    const Dcm_DataInfoConfig_tst& data = Dcm_DidData(Did(), rec.nrNumofSignalsRead_u16);
    // The element must fit the scratch buffer, as the read function receives it as its output even
    // when cancelling.
    if (Dcm_DidIsAsync(data.usePort_u8) && data.adrReadFnc_cpv.none != nullptr && data.dataSize_u16 / 8u <= sizeof scratch) {
      (void)data.adrReadFnc_cpv.async(DCM_CANCEL, scratch);
    }
  }
  ResetService();
}

// Separate tests instead of a switch let one call run through several states, down to the finished
// response if nothing is pending. A repeated call skips the states already passed.
extern "C" Std_ReturnType Dcm_DcmInputOutputControlByIdentifier(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                                Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    Dcm_Dsp_IOCBI_Ini();
    return E_OK;
  }
  *nrc = 0u;
  Std_ReturnType r = E_OK;
  if (Dcm_stDspIocbiState_en == DCM_IOCBI_IDLE) {
    r = CheckIdle(ctx, nrc);
    if (r == E_OK) {
      Dcm_stDspIocbiState_en = DCM_IOCBI_CHKSUPPORT;
    }
  }
  if (r == E_OK && Dcm_stDspIocbiState_en == DCM_IOCBI_CHKSUPPORT) {
    r = CheckSupport(ctx, nrc);
    if (r == E_OK) {
      Dcm_stDspIocbiState_en = DCM_IOCBI_CHKCOND;
    }
  }
  if (r == E_OK && Dcm_stDspIocbiState_en == DCM_IOCBI_CHKCOND) {
    r = CheckConditions(ctx, nrc);
    if (r == E_OK) {
      // Both resume points start at zero together, as the offset must match the element index.
      Dcm_ReadSignalLength_u16 = 0u;
      s_element = 0u;
      Dcm_stDspIocbiState_en = DCM_IOCBI_RUNNING;
    }
  }
  if (r == E_OK && Dcm_stDspIocbiState_en == DCM_IOCBI_RUNNING) {
    r = Run(ctx, nrc);
    if (r == E_OK) {
      // The reading starts with a cleared record. Clearing also sets the index to 0, so the DID
      // has to be looked up again; the lookup has already succeeded for this identifier in
      // CheckIdle.
      Dcm_ResetDIDIndexstruct(&s_Dcm_idxIocbiDidIndexType_st);
      (void)Dcm_GetIndexOfDID(s_ActiveDid_u16, &s_Dcm_idxIocbiDidIndexType_st);
      Dcm_stDspIocbiState_en = DCM_IOCBI_READSTREC;
    }
  }
  if (r == E_OK && Dcm_stDspIocbiState_en == DCM_IOCBI_READSTREC) {
    r = ReadStatusRecord(ctx, nrc);
  }
  if (r == DCM_E_PENDING) {
    return DCM_E_PENDING;
  }
  // Reached on success and on failure, so the next request starts in the idle state.
  ResetService();
  return r == E_OK ? E_OK : E_NOT_OK;
}
