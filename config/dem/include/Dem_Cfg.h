// This ECU's diagnostic events, DTCs, debounce parameters and conditions.
#pragma once

#include "Dem_CfgTypes.h"

#define DEM_CFG_NUMBER_OF_EVENTS 94u
#define DEM_CFG_EVENTID_ARRAYLENGTH 95u
#define DEM_CFG_NUMBER_OF_DTCS 76u
#define DEM_CFG_DTCID_ARRAYLENGTH 77u
#define DEM_CFG_OPERATION_CYCLES 5u
#define DEM_CFG_ENABLE_CONDITIONS 3u
#define DEM_CFG_STORAGE_CONDITIONS 1u
#define DEM_CFG_DEBCLASSES 3u
#define DEM_CFG_DEBMONINTERNAL_SETS 2u
#define DEM_CFG_DEBARTIME_SETS 41u
#define DEM_CFG_DEBCOUNTER_SETS 6u
#define DEM_CFG_DEBCOUNTER_BANKS 2u
// Slots of the queue of reports made before initialisation (one stays free).
#define DEM_CFG_ERROR_QUEUE_SIZE 26u
// Initial condition states.
#define DEM_CFG_ENCO_INITIAL 0x06u
#define DEM_CFG_STOCO_INITIAL 0x01u
// DTC groups (entry 0 is a placeholder).
#define DEM_CFG_DTCGROUPS 2u
// Bytes of environmental data kept with a buffered result and a record.
#define DEM_CFG_ENVMAXSIZE 34u

// Environmental data tables (sizes include the placeholder entry 0).
#define DEM_CFG_ENV_DATAELEMENTS 13u
#define DEM_CFG_ENV_DIDS 9u
#define DEM_CFG_ENV_DID2DATAELEMENT 11u
#define DEM_CFG_ENV_FREEZEFRAMES 7u
#define DEM_CFG_ENV_FF2DID 11u
#define DEM_CFG_ENV_EXTDATARECS 8u
#define DEM_CFG_ENV_EXTDATA2DATAELEMENT 11u
#define DEM_CFG_ENV_EXTDATAS 4u
#define DEM_CFG_ENV_EXTDATA2EXTDATAREC 9u
// The Dem's NVRAM blocks: generic data, eight event-memory locations,
// disturbance memory, status bytes, indicator attributes.
#define DEM_CFG_NVM_BLOCKS 12u

extern const Dem_EvtParam Dem_AllEventsParam[DEM_CFG_EVENTID_ARRAYLENGTH];
extern const Dem_EvtParamFlags Dem_AllEventsParamFlags[DEM_CFG_EVENTID_ARRAYLENGTH];
extern const Dem_DebClass Dem_Cfg_DebClasses[DEM_CFG_DEBCLASSES];
extern const Dem_DebounceMonitorInternal Dem_Cfg_DebMonInternal_Paramset[DEM_CFG_DEBMONINTERNAL_SETS];
extern const Dem_DebArTime_ParamSet Dem_Cfg_DebArTime_Paramset1[DEM_CFG_DEBARTIME_SETS];
extern const Dem_DebCounterBaseClass_ParamSet
    Dem_Cfg_DebCounterBaseClass_Paramsets[DEM_CFG_DEBCOUNTER_BANKS][DEM_CFG_DEBCOUNTER_SETS];
extern const Dem_StoCoParam Dem_StoCoAllParams[DEM_CFG_STORAGE_CONDITIONS];

extern const Dem_DtcParam32 Dem_AllDTCsParam32[DEM_CFG_DTCID_ARRAYLENGTH];
extern const Dem_DtcParam8 Dem_AllDTCsParam8[DEM_CFG_DTCID_ARRAYLENGTH];
extern const Dem_DtcIdType Dem_MapEventIdToDtcId[DEM_CFG_EVENTID_ARRAYLENGTH];
extern const Dem_MapDtcIdToEventIdType Dem_MapDtcIdToEventId[DEM_CFG_DTCID_ARRAYLENGTH];
extern const Dem_DtcGroupParam Dem_AllDTCGroupsParam[DEM_CFG_DTCGROUPS];
extern const Dem_DtcGroupIdMapToDtcIdType Dem_DtcGroupIdMapToDtcId[DEM_CFG_DTCGROUPS];

// Receiver of event status changes (none in this ECU).
void Dem_CallBackTriggerOnEventStatus(Dem_EventIdType EventId, Dem_UdsStatusByteType oldStatus,
                                      Dem_UdsStatusByteType newStatus);

extern const Dem_EnvDataElement Dem_Cfg_EnvDataElement[DEM_CFG_ENV_DATAELEMENTS];
extern const Dem_EnvDid Dem_Cfg_EnvDid[DEM_CFG_ENV_DIDS];
extern const uint8 Dem_Cfg_EnvDid2DataElement[DEM_CFG_ENV_DID2DATAELEMENT];
extern const Dem_EnvFreezeFrame Dem_Cfg_EnvFreezeFrame[DEM_CFG_ENV_FREEZEFRAMES];
extern const uint8 Dem_Cfg_EnvFreezeFrame2Did[DEM_CFG_ENV_FF2DID];
extern const Dem_EnvExtDataRec Dem_Cfg_EnvExtDataRec[DEM_CFG_ENV_EXTDATARECS];
extern const uint8 Dem_Cfg_EnvExtData2DataElement[DEM_CFG_ENV_EXTDATA2DATAELEMENT];
extern const Dem_EnvExtData Dem_Cfg_EnvExtData[DEM_CFG_ENV_EXTDATAS];
extern const uint8 Dem_Cfg_EnvExtData2ExtDataRec[DEM_CFG_ENV_EXTDATA2EXTDATAREC];
extern const Dem_EnvDataMap Dem_Cfg_EnvEventId2EnvData[DEM_CFG_EVENTID_ARRAYLENGTH];
// NVRAM manager block of each Dem NVRAM index.
extern const uint16 Dem_NvMBlockMap2NvmId[DEM_CFG_NVM_BLOCKS];
// Indicator attribute of each event at index event id - 1 (0 = none): bit 0
// under API control, bit 3 the indicator id. Every attribute blinks and has
// failure- and healing-cycle thresholds of 0.
#define DEM_CFG_INDICATOR_ATTRIBUTES 94u
#define DEM_CFG_INDICATOR_BEHAVIOUR 0x02u
#define DEM_CFG_INDICATOR_FAILURE_THRESHOLD 0u
#define DEM_CFG_INDICATOR_HEALING_THRESHOLD 0u
extern const uint8 Dem_AllEventsIndicatorParam[DEM_CFG_INDICATOR_ATTRIBUTES];

// The project's read callbacks of data elements.
extern "C" {
Std_ReturnType YWQ_DemReadVehicleSpeed(uint8* Buffer);
Std_ReturnType YWQ_DemReadIgnitionCycles(uint8* Buffer);
Std_ReturnType YWQ_DemReadMilage(uint8* Buffer);
Std_ReturnType YWQ_DemReadTemperaturOut(uint8* Buffer);
Std_ReturnType YWQ_DemReadTemperaturEngine(uint8* Buffer);
Std_ReturnType YWQ_DemReadOccurenceCounter(uint8* Buffer);
Std_ReturnType YWQ_DemReadTimeStampSeconds(uint8* Buffer);
Std_ReturnType YWQ_DemReadTimeStampNanoSeconds(uint8* Buffer);
}
