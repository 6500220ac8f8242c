// ReadMemoryByAddress and WriteMemoryByAddress over the diagnostic memory
// window, through the real dispatcher.
#include <cstring>

#include "DcmAppl_Project.h"
#include "DcmTest.h"

namespace {

// Keeps only the low 32 bits of the pointer, so the result is exact only below 4 GiB, which SetUp
// checks for the window.
uint32 Addr(const void* p) { return static_cast<uint32>(reinterpret_cast<uintptr_t>(p)); }

// Builds a request of eight bytes plus data: service, format, five address bytes with the top one
// fixed at 0, then the size. The size is not derived from the data, so a test can make the two
// disagree.
Bytes Req(uint8 sid, uint32 address, uint8 size, const Bytes& data = {}, uint8 format = 0x15u) {
  Bytes r{sid,
          format,
          0x00,
          static_cast<uint8>(address >> 24u),
          static_cast<uint8>(address >> 16u),
          static_cast<uint8>(address >> 8u),
          static_cast<uint8>(address),
          size};
  for (const uint8 b : data) {
    r.push_back(b);
  }
  return r;
}

class MemoryTest : public DcmTest {
 protected:
  void SetUp() override {
    DcmTest::SetUp();
    // A failed assertion here also keeps the test body from running, so no test works with a
    // truncated address.
    ASSERT_LE(reinterpret_cast<uintptr_t>(Dcm_MemoryWindow_au8) + DCM_MEMORY_WINDOW_SIZE, 0xFFFFFFFFu)
        << "the window must lie below 4 GiB (non-PIE link)";
    std::memset(Dcm_MemoryWindow_au8, 0, DCM_MEMORY_WINDOW_SIZE);
    a_ = Addr(Dcm_MemoryWindow_au8) + 0x10u;
  }
  uint32 a_ = 0u;
};

TEST_F(MemoryTest, WritesAndReadsValuesInHostOrderSentHighByteFirst) {
  // The positive write response repeats format, address and size without the data, so Req with
  // 0x7D builds the expected bytes too.
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {0x12, 0x34})), Bytes(Req(0x7D, a_, 2)));
  uint16 v16 = 0u;
  // Copying into a uint16 reads the bytes in host order, so the check holds on either endianness.
  std::memcpy(&v16, Dcm_MemoryWindow_au8 + 0x10, sizeof v16);
  EXPECT_EQ(v16, 0x1234u);
  EXPECT_EQ(Exchange(kPhys, Req(0x23, a_, 2)), (Bytes{0x63, 0x12, 0x34}));

  const uint32 v32 = 0x89ABCDEFu;
  std::memcpy(Dcm_MemoryWindow_au8 + 0x21, &v32, sizeof v32);  // unaligned on purpose
  // a_ is offset 0x10, so adding 0x11 gives offset 0x21, where v32 was stored.
  EXPECT_EQ(Exchange(kPhys, Req(0x23, a_ + 0x11u, 4)), (Bytes{0x63, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_ + 0x11u, 4, {1, 2, 3, 4})).at(0), 0x7D);
  uint32 back = 0u;
  std::memcpy(&back, Dcm_MemoryWindow_au8 + 0x21, sizeof back);
  EXPECT_EQ(back, 0x01020304u);

  // The window's first and last bytes are served.
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, Addr(Dcm_MemoryWindow_au8), 1, {0x5A})).at(0), 0x7D);
  EXPECT_EQ(Dcm_MemoryWindow_au8[0], 0x5Au);
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, Addr(Dcm_MemoryWindow_au8) + DCM_MEMORY_WINDOW_SIZE - 1u, 1, {0xA5})).at(0),
            0x7D);
  EXPECT_EQ(Exchange(kPhys, Req(0x23, Addr(Dcm_MemoryWindow_au8) + DCM_MEMORY_WINDOW_SIZE - 1u, 1)),
            (Bytes{0x63, 0xA5}));
}

