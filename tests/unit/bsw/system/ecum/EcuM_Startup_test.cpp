// The start-up lists of this ECU run against the spy variants of every module
// they call: the recorded calls are the start-up in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Det.h"
#include "EcuM_Prv.h"
#include "Os.h"
#include "Rte_Main.h"
#include "vecu_Stub.h"
#include "woboVM.h"

namespace {
#define RECORD() VecuStubSpy_Record(__func__)
}  // namespace

extern "C" {
// Neighbours that are real modules in the process; recorded in the same log.
const Can_ConfigType Can_ConfigData = {};
void Can_Init(const Can_ConfigType*) { RECORD(); }
void Fls_Init(const Fls_ConfigType*) { RECORD(); }
void Det_Init(const Det_ConfigType*) { RECORD(); }
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) {
  RECORD();
  return E_OK;
}
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitCoreLocalStacks(void) {
  RECORD();
  return kvo_MultiStackTrace_Return_t{};
}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
boolean Os_StartOS(AppModeType) {
  RECORD();
  EcuM_StartupTwo();
  return FALSE;
}
boolean Os_Cbk_Idle(void) { return FALSE; }
void woboYield(uint32) {}
void Os_ShutdownOS(StatusType) { std::abort(); }
void SchM_Init(void) { RECORD(); }
void SchM_Deinit(void) { RECORD(); }

void EcuM_ErrorHook(uint16) { RECORD(); }
void EcuM_OnGoOffOne(void) {}
void EcuM_OnGoOffTwo(void) {}
void EcuM_AL_SwitchOff(void) {}
void EcuM_AL_Reset(EcuM_ResetType) {}
void EcuM_CheckValidation(EcuM_WakeupSourceType) {}
void EcuM_StartWakeupSources(EcuM_WakeupSourceType) {}
void EcuM_StopWakeupSources(EcuM_WakeupSourceType) {}
void EcuM_CheckWakeup(EcuM_WakeupSourceType) {}
}

TEST(EcuMStartupTest, TheListsRunInTheirOrderAndTheReadAllLoopWaitsForTheCallback) {
  NvM_Cfg_ReadAllPending = TRUE;  // as at start-up (the other case ends the read-all)
  VecuStubSpy_Clear();
  EcuM_Init();
  std::vector<std::string> log;
  for (uint32 i = 0; i < VecuStubSpy_Count(); ++i) {
    log.emplace_back(VecuStubSpy_At(i));
  }
  const std::vector<std::string> expected = {
      // list zero
      "kvo_QvdStartup_InitSystemTimer", "kvo_MultiStackTrace_InitCoreLocalStacks",
      "kvo_Runtime_PreOSInit", "kvo_QvdStartup_ActivatePeripherals", "CanTrcv_Init", "LinTrcv_Init",
      "FrTrcv_Init",
      // variant choice; the fingerprint matches, so no error hook
      "Dem_PreInit",
      // list one
      "Mcu_Init", "Port_Init", "Adc_Init", "Wdg_6_Wdta0_Init", "Det_Init", "Fls_Init", "Fee_Init",
      "Fee_Qx_EndInit", "NvM_Init", "Can_Init", "CanIf_Init", "CanSM_Init", "CanTp_Init", "Lin_Init",
      "LinIf_Init", "LinTp_Init", "LinSM_Init", "Fr_Init", "FrIf_Init", "FrSM_Init", "FrTp_Init",
      "Eth_Init", "CustRH850Lan8700EthTrcvCfg_Setup", "EthTrcv_Init", "EthIf_Init", "EthSM_Init",
      "TcpIp_Init", "SoAd_Init", "DoIP_Init", "Dlt_Init", "FiM_Init", "Dem_Init", "Dcm_Init",
      "CanNm_Init", "FrNm_Init", "Nm_Init", "ComM_Init", "PduR_Init", "Com_Init", "LdCom_Init", "E2EXf_Init",
      "Xcp_Init", "J1939Rm_Init", "J1939Nm_Init", "J1939Dcm_Init", "J1939Tp_Init", "IpduM_Init",
      "NvM_ReadAll",
      // the read-all wait: the stub ends the job in its third main function
      "NvM_MainFunction", "MemIf_Qx_MainFunction", "NvM_MainFunction", "MemIf_Qx_MainFunction",
      "NvM_MainFunction", "Nvm_TestMultiBlockCallback", "MemIf_Qx_MainFunction",
      // the Dem checks what the read-all gave it
      "Dem_ReadAllFinished",
      "UdpNm_Init", "Sd_Init", "kvo_QvdStartup_InitComstack", "kvo_Ots_Init", "WdgM_Init",
      "CanTSyn_Init", "FrTSyn_Init", "StbM_Init", "kvo_timeSyn_startup_Setup", "Sd_BswM_Stubs_start",
      "Spi_Init",
      // wake-up from the reset reason, OS start, phase two
      "Mcu_GetResetReason", "Os_StartOS", "SchM_Init", "BswM_Init"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(NvM_Cfg_ReadAllPending, FALSE);
  EXPECT_EQ(EcuM_Prv_dataValidatedWakeupEvents_u32, 0x02u);
  EXPECT_EQ(EcuM_Prv_flgIsModuleInitialised_b, TRUE);
  EXPECT_EQ(EcuM_Prv_dataPresentPhase_u8, ECUM_PRV_PHASE_STARTUP_TWO);
}

TEST(EcuMStartupTest, ReadAllWaitCallsBothMainFunctionsAtLeastOnce) {
  NvM_Cfg_ReadAllPending = FALSE;
  VecuStubSpy_Clear();
  EcuM_User_NvM_PostReadAll();
  ASSERT_EQ(VecuStubSpy_Count(), 3u);
  EXPECT_STREQ(VecuStubSpy_At(0), "NvM_MainFunction");
  EXPECT_STREQ(VecuStubSpy_At(1), "MemIf_Qx_MainFunction");
  EXPECT_STREQ(VecuStubSpy_At(2), "Dem_ReadAllFinished");
}
