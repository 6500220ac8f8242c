// ReadMemoryByAddress and WriteMemoryByAddress over the diagnostic memory
// window: one value of 1, 2 or 4 bytes at a five-byte address whose top byte
// is 0 (the window lies below 4 GiB), stored in the
// host's own byte order and sent high byte first. Only addresses inside the
// window are served; anything else is refused before it is touched.
#include <cstdint>
#include <cstring>

#include "DcmAppl_Project.h"

#define DCM_RMBA_FORMAT 0x15u
#define DCM_RMBA_HEADER 7u
#define DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT 0x13u
#define DCM_E_REQUESTOUTOFRANGE 0x31u

extern "C" {
alignas(8) uint8 Dcm_MemoryWindow_au8[DCM_MEMORY_WINDOW_SIZE];
}

namespace {

// The window bytes a request names, or nullptr when the format, the size or
// any byte of the range is not served.
uint8* WindowBytes(const uint8* req) {
  if (req[0] != DCM_RMBA_FORMAT) {
    return nullptr;
  }
  const uint32 size = req[6];
  if (size != 1u && size != 2u && size != 4u) {
    return nullptr;
  }
  // A five-byte address with a top byte other than 0 lies far beyond the window.
  if (req[1] != 0u) {
    return nullptr;
  }
  const uintptr_t address = (static_cast<uintptr_t>(req[2]) << 24u) | (static_cast<uintptr_t>(req[3]) << 16u) |
                            (static_cast<uintptr_t>(req[4]) << 8u) | static_cast<uintptr_t>(req[5]);
  const uintptr_t base = reinterpret_cast<uintptr_t>(Dcm_MemoryWindow_au8);
  if (address < base || address - base > DCM_MEMORY_WINDOW_SIZE - size) {
    return nullptr;
  }
  return Dcm_MemoryWindow_au8 + (address - base);
}

}  // namespace

extern "C" void RmbaRamRom_V(Dcm_MsgContextType* ctx) {
  const uint8 size = ctx->reqData[6];
  const uint8* at = WindowBytes(ctx->reqData);
  uint32 value = 0u;
  if (size == 1u) {
    value = *at;
  } else if (size == 2u) {
    uint16 v16 = 0u;
    std::memcpy(&v16, at, sizeof v16);
    value = v16;
  } else {
    std::memcpy(&value, at, sizeof value);
  }
  for (uint8 i = 0u; i < size; ++i) {
    ctx->resData[i] = static_cast<uint8>(value >> (8u * (size - 1u - i)));
  }
  ctx->resDataLen = size;
}

extern "C" void WmbaRamRom_V(Dcm_MsgContextType* ctx) {
  const uint8 size = ctx->reqData[6];
  uint8* at = WindowBytes(ctx->reqData);
  uint32 value = 0u;
  for (uint8 i = 0u; i < size; ++i) {
    value = (value << 8u) | ctx->reqData[DCM_RMBA_HEADER + i];
  }
  if (size == 1u) {
    *at = static_cast<uint8>(value);
  } else if (size == 2u) {
    const uint16 v16 = static_cast<uint16>(value);
    std::memcpy(at, &v16, sizeof v16);
  } else {
    std::memcpy(at, &value, sizeof value);
  }
  std::memmove(ctx->resData, ctx->reqData, DCM_RMBA_HEADER);
  ctx->resDataLen = DCM_RMBA_HEADER;
}

extern "C" Std_ReturnType Dcm_DcmDspCustReadMemoryByAddress(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                                            Dcm_NegativeResponseCodeType* nrc) {
  if (ctx->reqDataLen != DCM_RMBA_HEADER) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  if (WindowBytes(ctx->reqData) == nullptr || ctx->reqData[6] > ctx->resMaxDataLen) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  RmbaRamRom_V(ctx);
  return E_OK;
}

extern "C" Std_ReturnType Dcm_DcmDspCustWriteMemoryByAddress(Dcm_SrvOpStatusType, Dcm_MsgContextType* ctx,
                                                             Dcm_NegativeResponseCodeType* nrc) {
  if (ctx->reqDataLen < DCM_RMBA_HEADER || ctx->reqDataLen != DCM_RMBA_HEADER + ctx->reqData[6]) {
    *nrc = DCM_E_INCORRECTMESSAGELENGTHORINVALIDFORMAT;
    return E_NOT_OK;
  }
  if (WindowBytes(ctx->reqData) == nullptr) {
    *nrc = DCM_E_REQUESTOUTOFRANGE;
    return E_NOT_OK;
  }
  WmbaRamRom_V(ctx);
  return E_OK;
}
