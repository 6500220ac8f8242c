// The mode manager's configuration of this ECU: the request sources of every
// request type with their id tables, stored modes, processing kinds and
// deferred flags, the interrupt queue, and the rule-evaluation entries the
// engine calls.
#pragma once

#include "BswM.h"

// Request types: the number is the queue's request type, the bit number in
// BswM_Prv_DfrdReqst_u32 and the index of BswM_Prv_ReqTypes_cast.
#define BSWM_REQTYPE_CANSM 0u
#define BSWM_REQTYPE_COMM 1u
#define BSWM_REQTYPE_ETHSM 4u
#define BSWM_REQTYPE_FRSM 5u
#define BSWM_REQTYPE_GENERIC 6u
#define BSWM_REQTYPE_LINSM 7u
#define BSWM_REQTYPE_NVM_JOBMODE 11u
#define BSWM_REQTYPE_COMM_PNC 15u
#define BSWM_REQTYPE_COUNT 16u

#define BSWM_CFG_NUM_CANSM 2u
#define BSWM_CFG_NUM_COMM 6u
#define BSWM_CFG_NUM_ETHSM 2u
#define BSWM_CFG_NUM_FRSM 1u
#define BSWM_CFG_NUM_GENERIC 54u
#define BSWM_CFG_NUM_LINSM 1u
#define BSWM_CFG_NUM_NVM_JOBMODE 1u
#define BSWM_CFG_NUM_COMM_PNC 2u

// Length of the interrupt queue.
#define BSWM_CFG_INTRPTQUEUE_LEN 1

// One request type as the engine sees it. Exactly one of the two id tables
// and one of the two stored-mode arrays is set.
typedef struct {
  uint16 NumId_u16;
  const uint8* IdTab8_pcu8;
  const uint16* IdTab16_pcu16;
  uint8* Modes8_pu8;
  uint16* Modes16_pu16;
  BswM_ModeManagement_tst* Info_pst;
  boolean* Dfrd_pb;
  // The type's rule-evaluation entry, with the source's external id.
  void (*CalcRule_pfct)(uint16 id_u16, BswM_ReqProcessing_ten processing_en);
} BswM_Prv_ReqType_tst;

typedef struct {
  uint8 RequestType_u8;
  uint16 SourceIndex_u16;
  uint16 Mode_u16;
} BswM_Prv_IntrptQueueBuf_tst;

typedef struct {
  sint8 HeadIndex_s8;
  sint8 TailIndex_s8;
} BswM_Prv_IntrptQueueInfo_tst;

