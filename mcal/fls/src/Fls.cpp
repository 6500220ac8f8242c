// The flash driver's services: each forwards to its implementation function
// as a call of the ECU software (fromAction FALSE).
#include "Fls.h"

#include "Fls_Implementation.h"

extern "C" {

void Fls_Init(const Fls_ConfigType* ConfigPtr) { Fls_Init_helper(ConfigPtr, FALSE); }

// An accepted erase is only recorded here. The flash changes when Fls_MainFunction runs, and until
// then the job result stays pending.
Std_ReturnType Fls_Erase(Fls_AddressType TargetAddress, Fls_LengthType Length) {
  return Fls_Erase_helper(TargetAddress, Length, FALSE);
}

// The hardware model keeps the source pointer and reads through it when the job runs, so the
// buffer must stay valid and unchanged until the job is no longer pending.
Std_ReturnType Fls_Write(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length) {
  return Fls_Write_helper(TargetAddress, SourceAddressPtr, Length, FALSE);
}

Std_ReturnType Fls_Read(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length) {
  return Fls_Read_helper(SourceAddress, TargetAddressPtr, Length, FALSE);
}

Std_ReturnType Fls_Compare(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr, Fls_LengthType Length) {
  return Fls_Compare_helper(SourceAddress, TargetAddressPtr, Length, FALSE);
}

Std_ReturnType Fls_BlankCheck(Fls_AddressType TargetAddress, Fls_LengthType Length) {
  return Fls_BlankCheck_helper(TargetAddress, Length, FALSE);
}

MemIf_JobResultType Fls_GetJobResult(void) { return Fls_GetJobResult_helper(FALSE); }

void Fls_SetMode(MemIf_ModeType Mode) { Fls_SetMode_helper(Mode, FALSE); }

// Drives the recorded job. Without this call an accepted job never leaves the pending state.
void Fls_MainFunction(void) { Fls_MainFunction_helper(FALSE); }

}  // extern "C"
