// The shapes of the diagnostic manager's configuration tables. The tables
// themselves are this ECU's (config/dcm).
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

// Every handler has this one signature, so a main service and the sub-functions under it can be
// entered in the tables alike. A handler may answer DCM_E_PENDING, and the operation status then
// tells it on a later call how to go on.
typedef Std_ReturnType (*Dcm_ServiceHandler_fp)(Dcm_SrvOpStatusType OpStatus, Dcm_MsgContextType* pMsgContext,
                                                 Dcm_NegativeResponseCodeType* dataNegRespCode_u8);
// No argument and no result: an init function cannot report a failure through this call.
typedef void (*Dcm_ServiceInit_fp)(void);
// The SID is passed in, so one rule function can serve several service rows; a refusal puts its
// reason in Nrc.
typedef Std_ReturnType (*Dcm_ServiceModeRule_fp)(Dcm_NegativeResponseCodeType* Nrc, uint8 Sid);
typedef Std_ReturnType (*Dcm_SubServiceModeRule_fp)(Dcm_NegativeResponseCodeType* Nrc, uint8 Sid, uint8 Subfunction);

typedef struct {
  uint8* txbuffer_ptr;
  uint32 txbuffer_length_u32;
  uint8 servicetable_Id_u8;
  uint8 roerdpi_type_u8;
} Dcm_RoeRdpiInfo_type;

// A sub-function carries session and security masks of its own beside those of its service row.
// Each mask is 32 bits wide, so it can tell at most 32 sessions or levels apart.
typedef struct {
  uint32 allowed_session_b32;
  uint32 allowed_security_b32;
  Dcm_SubServiceModeRule_fp adrUserSubServiceModeRule_pfct;
  Dcm_ServiceHandler_fp SubFunc_fp;
  uint8 subservice_id_u8;
  boolean isDspRDTCSubFnc_b;
} Dcm_Dsld_SubServiceType;

typedef struct {
  uint32 allowed_session_b32;
  uint32 allowed_security_b32;
  Dcm_ServiceHandler_fp service_handler_fp;
  Dcm_ServiceInit_fp Service_init_fp;
  uint8 sid_u8;
  boolean subfunction_exist_b;
  boolean servicelocator_b;
  boolean mainscheduler_b;
  const Dcm_Dsld_SubServiceType* ptr_subservice_table_pcs;
  // Number of rows behind ptr_subservice_table_pcs. The pointer carries no length, so this must
  // change together with the sub-function table.
  uint8 num_sf_u8;
  Dcm_ServiceModeRule_fp adrUserServiceModeRule_pfct;
} Dcm_Dsld_ServiceType;

typedef struct {
  const Dcm_Dsld_ServiceType* ptr_service_table_pcs;
  // Rows behind ptr_service_table_pcs, at most 255 in this type; keep it equal to the table's real
  // size.
  uint8 num_services_u8;
  uint8 nrc_sessnot_supported_u8;
  uint8 cdtc_index_u8;
} Dcm_Dsld_sid_tableType;

typedef struct {
  uint8* tx_buffer_pa;
  uint8* rx_buffer1_pa;
  const Dcm_RoeRdpiInfo_type* rdpi_info_pcs;
  uint32 tx_buffer_size_u32;
  uint32 rx_buffer_size_u32;
  uint32 maxResponseLength_u32;
  uint32 dataP2TmrAdjust;
  uint32 dataP2StarTmrAdjust;
  uint8 protocolid_u8;
  uint8 sid_tableid_u8;
  uint8 premption_level_u8;
  uint8 pduinfo_idx_u8;
  boolean nrc21_b;
  boolean sendRespPendTransToBoot;
} Dcm_Dsld_protocol_tableType;

typedef struct {
  // The suffixes mislead in this struct: the three PDU fields below end in _u8 but are 16 bits
  // wide, so copying one into a uint8 would cut off PDU ids above 255.
  uint8 protocol_num_u8;
  uint16 txpduid_num_u8;
  uint16 roetype2_txpdu_u8;
  uint16 rdpitype2_txpdu_u8;
  uint16 testaddr_u16;
  uint8 channel_idx_u8;
} Dcm_Dsld_connType;

// The tester source address of each Rx PDU, for response-on-event.
typedef struct {
  PduIdType rxpduid_num_u8;
  uint16 testsrcaddr_u16;
} Dcm_Dsld_RoeRxToTestSrcMappingType;

// Only pointers, no sizes: the bounds are the DCM_NUM_ constants of the configuration, and a
// reader has to take them from there.
typedef struct {
  const uint8* ptr_rxtable_pca;
  const PduIdType* ptr_txtable_pca;
  const Dcm_Dsld_connType* ptr_conntable_pcs;
  const Dcm_Dsld_protocol_tableType* protocol_table_pcs;
  const Dcm_Dsld_sid_tableType* sid_table_pcs;
  const uint8* session_lookup_table_pcau8;
  const uint8* security_lookup_table_pcau8;
} Dcm_Dsld_confType;

#define DCM_NO_BOOT 0u
#define DCM_OEM_BOOT 1u
#define DCM_SYS_BOOT 2u
typedef struct {
  // Microseconds, unlike the 10 ms ticks of the security delays: 50 ms is 50000 here but would be
  // 5 there.
  uint32 P2_max_u32;     // us
  uint32 P2str_max_u32;  // us
  uint8 session_level;
  uint8 SessionMode;
  uint8 sessionForBoot;
} Dcm_Dsp_Session_t;

