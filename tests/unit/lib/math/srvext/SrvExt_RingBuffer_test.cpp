// Message ring buffer: the layout and refusals on small buffers, agreement
// with a queue model over random operation sequences (wrap included), and
// calls from an interrupting context while another call copies.
#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <random>
#include <vector>

#include "SrvExt_Fakes.h"
#include "kvo_SrvExt.h"

namespace {

// Drives a queue whose messages are stored as a length byte followed by their data, and compares
// each result with an expected one. Ring owns the bytes the control block works on and puts eight
// 0xEE bytes behind them, so a write past the given size shows up. The control block keeps using
// that storage, so both must stay together. Expectations come from worked cases, a deque kept in
// step or the output of a Python script; the last test runs one call inside another through the
// unlock hook.
struct Ring {
  explicit Ring(uint16 size) : storage(size + 8u, 0xEEu) {
    kvo_SrvExt_RingBufferInit(&rb, storage.data(), size, reinterpret_cast<const uint8*>("test"));
  }
  bool Write(std::vector<uint8> m) { return kvo_SrvExt_RingBufferWrite_b(&rb, m.data(), (uint8)m.size()) != FALSE; }
  std::vector<uint8> storage;
  kvo_SrvExt_RingBuffer_tst rb{};
};

TEST(SrvExtRingBuffer, SizeTenHoldsEightBytesAndWrapsAMessage) {
  Ring r(10);
  EXPECT_FALSE(r.Write(std::vector<uint8>(9, 1)));  // needs 11 free bytes
  // Eight is the most that fits: one length byte, eight data bytes and one byte that stays free
  // make 10.
  EXPECT_TRUE(r.Write(std::vector<uint8>(8, 1)));
  EXPECT_EQ(8u, kvo_SrvExt_RingBufferMsgSize_u8(&r.rb));

  Ring w(10);
  // Equal indices mean an empty ring, here two slots before its end. The length byte goes to slot
  // 8, the 1 to slot 9 and the rest to slots 0 to 3, so the write index ends at (8 + 6) mod 10 =
  // 4.
  w.rb.idxRead_u16 = w.rb.idxWrite_u16 = 8u;
  ASSERT_TRUE(w.Write({1, 2, 3, 4, 5}));
  EXPECT_EQ(5u, w.storage[8]);
  EXPECT_EQ(1u, w.storage[9]);
  EXPECT_EQ((std::vector<uint8>{2, 3, 4, 5, 0xEE}), std::vector<uint8>(w.storage.begin(), w.storage.begin() + 5));
  EXPECT_EQ(4u, w.rb.idxWrite_u16);
  EXPECT_EQ(0xEEu, w.storage[10]);  // nothing behind the storage

  uint8 small[4], part[8] = {};
  // A destination that is too small gets no partial copy, and the message stays queued for the
  // calls below.
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRead_u8(&w.rb, small, sizeof small));
  // Offsets count data bytes, without the length byte: 3 + 2 just reaches the end of five bytes,
  // while 4 + 2 is refused.
  EXPECT_EQ(2u, kvo_SrvExt_RingBufferPeekBytes_u8(&w.rb, part, sizeof part, 3u, 2u));
  EXPECT_EQ(4u, part[0]);
  EXPECT_EQ(5u, part[1]);
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferPeekBytes_u8(&w.rb, part, sizeof part, 4u, 2u));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferPeekBytes_u8(&w.rb, part, sizeof part, 0u, 0u));
  EXPECT_EQ(5u, kvo_SrvExt_RingBufferRemove_u8(&w.rb));
  EXPECT_TRUE(kvo_SrvExt_RingBufferEmpty_b(&w.rb));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferMsgSize_u8(&w.rb));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRemove_u8(&w.rb));
}

TEST(SrvExtRingBuffer, RefusesBadArguments) {
  Ring r(10);
  uint8 buf[16] = {};
  const uint8 msg[1] = {7};
  EXPECT_FALSE(kvo_SrvExt_RingBufferWrite_b(nullptr, msg, 1u));
  EXPECT_FALSE(kvo_SrvExt_RingBufferWrite_b(&r.rb, nullptr, 1u));
  // Since empty messages are refused, a result of 0 from a read can't be mistaken for a delivered
  // message.
  EXPECT_FALSE(kvo_SrvExt_RingBufferWrite_b(&r.rb, msg, 0u));
  ASSERT_TRUE(r.Write({7}));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRead_u8(nullptr, buf, 16u));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRead_u8(&r.rb, nullptr, 16u));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRead_u8(&r.rb, buf, 0u));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferPeek_u8(&r.rb, nullptr, 16u));
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferPeekBytes_u8(&r.rb, buf, 1u, 0u, 2u));  // more than the destination
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRemove_u8(nullptr));
  EXPECT_EQ(1u, kvo_SrvExt_RingBufferNumberOfMessages_u16(&r.rb));
  // A corrupt length byte reaching past the write index is not removed.
  r.storage[0] = 200u;
  EXPECT_EQ(0u, kvo_SrvExt_RingBufferRemove_u8(&r.rb));
  // The refusal has to leave this count at 0, because writes are refused while a reader is marked
  // as copying.
  EXPECT_EQ(0u, r.rb.nrPendingReadCount_u8);
}

