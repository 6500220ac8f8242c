// The mode-management test clients of the test engine: BswM (client 6) with
// its four mode-entry runnables of the CAN 0 switch port, ComM (client 1)
// and EcuM (client 9).
//
// Each request runnable reads pocket bytes 0 to 8 only and writes only its
// 16-byte response: byte 0 the error flag (the client status), bytes 1 to 7
// the data of the sub-command.
#include "ComM.h"
#include "EcuM.h"
#include "Rte_ClientServer.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_Clients.h"
#include "TestLayer.h"

extern "C" {
// The four traces hold the latest mode entry of the CAN 0 switch port. The mode-entry runnables at
// the end of the file set them, and BswM sub-commands 1, 2, 10 and 11 read them. 0xFF stands for
// "no entry to report", so it must stay different from the entry values 0 and 2.
uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_FULL_COMMUNICATION = 0xFFu;
uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_NO_COMMUNICATION = 0xFFu;
uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_PNC_FULL_COMMUNICATION = 0xFFu;
uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_PNC_NO_COMMUNICATION = 0xFFu;
// The three client statuses start at 1, the error value, so a client that has not yet been asked
// does not look successful.
uint8 Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_ComM_Client_EIRV_ComM_Client_Status = 1u;
uint8 Rte_Irv_kvo_SBTLwiRte_EcuM_Client_EIRV_EcuM_Client_Status = 1u;
}

// The suffix is pasted after COMM_, so PNC_NO_COMMUNICATION selects the PNC trace and
// NO_COMMUNICATION the plain one.
#define BSWM_IRV(name) Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_CAN_0_COMM_##name

