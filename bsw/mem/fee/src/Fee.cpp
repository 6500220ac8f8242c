// The flash EEPROM emulation: an append-only log of block copies over the
// eight sectors of the data flash. Layout of the flash (big-endian fields):
// - a sector: 12 marker slots of 8 bytes (CA FE, id, 24-bit content, CRC-16),
//   then the data area; markers give its state (erased, used, full, erase
//   request) and its change counter (higher = younger);
// - a block copy: a 16-byte header (A5 3C 96, status, persistent id, length,
//   header CRC-16, data CRC-32, data bytes 0 and 1), then data bytes 2 on,
//   padded with 0x15 to 8 bytes; data that reach a sector's end continue
//   behind the next sector's markers, whose start marker points past them.
// The header's second page is written last, so a copy cut short never counts.
//
// Everything read from the flash is outside input: lengths and addresses are
// checked against the sector bounds before they are used.
#include <cstring>
#include <new>

#include "Crc.h"
#include "Det.h"
#include "Fee.h"
#include "Fee_Task.h"
#include "Fls.h"
#include "MemIf.h"
#include "Os.h"
#include "vecu_ByteOrder.h"

namespace fee {
namespace {

// ---- geometry ------------------------------------------------------------------
constexpr uint8 kSectors = FEE_NUM_FLASH_BANKS;
constexpr uint32 kSectorSize = 24448u;
constexpr uint32 kDataSize = 24352u;
constexpr uint8 kSlots = 12u;
constexpr uint8 kErased = 0x15u;
constexpr uint8 kNoSector = 0xFFu;
constexpr uint32 kNone = 0xFFFFFFFFu;
constexpr uint32 kNoCopy = 0xCAFEAFFEu;   // cache: no copy in any used or full sector
constexpr uint32 kUnknown = 0xAFFECAFEu;  // cache: search the flash
constexpr uint32 kThresholdWrite = 24456u;
constexpr uint32 kThresholdSoft = 36680u;

uint32 SecStart(uint8 k) { return Fee_FlashProp_st[k].Fee_PhysStartAddress_u32; }
uint32 DataStart(uint8 k) { return Fee_FlashProp_st[k].Fee_LogStartAddress_u32; }
uint32 DataEnd(uint8 k) { return Fee_FlashProp_st[k].Fee_LogEndAddress_u32 + 1u; }  // first address behind
uint8 SecOf(uint32 addr) {
  for (uint8 k = 0; k < kSectors; ++k) {
    if (addr >= SecStart(k) && addr < DataEnd(k)) return k;
  }
  return kNoSector;
}
uint32 Pad8(uint32 n) { return (n + 7u) & ~7u; }
uint32 Stored(uint32 length) { return Pad8(14u + length) < 16u ? 16u : Pad8(14u + length); }

// ---- internal results ------------------------------------------------------------
enum Ret : uint8 {
  FEE_ORDER_PENDING_E = 0,
  FEE_ORDER_FINISHED_E = 1,
  FEE_BLOCK_INVALIDATED_E = 2,
  FEE_ERROR_E = 3,
  FEE_SECTORCHANGE_E = 4,
  FEE_SECTORFULL_E = 5,
  FEE_ABORTED_E = 6,
  FEE_ERASE_SECTOR_E = 7,
  FEE_SEARCH_ABORTED_E = 8,
};
constexpr MemIf_JobResultType kJobTypeMapping[9] = {
    MEMIF_JOB_PENDING, MEMIF_JOB_OK,      MEMIF_BLOCK_INVALID, MEMIF_BLOCK_INCONSISTENT, MEMIF_JOB_PENDING,
    MEMIF_JOB_PENDING, MEMIF_JOB_FAILED,  MEMIF_JOB_PENDING,   MEMIF_JOB_PENDING,
};

enum SecState : uint8 { UNDEF = 0, ERASED = 1, USED = 2, FULL = 3, REQUEST = 4 };
enum Marker : uint8 { M_ERASED = 1, M_USED = 2, M_FULL = 3, M_REQUEST = 4, M_START = 5, M_CLONE = 6 };
enum Mode : uint8 { NO_ORDER = 0, READ = 1, WRITE = 2, INVALIDATE = 3, MAINTAIN = 4 };
enum Found : uint8 { FOUND, NOT_FOUND, UNREADABLE };

struct Sector {
  uint32 cnt;
  uint8 state;
  uint8 phys;
};

struct Order {
  uint8* buffer;
  uint16 idx;
  uint16 offset;
  uint16 length;
  uint8 mode;
  uint8 prio;
};

struct Header {
  uint32 addr;
  uint32 crc32;
  uint16 crc16;
  uint16 length;
  uint16 pid;
  uint8 status;
};

// ---- module state ----------------------------------------------------------------
struct State {
  Sector order[kSectors];     // logical order, 0 the oldest
  uint8 logOf[kSectors];      // physical index to logical index
  uint32 secChngCnt;
  uint32 cache[FEE_NUM_BLOCKS];
  uint8 complete[kSectors];   // every header of the sector is in the cache
  uint8 act;                  // sector of the write address
  uint32 wrAddr;
  uint32 startAddrNextSector;
  Order slots[3];
  MemIf_JobResultType results[3];
  uint8 active;               // slot in work, 3 = none
  MemIf_StatusType status;
  uint8 stInit;               // background work allowed
  uint8 polling;
  uint8 reorgRunning;
  uint8 reorgNext;
  uint8 initialised;
  uint8 softReorgBlocked;     // a soft reorganisation could not place a block
};
State g;

alignas(8) uint8 g_page[1024];
alignas(8) uint8 g_hdr[16];
alignas(8) uint8 g_aux[16];
alignas(8) uint8 g_marker[8];

std::coroutine_handle<> g_wait;  // the job waiting for the flash driver
Task<uint8> g_job;

// ---- arena -----------------------------------------------------------------------
alignas(16) unsigned char g_arena[32768];
std::size_t g_top = 0;
std::size_t g_live = 0;

}  // namespace

void* Arena::Alloc(std::size_t n) {
  const std::size_t size = (n + 15u) & ~static_cast<std::size_t>(15u);
  if (g_top + size > sizeof(g_arena)) std::terminate();
  void* p = g_arena + g_top;
  g_top += size;
  ++g_live;
  return p;
}

void Arena::Free(void* p, std::size_t n) noexcept {
  const std::size_t size = (n + 15u) & ~static_cast<std::size_t>(15u);
  if (static_cast<unsigned char*>(p) + size == g_arena + g_top) g_top -= size;
  if (--g_live == 0) g_top = 0;
}

namespace {

// ---- flash jobs --------------------------------------------------------------------
constexpr MemIf_JobResultType kRefused = 0xFFu;

struct FlashJob {
  Std_ReturnType started;
  bool await_ready() const noexcept { return started != E_OK; }
  void await_suspend(std::coroutine_handle<> h) noexcept { g_wait = h; }
  MemIf_JobResultType await_resume() const noexcept { return started != E_OK ? kRefused : Fls_GetJobResult(); }
};
FlashJob Read(uint32 a, uint8* d, uint32 n) { return FlashJob{Fls_Read(a, d, n)}; }
FlashJob Write(uint32 a, const uint8* s, uint32 n) { return FlashJob{Fls_Write(a, s, n)}; }
FlashJob Compare(uint32 a, const uint8* s, uint32 n) { return FlashJob{Fls_Compare(a, s, n)}; }
FlashJob Erase(uint32 a, uint32 n) { return FlashJob{Fls_Erase(a, n)}; }
FlashJob Blank(uint32 a, uint32 n) { return FlashJob{Fls_Qx_BlankCheck(a, nullptr, n)}; }

// A read repeated up to three times.
Task<MemIf_JobResultType> ReadRetry(uint32 a, uint8* d, uint32 n) {
  MemIf_JobResultType r = kRefused;
  for (int i = 0; i < 3; ++i) {
    r = co_await Read(a, d, n);
    if (r == MEMIF_JOB_OK || r == kRefused) break;
  }
  co_return r;
}

// Program then verify; FINISHED, ERROR or ABORTED.
Task<uint8> Program(uint32 a, const uint8* s, uint32 n) {
  MemIf_JobResultType r = co_await Write(a, s, n);
  if (r == MEMIF_JOB_OK) r = co_await Compare(a, s, n);
  if (r == kRefused) co_return FEE_ABORTED_E;
  co_return r == MEMIF_JOB_OK ? FEE_ORDER_FINISHED_E : FEE_ERROR_E;
}

// ---- helpers on the order -------------------------------------------------------
uint8& St(uint8 phys) { return g.order[g.logOf[phys]].state; }
bool InUse(uint8 phys) { return phys < kSectors && (St(phys) == USED || St(phys) == FULL); }
uint8 NextLog(uint8 phys) {
  const uint8 l = g.logOf[phys];
  return l + 1u < kSectors ? g.order[l + 1u].phys : kNoSector;
}
// The next used or full sector behind phys in logical order.
uint8 NextInUse(uint8 phys) {
  for (uint8 l = g.logOf[phys] + 1u; l < kSectors; ++l) {
    if (InUse(g.order[l].phys)) return g.order[l].phys;
  }
  return kNoSector;
}
// The end of readable data in a sector: the write address in the active one.
uint32 ReadEnd(uint8 phys) { return phys == g.act ? g.wrAddr : DataEnd(phys); }

int IndexOf(uint16 pid) {
  int left = 0;
  int right = static_cast<int>(FEE_NUM_BLOCKS) - 1;
  while (left <= right) {
    const int mid = left + (right - left) / 2;
    const uint16 id = Fee_BlockProperties_st[mid].BlockPersistentId_u16;
    if (id == pid) return mid;
    if (id < pid) {
      left = mid + 1;
    } else {
      right = mid - 1;
    }
  }
  return -1;
}

uint16 Crc16(const uint8* p, uint32 n) { return Crc_CalculateCRC16(p, n, 0xCAFEu, FALSE); }

// A header whose first page is valid (preamble, status bit 0x80 clear, checksum).
bool HeaderValid(const uint8* h) {
  return h[0] == 0xA5u && h[1] == 0x3Cu && h[2] == 0x96u && (h[3] & 0x80u) == 0u &&
         vecu::ReadBe16(h + 8) == Crc16(h, 8);
}
bool Torn(const uint8* h) { return h[12] == kErased && h[13] == kErased && h[14] == kErased && h[15] == kErased; }
// A header of block idx that a job may use: its length is the configured
// one, or 0 when invalidated; anything else is taken as another block's.
bool OfBlock(const uint8* h, int idx) {
  if (vecu::ReadBe16(h + 4) != Fee_BlockProperties_st[idx].BlockPersistentId_u16) return false;
  const uint16 len = vecu::ReadBe16(h + 6);
  return (h[3] & 0x08u) != 0u ? len == 0u : len == Fee_BlockProperties_st[idx].Length_u16;
}
Header Decode(uint32 addr, const uint8* h) {
  return Header{addr, vecu::ReadBe32(h + 10), vecu::ReadBe16(h + 8), vecu::ReadBe16(h + 6), vecu::ReadBe16(h + 4),
                h[3]};
}

void SetCache(int idx, uint32 v) {
  if (idx >= 0) g.cache[idx] = v;
}
void ForgetSector(uint8 phys) {
  for (uint32& c : g.cache) {
    if (c != kNoCopy && c != kUnknown && SecOf(c) == phys) c = kUnknown;
  }
  g.complete[phys] = 0u;
}
bool AllComplete() {
  for (uint8 k = 0; k < kSectors; ++k) {
    if (InUse(k) && g.complete[k] == 0u) return false;
  }
  return true;
}

// Where byte `skip` of a block's stored image lies, the image starting at addr
// in sector phys and continuing behind the markers of the next used or full
// sectors. False when the image runs past the flash in use.
bool Locate(uint32& addr, uint8& phys, uint32 skip) {
  while (true) {
    const uint32 room = ReadEnd(phys) > addr ? ReadEnd(phys) - addr : 0u;
    if (skip < room) {
      addr += skip;
      return true;
    }
    if (phys == g.act) return false;
    skip -= DataEnd(phys) - addr;
    phys = NextInUse(phys);
    if (phys == kNoSector) return false;
    addr = DataStart(phys);
  }
}

// Reads n bytes of a stored image from byte `skip` on into dst (null: into
// the CRC register crc). FINISHED, or ERROR when the image or a read fails.
Task<uint8> ReadImage(uint32 addr, uint8 phys, uint32 skip, uint32 n, uint8* dst, uint32* crc) {
  if (!Locate(addr, phys, skip)) co_return FEE_ERROR_E;
  while (n > 0u) {
    if (addr >= ReadEnd(phys)) {
      if (phys == g.act) co_return FEE_ERROR_E;
      phys = NextInUse(phys);
      if (phys == kNoSector) co_return FEE_ERROR_E;
      addr = DataStart(phys);
      continue;
    }
    uint32 take = ReadEnd(phys) - addr;
    if (take > n) take = n;
    if (take > 256u) take = 256u;
    uint8* into = dst != nullptr ? dst : g_page;
    if (co_await ReadRetry(addr, into, take) != MEMIF_JOB_OK) co_return FEE_ABORTED_E;  // not a bad copy
    if (crc != nullptr) *crc = Crc_CalculateCRC32(into, take, *crc, FALSE);
    if (dst != nullptr) dst += take;
    addr += take;
    n -= take;
  }
  co_return FEE_ORDER_FINISHED_E;
}

// ---- markers ---------------------------------------------------------------------
void BuildMarker(uint8* m, uint8 id, uint32 content) {
  m[0] = 0xCAu;
  m[1] = 0xFEu;
  m[2] = id;
  vecu::WriteBe24(m + 3, content);
  const uint8 sum[6] = {0xFEu, 0xCAu, m[2], m[3], m[4], m[5]};
  vecu::WriteBe16(m + 6, Crc16(sum, 6));
}

Task<uint8> WriteMarker(uint8 phys, uint8 id) {
  uint8 retries = 3;
  bool counted = false;
  Sector& s = g.order[g.logOf[phys]];
  for (uint8 slot = 0; slot < kSlots; ++slot) {
    const uint32 a = SecStart(phys) + 8u * slot;
    const MemIf_JobResultType blank = co_await Blank(a, 8);
    if (blank == kRefused) co_return FEE_ABORTED_E;
    if (blank != MEMIF_JOB_OK) continue;
    uint32 content;
    if (id == M_START) {
      content = g.startAddrNextSector & 0xFFFFFFu;
    } else {
      if (s.cnt == kNone || id == M_ERASED) {
        if (!counted) {
          ++g.secChngCnt;
          counted = true;
        }
        s.cnt = g.secChngCnt;
      }
      content = s.cnt & 0xFFFFFFu;
    }
    BuildMarker(g_marker, id, content);
    const uint8 r = co_await Program(a, g_marker, 8);
    if (r == FEE_ABORTED_E) co_return r;
    if (r == FEE_ORDER_FINISHED_E) {
      s.state = (id == M_START || id == M_CLONE) ? static_cast<uint8>(USED) : id;
      co_return FEE_ORDER_FINISHED_E;
    }
    if (--retries == 0u) co_return FEE_ERROR_E;
  }
  co_return FEE_ERROR_E;
}

Task<uint8> EraseSector(uint8 phys) {
  ForgetSector(phys);
  const MemIf_JobResultType r = co_await Erase(SecStart(phys), kSectorSize);
  if (r == kRefused) co_return FEE_ABORTED_E;
  if (r != MEMIF_JOB_OK) co_return FEE_ERROR_E;
  Sector& s = g.order[g.logOf[phys]];
  s.state = UNDEF;
  s.cnt = kNone;
  co_return co_await WriteMarker(phys, M_ERASED);
}

// Used and start markers on a new write sector.
Task<uint8> UseSector(uint8 phys, uint32 start) {
  g.complete[phys] = 1u;
  uint8 r = co_await WriteMarker(phys, M_USED);
  if (r == FEE_ERROR_E) {
    r = co_await EraseSector(phys);
    if (r == FEE_ORDER_FINISHED_E) r = co_await WriteMarker(phys, M_USED);
  }
  if (r != FEE_ORDER_FINISHED_E) co_return r;
  g.startAddrNextSector = start;
  co_return co_await WriteMarker(phys, M_START);
}

// Closes the write sector and opens the next one in logical order, whose
// start marker lies `rest` bytes behind its data start. A next sector that
// holds blocks (used or full), or none at all, is never erased: the write
// fails and every copy stays.
Task<uint8> NextWriteSector(uint32 rest) {
  if (St(g.act) != FULL) {
    const uint8 r = co_await WriteMarker(g.act, M_FULL);
    if (r != FEE_ORDER_FINISHED_E) co_return r;
  }
  const uint8 n = NextLog(g.act);
  if (n == kNoSector || InUse(n)) co_return FEE_ABORTED_E;
  if (St(n) != ERASED) {
    const uint8 r = co_await EraseSector(n);
    if (r != FEE_ORDER_FINISHED_E) co_return r;
  }
  g.act = n;
  g.wrAddr = DataStart(n);
  const uint32 start = rest < kDataSize ? DataStart(n) + rest : kNone;
  co_return co_await UseSector(n, start);
}

// Leaves the write sector used with room for a header.
Task<uint8> PrepareWriteSector() {
  for (int guard = 0; guard < 4 * kSectors; ++guard) {
    uint8 r = FEE_ORDER_FINISHED_E;
    switch (St(g.act)) {
      case USED:
        if (DataEnd(g.act) - g.wrAddr >= 16u) co_return FEE_ORDER_FINISHED_E;
        r = co_await NextWriteSector(0);
        break;
      case FULL:
        r = co_await NextWriteSector(0);
        break;
      case ERASED:
        g.wrAddr = DataStart(g.act);
        r = co_await UseSector(g.act, DataStart(g.act));
        break;
      default:
        r = co_await EraseSector(g.act);
        g.wrAddr = DataStart(g.act);
        break;
    }
    if (r != FEE_ORDER_FINISHED_E) co_return r;
  }
  co_return FEE_ERROR_E;
}

// Whether `length` bytes fit and `threshold` bytes stay free (the sectors
// behind the write sector count up to the first used or full one).
bool EnoughSpace(uint32 threshold, uint32 length) {
  uint32 free = DataEnd(g.act) > g.wrAddr ? DataEnd(g.act) - g.wrAddr : 0u;
  if (free <= 7u) free = 0u;
  uint8 l = g.logOf[g.act] + 1u;
  while (true) {
    if (length < free && free - length >= threshold) return true;
    if (l >= kSectors || InUse(g.order[l].phys)) return false;
    free += kDataSize;
    ++l;
  }
}

// ---- search ----------------------------------------------------------------------
// The newest usable header of block idx below `bound` (kNone: no bound). A
// part of the flash that cannot be read makes the search fail: a copy there
// could be newer than anything found.
Task<uint8> Search(int idx, uint32 bound, Header* out) {
  if (bound == kNone) {
    const uint32 c = g.cache[idx];
    if (c != kNoCopy && c != kUnknown && InUse(SecOf(c)) && c >= DataStart(SecOf(c)) &&
        c + 16u <= ReadEnd(SecOf(c))) {
      if (co_await ReadRetry(c, g_aux, 16) == MEMIF_JOB_OK && HeaderValid(g_aux) && !Torn(g_aux) &&
          OfBlock(g_aux, idx)) {
        *out = Decode(c, g_aux);
        co_return FOUND;
      }
      g.cache[idx] = kUnknown;
    } else if (c == kNoCopy && AllComplete()) {
      co_return NOT_FOUND;
    }
  }
  const uint8 first = bound == kNone ? g.act : SecOf(bound);
  if (first == kNoSector) co_return NOT_FOUND;
  for (int l = g.logOf[first]; l >= 0; --l) {
    const uint8 k = g.order[l].phys;
    if (!InUse(k)) continue;
    const uint32 limit = ReadEnd(k);
    const uint32 below = (bound != kNone && SecOf(bound) == k) ? bound : kNone;  // only headers below it
    uint32 found = kNone;
    uint32 a = DataStart(k);
    while (a + 16u <= limit) {
      uint32 n = limit - a;
      if (n > sizeof(g_page)) n = sizeof(g_page);
      n &= ~7u;
      if (co_await ReadRetry(a, g_page, n) != MEMIF_JOB_OK) {
        if (bound == kNone) g.cache[idx] = kUnknown;
        co_return UNREADABLE;
      }
      for (uint32 q = 0; q + 16u <= n; q += 8u) {
        const uint8* h = g_page + q;
        if (a + q >= below) break;
        if (HeaderValid(h) && !Torn(h) && OfBlock(h, idx)) {
          found = a + q;
          std::memcpy(g_aux, h, 16);
        }
      }
      a += n - 8u;
    }
    if (bound == kNone) g.complete[k] = 1u;
    if (found != kNone) {
      if (bound == kNone) g.cache[idx] = found;
      *out = Decode(found, g_aux);
      co_return FOUND;
    }
  }
  if (bound == kNone) g.cache[idx] = kNoCopy;
  co_return NOT_FOUND;
}

// Whether the copy's data match its data checksum (FINISHED), not (ERROR),
// or the data cannot be read (ABORTED).
Task<uint8> CheckCrc(const Header& h) {
  uint32 crc = static_cast<uint32>(~static_cast<uint32>(h.crc16));
  uint8 head[16];
  if (co_await ReadRetry(h.addr, head, 16) != MEMIF_JOB_OK) co_return FEE_ABORTED_E;
  const uint32 firstTwo = h.length < 2u ? h.length : 2u;
  crc = Crc_CalculateCRC32(head + 14, firstTwo, crc, FALSE);
  if (h.length > 2u) {
    const uint8 r = co_await ReadImage(h.addr, SecOf(h.addr), 16u, h.length - 2u, nullptr, &crc);
    // A read that failed says nothing about the copy: an older copy must not
    // take its place as if this one were bad.
    if (r == FEE_ABORTED_E) co_return FEE_ABORTED_E;
    if (r != FEE_ORDER_FINISHED_E) co_return FEE_ERROR_E;
  }
  co_return crc == h.crc32 ? FEE_ORDER_FINISHED_E : FEE_ERROR_E;
}

// The newest copy of block idx whose data are good: FOUND with *out, NOT_FOUND,
// or UNREADABLE.
Task<uint8> SearchGood(int idx, Header* out) {
  uint8 f = co_await Search(idx, kNone, out);
  for (int guard = 0; f == FOUND && guard < 4096; ++guard) {
    const uint8 r = co_await CheckCrc(*out);
    if (r == FEE_ORDER_FINISHED_E) {
      co_return FOUND;
    }
    if (r == FEE_ABORTED_E) co_return UNREADABLE;
    g.cache[idx] = kUnknown;
    f = co_await Search(idx, out->addr, out);
  }
  co_return f == FOUND ? static_cast<uint8>(UNREADABLE) : f;
}

// ---- block write and copy ------------------------------------------------------------
// Writes the block image (header g_hdr, data) at the write position, once or
// twice for double storage.
Task<uint8> WriteBlock(int idx, const uint8* data, uint16 length, uint8 copies) {
  const uint32 total = Stored(length);
  for (uint8 copy = 0; copy < copies; ++copy) {
    uint8 r = co_await PrepareWriteSector();
    if (r != FEE_ORDER_FINISHED_E) co_return r;
    if (!EnoughSpace(kThresholdWrite, length + 16u)) co_return FEE_SECTORFULL_E;
    const uint32 hdrAddr = g.wrAddr;
    const uint8 firstLen = length <= 2u ? 16u : 8u;
    SetCache(idx, kUnknown);
    r = co_await Program(hdrAddr, g_hdr, firstLen);
    if (r != FEE_ORDER_FINISHED_E) co_return r;
    g.wrAddr += 16u;
    uint32 done = 16u;
    while (done < total) {
      if (DataEnd(g.act) - g.wrAddr < 8u) {
        r = co_await NextWriteSector(total - done);
        if (r != FEE_ORDER_FINISHED_E) co_return r;
        continue;
      }
      uint32 n = total - done;
      const uint32 room = (DataEnd(g.act) - g.wrAddr) & ~7u;
      if (n > room) n = room;
      if (n > 256u) n = 256u;
      std::memset(g_page, kErased, n);
      const uint32 from = done - 14u;  // data index of the chunk's first byte
      if (from < length) std::memcpy(g_page, data + from, (length - from) < n ? (length - from) : n);
      r = co_await Program(g.wrAddr, g_page, n);
      if (r != FEE_ORDER_FINISHED_E) co_return r;
      g.wrAddr += n;
      done += n;
    }
    if (firstLen == 8u) {
      r = co_await Program(hdrAddr + 8u, g_hdr + 8, 8);
      if (r != FEE_ORDER_FINISHED_E) co_return r;
    }
    const Header h = Decode(hdrAddr, g_hdr);
    r = co_await CheckCrc(h);
    if (r != FEE_ORDER_FINISHED_E) co_return FEE_ERROR_E;
    SetCache(idx, hdrAddr);
  }
  co_return FEE_ORDER_FINISHED_E;
}

// Copies a stored block unchanged to the write position (twice for double storage).
Task<uint8> CopyBlock(int idx, const Header& src) {
  const uint32 total = Stored(src.length);
  const uint8 copies = (Fee_BlockProperties_st[idx].Flags_u16 & 1u) != 0u ? 2u : 1u;
  for (uint8 copy = 0; copy < copies; ++copy) {
    uint8 r = co_await PrepareWriteSector();
    if (r != FEE_ORDER_FINISHED_E) co_return r;
    if (co_await ReadRetry(src.addr, g_hdr, 16) != MEMIF_JOB_OK) co_return FEE_ERROR_E;
    const uint32 dst = g.wrAddr;
    SetCache(idx, kUnknown);
    r = co_await Program(dst, g_hdr, 8);
    if (r != FEE_ORDER_FINISHED_E) co_return r;
    g.wrAddr += 16u;
    uint32 done = 16u;
    uint32 srcAddr = src.addr;
    uint8 srcSec = SecOf(src.addr);
    if (!Locate(srcAddr, srcSec, 16u) && total > 16u) co_return FEE_ERROR_E;
    while (done < total) {
      if (DataEnd(g.act) - g.wrAddr < 8u) {
        r = co_await NextWriteSector(total - done);
        if (r != FEE_ORDER_FINISHED_E) co_return r;
        continue;
      }
      if (srcAddr >= DataEnd(srcSec)) {
        srcSec = NextInUse(srcSec);
        if (srcSec == kNoSector) co_return FEE_ERROR_E;
        srcAddr = DataStart(srcSec);
      }
      uint32 n = total - done;
      const uint32 room = (DataEnd(g.act) - g.wrAddr) & ~7u;
      if (n > room) n = room;
      if (n > DataEnd(srcSec) - srcAddr) n = DataEnd(srcSec) - srcAddr;
      if (n > sizeof(g_page)) n = sizeof(g_page);
      if (co_await ReadRetry(srcAddr, g_page, n) != MEMIF_JOB_OK) co_return FEE_ERROR_E;
      r = co_await Program(g.wrAddr, g_page, n);
      if (r != FEE_ORDER_FINISHED_E) co_return r;
      g.wrAddr += n;
      srcAddr += n;
      done += n;
    }
    r = co_await Program(dst + 8u, g_hdr + 8, 8);
    if (r != FEE_ORDER_FINISHED_E) co_return r;
    SetCache(idx, dst);
  }
  co_return FEE_ORDER_FINISHED_E;
}

// ---- reorganisation and erase ------------------------------------------------------------
// One block of the reorganisation: its newest good copy leaves the oldest sector.
Task<uint8> ReorgBlock(int idx) {
  const uint8 oldest = g.order[0].phys;
  Header h{};
  const uint8 f = co_await SearchGood(idx, &h);
  if (f == UNREADABLE) co_return FEE_SEARCH_ABORTED_E;  // the block stays where it is
  if (f == NOT_FOUND || SecOf(h.addr) != oldest) co_return FEE_ORDER_FINISHED_E;
  co_return co_await CopyBlock(idx, h);
}

// Moves the blocks out of the oldest sector, one block per call unless hard;
// PENDING after a block, FINISHED when the oldest sector was handed to the erase.
Task<uint8> Reorganise(bool hard) {
  const uint8 oldest = g.order[0].phys;
  if (g.reorgRunning == 0u) {
    g.reorgRunning = 1u;
    g.reorgNext = 0u;
    if (g.act == oldest) g.wrAddr = DataEnd(oldest);
  }
  while (g.reorgNext < FEE_NUM_BLOCKS) {
    const uint8 r = co_await ReorgBlock(g.reorgNext);
    if (r != FEE_ORDER_FINISHED_E) {
      g.reorgRunning = 0u;  // the next reorganisation starts again from the first block
      co_return r == FEE_ORDER_PENDING_E ? static_cast<uint8>(FEE_ERROR_E) : r;
    }
    ++g.reorgNext;
    if (!hard) co_return FEE_ORDER_PENDING_E;
  }
  const uint8 r = co_await WriteMarker(oldest, M_REQUEST);
  if (r != FEE_ORDER_FINISHED_E) {
    g.reorgRunning = 0u;
    co_return r;
  }
  const Sector moved{kNone, REQUEST, oldest};
  for (uint8 l = 0; l + 1u < kSectors; ++l) g.order[l] = g.order[l + 1u];
  g.order[kSectors - 1u] = moved;
  for (uint8 l = 0; l < kSectors; ++l) g.logOf[g.order[l].phys] = l;
  ForgetSector(oldest);
  g.reorgRunning = 0u;
  co_return FEE_ORDER_FINISHED_E;
}

Task<uint8> HardReorganise() {
  for (int i = 0; i < kSectors; ++i) {
    const uint8 r = co_await Reorganise(true);
    if (r != FEE_ORDER_FINISHED_E) co_return FEE_ABORTED_E;
    if (EnoughSpace(kThresholdWrite, 0)) break;
  }
  co_return FEE_ORDER_FINISHED_E;
}

// ---- jobs ------------------------------------------------------------------------------------
Task<uint8> ReadJob(Order o) {
  Header h{};
  const uint8 f = co_await SearchGood(o.idx, &h);
  if (f == UNREADABLE) co_return FEE_ABORTED_E;
  if (f == NOT_FOUND) co_return FEE_ERROR_E;
  if ((h.status & 0x08u) != 0u) co_return FEE_BLOCK_INVALIDATED_E;
  // The copy holds exactly the configured length (OfBlock): the range lies inside it.
  uint32 rest = o.length;
  uint32 at = o.offset;
  uint8* dst = o.buffer;
  if (at < 2u && rest > 0u) {
    if (co_await ReadRetry(h.addr, g_aux, 16) != MEMIF_JOB_OK) co_return FEE_ERROR_E;
    while (at < 2u && rest > 0u) {
      *dst++ = g_aux[14u + at];
      ++at;
      --rest;
    }
  }
  if (rest > 0u) {
    const uint8 r = co_await ReadImage(h.addr, SecOf(h.addr), 14u + at, rest, dst, nullptr);
    if (r != FEE_ORDER_FINISHED_E) co_return FEE_ERROR_E;
  }
  co_return FEE_ORDER_FINISHED_E;
}

// The header image (g_hdr) of a new copy of block idx.
void BuildHeader(int idx, const uint8* data, bool invalidate, const Header* found) {
  const Fee_BlockPropertiesType_tst& b = Fee_BlockProperties_st[idx];
  const uint16 length = invalidate ? 0u : b.Length_u16;
  uint8 status = found != nullptr ? static_cast<uint8>(found->status & ~0x39u & 0x7Fu)
                                  : static_cast<uint8>(b.Flags_u16 & 0x46u);
  status = static_cast<uint8>(status | (b.Flags_u16 & 0x31u) | (invalidate ? 0x08u : 0u));
  g_hdr[0] = 0xA5u;
  g_hdr[1] = 0x3Cu;
  g_hdr[2] = 0x96u;
  g_hdr[3] = status;
  vecu::WriteBe16(g_hdr + 4, b.BlockPersistentId_u16);
  vecu::WriteBe16(g_hdr + 6, length);
  const uint16 hcrc = Crc16(g_hdr, 8);
  vecu::WriteBe16(g_hdr + 8, hcrc);
  const uint32 crc = Crc_CalculateCRC32(data, invalidate ? 0u : length, static_cast<uint32>(~static_cast<uint32>(hcrc)),
                                        FALSE);
  vecu::WriteBe32(g_hdr + 10, crc);
  g_hdr[14] = invalidate ? 0u : (length > 0u ? data[0] : kErased);
  g_hdr[15] = invalidate ? 0u : (length > 1u ? data[1] : kErased);
}

// Whether the stored copy h holds exactly the new image.
Task<bool> SameAsStored(const Header& h, const uint8* data, uint16 length) {
  if (co_await ReadRetry(h.addr, g_aux, 16) != MEMIF_JOB_OK) co_return false;
  if (std::memcmp(g_aux, g_hdr, 16) != 0) co_return false;
  uint32 at = 2u;
  while (at < length) {
    uint32 n = length - at;
    if (n > 256u) n = 256u;
    if (co_await ReadImage(h.addr, SecOf(h.addr), 14u + at, n, g_page, nullptr) != FEE_ORDER_FINISHED_E) {
      co_return false;
    }
    if (std::memcmp(g_page, data + at, n) != 0) co_return false;
    at += n;
  }
  co_return true;
}

Task<uint8> WriteJob(Order o) {
  const bool invalidate = o.mode == INVALIDATE;
  const uint16 length = invalidate ? 0u : Fee_BlockProperties_st[o.idx].Length_u16;
  const uint8 copies = (Fee_BlockProperties_st[o.idx].Flags_u16 & 1u) != 0u ? 2u : 1u;
  static const uint8 kNothing[1] = {0u};
  const uint8* data = invalidate ? kNothing : o.buffer;
  for (uint8 attempt = 0; attempt <= 3u; ++attempt) {
    if (!EnoughSpace(kThresholdWrite, length + 16u)) {
      if (co_await HardReorganise() != FEE_ORDER_FINISHED_E) co_return FEE_ABORTED_E;
    }
    Header h{};
    const uint8 f = co_await Search(o.idx, kNone, &h);
    if (f == UNREADABLE) co_return FEE_ABORTED_E;
    const bool found = f == FOUND;
    if (invalidate && found && (h.status & 0x08u) != 0u) co_return FEE_ORDER_FINISHED_E;
    BuildHeader(o.idx, data, invalidate, found ? &h : nullptr);
    if (found && h.crc32 == vecu::ReadBe32(g_hdr + 10) && co_await SameAsStored(h, data, length)) {
      g.cache[o.idx] = h.addr;
      co_return FEE_ORDER_FINISHED_E;
    }
    const uint8 r = co_await WriteBlock(o.idx, data, length, copies);
    if (r == FEE_ORDER_FINISHED_E) co_return r;
    if (r == FEE_SECTORFULL_E) {
      if (co_await HardReorganise() != FEE_ORDER_FINISHED_E) co_return FEE_ABORTED_E;
      continue;
    }
  }
  co_return FEE_ABORTED_E;
}

Task<uint8> MaintainJob(Order o) {
  if ((Fee_BlockProperties_st[o.idx].Flags_u16 & 1u) == 0u) co_return FEE_ORDER_FINISHED_E;
  const uint16 length = Fee_BlockProperties_st[o.idx].Length_u16;
  if (!EnoughSpace(kThresholdWrite, length + 16u)) {
    if (co_await HardReorganise() != FEE_ORDER_FINISHED_E) co_return FEE_ABORTED_E;
  }
  Header h{};
  const uint8 f = co_await SearchGood(o.idx, &h);
  if (f == UNREADABLE) co_return FEE_ABORTED_E;
  if (f == NOT_FOUND) co_return FEE_ERROR_E;
  const uint32 before = h.addr - Stored(h.length);
  if (h.addr >= DataStart(SecOf(h.addr)) + Stored(h.length)) {
    if (co_await ReadRetry(before, g_aux, 16) == MEMIF_JOB_OK && HeaderValid(g_aux) && !Torn(g_aux) &&
        OfBlock(g_aux, o.idx) && vecu::ReadBe32(g_aux + 10) == h.crc32) {
      const Header second = Decode(before, g_aux);
      if (co_await CheckCrc(second) == FEE_ORDER_FINISHED_E) {
        g.cache[o.idx] = h.addr;
        co_return FEE_ORDER_FINISHED_E;
      }
    }
  }
  const uint8 r = co_await CopyBlock(o.idx, h);
  co_return r == FEE_ORDER_FINISHED_E ? r : static_cast<uint8>(FEE_ABORTED_E);
}

Task<uint8> EraseJob(uint8 phys) {
  const uint8 r = co_await EraseSector(phys);
  co_return r;
}

Task<uint8> SoftReorgJob() { co_return co_await Reorganise(false); }

// ---- start-up --------------------------------------------------------------------------
struct Scan {
  uint32 cnt;
  uint8 erased, used, full, request, clone;
  uint8 lastErased;
  uint32 start;
};

Task<uint8> ScanMarkers(uint8 k, Scan* s) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    *s = Scan{kNone, 0, 0, 0, 0, 0, kNoSector, kNone};
    bool failed = false;
    for (uint8 slot = 0; slot < kSlots && !failed; ++slot) {
      const uint32 a = SecStart(k) + 8u * slot;
      if (co_await Blank(a + 4u, 4) == MEMIF_JOB_OK) continue;
      uint8 m[8];
      if (co_await Read(a, m, 8) != MEMIF_JOB_OK) {
        failed = true;
        break;
      }
      uint8 want[8];
      const uint32 content = vecu::ReadBe24(m + 3);
      BuildMarker(want, m[2], content);
      if (std::memcmp(m, want, 8) != 0) continue;
      switch (m[2]) {
        case M_ERASED:
        case M_USED:
        case M_FULL:
          if (s->cnt == kNone || content > s->cnt) s->cnt = content;
          if (m[2] == M_ERASED) {
            ++s->erased;
            s->lastErased = slot;
          } else if (m[2] == M_USED) {
            ++s->used;
          } else {
            ++s->full;
          }
          break;
        case M_REQUEST:
          ++s->request;
          break;
        case M_START:
          ++s->used;
          s->start = (DataStart(k) & 0xFF000000u) | content;
          break;
        case M_CLONE:
          ++s->clone;
          break;
        default:
          break;
      }
    }
    if (!failed) co_return FEE_ORDER_FINISHED_E;
  }
  co_return FEE_ERROR_E;
}

