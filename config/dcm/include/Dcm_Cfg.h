// The sizes of this ECU's diagnostic-manager tables and buffers. The module's
// headers declare the tables with them; config/dcm fills them.
#pragma once

// ---- Session layer and dispatcher ----------------------------------------------------

#define DCM_NUM_RX_PDUS 8u
#define DCM_NUM_TX_PDUS 6u
#define DCM_NUM_CONNECTIONS 7u
#define DCM_NUM_PROTOCOLS 4u
#define DCM_NUM_SERVICE_TABLES 3u
#define DCM_NUM_SESSIONS 6u
#define DCM_NUM_SECURITY_LEVELS 5u
#define DCM_NUM_SECURITY_ROWS 4u
#define DCM_NUM_RESET_KINDS 3u
#define DCM_NUM_CHANNELS 3u
#define DCM_DIAG_BUFFER_SIZE 4097u
// Rx PDU ids above this one are functionally addressed.
#define DCM_LAST_PHYSICAL_RX_PDU 4u

// ---- Data identifiers ------------------------------------------------------------------

#define DCM_NUM_DIDS 35u
#define DCM_NUM_DID_DATA 46u
#define DCM_NUM_DID_CONTROL 38u
#define DCM_NUM_DID_NVM_COPIES 3u
// Largest sender-receiver element read or written as 32-bit values, in bits.
#define DCM_MAX_SR_ARRAY_BITS 256u

// Dynamically defined DIDs.
#define DCM_NUM_DDDI 5u

// ---- I/O control and routines ----------------------------------------------------------

#define DCM_NUM_IOCBI_ROWS 8u
#define DCM_NUM_IOCBI_DIDS 5u
#define DCM_NUM_ROUTINES 6u

// The routines' typed signal buffers and their block buffer.
#define DCM_RC_SIGIN_U8 6u
#define DCM_RC_SIGIN_S8 2u
#define DCM_RC_SIGIN_U16 2u
#define DCM_RC_SIGOUT_U8 8u
#define DCM_RC_SIGOUT_S16 2u
#define DCM_RC_SIGOUT_U32 2u
#define DCM_RC_BLOCK_SIZE 10u

// ---- OBD -------------------------------------------------------------------------------

#define DCM_OBD_NUM_PID_RANGES 8u
#define DCM_OBD_NUM_PIDS 1u
#define DCM_OBD_NUM_PID_SOURCES 1u
