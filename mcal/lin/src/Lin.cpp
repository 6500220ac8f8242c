// The LIN driver. Only the initialisation does work: it obtains one virtual
// controller per configured channel and configures it. The frame, sleep and
// wake-up services answer fixed results: no LIN frame is ever put on a bus,
// and every status query answers LIN_NOT_OK.
#include "Det.h"
#include "Lin_Hw.h"

namespace {

// Entries 0 to 15 match the hardware ids; entry 16 is the name for any id out of range.
const char* const kNames[17] = {"VirtualLin0",  "VirtualLin1",  "VirtualLin2",  "VirtualLin3",  "VirtualLin4",
                                "VirtualLin5",  "VirtualLin6",  "VirtualLin7",  "VirtualLin8",  "VirtualLin9",
                                "VirtualLin10", "VirtualLin11", "VirtualLin12", "VirtualLin13", "VirtualLin14",
                                "VirtualLin15", "?"};

Lin_Virtual_HwProvider g_provider;

// Null until the first accepted Lin_Init; Lin_Get_Controller_Index falls back to Lin_ConfigData
// until then.
const Lin_ConfigType* Lin_CurrentConfigData = nullptr;
// Indexed by configuration row, not by CtrlId or HwId. Entries are kept across repeated Lin_Init
// calls.
Lin_Hw* Lin_ChannelHw[Lin_Virtual_Driver::kControllers] = {};

void Lin_ReportDetError(uint8 instanceId, uint8 apiId, uint8 errorId) {
  (void)Det_ReportError(LIN_MODULE_ID, instanceId, apiId, errorId);
}

// Accepts null or the address of Lin_ConfigData. The test compares addresses, so a copy with equal
// contents is refused and nothing is changed.
void Lin_Init_helper(const Lin_ConfigType* configPtr) {
  if (configPtr != nullptr && configPtr != &Lin_ConfigData) {
    Lin_ReportDetError(0u, 0u, LIN_E_INVALID_POINTER);
    return;
  }
  Lin_CurrentConfigData = &Lin_ConfigData;
  // Lin_ChannelHw has 16 slots, so with 20 configured rows only rows 0 to 15 are set up.
  const uint32 count = Lin_ConfigData.ControllerCount < Lin_Virtual_Driver::kControllers
                           ? Lin_ConfigData.ControllerCount
                           : Lin_Virtual_Driver::kControllers;
  for (uint32 i = 0; i < count; ++i) {
    const Lin_ControllerConfigType& row = Lin_ConfigData.Controllers[i];
    // Hardware from an earlier call is reused rather than allocated again; a row that got none is
    // tried again.
    if (Lin_ChannelHw[i] == nullptr) {
      Lin_ChannelHw[i] = Lin_GetHw(Lin_Callback, static_cast<int>(i), row.ProviderId, row.HwId,
                                   row.FallbackProviderId, row.FallbackHwId);
    }
    // A controller that no provider delivers stays unconfigured; the others
    // are still set up.
    if (Lin_ChannelHw[i] == nullptr) continue;
    // A controller accepts configuration once. On a second Lin_Init the first row with hardware
    // therefore answers FALSE, the error is reported and the later rows are not visited. Two rows
    // that resolve to the same virtual controller end the loop the same way at the second one.
    if (Lin_ChannelHw[i]->Configure(&row) == FALSE) {
      Lin_ReportDetError(0u, 0u, LIN_E_STATE_TRANSITION);
      return;
    }
  }
}

}  // namespace

// Constant-initialised: set before any static constructor runs.
Lin_HwProvider* Lin_Virtual_HwProviderPtr = &g_provider;
Lin_HwProvider* const* const Lin_HwProviders[1] = {&Lin_Virtual_HwProviderPtr};
Lin_Virtual_Driver Lin_Virtual;

// The four ids are all uint32, so swapping a provider id with a hardware id still compiles; keep
// the order in step with the call in Lin_Init_helper.
Lin_Hw* Lin_GetHw(Lin_Hwp_UpCall UpCall, int Context, uint32 ProviderID, uint32 HwId, uint32 FallbackProviderID,
                  uint32 FallbackHwId) {
  return Mcal_GetHw(Lin_HwProviders, ProviderID, HwId, FallbackProviderID, FallbackHwId, UpCall, Context);
}

// The bound is the table size, not ControllerCount; a slot without a configured row simply holds
// null.
Lin_Hw* Lin_ChannelHwAt(uint32 index) {
  return index < Lin_Virtual_Driver::kControllers ? Lin_ChannelHw[index] : nullptr;
}

// ---- Virtual controllers --------------------------------------------------------

bool Lin_Virtual_Driver::IsControllerPresent(uint32 hwId) {
  // The first question starts the object (it has no worker to run).
  m_Started = true;
  return hwId < kControllers;
}

