// This ECU's sessions, security levels, ECU reset kinds and communication
// channels of the diagnostic manager.
#include "Dcm_Lcfg.h"
#include "DcmAppl_Project.h"

extern "C" {
// P2, P2* (us), session, RTE mode, boot
const Dcm_Dsp_Session_t Dcm_Dsp_Session[DCM_NUM_SESSIONS] = {
    {50000u, 5000000u, 0x01u, 1u, DCM_NO_BOOT},  {40000u, 4000000u, 0x02u, 3u, DCM_OEM_BOOT},
    {50000u, 5000000u, 0x03u, 2u, DCM_NO_BOOT},  {30000u, 3000000u, 0x40u, 5u, DCM_NO_BOOT},
    {40000u, 4000000u, 0x41u, 0u, DCM_OEM_BOOT}, {50000u, 5000000u, 0x42u, 4u, DCM_SYS_BOOT},
};

// power-on delay, delay, seed, key, level, seed size, key size, attempts before delay, before lock,
// access-data record size, port kind
const Dcm_Dsp_Security_t Dcm_Dsp_Security[DCM_NUM_SECURITY_ROWS] = {
    {2u, 10u, Dcm_GetSeed, Dcm_CompareKey, 1u, 1u, 4u, 3u, 0u, 1u, USE_ASYNCH_FNC},
    {1u, 2u, Dcm_GetSeed_2, Dcm_CompareKey_2, 2u, 2u, 2u, 2u, 3u, 1u, USE_ASYNCH_FNC},
    {3u, 2u, Dcm_GetSeed_3, Dcm_CompareKey_3, 3u, 1u, 1u, 1u, 2u, 1u, USE_ASYNCH_FNC},
    {4u, 2u, Dcm_GetSeed_4, Dcm_CompareKey_4, 9u, 3u, 2u, 6u, 14u, 1u, USE_ASYNCH_FNC},
};

// RTE mode, sub-function, boot
const Dcm_DspEcuReset_tst Dcm_DspEcuResetType_cast[DCM_NUM_RESET_KINDS] = {
    {2u, 0x01u, DCM_RESET_NO_BOOT},
    {5u, 0x02u, DCM_RESET_NO_BOOT},
    {0u, 0x60u, DCM_RESET_NO_BOOT},
};

// The communication manager's networks: CAN, FlexRay, Ethernet.
const NetworkHandleType Dcm_Dsld_ComMChannelId_acu8[DCM_NUM_CHANNELS] = {4u, 7u, 5u};

const Dcm_Dsld_AllChannelsInfoType Dcm_AllChannels_ForModeInfo[DCM_NUM_CHANNELS] = {
    {Dcm_ComMChannel_CAN1_SwitchIndication, Dcm_ComMChannel_CAN1_IsModeDefault, 4u},
    {Dcm_ComMChannel_FR_SwitchIndication, Dcm_ComMChannel_FR_IsModeDefault, 7u},
    {Dcm_ComMChannel_Eth_NVLAN_SwitchIndication, Dcm_ComMChannel_Eth_NVLAN_IsModeDefault, 5u},
};
}