// Enters every header of sector k in the cache; for the write sector also
// the last valid header and the last programmed page.
Task<uint8> BuildCache(uint8 k, uint32* lastValid, uint32* lastValidLen, uint32* lastProgrammed) {
  for (uint32& c : g.cache) {
    if (c != kNoCopy && c != kUnknown && SecOf(c) == k) c = kNoCopy;
  }
  if (!InUse(k)) co_return FEE_ORDER_FINISHED_E;
  g.complete[k] = 1u;
  uint32 a = DataStart(k);
  const uint32 end = DataEnd(k);
  while (a + 8u <= end) {
    uint32 n = end - a;
    if (n > sizeof(g_page)) n = sizeof(g_page);
    if (co_await ReadRetry(a, g_page, n) != MEMIF_JOB_OK) {
      g.complete[k] = 0u;
      co_return FEE_ERROR_E;
    }
    uint32 q = 0;
    for (; q + 8u <= n; q += 8u) {
      const uint8* p = g_page + q;
      bool blank = true;
      for (int i = 0; i < 8; ++i) blank = blank && p[i] == kErased;
      if (!blank) *lastProgrammed = a + q;
      if (q + 16u > n) {
        if (a + q + 16u <= end) break;  // the header candidate is read again with the next piece
        continue;
      }
      if (!HeaderValid(p)) continue;
      *lastValid = a + q;
      *lastValidLen = vecu::ReadBe16(p + 6);
      const int idx = IndexOf(vecu::ReadBe16(p + 4));
      if (idx >= 0 && !Torn(p) && OfBlock(p, idx)) g.cache[idx] = a + q;
    }
    a += q;
  }
  co_return FEE_ORDER_FINISHED_E;
}

