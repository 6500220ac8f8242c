// Ring buffer for messages of 1 to 255 bytes in caller storage. Each message
// is a length byte followed by its data, wrapping at the end of the storage.
// Index updates run under the interrupt lock; message bytes are copied after
// it, guarded by the counters of writes and reads in progress: while one
// side copies, the other side is refused.
#include <atomic>

#include "Os.h"
#include "kvo_SrvExt.h"

namespace {

// The pending counters drop after the copy without the lock. On one core an
// interrupting call ends before the interrupted one resumes, so no update is
// lost; the barrier keeps the copy ahead of the decrement.
inline void kvo_SrvExt_Prv_Barrier_Inl() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// The index is tested before each access, so a caller may pass one equal to the storage size, as
// happens when the length byte sits in the last cell; it then continues at 0.
inline void kvo_SrvExt_Prv_WriteBytes_Inl(kvo_SrvExt_RingBuffer_tst* self, uint32 idx, const uint8* src,
                                          uint32 n) {
  for (uint32 i = 0u; i < n; ++i) {
    if (idx >= self->dataSize_u16) {
      idx = 0u;
    }
    self->adrRingBuffer_pu8[idx] = src[i];
    ++idx;
  }
}

inline void kvo_SrvExt_Prv_ReadBytes_Inl(const kvo_SrvExt_RingBuffer_tst* self, uint32 idx, uint8* dst,
                                         uint32 n) {
  for (uint32 i = 0u; i < n; ++i) {
    if (idx >= self->dataSize_u16) {
      idx = 0u;
    }
    dst[i] = self->adrRingBuffer_pu8[idx];
    ++idx;
  }
}

// Bytes from the read index up to the write index. With size 16, r 12 and w 3 the data wraps,
// giving 3 + 16 - 12 = 7.
inline uint16 kvo_SrvExt_Prv_GetNumUsedBytesInRingBuffer_u16_Inl(uint16 r, uint16 w, uint16 size) {
  return (w >= r) ? (uint16)(w - r) : (uint16)(w + size - r);
}

// Equal indices give the full size here, though one cell must stay unused; the write function
// allows for it by asking for two bytes more than the data.
inline uint16 kvo_SrvExt_Prv_GetNumFreeBytesInRingBuffer_u16_Inl(uint16 r, uint16 w, uint16 size) {
  return (uint16)(size - kvo_SrvExt_Prv_GetNumUsedBytesInRingBuffer_u16_Inl(r, w, size));
}

// Equal indices can only mean empty, because a write never lets its new index reach the read
// index.
inline boolean kvo_Prv_SrvExt_IsBufferEmpty_b_Inl(const kvo_SrvExt_RingBuffer_tst* self) {
  return (self->idxRead_u16 == self->idxWrite_u16) ? TRUE : FALSE;
}

// A length byte is never 0 in a stored message, so 0 stands for empty. The write index moves
// before the length byte is stored, so the peek path uses this value only when no write is in
// progress.
inline uint8 kvo_Prv_SrvExt_GetBufferMsgSize_u8_Inl(const kvo_SrvExt_RingBuffer_tst* self) {
  return kvo_Prv_SrvExt_IsBufferEmpty_b_Inl(self) ? 0u : self->adrRingBuffer_pu8[self->idxRead_u16];
}

// Index behind a message of L bytes starting at `from`, the other index being
// `other`; false when the result would not lie between them (a corrupt length
// byte or a message that does not fit).
inline bool kvo_SrvExt_Prv_NextIndex_Inl(uint32 from, uint32 other, uint32 L, uint32 size, uint16* next) {
  uint32 n;
  if (from < other) {
    n = from + L + 1u;
    if (n > other) return false;
  } else if ((size - from) >= L + 2u) {
    // The message ends before the storage does, so no wrap is needed. Landing exactly on the end
    // fails the test above and takes the other branch, which yields index 0.
    n = from + L + 1u;
    if (n >= size) return false;
  } else {
    // No underflow: this branch implies from + L + 1 >= size. With size 16, from 12, L 5 and other
    // 2 the result is 18 - 16 = 2, which equals the other index and leaves the buffer empty.
    n = from + L + 1u - size;
    if (n > other) return false;
  }
  *next = (uint16)n;
  return true;
}

// Takes the oldest message out in two steps: the index and count change under the lock, then the
// bytes are copied with interrupts enabled. A return of 0 means nothing was removed, so a message
// too long for the destination stays in place.
inline uint8 kvo_SrvExt_Prv_CopyAndRemove_u8_Inl(kvo_SrvExt_RingBuffer_tst* self, uint8* dst, uint8 dstSize,
                                                 bool removeOnly) {
  if (self == nullptr) return 0u;
  if (!removeOnly && (dst == nullptr || dstSize == 0u)) return 0u;
  Os_SuspendAllInterrupts();
  const uint16 r = self->idxRead_u16;
  const uint16 w = self->idxWrite_u16;
  // Raised before the lock is released, so that no write can reuse the cells given up below until
  // the copy is finished.
  ++self->nrPendingReadCount_u8;
  uint8 L = 0u;
  uint16 next = 0u;
  // Any write in progress blocks reading, even of older complete messages, since the counter
  // doesn't tell which message is still being filled.
  bool ok = (r != w) && (self->nrPendingWriteCount_u8 == 0u);
  if (ok) {
    L = self->adrRingBuffer_pu8[r];
    ok = (L != 0u) && (removeOnly || dstSize >= L) &&
         kvo_SrvExt_Prv_NextIndex_Inl(r, w, L, self->dataSize_u16, &next);
  }
  if (!ok) {
    --self->nrPendingReadCount_u8;
    Os_ResumeAllInterrupts();
    return 0u;
  }
  // A read that interrupts the copy below starts at this new index and so takes the following
  // message, not the same one.
  self->idxRead_u16 = next;
  --self->nrNoMsg_u16;
  Os_ResumeAllInterrupts();
  if (!removeOnly) {
    kvo_SrvExt_Prv_ReadBytes_Inl(self, (uint32)r + 1u, dst, L);
  }
  kvo_SrvExt_Prv_Barrier_Inl();
  --self->nrPendingReadCount_u8;
  return L;
}

// Whole message when n is 0, else n bytes from data byte `from` on.
inline uint8 kvo_SrvExt_Prv_Copy_u8_Inl(kvo_SrvExt_RingBuffer_tst* self, uint8* dst, uint8 dstSize, uint8 from,
                                        uint8 n) {
  // With n at 0 the size test passes here, and the message length is compared with the destination
  // under the lock instead.
  if (self == nullptr || dst == nullptr || dstSize == 0u || n > dstSize) return 0u;
  Os_SuspendAllInterrupts();
  const uint16 r = self->idxRead_u16;
  ++self->nrPendingReadCount_u8;
  const uint8 L = kvo_Prv_SrvExt_GetBufferMsgSize_u8_Inl(self);
  bool ok = !kvo_Prv_SrvExt_IsBufferEmpty_b_Inl(self) && (self->nrPendingWriteCount_u8 == 0u) && (L != 0u);
  if (ok) {
    // The requested part must lie wholly inside the message: with L 10 and from 7, n 3 is accepted
    // and n 4 refused. Testing from < L first keeps the subtraction from going negative.
    ok = (n == 0u) ? (L <= dstSize) : (n <= L && from < L && (uint8)(L - from) >= n);
  }
  if (!ok) {
    --self->nrPendingReadCount_u8;
    Os_ResumeAllInterrupts();
    return 0u;
  }
  // The indices are unchanged, so the message stays queued. Even if an interrupting read removes
  // it now, its bytes survive because the raised read counter refuses writes.
  Os_ResumeAllInterrupts();
  const uint8 count = (n == 0u) ? L : n;
  uint32 start = (uint32)r + 1u + ((n == 0u) ? 0u : from);
  // The copy helper resets an index beyond the end to 0, which would lose the offset, so it is
  // reduced here. With size 16, r 14 and from 3, start is 18 and becomes 2.
  if (start >= self->dataSize_u16) {
    start -= self->dataSize_u16;
  }
  kvo_SrvExt_Prv_ReadBytes_Inl(self, start, dst, count);
  kvo_SrvExt_Prv_Barrier_Inl();
  --self->nrPendingReadCount_u8;
  return count;
}

}  // namespace

