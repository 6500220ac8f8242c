// Service extensions: stream decompression in MB/s of output beside a plain
// copy of the same output, ring-buffer write/read pairs beside a std::deque
// of messages, and sorting 1000 random elements beside std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

#include "kvo_SrvExt.h"

extern "C" {
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
// Compares the elements at two indices, not the indices themselves. Two comparisons replace a
// subtraction, which could overflow for values far apart.
sint32 kvo_SrvExt_SortCompare(uint8, const void* list_pv, uint32 a, uint32 b) {
  const sint32* l = static_cast<const sint32*>(list_pv);
  return (l[a] < l[b]) ? -1 : (l[a] > l[b]) ? 1 : 0;
}
}

namespace {

// Packs bits with the highest first and opens a new zero byte every eight bits. A literal 'a'
// (0x61) at the start, flag 0 and then eight bits, gives 0x30, 0x80; unused bits at the end stay
// zero.
struct BitWriter {
  std::vector<uint8> bytes;
  unsigned nbits = 0;
  void Put(uint32 v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      if (nbits % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1u) bytes.back() |= (uint8)(0x80u >> (nbits % 8));
      ++nbits;
    }
  }
};

// 64 KiB of text-like output: runs of literals and references of 4 to 64
// bytes up to 2048 bytes back (selector 7), ending with the short marker.
struct Stream {
  std::vector<uint8> data, stream;
};

Stream MakeStream() {
  // The fixed seed gives the same stream in every run, so figures stay comparable.
  std::mt19937 rng(90);
  Stream s;
  BitWriter w;
  // The last reference may overshoot: from 65535 bytes, one of 64 ends at 65599. Users must take
  // the length from data.size().
  while (s.data.size() < 65536u) {
    // The first 2048 bytes are all literals, so that a reference, at most 2047 bytes back, always
    // finds data there.
    if (s.data.size() < 2048u || rng() % 3 == 0) {
      const uint8 b = (uint8)('a' + rng() % 26);
      w.Put(0, 1);
      w.Put(b, 8);
      s.data.push_back(b);
    } else {
      const uint32 off = 64u + rng() % 1984u, len = 4u + rng() % 61u;
      w.Put(1, 1);
      w.Put(7, 3);
      w.Put(off - 1u, 11);
      // The length is coded as k = len - 1: n zeros, a one, then the n bits of k below its top
      // bit. For len 20, k is 19 and n is 4, giving 0000 1 0011. k is at least 3, so __builtin_clz
      // never sees zero, for which it is undefined.
      const uint32 k = len - 1u;
      const unsigned n = 31u - (unsigned)__builtin_clz(k);
      w.Put(0, n);
      w.Put(1, 1);
      w.Put(k - (1u << n), n);
      // The size grows with each push, so a fixed offset walks forward through the source. With
      // off at least 64 and len at most 64, a reference never reads bytes it has just written.
      for (uint32 i = 0; i < len; ++i) s.data.push_back(s.data[s.data.size() - off]);
    }
  }
  // A one and six zeros: the flag is that of a reference, but zeros stand where a reference has
  // selector 7.
  w.Put(0x40, 7);
  s.stream = w.bytes;
  return s;
}

const Stream& TheStream() {
  static const Stream s = MakeStream();
  return s;
}

