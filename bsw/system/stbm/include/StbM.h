// The synchronised time-base manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "StbM_Types.h"

// Offers time bases that are set locally or from a bus and read back as a time stamp with status
// bits and user data. StbM_Init has to run first, and does its work only for a null argument;
// until then the other services report an error. StbM_MainFunction then moves the stored stamps
// forward by the elapsed counter ticks, while queries add the ticks since the last update
// themselves.
typedef struct StbM_ConfigType_s StbM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void StbM_MainFunction(void);
// Initialisation and the services other modules call.
void StbM_Init(const StbM_ConfigType* ConfigPtr);
Std_ReturnType StbM_SetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                                  const StbM_UserDataType* userDataPtr);
// Works like StbM_SetGlobalTime, except that the update counter stays as it is.
Std_ReturnType StbM_UpdateGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStamp,
                                     const StbM_UserDataType* userData);
// Here the user data pointer is required, whereas the set services and StbM_GetOffset accept null
// for it.
Std_ReturnType StbM_GetCurrentTime(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                                   StbM_UserDataType* userDataPtr);
Std_ReturnType StbM_GetCurrentTimeRaw(StbM_TimeStampRawType* timeStampRawPtr);
Std_ReturnType StbM_GetCurrentTimeDiff(StbM_TimeStampRawType givenTimeStamp, StbM_TimeStampRawType* timeStampDiffPtr);
Std_ReturnType StbM_SetUserData(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_UserDataType* userDataPtr);
// Accepted only for ids in the offset range.
Std_ReturnType StbM_SetOffset(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                              const StbM_UserDataType* userDataPtr);
Std_ReturnType StbM_GetOffset(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                              StbM_UserDataType* userDataPtr);
// Called by the time-synchronisation modules with a time received on their bus.
Std_ReturnType StbM_BusSetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                                     const StbM_UserDataType* userDataPtr);
Std_ReturnType StbM_GetTimeBaseStatus(StbM_SynchronizedTimeBaseType timeBaseId,
                                      StbM_TimeBaseStatusType* syncTimeBaseStatus,
                                      StbM_TimeBaseStatusType* offsetTimeBaseStatus);
// Returns 0 for a rejected id too, so 0 alone does not prove that the id is valid.
uint8 StbM_GetTimeBaseUpdateCounter(StbM_SynchronizedTimeBaseType timeBaseId);
// Only increments the update counter; no bus module is called.
Std_ReturnType StbM_TriggerTimeTransmission(StbM_SynchronizedTimeBaseType timeBaseId);
}