// Start-up: reads every sector's markers, orders the sectors by their
// counters, repairs an interrupted sector change or write, picks the write
// sector (sectors out of place go last, to be erased), builds the block cache
// oldest sector first and finds the write position in the write sector.
Task<uint8> InitTask() {
  Scan scans[kSectors];
  for (uint8 k = 0; k < kSectors; ++k) {
    (void)co_await ScanMarkers(k, &scans[k]);
    Scan& s = scans[k];
    if (s.request != 0u) {
      s.cnt = kNone;
    } else if (s.full == 0u && s.used == 0u && (s.erased == 0u || s.clone != 0u)) {
      s.cnt = kNone;
    }
  }
  auto stateOf = [&](const Scan& s) -> uint8 {
    if (s.request != 0u) return REQUEST;
    if (s.full != 0u) return FULL;
    if (s.used != 0u) return USED;
    if (s.erased != 0u && s.clone == 0u) return ERASED;
    return UNDEF;
  };
  // Logical order: by counter, equal counters by physical index; sectors without one last.
  bool taken[kSectors] = {};
  for (uint8 l = 0; l < kSectors; ++l) {
    uint8 pick = kNoSector;
    for (uint8 k = 0; k < kSectors; ++k) {
      if (taken[k] || scans[k].cnt == kNone) continue;
      if (pick == kNoSector || scans[k].cnt < scans[pick].cnt) pick = k;
    }
    if (pick == kNoSector) {
      for (uint8 k = 0; k < kSectors && pick == kNoSector; ++k) {
        if (!taken[k]) pick = k;
      }
    }
    taken[pick] = true;
    g.order[l] = Sector{scans[pick].cnt, stateOf(scans[pick]), pick};
    g.logOf[pick] = l;
    if (g.order[l].state != UNDEF && g.order[l].state != REQUEST) g.secChngCnt = scans[pick].cnt;
  }
  // Repairs. An interrupted sector change: an erased sector behind a full one.
  for (uint8 l = 1; l < kSectors; ++l) {
    if (g.order[l].state == ERASED && g.order[l - 1u].state == FULL) {
      (void)co_await WriteMarker(g.order[l].phys, M_USED);
    }
  }
  // Something written behind the last erased marker.
  for (uint8 l = 0; l < kSectors; ++l) {
    const uint8 k = g.order[l].phys;
    if (g.order[l].state != ERASED || scans[k].lastErased >= kSlots - 1u) continue;
    if (co_await Blank(SecStart(k) + 8u * (scans[k].lastErased + 1u), 8) != MEMIF_JOB_OK) {
      (void)co_await WriteMarker(k, M_USED);
    }
  }
  // The write sector: the youngest used or full one, else the first erased,
  // else the first undefined or erase-requested one.
  uint8 act = kNoSector;
  for (int l = kSectors - 1; l >= 0 && act == kNoSector; --l) {
    if (InUse(g.order[l].phys)) act = g.order[l].phys;
  }
  for (uint8 l = 0; l < kSectors && act == kNoSector; ++l) {
    if (g.order[l].state == ERASED) act = g.order[l].phys;
  }
  if (act == kNoSector) act = g.order[0].phys;
  g.act = act;
  g.startAddrNextSector = scans[act].start;
  // Sectors that are neither used nor full in front of a used or full one go last, to be erased.
  for (int guard = 0; guard < kSectors * kSectors; ++guard) {
    int misplaced = -1;
    bool inUseBehind = false;
    for (int l = kSectors - 1; l >= 0; --l) {
      const bool inUse = g.order[l].state == USED || g.order[l].state == FULL;
      if (!inUse && inUseBehind) {
        misplaced = l;
        break;
      }
      inUseBehind = inUseBehind || inUse;
    }
    if (misplaced < 0) break;
    const Sector moved{kNone, REQUEST, g.order[misplaced].phys};
    for (int l = misplaced; l + 1 < kSectors; ++l) g.order[l] = g.order[l + 1];
    g.order[kSectors - 1u] = moved;
    for (uint8 l = 0; l < kSectors; ++l) g.logOf[g.order[l].phys] = l;
  }
  // The cache, oldest sector first so that younger headers win.
  uint32 lastValid = kNone;
  uint32 lastValidLen = 0;
  uint32 lastProgrammed = kNone;
  for (uint8 l = 0; l < kSectors; ++l) {
    const uint8 k = g.order[l].phys;
    uint32 v = kNone;
    uint32 vl = 0;
    uint32 p = kNone;
    (void)co_await BuildCache(k, &v, &vl, &p);
    if (k == act) {
      lastValid = v;
      lastValidLen = vl;
      lastProgrammed = p;
    }
  }
  // The write position.
  const uint32 end = DataEnd(act);
  if (St(act) == USED) {
    uint32 wr = DataStart(act);
    if (lastValid != kNone) {
      wr = lastValid + Stored(lastValidLen);
      if (wr > end || wr < lastValid) wr = end;
    } else if (g.startAddrNextSector != kNone && g.startAddrNextSector >= DataStart(act) &&
               g.startAddrNextSector < end) {
      wr = Pad8(g.startAddrNextSector - DataStart(act)) + DataStart(act);
    }
    if (lastProgrammed != kNone && lastProgrammed >= wr) wr = lastProgrammed + 8u > end ? end : lastProgrammed + 8u;
    g.wrAddr = wr > end ? end : wr;
    g.complete[act] = 1u;
  } else if (St(act) == FULL) {
    g.wrAddr = end;
  } else {
    g.wrAddr = DataStart(act);
  }
  co_return FEE_ORDER_FINISHED_E;
}

