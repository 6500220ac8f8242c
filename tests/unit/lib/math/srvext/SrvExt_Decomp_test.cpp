// Stream decompression: the request table, hand-made streams, round trips of
// streams from an independent encoder in full and update mode with small
// output buffers and the copy-status handshake, and corrupt streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kvo_SrvExt.h"

namespace {

using Bytes = std::vector<uint8>;

constexpr uint32 kJob = 77u;

void Reset() {
  kvo_SrvExt_xDecompState_en = KVO_SRVEXT_DECOMP_IDLE;
  kvo_SrvExt_xFunctionState_en = KVO_SRVEXT_DECOMP_START;
  kvo_SrvExt_flgStart_u8 = kvo_SrvExt_flgProcess_u8 = kvo_SrvExt_flgFinish_u8 = 0u;
  kvo_SrvExt_nrBytesPending_u32 = 0u;
  kvo_SrvExt_stOutBuffer_b = FALSE;
}

kvo_SrvExt_DecompReturnType_ten Request(uint8 mode, const Bytes& in, Bytes* out, uint32* len) {
  return kvo_SrvExt_Decompress(kJob, mode, in.empty() ? nullptr : in.data(), (uint32)in.size(),
                               out ? out->data() : nullptr, len);
}

// Drives one step (and the refills it needs) as a cyclic caller would:
// after each filled buffer the caller copies the length word's bytes out,
// restores the capacity and sets the copy status.
kvo_SrvExt_DecompReturnType_ten RunSteps(Bytes* out, uint32* len, uint32 cap, Bytes* result, int* refills) {
  kvo_SrvExt_Decompress_main();
  while (kvo_SrvExt_xDecompState_en == KVO_SRVEXT_DECOMP_ACTIVE) {
    EXPECT_EQ(KVO_SRVEXT_DECOMP_SMALLOBUF, kvo_SrvExt_CallBack_st.Result_en);
    EXPECT_EQ(1u, kvo_SrvExt_flgProcess_u8);
    EXPECT_LE(*len, cap);
    if (*len == 0u) {
      ADD_FAILURE() << "a token longer than the whole output buffer";
      return KVO_SRVEXT_DECOMP_SMALLOBUF;
    }
    if (*refills >= 1000000) {
      ADD_FAILURE() << "the decompression never ends";
      return KVO_SRVEXT_DECOMP_SMALLOBUF;
    }
    result->insert(result->end(), out->begin(), out->begin() + *len);
    ++*refills;
    kvo_SrvExt_Decompress_main();  // no copy status yet: nothing happens
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ACTIVE, kvo_SrvExt_xDecompState_en);
    *len = cap;
    const boolean done = TRUE;
    kvo_SrvExt_Decompress_OBCopyStatus(kJob + 1u, &done);  // another job: ignored
    kvo_SrvExt_Decompress_main();
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ACTIVE, kvo_SrvExt_xDecompState_en);
    kvo_SrvExt_Decompress_OBCopyStatus(kJob, &done);
    kvo_SrvExt_Decompress_main();
  }
  EXPECT_EQ(0u, kvo_SrvExt_flgProcess_u8);
  EXPECT_LE(*len, cap);
  result->insert(result->end(), out->begin(), out->begin() + *len);
  return kvo_SrvExt_CallBack_st.Result_en;
}

// Full request; the decoded bytes, or the step's error.
kvo_SrvExt_DecompReturnType_ten DecodeFull(const Bytes& stream, uint32 cap, Bytes* result, int* refills = nullptr) {
  Reset();
  int dummy = 0;
  Bytes out(cap + 16u, 0xCCu);
  uint32 len = cap;
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_FULL, stream, &out, &len));
  const auto r = RunSteps(&out, &len, cap, result, refills ? refills : &dummy);
  for (size_t i = cap; i < out.size(); ++i) EXPECT_EQ(0xCCu, out[i]) << "written beyond the capacity";
  EXPECT_EQ(KVO_SRVEXT_DECOMP_IDLE, kvo_SrvExt_xDecompState_en);  // the finish follows any result
  return r;
}

