// The transformer adapters and the four test components. Each chain keeps
// its last error ({0, 0} when it succeeded or did not start); a hard error
// (128 or more) of a transformer, or any error of a (de)serialiser, stops the
// chain; a soft error (1 to 127) of an end-to-end transformer is kept and the
// chain goes on.
#include "kvo_XfAdp.h"

#include "Com.h"
#include "LdCom.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "TestLayer.h"
#include "Xfrm_Cfg.h"
#include "kvo_Xfrm.h"

namespace {

constexpr uint8 kHardError = 0x80u;
constexpr Com_SignalGroupIdType kTxGroupProf2 = 35u;
constexpr Com_SignalGroupIdType kRxGroupProf2 = 33u;
constexpr PduIdType kLdComUc2_00 = 0u;
constexpr PduIdType kLdComProf6 = 8u;
// The received UC2_00 PDU is copied into a buffer of this size.
constexpr uint16 kUc2_00Buffer = 28u;
// The profile 6 check writes its output behind this offset of a 24-byte buffer.
constexpr uint16 kProf6Offset = 8u;
constexpr uint16 kProf6Buffer = 24u;
// The component adds this to the reserved field it sends back.
constexpr uint16 kReservedIncrement = 0x205Bu;

Rte_TransformerError Error(uint8 code, uint8 transformerClass) { return {code, transformerClass}; }

}  // namespace

extern "C" {

// Generates, for each chain named in KVO_XFADP_CHAINS, its last-error variable and the getter that
// copies it out. The adapters below store into these variables by name, so a new adapter needs its
// chain in that list. The getter writes through its pointer unchecked.
#define KVO_XFADP_DEFINE_CHAIN(chain)                                  \
  Rte_TransformerError chain##_XfrmErr_st = {0u, 0u};                  \
  void chain##_GetXfrmErr(Rte_TransformerError* transformerError) {    \
    *transformerError = chain##_XfrmErr_st;                            \
  }
KVO_XFADP_CHAINS(KVO_XFADP_DEFINE_CHAIN)
#undef KVO_XFADP_DEFINE_CHAIN

void RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(void) {
  // The error is collected in a local and stored once at the end, on every path. A failed port
  // read therefore stores "no error" and replaces whatever an earlier run left.
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl record;
  if (Rte_Read_kvo_ComXfAdp_RP_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2(&record) ==
      RTE_E_OK) {
    // Serialiser and protection work on separate buffers. The serialised data starts at byte 4 of
    // this one, so both calls must use the same offset.
    uint8 intermediate[12] = {};
    uint8 output[10] = {};
    uint16 length = sizeof output;
    const uint8 serialised = ComXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(&intermediate[4], &length, &record);
    // Serialiser codes have no soft range: code 1 ends the chain here, whereas code 1 from the
    // protection below is recorded and the group is still sent.
    if (serialised != E_OK) {
      error = Error(serialised, KVO_XFADP_CLASS_SERIALIZER);
    } else {
      uint16 outLength = sizeof output;
      const uint8 protectedResult =
          E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(output, &outLength, &intermediate[4], length);
      if (protectedResult != E_OK) {
        error = Error(protectedResult, KVO_XFADP_CLASS_E2E);
      }
      // Recording and sending are decided separately: 0x01 is recorded and sent, 0x81 is recorded
      // and not sent.
      if (protectedResult < kHardError) {
        (void)Com_SendSignalGroupArray(kTxGroupProf2, output);
      }
    }
  }
  G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_XfrmErr_st = error;
}

void RE_ComXfAdp_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_Cbk(void) {
  // Reverse order of the transmit chain: the end-to-end check runs on the raw group first, then
  // the deserialiser works on what the check passed on.
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  uint8 input[10] = {};
  // When Com delivers no group, neither transformer runs, the port keeps its previous record and
  // the stored error becomes "no error".
  if (Com_ReceiveSignalGroupArray(kRxGroupProf2, input) == E_OK) {
    uint8 intermediate[12] = {};
    uint16 length = 0u;
    const uint8 checked = E2EXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(&intermediate[4], &length, input,
                                                                                    sizeof input);
    if (checked != E_OK) {
      error = Error(checked, KVO_XFADP_CLASS_E2E);
    }
    if (checked < kHardError) {
      REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl record = {};
      // The length comes from the check, not from the size of the received array, so the
      // deserialiser sees just the bytes the check put behind the offset.
      const uint8 deserialised =
          ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(&intermediate[4], length, &record);
      if (deserialised != E_OK) {
        // Only one error is kept: a deserialiser error replaces a soft end-to-end error set above.
        // When deserialising succeeds, the soft error stays and the record is still written.
        error = Error(deserialised, KVO_XFADP_CLASS_SERIALIZER);
      } else {
        (void)Rte_Write_kvo_ComXfAdp_PP_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_IC_Pilot_UC4_Prof2(&record);
      }
    }
  }
  IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st = error;
}

void RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd(void) {
  // This chain has a single transformer and no end-to-end stage, so an error stored here comes
  // from the serialiser.
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o record;
  if (Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd(&record) == RTE_E_OK) {
    uint8 buffer[kUc2_00Buffer] = {};
    uint16 length = 26u;
    const uint8 serialised = SomeIpXf_LdCom_G_Eth_Pilot_UC2_00(buffer, &length, &record);
    if (serialised != E_OK) {
      error = Error(serialised, KVO_XFADP_CLASS_SERIALIZER);
    } else {
      // The PDU uses the length the serialiser left in the variable. It points into this
      // function's stack buffer, which is gone once the runnable returns.
      const PduInfoType pdu = {buffer, length};
      (void)LdCom_Transmit(kLdComUc2_00, &pdu);
    }
  }
  G_Eth_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st = error;
}

void RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd(void) {
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf record;
  if (Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd(&record) == RTE_E_OK) {
    // As in the profile 2 chain, the serialised data sits behind an offset that both transformer
    // calls must share, here kProf6Offset.
    uint8 intermediate[kProf6Buffer] = {};
    uint8 output[21] = {};
    uint16 length = sizeof output;
    const uint8 serialised = SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(&intermediate[kProf6Offset], &length, &record);
    if (serialised != E_OK) {
      error = Error(serialised, KVO_XFADP_CLASS_SERIALIZER);
    } else {
      uint16 outLength = sizeof output;
      const uint8 protectedResult =
          E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(output, &outLength, &intermediate[kProf6Offset], length);
      if (protectedResult != E_OK) {
        error = Error(protectedResult, KVO_XFADP_CLASS_E2E);
      }
      if (protectedResult < kHardError) {
        // The length reported by the protection is what goes out, not the size of the output
        // buffer.
        const PduInfoType pdu = {output, outLength};
        (void)LdCom_Transmit(kLdComProf6, &pdu);
      }
    }
  }
  G_Eth_Pilot_UC4_Prof6_Srlzd_XfrmErr_st = error;
}

// A PDU that does not fit the copy (or none at all) is refused as the
// deserialiser refuses a wrong length: nothing is copied or written.
void RE_SomeIpXfAdp_IC_Pilot_UC2_00_Sig1_Srlzd_Cbk(const PduInfoType* PduInfoPtr) {
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  // The pointer tests come first because the length is read through the pointer. The limit is the
  // buffer size: 28 bytes are copied and 29 are refused; whether an accepted length suits the
  // record is left to the deserialiser.
  if ((PduInfoPtr == nullptr) || (PduInfoPtr->SduDataPtr == nullptr) || (PduInfoPtr->SduLength > kUc2_00Buffer)) {
    error = Error(E_SOMEIPXF_MALFORMED_MESSAGE, KVO_XFADP_CLASS_SERIALIZER);
  } else {
    // The deserialiser works on this zeroed copy and not on the caller's PDU data.
    uint8 buffer[kUc2_00Buffer] = {};
    (void)kvo_Xfrm_MemCopy(buffer, PduInfoPtr->SduDataPtr, PduInfoPtr->SduLength);
    REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o record = {};
    const uint8 deserialised =
        SomeIpXf_Inv_LdCom_IC_Pilot_UC2_00(buffer, static_cast<uint16>(PduInfoPtr->SduLength), &record);
    if (deserialised != E_OK) {
      error = Error(deserialised, KVO_XFADP_CLASS_SERIALIZER);
    } else {
      (void)Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd(&record);
    }
  }
  IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st = error;
}

// The check sees at most as much of the PDU as its output may fill behind
// the offset; a longer PDU fails the check on its length.
void RE_SomeIpXfAdp_IC_Pilot_UC4_Prof6_Srlzd_Cbk(const PduInfoType* PduInfoPtr) {
  Rte_TransformerError error = Error(0u, KVO_XFADP_CLASS_NONE);
  // A missing PDU is turned into null data with length 0 and still goes to the check, so its
  // result decides the stored error. The UC2_00 callback refuses such a PDU itself.
  const uint8* data = (PduInfoPtr != nullptr) ? PduInfoPtr->SduDataPtr : nullptr;
  PduLengthType inputLength = (PduInfoPtr != nullptr) ? PduInfoPtr->SduLength : 0u;
  // The output has 24 - 8 = 16 bytes of room behind the offset, and the input may be longer by the
  // protection header. A PDU with 20 bytes beyond the header is cut to 16 beyond it. Changing the
  // buffer or the offset moves this limit along.
  constexpr PduLengthType kMaxInput = (kProf6Buffer - kProf6Offset) + E2EXF_P06_HEADER_LENGTH;
  if (inputLength > kMaxInput) {
    inputLength = kMaxInput;
  }
  uint8 intermediate[kProf6Buffer] = {};
  uint16 length = 0u;
  const uint8 checked = E2EXf_Inv_LdCom_IC_Pilot_UC4_Prof6(&intermediate[kProf6Offset], &length, data,
                                                           static_cast<uint16>(inputLength));
  if (checked != E_OK) {
    error = Error(checked, KVO_XFADP_CLASS_E2E);
  }
  // A soft error lets the record reach the port, so a reader has to look at the stored error to
  // know that the check complained.
  if (checked < kHardError) {
    REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf record = {};
    const uint8 deserialised = SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(&intermediate[kProf6Offset], length, &record);
    if (deserialised != E_OK) {
      // Takes the place of a soft end-to-end error, as in the profile 2 receive chain.
      error = Error(deserialised, KVO_XFADP_CLASS_SERIALIZER);
    } else {
      (void)Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd(&record);
    }
  }
  IC_Pilot_UC4_Prof6_Srlzd_XfrmErr_st = error;
}

