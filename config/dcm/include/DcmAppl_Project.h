// This ECU's own diagnostic functions: seed and key functions of the
// security table, the generated communication-control glue, the project
// callbacks beyond the module's fixed set, and the reset-surviving record.
#pragma once

#include "DcmAppl.h"

extern "C" {
Std_ReturnType Dcm_GetSeed(Dcm_SecLevelType, uint32, uint32, const uint8*, uint8*, Dcm_OpStatusType,
                           Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_GetSeed_2(Dcm_SecLevelType, uint32, uint32, const uint8*, uint8*, Dcm_OpStatusType,
                             Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_GetSeed_3(Dcm_SecLevelType, uint32, uint32, const uint8*, uint8*, Dcm_OpStatusType,
                             Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_GetSeed_4(Dcm_SecLevelType, uint32, uint32, const uint8*, uint8*, Dcm_OpStatusType,
                             Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_CompareKey(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_CompareKey_2(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_CompareKey_3(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
Std_ReturnType Dcm_CompareKey_4(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);

Std_ReturnType Dcm_ComMChannel_CAN1_SwitchIndication(Dcm_CommunicationModeType mode);
Std_ReturnType Dcm_ComMChannel_FR_SwitchIndication(Dcm_CommunicationModeType mode);
Std_ReturnType Dcm_ComMChannel_Eth_NVLAN_SwitchIndication(Dcm_CommunicationModeType mode);
boolean Dcm_ComMChannel_CAN1_IsModeDefault(void);
boolean Dcm_ComMChannel_FR_IsModeDefault(void);
boolean Dcm_ComMChannel_Eth_NVLAN_IsModeDefault(void);

// The memory that ReadMemoryByAddress and WriteMemoryByAddress serve: its
// link-time address is the address a tester sends.
#define DCM_MEMORY_WINDOW_SIZE 256u
extern uint8 Dcm_MemoryWindow_au8[DCM_MEMORY_WINDOW_SIZE];
void RmbaRamRom_V(Dcm_MsgContextType* pMsgContext);
void WmbaRamRom_V(Dcm_MsgContextType* pMsgContext);

uint8 DcmAppl_DcmCheckSeed(uint32 SeedLen, const uint8* Seed);
Std_ReturnType DcmAppl_DcmSetFault(uint8 In, Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);
// Routines of the project that do nothing here (their outputs stay as they are).
Std_ReturnType DcmAppl_DcmStartEraseFlash(sint8 In1, sint8 In2, Dcm_OpStatusType OpStatus, sint16* Out1, sint16* Out2,
                                          Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType DcmAppl_DcmStopEraseFlash(uint16 In1, uint16 In2, Dcm_OpStatusType OpStatus, uint8* Out1, uint8* Out2,
                                         Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType DcmAppl_DcmRqResEraseFlash(Dcm_OpStatusType OpStatus, uint32* Out1, uint32* Out2,
                                          Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType DcmAppl_DcmStartChecksum(const uint8* In, Dcm_OpStatusType OpStatus, uint8* Out, uint16* Length,
                                        Dcm_NegativeResponseCodeType* Nrc);
}

// The reset-surviving record: a small file beside the flash image, written
// whole or not at all and checked when read. The file name is relative to
// the working directory.
extern const char* const DcmAppl_ProgConditionsFile;
// The record as stored, and back: false when its size or check value is wrong.
constexpr unsigned DCMAPPL_PROGCOND_FILE_SIZE = 35u;
void DcmAppl_EncodeProgConditions(const Dcm_ProgConditionsType& r, uint8 (&out)[DCMAPPL_PROGCOND_FILE_SIZE]);
bool DcmAppl_DecodeProgConditions(const uint8* data, unsigned length, Dcm_ProgConditionsType& r);
