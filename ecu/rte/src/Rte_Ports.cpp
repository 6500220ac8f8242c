// Sender-receiver ports: straight copies between the callers and the RTE
// buffers. The CAN client's reads copy under the all-interrupts lock, so that
// a Com callback cannot change the buffer or its status byte in the middle.
#include "Os.h"
#include "Rte.h"
#include "Rte_BswM.h"
#include "Rte_Data.h"
#include "Rte_Ports.h"

namespace {

// The test request and response buffers are all copied with this one length. Their callers pass a
// bare uint8*, which carries no size, so each pointer must cover a full pocket.
constexpr uint16 kPocketSize = static_cast<uint16>(sizeof(SBTLwiRte_PocketDataType));

// Taking the buffer by reference keeps T an array type, so sizeof(T) is the whole buffer and not
// the size of a pointer. The destination is a void* and is not checked: it must have room for
// sizeof(T) bytes.
template <typename T>
Std_ReturnType ReadLocked(void* data, const T& buffer, const Std_ReturnType* status) {
  Os_SuspendAllInterrupts();
  Rte_memcpy(data, &buffer, static_cast<uint16>(sizeof(T)));
  // A null status stands for a buffer without a status byte and gives RTE_E_OK. Otherwise the
  // status is fetched before the lock ends, so it belongs to the bytes just copied.
  const Std_ReturnType result = (status != nullptr) ? *status : RTE_E_OK;
  Os_ResumeAllInterrupts();
  return result;
}

}  // namespace

