// The OBD modes: 0x01 current powertrain data by PID, 0x03, 0x07 and 0x0A
// the emission-related confirmed, pending and permanent DTCs, 0x04 the clear
// of emission-related information. OBD requests are functional, so their
// refusal 0x12 stays silent unless a response-pending went out.
#include "Dcm_DtcPrv.h"
#include "Dcm_Dtc.h"
#include "Dem.h"
#include "Dem_Clear.h"
#include "Dem_DtcInfo.h"

extern "C" {
Dcm_DspObdMode04States_ten Dcm_stDspObdMode04State_en = DCM_DSP_MODE04_UNINIT;
}

namespace {
// Development-error service ids of the modes and their errors.
constexpr uint8 kSidMode01 = 0x81u;
constexpr uint8 kSidMode37A = 0x83u;
constexpr uint8 kSidMode04 = 0x84u;
constexpr uint8 kErrLength = 0x26u;
constexpr uint8 kErrMixedPids = 0x0Au;
constexpr uint8 kErrNoRoom = 0x03u;
constexpr uint8 kErrUninit = 0x05u;
constexpr uint8 kErrDem = 0x06u;
constexpr uint8 kErrReadFailed = 0x1Eu;
constexpr uint8 kErrInfrastructure = 0x1Cu;
constexpr uint8 kMaxPids = 6u;

// A DTC list in work: the filter was set and the list is being read.
bool s_listing = false;
uint8 s_listCount = 0u;

Std_ReturnType Refuse(Dcm_NegativeResponseCodeType* nrc, Dcm_NegativeResponseCodeType code) {
  *nrc = code;
  return E_NOT_OK;
}

bool IsAvailabilityPid(uint8 pid) { return (pid & 0x1Fu) == 0u; }

// A data PID the configuration supports: its row, or none.
const Dcm_Dsp_Mode1Pid_Type* SupportedPid(uint8 pid) {
  const Dcm_Dsp_Mode1BitMask_Type& range = Dcm_Dsp_Mode1Bitmask_acs[pid >> 5];
  const uint32 bit = 32u - (pid & 0x1Fu);
  if (((range.BitMask_u32 >> bit) & 1u) == 0u) {
    return nullptr;
  }
  for (uint16 i = range.StartIndex_u8; i < static_cast<uint16>(range.StartIndex_u8 + range.NumPids_u8); ++i) {
    if (i < DCM_OBD_NUM_PIDS && Dcm_Dsp_Mode1PidArray_acs[i].Pid_Id_u8 == pid) {
      return &Dcm_Dsp_Mode1PidArray_acs[i];
    }
  }
  return nullptr;
}

// Reads every data source of a PID into its data bytes at `data`.
bool ReadPid(const Dcm_Dsp_Mode1Pid_Type& pid, uint8* data) {
  for (uint8 b = 0u; b < pid.Pid_Size_u8; ++b) {
    data[b] = 0u;
  }
  for (uint16 s = 0u; s < pid.Num_DataSourcePids_u8; ++s) {
    const uint16 idx = static_cast<uint16>(pid.DataSourcePid_ArrayIndex_u16 + s);
    if (idx >= DCM_OBD_NUM_PID_SOURCES) {
      Dcm_DetError(kSidMode01, kErrInfrastructure);
      return false;
    }
    const Dcm_Dsp_Mode1DataSourcePid_Type& src = Dcm_Dsp_Mode1DataSourcePid_acs[idx];
    if ((src.PidUsePort != OBD_USE_DATA_SYNCH_FNC && src.PidUsePort != OBD_USE_DATA_SYNCH_CLIENT_SERVER) ||
        src.GetPIDvalue_pf == nullptr) {
      continue;
    }
    const uint32 at = src.Pos_data_u16 / 8u;
    if (at + (src.Length_data_u16 + 7u) / 8u > pid.Pid_Size_u8) {
      Dcm_DetError(kSidMode01, kErrInfrastructure);
      return false;
    }
    const Std_ReturnType r = src.GetPIDvalue_pf(data + at);
    if (r != E_OK) {
      Dcm_DetError(kSidMode01, r == E_NOT_OK ? kErrReadFailed : kErrInfrastructure);
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

// OBD mode 01: a request holds either only availability PIDs (answered with
// their support masks) or only data PIDs (answered with the values read).
// Unsupported PIDs are left out; a request of which nothing can be answered,
// or whose answer would overrun the response buffer, is refused.
Std_ReturnType Dcm_DcmObdMode01(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                Dcm_NegativeResponseCodeType* nrc) {
  if (OpStatus == DCM_CANCEL) {
    return E_OK;
  }
  if (ctx->reqDataLen < 1u || ctx->reqDataLen > kMaxPids) {
    Dcm_DetError(kSidMode01, kErrLength);
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  // The response overlays the request: take the PIDs first.
  uint8 pids[kMaxPids];
  const uint8 n = static_cast<uint8>(ctx->reqDataLen);
  uint8 availability = 0u;
  for (uint8 i = 0u; i < n; ++i) {
    pids[i] = ctx->reqData[i];
    availability = static_cast<uint8>(availability + (IsAvailabilityPid(pids[i]) ? 1u : 0u));
  }
  if (availability != 0u && availability != n) {
    Dcm_DetError(kSidMode01, kErrMixedPids);
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  Dcm_NegativeResponseCodeType result = DCM_E_SUBFUNCTIONNOTSUPPORTED;
  uint32 pos = 0u;
  const uint32 room = ctx->resMaxDataLen;
  for (uint8 i = 0u; i < n; ++i) {
    const uint8 pid = pids[i];
    if (availability != 0u) {
      if (room - pos < 5u) {  // out of response space: the request is refused
        Dcm_DetError(kSidMode01, kErrNoRoom);
        result = DCM_E_SUBFUNCTIONNOTSUPPORTED;
        break;
      }
      const uint32 mask = Dcm_Dsp_Mode1Bitmask_acs[pid >> 5].BitMask_u32;
      if (mask != 0u) {
        uint8* p = ctx->resData + pos;
        p[0] = pid;
        p[1] = static_cast<uint8>(mask >> 24);
        p[2] = static_cast<uint8>(mask >> 16);
        p[3] = static_cast<uint8>(mask >> 8);
        p[4] = static_cast<uint8>(mask);
        pos += 5u;
        result = 0u;
      }
      continue;
    }
    const Dcm_Dsp_Mode1Pid_Type* row = SupportedPid(pid);
    if (row == nullptr) {
      continue;
    }
    if (room - pos < static_cast<uint32>(row->Pid_Size_u8) + 1u) {
      Dcm_DetError(kSidMode01, kErrNoRoom);
      result = DCM_E_SUBFUNCTIONNOTSUPPORTED;
      break;
    }
    if (ReadPid(*row, ctx->resData + pos + 1u)) {
      ctx->resData[pos] = pid;
      pos += static_cast<uint32>(row->Pid_Size_u8) + 1u;
      result = 0u;
    }
  }
  ctx->resDataLen = pos;
  if (result != 0u) {
    return Refuse(nrc, result);
  }
  return E_OK;
}

// 0x03 confirmed, 0x07 pending, 0x0A permanent: a count byte, then each
// emission-related DTC's two high bytes. The filter is set with the UDS
// format: the Dem refuses a filter in the OBD format, and the format has no
// other bearing on the filter.
Std_ReturnType Dcm_DcmObdMode37A(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                 Dcm_NegativeResponseCodeType* nrc) {
  if (OpStatus == DCM_CANCEL) {
    s_listing = false;
    return E_OK;
  }
  if (!s_listing) {
    if (ctx->reqDataLen != 0u) {
      Dcm_DetError(kSidMode37A, kErrLength);
      return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
    }
    uint8 mask = 0x08u;
    Dem_DTCOriginType origin = DEM_DTC_ORIGIN_PRIMARY_MEMORY;
    if (ctx->idContext == 0x07u) {
      mask = 0x04u;
    } else if (ctx->idContext == 0x0Au) {
      mask = 0u;
      origin = DEM_DTC_ORIGIN_PERMANENT_MEMORY;
    }
    if (Dem_SetDTCFilter(mask, DEM_DTC_KIND_EMISSION_REL_DTCS, DEM_DTC_FORMAT_UDS, origin,
                         DEM_FILTER_WITH_SEVERITY_NO, 0u, DEM_FILTER_FOR_FDC_NO) != DEM_FILTER_ACCEPTED) {
      Dcm_DetError(kSidMode37A, kErrDem);
      return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
    }
    s_listing = true;
    s_listCount = 0u;
    ctx->resDataLen = 1u;
  }
  for (;;) {
    uint32 dtc = 0u;
    Dem_UdsStatusByteType status = 0u;
    const Dem_ReturnGetNextFilteredDTCType r = Dem_GetNextFilteredDTC(&dtc, &status);
    if (r == DEM_FILTERED_PENDING) {
      return DCM_E_PENDING;  // the Dem has not evaluated that far yet
    }
    if (r == DEM_FILTERED_NO_MATCHING_ELEMENT) {
      break;
    }
    if (r != DEM_FILTERED_OK) {
      s_listing = false;
      Dcm_DetError(kSidMode37A, kErrReadFailed);
      return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
    }
    if (s_listCount >= 0x7Fu || ctx->resDataLen + 2u > ctx->resMaxDataLen) {
      s_listing = false;
      return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
    }
    ctx->resData[ctx->resDataLen] = static_cast<uint8>(dtc >> 16);
    ctx->resData[ctx->resDataLen + 1u] = static_cast<uint8>(dtc >> 8);
    ctx->resDataLen += 2u;
    ++s_listCount;
  }
  ctx->resData[0] = s_listCount;
  s_listing = false;
  return E_OK;
}

void Dcm_DcmObdMode04_Ini(void) {
  if (Dcm_stDspObdMode04State_en == DCM_DSP_MODE04_CLEAR) {
    Dem_DcmCancelOperation();
  }
  Dcm_stDspObdMode04State_en = DCM_DSP_MODE04_INIT;
}

Std_ReturnType Dcm_DcmObdMode04(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* ctx,
                                Dcm_NegativeResponseCodeType* nrc) {
  if (OpStatus == DCM_CANCEL) {
    Dcm_DcmObdMode04_Ini();
    return E_OK;
  }
  if (Dcm_stDspObdMode04State_en == DCM_DSP_MODE04_UNINIT) {
    Dcm_DetError(kSidMode04, kErrUninit);
    return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
  }
  if (Dcm_stDspObdMode04State_en == DCM_DSP_MODE04_INIT) {
    if (ctx->reqDataLen != 0u) {
      Dcm_DetError(kSidMode04, kErrLength);
      return Refuse(nrc, DCM_E_SUBFUNCTIONNOTSUPPORTED);
    }
    if (DcmAppl_OBD_Mode04() != E_OK) {
      return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
    }
    Dcm_stDspObdMode04State_en = DCM_DSP_MODE04_CLEAR;
  }
  const Dem_ReturnClearDTCType r =
      Dem_ClearDTC(DEM_DTC_GROUP_ALL_DTCS, DEM_DTC_FORMAT_OBD, DEM_DTC_ORIGIN_PRIMARY_MEMORY);
  if (r == DEM_CLEAR_PENDING) {
    return DCM_E_PENDING;
  }
  Dcm_stDspObdMode04State_en = DCM_DSP_MODE04_INIT;
  if (r != DEM_CLEAR_OK) {
    Dcm_DetError(kSidMode04, kErrDem);
    return Refuse(nrc, DCM_E_CONDITIONSNOTCORRECT);
  }
  ctx->resDataLen = 0u;
  return E_OK;
}

}  // extern "C"
