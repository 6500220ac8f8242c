// CommunicationControl: a tester switches the reception and transmission of
// normal and network-management messages. The accepted mode is reported
// once the positive response is confirmed: to the mode manager, to each
// affected network's generated switch and to the project. Communication
// falls back to normal on session changes and when the project's
// re-enable rule says so.
#include "BswM.h"
#include "Dcm_Control.h"
#include "Dcm_Prv.h"

#define DCM_SID_COMMUNICATIONCONTROL 0x97u
#define DCM_E_CC_SUBNET 0x14u

namespace {
constexpr Dcm_CommunicationModeType kNormal = 8u;  // enable reception and transmission of both
constexpr uint8 kAllNetworks = 0x0u;
constexpr uint8 kOwnNetwork = 0xFu;

Dcm_CommunicationModeType Dcm_stCommunicationMode_u8 = kNormal;
uint8 Dcm_nrSubNet_u8 = 0u;
NetworkHandleType Dcm_idxCommChannel_u8 = 0u;

void Switch(const Dcm_Dsld_AllChannelsInfoType& ch, Dcm_CommunicationModeType mode) {
  BswM_Dcm_CommunicationMode_CurrentState(ch.AllComMChannelId, mode);
  (void)ch.switch_fp(mode);
  DcmAppl_DcmSwitchCommunicationControl(ch.AllComMChannelId, mode);
}
}  // namespace

extern "C" Dcm_CommunicationModeType Dcm_GetCommModeType_u8(uint8 controlType, uint8 communicationType) {
  static constexpr uint8 kOffset[4] = {0u, 0u, 4u, 8u};
  return static_cast<Dcm_CommunicationModeType>(controlType + kOffset[communicationType & 3u]);
}

extern "C" Std_ReturnType Dcm_DcmCommunicationControl(Dcm_SrvOpStatusType op, Dcm_MsgContextType* ctx,
                                                      Dcm_NegativeResponseCodeType* nrc) {
  if (op == DCM_CANCEL) {
    return E_OK;
  }
  if (ctx->reqDataLen != 2u) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  const uint8 control = ctx->reqData[0] & 0x7Fu;
  const uint8 commType = ctx->reqData[1] & 0x0Fu;
  if (commType == 0u || commType > 3u) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  Dcm_NegativeResponseCodeType checkNrc = 0u;
  if (DcmAppl_DcmCommControlConditionCheck(control, commType, ctx->reqData, static_cast<uint16>(ctx->reqDataLen),
                                           &checkNrc) != E_OK) {
    *nrc = checkNrc != 0u ? checkNrc : DCM_E_CONDITIONSNOTCORRECT;
    return E_NOT_OK;
  }
  const uint8 subnet = static_cast<uint8>(ctx->reqData[1] >> 4);
  if (subnet != kAllNetworks && subnet != kOwnNetwork) {
    Dcm_DetError(DCM_SID_COMMUNICATIONCONTROL, DCM_E_CC_SUBNET);
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  Dcm_stCommunicationMode_u8 = Dcm_GetCommModeType_u8(control, commType);
  Dcm_nrSubNet_u8 = subnet;
  Dcm_idxCommChannel_u8 = Dcm_active_commode_e[Dcm_ActiveConn().channel_idx_u8].ComMChannelId;
  ctx->resData[0] = control;
  ctx->resDataLen = 1u;
  return E_OK;
}

void Dcm_DspCommunicationControlSwitchMode(void) {
  for (const Dcm_Dsld_AllChannelsInfoType& ch : Dcm_AllChannels_ForModeInfo) {
    if (Dcm_nrSubNet_u8 == kAllNetworks) {
      Switch(ch, Dcm_stCommunicationMode_u8);
    } else if (ch.AllComMChannelId == Dcm_idxCommChannel_u8) {
      Switch(ch, Dcm_stCommunicationMode_u8);
      break;
    }
  }
}

void Dcm_ResetCommunicationMode(void) {
  for (const Dcm_Dsld_AllChannelsInfoType& ch : Dcm_AllChannels_ForModeInfo) {
    if (ch.checkmode_fp() == FALSE) {
      Switch(ch, kNormal);
    }
  }
}

void Dcm_CCMmodeStatusCheck(void) {
  if (DcmAppl_UserCommCtrlReEnableModeRuleService() != E_OK) {
    Dcm_ResetCommunicationMode();
  }
}
