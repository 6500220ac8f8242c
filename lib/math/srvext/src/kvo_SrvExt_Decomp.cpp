// LZQX stream decoder and its job front end. The request service accepts a
// start, an update with a chunk of compressed input, a finish, or all three
// at once; the cyclic main function decodes into the caller's output buffer.
// Back references reach up to 2048 bytes back, across updates and refills of
// the output buffer, through the look-back buffer.
//
// Everything read from the stream is checked before it is used: offsets
// against the history, token lengths against the output capacity, carried
// bytes against the input buffer. A corrupt stream ends the step with ERROR.
#include <cstring>

#include "Mfx_Prv.h"
#include "kvo_BswSrv.h"
#include "kvo_SrvExt.h"

kvo_SrvExt_DecompState_ten kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_IDLE;
kvo_SrvExt_FunctionState_ten kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_START;
uint8 kvo_SrvExt_flgStart_u8 = 0u;
uint8 kvo_SrvExt_flgProcess_u8 = 0u;
uint8 kvo_SrvExt_flgFinish_u8 = 0u;
uint32 kvo_SrvExt_idJob_u32 = 0u;
uint8 kvo_SrvExt_dataOpMode_u8 = 0u;
uint8* kvo_SrvExt_OutBuffer_pu8 = nullptr;
uint32* kvo_SrvExt_nrOBlength_pu32 = nullptr;
uint8 kvo_SrvExt_dataInputBuf_au8[KVO_SRVEXT_DECOMP_IB_SIZE];
uint32 kvo_SrvExt_nrBytesInIB_u32 = 0u;
uint32 kvo_SrvExt_nrBytesPending_u32 = 0u;
uint32 kvo_SrvExt_posnIBWorking_u32 = 0u;
uint8 kvo_SrvExt_posnIBBit_u8 = 0u;
const uint8* kvo_SrvExt_dataPb_pu8 = nullptr;
uint8 kvo_SrvExt_nrBytesInPB_u8 = 0u;
uint8 kvo_SrvExt_posnPBBit_u8 = 0u;
uint32 kvo_SrvExt_idxTarget_u32 = 0u;
uint8 kvo_SrvExt_dataLookbackBuf_au8[KVO_SRVEXT_DECOMP_LOOKBACK];
uint32 kvo_SrvExt_idxPrevious_u32 = 0u;
volatile boolean kvo_SrvExt_stOutBuffer_b = FALSE;
kvo_SrvExt_CallBack_tst kvo_SrvExt_CallBack_st = {0u, KVO_SRVEXT_DECOMP_OK};