// Registering an id again replaces its name and up-call but leaves its configuration and state
// alone. An id of 16 or more is ignored.
void Lin_Virtual_Driver::AddController(uint32 hwId, const char* name, Lin_Hwp_UpCall upCall, uint32 context) {
  if (hwId >= kControllers) return;
  m_Ctrl[hwId].m_CtrlName = name;
  m_Ctrl[hwId].m_UpCall = upCall;
  m_Ctrl[hwId].m_UpCallContext = context;
}

boolean Lin_Virtual_Driver::ConfigureController(uint32 hwId, const Lin_ControllerConfigType* config) {
  if (!m_Started || hwId >= kControllers || config == nullptr) return FALSE;
  // The copy is taken before the state check, so a repeated call replaces the stored configuration
  // even though it answers FALSE.
  m_ConfigCopy[hwId] = *config;
  m_Ctrl[hwId].m_ConfigPtr = &m_ConfigCopy[hwId];
  if (m_Ctrl[hwId].m_CtrlState == LIN_INIT) return FALSE;
  m_Ctrl[hwId].m_CtrlState = LIN_INIT;
  return TRUE;
}

// TRUE as soon as the controller is configured; no bus activity is involved.
boolean Lin_Virtual_Driver::HasWokenUp(uint32 hwId) {
  return m_Started && hwId < kControllers && m_Ctrl[hwId].m_CtrlState == LIN_INIT ? TRUE : FALSE;
}

Lin_VirtualHw::Lin_VirtualHw(Lin_Hwp_UpCall upCall, int context, uint32 hwId) : Lin_Hw(upCall, context) {
  m_HwId = hwId;
  // Id 3 gives "VirtualLin3"; id 20 is mapped to entry 16, "?", and AddController then ignores it.
  m_Name = kNames[hwId < Lin_Virtual_Driver::kControllers ? hwId : Lin_Virtual_Driver::kControllers];
  Lin_Virtual.AddController(hwId, m_Name, upCall, static_cast<uint32>(context));
}

boolean Lin_VirtualHw::Configure(const Lin_ControllerConfigType* config) {
  return Lin_Virtual.ConfigureController(m_HwId, config);
}

boolean Lin_VirtualHw::HasWokenUp() { return Lin_Virtual.HasWokenUp(m_HwId); }

Lin_Hw* Lin_Virtual_HwProvider::GetHardware(Lin_Hwp_UpCall UpCall, int Context, uint32 HwId) {
  // Besides refusing ids above 15, this call starts Lin_Virtual, which ConfigureController
  // requires later.
  if (!Lin_Virtual.IsControllerPresent(HwId)) return nullptr;
  return new Lin_VirtualHw(UpCall, Context, HwId);
}

// ---- Services ---------------------------------------------------------------------

extern "C" {

void Lin_Init(const Lin_ConfigType* ConfigPtr) { Lin_Init_helper(ConfigPtr); }

// The arguments are not read, so a null PduInfoPtr or an unconfigured channel also gets E_OK.
Std_ReturnType Lin_SendFrame(uint8 Channel, Lin_PduType* PduInfoPtr) {
  (void)Channel;
  (void)PduInfoPtr;
  return E_OK;
}

Std_ReturnType Lin_GoToSleep(uint8 Channel) {
  (void)Channel;
  return E_OK;
}

Std_ReturnType Lin_GoToSleepInternal(uint8 Channel) {
  (void)Channel;
  return E_OK;
}

Std_ReturnType Lin_Wakeup(uint8 Channel) {
  (void)Channel;
  return E_OK;
}

Std_ReturnType Lin_CheckWakeup(uint8 Channel) {
  (void)Channel;
  return E_OK;
}

// Nothing is written through Lin_SduPtr, so the caller's pointer keeps its earlier value.
Lin_StatusType Lin_GetStatus(uint8 Channel, uint8** Lin_SduPtr) {
  (void)Channel;
  (void)Lin_SduPtr;
  return LIN_NOT_OK;
}

// The caller's structure is left as it was.
void Lin_GetVersionInfo(Std_VersionInfoType* versioninfo) { (void)versioninfo; }

// The result is a row number: with CtrlIds 3 and 5 configured in that order, 5 gives 1. The first
// match wins if a CtrlId occurs twice. ControllerCount is not limited to 16 here, so a result of
// 16 or more has no hardware slot.
uint16 Lin_Get_Controller_Index(uint8 ctrlId) {
  const Lin_ConfigType* cfg = Lin_CurrentConfigData != nullptr ? Lin_CurrentConfigData : &Lin_ConfigData;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (cfg->Controllers[i].CtrlId == static_cast<int>(ctrlId)) return static_cast<uint16>(i);
  }
  return 0xFFFFu;
}

void Lin_Callback(int context) { (void)context; }

}  // extern "C"