// Start, updates of `chunk` bytes, finish.
kvo_SrvExt_DecompReturnType_ten DecodeUpdates(const Bytes& stream, size_t chunk, uint32 cap, Bytes* result,
                                              int* refills) {
  Reset();
  Bytes out(cap + 16u, 0xCCu);
  uint32 len = cap;
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_START, {}, nullptr, nullptr));
  kvo_SrvExt_Decompress_main();
  EXPECT_EQ(KVO_SRVEXT_DECOMP_READY, kvo_SrvExt_xDecompState_en);
  for (size_t pos = 0; pos < stream.size(); pos += chunk) {
    const Bytes part(stream.begin() + pos, stream.begin() + std::min(stream.size(), pos + chunk));
    len = cap;
    EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_UPDATE, part, &out, &len));
    const auto r = RunSteps(&out, &len, cap, result, refills);
    if (r != KVO_SRVEXT_DECOMP_OK) return r;
    EXPECT_EQ(KVO_SRVEXT_DECOMP_READY, kvo_SrvExt_xDecompState_en);
  }
  for (size_t i = cap; i < out.size(); ++i) EXPECT_EQ(0xCCu, out[i]) << "written beyond the capacity";
  const auto f = Request(KVO_SRVEXT_DECOMP_MODE_FINISH, {}, nullptr, nullptr);
  if (f != KVO_SRVEXT_DECOMP_OK) return f;
  kvo_SrvExt_Decompress_main();
  EXPECT_EQ(KVO_SRVEXT_DECOMP_IDLE, kvo_SrvExt_xDecompState_en);
  return KVO_SRVEXT_DECOMP_OK;
}

TEST(SrvExtDecomp, HandMadeStreams) {
  struct Case {
    Bytes stream;
    kvo_SrvExt_DecompReturnType_ten result;
    Bytes out;
  } cases[] = {
      {{0x20, 0x90, 0xA0, 0x00}, KVO_SRVEXT_DECOMP_OK, {0x41, 0x42}},
      {{0x20, 0x90, 0xA0, 0x00, 0x55}, KVO_SRVEXT_DECOMP_OK, {0x41, 0x42}},
      {{0x20, 0x90, 0xA0, 0x00, 0x55, 0x55}, KVO_SRVEXT_DECOMP_ERROR, {0x41, 0x42}},
      {{0x20, 0x90, 0xA0, 0xE0, 0x00}, KVO_SRVEXT_DECOMP_OK, {0x41, 0x42, 0x41, 0x42}},
      // offset 2, length 3: the reference would read its own output
      {{0x20, 0x90, 0xA0, 0xA8, 0x00}, KVO_SRVEXT_DECOMP_ERROR, {0x41, 0x42}},
      // offset 2 with one byte of history: before the start, nothing written
      {{0x20, 0xC1, 0xC0}, KVO_SRVEXT_DECOMP_ERROR, {0x41}},
      // the long end marker 1 111 00000000000
      {{0x20, 0xF8, 0x00}, KVO_SRVEXT_DECOMP_OK, {0x41}},
      // full mode: the stream ends inside a token
      {{0x20, 0x90}, KVO_SRVEXT_DECOMP_ERROR, {0x41}},
      // offset 2 through selector 7, then eleven zeros of a length code
      {{0x20, 0x90, 0xBC, 0x00, 0x80, 0x0C, 0x00}, KVO_SRVEXT_DECOMP_ERROR, {0x41, 0x42}},
  };
  for (const Case& c : cases) {
    Bytes got;
    EXPECT_EQ(c.result, DecodeFull(c.stream, 64u, &got));
    EXPECT_EQ(c.out, got);
  }
}

