// The flash driver: the services the flash EEPROM emulation calls. Jobs are
// accepted by a service and executed as a whole by the next Fls_MainFunction;
// the flash lives in the image file "vecu_mcal_fls.bin" of the working
// directory, so its content survives from one run to the next.
#pragma once

#include "Fls_Types.h"
#include "MemIf_Types.h"
#include "Std_Types.h"

#define FLS_MODULE_ID 92u
#define FLS_VENDOR_ID 0x7FFFu
#define FLS_INSTANCE_ID 0u
#define FLS_SW_MAJOR_VERSION 1u
#define FLS_SW_MINOR_VERSION 0u
#define FLS_SW_PATCH_VERSION 38u

// Size of the flash (the range check uses this, not the configuration).
#define FLS_TOTAL_SIZE 195584u
// Value of an erased byte.
#define FLS_ERASED_VALUE 0x15u
// The data-flash window of the target controller; addresses inside it are
// translated to flash offsets.
#define FLS_DATA_FLASH_START 0xFF200400u
#define FLS_DATA_FLASH_END 0xFF22FFFFu

// Service ids.
#define FLS_SID_INIT 0u
#define FLS_SID_ERASE 1u
#define FLS_SID_WRITE 2u
#define FLS_SID_CANCEL 3u
#define FLS_SID_GETSTATUS 4u
#define FLS_SID_GETJOBRESULT 5u
#define FLS_SID_MAINFUNCTION 6u
#define FLS_SID_READ 7u
#define FLS_SID_COMPARE 8u
#define FLS_SID_SETMODE 9u
#define FLS_SID_BLANKCHECK 10u
#define FLS_SID_GETVERSIONINFO 16u

// Development errors.
#define FLS_E_PARAM_CONFIG 1u
#define FLS_E_PARAM_ADDRESS 2u
#define FLS_E_PARAM_LENGTH 3u
#define FLS_E_PARAM_DATA 4u
#define FLS_E_UNINIT 5u
#define FLS_E_BUSY 6u
#define FLS_E_VERIFY_ERASE_FAILED 7u
#define FLS_E_VERIFY_WRITE_FAILED 8u
#define FLS_E_TIMEOUT 9u
#define FLS_E_PARAM_POINTER 10u

extern "C" {

// One group of equal sectors.
typedef struct {
  Fls_AddressType FlsSectorStartaddress;
  Fls_LengthType FlsPageSize;
  Fls_LengthType FlsSectorSize;
  Fls_LengthType FlsNumberOfSectors;
  Fls_LengthType FlsNumberOfPages;
} Fls_SectorType;

typedef struct {
  void (*FlsJobEndNotification)(void);    // may be null
  void (*FlsJobErrorNotification)(void);  // may be null
  const Fls_SectorType* FlsSectorList;
  uint32 FlsSectorListSize;
  MemIf_ModeType FlsMode;  // mode taken at initialisation
} Fls_ConfigType;

// The configuration (config/fls).
extern const Fls_SectorType Fls_SectorList[];
extern const Fls_ConfigType FlsConfigData[];

// A null pointer selects FlsConfigData.
void Fls_Init(const Fls_ConfigType* ConfigPtr);
Std_ReturnType Fls_Erase(Fls_AddressType TargetAddress, Fls_LengthType Length);
Std_ReturnType Fls_Write(Fls_AddressType TargetAddress, const uint8* SourceAddressPtr, Fls_LengthType Length);
Std_ReturnType Fls_Read(Fls_AddressType SourceAddress, uint8* TargetAddressPtr, Fls_LengthType Length);
Std_ReturnType Fls_Compare(Fls_AddressType SourceAddress, const uint8* TargetAddressPtr, Fls_LengthType Length);
Std_ReturnType Fls_BlankCheck(Fls_AddressType TargetAddress, Fls_LengthType Length);
MemIf_JobResultType Fls_GetJobResult(void);
void Fls_SetMode(MemIf_ModeType Mode);
void Fls_MainFunction(void);
}