extern "C" {

// Must run before any other call and not alongside one, as it takes no lock. The storage and name
// are kept as pointers, so both must outlive the buffer; the storage isn't cleared.
void kvo_SrvExt_RingBufferInit(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                               uint16 dataBufferSize_u16, const uint8* adrName_cpu8) {
  adrSelf_pst->adrName_cpu8 = adrName_cpu8;
  adrSelf_pst->adrRingBuffer_pu8 = adrBuffer_pu8;
  adrSelf_pst->dataSize_u16 = dataBufferSize_u16;
  adrSelf_pst->idxRead_u16 = 0u;
  adrSelf_pst->idxWrite_u16 = 0u;
  adrSelf_pst->nrPendingWriteCount_u8 = 0u;
  adrSelf_pst->nrPendingReadCount_u8 = 0u;
  adrSelf_pst->nrNoMsg_u16 = 0u;
}

// Reserves the space under the lock, then fills it with interrupts enabled. A write that
// interrupts this copy is accepted and takes the cells behind it; reads are refused until every
// such copy has ended.
boolean kvo_SrvExt_RingBufferWrite_b(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, const uint8* adrMessage_cpu8,
                                     uint8 dataSize_u8) {
  if (adrSelf_pst == nullptr || adrMessage_cpu8 == nullptr || dataSize_u8 == 0u ||
      (sint32)dataSize_u8 > (sint32)adrSelf_pst->dataSize_u16 - 1) {
    return FALSE;
  }
  kvo_SrvExt_RingBuffer_tst* const self = adrSelf_pst;
  const uint32 L = dataSize_u8;
  const uint32 size = self->dataSize_u16;
  Os_SuspendAllInterrupts();
  ++self->nrPendingWriteCount_u8;
  const uint16 r = self->idxRead_u16;
  const uint16 w = self->idxWrite_u16;
  // Length byte, data and the one cell that stays free. A 16-byte storage thus takes messages of
  // up to 14 bytes; 15 passes the entry check but fails here.
  const uint32 need = L + 2u;
  bool ok = (kvo_SrvExt_Prv_GetNumFreeBytesInRingBuffer_u16_Inl(r, w, self->dataSize_u16) >= need) &&
            (self->nrPendingReadCount_u8 == 0u);
  uint16 next = 0u;
  if (ok) {
    uint32 n;
    if (w < r || (size - w) >= need) {
      n = w + L + 1u;
      ok = (w < r) ? (n < r) : (n < size);
    } else {
      // The message reaches or passes the storage end. With size 16, r 6, w 12 and L 5, n is 18 -
      // 16 = 2, which must stay below r so that a filled buffer can't look empty.
      n = w + L + 1u - size;
      ok = (n < r) && (n < size);
    }
    next = (uint16)n;
  }
  if (!ok) {
    --self->nrPendingWriteCount_u8;
    Os_ResumeAllInterrupts();
    return FALSE;
  }
  self->idxWrite_u16 = next;
  ++self->nrNoMsg_u16;
  Os_ResumeAllInterrupts();
  kvo_SrvExt_Prv_WriteBytes_Inl(self, w, &dataSize_u8, 1u);
  kvo_SrvExt_Prv_WriteBytes_Inl(self, (uint32)w + 1u, adrMessage_cpu8, L);
  kvo_SrvExt_Prv_Barrier_Inl();
  --self->nrPendingWriteCount_u8;
  return TRUE;
}

uint8 kvo_SrvExt_RingBufferRead_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                                   uint8 dataBufferSize_u8) {
  return kvo_SrvExt_Prv_CopyAndRemove_u8_Inl(adrSelf_pst, adrBuffer_pu8, dataBufferSize_u8, false);
}

