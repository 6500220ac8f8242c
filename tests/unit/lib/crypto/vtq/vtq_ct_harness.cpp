// Run under valgrind's memcheck: one operand of the byte comparison is
// marked undefined, so memcheck reports any conditional jump or memory
// address that depends on its bytes. The result is marked defined before it
// is used. A difference at every position, and equal operands, each once;
// then the same through CMAC verification with the received tag undefined.
// Outside valgrind the client requests do nothing and the checks still run.
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>

#include "kvo_VTQ.h"

namespace {

int failures = 0;

void Expect(bool ok, const char* what, unsigned pos) {
  if (!ok) {
    std::printf("FAIL %s at %u\n", what, pos);
    failures++;
  }
}

sint8 SecretCmp(uint32 n, const uint8* known, uint8* secret) {
  VALGRIND_MAKE_MEM_UNDEFINED(secret, n);
  sint8 r = kvo_VTQ_Core_Au8Lib_Cmp(n, known, secret);
  VALGRIND_MAKE_MEM_DEFINED(&r, sizeof r);
  VALGRIND_MAKE_MEM_DEFINED(secret, n);
  return r;
}

}  // namespace

int main() {
  constexpr uint32 kN = 32;
  uint8 known[kN];
  for (uint32 i = 0; i < kN; i++) known[i] = static_cast<uint8>(0x40 + 7 * i);

  uint8 secret[kN];
  std::memcpy(secret, known, kN);
  Expect(SecretCmp(kN, known, secret) == 0, "equal", 0);
  for (uint32 pos = 0; pos < kN; pos++) {
    std::memcpy(secret, known, kN);
    secret[pos] = static_cast<uint8>(known[pos] + 1);  // secret greater: -1
    Expect(SecretCmp(kN, known, secret) == -1, "greater", pos);
    secret[pos] = static_cast<uint8>(known[pos] - 1);
    Expect(SecretCmp(kN, known, secret) == 1, "smaller", pos);
  }

  // CMAC verification: the received tag is what an attacker probes.
  const uint8 key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                         0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const uint8 msg[16] = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96,
                         0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
  uint8 good[16];
  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  Expect(kvo_VTQ_Mac_Cal_Factory(&ctx, 0x1C01) == kvo_VTQ_RET_OK, "factory", 0);
  Expect(kvo_VTQ_Mac_Cal_SetupKey(&ctx, 16, key) == kvo_VTQ_RET_OK, "key", 0);
  kvo_VTQ_Mac_Cal_Start(&ctx, 16);
  kvo_VTQ_Mac_Cal_Update(&ctx, 16, msg);
  Expect(kvo_VTQ_Mac_Cal_Finish(&ctx, 16, good, TRUE) == kvo_VTQ_RET_OK, "generate", 0);
  for (uint32 pos = 0; pos <= 16; pos++) {
    uint8 tag[16];
    std::memcpy(tag, good, 16);
    if (pos < 16) tag[pos] ^= 0x01;
    kvo_VTQ_Mac_Cal_Start(&ctx, 16);
    kvo_VTQ_Mac_Cal_Update(&ctx, 16, msg);
    VALGRIND_MAKE_MEM_UNDEFINED(tag, sizeof tag);
    kvo_VTQ_Ret_t r = kvo_VTQ_Mac_Cal_Finish(&ctx, 16, tag, FALSE);
    VALGRIND_MAKE_MEM_DEFINED(&r, sizeof r);
    Expect(r == (pos < 16 ? kvo_VTQ_ERR_VERIFICATION_FAIL : kvo_VTQ_RET_OK), "verify", pos);
  }

  std::printf("%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