#define DCM_RESET_NO_BOOT 0u
#define DCM_RESET_OEM_BOOT 1u
#define DCM_RESET_SYS_BOOT 2u
// The values 0 to 2 match the session boot kinds above; this fourth one exists for resets only.
#define DCM_RESET_DRIVE_TO_DRIVE 3u
typedef struct {
  uint8 dataResetMode_u8;
  uint8 dataResetLevel_u8;
  uint8 resetForBoot;
} Dcm_DspEcuReset_tst;

typedef Std_ReturnType (*Dcm_GetSeed_fp)(Dcm_SecLevelType, uint32, uint32, const uint8*, uint8*, Dcm_OpStatusType,
                                         Dcm_NegativeResponseCodeType*);
// No security level is passed, so a function shared by several rows could not tell from its
// arguments which level is being unlocked.
typedef Std_ReturnType (*Dcm_CompareKey_fp)(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*);
// Not interchangeable with the DCM_USE_ kinds of the data elements: 1 means a plain asynchronous
// function here, but the asynchronous client-server kind there.
#define USE_ASYNCH_CLIENT_SERVER 0u
#define USE_ASYNCH_FNC 1u
typedef struct {
  // For example, a delay of 10 s is entered as 1000.
  uint32 PowerOnDelay_u32;  // 10 ms ticks
  uint32 DelayTime_u32;     // 10 ms ticks
  Dcm_GetSeed_fp Dsp_GetSeed_fp;
  Dcm_CompareKey_fp Dsp_CompareKey_fp;
  uint8 Security_level_u8;
  uint8 Seed_size_u8;
  uint8 Key_size_u8;
  uint8 NumAttDelay_u8;
  uint8 NumAttLock_u8;
  uint8 AccDataRecsize_u8;
  uint8 usePort;
} Dcm_Dsp_Security_t;

typedef enum { DCM_DSLD_NO_COM_MODE = 0, DCM_DSLD_SILENT_COM_MODE = 1, DCM_DSLD_FULL_COM_MODE = 2 } Dcm_Dsld_commodeType;
typedef struct {
  NetworkHandleType ComMChannelId;
  Dcm_Dsld_commodeType ComMState;
} Dcm_Dsld_ComMChannel;

typedef Std_ReturnType (*Dcm_ComMSwitch_fp)(Dcm_CommunicationModeType mode);
typedef boolean (*Dcm_ComMCheckMode_fp)(void);
// Neither function takes a channel argument, so each channel's row needs functions bound to that
// channel.
typedef struct {
  Dcm_ComMSwitch_fp switch_fp;
  Dcm_ComMCheckMode_fp checkmode_fp;
  NetworkHandleType AllComMChannelId;
} Dcm_Dsld_AllChannelsInfoType;

extern "C" {
// In C++ a const object at file scope has internal linkage unless an extern declaration comes
// first. The file defining these tables must therefore include this header, or other files will
// not link to them.
extern const Dcm_Dsld_confType Dcm_Dsld_Conf_cs;
extern const uint8 Dcm_Dsld_rx_table_acu8[DCM_NUM_RX_PDUS];
extern const PduIdType Dcm_DsldTxTable_cast[DCM_NUM_TX_PDUS];
extern const Dcm_Dsld_connType Dcm_DsldConnTable_cast[DCM_NUM_CONNECTIONS];
extern const Dcm_Dsld_RoeRxToTestSrcMappingType Dcm_Dsld_RoeRxToTestSrcMappingTable[DCM_NUM_RX_PDUS];
extern const Dcm_Dsld_protocol_tableType Dcm_DsldProtocol_cast[DCM_NUM_PROTOCOLS];
extern const Dcm_Dsld_sid_tableType Dcm_DsldServiceTables_cast[DCM_NUM_SERVICE_TABLES];
extern const uint8 Dcm_DsldSupportedSessions_cau8[DCM_NUM_SESSIONS];
extern const uint8 Dcm_Dsld_supported_security_acu8[DCM_NUM_SECURITY_LEVELS];
extern const Dcm_Dsp_Session_t Dcm_Dsp_Session[DCM_NUM_SESSIONS];
// Sized by DCM_NUM_SECURITY_ROWS, not by DCM_NUM_SECURITY_LEVELS as the supported-levels table
// above, so do not assume that an index into one fits the other.
extern const Dcm_Dsp_Security_t Dcm_Dsp_Security[DCM_NUM_SECURITY_ROWS];
extern const Dcm_DspEcuReset_tst Dcm_DspEcuResetType_cast[DCM_NUM_RESET_KINDS];
extern const NetworkHandleType Dcm_Dsld_ComMChannelId_acu8[DCM_NUM_CHANNELS];
extern const Dcm_Dsld_AllChannelsInfoType Dcm_AllChannels_ForModeInfo[DCM_NUM_CHANNELS];
extern const Dcm_RoeRdpiInfo_type Dcm_DsldRoeRdpiInfo_cast;
extern uint8 Dcm_DsldDiagBuffer_au8[DCM_DIAG_BUFFER_SIZE];
extern uint8 Dcm_DsldWaitPendBuffer_au8[8];
}
