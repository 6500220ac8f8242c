// ReadDTCInformation (0x19): the dispatch over the sub-function table, DTC
// counts and lists through the Dem's DTC filter, the severity of one DTC,
// and the snapshot and extended data records of one DTC. Long answers are
// gathered over several cycles: the handlers keep their progress in the
// shared sub-function state and answer pending until done.
//
// The request and the response share one buffer: the response's third
// byte overlays the request's third, so every request byte a handler needs
// is taken into its state before the first response byte is written.
#include "Dcm_DtcPrv.h"
#include "Dem.h"
#include "Dem_Clear.h"
#include "Dem_DtcInfo.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Any value but DSP_RDTC_CALLSERVICE makes the dispatcher treat the call as a new request.
Dcm_DspRDTCStates_ten Dcm_DspRDTCState_en = DSP_RDTC_UNINIT;
// Progress of the handler in work. DSP_RDTC_SFINIT means both not started and finished: a handler
// reports its end by leaving or setting this value.
Dcm_DspRDTCSubFuncStates_ten Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFUNINIT;
// Table row of the sub-function, kept so that resumed calls need no search; by then the request
// byte may be overwritten.
uint8 Dcm_idxDspRDTCTab_u8 = 0u;
}

namespace {
// The request in work.
uint8 s_dataRDTCSubFunc_u8 = 0u;
// Copied from the request because the DTC is needed in later calls, after the response has been
// written over it.
uint32 Dsp_RdtcDTC_u32 = 0u;
Dem_DTCOriginType s_dataDemDTCOrigin_u8 = DEM_DTC_ORIGIN_PRIMARY_MEMORY;
// Record in work; it counts up over the calls, so a pending record is asked for again.
uint8 Dcm_DspRDTCRecordNum_u8 = 0u;
// First record number no longer asked for, so a single record 5 has the end 6.
uint8 s_nrRDTCLoopEnd_u8 = 0u;
// Set once the Dem has accepted a record number, even if the record is empty; it separates an
// empty answer from an unknown record.
boolean s_IsRecordSupported = FALSE;
boolean s_allRecords = FALSE;  // the request asked for every record number

// The code matters beyond the answer: the dispatcher resets the handler's progress when it finds
// one set.
Std_ReturnType Refuse(Dcm_NegativeResponseCodeType* nrc, Dcm_NegativeResponseCodeType code) {
  *nrc = code;
  return E_NOT_OK;
}

// Room for `n` more bytes in the response.
bool Fits(const Dcm_MsgContextType* ctx, uint32 n) {
  // Compares with the space left instead of adding, so nothing can overflow; the first test keeps
  // the subtraction from wrapping. With 98 of 100 bytes used, 4 more do not fit.
  return ctx->resDataLen <= ctx->resMaxDataLen && n <= ctx->resMaxDataLen - ctx->resDataLen;
}

// Counted from the sub-function byte: 2 where a status mask follows it, otherwise 1.
uint8 Dcm_Dsp_GetDTCRequestLength(uint8 sf) { return (sf == 0x02u || sf == 0x0Fu || sf == 0x13u) ? 2u : 1u; }

// Status bits the Dem does not support are dropped from a requested mask: 0x89 with 0x7F available
// leaves 0x09. Sub-functions without a mask in the request take what is available.
uint8 Dcm_Dsp_CalDTCActiveMask(uint8 avail, uint8 requested, uint8 sf) {
  return (sf == 0x02u || sf == 0x0Fu || sf == 0x13u || sf == 0x17u) ? static_cast<uint8>(avail & requested) : avail;
}

void Dcm_Dsp_CalDTCKindAndOrigin(uint8 sf, uint8* mask, Dem_DTCKindType* kind, Dem_DTCOriginType* origin) {
  *kind = DEM_DTC_KIND_ALL_DTCS;
  *origin = DEM_DTC_ORIGIN_PRIMARY_MEMORY;
  // A status mask of 0 switches the Dem's status filtering off, so these two list DTCs whatever
  // their status. It must be set after the caller's test for an empty mask, which would otherwise
  // end the request.
  if (sf == 0x0Au || sf == 0x15u) {
    *mask = 0u;
  }
  if (sf == 0x15u) {
    *origin = DEM_DTC_ORIGIN_PERMANENT_MEMORY;
  } else if (sf == 0x0Fu) {
    *origin = DEM_DTC_ORIGIN_MIRROR_MEMORY;
  }
}

// Writes the head of the response and sets its length; the entries are appended from there. It
// overwrites request bytes, so the mask has to be read before.
void Dcm_Dsp_FillResBytesAndLength(Dcm_MsgContextType* ctx, uint8 sf, uint8 avail) {
  ctx->resData[0] = sf;
  if (sf == 0x02u || sf == 0x0Au || sf == 0x0Fu || sf == 0x13u || sf == 0x15u) {
    ctx->resData[1] = avail;
    ctx->resDataLen = 2u;
  } else {
    ctx->resDataLen = 1u;
  }
}

// Appends four bytes without checking the space; callers ask Fits first. The last byte is a status
// or, for 0x03, a record number.
void Dcm_Dsp_FillResDtcBuffer(Dcm_MsgContextType* ctx, uint32 dtc, uint8 status) {
  uint8* p = ctx->resData + ctx->resDataLen;
  vecu::WriteBe24(p, dtc);
  p[3] = status;
  ctx->resDataLen += 4u;
}

// The DTCs of the filter, up to a call's share; `withSeverity` reads
// severity and functional unit in front of each DTC.
Std_ReturnType FillFilteredDtcs(Dcm_MsgContextType* ctx, Dcm_NegativeResponseCodeType* nrc, bool withSeverity) {
  // Limits the work of one cycle. The Dem keeps the position in its filter and resDataLen the
  // position in the response, so the next call simply goes on.
  for (uint8 n = 0u; n < DCM_RDTC_DTCS_PER_CALL; ++n) {
    uint32 dtc = 0u;
    Dem_UdsStatusByteType status = 0u;
    Dem_DTCSeverityType severity = 0u;
    uint8 unit = 0u;
    const Dem_ReturnGetNextFilteredDTCType r = withSeverity
                                                   ? Dem_GetNextFilteredDTCAndSeverity(&dtc, &status, &severity, &unit)
                                                   : Dem_GetNextFilteredDTC(&dtc, &status);
    if (r == DEM_FILTERED_PENDING) {
      return DCM_E_PENDING;
    }
    if (r == DEM_FILTERED_NO_MATCHING_ELEMENT) {
      // Tells the dispatcher that the list is complete; an empty list is a positive answer too.
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
      return E_OK;
    }
    if (r != DEM_FILTERED_OK) {
      return Refuse(nrc, DCM_E_GENERALREJECT);
    }
    // Tested for the whole entry, 4 bytes or 6 with severity and unit, so that no entry is written
    // in part.
    if (!Fits(ctx, withSeverity ? 6u : 4u)) {
      return Refuse(nrc, DCM_E_RESPONSETOOLONG);
    }
    if (withSeverity) {
      ctx->resData[ctx->resDataLen] = severity;
      ctx->resData[ctx->resDataLen + 1u] = unit;
      ctx->resDataLen += 2u;
    }
    Dcm_Dsp_FillResDtcBuffer(ctx, dtc, status);
  }
  // The share is used up but the end of the list was not seen, so another call is needed even if
  // no DTC is left.
  return DCM_E_PENDING;
}


}  // namespace