// ---- driving the jobs --------------------------------------------------------------------
// Resumes the job when the flash driver has finished its flash job.
void Step() {
  if (g_wait && Fls_GetJobResult() != MEMIF_JOB_PENDING) {
    std::coroutine_handle<> h = g_wait;
    g_wait = nullptr;
    h.resume();
  }
}

void RunPolling(Task<uint8>& job) {
  job.Start();
  while (!job.Done()) {
    Fls_MainFunction();
    Step();
  }
}

void ReportError(uint8 sid, uint8 err) { (void)Det_ReportError(FEE_MODULE_ID, FEE_INSTANCE_ID, sid, err); }

Std_ReturnType PlaceOrder(uint16 blockNumber, uint8 mode, uint8* buffer, uint16 offset, uint16 length) {
  if (blockNumber >= FEE_NUM_BLOCKS) return E_NOT_OK;
  const uint16 flags = Fee_BlockProperties_st[blockNumber].Flags_u16;
  const uint8 slot = static_cast<uint8>((flags >> 8) & 3u);
  if (slot > 2u) return E_NOT_OK;
  Std_ReturnType r = E_NOT_OK;
  Os_SuspendAllInterrupts();
  if (g.slots[slot].mode == NO_ORDER) {
    g.results[slot] = MEMIF_JOB_PENDING;
    g.slots[slot] = Order{buffer, blockNumber, offset, length, mode, static_cast<uint8>((flags >> 10) & 1u)};
    r = E_OK;
  }
  Os_ResumeAllInterrupts();
  return r;
}