TEST(SrvExtDecomp, RequestsByModeAndState) {
  Bytes in{0x20, 0x90}, out(16);
  uint32 len = 16u;
  const Bytes big(2049u, 0u);
  using S = kvo_SrvExt_DecompState_ten;
  struct Case {
    S state;
    uint8 process;
    uint8 mode;
    const Bytes* input;
    uint32 pending;
    kvo_SrvExt_DecompReturnType_ten result;
  } cases[] = {
      {KVO_SRVEXT_DECOMP_IDLE, 0, 1, &in, 0, KVO_SRVEXT_DECOMP_OK},
      {KVO_SRVEXT_DECOMP_IDLE, 1, 1, &in, 0, KVO_SRVEXT_DECOMP_BUSY},  // a full request waits
      {KVO_SRVEXT_DECOMP_READY, 0, 1, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_ACTIVE, 0, 1, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 2, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_READY, 0, 2, &in, 0, KVO_SRVEXT_DECOMP_OK},
      {KVO_SRVEXT_DECOMP_READY, 1, 2, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_READY, 0, 2, nullptr, 0, KVO_SRVEXT_DECOMP_ERROR},
      {KVO_SRVEXT_DECOMP_READY, 0, 2, &big, 0, KVO_SRVEXT_DECOMP_SMALLIBUF},
      {KVO_SRVEXT_DECOMP_ACTIVE, 1, 2, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 4, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_READY, 0, 4, &in, 0, KVO_SRVEXT_DECOMP_OK},
      {KVO_SRVEXT_DECOMP_READY, 0, 4, &in, 2, KVO_SRVEXT_DECOMP_ERROR},
      {KVO_SRVEXT_DECOMP_READY, 1, 4, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_ACTIVE, 0, 4, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 7, &in, 0, KVO_SRVEXT_DECOMP_OK},
      {KVO_SRVEXT_DECOMP_IDLE, 1, 7, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 7, nullptr, 0, KVO_SRVEXT_DECOMP_ERROR},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 7, &big, 0, KVO_SRVEXT_DECOMP_SMALLIBUF},
      {KVO_SRVEXT_DECOMP_READY, 0, 7, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_ACTIVE, 0, 7, &in, 0, KVO_SRVEXT_DECOMP_BUSY},
      {KVO_SRVEXT_DECOMP_IDLE, 0, 3, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_READY, 0, 0, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
      {KVO_SRVEXT_DECOMP_ACTIVE, 0, 8, &in, 0, KVO_SRVEXT_DECOMP_NOT_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " mode " << (int)c.mode);
    Reset();
    kvo_SrvExt_xDecompState_en = c.state;
    kvo_SrvExt_flgProcess_u8 = c.process;
    kvo_SrvExt_nrBytesPending_u32 = c.pending;
    const uint8* data = c.input ? c.input->data() : nullptr;
    const uint32 n = c.input ? (uint32)c.input->size() : 2u;
    EXPECT_EQ(c.result, kvo_SrvExt_Decompress(5u, c.mode, data, n, out.data(), &len));
    EXPECT_EQ(c.state, kvo_SrvExt_xDecompState_en);
    if (c.result == KVO_SRVEXT_DECOMP_ERROR || c.result == KVO_SRVEXT_DECOMP_SMALLIBUF) {
      EXPECT_EQ(c.process, kvo_SrvExt_flgProcess_u8);
    }
  }
  // Null output or length pointer and an empty chunk.
  for (uint8 mode : {2, 7}) {
    Reset();
    kvo_SrvExt_xDecompState_en = (mode == 2) ? KVO_SRVEXT_DECOMP_READY : KVO_SRVEXT_DECOMP_IDLE;
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ERROR, kvo_SrvExt_Decompress(5u, mode, in.data(), 2u, nullptr, &len));
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ERROR, kvo_SrvExt_Decompress(5u, mode, in.data(), 2u, out.data(), nullptr));
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ERROR, kvo_SrvExt_Decompress(5u, mode, in.data(), 0u, out.data(), &len));
    EXPECT_EQ(0u, kvo_SrvExt_flgProcess_u8);
  }
}