extern "C" {

// Start-up and cancel share this. Record updates are enabled again because a cancelled record
// request may have left them disabled.
void Dcm_Dsp_ReadDTCInfo_Ini(void) {
  Dem_DcmCancelOperation();
  Dcm_DspRDTCState_en = DSP_RDTC_INIT;
  Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
  (void)Dem_EnableDTCRecordUpdate();
}

Std_ReturnType Dcm_DcmReadDTCInformation(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* pMsgContext,
                                         Dcm_NegativeResponseCodeType* dataNegRespCode_u8) {
  if (OpStatus == DCM_CANCEL) {
    Dcm_Dsp_ReadDTCInfo_Ini();
    return E_OK;
  }
  *dataNegRespCode_u8 = 0u;
  const Dcm_Dsld_ServiceType& row = Dcm_DsldSrvTable_pcst[Dcm_DsldGlobal_st.idxService_u8];
  // A new request is searched for in the table; a resumed one keeps its row and sub-function.
  if (Dcm_DspRDTCState_en != DSP_RDTC_CALLSERVICE) {
    // The smaller of the configured and the supported count bounds the search.
    const uint8 n = row.num_sf_u8 < DCM_RDTC_NUM_SUBFUNCTIONS ? row.num_sf_u8 : DCM_RDTC_NUM_SUBFUNCTIONS;
    uint8 i = 0u;
    // An empty request matches no row and ends as sub-function-not-supported, without its first
    // byte being read.
    while (i < n && (pMsgContext->reqDataLen == 0u ||
                     row.ptr_subservice_table_pcs[i].subservice_id_u8 != pMsgContext->reqData[0])) {
      ++i;
    }
    if (i == n || row.ptr_subservice_table_pcs[i].SubFunc_fp == nullptr) {
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
      Dcm_DspRDTCState_en = DSP_RDTC_INIT;
      return Refuse(dataNegRespCode_u8, DCM_E_SUBFUNCTIONNOTSUPPORTED);
    }
    Dcm_idxDspRDTCTab_u8 = i;
    s_dataRDTCSubFunc_u8 = pMsgContext->reqData[0];
    // Only flagged handlers run under the state kept here; the others are called directly, and
    // their row is searched again on the next call.
    if (row.ptr_subservice_table_pcs[i].isDspRDTCSubFnc_b) {
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
      Dcm_DspRDTCState_en = DSP_RDTC_CALLSERVICE;
    }
  }
  const Dcm_Dsld_SubServiceType& sub = row.ptr_subservice_table_pcs[Dcm_idxDspRDTCTab_u8];
  Std_ReturnType r = E_NOT_OK;
  if (Dcm_DspRDTCState_en == DSP_RDTC_CALLSERVICE || !sub.isDspRDTCSubFnc_b) {
    r = sub.SubFunc_fp(OpStatus, pMsgContext, dataNegRespCode_u8);
  }
  // A refusing handler need not clean up its progress. This must precede the next test, which then
  // releases the service state as well.
  if (*dataNegRespCode_u8 != 0u) {
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
  }
  // Covers handlers that answered at once and never left DSP_RDTC_SFINIT.
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    Dcm_DspRDTCState_en = DSP_RDTC_INIT;
  }
  return r;
}

