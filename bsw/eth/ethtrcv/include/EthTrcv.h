// The Ethernet transceiver driver: the services that other modules call and
// the table types of its configuration.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"

#define ETHTRCV_MODULE_ID 73u

// Link state, baud rate and duplex mode before the first main sequence.
#define ETHTRCV_LINK_STATE_UNDEF 0xFFu

// The values are codes, not speeds: 100 Mbit/s is 1. A switch over them also has to deal with
// ETHTRCV_BAUD_RATE_UNDEF, which lies outside the range 0 to 2.
typedef uint8 EthTrcv_BaudRateType;
#define ETHTRCV_BAUD_RATE_10MBIT 0u
#define ETHTRCV_BAUD_RATE_100MBIT 1u
#define ETHTRCV_BAUD_RATE_1000MBIT 2u
#define ETHTRCV_BAUD_RATE_UNDEF 0xFFu

typedef uint8 EthTrcv_DuplexModeType;
#define ETHTRCV_DUPLEX_MODE_HALF 0u
#define ETHTRCV_DUPLEX_MODE_FULL 1u
#define ETHTRCV_DUPLEX_MODE_UNDEF 0xFFu

// UNINIT is zero, the value static storage starts with, so a variable of this type is
// uninitialised before any code has run.
typedef uint8 EthTrcv_StateType;
#define ETHTRCV_STATE_UNINIT 0u
#define ETHTRCV_STATE_INIT 1u
#define ETHTRCV_STATE_ACTIVE 2u

typedef uint8 EthTrcv_InitStateType;
#define ETHTRCV_INITSTATE_UNINIT 0u
#define ETHTRCV_INITSTATE_INITREQ 1u
#define ETHTRCV_INITSTATE_INITRUN 2u
#define ETHTRCV_INITSTATE_INITFINISH 3u

typedef uint8 EthTrcv_WakeupReasonType;
#define ETHTRCV_WUP_NOT_SUPPORTED 0u

typedef enum {
  ETHTRCV_PRV_AUTONEG_DISABLED = 0,
  ETHTRCV_PRV_AUTONEG_ENABLED = 1
} EthTrcv_Prv_AutonegotiationType_ten;

// The values have gaps (0, 1, 10, 11, 128), so they cannot serve as an index into a dense table.
typedef enum {
  ETHTRCV_PRV_MII_COMMAND_IGNORE = 0,
  ETHTRCV_PRV_MII_COMMAND_READ = 1,
  ETHTRCV_PRV_MII_COMMAND_WRITE_DIRECT = 10,
  ETHTRCV_PRV_MII_COMMAND_WRITE_BUF1 = 11,
  ETHTRCV_PRV_MII_COMMAND_END = 128
} EthTrcv_Prv_Cmd_ten;

// Synchronous is zero and thus the mode of a row whose initialiser leaves the flag out.
typedef enum { ETHTRCV_DRV_SYNC = 0, ETHTRCV_DRV_ASYNC = 1 } EthTrcv_Prv_DrvMiiMode_ten;

// A sequence step acts on the row's transceiver.
typedef void (*EthTrcv_Prv_StepFct_t)(uint8 TrcvIdx);

// One row of a sequence: a step function together with a register access and its transceiver. The
// function receives only the transceiver index, so the other members are not handed to it. Tables
// initialised by position depend on the member order.
typedef struct {
  EthTrcv_Prv_StepFct_t fct;
  uint16 time;
  uint16 data;
  uint8 adr;
  EthTrcv_Prv_Cmd_ten cmd;
  uint8 TrcvIdx;
  EthTrcv_Prv_DrvMiiMode_ten SyncFlag;
} EthTrcv_Cfg_CfgData_tst;

typedef struct {
  // The indices and the start and end numbers are uint8 and reach 255 at most.
  uint8 EthTrcvIndex;
  uint8 CfgNoStart;
  uint8 CfgNoEnd;
  uint8 CddNo;
  uint8 CddIndex;
  boolean PreambleSuppression;
} EthTrcv_Cfg_TrcvInit_tst;

typedef struct {
  uint8 HwType;
  uint8 ethTrcvIdx;
  uint8 EthTrcvCtrlIdx;
  uint8 EthTrcvMiiIdx;
  EthTrcv_Prv_AutonegotiationType_ten EthTrcvAutoNegotiationEnabled;
  EthTrcv_DuplexModeType EthTrcvDuplexMode;
  EthTrcv_BaudRateType ethTrcvSpeed;
  // These two are 16 bits wide, like NumberOfCfgData_u16, unlike the 8-bit indices above.
  uint16 AdrNoInit;
  uint16 AdrNoMain;
} EthTrcv_Cfg_CfgInit_tst;

