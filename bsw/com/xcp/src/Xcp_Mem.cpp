// Memory access through the memory transfer address: uploads (single and
// slave block mode), downloads (single and master block mode) and their
// protection checks. Tools reach only the executable's static data; writes
// into the slave's own state or its assigned DAQ memory are refused.
#include <cstring>

#include "Xcp_Prv.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Linker symbols around the executable's initialised and zeroed data.
extern char __data_start[];
extern char _end[];
}

namespace {

// Session settings, among them the MTA, and the transfer counters below sit in two separate
// records, both indexed by protocol layer, so transfers on different layers do not disturb each
// other.
Xcp_Session_t& Session(uint8 pl) { return Xcp_NoInit[pl].Session; }
Xcp_Mem_t& Mem(uint8 pl) { return Xcp_Cleared[pl].Mem; }

uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// [a, a + n) overlaps [b, b + m)
bool Overlaps(uint64 a, uint64 n, uintptr_t b, uint64 m) { return n != 0u && m != 0u && a < b + m && b < a + n; }

// Tool-chosen ranges may straddle two variables, so the copy is done bytewise
// and outside the address sanitizer's view of variable bounds.
__attribute__((no_sanitize("address"))) void RawCopy(volatile uint8* dst, const volatile uint8* src, uint32 n) {
  // The volatile accesses keep the loop a series of single byte copies; a memcpy call put in its
  // place would be checked by the sanitizer again.
  for (uint32 i = 0; i < n; ++i) dst[i] = src[i];
}

// A block download is collecting while bytes of it have been received; the
// remaining count then belongs to it. Every other use of the remaining count
// (a block upload, a single download) clears the received count, so that a
// later DOWNLOAD_NEXT cannot append to a block that no longer runs.
bool BlockDownloadRunning(uint8 pl) { return Mem(pl).ReceivedSize_u8 != 0u; }

// Fills the response buffer with as many of the n bytes as fit behind the packet id, or with an
// error packet, and leaves the sending to the caller. With MaxCto_u8 8 and n 20, the first call
// reads 7 and leaves 13; Xcp_BlockUpload then reads 7 and 6, and UploadRunning_b drops with the
// last packet.
Xcp_ErrorCode UploadInto(uint8 n, uint8 pl) {
  const uint8 maxData = static_cast<uint8>(Session(pl).MaxCto_u8 - 1u);
  uint8 now = n;
  // n was passed by value, so clearing the count is harmless even when Xcp_BlockUpload passed this
  // very field.
  Mem(pl).RemainingSize_u8 = 0u;
  Mem(pl).ReceivedSize_u8 = 0u;
  if (n > maxData) {
    now = maxData;
    Mem(pl).RemainingSize_u8 = static_cast<uint8>(n - maxData);
  }
  Xcp_CtoMax_t& r = Xcp_Cleared[pl].ResBuffer;
  const Xcp_ErrorCode err = Xcp_MemRead(&r.Buffer_au8[1], now, pl);
  if (err == XCP_NO_ERROR) {
    r.Buffer_au8[0] = 0xFFu;
    r.Length_u32 = now + 1u;
    Mem(pl).UploadRunning_b = Mem(pl).RemainingSize_u8 != 0u;
  } else {
    // A failed read ends the whole block: with the rest still counted, the upload would go on
    // after the error packet.
    Xcp_InitUpload(pl);
    r.Buffer_au8[0] = 0xFEu;
    r.Buffer_au8[1] = static_cast<uint8>(err);
    r.Length_u32 = 2u;
  }
  return err;
}

}  // namespace

// Narrowing to 32 bits keeps the address intact only because the executable is linked position
// dependent, with its static data below 2 GiB.
Xcp_AdrType Xcp_MemWindowStart(void) { return static_cast<Xcp_AdrType>(Addr(__data_start)); }
Xcp_AdrType Xcp_MemWindowEnd(void) { return static_cast<Xcp_AdrType>(Addr(_end)); }

// Also drops a block download that is being collected, since both directions share the remaining
// count.
void Xcp_InitUpload(uint8 protLayerId) {
  Mem(protLayerId).UploadRunning_b = FALSE;
  Mem(protLayerId).RemainingSize_u8 = 0u;
  Mem(protLayerId).ReceivedSize_u8 = 0u;
}

void Xcp_InitDownload(uint8 protLayerId) {
  Mem(protLayerId).RemainingSize_u8 = 0u;
  Mem(protLayerId).ReceivedSize_u8 = 0u;
}

