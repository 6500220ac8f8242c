// The end-to-end transformer: adds (protect) or checks and strips (check) an
// end-to-end header around a buffer. The per-element transformers are
// generated with the configuration (config/xfrm) on the helpers below.
#pragma once

#include "E2E_P02.h"
#include "E2E_P06.h"
#include "E2E_SM.h"
#include "Std_Types.h"

#define E2EXF_MODULE_ID 176u
#define E2EXF_VENDOR_ID 0x7FFFu
#define E2EXF_SW_MAJOR_VERSION 1u
#define E2EXF_SW_MINOR_VERSION 0u
#define E2EXF_SW_PATCH_VERSION 0u

// Transformer results: success, hard error (not initialised, bad arguments,
// protect failure) and a failed state machine check. A successful check
// answers its mapped status OR the state machine's state shifted left by 4.
#define E_OK_XF 0x00u
#define E_SAFETY_HARD_RUNTIMEERROR 0xFFu
#define E2EXF_E_SM_CHECK_FAILED 0x77u

typedef struct {
  uint8 dummy;
} E2EXf_ConfigType;

// A receiving element's state machine: its configuration, state and window.
typedef struct {
  const E2E_SMConfigType* config;
  E2E_SMCheckStateType* state;
  uint8* window;
} E2EXf_SMType;

// The profile 6 layout: the 8-byte SOME/IP header, then the 5-byte
// end-to-end header, then the payload.
#define E2EXF_P06_HEADER_OFFSET 8u
#define E2EXF_P06_HEADER_LENGTH 5u

extern "C" {
// Set by E2EXf_Init when every state was initialised, cleared by
// E2EXf_DeInit; every transformer is a hard error while it is FALSE.
extern boolean E2EXf_Prv_Initialized_b;

void E2EXf_Init(const E2EXf_ConfigType* config);
void E2EXf_DeInit(void);
void E2EXf_GetVersionInfo(Std_VersionInfoType* VersionInfo_tp);

// The configuration's start-up: initialises every element's states; TRUE
// only if each initialisation succeeded (config/xfrm).
boolean E2EXf_Prv_Lcfg_Init(void);

// Forward byte-by-byte copy (an output below its overlapping input is copied
// correctly).
void E2EXf_Prv_MemCopyLeft(uint8* dest, const uint8* src, uint32 length);

// The transformers of one profile, for the generated per-element functions.
uint8 E2EXf_Prv_P02Protect(const E2E_P02ConfigType* config, E2E_P02ProtectStateType* state, uint8* buffer,
                           uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength);
uint8 E2EXf_Prv_P02Check(const E2E_P02ConfigType* config, E2E_P02CheckStateType* state, const E2EXf_SMType* sm,
                         uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength);
uint8 E2EXf_Prv_P06Protect(const E2E_P06ConfigType* config, E2E_P06ProtectStateType* state, uint8* buffer,
                           uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength);
uint8 E2EXf_Prv_P06Check(const E2E_P06ConfigType* config, E2E_P06CheckStateType* state, const E2EXf_SMType* sm,
                         uint8* buffer, uint16* bufferLength, const uint8* inputBuffer, uint16 inputBufferLength);
}
