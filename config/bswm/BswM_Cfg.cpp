// The mode manager's request sources of this ECU.
#include "BswM_Cfg.h"

namespace {
// Holds the stored modes of the mode manager's request sources and describes them to the rule
// evaluation through one table, BswM_Prv_ReqTypes_cast, indexed by request type. Each kind of
// source has parallel arrays for external id, current mode, processing info and a deferred flag.
// One index means the same source in all arrays of a kind, so adding or moving a source means
// changing them together. The rule evaluation searches the id array, then uses the index found to
// read the mode and the validity flag. The lambdas lead from a table entry back to the rule entry
// of its kind.
constexpr BswM_ModeManagement_tst kImmediate = {BSWM_IMMEDIATE, FALSE};
// The FALSE in both constants is the validity flag. While it is FALSE, EvaluateSource skips the
// source's rules, so the start value of a mode array sets off no action list by that path.
constexpr BswM_ModeManagement_tst kDeferred = {BSWM_DEFERRED, FALSE};
// The largest 16-bit value: no stored mode can lie above it.
constexpr BswM_ModeType kNoLimit = 65535u;
}  // namespace

extern "C" {

// Position gives the index: network 4 is at index 1, so its state, info and flag are the elements
// [1] of the next three arrays.
const uint8 BswM_Prv_idCanSMChnTab_cau8[BSWM_CFG_NUM_CANSM] = {3u, 4u};
CanSM_BswMCurrentStateType BswM_Prv_CanSMChnState_aen[BSWM_CFG_NUM_CANSM] = {0u, 0u};
BswM_ModeManagement_tst BswM_Prv_CanSMStateInfo_ast[BSWM_CFG_NUM_CANSM] = {kImmediate, kImmediate};
boolean BswM_Prv_Dfrd_CanSMState_ab[BSWM_CFG_NUM_CANSM] = {};

// The ids need not be sorted, because they are found by linear search: network 5 has index 4 here.
// Networks 3 and 4 also occur in the CanSM table, 7 in the FrSM, 9 in the LinSM, and 5 and 6 in
// the EthSM table.
const uint8 BswM_Prv_idComMChnTab_cau8[BSWM_CFG_NUM_COMM] = {3u, 4u, 7u, 9u, 5u, 6u};
ComM_ModeType BswM_Prv_ComMChnMode_aen[BSWM_CFG_NUM_COMM] = {};
BswM_ModeManagement_tst BswM_Prv_ComMModeInfo_ast[BSWM_CFG_NUM_COMM] = {
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate};
boolean BswM_Prv_Dfrd_ComMMode_ab[BSWM_CFG_NUM_COMM] = {};

// An index is valid only within its own kind: network 5 is index 0 here but index 4 in the ComM
// arrays.
const uint8 BswM_Prv_idEthSMChnTab_cau8[BSWM_CFG_NUM_ETHSM] = {5u, 6u};
EthSM_NetworkModeStateType BswM_Prv_EthSMChnState_aen[BSWM_CFG_NUM_ETHSM] = {};
BswM_ModeManagement_tst BswM_Prv_EthSMStateInfo_ast[BSWM_CFG_NUM_ETHSM] = {kImmediate, kImmediate};
boolean BswM_Prv_Dfrd_EthSMState_ab[BSWM_CFG_NUM_ETHSM] = {};

const uint8 BswM_Prv_idFrSMChnTab_cau8[BSWM_CFG_NUM_FRSM] = {7u};
FrSM_BswM_StateType BswM_Prv_FrSMChnState_aen[BSWM_CFG_NUM_FRSM] = {};
BswM_ModeManagement_tst BswM_Prv_FrSMStateInfo_ast[BSWM_CFG_NUM_FRSM] = {kImmediate};
boolean BswM_Prv_Dfrd_FrSMState_ab[BSWM_CFG_NUM_FRSM] = {};

// Generic users: 0, 3 to 9 and 20; 23 to 53; 1; 2; then twelve on/off users.
const BswM_UserType BswM_Prv_idUsrTab_cauo[BSWM_CFG_NUM_GENERIC] = {
    0u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  20u,
    23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 37u, 38u,
    39u, 40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u, 48u, 49u, 50u, 51u, 52u, 53u,
    1u,  2u,
    17u, 16u, 13u, 12u, 11u, 10u, 18u, 19u, 15u, 14u, 21u, 22u};
// Same order as the user table above: the first 40 users have no limit, user 1 goes up to 2, user
// 2 up to 7, and the twelve on/off users up to 1. A user inserted above needs its limit at the
// same position here.
const BswM_ModeType BswM_Prv_MaxMode_idUsrTab_cauo[BSWM_CFG_NUM_GENERIC] = {
    kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit,
    kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit,
    kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit,
    kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit,
    kNoLimit, kNoLimit, kNoLimit, kNoLimit,
    2u, 7u,
    1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 1u};
// Generic modes are 16 bits wide, unlike the 8-bit modes of the other kinds, so the table entry
// for this kind fills the 16-bit pointers instead.
BswM_ModeType BswM_Prv_ModeReq_auo[BSWM_CFG_NUM_GENERIC] = {};
// Users 0, 3, 4, 5, 7, 8, 9, 20 and 31 are deferred.
BswM_ModeManagement_tst BswM_Prv_ModeReqInfo_ast[BSWM_CFG_NUM_GENERIC] = {
    kDeferred,  kDeferred,  kDeferred,  kDeferred,  kImmediate, kDeferred,  kDeferred,
    kDeferred,  kDeferred,  kImmediate, kImmediate, kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kDeferred,  kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate, kImmediate,
    kImmediate, kImmediate, kImmediate, kImmediate, kImmediate};
boolean BswM_Prv_Dfrd_ModeReq_ab[BSWM_CFG_NUM_GENERIC] = {};

const uint8 BswM_Prv_idLinSMChnTab_cau8[BSWM_CFG_NUM_LINSM] = {9u};
LinSM_ModeType BswM_Prv_LinSmChnMode_aen[BSWM_CFG_NUM_LINSM] = {LINSM_NO_COM};
BswM_ModeManagement_tst BswM_Prv_LinSmModeInfo_ast[BSWM_CFG_NUM_LINSM] = {kImmediate};
boolean BswM_Prv_Dfrd_LinSmMode_ab[BSWM_CFG_NUM_LINSM] = {};

// The id here is a service id, not a network: 13 is the one service whose job result is stored,
// and rule 40 reads it.
const uint8 BswM_Prv_idNvMServTab_cau8[BSWM_CFG_NUM_NVM_JOBMODE] = {13u};
NvM_RequestResultType BswM_Prv_NvMCrntJbMode_aen[BSWM_CFG_NUM_NVM_JOBMODE] = {};
BswM_ModeManagement_tst BswM_Prv_NvMCrntJbModeInfo_ast[BSWM_CFG_NUM_NVM_JOBMODE] = {kImmediate};
boolean BswM_Prv_Dfrd_NvMReqCrntJbMode_ab[BSWM_CFG_NUM_NVM_JOBMODE] = {};

const uint8 BswM_Prv_idComMPncTab_cau8[BSWM_CFG_NUM_COMM_PNC] = {0u, 1u};
// Both elements are initialised by name, so the start state does not depend on which enumerator
// has the value zero.
ComM_PncModeType BswM_Prv_ComMPncMode_aen[BSWM_CFG_NUM_COMM_PNC] = {PNC_NO_COMMUNICATION,
                                                                   PNC_NO_COMMUNICATION};
BswM_ModeManagement_tst BswM_Prv_ComMPncModeInfo_ast[BSWM_CFG_NUM_COMM_PNC] = {kImmediate,
                                                                               kImmediate};
boolean BswM_Prv_Dfrd_ComMPncMode_ab[BSWM_CFG_NUM_COMM_PNC] = {};

// The watchdog source is a single value without an id, so it has plain variables instead of arrays
// and no entry in the table below.
Os_ApplicationType BswM_Prv_WdgMApp_u8 = 0u;
BswM_ModeManagement_tst BswM_Prv_WdgMAppInfo_st = kDeferred;
boolean BswM_Prv_Dfrd_WdgMApp_b = FALSE;

// Indexed directly by request type, so an entry's position must equal its BSWM_REQTYPE_ value. In
// a filled entry just one of the two id pointers and the matching one of the two mode pointers are
// set; the reader picks the width by testing the 16-bit one for null. An empty entry has a count
// of zero, so a search in it finds nothing and its null pointers are never followed.
const BswM_Prv_ReqType_tst BswM_Prv_ReqTypes_cast[BSWM_REQTYPE_COUNT] = {
    /* 0 */ {BSWM_CFG_NUM_CANSM, BswM_Prv_idCanSMChnTab_cau8, nullptr, BswM_Prv_CanSMChnState_aen,
             nullptr, BswM_Prv_CanSMStateInfo_ast, BswM_Prv_Dfrd_CanSMState_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) {
               // The lambdas give the typed rule entries one common signature with a 16-bit id.
               // The narrowing cast loses nothing for ids taken from this entry's table, which are
               // 8 bits wide.
               BswM_CalcRule_CanSMIndication(static_cast<NetworkHandleType>(id), p);
             }},
    /* 1 */ {BSWM_CFG_NUM_COMM, BswM_Prv_idComMChnTab_cau8, nullptr, BswM_Prv_ComMChnMode_aen,
             nullptr, BswM_Prv_ComMModeInfo_ast, BswM_Prv_Dfrd_ComMMode_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) {
               BswM_CalcRule_ComMIndication(static_cast<NetworkHandleType>(id), p);
             }},
    /* 2 */ {},
    /* 3 */ {},
    /* 4 */ {BSWM_CFG_NUM_ETHSM, BswM_Prv_idEthSMChnTab_cau8, nullptr, BswM_Prv_EthSMChnState_aen,
             nullptr, BswM_Prv_EthSMStateInfo_ast, BswM_Prv_Dfrd_EthSMState_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) {
               BswM_CalcRule_EthSMIndication(static_cast<NetworkHandleType>(id), p);
             }},
    /* 5 */ {BSWM_CFG_NUM_FRSM, BswM_Prv_idFrSMChnTab_cau8, nullptr, BswM_Prv_FrSMChnState_aen,
             nullptr, BswM_Prv_FrSMStateInfo_ast, BswM_Prv_Dfrd_FrSMState_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) {
               BswM_CalcRule_FrSMIndication(static_cast<NetworkHandleType>(id), p);
             }},
    /* 6 */ {BSWM_CFG_NUM_GENERIC, nullptr, BswM_Prv_idUsrTab_cauo, nullptr, BswM_Prv_ModeReq_auo,
             BswM_Prv_ModeReqInfo_ast, BswM_Prv_Dfrd_ModeReq_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) { BswM_CalcRule_GenericRequest(id, p); }},
    /* 7 */ {BSWM_CFG_NUM_LINSM, BswM_Prv_idLinSMChnTab_cau8, nullptr, BswM_Prv_LinSmChnMode_aen,
             nullptr, BswM_Prv_LinSmModeInfo_ast, BswM_Prv_Dfrd_LinSmMode_ab,
             [](uint16 id, BswM_ReqProcessing_ten p) {
               BswM_CalcRule_LinSMIndication(static_cast<NetworkHandleType>(id), p);
             }},
    /* 8 */ {},
    /* 9 */ {},
    /* 10 */ {},
    /* 11 */ {BSWM_CFG_NUM_NVM_JOBMODE, BswM_Prv_idNvMServTab_cau8, nullptr,
              BswM_Prv_NvMCrntJbMode_aen, nullptr, BswM_Prv_NvMCrntJbModeInfo_ast,
              BswM_Prv_Dfrd_NvMReqCrntJbMode_ab,
              [](uint16 id, BswM_ReqProcessing_ten p) {
                BswM_CalcRule_NvMJobModeIndication(static_cast<uint8>(id), p);
              }},
    /* 12 */ {},
    /* 13 */ {},
    /* 14 */ {},
    /* 15 */ {BSWM_CFG_NUM_COMM_PNC, BswM_Prv_idComMPncTab_cau8, nullptr, BswM_Prv_ComMPncMode_aen,
              nullptr, BswM_Prv_ComMPncModeInfo_ast, BswM_Prv_Dfrd_ComMPncMode_ab,
              [](uint16 id, BswM_ReqProcessing_ten p) {
                BswM_CalcRule_ComMPncRequest(static_cast<PNCHandleType>(id), p);
              }},
};

// Names each type that has a filled entry above exactly once, in an order that is not ascending:
// 0, 1, 7, 11, 6, 5, 4, 15. The fixed size of 8 has to grow with the list.
const uint8 BswM_Prv_DfrdTypeOrder_cau8[8] = {
    BSWM_REQTYPE_CANSM,   BSWM_REQTYPE_COMM, BSWM_REQTYPE_LINSM, BSWM_REQTYPE_NVM_JOBMODE,
    BSWM_REQTYPE_GENERIC, BSWM_REQTYPE_FRSM, BSWM_REQTYPE_ETHSM, BSWM_REQTYPE_COMM_PNC};

}  // extern "C"