// Xcp_MemRead and Xcp_MemWrite answer XCP_ERR_CMD_BUSY in any state but idle, so this call is what
// lets them proceed again.
void Xcp_Background_Tasks(uint8 protLayerId) { Xcp_Cleared[protLayerId].BgActivityState = XCP_BG_IDLE; }

Xcp_ErrorCode Xcp_MemReadProtectionCheck(Xcp_AdrType Address, uint32 Length, uint8 protLayerId) {
  (void)protLayerId;
  // The sum needs 64 bits: address 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
  // pass the end check. The end is exclusive, so a range may finish exactly at the window's end.
  const uint64 end = static_cast<uint64>(Address) + Length;
  if (Address < Xcp_MemWindowStart() || end > Xcp_MemWindowEnd()) {
    return XCP_ERR_ACCESS_DENIED;
  }
  return XCP_NO_ERROR;
}

Xcp_ErrorCode Xcp_MemWriteProtectionCheck(Xcp_AdrType Address, uint32 Length, uint8 protLayerId) {
  if (Xcp_MemReadProtectionCheck(Address, Length, protLayerId) != XCP_NO_ERROR) {
    return XCP_ERR_ACCESS_DENIED;
  }
  const Xcp_DaqConfig_t& daq = Xcp_NoInit[protLayerId].DaqConfig;
  // One shared byte is enough to refuse the whole range. A new object holding slave state has to
  // be added here, as the window check alone would let tools write to it.
  const bool own = Overlaps(Address, Length, Addr(Xcp_NoInit), sizeof(Xcp_NoInit)) ||
                   Overlaps(Address, Length, Addr(&Xcp_GlobalNoInit), sizeof(Xcp_GlobalNoInit)) ||
                   Overlaps(Address, Length, Addr(Xcp_Cleared), sizeof(Xcp_Cleared)) ||
                   Overlaps(Address, Length, Addr(Xcp_TransportLayerEthData), sizeof(Xcp_TransportLayerEthData)) ||
                   Overlaps(Address, Length, Addr(Xcp_TcpEthRxData), sizeof(Xcp_TcpEthRxData)) ||
                   Overlaps(Address, Length, Addr(Xcp_SoConData), sizeof(Xcp_SoConData)) ||
                   (daq.DaqRamPtr_pu8 != nullptr &&
                    Overlaps(Address, Length, Addr(daq.DaqRamPtr_pu8), daq.DaqRamSize_u32));
  return own ? XCP_ERR_ACCESS_DENIED : XCP_NO_ERROR;
}

Xcp_ErrorCode Xcp_MemRead(uint8* AddrPtrDst, uint8 Length, uint8 protLayerId) {
  Xcp_Session_t& s = Session(protLayerId);
  if (s.Mta == 0u) {
    return XCP_ERR_WRITE_PROTECTED;
  }
  if (Xcp_Cleared[protLayerId].BgActivityState != XCP_BG_IDLE) {
    return XCP_ERR_CMD_BUSY;
  }
  const Xcp_ErrorCode check = Xcp_MemReadProtectionCheck(s.Mta, Length, protLayerId);
  if (check == XCP_NO_ACCESS_HIDE) {
    std::memset(AddrPtrDst, 0, Length);
  } else if (check != XCP_NO_ERROR) {
    return check;
  } else {
    RawCopy(AddrPtrDst, reinterpret_cast<const uint8*>(static_cast<uintptr_t>(s.Mta)), Length);
  }
  // The MTA moves only after a successful read, so consecutive uploads continue where the last one
  // stopped, and a refused one leaves the position unchanged.
  s.Mta += Length;
  return XCP_NO_ERROR;
}

Xcp_ErrorCode Xcp_MemWrite(const uint8* AddrPtrSrc, uint8 Length, uint8 protLayerId) {
  Xcp_Session_t& s = Session(protLayerId);
  if (s.Mta == 0u) {
    return XCP_ERR_WRITE_PROTECTED;
  }
  if (Xcp_Cleared[protLayerId].BgActivityState != XCP_BG_IDLE) {
    return XCP_ERR_CMD_BUSY;
  }
  if (Xcp_MemWriteProtectionCheck(s.Mta, Length, protLayerId) != XCP_NO_ERROR) {
    return XCP_ERR_ACCESS_DENIED;
  }
  // Interrupts stay off for the copy alone, after all checks are done, so that an interrupt
  // routine cannot see a half-written value.
  SchM_Enter_Xcp_DownloadNoNest();
  RawCopy(reinterpret_cast<uint8*>(static_cast<uintptr_t>(s.Mta)), AddrPtrSrc, Length);
  SchM_Exit_Xcp_DownloadNoNest();
  s.Mta += Length;
  return XCP_NO_ERROR;
}

