// The CAN test client (client id 2 of the test engine): drives the CAN
// signal path of Com from the application side, and the checksum callouts
// and notification runnables Com reaches through the RTE.
//
// The request runnable reads pocket bytes 0 to 8 only and writes only its
// 16-byte response; multi-byte values travel most significant byte first.
#include "Rte_ClientServer.h"
#include "Rte_ComSenders.h"
#include "Rte_Data.h"
#include "Rte_Irv.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "vecu_ByteOrder.h"

extern "C" {

// Flags and markers (0 at start), the client status (1 at start) and the
// copies of the initial-value signals. The time-base group copy
// Tx_TimeBase_SG_0 is a record variable the RTE keeps.
#define CAN_CLIENT_FLAGS(X)                      \
  X(Checksum)                                    \
  X(DM_Notif)                                    \
  X(Tx_PDU_Timeout)                              \
  X(Tx_PDU_Timeout_SG_0)                         \
  X(Tx_PDU_Timeout_SG_1)                         \
  X(Tx_PDU_Timeout_SG_2)                         \
  X(Tx_PDU_Timeout_SG_3)                         \
  X(Tx_PDU_Timeout_SG_4)                         \
  X(Tx_TimeBase_Sig_Cbk)                         \
  X(Tx_TimeBase_SG_Cbk)                          \
  X(Tx_BusIndependent_Sig_0_Direct_Cbk)          \
  X(Tx_BusIndependent_Sig_0_TxNotification_Cbk)  \
  X(Tx_BusIndependent_Sig_1_TxNotification_Cbk)  \
  X(Tx_BusIndependent_SG_0_Direct_Cbk)           \
  X(Tx_BusIndependent_SG_0_TMS_periodic_Cbk)     \
  X(Tx_BusIndependent_SG_0_TxNotification_Cbk)

// Each name in CAN_CLIENT_FLAGS becomes a uint8 variable with the client's prefix, starting at 0.
// A flag used through CAN_IRV or CAN_CLIENT_NOTIFY needs its entry in that list, or a definition
// of its own like the status.
#define CAN_CLIENT_DEFINE_FLAG(name) uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_##name = 0u;
CAN_CLIENT_FLAGS(CAN_CLIENT_DEFINE_FLAG)
#undef CAN_CLIENT_DEFINE_FLAG

uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Status = 1u;
// Set back to 0 by kSubReadTimeBaseSig after the received signal has been answered.
uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_TimeBase_Sig_0 = 0u;
// The Rx_Init_Sig copies are 0 until their sub-command is first served and then keep the value
// last fetched. Each has the type of its signal, so signed and floating-point values are compared
// without conversion.
uint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_0;
uint16 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_1;
uint32 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_2;
sint8 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_3;
sint16 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_4;
sint32 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_5;
boolean Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_6;
float32 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_7;
float64 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_8;
// Wider than what is answered: kSubInitSigU8N returns just the low 16 bits.
uint32 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Rx_Init_Sig_9;

// The last I-PDU handed to a checksum callout.
uint8 guc_ReceiveData[8];

}  // extern "C"

// Pastes the prefix onto the name and yields the variable itself, so it can be read, assigned or
// have its address taken. A misspelt name fails to compile.
#define CAN_IRV(name) Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_##name

