/*
 * Types of the virtual-machine interface: the scalar types, the message record
 * exchanged with devices (woboAction / woboEvent) and the interrupt vector table.
 * Shared by the virtual-machine library (vm/) and the process that loads it.
 */
#ifndef WOBOVM_TYPES_H
#define WOBOVM_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t woboDevID;
typedef uint16_t woboActEvID;
typedef woboActEvID woboActionID;
typedef woboActEvID woboEventID;
typedef uint16_t woboDataLen;
typedef uint16_t woboErrType;
typedef uint32_t woboTimestamp;
typedef uint32_t woboUInt;
typedef int32_t woboInt;
typedef double woboDouble;
typedef uint32_t woboBoolean;
typedef uint8_t woboByte;
typedef uint32_t woboIntPriority;
typedef uint32_t woboVecNumber;
typedef uint32_t wobomillisecond;
typedef const char* woboTextPtr;
typedef const void* woboAppTag;

typedef void (*woboIntHandler)(woboAppTag tag, woboIntPriority level);

typedef struct {
  woboIntHandler handler;
  woboIntPriority priority;
  woboAppTag tag;
} woboIntVector;

#define WOBO_MAX_VECTORS 32u

/* Vector number n (1..32) is element n-1. */
typedef struct {
  woboUInt numVectors;
  woboIntVector vectors[WOBO_MAX_VECTORS];
} woboVectorTable;

/* 16-byte payload embedded in a message record; every member starts at byte 0. */
typedef union {
  woboInt iVal;
  woboUInt uVal;
  woboDouble dVal;
  woboByte bVal[16];
} woboEmbed;

/*
 * One layout, two names. A payload of at most 16 bytes travels in
 * devEmbeddedData with a null data pointer; a longer one stays in the sender's
 * memory and the data pointer refers to it for the duration of the call.
 * The length field always holds the byte count.
 */
typedef struct {
  woboDevID devID;
  woboActionID devAction;
  woboDataLen devActionLen;
  uint16_t reserved0;
  woboByte* devActionData;
  woboEmbed devEmbeddedData;
  woboTimestamp devTimeStamp;
  uint32_t reserved1;
} woboAction;

typedef struct {
  woboDevID devID;
  woboEventID devEvent;
  woboDataLen devEventLen;
  uint16_t reserved0;
  woboByte* devEventData;
  woboEmbed devEmbeddedData;
  woboTimestamp devTimeStamp;
  uint32_t reserved1;
} woboEvent;

#define WOBO_EMBED_SIZE 16u

/* Device callbacks given at registration. */
typedef woboErrType (*woboActionCallback)(void* tag, const woboAction* action);
typedef woboErrType (*woboStateCallback)(void* tag, woboEvent* event);
/* In-process event observer (see _EventRegister, _HookEventNotifications). */
typedef void (*woboEventNotify)(void* tag, const woboEvent* event);
typedef void (*woboAppEntry)(void);
typedef void (*woboThreadFunc)(void);

/* Payload of the control action (action 0): start, stop, restore and save
 * persistent data. It holds pointers, so it travels by data pointer. */
typedef struct {
  woboDataLen* size;
  woboByte** data;
  uint8_t command;
} woboControlPayload;

#define WOBO_CONTROL_START 0u
#define WOBO_CONTROL_STOP 1u
#define WOBO_CONTROL_RESTORE 2u
#define WOBO_CONTROL_SAVE 3u

/* Results of device handlers and library calls. */
#define WOBO_OK 0u
#define WOBO_E_NO_HANDLER 2u
#define WOBO_E_MALFORMED 3u

/* Actions of an interrupt controller; the payload is the vector number (4 bytes). */
#define WOBO_ICU_ACTION_RAISE 1u
#define WOBO_ICU_ACTION_CLEAR 2u
#define WOBO_ICU_ACTION_DISABLE 3u
#define WOBO_ICU_ACTION_ENABLE 4u
/* Event of an interrupt controller: the pending-interrupt state. */
#define WOBO_ICU_EVENT_PENDING 1u

#define WOBO_META_DEVICE_ID 0u
#define WOBO_ICU_CORE0_ID 1u

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(offsetof(woboAction, devActionData) == 8, "woboAction layout");
static_assert(offsetof(woboAction, devEmbeddedData) == 16, "woboAction layout");
static_assert(offsetof(woboAction, devTimeStamp) == 32, "woboAction layout");
static_assert(sizeof(woboAction) == 40 && sizeof(woboEvent) == 40, "message record size");
static_assert(sizeof(woboEmbed) == 16, "embedded payload size");
#endif

#endif
