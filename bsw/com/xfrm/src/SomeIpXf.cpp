// The SOME/IP transformer's header, shared by the generated serialisers and
// deserialisers.
#include "SomeIpXf.h"

namespace {
constexpr uint8 kProtocolVersion = 0x01u;
constexpr uint8 kInterfaceVersion = 0x01u;
constexpr uint8 kMessageType = 0x01u;
}  // namespace

extern "C" {

void SomeIpXf_Prv_WriteHeader(uint8* buffer) {
  buffer[0] = 0u;  // client id
  buffer[1] = 0u;
  buffer[2] = 0u;  // session id
  buffer[3] = 0u;
  buffer[4] = kProtocolVersion;
  buffer[5] = kInterfaceVersion;
  buffer[6] = kMessageType;
  buffer[7] = 0u;  // return code
}

uint8 SomeIpXf_Prv_CheckHeader(const uint8* buffer, uint16 bufferLength, uint16 minLength) {
  // A null buffer is never read, whatever length comes with it.
  if ((buffer == nullptr) || (bufferLength < minLength)) return E_SOMEIPXF_MALFORMED_MESSAGE;
  if (buffer[4] != kProtocolVersion) return E_SOMEIPXF_WRONG_PROTOCOL_VERSION;
  if (buffer[5] != kInterfaceVersion) return E_SOMEIPXF_WRONG_INTERFACE_VERSION;
  if (buffer[6] != kMessageType) return E_SOMEIPXF_WRONG_MESSAGE_TYPE;
  return E_OK;
}

}  // extern "C"