namespace {

// Carried in p[0] by the invalidate and time-base sub-commands: kSet asks for a real value to be
// written or expected, kInvalid for the invalidated state. The sub-commands that check for the
// pair reject any other byte.
constexpr uint8 kSet = 0x14u;
constexpr uint8 kInvalid = 0x15u;
// Answered in r[0] when a received initial value equals the expected constant; 0 stands for a
// mismatch.
constexpr uint8 kHit = 0xABu;

// Writes p[1] to p[7] to Sig_1 to Sig_7 and p[0] to Sig_0 last. A failure does not stop the
// sequence: all eight writes are attempted.
Std_ReturnType writeSignals(const uint8* p) {
  Std_ReturnType worst = E_OK;
  // Keeps the latest failing code, not the highest. That is enough, since the return value depends
  // only on whether it differs from E_OK.
  auto note = [&worst](Std_ReturnType r) { worst = (r != E_OK) ? r : worst; };
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_1_CanData(p[1]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_2_CanData(p[2]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_3_CanData(p[3]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_4_CanData(p[4]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_5_CanData(p[5]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_6_CanData(p[6]));
  note(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_7_CanData(p[7]));
  // Kept apart from the others because kSubWriteSignals judges by this write alone. If just Sig_3
  // fails the function returns 2, which kSubWriteSignals accepts and kSubWriteSignalsAll rejects;
  // if Sig_0 fails it returns 3 and both reject it.
  const Std_ReturnType sig0 = Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Sig_0_CanData(p[0]);
  note(sig0);
  // Bit 0: the Sig_0 write failed; bit 1: any of the eight failed.
  return static_cast<Std_ReturnType>(((sig0 != E_OK) ? 1u : 0u) | ((worst != E_OK) ? 2u : 0u));
}

// A bus-independent write: r1 = its result; on success r2 = the flag its
// notification sets, when one is named.
bool busIndependent(Std_ReturnType result, uint8* r, const uint8* flag) {
  // The write has already run by the time this body starts, as it is evaluated for the argument.
  // The flag is passed by pointer and read here, so a notification that came during the write is
  // seen.
  r[0] = result;
  // On a failed write, or for a port without a flag, r[1] is left as it was. serve does not reset
  // these flags, so a 1 can also stem from an earlier write.
  if (result == E_OK && flag != nullptr) {
    r[1] = (*flag != 0u) ? 1u : 0u;
  }
  return result == E_OK;
}

using SwitchFn = Std_ReturnType (*)(uint8);
// One I-PDU group with a separate port for each direction, found by the selector byte in p[0].
struct ModePort {
  uint8 selector;
  SwitchFn activate;
  SwitchFn deactivate;
};
// Filled by position: selector, activating port, deactivating port. The two ports have the same
// type, so the compiler would not notice them being exchanged.
constexpr ModePort kModePorts[] = {
    {0x43u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Invalidate_IPdu_DIS_SBTLWIRTE_IPduActivation_Status},
    {0x44u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_Tx_Rx_TO_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status},
    {0x45u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_Bswm_Can_Init_Sig_IPdu_DIS_SBTLWIRTE_IPduActivation_Status},
    {0x46u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Basic_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status},
    {0x47u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Activated_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_Can_0_Ipdu_Deactivated_SBTLWIRTE_IPduActivation_Status},
    {0x48u, Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_EN_SBTLWIRTE_IPduActivation_Status,
     Rte_Switch_kvo_SBTLwiRte_Can_Client_PP_BswM_CAN_Timebase_Tx_Rx_0_IPdu_DIS_SBTLWIRTE_IPduActivation_Status},
};

// True says that the selector is known. The result of the mode switch is discarded, so a refused
// switch still answers as success.
bool switchMode(uint8 selector, bool activate) {
  for (const ModePort& port : kModePorts) {
    // Activation passes mode 0 to the first port and deactivation mode 1 to the second; 0x47 with
    // activate = false, for example, calls the Deactivated port with 1.
    if (port.selector == selector) {
      (void)(activate ? port.activate(0u) : port.deactivate(1u));
      return true;
    }
  }
  // Nothing has been switched for a selector outside 0x43 to 0x48.
  return false;
}

// Sub-commands of the request, by the number the tool sends; 0, 3 to 6, 45,
// 64 and above 66 are not served. "Result" reads answer the port's return
// value in the first response byte; the initial-value reads copy the signal
// into the client's variable first; bus-independent writes answer the write's
// result and, where the port has one, its notification flag.
constexpr uint8 kSubWriteSignals = 1u;     // ok when the Sig_0 write succeeds
// These numbers are the interface to the tool: changing one changes what an existing request does.
constexpr uint8 kSubReadSig0 = 2u;
constexpr uint8 kSubWriteSignalsAll = 7u;  // ok when all eight writes succeed
constexpr uint8 kSubReadSignals = 8u;      // answers with the error flag set
constexpr uint8 kSubSetDmNotif = 9u;
constexpr uint8 kSubGetDmNotif = 10u;
constexpr uint8 kSubGetChecksum = 11u;
constexpr uint8 kSubReadSig0Status = 12u;
constexpr uint8 kSubGetTxTimeout = 13u;
// From 14 to 23 an even number writes a group and the next odd number reads its counterpart.
constexpr uint8 kSubWriteSg0 = 14u;
constexpr uint8 kSubReadSg0 = 15u;
constexpr uint8 kSubWriteSg1 = 16u;
constexpr uint8 kSubReadSg1 = 17u;
constexpr uint8 kSubWriteSg2 = 18u;
constexpr uint8 kSubReadSg2 = 19u;
constexpr uint8 kSubWriteSg3 = 20u;
constexpr uint8 kSubReadSg3 = 21u;
constexpr uint8 kSubWriteSg4 = 22u;
constexpr uint8 kSubReadSg4 = 23u;
// The Result reads put the port's return value in front, which leaves seven response bytes for
// data, so the end of each eight-byte group is cut off.
constexpr uint8 kSubReadSg0Result = 24u;
constexpr uint8 kSubReadSg1Result = 25u;
constexpr uint8 kSubReadSg2Result = 26u;
constexpr uint8 kSubReadSg3Result = 27u;
constexpr uint8 kSubReadSg4Result = 28u;
constexpr uint8 kSubInitSigU8 = 29u;
constexpr uint8 kSubInitSigU16 = 30u;
constexpr uint8 kSubInitSigU32 = 31u;
constexpr uint8 kSubReadInvalidateSg0 = 32u;
constexpr uint8 kSubWriteInvalidateSg0 = 33u;
constexpr uint8 kSubReadInvalidateSigs = 34u;
constexpr uint8 kSubWriteInvalidateSigs = 35u;
constexpr uint8 kSubReadInvalidateSg1 = 36u;
constexpr uint8 kSubInitSigS8 = 37u;
constexpr uint8 kSubInitSigS16 = 38u;
constexpr uint8 kSubInitSigS32 = 39u;
constexpr uint8 kSubGetTxTimeoutSg0 = 40u;
constexpr uint8 kSubGetTxTimeoutSg1 = 41u;
constexpr uint8 kSubGetTxTimeoutSg2 = 42u;
constexpr uint8 kSubGetTxTimeoutSg3 = 43u;
constexpr uint8 kSubGetTxTimeoutSg4 = 44u;
// The 46 to 49 and 58 to 63 sub-commands all go through busIndependent and so share one response
// layout.
constexpr uint8 kSubBusIndepSig0Periodic = 46u;
constexpr uint8 kSubBusIndepSg0Periodic = 47u;
constexpr uint8 kSubBusIndepSig0Direct = 48u;
constexpr uint8 kSubBusIndepSg0Direct = 49u;
constexpr uint8 kSubWriteTimeBaseSig = 50u;
constexpr uint8 kSubReadTimeBaseSig = 51u;
constexpr uint8 kSubReadTimeBaseSg = 52u;
constexpr uint8 kSubWriteTimeBaseSg = 53u;
constexpr uint8 kSubInitSigBool = 54u;
constexpr uint8 kSubInitSigF32 = 55u;
constexpr uint8 kSubInitSigF64 = 56u;
constexpr uint8 kSubInitSigU8N = 57u;
constexpr uint8 kSubBusIndepSig0TxNotif = 58u;
constexpr uint8 kSubBusIndepSg0TxNotif = 59u;
constexpr uint8 kSubBusIndepSig0Tms = 60u;
constexpr uint8 kSubBusIndepSg0Tms = 61u;
constexpr uint8 kSubBusIndepSig1TxNotif = 62u;
constexpr uint8 kSubBusIndepSig1Tms = 63u;
constexpr uint8 kSubModeActivate = 65u;    // the I-PDU activation port chosen by p[0]
constexpr uint8 kSubModeDeactivate = 66u;

// Serves one sub-command; returns true when it succeeded (status 0).
// `p` points at pocket byte 1, `r` at response byte 1.
bool serve(uint8 sub, const uint8* p, uint8* r) {
  // Resets the checksum verdict, so that a 1 read later by kSubGetChecksum comes from an I-PDU
  // checked after this request. The lambda captures nothing, as the flag is a global.
  auto clearC = [] { CAN_IRV(Checksum) = 0u; };
  // Also drops the general transmit timeout, for requests that start a new transmission. The flags
  // Tx_PDU_Timeout_SG_0 to SG_4 are not touched.
  auto clearCT = [&clearC] {
    clearC();
    CAN_IRV(Tx_PDU_Timeout) = 0u;
  };
  switch (sub) {
    // Tests bit 0 alone, so failures of Sig_1 to Sig_7 do not show in the answer.
    case kSubWriteSignals:
      return (writeSignals(p) & 1u) == 0u;
    case kSubReadSig0:
      r[0] = Rte_Rx_000022_CanData;
      return true;
    case kSubWriteSignalsAll:
      // Must come before the writes: cleared afterwards, a checksum result or timeout raised while
      // they run would be lost.
      clearCT();
      return writeSignals(p) == 0u;
    case kSubReadSignals:
      clearC();
      // The receive variables 22 to 29 fill r[0] to r[7] in order, r[0] being the same signal that
      // kSubReadSig0 returns.
      r[0] = Rte_Rx_000022_CanData;
      r[1] = Rte_Rx_000023_CanData;
      r[2] = Rte_Rx_000024_CanData;
      r[3] = Rte_Rx_000025_CanData;
      r[4] = Rte_Rx_000026_CanData;
      r[5] = Rte_Rx_000027_CanData;
      r[6] = Rte_Rx_000028_CanData;
      r[7] = Rte_Rx_000029_CanData;
      return false;  // the data are given with the error flag set
    case kSubSetDmNotif:
      // Presets the variable that Com_DM_Callback sets to 10. Storing another value first, say 0,
      // lets a later kSubGetDmNotif show whether the callback has run since.
      CAN_IRV(DM_Notif) = p[0];
      return true;
    case kSubGetDmNotif:
      r[0] = CAN_IRV(DM_Notif);
      return true;
    case kSubGetChecksum:
      // 1 means that the last checked I-PDU matched. 0 is ambiguous: either it did not match, or
      // no I-PDU has been checked since the flag was cleared.
      r[0] = CAN_IRV(Checksum);
      return true;
    case kSubReadSig0Status:
      // The status comes first and the value second, so the value sits in r[1] here but in r[0]
      // for kSubReadSig0.
      r[0] = Rte_Rx_000022_CanData_status;
      r[1] = Rte_Rx_000022_CanData;
      return true;
    case kSubGetTxTimeout:
      r[0] = CAN_IRV(Tx_PDU_Timeout);
      return true;
    // The group writes all follow one pattern: clear the old verdicts, assemble the elements from
    // p[0..7], and succeed only if the port accepts them.
    case kSubWriteSg0: {
      clearCT();
      SBTLwiRte_Can_Client_au8_size_8 v{};
      for (uint8 i = 0u; i < 8u; ++i) v[i] = p[i];
      return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_0_CanData(v) == E_OK;
    }
    case kSubReadSg0: {
      clearC();
      // Zeroed first, so the bytes are defined even if the read does not fill them. Its result is
      // dropped and the request succeeds regardless; kSubReadSg0Result is the variant that reports
      // it.
      SBTLwiRte_Can_Client_au8_size_8 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_0_CanData(v);
      for (uint8 i = 0u; i < 8u; ++i) r[i] = v[i];
      return true;
    }
    case kSubWriteSg1: {
      clearCT();
      // Two 32-bit elements, most significant byte first: 12 34 56 78 at p[0] becomes 0x12345678,
      // and p[4..7] gives the second.
      SBTLwiRte_Can_Client_au32_size_2 v{vecu::ReadBe32(p), vecu::ReadBe32(p + 4)};
      return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_1_CanData(v) == E_OK;
    }
    case kSubReadSg1: {
      clearC();
      SBTLwiRte_Can_Client_au32_size_2 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_1_CanData(v);
      // Same byte order as kSubWriteSg1, so a group that comes back unchanged gives the bytes that
      // were sent.
      vecu::WriteBe32(r, v[0]);
      vecu::WriteBe32(r + 4, v[1]);
      return true;
    }
    case kSubWriteSg2: {
      clearCT();
      // Four 16-bit elements from consecutive byte pairs: 01 02 at p[0] becomes 0x0102.
      SBTLwiRte_Can_Client_au16_size_4 v{vecu::ReadBe16(p), vecu::ReadBe16(p + 2), vecu::ReadBe16(p + 4),
                                         vecu::ReadBe16(p + 6)};
      return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_2_CanData(v) == E_OK;
    }
    case kSubReadSg2: {
      clearC();
      SBTLwiRte_Can_Client_au16_size_4 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_2_CanData(v);
      for (uint8 i = 0u; i < 4u; ++i) vecu::WriteBe16(r + 2 * i, v[i]);
      return true;
    }
    case kSubWriteSg3: {
      clearCT();
      // Eight bytes split 3 + 3 + 2 over three 32-bit elements: 01 02 03 04 05 06 07 08 gives
      // 0x010203, 0x040506 and 0x0708, the upper bits staying 0.
      SBTLwiRte_Can_Client_au32_size_3 v{vecu::ReadBe24(p), vecu::ReadBe24(p + 3), vecu::ReadBe16(p + 6)};
      return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_3_CanData(v) == E_OK;
    }
    case kSubReadSg3: {
      clearC();
      SBTLwiRte_Can_Client_au32_size_3 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_3_CanData(v);
      // Must keep the 3 + 3 + 2 split of kSubWriteSg3; with other widths the offsets 3 and 6 would
      // no longer fit.
      vecu::WriteBe24(r, v[0]);
      vecu::WriteBe24(r + 3, v[1]);
      vecu::WriteBe16(r + 6, v[2]);
      return true;
    }
    case kSubWriteSg4: {
      clearCT();
      // A type of its own, though the bytes are laid out as for kSubWriteSg1.
      SBTLwiRte_Can_Client_au32_size_v2 v{vecu::ReadBe32(p), vecu::ReadBe32(p + 4)};
      return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_SG_4_CanData(v) == E_OK;
    }
    case kSubReadSg4: {
      clearC();
      SBTLwiRte_Can_Client_au32_size_v2 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_4_CanData(v);
      vecu::WriteBe32(r, v[0]);
      vecu::WriteBe32(r + 4, v[1]);
      return true;
    }
    // Unlike kSubReadSg0, this read leaves the checksum flag alone, as do the other Result reads,
    // so the verdict can still be fetched afterwards.
    case kSubReadSg0Result: {
      SBTLwiRte_Can_Client_au8_size_8 v{};
      r[0] = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_0_CanData(v);
      // Stops after seven elements because r[0] holds the result; v[7] is not answered.
      for (uint8 i = 0u; i < 7u; ++i) r[1 + i] = v[i];
      return true;
    }
    case kSubReadSg1Result: {
      SBTLwiRte_Can_Client_au32_size_2 v{};
      r[0] = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_1_CanData(v);
      vecu::WriteBe32(r + 1, v[0]);
      // Three bytes are left for the second element, so the shift keeps its upper three:
      // 0x55667788 is answered as 55 66 77.
      vecu::WriteBe24(r + 5, v[1] >> 8u);
      return true;
    }
    case kSubReadSg2Result: {
      SBTLwiRte_Can_Client_au16_size_4 v{};
      r[0] = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_2_CanData(v);
      // Three whole elements fill r[1] to r[6]. Of the fourth only the high byte fits: 0xABCD
      // leaves AB in r[7].
      for (uint8 i = 0u; i < 3u; ++i) vecu::WriteBe16(r + 1 + 2 * i, v[i]);
      r[7] = static_cast<uint8>(v[3] >> 8u);
      return true;
    }
    case kSubReadSg3Result: {
      SBTLwiRte_Can_Client_au32_size_3 v{};
      r[0] = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_3_CanData(v);
      // The first element takes four bytes here, not three as in kSubReadSg3: 0x010203 is answered
      // as 00 01 02 03. The second gives its upper three bytes, 0x040506 becoming 00 04 05, and
      // the third is not answered.
      vecu::WriteBe32(r + 1, v[0]);
      vecu::WriteBe24(r + 5, v[1] >> 8u);
      return true;
    }
    case kSubReadSg4Result: {
      SBTLwiRte_Can_Client_au32_size_v2 v{};
      r[0] = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_4_CanData(v);
      // Laid out as in kSubReadSg1Result: four bytes of the first element and the upper three of
      // the second.
      vecu::WriteBe32(r + 1, v[0]);
      vecu::WriteBe24(r + 5, v[1] >> 8u);
      return true;
    }
    case kSubInitSigU8:
      clearC();
      // The response is built from the client's copy, so the variable and the answer cannot
      // differ.
      CAN_IRV(Rx_Init_Sig_0) = Rte_Rx_000010_CanData_Rx_Init_Sig_uint8;
      r[0] = CAN_IRV(Rx_Init_Sig_0);
      return true;
    case kSubInitSigU16:
      clearC();
      CAN_IRV(Rx_Init_Sig_1) = Rte_Rx_000011_CanData_Rx_Init_Sig_uint16;
      vecu::WriteBe16(r, CAN_IRV(Rx_Init_Sig_1));
      return true;
    case kSubInitSigU32:
      clearC();
      CAN_IRV(Rx_Init_Sig_2) = Rte_Rx_000012_CanData_Rx_Init_Sig_uint32;
      vecu::WriteBe32(r, CAN_IRV(Rx_Init_Sig_2));
      return true;
    case kSubReadInvalidateSg0: {
      clearC();
      SBTLwiRte_Can_Client_Inv_au8_size_8 v{};
      const Std_ReturnType res = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_Invalidate_0_CanData(&v);
      // Data are given only when a valid group was both expected and read. In all other cases the
      // response bytes stay as they were and the status carries the outcome.
      if (p[0] == kSet && res == E_OK) {
        // The group is a record with named elements, so they are gathered into an array before the
        // copy loop.
        const uint8 bytes[8] = {v.Element_0, v.Element_1, v.Element_2, v.Element_3,
                                v.Element_4, v.Element_5, v.Element_6, v.Element_7};
        for (uint8 i = 0u; i < 8u; ++i) r[i] = bytes[i];
      }
      // Success means that the port's state matches the expectation in p[0]: kSet needs return
      // code 0 and kInvalid needs 1. Thus a read that returns 1 is the wanted outcome for
      // kInvalid, and any other code fails for both.
      return (res == 0u && p[0] == kSet) || (res == 1u && p[0] == kInvalid);
    }
    case kSubWriteInvalidateSg0: {
      clearC();
      if (p[0] == kSet) {
        // The request cannot choose the data: p beyond the selector byte is ignored and this
        // constant group is sent.
        static const SBTLwiRte_Can_Client_Inv_au8_size_8 kGroup = {1u, 2u, 3u, 4u, 1u, 2u, 3u, 4u};
        return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData(&kGroup) == E_OK;
      }
      if (p[0] == kInvalid) {
        // Invalidates the whole group through the same port that kSet writes to. An unknown
        // selector reaches neither call.
        return Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_SG_0_CanData() == E_OK;
      }
      return false;
    }
    case kSubReadInvalidateSigs: {
      clearC();
      SBTLwiRte_Can_Client_Inv_Sig_au32_size_32 a{};
      SBTLwiRte_Can_Client_Inv_Sig_au32_size_32 b{};
      // The bitwise & makes both reads run; && would skip the second one depending on the first
      // result.
      const uint8 both = static_cast<uint8>(Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Invalidate_Sig_0_CanData(&a) &
                                            Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Invalidate_Sig_1_CanData(&b));
      if (p[0] == kSet && both == 0u) {
        // Sig_0 fills r[0..3] and Sig_1 r[4..7], each most significant byte first.
        vecu::WriteBe32(r, a.Element_0);
        vecu::WriteBe32(r + 4, b.Element_0);
      }
      return (both == 0u && p[0] == kSet) || (both == 1u && p[0] == kInvalid);
    }
    case kSubWriteInvalidateSigs: {
      clearC();
      if (p[0] == kSet) {
        // 67305985 is 0x04030201, so written most significant byte first it appears as 04 03 02
        // 01. Both signals get the same value.
        const SBTLwiRte_Can_Client_Inv_Sig_au32_size_32 value = {67305985u};
        const Std_ReturnType r0 = Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData(&value);
        (void)Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData(&value);
        // The status follows Sig_0 alone; Sig_1 is written as well, but its result is not
        // reported. The kInvalid branch does the same.
        return r0 == E_OK;
      }
      if (p[0] == kInvalid) {
        const Std_ReturnType r0 = Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_0_CanData();
        (void)Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_Invalidate_Sig_1_CanData();
        return r0 == E_OK;
      }
      return false;
    }
    case kSubReadInvalidateSg1: {
      clearC();
      SBTLwiRte_Can_Client_Inv_au32_size_32 v{};
      const Std_ReturnType res = Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_SG_Invalidate_1_CanData(&v);
      // No selector is checked here: the status is simply the result of the read, and a failure
      // leaves the response bytes untouched.
      if (res == E_OK) {
        vecu::WriteBe32(r, v.Element_0);
        vecu::WriteBe32(r + 4, v.Element_1);
      }
      return res == E_OK;
    }
    case kSubInitSigS8:
      clearC();
      CAN_IRV(Rx_Init_Sig_3) = Rte_Rx_000013_CanData_Rx_Init_Sig_sint8;
      // Compares instead of returning the number, so r[0] tells match or mismatch. The request
      // succeeds in both cases; the tool has to look at the byte, not the status.
      r[0] = (CAN_IRV(Rx_Init_Sig_3) == -128) ? kHit : 0u;
      return true;
    case kSubInitSigS16:
      clearC();
      CAN_IRV(Rx_Init_Sig_4) = Rte_Rx_000014_CanData_Rx_Init_Sig_sint16;
      r[0] = (CAN_IRV(Rx_Init_Sig_4) == -1234) ? kHit : 0u;
      return true;
    case kSubInitSigS32:
      clearC();
      CAN_IRV(Rx_Init_Sig_5) = Rte_Rx_000015_CanData_Rx_Init_Sig_sint32;
      // INT32_MIN avoids writing the literal -2147483648, whose positive part does not fit in 32
      // signed bits.
      r[0] = (CAN_IRV(Rx_Init_Sig_5) == INT32_MIN) ? kHit : 0u;
      return true;
    // Each group has its own timeout flag, set to 1 by its notification runnable; reading it does
    // not reset it.
    case kSubGetTxTimeoutSg0:
      r[0] = CAN_IRV(Tx_PDU_Timeout_SG_0);
      return true;
    case kSubGetTxTimeoutSg1:
      r[0] = CAN_IRV(Tx_PDU_Timeout_SG_1);
      return true;
    case kSubGetTxTimeoutSg2:
      r[0] = CAN_IRV(Tx_PDU_Timeout_SG_2);
      return true;
    case kSubGetTxTimeoutSg3:
      r[0] = CAN_IRV(Tx_PDU_Timeout_SG_3);
      return true;
    case kSubGetTxTimeoutSg4:
      r[0] = CAN_IRV(Tx_PDU_Timeout_SG_4);
      return true;
    case kSubBusIndepSig0Periodic:
      // No notification flag belongs to this port, so r[1] is not written and only the write's
      // result is answered.
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Periodic_CanData(p[0]),
                            r, nullptr);
    case kSubBusIndepSg0Periodic: {
      // Constant data: p is not used, in contrast to the single-signal variant, which sends p[0].
      const SBTLwiRte_Can_Client_TB_Tx_au8_size_2 v = {0xABu, 0xCDu};
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Periodic_CanData(&v), r,
                            nullptr);
    }
    case kSubBusIndepSig0Direct:
      // r[1] shows whether the direct-transmission notification has been seen by the time the
      // write returns. One that arrives later is missed by this answer.
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_Direct_CanData(p[0]), r,
                            &CAN_IRV(Tx_BusIndependent_Sig_0_Direct_Cbk));
    case kSubBusIndepSg0Direct: {
      const SBTLwiRte_Can_Client_TB_Tx_au8_size_2 v = {0xABu, 0xCDu};
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_Direct_CanData(&v), r,
                            &CAN_IRV(Tx_BusIndependent_SG_0_Direct_Cbk));
    }
    case kSubWriteTimeBaseSig:
      clearC();
      // The value is in p[1], because p[0] already chooses between writing and invalidating.
      if (p[0] == kSet) return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData(p[1]) == E_OK;
      if (p[0] == kInvalid) return Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_Sig_0_CanData() == E_OK;
      return false;
    case kSubReadTimeBaseSig:
      clearC();
      r[0] = Rte_Rx_000030_CanData;
      CAN_IRV(Tx_TimeBase_Sig_0) = 0u;
      return true;
    case kSubReadTimeBaseSg: {
      clearC();
      SBTLwiRte_Can_Client_TB_Rx_au8_size_2 v{};
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_TimeBase_SG_0_CanData(&v);
      // Clears the client's copy of the group, just as the signal read before it clears its own.
      // The answer is not affected, as it comes from v.
      Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_TimeBase_SG_0 = {0u, 0u};
      r[0] = v.Element_0;
      r[1] = v.Element_1;
      return true;
    }
    case kSubWriteTimeBaseSg:
      clearC();
      if (p[0] == kSet) {
        const SBTLwiRte_Can_Client_TB_Tx_au8_size_2 v = {0xABu, 0xCDu};
        return Rte_Write_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData(&v) == E_OK;
      }
      // Invalidating needs no data, so the constant pair exists in the kSet branch only.
      if (p[0] == kInvalid) return Rte_Invalidate_kvo_SBTLwiRte_Can_Client_PP_CanData_Tx_TimeBase_SG_0_CanData() == E_OK;
      return false;
    case kSubInitSigBool:
      clearC();
      CAN_IRV(Rx_Init_Sig_6) = Rte_Rx_000016_CanData_Rx_Init_Sig_boolean;
      r[0] = CAN_IRV(Rx_Init_Sig_6);
      return true;
    case kSubInitSigF32:
      clearC();
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32(&CAN_IRV(Rx_Init_Sig_7));
      // An exact comparison that relies on the f suffix: 1234.57 has no exact binary form, so a
      // double literal would never equal the float32 value.
      r[0] = (CAN_IRV(Rx_Init_Sig_7) == 1234.57f) ? kHit : 0u;
      return true;
    case kSubInitSigF64:
      clearC();
      (void)Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64(&CAN_IRV(Rx_Init_Sig_8));
      // Here the literal has to stay a double, for the same reason: rounded to float it would no
      // longer equal the float64 value.
      r[0] = (CAN_IRV(Rx_Init_Sig_8) == -12345678.12) ? kHit : 0u;
      return true;
    case kSubInitSigU8N:
      clearC();
      CAN_IRV(Rx_Init_Sig_9) = Rte_Rx_000019_CanData_Rx_Init_Sig_uint8_n;
      // The mask keeps two bytes, most significant first: 0x00012345 would be answered as 23 45.
      vecu::WriteBe16(r, CAN_IRV(Rx_Init_Sig_9) & 0xFFFFu);
      return true;
    case kSubBusIndepSig0TxNotif:
      // The signal value comes from p[0]; the result goes to r[0] and, if the write succeeded, the
      // notification flag to r[1].
      return busIndependent(
          Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TxNotification_CanData(p[0]), r,
          &CAN_IRV(Tx_BusIndependent_Sig_0_TxNotification_Cbk));
    case kSubBusIndepSg0TxNotif: {
      const SBTLwiRte_Can_Client_TB_Tx_au8_size_2 v = {0xABu, 0xCDu};
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TxNotification_CanData(&v),
                            r, &CAN_IRV(Tx_BusIndependent_SG_0_TxNotification_Cbk));
    }
    case kSubBusIndepSig0Tms:
      return busIndependent(
          Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_0_TMS_Periodic_CanData(p[0]), r, nullptr);
    case kSubBusIndepSg0Tms: {
      // Both elements take p[0], so the request decides the content, unlike the constant pair of
      // the other bus-independent groups.
      const SBTLwiRte_Can_Client_TB_Tx_au8_size_2 v = {p[0], p[0]};
      return busIndependent(Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_SG_0_TMS_Periodic_CanData(&v),
                            r, &CAN_IRV(Tx_BusIndependent_SG_0_TMS_periodic_Cbk));
    }
    case kSubBusIndepSig1TxNotif:
      return busIndependent(
          Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TxNotification_CanData(p[0]), r,
          &CAN_IRV(Tx_BusIndependent_Sig_1_TxNotification_Cbk));
    case kSubBusIndepSig1Tms:
      return busIndependent(
          Rte_Write_kvo_SBTLwiRte_Can_Client_PP_BusIndependent_CanData_Tx_Sig_1_TMS_Periodic_CanData(p[0]), r, nullptr);
    case kSubModeActivate:
      // The status tells only whether p[0] named a known port.
      return switchMode(p[0], true);
    case kSubModeDeactivate:
      return switchMode(p[0], false);
    default:
      return false;  // not served: nothing changes
  }
}