TEST_F(MemoryTest, RequestsOutsideTheWindowOrOfOtherSizesAreRefusedAndTouchNothing) {
  static uint32 neighbour = 0xCAFEF00Du;  // some other static variable
  const uint32 base = Addr(Dcm_MemoryWindow_au8);
  struct Case {
    const char* what;
    uint32 address;
    uint8 size;
    uint8 top = 0u;  // the first of the five address bytes
  };
  // The rows include ranges that only partly overlap the window: size 4 from its last two bytes
  // ends two bytes past it, and 0xFFFFFFFF plus 4 wraps to 3 in 32 bits.
  const Case cases[] = {
      {"address 0", 0u, 1},
      {"another variable", Addr(&neighbour), 4},
      {"last two bytes with size 4", base + DCM_MEMORY_WINDOW_SIZE - 2u, 4},
      {"one byte before the window", base - 1u, 2},
      {"just past the window", base + DCM_MEMORY_WINDOW_SIZE, 1},
      {"size 3", a_, 3},
      {"size 0", a_, 0},
      {"size 8", a_, 8},
      {"top of the address space", 0xFFFFFFFFu, 4},
      {"window address with top byte 0x01", a_, 4, 0x01},
      {"window address with top byte 0x80", a_, 4, 0x80},
      {"window address with top byte 0xFF", a_, 1, 0xFF},
  };
  Bytes before(Dcm_MemoryWindow_au8, Dcm_MemoryWindow_au8 + DCM_MEMORY_WINDOW_SIZE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes read = Req(0x23, c.address, c.size);
    // The data is as long as the declared size, so the refusal comes from the range or size
    // (0x31), not from the request length (0x13).
    Bytes write = Req(0x3D, c.address, c.size, Bytes(c.size, 0xEE));
    // Index 2 is the top address byte, which Req leaves at 0.
    read[2] = write[2] = c.top;
    EXPECT_EQ(Exchange(kPhys, read), (Bytes{0x7F, 0x23, 0x31}));
    EXPECT_EQ(Exchange(kPhys, write), (Bytes{0x7F, 0x3D, 0x31}));
  }
  EXPECT_EQ(neighbour, 0xCAFEF00Du);
  EXPECT_EQ(Bytes(Dcm_MemoryWindow_au8, Dcm_MemoryWindow_au8 + DCM_MEMORY_WINDOW_SIZE), before);
}

TEST_F(MemoryTest, LengthFormatAndSessionChecks) {
  // Six counts the bytes after the service identifier; the complete read request has seven.
  Bytes six = Req(0x23, a_, 2);
  six.pop_back();
  EXPECT_EQ(Exchange(kPhys, six), (Bytes{0x7F, 0x23, 0x13}));
  Bytes eight = Req(0x23, a_, 2, {0x00});
  EXPECT_EQ(Exchange(kPhys, eight), (Bytes{0x7F, 0x23, 0x13}));
  EXPECT_EQ(Exchange(kPhys, Req(0x23, a_, 2, {}, 0x14)), (Bytes{0x7F, 0x23, 0x31}));
  // Without data both length and format are wrong, and 0x13 shows that the length is judged first;
  // with two data bytes the format gives 0x31.
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {}, 0x14)), (Bytes{0x7F, 0x3D, 0x13}));
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {0x12, 0x34}, 0x14)), (Bytes{0x7F, 0x3D, 0x31}));
  // The write must carry exactly `size` data bytes.
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {0x12})), (Bytes{0x7F, 0x3D, 0x13}));
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {0x12, 0x34, 0x56})), (Bytes{0x7F, 0x3D, 0x13}));
  EXPECT_EQ(Exchange(kPhys, {0x3D, 0x15, 0x00}), (Bytes{0x7F, 0x3D, 0x13}));
  EXPECT_EQ(Dcm_MemoryWindow_au8[0x10], 0u);
  // In session 0x40 the write is refused with 0x7F while the read is still served.
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x40}).at(0), 0x50);
  EXPECT_EQ(Exchange(kPhys, Req(0x3D, a_, 2, {0x12, 0x34})), (Bytes{0x7F, 0x3D, 0x7F}));
  EXPECT_EQ(Exchange(kPhys, Req(0x23, a_, 1)), (Bytes{0x63, 0x00}));
}

}  // namespace