TEST(SrvExtRingBuffer, AgreesWithAQueueModel) {
  std::mt19937 rng(9005);
  // Size 3 is the smallest ring that holds a message at all, and 257 the smallest that holds one
  // of 255 bytes.
  for (uint16 size : {3, 4, 10, 11, 64, 257, 300}) {
    SCOPED_TRACE(size);
    Ring r(size);
    std::deque<std::vector<uint8>> model;
    size_t used = 0;
    for (int step = 0; step < 4000; ++step) {
      const unsigned op = rng() % 5;
      uint8 buf[255];
      const uint8 bufSize = (uint8)(1 + rng() % 255);
      if (op <= 1) {
        // Small rings also draw lengths that can never fit: size 10 gives 1 to 12 bytes but takes
        // at most 8.
        std::vector<uint8> m(1 + rng() % std::min<unsigned>(255u, size + 2u));
        for (auto& b : m) b = (uint8)rng();
        // used includes one length byte per message. With size 10 and 4 bytes used, a 4-byte
        // message fits (6 >= 6) and a 5-byte one does not (6 < 7).
        const bool fits = m.size() <= (size_t)size - 1 && size - used >= m.size() + 2;
        ASSERT_EQ(fits, r.Write(m));
        if (fits) {
          used += m.size() + 1;
          model.push_back(m);
        }
      } else if (op == 2) {
        const uint8 n = kvo_SrvExt_RingBufferRead_u8(&r.rb, buf, bufSize);
        if (model.empty() || model.front().size() > bufSize) {
          ASSERT_EQ(0u, n);
        } else {
          ASSERT_EQ(model.front(), std::vector<uint8>(buf, buf + n));
          used -= n + 1;
          model.pop_front();
        }
      } else if (op == 3) {
        const bool remove = rng() % 2;
        const uint8 n =
            remove ? kvo_SrvExt_RingBufferRemove_u8(&r.rb) : kvo_SrvExt_RingBufferPeek_u8(&r.rb, buf, bufSize);
        if (model.empty() || (!remove && model.front().size() > bufSize)) {
          ASSERT_EQ(0u, n);
        } else {
          ASSERT_EQ(model.front().size(), n);
          if (remove) {
            used -= n + 1;
            model.pop_front();
          } else {
            ASSERT_EQ(model.front(), std::vector<uint8>(buf, buf + n));
          }
        }
      } else {
        const uint8 from = (uint8)(rng() % 12), count = (uint8)(rng() % 12);
        const uint8 n = kvo_SrvExt_RingBufferPeekBytes_u8(&r.rb, buf, bufSize, from, count);
        // The empty check must come first, as front() on an empty deque is undefined. The sum is
        // formed in int, so it can't wrap like a uint8.
        if (model.empty() || count == 0 || count > bufSize || from + count > (int)model.front().size()) {
          ASSERT_EQ(0u, n);
        } else {
          ASSERT_EQ(count, n);
          ASSERT_EQ(std::vector<uint8>(model.front().begin() + from, model.front().begin() + from + count),
                    std::vector<uint8>(buf, buf + n));
        }
      }
      ASSERT_EQ(model.size(), kvo_SrvExt_RingBufferNumberOfMessages_u16(&r.rb));
      ASSERT_EQ(model.empty(), kvo_SrvExt_RingBufferEmpty_b(&r.rb) != FALSE);
      ASSERT_EQ(model.empty() ? 0u : model.front().size(), kvo_SrvExt_RingBufferMsgSize_u8(&r.rb));
      // Neither count can be negative, so a sum of 0 means both were released.
      ASSERT_EQ(0, r.rb.nrPendingReadCount_u8 + r.rb.nrPendingWriteCount_u8);
      ASSERT_EQ(0xEEu, r.storage[size]);
    }
  }
}

// Turns pairs of hex digits into bytes, so 0405 gives 4 and 5; a lone - gives no bytes, and an odd
// last digit is dropped.
std::vector<uint8> Hex(const std::string& h) {
  std::vector<uint8> b;
  for (size_t i = 0; i + 1 < h.size() && h != "-"; i += 2) b.push_back((uint8)std::stoul(h.substr(i, 2), nullptr, 16));
  return b;
}