// 0x01, 0x07, 0x11, 0x12.
Std_ReturnType Dcm_Dsp_ReportNumberOfDTC(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                         Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sf = s_dataRDTCSubFunc_u8;
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    // Sub-function and status mask, with the severity mask between them for 0x07.
    if (ctx->reqDataLen != (sf == 0x07u ? 3u : 2u)) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    // Both masks are taken before the response is written over them.
    const uint8 severityMask = sf == 0x07u ? ctx->reqData[1] : 0u;
    const uint8 statusMask = sf == 0x07u ? ctx->reqData[2] : ctx->reqData[1];
    // Only the upper three bits of a severity mask may be set: 0x20 passes, 0x21 is refused. For
    // the other sub-functions the mask is 0 and passes.
    if ((severityMask & 0x1Fu) != 0u) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    uint8 avail = 0u;
    if (Dem_GetDTCStatusAvailabilityMask(&avail) != E_OK) {
      return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
    }
    ctx->resData[0] = sf;
    ctx->resData[1] = avail;
    ctx->resData[2] = Dem_GetTranslationType();
    const uint8 mask = static_cast<uint8>(statusMask & avail);
    // No supported status bit is asked for, so the count is 0. The Dem must not be asked, as it
    // would take a mask of 0 as no status filter.
    if (mask == 0u) {
      ctx->resData[3] = 0u;
      ctx->resData[4] = 0u;
      ctx->resDataLen = 5u;
      return E_OK;
    }
    const Dem_DTCKindType kind = sf == 0x12u ? DEM_DTC_KIND_EMISSION_REL_DTCS : DEM_DTC_KIND_ALL_DTCS;
    const Dem_DTCOriginType origin = sf == 0x11u ? DEM_DTC_ORIGIN_MIRROR_MEMORY : DEM_DTC_ORIGIN_PRIMARY_MEMORY;
    const Dem_FilterWithSeverityType withSeverity =
        sf == 0x07u ? DEM_FILTER_WITH_SEVERITY_YES : DEM_FILTER_WITH_SEVERITY_NO;
    if (Dem_SetDTCFilter(mask, kind, DEM_DTC_FORMAT_UDS, origin, withSeverity, severityMask,
                         DEM_FILTER_FOR_FDC_NO) != DEM_FILTER_ACCEPTED) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    // Counting starts in this same call; after a pending answer the next call enters below and
    // does not set the filter again.
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
  }
  uint16 count = 0u;
  const Dem_ReturnGetNumberOfFilteredDTCType r = Dem_GetNumberOfFilteredDTC(&count);
  if (r == DEM_NUMBER_PENDING) {
    return DCM_E_PENDING;
  }
  if (r != DEM_NUMBER_OK) {
    return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
  }
  // High byte first: a count of 300 is sent as 01 2C.
  vecu::WriteBe16(ctx->resData + 3, count);
  ctx->resDataLen = 5u;
  Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
  return E_OK;
}