// Returns the length of the dropped message, or 0 if none was dropped. The size argument has no
// effect when only removing.
uint8 kvo_SrvExt_RingBufferRemove_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst) {
  return kvo_SrvExt_Prv_CopyAndRemove_u8_Inl(adrSelf_pst, nullptr, 255u, true);
}

uint8 kvo_SrvExt_RingBufferPeek_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                                   uint8 dataBufferSize_u8) {
  return kvo_SrvExt_Prv_Copy_u8_Inl(adrSelf_pst, adrBuffer_pu8, dataBufferSize_u8, 0u, 0u);
}

uint8 kvo_SrvExt_RingBufferPeekBytes_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrDestBuf_pu8,
                                        uint8 dataDestBufMaxSize_u8, uint8 idxMsgFrom_u8,
                                        uint8 nrMsgNoBytes_u8) {
  // The shared helper takes a count of 0 as a request for the whole message, so it has to be
  // stopped here.
  if (nrMsgNoBytes_u8 == 0u) return 0u;
  return kvo_SrvExt_Prv_Copy_u8_Inl(adrSelf_pst, adrDestBuf_pu8, dataDestBufMaxSize_u8, idxMsgFrom_u8,
                                    nrMsgNoBytes_u8);
}

// Unlike the reading and writing calls, this and the two queries below don't check the pointer, so
// it must not be null.
boolean kvo_SrvExt_RingBufferEmpty_b(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst) {
  return kvo_Prv_SrvExt_IsBufferEmpty_b_Inl(adrSelf_cpst);
}

uint8 kvo_SrvExt_RingBufferMsgSize_u8(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst) {
  return kvo_Prv_SrvExt_GetBufferMsgSize_u8_Inl(adrSelf_cpst);
}

// Counts a message as soon as its space is reserved, so a nonzero result doesn't guarantee that a
// read succeeds at that moment.
uint16 kvo_SrvExt_RingBufferNumberOfMessages_u16(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst) {
  return adrSelf_cpst->nrNoMsg_u16;
}

}  // extern "C"
