// Callouts of the project around the ECU state manager's start-up: the two
// initialisation lists, the variant choice and the read-all wait.
#include "EcuM_Cfg.h"

extern "C" {

void EcuM_AL_SetProgrammableInterrupts(void) {}

void EcuM_User_Driver_Init(void) {}

void EcuM_SwitchOsAppMode(void) {}

void EcuM_AL_DriverInitZero(void) {
  kvo_QvdStartup_InitSystemTimer();
  (void)kvo_MultiStackTrace_InitCoreLocalStacks();
  kvo_Runtime_PreOSInit();
  kvo_QvdStartup_ActivatePeripherals();
  EcuM_User_Driver_Init();
  CanTrcv_Init(&CanTrcv_ConfigData);
  LinTrcv_Init();
  FrTrcv_Init();
}

const EcuM_ConfigType* EcuM_DeterminePbConfiguration(void) {
  Dem_PreInit(&Dem_ConfigAlternativeParameters);
  return EcuM_EcuMConfigurations_cpcast[0];
}

// Waits until the read-all has ended (the NVRAM manager's multi-block
// callback clears the flag); then the Dem checks what it read.
void EcuM_User_NvM_PostReadAll(void) {
  do {
    NvM_MainFunction();
    MemIf_Qx_MainFunction();
  } while (NvM_Cfg_ReadAllPending != FALSE);
  Dem_ReadAllFinished();
}

// Initialises the drivers and the basic software in this ECU's order, each
// with its part of the configuration; NvM's read-all runs to its end before
// the network management, SD, watchdog and time-sync modules start.
void EcuM_AL_DriverInitOne(const EcuM_ConfigType* ConfigPtr) {
  const EcuM_Cfg_adrModuleInitRef_t& m = ConfigPtr->ModuleInitPtrPB;
  Mcu_Init(m.McuInitConfigPtr_cpst);
  Port_Init(m.PortInitConfigPtr_cpst);
  Adc_Init(m.AdcInitConfigPtr_cpst);
  Wdg_6_Wdta0_Init(m.Wdg_6_Wdta0InitConfigPtr_cpst);
  Det_Init(m.DetInitConfigPtr_cpst);
  Fls_Init(m.FlsInitConfigPtr_cpst);
  Fee_Init();
  Fee_Qx_EndInit();
  NvM_Init();
  Can_Init(m.CanInitConfigPtr_cpst);
  CanIf_Init(m.CanIfInitConfigPtr_cpst);
  CanSM_Init(m.CanSMInitConfigPtr_cpst);
  CanTp_Init(m.CanTpInitConfigPtr_cpst);
  Lin_Init(m.LinInitConfigPtr_cpst);
  LinIf_Init(m.LinIfInitConfigPtr_cpst);
  LinTp_Init(m.LinTpInitConfigPtr_cpst);
  LinSM_Init(m.LinSMInitConfigPtr_cpst);
  Fr_Init(m.FrInitConfigPtr_cpst);
  FrIf_Init(m.FrIfInitConfigPtr_cpst);
  FrSM_Init(m.FrSMInitConfigPtr_cpst);
  FrTp_Init();
  Eth_Init(m.EthInitConfigPtr_cpst);
  CustRH850Lan8700EthTrcvCfg_Setup();
  EthTrcv_Init(m.EthTrcvInitConfigPtr_cpst);
  EthIf_Init(m.EthIfInitConfigPtr_cpst);
  EthSM_Init();
  TcpIp_Init(m.TcpIpInitConfigPtr_cpst);
  SoAd_Init(m.SoAdInitConfigPtr_cpst);
  DoIP_Init(m.DoIPInitConfigPtr_cpst);
  Dlt_Init(m.DltInitConfigPtr_cpst);
  FiM_Init(m.FiMInitConfigPtr_cpst);
  Dem_Init();
  Dcm_Init();
  CanNm_Init(m.CanNmInitConfigPtr_cpst);
  FrNm_Init(m.FrNmInitConfigPtr_cpst);
  Nm_Init();
  ComM_Init(m.ComMInitConfigPtr_cpst);
  PduR_Init(m.PduRInitConfigPtr_cpst);
  Com_Init(m.ComInitConfigPtr_cpst);
  LdCom_Init(m.LdComInitConfigPtr_cpst);
  // The end-to-end transformers have no configuration pointer of their own.
  E2EXf_Init(nullptr);
  Xcp_Init(m.XcpInitConfigPtr_cpst);
  J1939Rm_Init(m.J1939RmInitConfigPtr_cpst);
  J1939Nm_Init(m.J1939NmInitConfigPtr_cpst);
  J1939Dcm_Init(m.J1939DcmInitConfigPtr_cpst);
  J1939Tp_Init();
  IpduM_Init(m.IpduMInitConfigPtr_cpst);
  NvM_ReadAll();
  EcuM_User_NvM_PostReadAll();
  UdpNm_Init(m.UdpNmInitConfigPtr_cpst);
  Sd_Init(m.SdInitConfigPtr_cpst);
  kvo_QvdStartup_InitComstack();
  kvo_Ots_Init(m.kvo_OtsInitConfigPtr_cpst);
  WdgM_Init(m.WdgMInitConfigPtr_cpst);
  CanTSyn_Init(m.CanTSynInitConfigPtr_cpst);
  FrTSyn_Init(m.FrTSynInitConfigPtr_cpst);
  StbM_Init(m.StbMInitConfigPtr_cpst);
  kvo_timeSyn_startup_Setup();
  Sd_BswM_Stubs_start();
  Spi_Init(m.SpiInitConfigPtr_cpst);
}

}  // extern "C"