// Each iteration runs the whole sequence: a call with 1 and no data, one with 2 for each input
// chunk, one with 4 at the end, each followed by the main function that does the work. The
// arguments are the chunk size and the output buffer's capacity.
void BM_Decompress(benchmark::State& state) {
  const Stream& s = TheStream();
  const size_t chunk = (size_t)state.range(0);
  const uint32 cap = (uint32)state.range(1);
  std::vector<uint8> out(cap), sink(cap);
  for (auto _ : state) {
    kvo_SrvExt_Decompress(1u, 1u, nullptr, 0u, nullptr, nullptr);
    kvo_SrvExt_Decompress_main();
    for (size_t pos = 0; pos < s.stream.size(); pos += chunk) {
      // Capacity on the way in, bytes to take on the way out. It has to outlive the inner loop,
      // whose rounds use it again without passing its address.
      uint32 len = cap;
      kvo_SrvExt_Decompress(1u, 2u, &s.stream[pos], (uint32)std::min(chunk, s.stream.size() - pos), out.data(), &len);
      kvo_SrvExt_Decompress_main();
      // While the state stays active, the output buffer has to be emptied, len set back to the
      // capacity and the copy reported before the main function can go on with the same chunk.
      while (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_ACTIVE) {
        std::memcpy(sink.data(), out.data(), len);
        len = cap;
        const boolean t = TRUE;
        kvo_SrvExt_Decompress_OBCopyStatus(1u, &t);
        kvo_SrvExt_Decompress_main();
      }
      std::memcpy(sink.data(), out.data(), len);
    }
    // Every copy starts at the front of sink, so at the end it holds the last piece, which is
    // compared with the tail of the expected data.
    const uint32 len = kvo_SrvExt_idxTarget_u32;
    if (kvo_SrvExt_CallBack_st.Result_en != KVO_SRVEXT_DECOMP_OK ||
        std::memcmp(sink.data(), &s.data[s.data.size() - len], len) != 0) {
      state.SkipWithError("stream not decoded");
      break;
    }
    kvo_SrvExt_Decompress(1u, 4u, nullptr, 0u, nullptr, nullptr);
    kvo_SrvExt_Decompress_main();
    benchmark::DoNotOptimize(sink.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.data.size());
}
BENCHMARK(BM_Decompress)->Args({64, 256})->Args({64, 4096})->Args({2048, 256})->Args({2048, 4096});

void BM_CopyOutput(benchmark::State& state) {
  const Stream& s = TheStream();
  const size_t cap = (size_t)state.range(0);
  std::vector<uint8> sink(cap);
  for (auto _ : state) {
    // Copies in pieces of the same capacities as the decompressor's output buffer; std::min
    // shortens the last one.
    for (size_t pos = 0; pos < s.data.size(); pos += cap) {
      std::memcpy(sink.data(), &s.data[pos], std::min(cap, s.data.size() - pos));
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.data.size());
}
BENCHMARK(BM_CopyOutput)->Arg(256)->Arg(4096);

void BM_RingBufferPair(benchmark::State& state) {
  const uint8 n = (uint8)state.range(0);
  std::vector<uint8> storage(4096), msg(n, 0x5A), in(255);
  kvo_SrvExt_RingBuffer_tst rb;
  // Each write is followed by a read, so messages do not pile up in the 4096 bytes.
  kvo_SrvExt_RingBufferInit(&rb, storage.data(), (uint16)storage.size(), nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kvo_SrvExt_RingBufferWrite_b(&rb, msg.data(), n));
    benchmark::DoNotOptimize(kvo_SrvExt_RingBufferRead_u8(&rb, in.data(), 255u));
  }
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_RingBufferPair)->Arg(8)->Arg(255);

void BM_DequePair(benchmark::State& state) {
  const size_t n = (size_t)state.range(0);
  std::vector<uint8> msg(n, 0x5A), in(255);
  std::deque<std::vector<uint8>> q;
  for (auto _ : state) {
    // Every message gets a vector of its own, so its allocation and release are part of the
    // figure.
    q.emplace_back(msg);
    std::memcpy(in.data(), q.front().data(), q.front().size());
    q.pop_front();
    benchmark::DoNotOptimize(in.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_DequePair)->Arg(8)->Arg(255);

std::vector<sint32> RandomList() {
  std::mt19937 rng(1000);
  std::vector<sint32> l(1000);
  for (auto& v : l) v = (sint32)(rng() % 100000u);
  return l;
}

void BM_SortIndices(benchmark::State& state) {
  std::vector<sint32> list = RandomList();
  std::vector<uint32> idx(1000);
  for (auto _ : state) {
    kvo_SrvExt_SortIndices_s8(idx.data(), 1000u, 1u, list.data());
    benchmark::DoNotOptimize(idx.data());
  }
}
BENCHMARK(BM_SortIndices);

void BM_StdSortIndices(benchmark::State& state) {
  const std::vector<sint32> list = RandomList();
  std::vector<uint32> idx(1000);
  for (auto _ : state) {
    // Without this reset, later iterations would sort indices already in order. Its cost is timed
    // along with the sort.
    std::iota(idx.begin(), idx.end(), 0u);
    std::sort(idx.begin(), idx.end(), [&](uint32 a, uint32 b) { return list[a] < list[b]; });
    benchmark::DoNotOptimize(idx.data());
  }
}
BENCHMARK(BM_StdSortIndices);

}  // namespace

BENCHMARK_MAIN();