TEST(SrvExtDecomp, UpdateEndingInsideATokenCarriesItsBytes) {
  Reset();
  Bytes out(16);
  uint32 len = 16u;
  ASSERT_EQ(KVO_SRVEXT_DECOMP_OK, Request(1, {}, nullptr, nullptr));
  kvo_SrvExt_Decompress_main();
  ASSERT_EQ(KVO_SRVEXT_DECOMP_OK, Request(2, {0x20, 0x90}, &out, &len));
  kvo_SrvExt_Decompress_main();
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, kvo_SrvExt_CallBack_st.Result_en);
  EXPECT_EQ(1u, len);
  EXPECT_EQ(1u, kvo_SrvExt_nrBytesPending_u32);
  // A finish now refuses and drops the carried bytes.
  EXPECT_EQ(KVO_SRVEXT_DECOMP_ERROR, Request(4, {}, nullptr, nullptr));
  EXPECT_EQ(0u, kvo_SrvExt_nrBytesPending_u32);

  // The same stream cut there, continued by a second update instead.
  Bytes got;
  int refills = 0;
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, DecodeUpdates({0x20, 0x90, 0xA0, 0xE0, 0x00}, 2u, 16u, &got, &refills));
  EXPECT_EQ((Bytes{0x41, 0x42, 0x41, 0x42}), got);
}

TEST(SrvExtDecomp, SmallOutputBufferReturnsAndResumesOnTheCopyStatus) {
  Bytes got;
  int refills = 0;
  // Capacity 3: two literals, then the 2-byte reference needs a fresh
  // buffer and copies from the look-back buffer.
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, DecodeFull({0x20, 0x90, 0xA0, 0xE0, 0x00}, 3u, &got, &refills));
  EXPECT_EQ((Bytes{0x41, 0x42, 0x41, 0x42}), got);
  EXPECT_EQ(1, refills);
  // A job refuses every request while it waits.
  Reset();
  Bytes out(4), in{0x20, 0x90, 0xA0, 0xE0, 0x00};
  uint32 len = 3u;
  ASSERT_EQ(KVO_SRVEXT_DECOMP_OK, Request(7, in, &out, &len));
  kvo_SrvExt_Decompress_main();
  ASSERT_EQ(KVO_SRVEXT_DECOMP_ACTIVE, kvo_SrvExt_xDecompState_en);
  EXPECT_EQ(2u, len);
  for (uint8 mode : {1, 2, 4, 7}) EXPECT_EQ(KVO_SRVEXT_DECOMP_BUSY, Request(mode, in, &out, &len));
}

// A token that cannot fit even an empty output buffer (a corrupt stream, or
// a buffer smaller than a valid reference) would end every step with
// SMALLOBUF and nothing written, the job ACTIVE and every request BUSY for
// ever: such a step ends the job with ERROR instead.
TEST(SrvExtDecomp, TokenLongerThanTheWholeOutputBufferEndsTheJobWithError) {
  const Bytes refTwo{0x20, 0x90, 0xA0, 0xE0, 0x00};  // A, B, then a 2-byte reference
  struct Case {
    bool full;
    Bytes stream;
    uint32 cap;
    Bytes out;
  } cases[] = {
      {true, refTwo, 1u, {0x41, 0x42}},
      {false, refTwo, 1u, {0x41, 0x42}},
      {true, {0x20, 0x90, 0xA0, 0x00}, 0u, {}},
      {false, {0x20, 0x90, 0xA0, 0x00}, 0u, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.full ? "full" : "update") << " capacity " << c.cap);
    Bytes got;
    int refills = 0;
    const auto r = c.full ? DecodeFull(c.stream, c.cap, &got, &refills)
                          : DecodeUpdates(c.stream, c.stream.size(), c.cap, &got, &refills);
    EXPECT_EQ(KVO_SRVEXT_DECOMP_ERROR, r);
    EXPECT_EQ(c.out, got);
    EXPECT_EQ(0u, kvo_SrvExt_flgProcess_u8);
    EXPECT_EQ(0u, kvo_SrvExt_nrBytesPending_u32);
    if (!c.full) {
      // the job is READY again and takes its finish
      ASSERT_EQ(KVO_SRVEXT_DECOMP_READY, kvo_SrvExt_xDecompState_en);
      EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_FINISH, {}, nullptr, nullptr));
      kvo_SrvExt_Decompress_main();
    }
    ASSERT_EQ(KVO_SRVEXT_DECOMP_IDLE, kvo_SrvExt_xDecompState_en);
    // the module takes the next job
    got.clear();
    EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, DecodeFull(refTwo, 2u, &got));
    EXPECT_EQ((Bytes{0x41, 0x42, 0x41, 0x42}), got);
  }
}