enum Work : uint8 { W_IDLE, W_JOB, W_SOFT, W_ERASE };
uint8 g_work = W_IDLE;

void UpdateStatus() {
  if (g_work == W_IDLE || g_work == W_SOFT) {
    g.status = MEMIF_IDLE;
  } else {
    g.status = g.active == 1u ? MEMIF_BUSY : MEMIF_BUSY_INTERNAL;
  }
}

void Finish() {
  const uint8 r = g_job.Result();
  g_job.Reset();
  // A soft reorganisation that could not place a block would fail in the
  // same way at every idle call: it waits until a job or an erase has
  // changed the flash. One that could not read a copy is tried again (a
  // read fault may pass).
  if (g_work == W_SOFT && r != FEE_ORDER_FINISHED_E && r != FEE_ORDER_PENDING_E && r != FEE_SEARCH_ABORTED_E) {
    g.softReorgBlocked = 1u;
  } else if (g_work == W_ERASE || (g_work == W_JOB && g.slots[g.active].mode != READ)) {
    g.softReorgBlocked = 0u;
  }
  if (g_work == W_JOB) {
    MemIf_JobResultType res = r < 9u ? kJobTypeMapping[r] : MEMIF_JOB_FAILED;
    if (res == MEMIF_JOB_PENDING) res = MEMIF_JOB_FAILED;
    const uint8 mode = g.slots[g.active].mode;
    if (res == MEMIF_BLOCK_INCONSISTENT && mode != READ) res = MEMIF_JOB_FAILED;
    const Fee_BlockPropertiesType_tst& b = Fee_BlockProperties_st[g.slots[g.active].idx];
    g.results[g.active] = res;
    g.slots[g.active].mode = NO_ORDER;
    if (res == MEMIF_JOB_OK || res == MEMIF_BLOCK_INVALID) {
      if (b.JobEndNotification_pfn != nullptr) b.JobEndNotification_pfn();
    } else if (b.JobErrorNotification_pfn != nullptr) {
      b.JobErrorNotification_pfn();
    }
  }
  g.active = 3u;
  g_work = W_IDLE;
  UpdateStatus();
}

