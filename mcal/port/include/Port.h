// The port driver: the services that other modules call, the configuration
// types and the development error codes.
#pragma once

#include "Std_Types.h"

typedef uint32 Port_PinType;
typedef uint32 Port_PinModeType;
typedef uint32 Port_PinDirectionType;
typedef uint32 Port_PinLevelType;

#define PORT_PIN_IN 0u
#define PORT_PIN_OUT 1u
#define PORT_PIN_LEVEL_LOW 0u
#define PORT_PIN_LEVEL_HIGH 1u

// Pin modes; 0 and every value above PORT_PIN_MODE_SPI are invalid.
#define PORT_PIN_MODE_ADC 1u
#define PORT_PIN_MODE_CAN 2u
#define PORT_PIN_MODE_DIO 3u
#define PORT_PIN_MODE_DIO_GPT 4u
#define PORT_PIN_MODE_DIO_WDG 5u
#define PORT_PIN_MODE_FLEXRAY 6u
#define PORT_PIN_MODE_ICU 7u
#define PORT_PIN_MODE_LIN 8u
#define PORT_PIN_MODE_MEM 9u
#define PORT_PIN_MODE_PWM 10u
#define PORT_PIN_MODE_SPI 11u

#define PORT_MODULE_ID 124u
#define PORT_INSTANCE_ID 0u
#define PORT_VENDOR_ID 0x7FFFu
#define PORT_SW_MAJOR_VERSION 1u
#define PORT_SW_MINOR_VERSION 0u
#define PORT_SW_PATCH_VERSION 38u

// Service ids.
#define PORT_SID_INIT 0x00u
#define PORT_SID_SET_PIN_DIRECTION 0x01u
#define PORT_SID_REFRESH_PORT_DIRECTION 0x02u
#define PORT_SID_GET_VERSION_INFO 0x03u
#define PORT_SID_SET_PIN_MODE 0x04u

// Development errors.
#define PORT_E_PARAM_PIN 0x0Au
#define PORT_E_DIRECTION_UNCHANGEABLE 0x0Bu
#define PORT_E_PARAM_CONFIG 0x0Cu
#define PORT_E_PARAM_INVALID_MODE 0x0Du
#define PORT_E_MODE_UNCHANGEABLE 0x0Eu
#define PORT_E_UNINIT 0x0Fu
#define PORT_E_PARAM_POINTER 0x10u

// One configured pin.
typedef struct {
  Port_PinType PinId;
  Port_PinModeType PinMode;            // initial mode
  Port_PinDirectionType PinDirection;  // initial direction, and the one a refresh restores
  Port_PinLevelType PinLevel;          // initial level
  boolean PinModeChangeable;
  boolean PinDirectionChangeable;
  uint32 PinProviderId;
  Port_PinType HwPinId;  // the pin's id within its provider
  uint32 FallbackPinProviderId;
  Port_PinType FallbackHwPinId;
} Port_PinConfigType;

// Every row's PinId is at most HighestPinId; no two rows share a PinId.
typedef struct Port_ConfigType_s {
  Port_PinType PinCount;
  Port_PinType HighestPinId;
  const Port_PinConfigType* PinConfig;
} Port_ConfigType;

// The generated configuration (config/port).
extern const Port_ConfigType Port_ConfigData;

extern "C" {
// A null pointer selects Port_ConfigData; any other pointer but its address
// is refused.
void Port_Init(const Port_ConfigType* ConfigPtr);
void Port_SetPinMode(Port_PinType Pin, Port_PinModeType Mode);
void Port_SetPinDirection(Port_PinType Pin, Port_PinDirectionType Direction);
void Port_RefreshPortDirection(void);
void Port_GetVersionInfo(Std_VersionInfoType* versioninfo);
}

// The services' bodies. fromAction is true for calls made on behalf of a tool
// action of the "Port" device: their errors then go to the device only, not
// to the development error tracer.
void Port_Helper_Init(const Port_ConfigType* configData);
boolean Port_Helper_SetPinMode(Port_PinType pinId, Port_PinModeType mode, boolean fromAction);
boolean Port_Helper_SetPinDirection(Port_PinType pinId, Port_PinDirectionType direction, boolean fromAction);
void Port_Helper_RefreshPortDirection(boolean fromAction);
void Port_Helper_GetVersionInfo(Std_VersionInfoType* versioninfo);
