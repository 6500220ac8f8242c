/* Types of the diagnostic event manager used by event reporters and by the diagnostic communication manager. */
#ifndef DEM_TYPES_H
#define DEM_TYPES_H

#include "Std_Types.h"

/* Diagnostic event id; 0 is no event. */
typedef uint16 Dem_EventIdType;

typedef uint8 Dem_EventStatusType;
#define DEM_EVENT_STATUS_PASSED 0u
#define DEM_EVENT_STATUS_FAILED 1u
#define DEM_EVENT_STATUS_PREPASSED 2u
#define DEM_EVENT_STATUS_PREFAILED 3u

/* Environment data byte that accompanies a report. */
typedef uint8 Dem_DebugDataType;

/* Status byte of an event or DTC, bit meanings of ISO 14229-1. */
typedef uint8 Dem_UdsStatusByteType;
#define DEM_UDS_STATUS_TF 0x01u
#define DEM_UDS_STATUS_TFTOC 0x02u
#define DEM_UDS_STATUS_PDTC 0x04u
#define DEM_UDS_STATUS_CDTC 0x08u
#define DEM_UDS_STATUS_TNCSLC 0x10u
#define DEM_UDS_STATUS_TFSLC 0x20u
#define DEM_UDS_STATUS_TNCTOC 0x40u
#define DEM_UDS_STATUS_WIR 0x80u

/* Internal DTC index; 0 is no DTC. */
typedef uint16 Dem_DtcIdType;
/* DTC code: the 3-byte UDS DTC in the low 24 bits. */
typedef uint32 Dem_DtcCodeType;

typedef uint8 Dem_DTCOriginType;
#define DEM_DTC_ORIGIN_PRIMARY_MEMORY 1u
#define DEM_DTC_ORIGIN_MIRROR_MEMORY 2u
#define DEM_DTC_ORIGIN_PERMANENT_MEMORY 3u
#define DEM_DTC_ORIGIN_SECONDARY_MEMORY 4u

typedef uint8 Dem_DTCFormatType;
#define DEM_DTC_FORMAT_OBD 0u
#define DEM_DTC_FORMAT_UDS 1u

typedef uint8 Dem_DTCKindType;
#define DEM_DTC_KIND_ALL_DTCS 1u
#define DEM_DTC_KIND_EMISSION_REL_DTCS 2u

typedef uint8 Dem_OperationCycleStateType;
#define DEM_CYCLE_STATE_START 0u
#define DEM_CYCLE_STATE_END 1u

typedef uint8 Dem_ReturnClearDTCType;
#define DEM_CLEAR_OK 0u
#define DEM_CLEAR_WRONG_DTC 1u
#define DEM_CLEAR_WRONG_DTCORIGIN 2u
#define DEM_CLEAR_FAILED 3u
#define DEM_CLEAR_PENDING 4u
#define DEM_CLEAR_BUSY 5u
#define DEM_CLEAR_MEMORY_ERROR 6u

#endif