namespace {

// Longest length code: 10 zeros, a one and 10 bits (length 2048).
constexpr uint8 kMaxLengthZeros = 10u;

// Reads n bits (at most 16) of the peek window, most significant first;
// false, consuming nothing, when they do not all lie inside the window.
bool kvo_SrvExt_Prv_ReadBits_Inl(uint8 n, uint32* value) {
  if ((uint32)kvo_SrvExt_posnPBBit_u8 + n > (uint32)kvo_SrvExt_nrBytesInPB_u8 * 8u) {
    return false;
  }
  uint32 v = 0u;
  while (n > 0u) {
    const uint8 byte = kvo_SrvExt_dataPb_pu8[kvo_SrvExt_posnPBBit_u8 >> 3];
    const uint8 bitOff = (uint8)(kvo_SrvExt_posnPBBit_u8 & 7u);
    const uint8 take = Mfx_Prv_Min_u8_Inl((uint8)(8u - bitOff), n);
    const uint32 bits = ((uint32)byte >> (8u - bitOff - take)) & ((1u << take) - 1u);
    v = (v << take) | bits;
    kvo_SrvExt_posnPBBit_u8 = (uint8)(kvo_SrvExt_posnPBBit_u8 + take);
    n = (uint8)(n - take);
  }
  *value = v;
  return true;
}

kvo_SrvExt_DecompLengthResult_ten kvo_SrvExt_Prv_GetNextDecompStepLength_LZQX_en(kvo_SrvExt_NextDataType_tst* tok,
                                                                                 uint32* tokenBits) {
  const uint32 left = kvo_SrvExt_nrBytesInIB_u32 - kvo_SrvExt_posnIBWorking_u32;
  kvo_SrvExt_dataPb_pu8 = &kvo_SrvExt_dataInputBuf_au8[kvo_SrvExt_posnIBWorking_u32];
  kvo_SrvExt_nrBytesInPB_u8 = (uint8)Mfx_Prv_Min_u32_Inl(KVO_SRVEXT_DECOMP_PEEK_MAX, left);
  kvo_SrvExt_posnPBBit_u8 = kvo_SrvExt_posnIBBit_u8;
  tok->Valid_b = FALSE;
  tok->Plain_b = FALSE;
  tok->NextByte_u8 = 0u;
  tok->Offset_u16 = 0u;
  tok->Length_u16 = 0u;
  // A token that does not end inside a full window is not a token of a
  // valid stream: carrying it would overflow the input buffer.
  const kvo_SrvExt_DecompLengthResult_ten incomplete =
      (kvo_SrvExt_nrBytesInPB_u8 == KVO_SRVEXT_DECOMP_PEEK_MAX) ? KVO_SRVEXT_ERROR : KVO_SRVEXT_NO_NEXT_LENGTH;
  uint32 v = 0u;
  if (!kvo_SrvExt_Prv_ReadBits_Inl(1u, &v)) return incomplete;
  if (v == 0u) {
    if (!kvo_SrvExt_Prv_ReadBits_Inl(8u, &v)) return incomplete;
    tok->Valid_b = TRUE;
    tok->Plain_b = TRUE;
    tok->NextByte_u8 = (uint8)v;
    tok->Length_u16 = 1u;
    *tokenBits = kvo_SrvExt_posnPBBit_u8;
    return KVO_SRVEXT_LENGTH_AVAILABLE;
  }
  uint32 sel = 0u;
  if (!kvo_SrvExt_Prv_ReadBits_Inl(3u, &sel)) return incomplete;
  uint32 field = 0u;
  if (!kvo_SrvExt_Prv_ReadBits_Inl((uint8)((sel < 7u) ? sel + 3u : 11u), &field)) return incomplete;
  const uint32 raw = (sel < 7u) ? field + ((1u << sel) - 1u) * 8u : field;
  if (raw == 0u) {
    *tokenBits = kvo_SrvExt_posnPBBit_u8;
    return KVO_SRVEXT_DATASTREAM_END;
  }
  const uint32 offset = raw + 1u;
  uint8 zeros = 0u;
  for (;;) {
    uint32 bit = 0u;
    if (!kvo_SrvExt_Prv_ReadBits_Inl(1u, &bit)) return incomplete;
    if (bit != 0u) break;
    ++zeros;
    if (zeros > kMaxLengthZeros) return KVO_SRVEXT_ERROR;
  }
  uint32 w = 0u;
  if (!kvo_SrvExt_Prv_ReadBits_Inl(zeros, &w)) return incomplete;
  const uint32 length = (1u << zeros) + w + 1u;
  if (length > offset) return KVO_SRVEXT_ERROR;
  tok->Valid_b = TRUE;
  tok->Offset_u16 = (uint16)offset;
  tok->Length_u16 = (uint16)length;
  *tokenBits = kvo_SrvExt_posnPBBit_u8;
  return KVO_SRVEXT_LENGTH_AVAILABLE;
}

// Appends n bytes to the history, keeping its last 2048 bytes.
void kvo_SrvExt_Prv_WriteLookBackBuffer_LZQX(const uint8* src, uint32 n) {
  uint8* const lb = kvo_SrvExt_dataLookbackBuf_au8;
  if (n >= KVO_SRVEXT_DECOMP_LOOKBACK) {
    std::memcpy(lb, src + (n - KVO_SRVEXT_DECOMP_LOOKBACK), KVO_SRVEXT_DECOMP_LOOKBACK);
    kvo_SrvExt_idxPrevious_u32 = KVO_SRVEXT_DECOMP_LOOKBACK;
    return;
  }
  if (kvo_SrvExt_idxPrevious_u32 + n > KVO_SRVEXT_DECOMP_LOOKBACK) {
    const uint32 keep = KVO_SRVEXT_DECOMP_LOOKBACK - n;
    std::memmove(lb, lb + (kvo_SrvExt_idxPrevious_u32 - keep), keep);
    kvo_SrvExt_idxPrevious_u32 = keep;
  }
  if (n > 0u) {
    std::memcpy(lb + kvo_SrvExt_idxPrevious_u32, src, n);
  }
  kvo_SrvExt_idxPrevious_u32 += n;
}

// Moves the unconsumed input (from the working byte on) to the front.
void kvo_SrvExt_Prv_KeepUnconsumed() {
  const uint32 rest = kvo_SrvExt_nrBytesInIB_u32 - kvo_SrvExt_posnIBWorking_u32;
  if (rest > 0u && kvo_SrvExt_posnIBWorking_u32 > 0u) {
    std::memmove(kvo_SrvExt_dataInputBuf_au8, &kvo_SrvExt_dataInputBuf_au8[kvo_SrvExt_posnIBWorking_u32], rest);
  }
  kvo_SrvExt_nrBytesInIB_u32 = rest;
  kvo_SrvExt_posnIBWorking_u32 = 0u;
}

void kvo_SrvExt_Prv_DropInput() {
  kvo_SrvExt_nrBytesInIB_u32 = 0u;
  kvo_SrvExt_posnIBWorking_u32 = 0u;
  kvo_SrvExt_posnIBBit_u8 = 0u;
  kvo_SrvExt_nrBytesPending_u32 = 0u;
}

// One decoding step into the stored output buffer.
kvo_SrvExt_DecompReturnType_ten kvo_SrvExt_Prv_DecompUpdate_LZQX_en() {
  uint8* const out = kvo_SrvExt_OutBuffer_pu8;
  const uint32 capacity = *kvo_SrvExt_nrOBlength_pu32;
  const bool fullMode = (kvo_SrvExt_dataOpMode_u8 == KVO_SRVEXT_DECOMP_MODE_FULL);
  kvo_SrvExt_idxTarget_u32 = 0u;
  kvo_SrvExt_DecompReturnType_ten result = KVO_SRVEXT_DECOMP_OK;
  for (;;) {
    kvo_SrvExt_NextDataType_tst tok;
    uint32 bits = 0u;
    const kvo_SrvExt_DecompLengthResult_ten r = kvo_SrvExt_Prv_GetNextDecompStepLength_LZQX_en(&tok, &bits);
    if (r == KVO_SRVEXT_LENGTH_AVAILABLE) {
      const uint32 idx = kvo_SrvExt_idxTarget_u32;
      if (idx + tok.Length_u16 > capacity) {
        if (idx == 0u) {
          // Not even the empty buffer takes this token: every refill would
          // end the same way, so the job ends here.
          result = KVO_SRVEXT_DECOMP_ERROR;
          kvo_SrvExt_Prv_DropInput();
          break;
        }
        kvo_SrvExt_Prv_KeepUnconsumed();
        kvo_SrvExt_Prv_WriteLookBackBuffer_LZQX(out, idx);
        *kvo_SrvExt_nrOBlength_pu32 = idx;
        return KVO_SRVEXT_DECOMP_SMALLOBUF;
      }
      if (tok.Plain_b != FALSE) {
        out[idx] = tok.NextByte_u8;
      } else {
        // A reference before the start of the history is a corrupt stream.
        if (tok.Offset_u16 > idx + kvo_SrvExt_idxPrevious_u32) {
          result = KVO_SRVEXT_DECOMP_ERROR;
          kvo_SrvExt_Prv_DropInput();
          break;
        }
        for (uint32 k = 0u; k < tok.Length_u16; ++k) {
          const uint32 pos = idx + k;
          out[pos] = (tok.Offset_u16 <= pos)
                         ? out[pos - tok.Offset_u16]
                         : kvo_SrvExt_dataLookbackBuf_au8[kvo_SrvExt_idxPrevious_u32 - (tok.Offset_u16 - pos)];
        }
      }
      kvo_SrvExt_idxTarget_u32 = idx + tok.Length_u16;
      kvo_SrvExt_posnIBWorking_u32 += bits >> 3;
      kvo_SrvExt_posnIBBit_u8 = (uint8)(bits & 7u);
      continue;
    }
    if (r == KVO_SRVEXT_NO_NEXT_LENGTH) {
      if (fullMode) {
        result = KVO_SRVEXT_DECOMP_ERROR;
        kvo_SrvExt_Prv_DropInput();
      } else {
        kvo_SrvExt_Prv_KeepUnconsumed();
        kvo_SrvExt_nrBytesPending_u32 = kvo_SrvExt_nrBytesInIB_u32;
        result = KVO_SRVEXT_DECOMP_OK;
      }
      break;
    }
    if (r == KVO_SRVEXT_DATASTREAM_END) {
      // The marker ends the stream at the next whole byte; at most one byte
      // may follow it.
      kvo_SrvExt_posnIBWorking_u32 += (bits + 7u) >> 3;
      const uint32 after = kvo_SrvExt_nrBytesInIB_u32 - kvo_SrvExt_posnIBWorking_u32;
      result = (after <= 1u) ? KVO_SRVEXT_DECOMP_OK : KVO_SRVEXT_DECOMP_ERROR;
      kvo_SrvExt_Prv_DropInput();
      break;
    }
    result = KVO_SRVEXT_DECOMP_ERROR;
    kvo_SrvExt_Prv_DropInput();
    break;
  }
  kvo_SrvExt_Prv_WriteLookBackBuffer_LZQX(out, kvo_SrvExt_idxTarget_u32);
  *kvo_SrvExt_nrOBlength_pu32 = kvo_SrvExt_idxTarget_u32;
  return result;
}

kvo_SrvExt_DecompReturnType_ten kvo_SrvExt_Prv_DecompStart_LZQX_en() {
  kvo_SrvExt_DecompReturnType_ten result = KVO_SRVEXT_DECOMP_NOT_OK;
  if (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_IDLE) {
    kvo_SrvExt_posnIBWorking_u32 = 0u;
    kvo_SrvExt_posnIBBit_u8 = 0u;
    kvo_SrvExt_nrBytesPending_u32 = 0u;
    kvo_SrvExt_idxTarget_u32 = 0u;
    kvo_SrvExt_dataPb_pu8 = nullptr;
    kvo_SrvExt_nrBytesInPB_u8 = 0u;
    kvo_SrvExt_posnPBBit_u8 = 0u;
    kvo_SrvExt_stOutBuffer_b = FALSE;
    kvo_SrvExt_idxPrevious_u32 = 0u;
    if (kvo_SrvExt_xFunctionState_en != KVO_SRVEXT_DECOMP_FULL) {
      kvo_BswSrv_MemSet8(kvo_SrvExt_dataInputBuf_au8, 0u, KVO_SRVEXT_DECOMP_IB_SIZE);
      kvo_SrvExt_nrBytesInIB_u32 = 0u;
    }
    kvo_BswSrv_MemSet8(kvo_SrvExt_dataLookbackBuf_au8, 0u, KVO_SRVEXT_DECOMP_LOOKBACK);
    kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_READY;
    result = KVO_SRVEXT_DECOMP_OK;
  }
  kvo_SrvExt_flgStart_u8 = 0u;
  return result;
}

kvo_SrvExt_DecompReturnType_ten kvo_SrvExt_Prv_DecompFinish_LZQX_en() {
  kvo_SrvExt_DecompReturnType_ten result = KVO_SRVEXT_DECOMP_NOT_OK;
  if (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_READY) {
    kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_IDLE;
    result = KVO_SRVEXT_DECOMP_OK;
  }
  kvo_SrvExt_flgFinish_u8 = 0u;
  return result;
}

void kvo_SrvExt_Prv_Report(kvo_SrvExt_DecompReturnType_ten result) {
  kvo_SrvExt_CallBack_st.JobID_u32 = kvo_SrvExt_idJob_u32;
  kvo_SrvExt_CallBack_st.Result_en = result;
}

// Runs one step of an ACTIVE job. Ending with anything but SMALLOBUF returns
// the job to READY; SMALLOBUF leaves it ACTIVE until the caller has copied
// the output out. True when the job left ACTIVE.
bool kvo_SrvExt_Prv_RunStep() {
  const kvo_SrvExt_DecompReturnType_ten r = kvo_SrvExt_Prv_DecompUpdate_LZQX_en();
  kvo_SrvExt_Prv_Report(r);
  if (r == KVO_SRVEXT_DECOMP_SMALLOBUF) {
    return false;
  }
  kvo_SrvExt_flgProcess_u8 = 0u;
  kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_READY;
  return true;
}

// An ACTIVE job waits for the copy status before its next step.
bool kvo_SrvExt_Prv_Resume() {
  if (kvo_SrvExt_stOutBuffer_b == FALSE) {
    return false;
  }
  kvo_SrvExt_stOutBuffer_b = FALSE;
  return kvo_SrvExt_Prv_RunStep();
}

bool kvo_SrvExt_Prv_ValidChunk(const uint8* in, uint32 n, const uint8* out, const uint32* len,
                               kvo_SrvExt_DecompReturnType_ten* result) {
  kvo_SrvExt_flgProcess_u8 = 1u;
  if (in == nullptr || out == nullptr || len == nullptr || n == 0u) {
    *result = KVO_SRVEXT_DECOMP_ERROR;
  } else if (n > KVO_SRVEXT_DECOMP_CHUNK_MAX) {
    *result = KVO_SRVEXT_DECOMP_SMALLIBUF;
  } else {
    return true;
  }
  kvo_SrvExt_flgProcess_u8 = 0u;
  return false;
}

}  // namespace