// Picks the next work when idle: an order, else background work.
void StartWork() {
  // The last slot with a high-priority order, else the last slot with any order.
  int pick = -1;
  int high = -1;
  for (int s = 0; s < 3; ++s) {
    if (g.slots[s].mode == NO_ORDER) continue;
    pick = s;
    if (g.slots[s].prio != 0u) high = s;
  }
  if (high >= 0) pick = high;
  if (pick >= 0) {
    g.active = static_cast<uint8>(pick);
    const Order o = g.slots[pick];
    g_work = W_JOB;
    if (o.mode == READ) {
      g_job = ReadJob(o);
    } else if (o.mode == MAINTAIN) {
      g_job = MaintainJob(o);
    } else {
      g_job = WriteJob(o);
    }
  } else if (g.stInit != 0u) {
    uint8 erase = kNoSector;
    for (uint8 l = 0; l < kSectors && erase == kNoSector; ++l) {
      if (g.order[l].state == UNDEF || g.order[l].state == REQUEST) erase = g.order[l].phys;
    }
    if (erase != kNoSector) {
      g.active = 0u;
      g_work = W_ERASE;
      g_job = EraseJob(erase);
    } else if (g.softReorgBlocked == 0u && (g.reorgRunning != 0u || !EnoughSpace(kThresholdSoft, 0))) {
      g.active = 0u;
      g_work = W_SOFT;
      g_job = SoftReorgJob();
    } else {
      return;
    }
  } else {
    return;
  }
  UpdateStatus();
  g_job.Start();
  if (g_job.Done()) Finish();
}

}  // namespace
}  // namespace fee