// 0x02, 0x0A, 0x0F, 0x15.
Std_ReturnType Dcm_Dsp_ReportSupportedDTC(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                          Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sf = s_dataRDTCSubFunc_u8;
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    const uint8 len = Dcm_Dsp_GetDTCRequestLength(sf);
    if (ctx->reqDataLen != len) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    // Read before the head is written, as the availability mask takes the place of this byte.
    const uint8 requested = len == 2u ? ctx->reqData[1] : 0u;
    uint8 avail = 0u;
    if (Dem_GetDTCStatusAvailabilityMask(&avail) != E_OK) {
      return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
    }
    Dcm_Dsp_FillResBytesAndLength(ctx, sf, avail);
    uint8 mask = Dcm_Dsp_CalDTCActiveMask(avail, requested, sf);
    // Nothing can match, so the head alone is the answer. The progress is still DSP_RDTC_SFINIT,
    // which ends the request.
    if (mask == 0u) {
      return E_OK;
    }
    Dem_DTCKindType kind = DEM_DTC_KIND_ALL_DTCS;
    Dem_DTCOriginType origin = DEM_DTC_ORIGIN_PRIMARY_MEMORY;
    Dcm_Dsp_CalDTCKindAndOrigin(sf, &mask, &kind, &origin);
    if (Dem_SetDTCFilter(mask, kind, DEM_DTC_FORMAT_UDS, origin, DEM_FILTER_WITH_SEVERITY_NO, 0u,
                         DEM_FILTER_FOR_FDC_NO) != DEM_FILTER_ACCEPTED) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    // The filter now belongs to this request; the entries are gathered from the next call on.
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
    return DCM_E_PENDING;
  }
  return FillFilteredDtcs(ctx, nrc, false);
}

