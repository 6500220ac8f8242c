// The SOME/IP transformer: a data element behind an 8-byte header (client
// and session id 0, protocol, interface version and message type 1, return
// code 0), members least significant byte first. The per-element
// serialisers are generated with the configuration (config/xfrm).
#pragma once

#include "Std_Types.h"

#define SOMEIPXF_HEADER_LENGTH 8u

// Deserialiser results besides E_OK.
#define E_SOMEIPXF_WRONG_PROTOCOL_VERSION 0x87u
#define E_SOMEIPXF_WRONG_INTERFACE_VERSION 0x88u
#define E_SOMEIPXF_MALFORMED_MESSAGE 0x89u
#define E_SOMEIPXF_WRONG_MESSAGE_TYPE 0x8Au

extern "C" {
// Writes the header into buffer bytes 0-7.
void SomeIpXf_Prv_WriteHeader(uint8* buffer);
// The checks before a deserialiser reads: E_OK when the header is right and
// the buffer holds more than minLength - 1 bytes, else the code to answer.
// A null buffer with length 0 is for the caller to handle before.
uint8 SomeIpXf_Prv_CheckHeader(const uint8* buffer, uint16 bufferLength, uint16 minLength);
}
