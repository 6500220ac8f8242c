// The ECU state manager's configuration of this ECU: the post-build record
// with one configuration pointer per module it initialises, the variants and
// fingerprints, the wake-up sources, the go-down callers and the RUN users.
#pragma once

#include "EcuM.h"
#include "EcuM_InitModules.h"

// Start-up reaches the modules' settings through one post-build record:
// EcuM_DeterminePbConfiguration returns the first of the four variants, and EcuM_AL_DriverInitOne
// hands the members of its ModuleInitPtrPB to the init calls. The wake-up, go-down and user tables
// are compile-time data outside that record, so they are common to the variants. The initialisers
// in EcuM_PBcfg.cpp and EcuM_Cfg.cpp fill these structs by position, so a member that is added or
// moved here needs the same change there.
typedef struct {
  const Mcu_ConfigType* McuInitConfigPtr_cpst;
  const Port_ConfigType* PortInitConfigPtr_cpst;
  const Adc_ConfigType* AdcInitConfigPtr_cpst;
  const Wdg_6_Wdta0_ConfigType* Wdg_6_Wdta0InitConfigPtr_cpst;
  const Det_ConfigType* DetInitConfigPtr_cpst;
  const Fls_ConfigType* FlsInitConfigPtr_cpst;
  const Can_ConfigType* CanInitConfigPtr_cpst;
  const CanIf_ConfigType* CanIfInitConfigPtr_cpst;
  const CanSM_ConfigType* CanSMInitConfigPtr_cpst;
  const CanTp_ConfigType* CanTpInitConfigPtr_cpst;
  const Lin_ConfigType* LinInitConfigPtr_cpst;
  const LinIf_ConfigType* LinIfInitConfigPtr_cpst;
  const LinTp_ConfigType* LinTpInitConfigPtr_cpst;
  const LinSM_ConfigType* LinSMInitConfigPtr_cpst;
  const Fr_ConfigType* FrInitConfigPtr_cpst;
  const FrIf_ConfigType* FrIfInitConfigPtr_cpst;
  const FrSM_ConfigType* FrSMInitConfigPtr_cpst;
  const Eth_ConfigType* EthInitConfigPtr_cpst;
  const EthTrcv_ConfigType* EthTrcvInitConfigPtr_cpst;
  const EthIf_ConfigType* EthIfInitConfigPtr_cpst;
  const TcpIp_ConfigType* TcpIpInitConfigPtr_cpst;
  const SoAd_ConfigType* SoAdInitConfigPtr_cpst;
  const DoIP_ConfigType* DoIPInitConfigPtr_cpst;
  const Dlt_ConfigType* DltInitConfigPtr_cpst;
  const FiM_ConfigType* FiMInitConfigPtr_cpst;
  const CanNm_ConfigType* CanNmInitConfigPtr_cpst;
  const FrNm_ConfigType* FrNmInitConfigPtr_cpst;
  const ComM_ConfigType* ComMInitConfigPtr_cpst;
  const PduR_PBConfigType* PduRInitConfigPtr_cpst;
  const Com_ConfigType* ComInitConfigPtr_cpst;
  const LdCom_ConfigType* LdComInitConfigPtr_cpst;
  const Xcp_ConfigType* XcpInitConfigPtr_cpst;
  const J1939Rm_ConfigType* J1939RmInitConfigPtr_cpst;
  const J1939Nm_ConfigType* J1939NmInitConfigPtr_cpst;
  const J1939Dcm_ConfigType* J1939DcmInitConfigPtr_cpst;
  const IpduM_ConfigType* IpduMInitConfigPtr_cpst;
  const UdpNm_ConfigType* UdpNmInitConfigPtr_cpst;
  const Sd_ConfigType* SdInitConfigPtr_cpst;
  const kvo_Ots_ConfigType* kvo_OtsInitConfigPtr_cpst;
  const WdgM_ConfigType* WdgMInitConfigPtr_cpst;
  const CanTSyn_ConfigType* CanTSynInitConfigPtr_cpst;
  const FrTSyn_ConfigType* FrTSynInitConfigPtr_cpst;
  const StbM_ConfigType* StbMInitConfigPtr_cpst;
  const Spi_ConfigType* SpiInitConfigPtr_cpst;
  // Null in the shared initialiser, and EcuM_AL_DriverInitOne does not pass it on.
  const BswM_ConfigType* BswM_InitConfigPtr_cpst;
} EcuM_Cfg_adrModuleInitRef_t;