// 0x08.
Std_ReturnType Dcm_Dsp_ReportDTCBySeverityMaskRecord(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                                     Dcm_NegativeResponseCodeType* nrc) {
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    if (ctx->reqDataLen != 3u) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    // Both masks are read ahead of the response bytes that overlay them.
    const uint8 severityMask = ctx->reqData[1];
    const uint8 statusMask = ctx->reqData[2];
    if ((severityMask & 0x1Fu) != 0u) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    uint8 avail = 0u;
    if (Dem_GetDTCStatusAvailabilityMask(&avail) != E_OK) {
      return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
    }
    ctx->resData[0] = 0x08u;
    ctx->resData[1] = avail;
    ctx->resDataLen = 2u;
    const uint8 mask = static_cast<uint8>(statusMask & avail);
    // A mask of 0 would list DTCs of any status, so the answer ends with the head.
    if (mask == 0u) {
      return E_OK;
    }
    if (Dem_SetDTCFilter(mask, DEM_DTC_KIND_ALL_DTCS, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY,
                         DEM_FILTER_WITH_SEVERITY_YES, severityMask, DEM_FILTER_FOR_FDC_NO) != DEM_FILTER_ACCEPTED) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
    return DCM_E_PENDING;
  }
  return FillFilteredDtcs(ctx, nrc, true);
}

// 0x09, in one call.
Std_ReturnType Dcm_Dsp_ReportSeverityOfDTC(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                           Dcm_NegativeResponseCodeType* nrc) {
  if (ctx->reqDataLen != 4u) {
    return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
  }
  // Read out first: the response later puts other values where the DTC stood.
  const uint32 dtc = vecu::ReadBe24(ctx->reqData + 1);
  uint8 avail = 0u;
  if (Dem_GetDTCStatusAvailabilityMask(&avail) != E_OK) {
    return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
  }
  Dem_UdsStatusByteType status = 0u;
  const Dem_ReturnGetStatusOfDTCType rs =
      Dem_GetStatusOfDTC(dtc, DEM_DTC_KIND_ALL_DTCS, DEM_DTC_ORIGIN_PRIMARY_MEMORY, &status);
  // Answered positively with the sub-function byte alone, not refused.
  if (rs == DEM_STATUS_FAILED) {
    ctx->resData[0] = 0x09u;
    ctx->resDataLen = 1u;
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
    return E_OK;
  }
  if (rs != DEM_STATUS_OK) {
    // Relies on the order of the Dem's results: those up to DEM_STATUS_WRONG_DTCKIND mean an
    // unsuitable request, later ones a general failure.
    return Refuse(nrc, rs <= DEM_STATUS_WRONG_DTCKIND ? DCM_E_REQUESTOUTOFRANGE : DCM_E_GENERALREJECT);
  }
  uint8 severity = 0u;
  const Std_ReturnType rv = Dem_GetSeverityOfDTC(dtc, &severity);
  if (rv == E_NOT_OK) {
    return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
  }
  // The result 3 is no failure here; it is answered with severity 0 below.
  if (rv != E_OK && rv != 3u) {
    return Refuse(nrc, DCM_E_GENERALREJECT);
  }
  if (rv == 3u) {
    severity = 0u;  // the DTC has no severity
  }
  uint8 unit = 0u;
  if (Dem_GetFunctionalUnitOfDTC(dtc, &unit) != E_OK) {
    return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
  }
  // Written only after the lookups have succeeded, so a refusal leaves no half-built answer. The
  // layout is sub-function, availability mask, severity, unit, three DTC bytes and status: 8
  // bytes.
  ctx->resData[0] = 0x09u;
  ctx->resData[1] = avail;
  ctx->resData[2] = severity;
  ctx->resData[3] = unit;
  vecu::WriteBe24(ctx->resData + 4, dtc);
  ctx->resData[7] = status;
  ctx->resDataLen = 8u;
  Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
  return E_OK;
}

