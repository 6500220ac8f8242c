// Index sort: quicksort with a median-of-three pivot, an explicit stack of 11
// ranges (the larger part is stacked, the smaller one worked on) and insertion
// sort for ranges of at most 7 elements. Only the index array moves.
#include "kvo_SrvExt.h"
#include "kvo_SrvExt_Cfg.h"

namespace {

constexpr sint8 kStackSize = 11;

inline sint32 Cmp(uint8 funcId, const void* list, uint32 a, uint32 b) {
  return kvo_SrvExt_SortCompare(funcId, list, a, b);
}

inline void kvo_SrvExt_Prv_InitialiseArray_u32_Inl(uint32* indices, uint32 last) {
  for (uint32 i = 0u; i <= last; ++i) {
    indices[i] = i;
  }
}

inline void kvo_SrvExt_Prv_Push_u16_Inl(uint16 first, uint16 last, sint8* top, kvo_SrvExt_stack_tst* stack) {
  if (*top > kStackSize - 2) {
    return;  // full: cannot happen for N up to 1000
  }
  ++*top;
  stack[*top].element1_u16 = first;
  stack[*top].element2_u16 = last;
}

inline void kvo_SrvExt_Prv_Pop_u16_Inl(uint16* first, uint16* last, sint8* top, kvo_SrvExt_stack_tst* stack) {
  if (*top < 0 || *top > kStackSize - 1) {
    return;
  }
  *first = stack[*top].element1_u16;
  *last = stack[*top].element2_u16;
  --*top;
}

inline void kvo_SrvExt_Prv_Swap_u32_Inl(uint32* a, uint32* b) {
  const uint32 t = *a;
  *a = *b;
  *b = t;
}

inline void kvo_SrvExt_Prv_InsertionSort_u16_Inl(sint32 first, sint32 last, const void* list, uint32* indices,
                                                 uint8 funcId) {
  for (sint32 i = first; i <= last; ++i) {
    const uint16 v = (uint16)indices[i];
    sint32 j = i;
    while (j > first && Cmp(funcId, list, indices[j - 1], v) > 0) {
      indices[j] = indices[j - 1];
      --j;
    }
    indices[j] = v;
  }
}

// Hoare partition around the median of first, middle and last; returns the
// pivot's final position. The scans are bounded by the range also for a
// comparison that is not consistent.
inline sint32 kvo_SrvExt_Prv_Split_u16u16u8_u16_Inl(sint32 first, sint32 last, uint32* indices, const void* list,
                                                    uint8 funcId) {
  const sint32 mid = (first + last) / 2;
  sint32 small, large, pivot;
  if (Cmp(funcId, list, indices[first], indices[mid]) < 0) {
    small = first;
    large = mid;
  } else {
    small = mid;
    large = first;
  }
  if (Cmp(funcId, list, indices[last], indices[small]) <= 0) {
    pivot = small;
  } else if (Cmp(funcId, list, indices[last], indices[large]) <= 0) {
    pivot = last;
  } else {
    pivot = large;
  }
  kvo_SrvExt_Prv_Swap_u32_Inl(&indices[pivot], &indices[first]);
  const uint32 pv = indices[first];
  sint32 i = first;
  sint32 j = last + 1;
  do {
    do {
      --j;
    } while (j > first && Cmp(funcId, list, indices[j], pv) > 0);
    do {
      ++i;
    } while (i < last && Cmp(funcId, list, indices[i], pv) < 0);
    kvo_SrvExt_Prv_Swap_u32_Inl(&indices[i], &indices[j]);
  } while (i < j);
  kvo_SrvExt_Prv_Swap_u32_Inl(&indices[i], &indices[j]);
  kvo_SrvExt_Prv_Swap_u32_Inl(&indices[first], &indices[j]);
  return j;
}

inline void kvo_SrvExt_Prv_SortIndices_u32_Inl(uint32* indices, uint32 last, uint8 funcId, const void* list,
                                               sint8* top, kvo_SrvExt_stack_tst* stack) {
  kvo_SrvExt_Prv_Push_u16_Inl(0u, (uint16)last, top, stack);
  while (*top >= 0) {
    uint16 f16 = 0u, l16 = 0u;
    kvo_SrvExt_Prv_Pop_u16_Inl(&f16, &l16, top, stack);
    sint32 first = f16;
    sint32 lst = l16;
    for (;;) {
      if (lst - first <= 6) {
        kvo_SrvExt_Prv_InsertionSort_u16_Inl(first, lst, list, indices, funcId);
        break;
      }
      const sint32 p = kvo_SrvExt_Prv_Split_u16u16u8_u16_Inl(first, lst, indices, list, funcId);
      if ((lst - p) < (p - first)) {
        kvo_SrvExt_Prv_Push_u16_Inl((uint16)first, (uint16)(p - 1), top, stack);
        if (p == lst) {
          break;
        }
        first = p + 1;
      } else {
        kvo_SrvExt_Prv_Push_u16_Inl((uint16)(p + 1), (uint16)lst, top, stack);
        lst = p - 1;
      }
    }
  }
}

}  // namespace

extern "C" sint8 kvo_SrvExt_SortIndices_s8(uint32* indices_u32, uint32 N_u32, uint8 FuncId_u8, void* list_pv) {
  if (N_u32 > KVO_SRVEXT_SORT_MAX_N) {
    return -1;
  }
  if (N_u32 == 0u) {
    return 0;  // nothing to sort; the last index N - 1 would not exist
  }
  kvo_SrvExt_stack_tst stack[kStackSize];
  sint8 top = -1;
  kvo_SrvExt_Prv_InitialiseArray_u32_Inl(indices_u32, N_u32 - 1u);
  kvo_SrvExt_Prv_SortIndices_u32_Inl(indices_u32, N_u32 - 1u, FuncId_u8, list_pv, &top, stack);
  return 0;
}