extern "C" {

// Takes a decompression request by mode: START opens a job, UPDATE hands in
// the next input chunk (behind the bytes of an unfinished token), FINISH ends
// the job (an error while a token is incomplete), FULL takes one whole buffer.
// The main function does the work; BUSY while it has some.
kvo_SrvExt_DecompReturnType_ten kvo_SrvExt_Decompress(uint32 IdJob_u32, uint8 dataOperationMode_u8,
                                                      const uint8* dataInput_pu8, uint32 nrlength_u32,
                                                      uint8* dataOutput_pu8, uint32* nrOplength_pu32) {
  const kvo_SrvExt_DecompState_ten st = kvo_SrvExt_xDecompState_en;
  kvo_SrvExt_DecompReturnType_ten result = KVO_SRVEXT_DECOMP_NOT_OK;
  switch (dataOperationMode_u8) {
    case KVO_SRVEXT_DECOMP_MODE_START:
      if (st == KVO_SRVEXT_DECOMP_IDLE && kvo_SrvExt_flgProcess_u8 != 0u) {
        // A full request waits for the main function: it starts the job
        // itself, and a start now would leave it stuck in READY.
        result = KVO_SRVEXT_DECOMP_BUSY;
      } else if (st == KVO_SRVEXT_DECOMP_IDLE) {
        kvo_SrvExt_flgStart_u8 = 1u;
        kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_START;
        kvo_SrvExt_idJob_u32 = IdJob_u32;
        result = KVO_SRVEXT_DECOMP_OK;
      } else if (st == KVO_SRVEXT_DECOMP_ACTIVE) {
        result = KVO_SRVEXT_DECOMP_BUSY;
      }
      break;
    case KVO_SRVEXT_DECOMP_MODE_UPDATE:
      if (st == KVO_SRVEXT_DECOMP_ACTIVE) {
        result = KVO_SRVEXT_DECOMP_BUSY;
      } else if (st == KVO_SRVEXT_DECOMP_READY) {
        if (kvo_SrvExt_flgProcess_u8 != 0u) {
          result = KVO_SRVEXT_DECOMP_BUSY;
        } else if (kvo_SrvExt_Prv_ValidChunk(dataInput_pu8, nrlength_u32, dataOutput_pu8, nrOplength_pu32,
                                             &result)) {
          // The carried bytes of an unfinished token are at the front.
          const uint32 carried = Mfx_Prv_Min_u32_Inl(kvo_SrvExt_nrBytesPending_u32, KVO_SRVEXT_DECOMP_CARRY_MAX);
          std::memcpy(&kvo_SrvExt_dataInputBuf_au8[carried], dataInput_pu8, nrlength_u32);
          kvo_SrvExt_nrBytesInIB_u32 = carried + nrlength_u32;
          kvo_SrvExt_posnIBWorking_u32 = 0u;
          kvo_SrvExt_nrBytesPending_u32 = 0u;
          kvo_SrvExt_OutBuffer_pu8 = dataOutput_pu8;
          kvo_SrvExt_nrOBlength_pu32 = nrOplength_pu32;
          kvo_SrvExt_idJob_u32 = IdJob_u32;
          kvo_SrvExt_dataOpMode_u8 = dataOperationMode_u8;
          kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_UPDATE;
          result = KVO_SRVEXT_DECOMP_OK;
        }
      }
      break;
    case KVO_SRVEXT_DECOMP_MODE_FINISH:
      if (st == KVO_SRVEXT_DECOMP_ACTIVE) {
        result = KVO_SRVEXT_DECOMP_BUSY;
      } else if (st == KVO_SRVEXT_DECOMP_READY && kvo_SrvExt_flgProcess_u8 == 0u) {
        if (kvo_SrvExt_nrBytesPending_u32 != 0u) {
          kvo_SrvExt_nrBytesPending_u32 = 0u;
          result = KVO_SRVEXT_DECOMP_ERROR;
        } else {
          kvo_SrvExt_flgFinish_u8 = 1u;
          kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_FINISH;
          kvo_SrvExt_idJob_u32 = IdJob_u32;
          result = KVO_SRVEXT_DECOMP_OK;
        }
      }
      break;
    case KVO_SRVEXT_DECOMP_MODE_FULL:
      if (st == KVO_SRVEXT_DECOMP_ACTIVE) {
        result = KVO_SRVEXT_DECOMP_BUSY;
      } else if (st == KVO_SRVEXT_DECOMP_IDLE) {
        if (kvo_SrvExt_flgProcess_u8 != 0u) {
          result = KVO_SRVEXT_DECOMP_BUSY;
        } else if (kvo_SrvExt_Prv_ValidChunk(dataInput_pu8, nrlength_u32, dataOutput_pu8, nrOplength_pu32,
                                             &result)) {
          std::memcpy(kvo_SrvExt_dataInputBuf_au8, dataInput_pu8, nrlength_u32);
          kvo_SrvExt_nrBytesInIB_u32 = nrlength_u32;
          kvo_SrvExt_nrBytesPending_u32 = 0u;
          kvo_SrvExt_OutBuffer_pu8 = dataOutput_pu8;
          kvo_SrvExt_nrOBlength_pu32 = nrOplength_pu32;
          kvo_SrvExt_idJob_u32 = IdJob_u32;
          kvo_SrvExt_dataOpMode_u8 = dataOperationMode_u8;
          kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_FULL;
          result = KVO_SRVEXT_DECOMP_OK;
        }
      }
      break;
    default:
      break;
  }
  return result;
}

void kvo_SrvExt_Decompress_main(void) {
  switch (kvo_SrvExt_xFunctionState_en) {
    case KVO_SRVEXT_DECOMP_START:
      if (kvo_SrvExt_flgStart_u8 != 0u) {
        kvo_SrvExt_Prv_Report(kvo_SrvExt_Prv_DecompStart_LZQX_en());
      }
      break;
    case KVO_SRVEXT_DECOMP_UPDATE:
      if (kvo_SrvExt_flgProcess_u8 != 0u) {
        if (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_READY) {
          kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_ACTIVE;
          (void)kvo_SrvExt_Prv_RunStep();
        } else if (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_ACTIVE) {
          (void)kvo_SrvExt_Prv_Resume();
        } else {
          kvo_SrvExt_flgProcess_u8 = 0u;
          kvo_SrvExt_Prv_Report(KVO_SRVEXT_DECOMP_NOT_OK);
        }
      }
      break;
    case KVO_SRVEXT_DECOMP_FINISH:
      if (kvo_SrvExt_flgFinish_u8 != 0u) {
        kvo_SrvExt_Prv_Report(kvo_SrvExt_Prv_DecompFinish_LZQX_en());
      }
      break;
    case KVO_SRVEXT_DECOMP_FULL:
      if (kvo_SrvExt_flgProcess_u8 != 0u) {
        bool done = false;
        if (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_ACTIVE) {
          done = kvo_SrvExt_Prv_Resume();
        } else if (kvo_SrvExt_Prv_DecompStart_LZQX_en() == KVO_SRVEXT_DECOMP_OK) {
          kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_ACTIVE;
          done = kvo_SrvExt_Prv_RunStep();
        } else {
          kvo_SrvExt_flgProcess_u8 = 0u;
          kvo_SrvExt_Prv_Report(KVO_SRVEXT_DECOMP_NOT_OK);
        }
        if (done) {
          (void)kvo_SrvExt_Prv_DecompFinish_LZQX_en();
        }
      }
      break;
    default:
      break;
  }
}

void kvo_SrvExt_Decompress_OBCopyStatus(uint32 IdJob_u32, const boolean* Status_b) {
  if (IdJob_u32 == kvo_SrvExt_idJob_u32 && Status_b != nullptr) {
    kvo_SrvExt_stOutBuffer_b = *Status_b;
  }
}

}  // extern "C"