// 0x04 (snapshot records), 0x06 (extended data, primary memory), 0x10
// (extended data, mirror memory).
Std_ReturnType Dcm_Dsp_ReportDataRecordByDTCNumber(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                                   Dcm_NegativeResponseCodeType* nrc) {
  const uint8 sf = s_dataRDTCSubFunc_u8;
  const bool snapshot = sf == 0x04u;
  Std_ReturnType result = DCM_E_PENDING;
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    // Sub-function, three DTC bytes and the record number.
    if (ctx->reqDataLen != 5u) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    Dsp_RdtcDTC_u32 = vecu::ReadBe24(ctx->reqData + 1);
    Dcm_DspRDTCRecordNum_u8 = ctx->reqData[4];
    s_dataDemDTCOrigin_u8 = sf == 0x10u ? DEM_DTC_ORIGIN_MIRROR_MEMORY : DEM_DTC_ORIGIN_PRIMARY_MEMORY;
    Dem_UdsStatusByteType status = 0u;
    const Dem_ReturnGetStatusOfDTCType rs =
        Dem_GetStatusOfDTC(Dsp_RdtcDTC_u32, DEM_DTC_KIND_ALL_DTCS, s_dataDemDTCOrigin_u8, &status);
    // Only the sub-function byte is returned. Record updates have not been disabled yet, so there
    // is nothing to undo.
    if (rs == DEM_STATUS_FAILED) {
      ctx->resData[0] = sf;
      ctx->resDataLen = 1u;
      return E_OK;
    }
    if (rs != DEM_STATUS_OK) {
      return Refuse(nrc, rs <= DEM_STATUS_WRONG_DTCKIND ? DCM_E_REQUESTOUTOFRANGE : DCM_E_GENERALREJECT);
    }
    ctx->resData[0] = sf;
    vecu::WriteBe24(ctx->resData + 1, Dsp_RdtcDTC_u32);
    ctx->resData[4] = status;
    // Sub-function, DTC and status form the head; a length still at 5 later shows that no record
    // data was added.
    ctx->resDataLen = 5u;
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_UPDATEDISABLED;
  }
  // The records may be gathered over several cycles. Disabling updates first keeps the Dem from
  // changing them in between.
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_UPDATEDISABLED) {
    const Dem_ReturnDisableDTCRecordUpdateType rd = Dem_DisableDTCRecordUpdate(Dsp_RdtcDTC_u32, s_dataDemDTCOrigin_u8);
    // The step is repeated with the saved DTC in the next call.
    if (rd == 3u) {
      return DCM_E_PENDING;
    }
    if (rd != DEM_DISABLE_DTCRECUP_OK) {
      *nrc = rd == 1u ? DCM_E_REQUESTOUTOFRANGE : DCM_E_GENERALREJECT;
    } else if (snapshot) {
      const uint8 rec = Dcm_DspRDTCRecordNum_u8;
      s_allRecords = rec == 0xFFu ? TRUE : FALSE;
      // 0xFF asks for the records 0 to 0xFE. A number below 0xFE gives a range of one, and 0xFE an
      // empty range, in which no record is read.
      s_nrRDTCLoopEnd_u8 = rec >= 0xFEu ? rec : static_cast<uint8>(rec + 1u);
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_GETFFSIZE;
    } else {
      const uint8 rec = Dcm_DspRDTCRecordNum_u8;
      s_allRecords = FALSE;
      // Numbers that name no extended data record are refused before the Dem is asked for one.
      if (rec == 0u || (rec >= 0xF0u && rec <= 0xFDu)) {
        *nrc = DCM_E_REQUESTOUTOFRANGE;
      } else if (rec == 0xFEu || rec == 0xFFu) {
        // 0xFE covers the records 0x90 to 0xEF and 0xFF those from 0x01 to 0xEF; the end 0xF0 is
        // not read itself. The request's number is replaced here, so s_allRecords has to remember
        // the kind of request.
        Dcm_DspRDTCRecordNum_u8 = rec == 0xFEu ? 0x90u : 0x01u;
        s_nrRDTCLoopEnd_u8 = 0xF0u;
        s_allRecords = TRUE;
      } else {
        s_nrRDTCLoopEnd_u8 = static_cast<uint8>(rec + 1u);
      }
      s_IsRecordSupported = FALSE;
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
    }
  }
  // Snapshot requests ask for the size first, so one that cannot fit is refused before data is
  // collected. The 5 bytes of the head are added to it.
  if (*nrc == 0u && Dcm_DspRDTCSubFunc_en == DSP_RDTC_GETFFSIZE) {
    uint16 size = 0u;
    const Dem_ReturnGetSizeOfDataByDTCType rz = Dem_GetSizeOfFreezeFrameByDTC(
        Dsp_RdtcDTC_u32, DEM_DTC_KIND_ALL_DTCS, s_dataDemDTCOrigin_u8, Dcm_DspRDTCRecordNum_u8, &size);
    if (rz == DEM_GETSIZEBYDTC_PENDING) {
      return DCM_E_PENDING;
    }
    if (rz == DEM_GETSIZEBYDTC_WRONG_RECNUM || rz == DEM_GETSIZEBYDTC_WRONG_DTC) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
    } else if (rz != DEM_GETSIZEBYDTC_OK) {
      *nrc = DCM_E_GENERALREJECT;
    } else if (static_cast<uint32>(size) + 5u > ctx->resMaxDataLen) {
      *nrc = DCM_E_RESPONSETOOLONG;
    } else {
      // Changed only after the size is known: a pending size query has to be repeated with 0xFF,
      // not with record 0.
      if (Dcm_DspRDTCRecordNum_u8 == 0xFFu) {
        Dcm_DspRDTCRecordNum_u8 = 0u;
      }
      s_IsRecordSupported = FALSE;
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
    }
  }
  if (*nrc == 0u && Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFFILLRESP) {
    uint8 n = 0u;
    // At most DCM_RDTC_RECORDS_PER_CALL numbers are tried per call; skipped ones count too, so
    // sparse records cannot stretch a cycle.
    while (*nrc == 0u && Dcm_DspRDTCRecordNum_u8 < s_nrRDTCLoopEnd_u8 && n < DCM_RDTC_RECORDS_PER_CALL) {
      const uint32 lead = snapshot ? 0u : 1u;  // the record number in front of extended data
      if (!Fits(ctx, lead)) {
        *nrc = DCM_E_RESPONSETOOLONG;
        break;
      }
      // Cannot wrap, as Fits has just confirmed that the lead byte has room.
      const uint32 room = ctx->resMaxDataLen - ctx->resDataLen - lead;
      // The size passed to the Dem has 16 bits; a larger space is capped instead of cut to its low
      // bits.
      uint16 size = static_cast<uint16>(room > 0xFFFFu ? 0xFFFFu : room);
      // Extended data is stored one byte further on, leaving the place for its record number.
      uint8* dest = ctx->resData + ctx->resDataLen + lead;
      const uint8 r = snapshot ? Dem_GetFreezeFrameDataByDTC(Dsp_RdtcDTC_u32, DEM_DTC_KIND_ALL_DTCS,
                                                             s_dataDemDTCOrigin_u8, Dcm_DspRDTCRecordNum_u8, dest,
                                                             &size)
                               : Dem_GetExtendedDataRecordByDTC(Dsp_RdtcDTC_u32, DEM_DTC_KIND_ALL_DTCS,
                                                                s_dataDemDTCOrigin_u8, Dcm_DspRDTCRecordNum_u8, dest,
                                                                &size);
      // The record number has not advanced and the length is unchanged, so the next call asks for
      // the same record into the same place.
      if (r == DEM_RECORD_PENDING) {
        return DCM_E_PENDING;
      }
      if (r == DEM_RECORD_OK) {
        if (size > room) {  // a Dem that wrote past the room it was given
          *nrc = DCM_E_RESPONSETOOLONG;
          break;
        }
        // An empty record adds nothing, not even its number, yet counts as supported.
        if (size != 0u) {
          if (!snapshot) {
            ctx->resData[ctx->resDataLen] = Dcm_DspRDTCRecordNum_u8;
          }
          ctx->resDataLen += lead + size;
        }
        s_IsRecordSupported = TRUE;
      } else if (r == DEM_RECORD_WRONG_NUMBER && s_allRecords) {
        // not a record of this DTC: skipped
      } else if (r == DEM_RECORD_WRONG_NUMBER || r == DEM_RECORD_WRONG_DTC) {
        *nrc = DCM_E_REQUESTOUTOFRANGE;
      } else if (r == DEM_RECORD_WRONG_BUFFERSIZE) {
        *nrc = DCM_E_RESPONSETOOLONG;
      } else {
        *nrc = DCM_E_GENERALREJECT;
      }
      ++Dcm_DspRDTCRecordNum_u8;
      ++n;
      if (Dcm_DspRDTCRecordNum_u8 == 0u) {
        break;  // wrapped: the end was 0x100
      }
    }
    // Returns ahead of the enabling call below, so updates stay disabled while records are still
    // to be read.
    if (*nrc == 0u && Dcm_DspRDTCRecordNum_u8 < s_nrRDTCLoopEnd_u8 && Dcm_DspRDTCRecordNum_u8 != 0u) {
      return DCM_E_PENDING;
    }
    if (*nrc == 0u) {
      // No number was accepted and nothing was added to the head: the requested record does not
      // exist for this DTC. An accepted but empty record is answered with the head alone.
      if (!s_IsRecordSupported && ctx->resDataLen == 5u) {
        *nrc = DCM_E_REQUESTOUTOFRANGE;
      } else {
        result = E_OK;
        Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
      }
    }
  }
  (void)Dem_EnableDTCRecordUpdate();
  // Refusals after the disabling step are collected in the NRC instead of returning at once, so
  // that they too pass the enabling call above.
  return *nrc != 0u ? E_NOT_OK : result;
}

