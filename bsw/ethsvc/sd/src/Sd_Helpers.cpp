// Phase timers, random delays and big-endian field access.
#include "Sd_Prv.h"
#include "TcpIp.h"
#include "vecu_ByteOrder.h"

extern "C" {

// Counts service discovery delays in caller-owned timer records, draws random delays, and reads,
// writes, copies and compares address and message fields. A timer is initialised with its step
// width, started with a compare value, then advanced by ticks until its expired flag is set.
void Sd_HelpersTimerInit(Sd_TmrType_tst* Tmr_pst, uint32 TmrStepWidth_u32) {
  Tmr_pst->TmrCounter_u32 = 0u;
  Tmr_pst->TmrCompareValue_u32 = 0u;
  Tmr_pst->TmrStepWidth_u32 = TmrStepWidth_u32;
  Tmr_pst->TmrExpired = FALSE;
  Tmr_pst->TmrState_en = SD_TIMER_STOPPED_E;
}

// The counter starts one step in, so the first tick already completes a step: width 5 and compare
// value 20 expire on the fourth tick.
void Sd_HelpersTimerStart(Sd_TmrType_tst* Tmr_pst, uint32 TmrCompareValue_u32) {
  Tmr_pst->TmrCounter_u32 = Tmr_pst->TmrStepWidth_u32;
  Tmr_pst->TmrCompareValue_u32 = TmrCompareValue_u32;
  Tmr_pst->TmrExpired = FALSE;
  Tmr_pst->TmrState_en = SD_TIMER_STARTED_E;
}

void Sd_HelpersInitialDelayStart(Sd_TmrType_tst* Tmr_pst, Sd_InitReqRespTmr_tst* Cell_pst, uint32 Min_u32,
                                 uint32 Max_u32, boolean* Drawn_pb) {
  // Zero marks a cell without a delay; later starts with the same cell reuse the drawn value.
  // Drawn_pb is never cleared here, so the caller must preset it.
  if (Cell_pst->InitTmr_u32 == 0u) {
    Cell_pst->InitTmr_u32 = Sd_GetRandomValue(Min_u32, Max_u32);
    *Drawn_pb = TRUE;
  }
  Sd_HelpersTimerStart(Tmr_pst, Cell_pst->InitTmr_u32);
}

// Leaves TmrExpired as it was; only init or start clears it.
void Sd_HelpersTimerStop(Sd_TmrType_tst* Tmr_pst) { Tmr_pst->TmrState_en = SD_TIMER_STOPPED_E; }

void Sd_HelpersTimerTick(Sd_TmrType_tst* Tmr_pst) {
  if (Tmr_pst->TmrState_en != SD_TIMER_STARTED_E) return;
  if (Tmr_pst->TmrCounter_u32 < Tmr_pst->TmrCompareValue_u32) {
    Tmr_pst->TmrCounter_u32 += Tmr_pst->TmrStepWidth_u32;
  } else {
    Tmr_pst->TmrExpired = TRUE;
  }
}

boolean Sd_HelpersOfferTimerState(const Sd_TmrType_tst* Tmr_pcst) {
  // True strictly past half the compare value: for 20, a counter of 10 fails and 15 passes. The
  // 64-bit product cannot wrap.
  return (static_cast<uint64>(Tmr_pcst->TmrCounter_u32) * 2u > Tmr_pcst->TmrCompareValue_u32) ? TRUE : FALSE;
}

uint32 Sd_GetRandomValue(uint32 min_u32, uint32 max_u32) {
  if (min_u32 >= max_u32) return min_u32;
  // Both bounds are inclusive, so 10 to 12 gives span 3. In 32 bits the full range would wrap to
  // zero and break the modulo.
  const uint64 span = static_cast<uint64>(max_u32) - min_u32 + 1u;
  return min_u32 + static_cast<uint32>(static_cast<uint64>(TcpIp_RandNumXor64()) % span);
}

uint32 Sd_ReadU32(const uint8* Buf_pcu8) { return vecu::ReadBe32(Buf_pcu8); }

uint16 Sd_ReadU16(const uint8* Buf_pcu8) { return vecu::ReadBe16(Buf_pcu8); }

void Sd_WriteU16(uint8* Buf_pu8, uint16 Value_u16) {
  if (Buf_pu8 == nullptr) return;
  vecu::WriteBe16(Buf_pu8, Value_u16);
}

void Sd_WriteU32(uint8* Buf_pu8, uint32 Value_u32) {
  if (Buf_pu8 == nullptr) return;
  vecu::WriteBe32(Buf_pu8, Value_u32);
}

void Sd_MemCopy(const uint8* Source, uint8* Dest, PduLengthType Length) {
  if (Source == nullptr || Dest == nullptr) return;
  // Copies upwards, so Dest must not overlap Source at a higher address.
  for (PduLengthType i = 0u; i < Length; ++i) Dest[i] = Source[i];
}

}  // extern "C"

void Sd_EntryIdle(Sd_EntryTypAdr_tst* e) {
  e->inUse_u8 = SD_REC_IDLE;
  e->ReceivedEntryType_u8 = SD_NO_CODE;
  e->SendEntryType_u8 = SD_NO_CODE;
  e->TcpIpRemoteAddr_st = {TCPIP_AF_INET, {0u}, 0u};
  e->TTLCounter_u32 = 0u;
  e->nrCycDlydMultiCastResp_u32 = 0u;
  e->ReservedBits_u16 = 0u;
  e->UniMulticast_en = SD_MULTICAST;
}

boolean Sd_SameAddr(const TcpIp_SockAddrInetType* a, const TcpIp_SockAddrInetType* b) {
  return (a->domain == b->domain && a->addr[0] == b->addr[0] && a->port == b->port) ? TRUE : FALSE;
}

boolean Sd_SameEndpoint(const Sd_Ipv4EndpointOptionType_tst* a, const Sd_Ipv4EndpointOptionType_tst* b) {
  // The protocol counts too: equal address and port over UDP and TCP are different endpoints.
  return (a->Ipv4Address_u32 == b->Ipv4Address_u32 && a->L4Protocol_u8 == b->L4Protocol_u8 &&
          a->PortNumber_u16 == b->PortNumber_u16)
             ? TRUE
             : FALSE;
}