// Forwarding notifications of Com and LdCom.
void Com_cbkRxAck_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(void) {
  // The receive chain runs inside the notification itself, so the port and the stored error are up
  // to date when it returns.
  RE_ComXfAdp_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_Cbk();
}
void Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(const PduInfoType* PduInfoPtr) {
  // The PDU is handled completely within this call; the chain keeps no pointer to it afterwards.
  RE_SomeIpXfAdp_IC_Pilot_UC2_00_Sig1_Srlzd_Cbk(PduInfoPtr);
}
void Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(const PduInfoType* PduInfoPtr) {
  RE_SomeIpXfAdp_IC_Pilot_UC4_Prof6_Srlzd_Cbk(PduInfoPtr);
}

// The components' reads with the receive chain's last error.
Std_ReturnType Rte_Read_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2_XfrmErr(
    REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* data, Rte_TransformerError* transformerError) {
  // The return value speaks for the port read alone, and the chain's error comes through the
  // second parameter. After a hard error the port was not written, so the data can be older than
  // the error that accompanies it.
  const Std_ReturnType result = Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2(data);
  IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_GetXfrmErr(transformerError);
  return result;
}
Std_ReturnType Rte_Read_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd_XfrmErr(
    REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf* data, Rte_TransformerError* transformerError) {
  const Std_ReturnType result = Rte_Read_SWC_End2End_Prof6_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd(data);
  IC_Pilot_UC4_Prof6_Srlzd_GetXfrmErr(transformerError);
  return result;
}
Std_ReturnType Rte_Read_SWC_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr(
    REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o* data, Rte_TransformerError* transformerError) {
  const Std_ReturnType result = Rte_Read_SWC_SomeIP_SR_Srlzd_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd(data);
  IC_Pilot_UC2_00_Sig1_Srlzd_GetXfrmErr(transformerError);
  return result;
}

// The components: each sends back what it received, with the receive
// chain's error code as its response.
void RE_SWC_End2End_Prof2(void) {
  // Zeroed so that a read that delivers nothing sends back zeros and not stack contents; its
  // result is not looked at.
  REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl received = {};
  Rte_TransformerError error = {};
  (void)Rte_Read_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2_XfrmErr(&received, &error);
  REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl sent;
  // Needed for the byte-wise copy below, but it compares sizes only. A field that is moved or
  // retyped at equal size must be changed in both record types.
  static_assert(sizeof sent == sizeof received, "the two records share one layout");
  (void)kvo_Xfrm_MemCopy(&sent, &received, sizeof sent);
  (void)Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2(&sent);
  (void)Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2(error.errorCode);
}

void RE_SWC_End2End_Prof6(void) {
  // Profile 6 uses one record type in both directions, so the received record is sent back without
  // a copy.
  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf record = {};
  Rte_TransformerError error = {};
  (void)Rte_Read_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd_XfrmErr(&record, &error);
  (void)Rte_Write_SWC_End2End_Prof6_P_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd(&record);
  (void)Rte_Write_SWC_End2End_Prof6_P_G_Eth_RTE_Resp_Prof6_G_Eth_RTE_Resp_Prof6(error.errorCode);
}

void RE_SWC_SomeIP_SR_Srlzd(void) {
  REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o record = {};
  Rte_TransformerError error = {};
  (void)Rte_Read_SWC_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr(&record, &error);
  // The sum is cut to 16 bits and wraps: 0x0001 becomes 0x205C and 0xFFFF becomes 0x205A. The
  // changed field lets the receiver tell an answer from a plain echo.
  record.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 = static_cast<uint16>(record.Rsrv1_ExtLgt_Lmp_On_Rq_Pr2 + kReservedIncrement);
  (void)Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd(&record);
  (void)Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_RTE_Resp_SomeIp_SR_G_Eth_RTE_Resp_SomeIP_SR(error.errorCode);
}

// The time base port is not connected: nothing to send.
void RE_SWC_GlobalTimeSync(void) {
  // The call needs somewhere to put its results; both locals and the return value are dropped.
  StbM_TimeStampType time = {};
  StbM_UserDataType user = {};
  (void)Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(&time, &user);
}

void kvo_E2EWP_GetVersionInfo(Std_VersionInfoType* VersionInfo_tp) {
  // A null pointer is ignored; otherwise the version reported is 0.1.0.
  if (VersionInfo_tp != nullptr) {
    VersionInfo_tp->vendorID = 0x7FFFu;
    VersionInfo_tp->moduleID = 176u;
    VersionInfo_tp->sw_major_version = 0u;
    VersionInfo_tp->sw_minor_version = 1u;
    VersionInfo_tp->sw_patch_version = 0u;
  }
}

}  // extern "C"