extern "C" {
// Request types by number; NumId_u16 0 marks a number that is not a type.
extern const BswM_Prv_ReqType_tst BswM_Prv_ReqTypes_cast[BSWM_REQTYPE_COUNT];
// The order in which the deferred pass serves the types.
extern const uint8 BswM_Prv_DfrdTypeOrder_cau8[8];

extern const uint8 BswM_Prv_idCanSMChnTab_cau8[BSWM_CFG_NUM_CANSM];
extern CanSM_BswMCurrentStateType BswM_Prv_CanSMChnState_aen[BSWM_CFG_NUM_CANSM];
extern BswM_ModeManagement_tst BswM_Prv_CanSMStateInfo_ast[BSWM_CFG_NUM_CANSM];
extern boolean BswM_Prv_Dfrd_CanSMState_ab[BSWM_CFG_NUM_CANSM];

extern const uint8 BswM_Prv_idComMChnTab_cau8[BSWM_CFG_NUM_COMM];
extern ComM_ModeType BswM_Prv_ComMChnMode_aen[BSWM_CFG_NUM_COMM];
extern BswM_ModeManagement_tst BswM_Prv_ComMModeInfo_ast[BSWM_CFG_NUM_COMM];
extern boolean BswM_Prv_Dfrd_ComMMode_ab[BSWM_CFG_NUM_COMM];

extern const uint8 BswM_Prv_idEthSMChnTab_cau8[BSWM_CFG_NUM_ETHSM];
extern EthSM_NetworkModeStateType BswM_Prv_EthSMChnState_aen[BSWM_CFG_NUM_ETHSM];
extern BswM_ModeManagement_tst BswM_Prv_EthSMStateInfo_ast[BSWM_CFG_NUM_ETHSM];
extern boolean BswM_Prv_Dfrd_EthSMState_ab[BSWM_CFG_NUM_ETHSM];

extern const uint8 BswM_Prv_idFrSMChnTab_cau8[BSWM_CFG_NUM_FRSM];
extern FrSM_BswM_StateType BswM_Prv_FrSMChnState_aen[BSWM_CFG_NUM_FRSM];
extern BswM_ModeManagement_tst BswM_Prv_FrSMStateInfo_ast[BSWM_CFG_NUM_FRSM];
extern boolean BswM_Prv_Dfrd_FrSMState_ab[BSWM_CFG_NUM_FRSM];

extern const BswM_UserType BswM_Prv_idUsrTab_cauo[BSWM_CFG_NUM_GENERIC];
extern const BswM_ModeType BswM_Prv_MaxMode_idUsrTab_cauo[BSWM_CFG_NUM_GENERIC];
extern BswM_ModeType BswM_Prv_ModeReq_auo[BSWM_CFG_NUM_GENERIC];
extern BswM_ModeManagement_tst BswM_Prv_ModeReqInfo_ast[BSWM_CFG_NUM_GENERIC];
extern boolean BswM_Prv_Dfrd_ModeReq_ab[BSWM_CFG_NUM_GENERIC];

extern const uint8 BswM_Prv_idLinSMChnTab_cau8[BSWM_CFG_NUM_LINSM];
extern LinSM_ModeType BswM_Prv_LinSmChnMode_aen[BSWM_CFG_NUM_LINSM];
extern BswM_ModeManagement_tst BswM_Prv_LinSmModeInfo_ast[BSWM_CFG_NUM_LINSM];
extern boolean BswM_Prv_Dfrd_LinSmMode_ab[BSWM_CFG_NUM_LINSM];

extern const uint8 BswM_Prv_idNvMServTab_cau8[BSWM_CFG_NUM_NVM_JOBMODE];
extern NvM_RequestResultType BswM_Prv_NvMCrntJbMode_aen[BSWM_CFG_NUM_NVM_JOBMODE];
extern BswM_ModeManagement_tst BswM_Prv_NvMCrntJbModeInfo_ast[BSWM_CFG_NUM_NVM_JOBMODE];
extern boolean BswM_Prv_Dfrd_NvMReqCrntJbMode_ab[BSWM_CFG_NUM_NVM_JOBMODE];

extern const uint8 BswM_Prv_idComMPncTab_cau8[BSWM_CFG_NUM_COMM_PNC];
extern ComM_PncModeType BswM_Prv_ComMPncMode_aen[BSWM_CFG_NUM_COMM_PNC];
extern BswM_ModeManagement_tst BswM_Prv_ComMPncModeInfo_ast[BSWM_CFG_NUM_COMM_PNC];
extern boolean BswM_Prv_Dfrd_ComMPncMode_ab[BSWM_CFG_NUM_COMM_PNC];

// The watchdog's partition-reset source.
extern Os_ApplicationType BswM_Prv_WdgMApp_u8;
extern BswM_ModeManagement_tst BswM_Prv_WdgMAppInfo_st;
extern boolean BswM_Prv_Dfrd_WdgMApp_b;

// Rule-evaluation entries, one per request type, and the reset of the
// deferred rules' executed marks before every deferred pass.
void BswM_CalcRule_CanSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_ComMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_EthSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_FrSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_GenericRequest(BswM_UserType User, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_LinSMIndication(NetworkHandleType Network, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_NvMJobModeIndication(uint8 ServiceId, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_ComMPncRequest(PNCHandleType Pnc, BswM_ReqProcessing_ten processing);
void BswM_CalcRule_WdgMRequestPartitionReset(BswM_ReqProcessing_ten processing);
void BswM_Cfg_ClearFlgDrfdRuleExecuted(void);
}
