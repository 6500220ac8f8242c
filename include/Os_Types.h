/* Types of the OS kernel's interface: handles, results and counter values. */
#ifndef OS_TYPES_H
#define OS_TYPES_H

#include "Std_Types.h"

/* OS service result; E_OK is that of Std_Types.h. */
typedef uint8 StatusType;
#define E_OS_LIMIT 4u
#define E_OS_NOFUNC 5u
#define E_OS_STATE 7u

/* Handles are the addresses of the objects' constant records. */
struct Os_TaskType;
struct Os_ISRType;
struct Os_CounterType;
struct Os_ScheduleTableType;
struct Os_ResourceType;
typedef const struct Os_TaskType* TaskType;
typedef const struct Os_ISRType* ISRType;
typedef const struct Os_CounterType* CounterType;
typedef const struct Os_ScheduleTableType* ScheduleTableType;
typedef const struct Os_ResourceType* ResourceType;

/* Counter value. */
typedef uint32 TickType;
/* Application mode; 0 is none. */
typedef uint8 AppModeType;
typedef uint8 Os_ApplicationType;
typedef uint8 OSServiceIdType;
/* Stopwatch: 80 million ticks per second since the library was loaded, wrapping at 32 bits. */
typedef uint32 Os_StopwatchTickType;

#endif
