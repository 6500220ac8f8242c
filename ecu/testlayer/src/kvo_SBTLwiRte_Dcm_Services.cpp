// The Dcm test client's data and routine services, which the diagnostic
// manager calls through the RTE, and the client's two inter-runnable
// variables they keep (the FE33 access trace and the F211 counter).
//
// Every service writes only within the buffer the diagnostic manager passes
// for its identifier or routine: the length of the identifier's data, and
// for routine 0x0201 at most the routine's 10-byte block, whatever length
// the caller hands in.
#include "Rte_ClientServer.h"
#include "SBTLwiRte_Clients.h"

extern "C" {
// The FE33 access trace is 1 at start and after a condition check, and 0x11 after a data read; a
// write leaves it alone. ServeDcm() in kvo_SBTLwiRte_Diag_Clients.cpp reports it and then sets it
// to 0xFF, so both files depend on this name and these values.
uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_Client_Read = 1u;
// An F211 read raises this counter before returning it, so the first read after start gives 2
// unless a write has set another value.
uint8 Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_Dcm_RDPI_Count = 1u;
}

// Pastes the short name onto the client's common prefix, so DCM_IRV(Dcm_RDPI_Count) is the second
// variable above. A name without such a variable does not compile.
#define DCM_IRV(name) Rte_Irv_kvo_SBTLwiRte_Dcm_Client_EIRV_##name

namespace {

// The negative response codes are those of UDS. This one answers a routine call whose operation
// status is not 0.
constexpr Dcm_NegativeResponseCodeType kGeneralReject = 0x10u;
constexpr Dcm_NegativeResponseCodeType kWrongLength = 0x13u;
constexpr Dcm_NegativeResponseCodeType kConditionsNotCorrect = 0x22u;
constexpr Dcm_NegativeResponseCodeType kOutOfRange = 0x31u;
constexpr Dcm_NegativeResponseCodeType kSecurityDenied = 0x33u;
// Upper bound for CopyBlock(). It must not exceed the size of the routine's input and output
// blocks, since the caller's length is limited by nothing else here.
constexpr uint16 kRoutineBlock = 10u;
// Eight bytes counting up from 0x11 end at 0x88, so an accepted write never reaches the point
// where the sum would wrap.
constexpr uint8 k3000MaxLength = 8u;

// A condition check: an error code already set becomes "conditions not
// correct".
Std_ReturnType ConditionCheck(Dcm_NegativeResponseCodeType* ErrorCode) {
  // ErrorCode is input as well as output: the caller must set it before the call, because its old
  // value alone decides the result. On success it stays 0.
  if (*ErrorCode != 0u) {
    *ErrorCode = kConditionsNotCorrect;
    return E_NOT_OK;
  }
  return E_OK;
}

// Echoes the error code it is handed: none passes; security denied, out of
// range and wrong length stay; any other becomes "conditions not correct".
Std_ReturnType Echo(Dcm_NegativeResponseCodeType* ErrorCode) {
  // For example, 0x31 on entry comes back as 0x31 and 0x10 comes back as 0x22, both with E_NOT_OK.
  switch (*ErrorCode) {
    case 0u:
      return E_OK;
    // These three codes leave without a write, which is what keeps the caller's reason in the
    // answer.
    case kSecurityDenied:
    case kOutOfRange:
    case kWrongLength:
      return E_NOT_OK;
    default:
      *ErrorCode = kConditionsNotCorrect;
      return E_NOT_OK;
  }
}

// Short-term adjustment: both control bytes set and no error code passes.
Std_ReturnType Adjust(const uint8* ControlStateInfo, Dcm_NegativeResponseCodeType* ErrorCode) {
  // The control bytes are read only while no error code is set. With code 0, the bytes 01 01 pass
  // and 01 00 gives 0x22; with code 0x33 the answer stays 0x33 whatever the bytes are.
  if (*ErrorCode == 0u) {
    if (ControlStateInfo[0] != 0u && ControlStateInfo[1] != 0u) {
      return E_OK;
    }
    *ErrorCode = kConditionsNotCorrect;
    return E_NOT_OK;
  }
  // The code is not 0 here, so Echo() can only refuse; it decides which code the caller sees.
  return Echo(ErrorCode);
}

// A write without data: the diagnostic manager cancels a pending write this
// way. It is refused before anything is read.
Std_ReturnType RefuseNoData(Dcm_NegativeResponseCodeType* ErrorCode) {
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}

// A two-byte write that only the expected bytes with no error code pass.
Std_ReturnType WriteExpect(const uint8* Data, uint8 first, uint8 second, Dcm_NegativeResponseCodeType* ErrorCode) {
  // This test must come before the comparison below, which reads Data[0] and Data[1].
  if (Data == nullptr) {
    return RefuseNoData(ErrorCode);
  }
  // A code set on entry is not kept as Echo() would keep it: 0x33 becomes 0x22 even when both
  // bytes match.
  if (*ErrorCode == 0u && Data[0] == first && Data[1] == second) {
    return E_OK;
  }
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}

// Data must have room for two bytes, so this serves only identifiers or elements of that length.
void Put2(uint8* Data, uint8 first, uint8 second) {
  Data[0] = first;
  Data[1] = second;
}

// Routine 0x0201's start and stop: the input block copied to the output.
Std_ReturnType CopyBlock(const uint8* In, Dcm_OpStatusType OpStatus, uint8* Out, const uint16* currentDataLength,
                         Dcm_NegativeResponseCodeType* ErrorCode) {
  // Only operation status 0 is served. The test comes first so that a refused call reads no length
  // and leaves the output block untouched.
  if (OpStatus != 0u) {
    *ErrorCode = kGeneralReject;
    return E_NOT_OK;
  }
  // A length of 25 copies 10 bytes and a length of 4 copies 4. A length of 0 copies nothing and
  // still succeeds. The limited value stays local: the caller's length is not changed.
  const uint16 length = (*currentDataLength > kRoutineBlock) ? kRoutineBlock : *currentDataLength;
  for (uint16 i = 0u; i < length; ++i) {
    Out[i] = In[i];
  }
  return E_OK;
}

}  // namespace

