// ClearDiagnosticInformation (0x14) and ControlDTCSetting (0x85): the clear
// of a DTC group through the Dem's clear client, and DTC setting switched
// off and on, switched back on when the session or the project rule no
// longer allows it off.
#include "Dcm_Dtc.h"
#include "Dcm_DtcPrv.h"
#include "Dem.h"
#include "Dem_Clear.h"

extern "C" {
// TRUE while DTC setting is on. It goes FALSE only after the Dem has accepted a disable, and both
// Dcm_ControlDtcSettingExit and Dcm_CDTCModeStatusCheck return at once unless it is FALSE.
boolean Dcm_DspCDTCStatus_b = TRUE;
}

namespace {
// Kept between calls because the request bytes are decoded only in the first step; later calls of
// a pending clear use this value.
uint32 Dcm_dataDspReqDTCId_u32 = 0u;
bool s_clearRunning = false;  // the Dem holds a clear of ours

constexpr Dem_DTCGroupType kAllDtcs = 0xFFFFFFu;

Std_ReturnType Refuse(Dcm_NegativeResponseCodeType* nrc, Dcm_NegativeResponseCodeType code) {
  *nrc = code;
  return E_NOT_OK;
}

// DTC setting back on; the Dem's result.
Dem_ReturnControlDTCSettingType EnableDtcSetting() {
  const Dem_ReturnControlDTCSettingType r = Dem_EnableDTCSetting(kAllDtcs, DEM_DTC_KIND_ALL_DTCS);
  // The flag and the project follow only an accepted enable. If the Dem refuses, the flag stays
  // FALSE, so the next exit or mode check tries again.
  if (r == DEM_CONTROL_DTC_SETTING_OK) {
    Dcm_DspCDTCStatus_b = TRUE;
    DcmAppl_DcmControlDtcSettingEnableStatus(TRUE);
  }
  return r;
}

// Whether the 0x85 row of the active service table allows the active
// session (a table without 0x85 allows every session).
bool SessionAllowsDtcSettingOff() {
  const Dcm_Dsld_sid_tableType& table = Dcm_Dsld_Conf_cs.sid_table_pcs[Dcm_DsldGlobal_st.datActiveSrvtable_u8];
  // An index at or beyond the row count means the table has no such row: with 12 services, index
  // 12 allows every session and index 11 is looked up.
  if (table.cdtc_index_u8 >= table.num_services_u8) {
    return true;
  }
  return (table.ptr_service_table_pcs[table.cdtc_index_u8].allowed_session_b32 & Dcm_DsldGetActiveSessionMask_u32()) !=
         0u;
}

}  // namespace

// Does nothing while setting is on. The default session switches it back on whatever the service
// table says; other sessions do so only when the table row excludes them.
void Dcm_ControlDtcSettingExit(void) {
  if (Dcm_DspCDTCStatus_b) {
    return;
  }
  if (Dcm_IsDefaultSession() || !SessionAllowsDtcSettingOff()) {
    (void)EnableDtcSetting();
  }
}

void Dcm_CDTCModeStatusCheck(void) {
  if (Dcm_DspCDTCStatus_b) {
    return;
  }
  Dcm_NegativeResponseCodeType nrc = 0u;
  if (!Dcm_ControlDtcSettingModecheck_b(&nrc)) {
    // The project is told the Dem's result even when the enable was refused.
    DcmAppl_EnableDTCSetting(EnableDtcSetting());
  }
}