extern "C" {

#define RTE_DEFINE_BSWM_BUFFER(name) uint8 name;
// The buffers have static storage and no initializer, so a read before the first request gives 0.
RTE_BSWM_MODE_REQUEST_BUFFERS(RTE_DEFINE_BSWM_BUFFER)
#undef RTE_DEFINE_BSWM_BUFFER

// Mode requests of the test clients to the mode manager: store, then set the
// activation flag of the manager's request runnable.
#define RTE_DEFINE_BSWM_WRITER(service, buffer, container) \
  Std_ReturnType service(uint8 data) {                    \
    buffer = data;                                        \
    return Rte_ActivateRE(&Rte_RE_CONTAINER_##container); \
  }
RTE_BSWM_REQUEST_WRITERS(RTE_DEFINE_BSWM_WRITER)
#undef RTE_DEFINE_BSWM_WRITER

#define RTE_DEFINE_BSWM_READ(service, buffer) \
  Std_ReturnType service(uint8* data) {       \
    *data = buffer;                           \
    return RTE_E_OK;                          \
  }
RTE_BSWM_REQUEST_READS(RTE_DEFINE_BSWM_READ)
#undef RTE_DEFINE_BSWM_READ

#define RTE_DEFINE_CAN_READ(suffix, buffer, ptrType)                             \
  Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_##suffix(ptrType data) {   \
    return ReadLocked(data, Rte_Rx_##buffer, &Rte_Rx_##buffer##_status);         \
  }
RTE_CAN_STATUS_READS(RTE_DEFINE_CAN_READ)
#undef RTE_DEFINE_CAN_READ

Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32(float32* data) {
  // No status is passed, so the result is RTE_E_OK whether or not a value has arrived; the caller
  // cannot tell the start value from a received one. The same holds for the three reads that
  // follow.
  return ReadLocked(data, Rte_Rx_000017_CanData_Rx_Init_Sig_float32, nullptr);
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64(float64* data) {
  return ReadLocked(data, Rte_Rx_000018_CanData_Rx_Init_Sig_float64, nullptr);
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData(uint32* data) {
  return ReadLocked(data, Rte_Rx_000008_EthData, nullptr);
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data(uint32* data) {
  return ReadLocked(data, Rte_Rx_000009_SomeIP_Data, nullptr);
}

// The 24-byte record: the 5 ms Com task may preempt its reader, so both sides
// copy under the all-interrupts lock.
Std_ReturnType Rte_Write_kvo_ComXfAdp_PP_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_IC_Pilot_UC4_Prof2(
    const REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data) {
  // The lock covers only the copy. The runnable's activation follows it, so the complete record is
  // in place before the flag is set, and the writer returns the activation's result.
  Os_SuspendAllInterrupts();
  Rte_memcpy(&Rte_Rx_000041_IC_Pilot_UC4_Prof2, data, static_cast<uint16>(sizeof(*data)));
  Os_ResumeAllInterrupts();
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth);
}

Std_ReturnType Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2(
    REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data) {
  // Takes the same lock as the writer above, so the record read is wholly old or wholly new.
  return ReadLocked(data, Rte_Rx_000041_IC_Pilot_UC4_Prof2, nullptr);
}

// The assignment copies the record without a lock, so this form suits only records whose writer
// and reader cannot interrupt each other. As with the mode requests, the data is stored first and
// the runnable activated afterwards.
#define RTE_DEFINE_RECORD_WRITER(service, buffer, type, container) \
  Std_ReturnType service(const type* data) {                        \
    buffer = *data;                                                 \
    return Rte_ActivateRE(&Rte_RE_CONTAINER_##container);           \
  }
RTE_RECORD_WRITERS(RTE_DEFINE_RECORD_WRITER)
#undef RTE_DEFINE_RECORD_WRITER

#define RTE_DEFINE_RECORD_READ(service, buffer, type) \
  Std_ReturnType service(type* data) {                \
    *data = buffer;                                   \
    return RTE_E_OK;                                  \
  }
RTE_RECORD_READS(RTE_DEFINE_RECORD_READ)
#undef RTE_DEFINE_RECORD_READ

#define RTE_DEFINE_UNCONNECTED_BUFFER(name, type) const type Rte_Rx_##name = {};
RTE_UNCONNECTED_BUFFERS(RTE_DEFINE_UNCONNECTED_BUFFER)
#undef RTE_DEFINE_UNCONNECTED_BUFFER

Std_ReturnType Rte_Write_kvo_SBTLwiRte_LinTp_Client_PP_LinTpData_Tx_Sig_0_LinTpData(const uint8* data) {
  // The length comes from the destination array, so data must supply that many bytes. No runnable
  // is activated: the write ends with the stored copy.
  Rte_memcpy(Rte_Ms_000037_LinTpData, data, static_cast<uint16>(sizeof(Rte_Ms_000037_LinTpData)));
  return RTE_E_OK;
}

Std_ReturnType Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic(const uint8* data) {
  Rte_memcpy(Rte_Ms_000038_Lindata_Diagnostic, data, static_cast<uint16>(sizeof(Rte_Ms_000038_Lindata_Diagnostic)));
  return RTE_E_OK;
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_LinTp_Client_RP_LinTpData_Rx_Sig_0_LinTpData(uint8* data) {
  // A local status lets the locked read serve a port with no sender. The caller's buffer is still
  // filled, but the result says that the bytes came from no one.
  const Std_ReturnType unconnected = RTE_E_UNCONNECTED;
  return ReadLocked(data, Rte_Rx_000057_LinTpData, &unconnected);
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_Lin_Client_RP_LinData_DiagResponse_Lindata_Diagnostic(uint8* data) {
  // Also fills the buffer and reports "unconnected", but copies without the lock.
  Rte_memcpy(data, Rte_Rx_000064_Lindata_Diagnostic, static_cast<uint16>(sizeof(Rte_Rx_000064_Lindata_Diagnostic)));
  return RTE_E_UNCONNECTED;
}

// First half of the test exchange: the command trigger's request goes into buffer 47, which the
// test engine reads, and the engine's request runnable is activated after the copy.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(const uint8* data) {
  Rte_memcpy(Rte_Rx_000047_Tester_Req_Resp, data, kPocketSize);
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req);
}

// The way back uses a buffer of its own, 66, so a response does not overwrite the request it
// answers. The command trigger's response runnable is activated last.
Std_ReturnType Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(const uint8* data) {
  Rte_memcpy(Rte_Rx_000066_Tester_Req_Resp, data, kPocketSize);
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp);
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(uint8* data) {
  Rte_memcpy(data, Rte_Rx_000066_Tester_Req_Resp, kPocketSize);
  return RTE_E_OK;
}

Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(uint8* data) {
  Rte_memcpy(data, Rte_Rx_000047_Tester_Req_Resp, kPocketSize);
  return RTE_E_OK;
}

// This buffer is filled by the response writers below, not by the request and response pair above.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(uint8* data) {
  Rte_memcpy(data, Rte_Rx_000043_User_Resp, kPocketSize);
  return RTE_E_OK;
}

// The ports in the list share one buffer, so the last response wins. The lock keeps the bytes of
// two writers from mixing. No runnable is activated, so the test engine gets no notice of a new
// response from here.
#define RTE_DEFINE_RESPONSE_WRITER(port)                                           \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##port##_User_Resp(const uint8* data) {   \
    Os_SuspendOSInterrupts();                                                      \
    Rte_memcpy(Rte_Rx_000043_User_Resp, data, kPocketSize);                        \
    Os_ResumeOSInterrupts();                                                       \
    return RTE_E_OK;                                                               \
  }
RTE_RESPONSE_WRITERS(RTE_DEFINE_RESPONSE_WRITER)
#undef RTE_DEFINE_RESPONSE_WRITER

}  // extern "C"