// The callouts mirror the driver's services of the same names, with the CDD index put in front.
// Both indices are uint8, so swapping them compiles without a complaint.
typedef struct {
  Std_ReturnType (*GetLinkState)(uint8 CddIndex, uint8 TrcvIdx, EthTrcv_LinkStateType* LinkStatePtr);
  Std_ReturnType (*SetTransceiverMode)(uint8 CddIndex, uint8 TrcvIdx, EthTrcv_ModeType Mode);
  Std_ReturnType (*GetTransceiverMode)(uint8 CddIndex, uint8 TrcvIdx, EthTrcv_ModeType* ModePtr);
  Std_ReturnType (*StartAutoNegotiation)(uint8 CddIndex, uint8 TrcvIdx);
  Std_ReturnType (*GetBaudRate)(uint8 CddIndex, uint8 TrcvIdx, EthTrcv_BaudRateType* BaudRatePtr);
  Std_ReturnType (*GetDuplexMode)(uint8 CddIndex, uint8 TrcvIdx, EthTrcv_DuplexModeType* DuplexModePtr);
} EthTrcv_CddCallouts_tst;

// The pointers carry no length, so the counts have to be kept in step with the tables. No member
// points to the sequence rows themselves.
typedef struct EthTrcv_ConfigType_s {
  uint8 NumberOfEthTrcv;
  uint8 NumberOfConfSets_u8;
  uint16 NumberOfCfgData_u16;
  const EthTrcv_Cfg_TrcvInit_tst* EthTrcv_Cfg_TrcvInit_ast;
  const EthTrcv_Cfg_CfgInit_tst* EthTrcv_Cfg_CfgInit_ast;
} EthTrcv_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthTrcv_MainFunction(void);
// Initialisation and the services other modules call.
void EthTrcv_Init(const EthTrcv_ConfigType* ConfigPtr);
// Both parameters are uint8, so the compiler does not notice if transceiver and configuration
// index are exchanged.
Std_ReturnType EthTrcv_TransceiverInit(uint8 TrcvIdx, uint8 CfgIdx);
Std_ReturnType EthTrcv_SetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType CtrlMode);
// The getters deliver through the pointer and return only success or failure, so callers should
// check the result before using the value.
Std_ReturnType EthTrcv_GetTransceiverMode(uint8 TrcvIdx, EthTrcv_ModeType* TrcvModePtr);
Std_ReturnType EthTrcv_StartAutoNegotiation(uint8 TrcvIdx);
Std_ReturnType EthTrcv_GetLinkState(uint8 TrcvIdx, EthTrcv_LinkStateType* LinkStatePtr);
Std_ReturnType EthTrcv_GetBaudRate(uint8 TrcvIdx, EthTrcv_BaudRateType* BaudRatePtr);
Std_ReturnType EthTrcv_GetDuplexMode(uint8 TrcvIdx, EthTrcv_DuplexModeType* DuplexModePtr);
// Completion of a register access at the current sequence row.
void EthTrcv_ReadMiiIndication(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal);
// Carries no register value, unlike the read indication: it only signals that the write is done.
void EthTrcv_WriteMiiIndication(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx);

// The step kinds a sequence row may name.
void EthTrcv_Prv_CheckForNextInit(uint8 TrcvIdx);
// The steps share the signature of EthTrcv_Prv_StepFct_t so that a row can hold any of them; a
// change of signature has to cover them all. They return nothing, so a failure cannot be passed
// back to the caller as a result.
void EthTrcv_Prv_Fct_CheckExec(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_ModeDown(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_ModeActive(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_StartAutoNeg(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_SetModeCDD(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_StartAutoNegCDD(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_Or(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_And(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_Clr0(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_Clr1(uint8 TrcvIdx);
// The variants of a step differ by function, so a row selects one simply by naming it, with no
// further selector.
void EthTrcv_Prv_Fct_GetMode(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetModeMarv(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetModeNoPhy(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetModeCDD(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetLink(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetLinkCDD(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetBaud1(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetBaud2(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetBaud3(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetBaudCDD(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetDuplexMode1(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetDuplexMode2(uint8 TrcvIdx);
void EthTrcv_Prv_Fct_GetDuplexModeCdd(uint8 TrcvIdx);
}
