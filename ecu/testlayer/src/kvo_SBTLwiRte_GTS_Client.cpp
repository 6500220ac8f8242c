// The global-time slave test client (client id 19 of the test engine) and
// its cyclic runnable: a request reads the current time of the synchronised
// time base with the count of 10 ms passes the runnable has made, so a tool
// can relate the two.
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_BusClients.h"
#include "StbM.h"
#include "TestLayer.h"
#include "vecu_ByteOrder.h"

extern "C" {
uint8 Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Client_Status = 1u;
uint32 Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter = 1u;
}

namespace {

// r1..r4 nanoseconds, r5..r8 seconds, r9..r12 the pass counter, r13 the
// first user byte; `r` is response byte 1 on.
bool Serve(uint8 sub, const uint8* p, uint8* r) {
  if (sub != 0u || p[0] != 0u) return false;
  StbM_TimeStampType time = {};
  StbM_UserDataType user = {};
  if (StbM_GetCurrentTime(SBTLWIRTE_GTS_TIME_BASE, &time, &user) != E_OK) return false;
  vecu::WriteLe32(&r[0], time.nanoseconds);
  vecu::WriteLe32(&r[4], time.seconds);
  vecu::WriteLe32(&r[8], Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter);
  r[12] = user.userByte0;
  return true;
}

}  // namespace

extern "C" {

void RE_kvo_SBTLwiRte_GTS_Slave_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_GTS_Slave_Client_PP_GTS_Slave_Client_Resp_User_Resp, Serve);
}

void RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task(void) {
  ++Rte_Irv_kvo_SBTLwiRte_GTS_Slave_Client_EIRV_GTS_Slave_Test_Counter;
}

}  // extern "C"