// A start request while a full request waits for the main function would
// turn the job READY with the process flag still set, and every later
// request would be refused: the start is answered BUSY and changes nothing.
TEST(SrvExtDecomp, StartWhileAFullRequestWaitsIsBusy) {
  Reset();
  Bytes out(16, 0xCCu);
  uint32 len = 16u;
  ASSERT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_FULL, {0x20, 0x90, 0xA0, 0xE0, 0x00}, &out, &len));
  EXPECT_EQ(KVO_SRVEXT_DECOMP_BUSY, Request(KVO_SRVEXT_DECOMP_MODE_START, {}, nullptr, nullptr));
  EXPECT_EQ(0u, kvo_SrvExt_flgStart_u8);
  EXPECT_EQ(1u, kvo_SrvExt_flgProcess_u8);
  EXPECT_EQ(KVO_SRVEXT_DECOMP_FULL, kvo_SrvExt_xFunctionState_en);
  EXPECT_EQ(KVO_SRVEXT_DECOMP_IDLE, kvo_SrvExt_xDecompState_en);
  // the full request runs as accepted
  kvo_SrvExt_Decompress_main();
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, kvo_SrvExt_CallBack_st.Result_en);
  EXPECT_EQ(KVO_SRVEXT_DECOMP_IDLE, kvo_SrvExt_xDecompState_en);
  EXPECT_EQ(0u, kvo_SrvExt_flgProcess_u8);
  ASSERT_EQ(4u, len);
  EXPECT_EQ((Bytes{0x41, 0x42, 0x41, 0x42}), Bytes(out.begin(), out.begin() + 4));
  // and a start is taken afterwards
  EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, Request(KVO_SRVEXT_DECOMP_MODE_START, {}, nullptr, nullptr));
  kvo_SrvExt_Decompress_main();
  EXPECT_EQ(KVO_SRVEXT_DECOMP_READY, kvo_SrvExt_xDecompState_en);
}

// A reference into the output of earlier updates reads the look-back buffer
// up to its oldest byte; one reaching before it is a corrupt stream, refused
// with ERROR before anything is read from outside the history.
TEST(SrvExtDecomp, ReferenceAcrossUpdatesStopsAtTheStartOfTheHistory) {
  struct Case {
    Bytes stream;  // A, B, a 2-byte reference, the end marker
    kvo_SrvExt_DecompReturnType_ten result;
    Bytes out;
  } cases[] = {
      {{0x20, 0x90, 0xA0, 0xE0, 0x00}, KVO_SRVEXT_DECOMP_OK, {0x41, 0x42, 0x41, 0x42}},  // offset 2
      {{0x20, 0x90, 0xA1, 0x60, 0x00}, KVO_SRVEXT_DECOMP_ERROR, {0x41, 0x42}},            // offset 3
      {{0x20, 0x90, 0xA4, 0x30, 0x00}, KVO_SRVEXT_DECOMP_ERROR, {0x41, 0x42}},            // offset 9
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}}) {
      SCOPED_TRACE(testing::Message() << "offset case " << (&c - cases) << " chunk " << chunk);
      Bytes got;
      int refills = 0;
      EXPECT_EQ(c.result, DecodeUpdates(c.stream, chunk, 16u, &got, &refills));
      EXPECT_EQ(c.out, got);
      // finished after the end marker; READY for its finish after the error
      EXPECT_EQ(c.result == KVO_SRVEXT_DECOMP_OK ? KVO_SRVEXT_DECOMP_IDLE : KVO_SRVEXT_DECOMP_READY,
                kvo_SrvExt_xDecompState_en);
    }
  }
}

struct Sample {
  Bytes data, stream;
  uint32 longest;
};

Bytes FromHex(const std::string& h) {
  Bytes b;
  if (h == "-") return b;
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back((uint8)std::stoul(h.substr(i, 2), nullptr, 16));
  return b;
}