// The result can be dropped because the response buffer already holds either the data or the error
// packet.
void Xcp_BlockUpload(uint8 protLayerId) { (void)UploadInto(Mem(protLayerId).RemainingSize_u8, protLayerId); }

// A sequence error keeps the block state and reports the byte count still expected, so the master
// can resume there. Other errors discard the block, and XCP_NO_RESPONSE sends nothing.
void Xcp_DownloadRes(Xcp_ErrorCode Error, uint8 protLayerId) {
  if (Error == XCP_NO_ERROR) {
    Xcp_SendPosRes(protLayerId);
  } else if (Error == XCP_NO_RESPONSE) {
  } else if (Error == XCP_ERR_SEQUENCE) {
    Xcp_CtoMax_t& r = Xcp_Cleared[protLayerId].ResBuffer;
    r.Buffer_au8[0] = 0xFEu;
    r.Buffer_au8[1] = XCP_ERR_SEQUENCE;
    r.Buffer_au8[2] = Mem(protLayerId).RemainingSize_u8;
    r.Length_u32 = 3u;
    Xcp_SendRes(protLayerId);
  } else {
    Xcp_InitDownload(protLayerId);
    Xcp_SendErrRes(Error, protLayerId);
  }
}

// The address is stored unchecked; the protection checks run when it is used.
void Xcp_CmdSetMta(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Session(protLayerId).Mta = vecu::ReadLe32(&XcpPacket->SduDataPtr[4]);
  Xcp_SendPosRes(protLayerId);
}

void Xcp_CmdUpload(const PduInfoType* XcpPacket, uint8 protLayerId) {
  (void)UploadInto(XcpPacket->SduDataPtr[1], protLayerId);
  Xcp_SendRes(protLayerId);
}

// Serves one response only, without block mode: with MaxCto_u8 8, n may be at most 7. A larger n
// is refused before the MTA changes.
void Xcp_CmdShortUpload(const PduInfoType* XcpPacket, uint8 protLayerId) {
  const uint8 n = XcpPacket->SduDataPtr[1];
  if (n > Session(protLayerId).MaxCto_u8 - 1u) {
    Xcp_SendErrRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
    return;
  }
  Session(protLayerId).Mta = vecu::ReadLe32(&XcpPacket->SduDataPtr[4]);
  Xcp_CtoMax_t& r = Xcp_Cleared[protLayerId].ResBuffer;
  const Xcp_ErrorCode err = Xcp_MemRead(&r.Buffer_au8[1], n, protLayerId);
  if (err != XCP_NO_ERROR) {
    Xcp_SendErrRes(err, protLayerId);
    return;
  }
  r.Buffer_au8[0] = 0xFFu;
  r.Length_u32 = n + 1u;
  Xcp_SendRes(protLayerId);
}

// With MaxCto_u8 8 a packet carries 6 data bytes. For n 20 the first 6 are collected, and
// DOWNLOAD_NEXT packets announcing 14, 8 and 2 complete the block.
void Xcp_CmdDownload(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_Mem_t& m = Mem(protLayerId);
  const uint8 maxCto = Session(protLayerId).MaxCto_u8;
  const uint8 chunk = static_cast<uint8>(maxCto - 2u);
  const uint8 n = XcpPacket->SduDataPtr[1];
  m.RemainingSize_u8 = 0u;
  m.ReceivedSize_u8 = 0u;
  m.UploadRunning_b = FALSE;
  if (n > chunk) {  // master block mode: collect, write once complete
    // The first packet of a block must be full, otherwise the copy below would read past its end.
    if (XcpPacket->SduLength < maxCto) {
      Xcp_DownloadRes(XCP_ERR_CMD_SYNTAX, protLayerId);
      return;
    }
    std::memcpy(m.DownloadBuffer_au8, &XcpPacket->SduDataPtr[2], chunk);
    m.RemainingSize_u8 = static_cast<uint8>(n - chunk);
    m.ReceivedSize_u8 = chunk;
    // No response yet; it follows the write of the complete block.
    return;
  }
  if (n == 0u || XcpPacket->SduLength < n + 2u) {
    Xcp_DownloadRes(XCP_ERR_CMD_SYNTAX, protLayerId);
    return;
  }
  Xcp_DownloadRes(Xcp_MemWrite(&XcpPacket->SduDataPtr[2], n, protLayerId), protLayerId);
}