// The last of the eight bytes must equal the XOR of the seven before it. For 11 22 04 00 00 00 00
// (hex) that is 37; eight zero bytes match as well. The verdict goes into the Checksum flag, while
// the return value is true either way, so a mismatch does not make the callout return FALSE.
bool checksum(const uint8* data) {
  uint8 x = 0u;
  // All eight bytes are kept before the verdict, so guc_ReceiveData also shows an I-PDU that did
  // not match. data must point at eight readable bytes, as no length is checked.
  for (uint8 i = 0u; i < 8u; ++i) {
    guc_ReceiveData[i] = data[i];
  }
  // Ends before data[7], which is the checksum itself; including it would give 0 for every
  // matching I-PDU.
  for (uint8 i = 0u; i < 7u; ++i) {
    x = static_cast<uint8>(x ^ data[i]);
  }
  // Overwrites the verdict of the I-PDU before it, so the flag always speaks for the latest one,
  // whichever callout delivered it.
  CAN_IRV(Checksum) = (data[7] == x) ? 1u : 0u;
  return true;
}

}  // namespace

extern "C" {

// Entry point for a CAN request: SBTLwiRte_ClientAnswer gets the client's status, its response
// port and serve, which does the work of each sub-command.
void RE_kvo_SBTLwiRte_Can_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, CAN_IRV(Status),
                         Rte_Write_kvo_SBTLwiRte_Can_Client_PP_Can_Client_Resp_User_Resp, serve);
}

