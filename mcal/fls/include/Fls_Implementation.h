// The flash driver's implementation functions. The services of Fls.h forward
// here with fromAction FALSE; the flash device runs tool-injected jobs through
// the same functions with fromAction TRUE, so that they pass the same checks.
// The flag only decides where a development error goes: always to the
// device's "DET" event, and to the development error tracer only when FALSE.
#pragma once

#include "Fls.h"

void Fls_Init_helper(const Fls_ConfigType* ConfigPtr, boolean fromAction);
Std_ReturnType Fls_Erase_helper(Fls_AddressType TargetAddress, Fls_LengthType Length, boolean fromAction);
Std_ReturnType Fls_Write_helper(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length,
                                boolean fromAction);
Std_ReturnType Fls_Read_helper(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length,
                               boolean fromAction);
Std_ReturnType Fls_Compare_helper(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr, Fls_LengthType Length,
                                  boolean fromAction);
Std_ReturnType Fls_BlankCheck_helper(Fls_AddressType TargetAddress, Fls_LengthType Length, boolean fromAction);
void Fls_Cancel_helper(boolean fromAction);
MemIf_StatusType Fls_GetStatus_helper(void);
MemIf_JobResultType Fls_GetJobResult_helper(boolean fromAction);
void Fls_SetMode_helper(MemIf_ModeType Mode, boolean fromAction);
void Fls_GetVersionInfo_helper(Std_VersionInfoType* VersioninfoPtr, boolean fromAction);
void Fls_MainFunction_helper(boolean fromAction);

// First byte of the mapped flash image, unchecked.
uint32* Fls_BaseAddress(void);

// Reports a development error: kept as the flash's last error code, shown on
// the flash device and, unless fromAction, passed to Det_ReportError.
// Always E_NOT_OK.
Std_ReturnType RaiseDetError(uint8 instance, uint8 api, uint8 err, boolean fromAction);