// 0x03.
Std_ReturnType Dcm_Dsp_ReportDTCSnapshotRecordIdentification(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                                             Dcm_NegativeResponseCodeType* nrc) {
  if (Dcm_DspRDTCSubFunc_en == DSP_RDTC_SFINIT) {
    if (ctx->reqDataLen != 1u) {
      return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
    }
    uint16 count = 0u;
    // The Dem reports a count here; the answer does not carry it, since the list is read to its
    // end.
    if (Dem_SetFreezeFrameRecordFilter(DEM_DTC_FORMAT_UDS, &count) != DEM_FILTER_ACCEPTED) {
      return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
    }
    ctx->resData[0] = 0x03u;
    ctx->resDataLen = 1u;
    Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFFILLRESP;
    // The head is ready; the pairs of DTC and record number follow in later calls.
    return DCM_E_PENDING;
  }
  for (uint8 n = 0u; n < DCM_RDTC_RECORDS_PER_CALL; ++n) {
    uint32 dtc = 0u;
    uint8 rec = 0u;
    const Dem_ReturnGetNextFilteredElementType r = Dem_GetNextFilteredRecord(&dtc, &rec);
    // The end of the list completes the answer, also when no record is stored and only the
    // sub-function byte was written.
    if (r == DEM_FILTERED_NO_MATCHING_ELEMENT) {
      Dcm_DspRDTCSubFunc_en = DSP_RDTC_SFINIT;
      return E_OK;
    }
    if (r == DEM_FILTERED_PENDING) {
      return DCM_E_PENDING;
    }
    if (r != DEM_FILTERED_OK) {
      return Refuse(nrc, DCM_E_GENERALREJECT);
    }
    // Three DTC bytes and the record number, tested before either is written.
    if (!Fits(ctx, 4u)) {
      return Refuse(nrc, DCM_E_RESPONSETOOLONG);
    }
    Dcm_Dsp_FillResDtcBuffer(ctx, dtc, rec);
  }
  // The share of this call is used up; the Dem's filter goes on from here in the next one.
  return DCM_E_PENDING;
}

}  // extern "C"