using fee::g;

extern "C" {

void Fee_Init(void) {
  using namespace fee;
  g_wait = nullptr;
  g_job.Reset();
  g = State{};
  for (uint8 l = 0; l < kSectors; ++l) {
    g.order[l] = Sector{kNone, UNDEF, kNoSector};
    g.logOf[l] = 0;
  }
  for (uint32& c : g.cache) c = kNoCopy;
  for (MemIf_JobResultType& r : g.results) r = MEMIF_JOB_OK;
  g.active = 3u;
  g.status = MEMIF_UNINIT;
  g.polling = 1u;
  g_work = W_IDLE;
  Task<uint8> init = InitTask();
  RunPolling(init);
  init.Reset();
  g.polling = 0u;
  g.initialised = 1u;
  g.status = MEMIF_IDLE;
}

void Fee_Qx_EndInit(void) { g.stInit = 1u; }
void Fee_Qx_DisableBackgroundOperation(void) { g.stInit = 0u; }
void Fee_Qx_EnableBackgroundOperation(void) { g.stInit = 1u; }

uint32 Fee_Qx_GetSectChngCnt(void) { return g.secChngCnt < 8u ? 0u : g.secChngCnt - 8u; }

void Fee_MainFunction(void) {
  using namespace fee;
  if (g.initialised == 0u) return;
  if (g_job.Valid()) {
    Step();
    if (g_job.Done()) Finish();
    return;
  }
  StartWork();
}

Std_ReturnType Fee_Read(uint16 Blocknumber, uint16 BlockOffset, uint8* DataBufferPtr, uint16 Length) {
  using fee::ReportError;
  if (g.initialised == 0u) {
    ReportError(FEE_SID_READ, FEE_E_UNINIT);
    return E_NOT_OK;
  }
  if (DataBufferPtr == nullptr) {
    ReportError(FEE_SID_READ, FEE_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (Blocknumber >= FEE_NUM_BLOCKS) {
    ReportError(FEE_SID_READ, FEE_E_INVALID_BLOCK_NO);
    return E_NOT_OK;
  }
  const uint16 len = Fee_BlockProperties_st[Blocknumber].Length_u16;
  if (BlockOffset >= len) {
    ReportError(FEE_SID_READ, FEE_E_INVALID_BLOCK_OFS);
    return E_NOT_OK;
  }
  if (static_cast<uint32>(BlockOffset) + Length > len) {
    ReportError(FEE_SID_READ, FEE_E_INVALID_BLOCK_LEN);
    return E_NOT_OK;
  }
  return fee::PlaceOrder(Blocknumber, fee::READ, DataBufferPtr, BlockOffset, Length);
}

Std_ReturnType Fee_Write(uint16 Blocknumber, const uint8* DataBufferPtr) {
  using fee::ReportError;
  if (g.initialised == 0u) {
    ReportError(FEE_SID_WRITE, FEE_E_UNINIT);
    return E_NOT_OK;
  }
  if (DataBufferPtr == nullptr) {
    ReportError(FEE_SID_WRITE, FEE_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (Blocknumber >= FEE_NUM_BLOCKS) {
    ReportError(FEE_SID_WRITE, FEE_E_INVALID_BLOCK_NO);
    return E_NOT_OK;
  }
  return fee::PlaceOrder(Blocknumber, fee::WRITE, const_cast<uint8*>(DataBufferPtr), 0,
                         Fee_BlockProperties_st[Blocknumber].Length_u16);
}

static Std_ReturnType PlaceBlockOrder(uint8 sid, uint16 Blocknumber, uint8 mode) {
  if (g.initialised == 0u) {
    fee::ReportError(sid, FEE_E_UNINIT);
    return E_NOT_OK;
  }
  if (Blocknumber >= FEE_NUM_BLOCKS) {
    fee::ReportError(sid, FEE_E_INVALID_BLOCK_NO);
    return E_NOT_OK;
  }
  return fee::PlaceOrder(Blocknumber, mode, nullptr, 0, Fee_BlockProperties_st[Blocknumber].Length_u16);
}

Std_ReturnType Fee_InvalidateBlock(uint16 Blocknumber) {
  return PlaceBlockOrder(FEE_SID_INVALIDATEBLOCK, Blocknumber, fee::INVALIDATE);
}

Std_ReturnType Fee_Qx_BlockMaintenance(uint16 Blocknumber) {
  return PlaceBlockOrder(FEE_SID_BLOCKMAINTENANCE, Blocknumber, fee::MAINTAIN);
}

Std_ReturnType Fee_EraseImmediateBlock(uint16) { return E_NOT_OK; }
Std_ReturnType Fee_Qx_VarLenRead(uint16, uint16, uint8*, uint16) { return E_NOT_OK; }
Std_ReturnType Fee_Qx_VarLenWrite(uint16, const uint8*, uint16) { return E_NOT_OK; }
void Fee_Cancel(void) {}
uint8 Fee_Qx_GetMigrationResult(uint16) { return 0u; }

MemIf_StatusType Fee_GetStatus(void) { return g.status; }

static MemIf_JobResultType SlotResult(uint8 sid, uint8 slot) {
  if (g.initialised == 0u) {
    fee::ReportError(sid, FEE_E_UNINIT);
    return MEMIF_JOB_FAILED;
  }
  return g.results[slot];
}

MemIf_JobResultType Fee_GetJobResult(void) { return SlotResult(FEE_SID_GETJOBRESULT, 1u); }
MemIf_JobResultType Fee_Qx_GetAdapterJobResult(void) { return SlotResult(FEE_SID_GETADAPTERJOBRESULT, 2u); }

}  // extern "C"