std::vector<Sample> Encode(int seed, int count) {
  const std::string cmd = std::string(SRVEXT_PYTHON) + " " + SRVEXT_ENCODER + " " + std::to_string(seed) + " " +
                          std::to_string(count);
  FILE* p = popen(cmd.c_str(), "r");
  std::vector<Sample> out;
  if (p == nullptr) return out;
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  pclose(p);
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    const std::string line = text.substr(pos, eol - pos);
    pos = (eol == std::string::npos) ? text.size() : eol + 1;
    const size_t a = line.find(' '), b = line.find(' ', a + 1);
    out.push_back({FromHex(line.substr(0, a)), FromHex(line.substr(a + 1, b - a - 1)),
                   (uint32)std::stoul(line.substr(b + 1))});
  }
  return out;
}

TEST(SrvExtDecomp, EncoderStreamsRoundTripInBothModes) {
  const std::vector<Sample> samples = Encode(90, 18);
  ASSERT_EQ(18u, samples.size());
  std::mt19937 rng(4);
  for (size_t k = 0; k < samples.size(); ++k) {
    const Sample& s = samples[k];
    for (uint32 cap : {s.longest, s.longest + 1u, 256u, 4096u}) {
      if (cap < s.longest) continue;
      SCOPED_TRACE(testing::Message() << "sample " << k << " size " << s.data.size() << " capacity " << cap);
      if (s.stream.size() <= KVO_SRVEXT_DECOMP_CHUNK_MAX) {
        Bytes got;
        EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, DecodeFull(s.stream, cap, &got));
        EXPECT_TRUE(got == s.data);
      }
      for (size_t chunk : {size_t{1}, size_t{5}, size_t{64}, size_t{2048}, size_t{1 + rng() % 2048}}) {
        SCOPED_TRACE(chunk);
        Bytes got;
        int refills = 0;
        EXPECT_EQ(KVO_SRVEXT_DECOMP_OK, DecodeUpdates(s.stream, chunk, cap, &got, &refills));
        ASSERT_TRUE(got == s.data);
      }
    }
  }
}

TEST(SrvExtDecomp, MutatedStreamsEndOkOrErrorInsideTheBuffer) {
  const std::vector<Sample> samples = Encode(91, 6);
  std::mt19937 rng(17);
  for (const Sample& s : samples) {
    for (int m = 0; m < 40; ++m) {
      Bytes bad = s.stream;
      if (bad.empty()) continue;
      for (int flips = 0; flips < 1 + (int)(rng() % 4); ++flips) bad[rng() % bad.size()] ^= (uint8)(1u << (rng() % 8));
      if (rng() % 4 == 0) bad.resize(1 + rng() % bad.size());
      Bytes got;
      int refills = 0;
      const uint32 cap = 2048u + rng() % 512u;  // every token fits
      if (bad.size() <= KVO_SRVEXT_DECOMP_CHUNK_MAX) {
        const auto r = DecodeFull(bad, cap, &got, &refills);
        EXPECT_TRUE(r == KVO_SRVEXT_DECOMP_OK || r == KVO_SRVEXT_DECOMP_ERROR) << r;
      }
      got.clear();
      const auto r = DecodeUpdates(bad, 1 + rng() % 300, cap, &got, &refills);
      EXPECT_TRUE(r == KVO_SRVEXT_DECOMP_OK || r == KVO_SRVEXT_DECOMP_ERROR) << r;
      EXPECT_LE(kvo_SrvExt_nrBytesPending_u32, KVO_SRVEXT_DECOMP_CARRY_MAX);
    }
  }
  // Random bytes.
  for (int m = 0; m < 200; ++m) {
    Bytes junk(1 + rng() % 600);
    for (auto& b : junk) b = (uint8)rng();
    Bytes got;
    const auto r = DecodeFull(junk, 2048u, &got);
    EXPECT_TRUE(r == KVO_SRVEXT_DECOMP_OK || r == KVO_SRVEXT_DECOMP_ERROR) << r;
  }
}

}  // namespace