namespace {

constexpr uint8 kNoEntry = 0xFFu;

// Reads a mode-entry trace and marks it read.
uint8 Take(uint8& trace) {
  // The value is saved before the trace is overwritten. A second read without a new mode entry in
  // between gives 0xFF.
  const uint8 value = trace;
  trace = kNoEntry;
  return value;
}

// p[0] is pocket byte 1 and r[0] response byte 1; the return value is true on success. After an
// entry into no communication, sub-command 2 with p[0] = 1 answers 0 the first time and 0xFF the
// next.
bool ServeBswM(uint8 sub, const uint8* p, uint8* r) {
  switch (sub) {
    case 1u:
      if (p[0] == 1u) {
        r[0] = Take(BSWM_IRV(FULL_COMMUNICATION));
        return true;
      }
      // Parameter 2 fails and keeps the trace. Values other than 1 and 2 fail as well but discard
      // the entry, so a later read gives 0xFF until the mode is entered again.
      if (p[0] != 2u) {
        BSWM_IRV(FULL_COMMUNICATION) = kNoEntry;
      }
      return false;
    case 2u:
      if (p[0] == 1u) {
        r[0] = Take(BSWM_IRV(NO_COMMUNICATION));
        return true;
      }
      return false;
    case 3u:
      if (p[0] == 1u || p[0] == 2u) {
        (void)Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Can_CommunicationAllowed_AllowCommunication(p[1]);
        // Success here means that the request was written to the port. The write's result is
        // dropped, and whether BswM acted on it has to be seen from the mode traces.
        return true;
      }
      return false;
    case 5u:
      if (p[0] == 1u) {
        (void)Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_DIS_DeadlineMonitoring(p[1]);
        return true;
      }
      return false;
    case 6u:
      if (p[0] == 1u) {
        (void)Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_DeadlineMonitoring_EN_DeadlineMonitoring(p[1]);
        return true;
      }
      return false;
    case 7u:
      (void)Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_TriggerEcuMShutdown_TriggerEcuMShutdown(p[0]);
      // This sub-command has no selector: p[0] itself is the value written, so it cannot fail on
      // its parameters.
      return true;
    case 10u:
      // Sub-commands 10 and 11 leave the trace in place, so repeated reads give the same value
      // until a PNC mode entry changes it.
      r[0] = BSWM_IRV(PNC_NO_COMMUNICATION);
      return true;
    case 11u:
      r[0] = BSWM_IRV(PNC_FULL_COMMUNICATION);
      return true;
    default:
      return false;
  }
}

// The ComM users that pocket byte 1 selects; sub-commands 2 and 3 take the
// first seven rows only.
struct ComMUser {
  uint8 selector;
  ComM_UserHandleType user;
  // False for selectors 13 and 14, which sub-commands 2 and 3 therefore refuse; sub-commands 1 and
  // 4 accept them.
  bool servesMaxAndRequested;
};
// The selector is the tool's number and not the ComM handle: selector 3 means user 15, selector 15
// means user 16. Rows are found by value, so gaps in the numbering are harmless.
constexpr ComMUser kComMUsers[] = {
    {0u, 13u, true}, {1u, 0u, true},   {2u, 6u, true},   {3u, 15u, true},  {4u, 2u, true},
    {5u, 7u, true},  {11u, 11u, true}, {15u, 16u, true}, {13u, 1u, false}, {14u, 3u, false},
};

const ComMUser* FindUser(uint8 selector) {
  for (const ComMUser& u : kComMUsers) {
    if (u.selector == selector) {
      return &u;
    }
  }
  return nullptr;
}

using LimitFn = Std_ReturnType (*)(boolean);
struct ComMLimit {
  uint8 selector;
  LimitFn limit;
};
// Selectors 1 and 2 limit CAN 0 and CAN 1 for user 0, selectors 4 and 5 the same channels for user
// 1. Others, such as 3, are refused by sub-command 5.
constexpr ComMLimit kChannelLimits[] = {
    {1u, Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_0_User_0_LimitChannelToNoComMode},
    {2u, Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_1_User_0_LimitChannelToNoComMode},
    {4u, Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_0_User_1_LimitChannelToNoComMode},
    {5u, Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ChannelLimitation_CAN_1_User_1_LimitChannelToNoComMode},
};

// The RTE's current mode of a ComM user's mode port, or null.
const uint8* UserModePort(uint8 selector) {
  // A pointer is returned so that "no mode port" stays distinct from a current mode of 0.
  // Selectors 0, 3, 11 and 15 are known to FindUser but have no port here.
  switch (selector) {
    case 1u:
      return &Rte_ModeCurrent_15;
    case 2u:
      return &Rte_ModeCurrent_21;
    case 4u:
      return &Rte_ModeCurrent_17;
    case 5u:
      return &Rte_ModeCurrent_22;
    case 13u:
      return &Rte_ModeCurrent_16;
    case 14u:
      return &Rte_ModeCurrent_18;
    default:
      return nullptr;
  }
}

bool ServeComM(uint8 sub, const uint8* p, uint8* r) {
  switch (sub) {
    case 1u:
    case 2u:
    case 3u:
    case 4u: {
      const ComMUser* u = FindUser(p[0]);
      if (u == nullptr || ((sub == 2u || sub == 3u) && !u->servesMaxAndRequested)) {
        return false;
      }
      ComM_ModeType mode = 0u;
      Std_ReturnType result = E_NOT_OK;
      if (sub == 1u) {
        result = ComM_GetCurrentComMode(u->user, &mode);
      } else if (sub == 2u) {
        result = ComM_GetMaxComMode(u->user, &mode);
      } else if (sub == 3u) {
        result = ComM_GetRequestedComMode(u->user, &mode);
      } else {
        // A mode request has no data to return, so it leaves before the response byte is written.
        return ComM_RequestComMode(u->user, p[1]) == E_OK;
      }
      // The mode is stored even when the ComM call failed; the returned status tells whether it
      // counts.
      r[0] = mode;
      return result == E_OK;
    }
    case 5u:
      for (const ComMLimit& l : kChannelLimits) {
        if (l.selector == p[0]) {
          return l.limit(p[1]) == E_OK;
        }
      }
      return false;
    case 6u:
      return Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(p[0]) ==
             E_OK;
    case 7u: {
      const uint8* current = UserModePort(p[0]);
      if (current == nullptr) {
        return false;
      }
      // The current mode is reported whether or not it matches. With p = {13, 2} and a current
      // mode of 0, the response holds 0 and the status is an error, so the tool sees what it got
      // instead.
      r[0] = *current;
      return *current == p[1];
    }
    default:
      return false;
  }
}

bool ServeEcuM(uint8 sub, const uint8* p, uint8* r) {
  switch (sub) {
    case 1u: {
      EcuM_BootTargetType target = 0u;
      const Std_ReturnType result = EcuM_GetBootTarget(&target);
      // The getters of this client store their value before the result is judged, so response byte
      // 1 is written on failure too, then with 0 unless EcuM changed the local.
      r[0] = target;
      return result == E_OK;
    }
    case 2u:
      return EcuM_SelectBootTarget(p[0]) == E_OK;
    case 3u:
    case 5u: {
      EcuM_ShutdownTargetType target = 0u;
      EcuM_ShutdownModeType mode = r[1];  // read, not returned
      const Std_ReturnType result = EcuM_GetShutdownTarget(&target, &mode);
      r[0] = target;
      return result == E_OK;
    }
    case 4u:
      return EcuM_SelectShutdownTarget(p[0], p[1]) == E_OK;
    case 6u: {
      EcuM_ShutdownCauseType cause = 0u;
      const Std_ReturnType result = EcuM_GetShutdownCause(&cause);
      r[0] = cause;
      return result == E_OK;
    }
    case 7u:
      return EcuM_SelectShutdownCause(p[0]) == E_OK;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

// The three request runnables differ in the status, response port and handler they pass on; a new
// sub-command belongs in the handler.
void RE_kvo_SBTLwiRte_BswM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_BswM_Client_EIRV_BswM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_BswM_Client_PP_BswM_Client_Resp_User_Resp, ServeBswM);
}

void RE_kvo_SBTLwiRte_ComM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_ComM_Client_EIRV_ComM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_ComM_Client_PP_ComM_Client_Resp_User_Resp, ServeComM);
}

void RE_kvo_SBTLwiRte_EcuM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_EcuM_Client_EIRV_EcuM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_EcuM_Client_PP_EcuM_Client_User_Resp_User_Resp, ServeEcuM);
}

// Mode-entry runnables of the CAN 0 switch port, run by the mode-switch task.
void RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION(void) { BSWM_IRV(FULL_COMMUNICATION) = 2u; }
// The plain traces are independent: entering one mode does not clear the other. After full and
// then no communication, sub-command 1 still reads 2 and sub-command 2 reads 0.
void RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION(void) { BSWM_IRV(NO_COMMUNICATION) = 0u; }
void RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION(void) {
  BSWM_IRV(PNC_NO_COMMUNICATION) = 0u;
  // The PNC traces exclude each other, because their reads do not clear them; without this reset
  // both modes would appear entered.
  BSWM_IRV(PNC_FULL_COMMUNICATION) = kNoEntry;
}
void RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION(void) {
  BSWM_IRV(PNC_FULL_COMMUNICATION) = 2u;
  BSWM_IRV(PNC_NO_COMMUNICATION) = kNoEntry;
}

}  // extern "C"