extern "C" {

// ---- 0x3000: four bytes read; a write of up to 8 bytes counting up by 0x11 ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_CCR(Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {
  return ConditionCheck(ErrorCode);
}
// The four bytes written here must agree with the length that the RDataLen service below reports;
// change both together.
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RData(Dcm_OpStatusType, uint8* Data) {
  Data[0] = 0x11u;
  Data[1] = 0x22u;
  Data[2] = 0x33u;
  Data[3] = 0x44u;
  return E_OK;
}
// The read length is fixed at 4, although a write may carry up to 8 bytes. It does not follow the
// length of an earlier write, as no written data is stored.
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_RDataLen(Dcm_OpStatusType, uint16* DataLength) {
  *DataLength = 4u;
  return E_OK;
}
// Passes only data that starts with 0x11 and in which every byte is its
// predecessor plus 0x11; a single 0x11 byte does not pass.
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_3000_1_WData(const uint8* Data, uint16 DataLength, Dcm_OpStatusType,
                                                               Dcm_NegativeResponseCodeType* ErrorCode) {
  // The length is checked before Data[0] is read, because a length of 0 promises no byte at all.
  // An error code set on entry takes the same exit, so 0x33 comes back as 0x13.
  if (*ErrorCode != 0u || DataLength == 0u || DataLength > k3000MaxLength) {
    *ErrorCode = kWrongLength;
    return E_NOT_OK;
  }
  // The loop below compares neighbours only, so the start value needs its own test; without it 22
  // 33 44 would pass.
  if (Data[0] != 0x11u) {
    *ErrorCode = kConditionsNotCorrect;
    return E_NOT_OK;
  }
  if (DataLength == 1u) {
    return E_NOT_OK;
  }
  for (uint16 i = 1u; i < DataLength; ++i) {
    // With 11 22 34 the loop stops at i = 2, since 0x22 + 0x11 is 0x33. The cast brings the sum
    // back to one byte, as the addition is done in a wider type.
    if (Data[i] != static_cast<uint8>(Data[i - 1u] + 0x11u)) {
      *ErrorCode = kConditionsNotCorrect;
      return E_NOT_OK;
    }
  }
  return E_OK;
}

