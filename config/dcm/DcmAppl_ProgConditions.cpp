// The record that survives a reset: a small file in the working directory,
// beside the flash image. It is written to a temporary name and renamed over
// the old one (a crash leaves the old file or the new, never half of one),
// carries a CRC-32 over its fields and is deleted once read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Crc.h"
#include "DcmAppl_Project.h"
#include "vecu_ByteOrder.h"

const char* const DcmAppl_ProgConditionsFile = "vecu_dcm_progcond.bin";

namespace {
constexpr unsigned kFields = DCMAPPL_PROGCOND_FILE_SIZE - 4u;

bool WriteAll(int fd, const uint8* data, size_t n) {
  while (n > 0u) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) {
      continue;
    }
    if (w <= 0) {
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

// Layout (big-endian): ProtocolId, Sid, SubFncId, StoreType, SessionLevel,
// SecurityLevel, ReqResLen, NumWaitPend, ReqResBuf[8], TesterSourceAddr (2),
// ElapsedTime (4), ReprogramingRequest, ApplUpdated, ResponseRequired,
// freeForProjectUse[6], CRC-32 (4) over the 31 bytes before it.
void DcmAppl_EncodeProgConditions(const Dcm_ProgConditionsType& r, uint8 (&out)[DCMAPPL_PROGCOND_FILE_SIZE]) {
  out[0] = r.ProtocolId;
  out[1] = r.Sid;
  out[2] = r.SubFncId;
  out[3] = r.StoreType;
  out[4] = r.SessionLevel;
  out[5] = r.SecurityLevel;
  out[6] = r.ReqResLen;
  out[7] = r.NumWaitPend;
  std::memcpy(out + 8, r.ReqResBuf, 8u);
  vecu::WriteBe16(out + 16, r.TesterSourceAddr);
  vecu::WriteBe32(out + 18, r.ElapsedTime);
  out[22] = r.ReprogramingRequest ? 1u : 0u;
  out[23] = r.ApplUpdated ? 1u : 0u;
  out[24] = r.ResponseRequired ? 1u : 0u;
  std::memcpy(out + 25, r.freeForProjectUse, 6u);
  vecu::WriteBe32(out + kFields, Crc_CalculateCRC32(out, kFields, 0u, TRUE));
}

bool DcmAppl_DecodeProgConditions(const uint8* in, unsigned length, Dcm_ProgConditionsType& r) {
  if (length != DCMAPPL_PROGCOND_FILE_SIZE ||
      Crc_CalculateCRC32(in, kFields, 0u, TRUE) != vecu::ReadBe32(in + kFields)) {
    return false;
  }
  r.ProtocolId = in[0];
  r.Sid = in[1];
  r.SubFncId = in[2];
  r.StoreType = in[3];
  r.SessionLevel = in[4];
  r.SecurityLevel = in[5];
  r.ReqResLen = in[6];
  r.NumWaitPend = in[7];
  std::memcpy(r.ReqResBuf, in + 8, 8u);
  r.TesterSourceAddr = vecu::ReadBe16(in + 16);
  r.ElapsedTime = vecu::ReadBe32(in + 18);
  r.ReprogramingRequest = in[22] != 0u;
  r.ApplUpdated = in[23] != 0u;
  r.ResponseRequired = in[24] != 0u;
  std::memcpy(r.freeForProjectUse, in + 25, 6u);
  return true;
}

extern "C" {
// A warm start always; the record is zero unless a valid file was there.
Dcm_EcuStartModeType Dcm_GetProgConditions(Dcm_ProgConditionsType* r) {
  std::memset(r, 0, sizeof *r);
  const int fd = ::open(DcmAppl_ProgConditionsFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return DCM_WARM_START;
  }
  uint8 data[DCMAPPL_PROGCOND_FILE_SIZE + 1u];
  ssize_t n = 0;
  for (;;) {
    n = ::read(fd, data, sizeof data);
    if (n >= 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  (void)::unlink(DcmAppl_ProgConditionsFile);
  Dcm_ProgConditionsType read{};
  if (n > 0 && DcmAppl_DecodeProgConditions(data, static_cast<unsigned>(n), read)) {
    *r = read;
  }
  return DCM_WARM_START;
}

Std_ReturnType Dcm_SetProgConditions(Dcm_OpStatusType op, const Dcm_ProgConditionsType* r) {
  if (op == DCM_CANCEL) {
    return E_OK;
  }
  uint8 data[DCMAPPL_PROGCOND_FILE_SIZE];
  DcmAppl_EncodeProgConditions(*r, data);
  char tmp[256];
  std::snprintf(tmp, sizeof tmp, "%s.tmp", DcmAppl_ProgConditionsFile);
  const int fd = ::open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return E_NOT_OK;
  }
  const bool ok = WriteAll(fd, data, sizeof data) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !ok || ::rename(tmp, DcmAppl_ProgConditionsFile) != 0) {
    (void)::unlink(tmp);
    return E_NOT_OK;
  }
  return E_OK;
}
}
