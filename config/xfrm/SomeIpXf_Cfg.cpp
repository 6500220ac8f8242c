// The SOME/IP serialisers and deserialisers of the two LdCom data elements:
// the 8-byte header, then the members in declaration order, least
// significant byte first.
#include "Xfrm_Cfg.h"
#include "vecu_ByteOrder.h"

namespace {

// The 8-byte header plus members of 1, 1, 2 and 4 bytes.
constexpr uint16 kProf6Length = 16u;
// The 8-byte header, the first member's single byte and the 17 bytes of kUc2Bytes. A member added
// to that table must be added here too.
constexpr uint16 kUc2Length = 26u;

using Uc2 = REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o;

// The one-byte members of the lamp request behind its first member, bytes 9
// to 25 in order.
constexpr uint8 Uc2::*kUc2Bytes[] = {
    &Uc2::LoBm_IndLmp_On_Rq,      &Uc2::LoBm_On_Rq,            &Uc2::EntrLmp_Front_LT_On_Rq,
    &Uc2::EntrLmp_Front_RT_On_Rq, &Uc2::NS_Ill_Actv,           &Uc2::TlLmp_Lt_On_Rq,
    &Uc2::TlLmp_Rt_On_Rq,         &Uc2::SM_RL_On_Rq,           &Uc2::SM_RR_On_Rq,
    &Uc2::EntrLmp_Rear_Lt_On_Rq,  &Uc2::EntrLmp_Rear_Rt_On_Rq, &Uc2::LP_Lmp_Lt_On_Rq,
    &Uc2::PosnLmp_IndLmp_On_Rq,   &Uc2::PosnLmp_On_Rq,         &Uc2::SurrIll_Stat,
    &Uc2::SQC_ExtLgt_Lmp_On_Rq_Pr2, &Uc2::CRC_ExtLgt_Lmp_On_Rq_Pr2};

using Prof6 = REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf;

}  // namespace

extern "C" {

// The buffer needs room for 16 bytes: bufferLength is only written, never read as a limit.
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(uint8* buffer, uint16* bufferLength, const Prof6* dataElement) {
  SomeIpXf_Prv_WriteHeader(buffer);
  buffer[8] = dataElement->BP_BC_01BitToggle_3;
  buffer[9] = dataElement->BP_BC_08BitCounter_3;
  vecu::WriteLe16(&buffer[10], dataElement->BP_BC_16BitCounter_3);
  vecu::WriteLe32(&buffer[12], dataElement->BP_BC_32BitCounter_3);
  *bufferLength = kProf6Length;
  return E_OK;
}

// Needs room for 26 bytes. The record's own counter and CRC members go out as plain bytes; nothing
// here computes them.
uint8 SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(uint8* buffer, uint16* bufferLength, const Uc2* dataElement) {
  SomeIpXf_Prv_WriteHeader(buffer);
  buffer[8] = static_cast<uint8>(dataElement->Rsrv1_ExtLgt_Lmp_On_Rq_Pr2);  // low 8 bits only
  uint8* at = &buffer[9];
  // The table order is the wire order, and the deserialiser walks the same table, so the two
  // directions stay matched.
  for (auto member : kUc2Bytes) *at++ = dataElement->*member;
  *bufferLength = kUc2Length;
  return E_OK;
}

// Leaves the record untouched unless the header check passes.
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(const uint8* buffer, uint16 bufferLength, Prof6* dataElement) {
  // Nothing received counts as success. This has to come before the header check, which would
  // otherwise be given the null buffer.
  if ((buffer == nullptr) && (bufferLength == 0u)) return E_OK;
  const uint8 checked = SomeIpXf_Prv_CheckHeader(buffer, bufferLength, kProf6Length);
  // The header check's own code goes back to the caller, before any member is read.
  if (checked != E_OK) return checked;
  dataElement->BP_BC_01BitToggle_3 = buffer[8];
  dataElement->BP_BC_08BitCounter_3 = buffer[9];
  dataElement->BP_BC_16BitCounter_3 = vecu::ReadLe16(&buffer[10]);
  dataElement->BP_BC_32BitCounter_3 = vecu::ReadLe32(&buffer[12]);
  return E_OK;
}

// Mirrors the serialiser, with the same handling of empty input and header errors as the profile 6
// element.
uint8 SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(const uint8* buffer, uint16 bufferLength, Uc2* dataElement) {
  if ((buffer == nullptr) && (bufferLength == 0u)) return E_OK;
  const uint8 checked = SomeIpXf_Prv_CheckHeader(buffer, bufferLength, kUc2Length);
  if (checked != E_OK) return checked;
  // Only one byte travels, so a larger value does not survive the round trip: 0x1FF is sent as
  // 0xFF and read back as 255.
  dataElement->Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = buffer[8];
  const uint8* at = &buffer[9];
  for (auto member : kUc2Bytes) dataElement->*member = *at++;
  return E_OK;
}

}  // extern "C"
