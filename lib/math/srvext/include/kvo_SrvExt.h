/* Service extensions: a decompressor for the LZQX bit stream with its job
 * front end, a ring buffer for variable-length messages and an index sort.
 * Nothing in this ECU calls them; they are complete for any user. */
#ifndef KVO_SRVEXT_H
#define KVO_SRVEXT_H

#include "Std_Types.h"

/* ---- Decompression ------------------------------------------------------ */

typedef enum {
  KVO_SRVEXT_DECOMP_OK = 0,
  KVO_SRVEXT_DECOMP_BUSY,
  KVO_SRVEXT_DECOMP_NOT_OK,
  KVO_SRVEXT_DECOMP_ERROR,
  KVO_SRVEXT_DECOMP_SMALLIBUF,
  KVO_SRVEXT_DECOMP_SMALLOBUF
} kvo_SrvExt_DecompReturnType_ten;

typedef enum {
  KVO_SRVEXT_DECOMP_IDLE = 0,
  KVO_SRVEXT_DECOMP_READY,
  KVO_SRVEXT_DECOMP_ACTIVE
} kvo_SrvExt_DecompState_ten;

typedef enum {
  KVO_SRVEXT_DECOMP_START = 0,
  KVO_SRVEXT_DECOMP_UPDATE,
  KVO_SRVEXT_DECOMP_FINISH,
  KVO_SRVEXT_DECOMP_FULL
} kvo_SrvExt_FunctionState_ten;

typedef enum {
  KVO_SRVEXT_LENGTH_AVAILABLE = 0,
  KVO_SRVEXT_NO_NEXT_LENGTH,
  KVO_SRVEXT_DATASTREAM_END,
  KVO_SRVEXT_ERROR
} kvo_SrvExt_DecompLengthResult_ten;

typedef struct {
  boolean Valid_b;
  boolean Plain_b;
  uint8 NextByte_u8;
  uint16 Offset_u16;
  uint16 Length_u16;
} kvo_SrvExt_NextDataType_tst;

typedef struct {
  uint32 JobID_u32;
  kvo_SrvExt_DecompReturnType_ten Result_en;
} kvo_SrvExt_CallBack_tst;

/* Operation modes of a request. */
#define KVO_SRVEXT_DECOMP_MODE_START  1u
#define KVO_SRVEXT_DECOMP_MODE_UPDATE 2u
#define KVO_SRVEXT_DECOMP_MODE_FINISH 4u
#define KVO_SRVEXT_DECOMP_MODE_FULL   7u

#define KVO_SRVEXT_DECOMP_CHUNK_MAX    2048u /* bytes of one update or full chunk */
#define KVO_SRVEXT_DECOMP_CARRY_MAX    5u    /* bytes of an unfinished token */
#define KVO_SRVEXT_DECOMP_IB_SIZE      (KVO_SRVEXT_DECOMP_CHUNK_MAX + KVO_SRVEXT_DECOMP_CARRY_MAX)
#define KVO_SRVEXT_DECOMP_LOOKBACK     2048u
#define KVO_SRVEXT_DECOMP_PEEK_MAX     6u

/* Module state: one job at a time. */
extern kvo_SrvExt_DecompState_ten kvo_SrvExt_xDecompState_en;
extern kvo_SrvExt_FunctionState_ten kvo_SrvExt_xFunctionState_en;
extern uint8 kvo_SrvExt_flgStart_u8;
extern uint8 kvo_SrvExt_flgProcess_u8;
extern uint8 kvo_SrvExt_flgFinish_u8;
extern uint32 kvo_SrvExt_idJob_u32;
extern uint8 kvo_SrvExt_dataOpMode_u8;
extern uint8* kvo_SrvExt_OutBuffer_pu8;
extern uint32* kvo_SrvExt_nrOBlength_pu32;
extern uint8 kvo_SrvExt_dataInputBuf_au8[KVO_SRVEXT_DECOMP_IB_SIZE];
extern uint32 kvo_SrvExt_nrBytesInIB_u32;
extern uint32 kvo_SrvExt_nrBytesPending_u32;
extern uint32 kvo_SrvExt_posnIBWorking_u32;
extern uint8 kvo_SrvExt_posnIBBit_u8;
extern const uint8* kvo_SrvExt_dataPb_pu8;
extern uint8 kvo_SrvExt_nrBytesInPB_u8;
extern uint8 kvo_SrvExt_posnPBBit_u8;
extern uint32 kvo_SrvExt_idxTarget_u32;
extern uint8 kvo_SrvExt_dataLookbackBuf_au8[KVO_SRVEXT_DECOMP_LOOKBACK];
extern uint32 kvo_SrvExt_idxPrevious_u32;
extern volatile boolean kvo_SrvExt_stOutBuffer_b;
extern kvo_SrvExt_CallBack_tst kvo_SrvExt_CallBack_st;

