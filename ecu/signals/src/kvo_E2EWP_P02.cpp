// Profile 2 records of the layer's protected data elements. Every element
// protects eight bytes at the start of its area (CRC byte, counter byte, six
// data bytes) and uses the data ids base + counter of docs/config-notes.md.
// The states are zero at start; nothing initialises them.
#include "kvo_E2EWP_P02.h"

namespace {

constexpr uint16 kDataLengthBits = 64u;
constexpr uint8 kMaxDeltaCounterInit = 15u;
constexpr uint8 kMaxNoNewOrRepeatedData = 15u;
constexpr uint8 kSyncCounterInit = 0u;
constexpr uint16 kOffsetBits = 0u;

constexpr E2E_P02ConfigType MakeConfig(uint8 dataIdBase) {
  E2E_P02ConfigType cfg{};
  cfg.DataLength = kDataLengthBits;
  for (uint8 counter = 0u; counter < 16u; ++counter) {
    cfg.DataIDList[counter] = static_cast<uint8>(dataIdBase + counter);
  }
  cfg.MaxDeltaCounterInit = kMaxDeltaCounterInit;
  cfg.MaxNoNewOrRepeatedData = kMaxNoNewOrRepeatedData;
  cfg.SyncCounterInit = kSyncCounterInit;
  cfg.Offset = kOffsetBits;
  return cfg;
}

}  // namespace

extern "C" {

const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg01 = MakeConfig(0x30u);
const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg12 = MakeConfig(0x40u);
const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg14_Msg14SigGroup01 = MakeConfig(0x50u);
const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg52_Msg52SigGroup01 = MakeConfig(0x60u);
const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg54 = MakeConfig(0x70u);
const E2E_P02ConfigType kvo_E2EWP_Config_Cfg_Msg69_Msg69SigGroup01 = MakeConfig(0x80u);

const uint16 kvo_E2EWP_DataOffset_Cfg_Msg14_Msg14SigGroup01 = 0u;
const uint16 kvo_E2EWP_DataOffset_Cfg_Msg52_Msg52SigGroup01 = 0u;
const uint16 kvo_E2EWP_DataOffset_Cfg_Msg69_Msg69SigGroup01 = 0u;

E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg01;
E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg12;
E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01;
E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg52_Msg52SigGroup01;
E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg54;
E2E_P02CheckStateType kvo_E2EWP_CheckState_Cfg_Msg69_Msg69SigGroup01;

E2E_P02ProtectStateType kvo_E2EWP_ProtectState_Cfg_Msg01;
E2E_P02ProtectStateType kvo_E2EWP_ProtectState_Cfg_Msg52_Msg52SigGroup01;
E2E_P02ProtectStateType kvo_E2EWP_ProtectState_Cfg_Msg54;
E2E_P02ProtectStateType kvo_E2EWP_ProtectState_Cfg_Msg69_Msg69SigGroup01;

}  // extern "C"