extern "C" {

void Dcm_Dsp_CDIIni(void) {
  // The flag must be tested before it is cleared, since it alone tells whether the Dem has a clear
  // to cancel.
  if (s_clearRunning) {
    Dem_DcmCancelOperation();
  }
  s_clearRunning = false;
  Dcm_SrvOpstatus_u8 = DCM_INITIAL;
}

// The progress lives in the dispatcher's operation status: 0 new request,
// then parameters checked, then clearing.
Std_ReturnType Dcm_DcmClearDiagnosticInformation(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                                 Dcm_NegativeResponseCodeType* nrc) {
  if (OpStatus == DCM_CANCEL) {
    Dcm_Dsp_CDIIni();
    return E_OK;
  }
  *nrc = 0u;
  Std_ReturnType result = DCM_E_PENDING;
  // Any other status counts as a new request. The three steps follow each other in one call as
  // long as no NRC is set, so a Dem that answers at once finishes the clear in the first call.
  if (Dcm_SrvOpstatus_u8 != DCM_CDI_PARAMS_CHECKED && Dcm_SrvOpstatus_u8 != DCM_CDI_CLEARING) {
    if (ctx->reqDataLen != 3u) {
      *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    } else {
      // The group is sent high byte first: 01 23 45 gives 0x012345.
      Dcm_dataDspReqDTCId_u32 = (static_cast<uint32>(ctx->reqData[0]) << 16) |
                                (static_cast<uint32>(ctx->reqData[1]) << 8) | ctx->reqData[2];
      Dcm_SrvOpstatus_u8 = DCM_CDI_PARAMS_CHECKED;
    }
  }
  if (*nrc == 0u && Dcm_SrvOpstatus_u8 == DCM_CDI_PARAMS_CHECKED) {
    const Dem_ReturnClearDTCType r =
        Dem_DcmCheckClearParameter(Dcm_dataDspReqDTCId_u32, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY);
    if (r == DEM_CLEAR_OK) {
      Dcm_SrvOpstatus_u8 = DCM_CDI_CLEARING;
    } else if (r == DEM_CLEAR_WRONG_DTC || r == DEM_CLEAR_WRONG_DTCORIGIN) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
    } else if (r != DEM_CLEAR_PENDING) {
      *nrc = DCM_E_CONDITIONSNOTCORRECT;
    }
  }
  if (*nrc == 0u && Dcm_SrvOpstatus_u8 == DCM_CDI_CLEARING) {
    // Set before the call so that it stays set when the Dem answers pending, and a later cancel
    // reaches the Dem.
    s_clearRunning = true;
    const Dem_ReturnClearDTCType r =
        Dem_ClearDTC(Dcm_dataDspReqDTCId_u32, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY);
    if (r == DEM_CLEAR_OK) {
      s_clearRunning = false;
      ctx->resDataLen = 0u;
      Dcm_SrvOpstatus_u8 = DCM_INITIAL;
      result = E_OK;
    } else if (r == DEM_CLEAR_WRONG_DTC) {
      *nrc = DCM_E_REQUESTOUTOFRANGE;
    } else if (r == DEM_CLEAR_MEMORY_ERROR) {
      *nrc = DCM_E_GENERALPROGRAMMINGFAILURE;
    } else if (r != DEM_CLEAR_PENDING) {
      *nrc = DCM_E_CONDITIONSNOTCORRECT;
    }
  }
  // Common exit for a failure in any step. Returning to DCM_INITIAL makes the next request decode
  // its own bytes.
  if (*nrc != 0u) {
    s_clearRunning = false;
    ctx->resDataLen = 0u;
    Dcm_SrvOpstatus_u8 = DCM_INITIAL;
    result = E_NOT_OK;
  }
  return result;
}

void Dcm_Dsp_CDTCSIni(void) { Dcm_DspCDTCStatus_b = TRUE; }

Std_ReturnType Dcm_DcmControlDTCSetting(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                        Dcm_NegativeResponseCodeType* nrc) {
  if (OpStatus == DCM_CANCEL) {
    Dcm_Dsp_CDTCSIni();
    return E_OK;
  }
  // An empty request reads as sub-function 0 and is refused as unsupported, not for its length.
  const uint8 sf = ctx->reqDataLen > 0u ? ctx->reqData[0] : 0u;
  if (sf != 0x01u && sf != 0x02u) {
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  if (ctx->reqDataLen != 1u) {
    return Refuse(nrc, DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT);
  }
  Dem_ReturnControlDTCSettingType r = DEM_CONTROL_DTC_SETTING_OK;
  if (sf == 0x02u) {
    Dcm_NegativeResponseCodeType applNrc = 0u;
    // The project can veto by its return value or by an NRC alone; its own NRC takes precedence
    // over the default one.
    if (DcmAppl_DisableDTCSetting(&applNrc) != E_OK || applNrc != 0u) {
      return Refuse(nrc, applNrc != 0u ? applNrc : DCM_E_CONDITIONSNOTCORRECT);
    }
    r = Dem_DisableDTCSetting(kAllDtcs, DEM_DTC_KIND_ALL_DTCS);
    if (r == DEM_CONTROL_DTC_SETTING_OK) {
      Dcm_DspCDTCStatus_b = FALSE;
      DcmAppl_DcmControlDtcSettingEnableStatus(FALSE);
    }
  } else {
    r = EnableDtcSetting();
    DcmAppl_EnableDTCSetting(r);
  }
  // Both branches leave the Dem's result in r, so disable and enable share this mapping to NRCs.
  if (r == DEM_CONTROL_DTC_WRONG_DTCGROUP) {
    return Refuse(nrc, DCM_E_REQUESTOUTOFRANGE);
  }
  if (r != DEM_CONTROL_DTC_SETTING_OK) {
    return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
  }
  ctx->resData[0] = sf;
  ctx->resDataLen = 1u;
  return E_OK;
}

}  // extern "C"