// Each callout judges the 8 bytes of the I-PDU it is bound to.
#define CAN_CLIENT_CHECKSUM(port, runnable)                                  \
  boolean RE_kvo_SBTLwiRte_Can_Client_##runnable RTE_CS_PARAMS_COM_CALLOUT { \
    (void)Id;                                                                \
    return checksum(Ptr_Data) ? TRUE : FALSE;                                \
  }
// Expands to one runnable per entry of the list. All of them share checksum, and with it the
// single flag and the single receive buffer, so the client cannot tell afterwards which callout
// ran last.
RTE_CS_CAN_CHECKSUM(CAN_CLIENT_CHECKSUM)
#undef CAN_CLIENT_CHECKSUM

#define CAN_CLIENT_NOTIFY(runnable, flag, value) \
  void RE_kvo_SBTLwiRte_Can_Client_##runnable(void) { CAN_IRV(flag) = value; }
CAN_CLIENT_NOTIFY(Com_DM_Callback, DM_Notif, 10u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout, Tx_PDU_Timeout, 1u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout_SG_0, Tx_PDU_Timeout_SG_0, 1u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout_SG_1, Tx_PDU_Timeout_SG_1, 1u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout_SG_2, Tx_PDU_Timeout_SG_2, 1u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout_SG_3, Tx_PDU_Timeout_SG_3, 1u)
CAN_CLIENT_NOTIFY(Tx_PDU_Timeout_SG_4, Tx_PDU_Timeout_SG_4, 1u)
CAN_CLIENT_NOTIFY(Tx_TimeBase_Sig_Cbk, Tx_TimeBase_Sig_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_TimeBase_SG_Cbk, Tx_TimeBase_SG_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_Sig_0_Direct_Cbk, Tx_BusIndependent_Sig_0_Direct_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_Sig_0_TxNotification_Cbk, Tx_BusIndependent_Sig_0_TxNotification_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_Sig_1_TxNotification_Cbk, Tx_BusIndependent_Sig_1_TxNotification_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_SG_0_Direct_Cbk, Tx_BusIndependent_SG_0_Direct_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_SG_0_TMS_periodic_Cbk, Tx_BusIndependent_SG_0_TMS_periodic_Cbk, 1u)
CAN_CLIENT_NOTIFY(Tx_BusIndependent_SG_0_TxNotification_Cbk, Tx_BusIndependent_SG_0_TxNotification_Cbk, 1u)
#undef CAN_CLIENT_NOTIFY

}  // extern "C"