// ---- 0x1000: elements 1 (FF 00) and 2 (12 34) ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_CCR(Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {
  return ConditionCheck(ErrorCode);
}
// The bytes read are the ones that this element's write expects, so a tester can write back what
// it has read. Element 2 keeps the same rule with its own pair; change read and write together.
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_RData(Dcm_OpStatusType, uint8* Data) {
  Put2(Data, 0xFFu, 0x00u);
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_1_WData(const uint8* Data, Dcm_OpStatusType,
                                                               Dcm_NegativeResponseCodeType* ErrorCode) {
  // Nothing is stored: the write only compares, and a later read gives the same fixed bytes.
  return WriteExpect(Data, 0xFFu, 0x00u, ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_CCR(Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {
  return ConditionCheck(ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_RData(Dcm_OpStatusType, uint8* Data) {
  Put2(Data, 0x12u, 0x34u);
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_1000_2_WData(const uint8* Data, Dcm_OpStatusType,
                                                               Dcm_NegativeResponseCodeType* ErrorCode) {
  return WriteExpect(Data, 0x12u, 0x34u, ErrorCode);
}

// ---- 0xFE33: its condition check always refuses; the trace shows who ran ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_CCR(Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {
  // The trace is set although the check refuses. After a query has left 0xFF, a 1 means that the
  // condition check was the last to run, and 0x11 that the data read was.
  DCM_IRV(Dcm_Client_Read) = 1u;
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_RData(Dcm_OpStatusType, uint8* Data) {
  Put2(Data, 0xAAu, 0xBBu);
  // The value must differ from the 1 of the condition check and from the 0xFF that a query leaves,
  // or the three cases could not be told apart.
  DCM_IRV(Dcm_Client_Read) = 0x11u;
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE33_1_WData(const uint8* Data, Dcm_OpStatusType,
                                                               Dcm_NegativeResponseCodeType* ErrorCode) {
  // A write without data leaves here before Data is read, with the code 0x22. The access trace is
  // not changed by any path of this service.
  if (Data == nullptr) {
    return RefuseNoData(ErrorCode);
  }
  if (Data[0] == 0xAAu && Data[1] == 0xBBu) {
    return E_OK;
  }
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}

// ---- 0xFE88, 0xFE89: I/O control ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_FreezeCurrentState(Dcm_OpStatusType,
                                                                          Dcm_NegativeResponseCodeType* ErrorCode) {
  // Freeze and reset of FE88 turn any code set on entry into 0x22. The FE89 elements below use
  // Echo() instead and keep 0x13, 0x31 and 0x33.
  return ConditionCheck(ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ResetToDefault(Dcm_OpStatusType,
                                                                      Dcm_NegativeResponseCodeType* ErrorCode) {
  return ConditionCheck(ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_RData(Dcm_OpStatusType, uint8* Data) {
  Put2(Data, 0xAAu, 0xBBu);
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ReturnControlToECU(Dcm_NegativeResponseCodeType* ErrorCode) {
  // No operation status is passed for this service, so the result rests on the error code alone.
  return Echo(ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE88_ShortTermAdjustment(const uint8* ControlStateInfo,
                                                                           Dcm_OpStatusType,
                                                                           Dcm_NegativeResponseCodeType* ErrorCode) {
  return Adjust(ControlStateInfo, ErrorCode);
}

// Generates the read service and the four control services of one FE89 element; n goes into the
// function names, first and second are the bytes read. Each line but the last must end in a
// backslash, and a line comment inside would swallow the lines after it.
#define DCM_FE89_ELEMENT(n, first, second)                                                                    \
  Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_##n##_RData(Dcm_OpStatusType, uint8* Data) {         \
    Put2(Data, first, second);                                                                                \
    return E_OK;                                                                                              \
  }                                                                                                           \
  Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_##n##_FreezeCurrentState(                            \
      Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {                                            \
    return Echo(ErrorCode);                                                                                   \
  }                                                                                                           \
  Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_##n##_ResetToDefault(                                \
      Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {                                            \
    return Echo(ErrorCode);                                                                                   \
  }                                                                                                           \
  Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_##n##_ReturnControlToECU(                            \
      Dcm_NegativeResponseCodeType* ErrorCode) {                                                              \
    return Echo(ErrorCode);                                                                                   \
  }                                                                                                           \
  Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_FE89_##n##_ShortTermAdjustment(                           \
      const uint8* ControlStateInfo, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* ErrorCode) {            \
    return Adjust(ControlStateInfo, ErrorCode);                                                               \
  }
// Element 1 reads CC DD and element 2 reads EE FF; their control services behave alike.
DCM_FE89_ELEMENT(1, 0xCCu, 0xDDu)
DCM_FE89_ELEMENT(2, 0xEEu, 0xFFu)
#undef DCM_FE89_ELEMENT

// ---- 0xF211: the periodic identifier counts its reads ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_CCR(Dcm_NegativeResponseCodeType* ErrorCode) {
  return Echo(ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_RData(uint8* Data) {
  // The raise comes before the copy, so after a write of 5 the next read gives 06 06 06 06. The
  // cast makes 0xFF wrap to 0.
  DCM_IRV(Dcm_RDPI_Count) = static_cast<uint8>(DCM_IRV(Dcm_RDPI_Count) + 1u);
  for (uint8 i = 0u; i < 4u; ++i) {
    Data[i] = DCM_IRV(Dcm_RDPI_Count);
  }
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_WData(const uint8* Data,
                                                                      Dcm_NegativeResponseCodeType* ErrorCode) {
  // A write without data ends before the counter is touched, so the count goes on from its old
  // value.
  if (Data == nullptr) {
    return RefuseNoData(ErrorCode);
  }
  // Only the first data byte is used. The counter takes it whatever the error code is; Echo() then
  // decides just the answer.
  DCM_IRV(Dcm_RDPI_Count) = Data[0];
  return Echo(ErrorCode);
}

// ---- routine 0x0200: two bytes in, two bytes out ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Start(uint8 In1, uint8 In2, Dcm_OpStatusType, uint8* Out1,
                                                                  uint8* Out2, Dcm_NegativeResponseCodeType* ErrorCode) {
  *Out1 = In1;
  *Out2 = In2;
  // Both outputs are already set, so a refused start returns its inputs too. A1 A2 clears any code
  // set on entry; A1 A3 is refused with 0x22.
  if (In1 == 0xA1u && In2 == 0xA2u) {
    *ErrorCode = 0u;
    return E_OK;
  }
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_Stop(uint8 In1, uint8 In2, Dcm_OpStatusType OpStatus,
                                                                 uint8* Out1, uint8* Out2,
                                                                 Dcm_NegativeResponseCodeType* ErrorCode) {
  // Unlike the start service, this one looks at the operation status first, so a call refused here
  // leaves both outputs unwritten.
  if (OpStatus != 0u) {
    *ErrorCode = kGeneralReject;
    return E_NOT_OK;
  }
  *Out1 = In1;
  *Out2 = In2;
  // A stop has its own pair, B1 B2; the start's A1 A2 gives 0x22 here. The outputs echo the inputs
  // in both cases.
  if (In1 == 0xB1u && In2 == 0xB2u) {
    *ErrorCode = 0u;
    return E_OK;
  }
  *ErrorCode = kConditionsNotCorrect;
  return E_NOT_OK;
}
// The results are fixed and do not depend on an earlier start or stop, since routine 0x0200 keeps
// no state.
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0200_RequestResults(Dcm_OpStatusType OpStatus, uint8* Out1,
                                                                           uint8* Out2,
                                                                           Dcm_NegativeResponseCodeType* ErrorCode) {
  if (OpStatus != 0u) {
    *ErrorCode = kGeneralReject;
    return E_NOT_OK;
  }
  *Out1 = 0xD1u;
  *Out2 = 0xD2u;
  *ErrorCode = 0u;
  return E_OK;
}

// ---- routine 0x0201: a block echoed ----
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Start(const uint8* In, Dcm_OpStatusType OpStatus,
                                                                  uint8* Out, uint16* currentDataLength,
                                                                  Dcm_NegativeResponseCodeType* ErrorCode) {
  // CopyBlock() takes the length as const, so the caller still finds the value it handed in, even
  // if fewer bytes were copied.
  return CopyBlock(In, OpStatus, Out, currentDataLength, ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_Stop(const uint8* In, Dcm_OpStatusType OpStatus, uint8* Out,
                                                                 uint16* currentDataLength,
                                                                 Dcm_NegativeResponseCodeType* ErrorCode) {
  return CopyBlock(In, OpStatus, Out, currentDataLength, ErrorCode);
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspRoutine_0x0201_RequestResults(Dcm_OpStatusType OpStatus, uint8* Out,
                                                                           uint16* currentDataLength,
                                                                           Dcm_NegativeResponseCodeType* ErrorCode) {
  *currentDataLength = 2u;
  // The length has been set to 2 by now, so a refused call reports 2 as well, but writes no output
  // byte.
  if (OpStatus != 0u) {
    *ErrorCode = kGeneralReject;
    return E_NOT_OK;
  }
  // Exactly as many bytes are written as the length set above; the two must change together.
  Out[0] = 0xC1u;
  Out[1] = 0xC1u;
  return E_OK;
}

}  // extern "C"
