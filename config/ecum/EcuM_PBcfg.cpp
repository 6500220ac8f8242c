// The ECU state manager's post-build configuration: four variants with
// identical contents and the fingerprint of the configuration they were
// generated from.
#include "EcuM_Cfg.h"
#include "FrIf_Cfg.h"
#include "FrSM_Cfg.h"
#include "UdpNm_Cfg.h"

// The fingerprint of this configuration (docs/config-notes.md).
#define ECUM_CFG_HASH                                                                        \
  {0x3Au, 0x7Cu, 0x91u, 0x0Eu, 0xD2u, 0x45u, 0x6Bu, 0xF8u, 0x1Cu, 0xA3u, 0x57u, 0xE4u, 0x29u, \
   0xB6u, 0x80u, 0x0Du}

// Configuration pointers of the modules initialised by the start-up lists.
// Null: the module works from its compiled-in tables.
#define ECUM_CFG_MODULE_INIT_REFS                                                           \
  {                                                                                         \
    /* Mcu */ nullptr, /* Port */ nullptr, /* Adc */ nullptr, /* Wdg */ nullptr,            \
    /* Det */ nullptr, /* Fls */ nullptr, /* Can */ &Can_ConfigData, /* CanIf */ nullptr,   \
    /* CanSM */ nullptr, /* CanTp */ nullptr, /* Lin */ nullptr,                           \
    /* LinIf */ &LinIf_Config,                                                            \
    /* LinTp */ &LinTp_Config_VPOSTBS_Variant_Master_Complexity1,                         \
    /* LinSM */ nullptr, /* Fr */ nullptr, /* FrIf */ FrIf_PbCfg_as,                      \
    /* FrSM */ FrSM_Config_a, /* Eth */ nullptr, /* EthTrcv */ nullptr, /* EthIf */ nullptr, \
    /* TcpIp */ nullptr, /* SoAd */ nullptr, /* DoIP */ nullptr, /* Dlt */ nullptr,          \
    /* FiM */ nullptr, /* CanNm */ nullptr, /* FrNm */ nullptr, /* ComM */ nullptr,          \
    /* PduR */ nullptr, /* Com */ nullptr, /* LdCom */ nullptr, /* Xcp */ nullptr,           \
    /* J1939Rm */ nullptr, /* J1939Nm */ nullptr, /* J1939Dcm */ nullptr,                    \
    /* IpduM */ nullptr, /* UdpNm */ UdpNm_ConfigData_cs, /* Sd */ &Sd_ConfigSet,           \
    /* kvo_Ots */ nullptr,                                                                   \
    /* WdgM */ nullptr, /* CanTSyn */ nullptr, /* FrTSyn */ nullptr, /* StbM */ nullptr,     \
    /* Spi */ nullptr, /* BswM */ nullptr                                                    \
  }

#define ECUM_CFG_VARIANT                                                                    \
  {                                                                                         \
    OSDEFAULTAPPMODE_ECUM, {ECUM_SHUTDOWN_TARGET_OFF, 0u}, ECUM_CFG_MODULE_INIT_REFS,       \
        ECUM_CFG_HASH                                                                       \
  }
#define OSDEFAULTAPPMODE_ECUM ((AppModeType)1u)

extern "C" {

const uint8 EcuM_Cfg_dataPreCompileHash_au8[16] = ECUM_CFG_HASH;

const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Master_Complexity1 = ECUM_CFG_VARIANT;
const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Master_Complexity4 = ECUM_CFG_VARIANT;
const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Slave_Complexity1 = ECUM_CFG_VARIANT;
const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Slave_Complexity4 = ECUM_CFG_VARIANT;

const EcuM_ConfigType* const EcuM_EcuMConfigurations_cpcast[ECUM_CFG_NUM_CONFIGURATIONS] = {
    &EcuM_Config_VPOSTBS_Variant_Master_Complexity1,
    &EcuM_Config_VPOSTBS_Variant_Master_Complexity4,
    &EcuM_Config_VPOSTBS_Variant_Slave_Complexity1,
    &EcuM_Config_VPOSTBS_Variant_Slave_Complexity4,
};

}  // extern "C"