void Xcp_CmdDownloadNext(const PduInfoType* XcpPacket, uint8 protLayerId) {
  Xcp_Mem_t& m = Mem(protLayerId);
  const uint8 n = XcpPacket->SduDataPtr[1];
  if (!BlockDownloadRunning(protLayerId)) {
    // Nothing is expected: the sequence error names 0 bytes, and whatever a
    // block upload keeps in the shared count stays its own.
    const uint8 kept = m.RemainingSize_u8;
    m.RemainingSize_u8 = 0u;
    Xcp_DownloadRes(XCP_ERR_SEQUENCE, protLayerId);
    // The response already holds the zero once Xcp_DownloadRes returns, so the count can be
    // restored.
    m.RemainingSize_u8 = kept;
    return;
  }
  // n announces all bytes still outstanding, not those in this packet, which exposes a lost
  // packet: if 14 are expected and 8 arrives, the error names 14.
  if (n != m.RemainingSize_u8) {
    Xcp_DownloadRes(XCP_ERR_SEQUENCE, protLayerId);
    return;
  }
  const uint8 chunk = static_cast<uint8>(Session(protLayerId).MaxCto_u8 - 2u);
  const uint8 take = n < chunk ? n : chunk;
  if (take == 0u || XcpPacket->SduLength < take + 2u) {
    Xcp_DownloadRes(XCP_ERR_CMD_SYNTAX, protLayerId);
    return;
  }
  if (static_cast<uint32>(m.ReceivedSize_u8) + take > sizeof(m.DownloadBuffer_au8)) {
    Xcp_DownloadRes(XCP_ERR_OUT_OF_RANGE, protLayerId);  // resets the block download
    return;
  }
  std::memcpy(&m.DownloadBuffer_au8[m.ReceivedSize_u8], &XcpPacket->SduDataPtr[2], take);
  // Both counts always add up to the n of the DOWNLOAD command, so the total fits into a uint8.
  m.RemainingSize_u8 = static_cast<uint8>(m.RemainingSize_u8 - take);
  m.ReceivedSize_u8 = static_cast<uint8>(m.ReceivedSize_u8 + take);
  if (m.RemainingSize_u8 == 0u) {  // complete: the block ends with its write
    const uint8 total = m.ReceivedSize_u8;
    // Cleared before the write, so the block is over whatever its result. Memory and MTA stay
    // untouched until here, so a refused write stores none of the block.
    m.ReceivedSize_u8 = 0u;
    Xcp_DownloadRes(Xcp_MemWrite(m.DownloadBuffer_au8, total, protLayerId), protLayerId);
  }
}

void Xcp_CmdDownloadMax(const PduInfoType* XcpPacket, uint8 protLayerId) {
  const uint8 maxCto = Session(protLayerId).MaxCto_u8;
  if (XcpPacket->SduLength < maxCto) {
    Xcp_DownloadRes(XCP_ERR_CMD_SYNTAX, protLayerId);
    return;
  }
  // The packet has no count byte: data starts at byte 1 and fills the rest, 7 bytes for a
  // MaxCto_u8 of 8.
  Xcp_DownloadRes(Xcp_MemWrite(&XcpPacket->SduDataPtr[1], static_cast<uint8>(maxCto - 1u), protLayerId),
                  protLayerId);
}

void Xcp_CmdShortDownload(const PduInfoType* XcpPacket, uint8 protLayerId) {
  const uint8 maxCto = Session(protLayerId).MaxCto_u8;
  // Count and address take up the first 8 bytes, so a packet of 8 or fewer has no room for data;
  // with 50, up to 42 bytes fit.
  if (maxCto <= 8u) {
    Xcp_DownloadRes(XCP_ERR_CMD_UNKNOWN, protLayerId);
    return;
  }
  const uint8 n = XcpPacket->SduDataPtr[1];
  if (n == 0u || XcpPacket->SduLength < n + 8u) {
    Xcp_DownloadRes(XCP_ERR_CMD_SYNTAX, protLayerId);
  } else if (n > maxCto - 8u) {
    Xcp_DownloadRes(XCP_ERR_OUT_OF_RANGE, protLayerId);
  } else {
    // Set only once the packet is accepted; if the write is then refused, the MTA keeps this new
    // address.
    Session(protLayerId).Mta = vecu::ReadLe32(&XcpPacket->SduDataPtr[4]);
    Xcp_DownloadRes(Xcp_MemWrite(&XcpPacket->SduDataPtr[8], n, protLayerId), protLayerId);
  }
}