#ifdef __cplusplus
extern "C" {
#endif

/* Accepts or refuses a request; an accepted update or full request copies its
 * chunk at once. *nrOplength_pu32 is the output capacity on entry to every
 * decoding step and receives the bytes written when the step ends. */
kvo_SrvExt_DecompReturnType_ten kvo_SrvExt_Decompress(uint32 IdJob_u32, uint8 dataOperationMode_u8,
                                                      const uint8* dataInput_pu8, uint32 nrlength_u32,
                                                      uint8* dataOutput_pu8, uint32* nrOplength_pu32);
/* Carries out the accepted request. After an output buffer ran full it
 * returns with the job ACTIVE and goes on once the copy status is set. */
void kvo_SrvExt_Decompress_main(void);
/* Reports that the caller has copied the full output buffer out (current job
 * only). */
void kvo_SrvExt_Decompress_OBCopyStatus(uint32 IdJob_u32, const boolean* Status_b);

/* ---- Message ring buffer ------------------------------------------------- */

typedef struct {
  const uint8* adrName_cpu8;
  uint8* adrRingBuffer_pu8;
  uint16 dataSize_u16;
  uint16 idxRead_u16;
  uint16 idxWrite_u16;
  uint8 nrPendingWriteCount_u8;
  uint8 nrPendingReadCount_u8;
  uint16 nrNoMsg_u16;
} kvo_SrvExt_RingBuffer_tst;

void kvo_SrvExt_RingBufferInit(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                               uint16 dataBufferSize_u16, const uint8* adrName_cpu8);
boolean kvo_SrvExt_RingBufferWrite_b(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, const uint8* adrMessage_cpu8,
                                     uint8 dataSize_u8);
uint8 kvo_SrvExt_RingBufferRead_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                                   uint8 dataBufferSize_u8);
uint8 kvo_SrvExt_RingBufferRemove_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst);
uint8 kvo_SrvExt_RingBufferPeek_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrBuffer_pu8,
                                   uint8 dataBufferSize_u8);
uint8 kvo_SrvExt_RingBufferPeekBytes_u8(kvo_SrvExt_RingBuffer_tst* adrSelf_pst, uint8* adrDestBuf_pu8,
                                        uint8 dataDestBufMaxSize_u8, uint8 idxMsgFrom_u8,
                                        uint8 nrMsgNoBytes_u8);
boolean kvo_SrvExt_RingBufferEmpty_b(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst);
uint8 kvo_SrvExt_RingBufferMsgSize_u8(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst);
uint16 kvo_SrvExt_RingBufferNumberOfMessages_u16(const kvo_SrvExt_RingBuffer_tst* adrSelf_cpst);

/* ---- Index sort ------------------------------------------------------------ */

#define KVO_SRVEXT_SORT_MAX_N 1000u

typedef struct {
  uint16 element1_u16;
  uint16 element2_u16;
} kvo_SrvExt_stack_tst;

/* Fills indices_u32[0..N-1] with 0..N-1 ordered so that the list elements
 * they designate ascend (comparison chosen by FuncId_u8). 0 on success, -1
 * for N above 1000 with the array untouched; N = 0 writes nothing. */
sint8 kvo_SrvExt_SortIndices_s8(uint32* indices_u32, uint32 N_u32, uint8 FuncId_u8, void* list_pv);

#ifdef __cplusplus
}
#endif

#endif