// Replays the script's output: S starts a ring of the given size, W carries data and expected
// success, X the expected removed size, R and P a destination size and expected bytes, and B puts
// offset and count before those bytes. The line B 16 3 2 0405 peeks two bytes from offset 3 and
// expects 4 and 5.
TEST(SrvExtRingBuffer, AgreesWithThePythonModel) {
  const std::string cmd = std::string(SRVEXT_PYTHON) + " " + SRVEXT_RING_MODEL + " 90 3000";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(nullptr, p);
  std::string text;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, p)) > 0) text.append(chunk, got);
  ASSERT_EQ(0, pclose(p));
  std::istringstream lines(text);
  std::string line;
  std::unique_ptr<Ring> r;
  int sizes = 0, lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    std::istringstream in(line);
    std::string op;
    in >> op;
    uint8 buf[255];
    if (op == "S") {
      unsigned size = 0;
      in >> size;
      r = std::make_unique<Ring>((uint16)size);
      ++sizes;
      continue;
    }
    ASSERT_TRUE(r) << lineNo;
    if (op == "W") {
      std::string hex;
      int ok = 0;
      in >> hex >> ok;
      ASSERT_EQ(ok != 0, r->Write(Hex(hex))) << lineNo;
    } else if (op == "X") {
      unsigned n = 0;
      in >> n;
      ASSERT_EQ(n, kvo_SrvExt_RingBufferRemove_u8(&r->rb)) << lineNo;
    } else {
      unsigned size = 0, from = 0, count = 0;
      std::string hex;
      in >> size;
      if (op == "B") in >> from >> count;
      in >> hex;
      const uint8 n = (op == "R")   ? kvo_SrvExt_RingBufferRead_u8(&r->rb, buf, (uint8)size)
                      : (op == "P") ? kvo_SrvExt_RingBufferPeek_u8(&r->rb, buf, (uint8)size)
                                    : kvo_SrvExt_RingBufferPeekBytes_u8(&r->rb, buf, (uint8)size, (uint8)from,
                                                                        (uint8)count);
      ASSERT_EQ(Hex(hex), std::vector<uint8>(buf, buf + n)) << lineNo;
    }
    ASSERT_EQ(0, r->rb.nrPendingReadCount_u8 + r->rb.nrPendingWriteCount_u8);
    ASSERT_EQ(0xEEu, r->storage[r->rb.dataSize_u16]) << "written behind the storage";
  }
  // Without this count, empty script output would pass, since the loop would check nothing.
  EXPECT_EQ(10, sizes);
}

TEST(SrvExtRingBuffer, InterruptingCallsAreRefusedWhileTheOtherSideCopies) {
  // The interrupting call runs as the first call leaves its locked section,
  // that is while its counter marks it as copying.
  const std::vector<uint8> first{1, 2, 3}, second{4, 5};
  uint8 buf[16] = {};
  struct Case {
    const char* name;
    std::function<uint32(Ring&)> outer;
    std::function<uint32(Ring&)> inner;
  } cases[] = {
      {"write during peek", [&](Ring& r) { return kvo_SrvExt_RingBufferPeek_u8(&r.rb, buf, 16u); },
       [&](Ring& r) { return (uint32)r.Write(second); }},
      {"write during peek-bytes", [&](Ring& r) { return kvo_SrvExt_RingBufferPeekBytes_u8(&r.rb, buf, 16u, 1u, 2u); },
       [&](Ring& r) { return (uint32)r.Write(second); }},
      {"write during read", [&](Ring& r) { return kvo_SrvExt_RingBufferRead_u8(&r.rb, buf, 16u); },
       [&](Ring& r) { return (uint32)r.Write(second); }},
      {"read during write", [&](Ring& r) { return (uint32)r.Write(second); },
       [&](Ring& r) { return kvo_SrvExt_RingBufferRead_u8(&r.rb, buf, 16u); }},
      {"peek during write", [&](Ring& r) { return (uint32)r.Write(second); },
       [&](Ring& r) { return kvo_SrvExt_RingBufferPeek_u8(&r.rb, buf, 16u); }},
      {"remove during write", [&](Ring& r) { return (uint32)r.Write(second); },
       [&](Ring& r) { return kvo_SrvExt_RingBufferRemove_u8(&r.rb); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Of 32 bytes the first message takes 4 and the second needs 3, so neither lack of space nor
    // an empty ring can explain a refusal.
    Ring r(32);
    ASSERT_TRUE(r.Write(first));
    // A refused call gives 0, so a remaining 99 shows that the hook never ran.
    uint32 inner = 99u;
    // Set only after the first write, whose own unlock would use up the hook. The fake clears it
    // before running it, so unlocks within the inner call don't start it again.
    g_onUnlock = [&] { inner = c.inner(r); };
    EXPECT_NE(0u, c.outer(r));
    EXPECT_EQ(0u, inner);
    EXPECT_EQ(0, g_lockDepth);
    EXPECT_EQ(0u, r.rb.nrPendingReadCount_u8);
    EXPECT_EQ(0u, r.rb.nrPendingWriteCount_u8);
  }
}

}  // namespace