struct EcuM_ConfigType_s {
  AppModeType DefaultAppMode;
  EcuM_ShutdownTargetInfoType DefaultShutdownTarget;
  EcuM_Cfg_adrModuleInitRef_t ModuleInitPtrPB;
  // Filled from the same macro as EcuM_Cfg_dataPreCompileHash_au8, so the post-build and
  // compile-time fingerprints agree as long as both are built from one ECUM_CFG_HASH.
  uint8 PostBuildHash[16];
};

typedef struct {
  // When FALSE, the channel number next to it is just a filler 0 and must not be read as channel
  // 0, which is a real channel number elsewhere in the configuration.
  boolean IsComChannelPresent;
  uint8 ComChannelReferance;
  uint32 ResetReason;  // Mcu_ResetType; 0xFFFF: no reset reason
  // 300 for sources 0x40 and 0x80, 0 for the other six.
  uint16 ValidationTimeout;
  boolean IsWakeupSourcePolling;
  // One bit per source, so that several sources fit into one mask; row n holds the bit 1 << n, for
  // example row 5 holds 0x20.
  EcuM_WakeupSourceType WakeupSourceId;
} EcuM_Cfg_dataWkupSrcStruct_tst;

#define ECUM_CFG_NUM_CONFIGURATIONS 4u
#define ECUM_CFG_NUM_WKUP_SOURCES 8u
#define ECUM_CFG_NUM_GODOWN_CALLERS 1u
#define ECUM_CFG_NUM_FLEX_USERS 1u
#define ECUM_CFG_NO_RESET_REASON 0xFFFFu
// Sources that are validated at once, and those that wait for validation.
#define ECUM_CFG_WKUP_NO_VALIDATION_MASK 0x3Fu
// The bits of the two sources with a timeout, 0x40 and 0x80, make 0xC0; the other six make 0x3F.
// The masks do not overlap and together cover the eight sources, so a source that changes its kind
// has to move from one to the other.
#define ECUM_CFG_WKUP_VALIDATION_MASK 0xC0u
// The source entered as validated when start-up finds no wake-up.
#define ECUM_CFG_DEFAULT_WAKEUP_SOURCE 0x02u
// NVRAM block of the persisted shutdown information.
#define ECUM_CFG_SHUTDOWN_INFO_BLOCK 2u

extern "C" {
extern const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Master_Complexity1;
extern const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Master_Complexity4;
extern const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Slave_Complexity1;
extern const EcuM_ConfigType EcuM_Config_VPOSTBS_Variant_Slave_Complexity4;
// The order matters: start-up takes entry 0, the Master_Complexity1 variant.
extern const EcuM_ConfigType* const EcuM_EcuMConfigurations_cpcast[ECUM_CFG_NUM_CONFIGURATIONS];
extern const uint8 EcuM_Cfg_dataPreCompileHash_au8[16];
extern const EcuM_Cfg_dataWkupSrcStruct_tst EcuM_Cfg_idxWakeupSourcesPC_au32[ECUM_CFG_NUM_WKUP_SOURCES];
extern const uint16 EcuM_Cfg_idxGoDownValidCallerArr_au16[ECUM_CFG_NUM_GODOWN_CALLERS];
extern const uint16 EcuM_Cfg_flexUsers_au16[ECUM_CFG_NUM_FLEX_USERS];
}
