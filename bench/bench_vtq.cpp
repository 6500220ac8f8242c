// The primitive crypto library in MB/s on 4 KiB, each beside OpenSSL's
// libcrypto on the same data in the same program: AES-128/256 ECB and CBC
// encryption, the four hashes, CMAC. Run it a second time with
// OPENSSL_ia32cap masking libcrypto's AES, carry-less multiply and SHA
// instructions for the software-to-software ratio (docs/performance.md).
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>
#include <random>

#include "kvo_VTQ.h"

namespace {

// A multiple of the 16-byte AES block (256 blocks), which ECB and CBC need here because padding is
// turned off on the OpenSSL side.
constexpr size_t kBlock = 4096;

// Built once, on the first call. The fixed seed makes mt19937 give the same bytes in each run, and
// both libraries read this one array.
const std::array<uint8, kBlock>& block() {
  static const std::array<uint8, kBlock> data = [] {
    std::array<uint8, kBlock> d{};
    std::mt19937 rng(4096u);
    for (auto& b : d) b = static_cast<uint8>(rng());
    return d;
  }();
  return data;
}

// The AES-128 cases use the first 16 bytes and the AES-256 cases all 32.
const uint8 kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const uint8 kIv[16] = {0};

// Call it after the timing loop, when the iteration count is final; 1000 iterations are reported
// as 4,096,000 bytes.
void Bytes(benchmark::State& s) {
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(kBlock));
}

// ---- ciphers ----

void BM_Vtq_Mode(benchmark::State& s, kvo_VTQ_Cal_Id_t id) {
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  // The factory has to come first, since GetKeyLen asks the context it has set up. If it fails,
  // the || skips SetupKey. The key is set once, outside the measured loop.
  if (kvo_VTQ_Nae_Cal_Factory(&ctx, id, nullptr) != kvo_VTQ_RET_OK ||
      kvo_VTQ_Nae_Cal_SetupKey(&ctx, kvo_VTQ_Nae_Cal_GetKeyLen(&ctx), kKey) != kvo_VTQ_RET_OK) {
    s.SkipWithError("setup");
    return;
  }
  // One AES block more than the input, so that a finishing step has room after the data.
  static std::array<uint8, kBlock + 16> out;
  for (auto _ : s) {
    uint32 a = 0, b = 0;
    kvo_VTQ_Nae_Cal_EncryptStart(&ctx, 16, kIv, kBlock);
    kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, kBlock, block().data(), &a, out.data());
    // Finish writes at out + a, directly behind the bytes that Update reported.
    kvo_VTQ_Nae_Cal_EncryptFinish(&ctx, 0, nullptr, &b, out.data() + a);
    benchmark::DoNotOptimize(out.data());
  }
  Bytes(s);
}

void BM_Ossl_Cipher(benchmark::State& s, const EVP_CIPHER* (*cipher)()) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  static std::array<uint8, kBlock + 16> out;
  for (auto _ : s) {
    int a = 0, b = 0;
    // Cipher, key and IV are given for each message, so key setup is part of the time measured
    // here.
    EVP_EncryptInit_ex(ctx, cipher(), nullptr, kKey, kIv);
    // Must follow the init that sets the cipher. With padding on, the final call would append a
    // whole block and give 4112 bytes; with it off, the final call adds none and b is 0.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &a, block().data(), static_cast<int>(kBlock));
    EVP_EncryptFinal_ex(ctx, out.data() + a, &b);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  Bytes(s);
}

// The cases come in pairs with the same name, giving BM_Vtq_Mode/Aes128Ecb beside
// BM_Ossl_Cipher/Aes128Ecb. The id is what the factory gets to choose the algorithm, so id and
// name must be changed together.
BENCHMARK_CAPTURE(BM_Vtq_Mode, Aes128Ecb, 0x041u);
BENCHMARK_CAPTURE(BM_Ossl_Cipher, Aes128Ecb, EVP_aes_128_ecb);
BENCHMARK_CAPTURE(BM_Vtq_Mode, Aes256Ecb, 0x043u);
BENCHMARK_CAPTURE(BM_Ossl_Cipher, Aes256Ecb, EVP_aes_256_ecb);
BENCHMARK_CAPTURE(BM_Vtq_Mode, Aes128Cbc, 0x081u);
BENCHMARK_CAPTURE(BM_Ossl_Cipher, Aes128Cbc, EVP_aes_128_cbc);
BENCHMARK_CAPTURE(BM_Vtq_Mode, Aes256Cbc, 0x083u);
BENCHMARK_CAPTURE(BM_Ossl_Cipher, Aes256Cbc, EVP_aes_256_cbc);

// ---- hashes ----

void BM_Vtq_Hash(benchmark::State& s, kvo_VTQ_Cal_Id_t id) {
  kvo_VTQ_Hash_Cal_Ctx_ut ctx;
  if (kvo_VTQ_Hash_Cal_Factory(&ctx, id) != kvo_VTQ_RET_OK) {
    s.SkipWithError("factory");
    return;
  }
  // Large enough for the longest digest here, SHA-512 with 64 bytes; RIPEMD-160 fills only 20.
  uint8 digest[64];
  for (auto _ : s) {
    kvo_VTQ_Hash_Cal_Start(&ctx);
    kvo_VTQ_Hash_Cal_Update(&ctx, kBlock, block().data());
    kvo_VTQ_Hash_Cal_Finish(&ctx, kvo_VTQ_Hash_Cal_GetDigestLen(&ctx), digest);
    benchmark::DoNotOptimize(digest);
  }
  Bytes(s);
}

void BM_Ossl_Digest(benchmark::State& s, const char* name) {
  // Fetched once, so the algorithm lookup is not timed. It returns null when no loaded provider
  // offers the digest, which can happen with RIPEMD160; then only that case is reported as an
  // error.
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md == nullptr) {
    s.SkipWithError("digest not available");
    return;
  }
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  uint8 digest[64];
  unsigned int len = 0;
  for (auto _ : s) {
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, block().data(), kBlock);
    EVP_DigestFinal_ex(ctx, digest, &len);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  Bytes(s);
}

BENCHMARK_CAPTURE(BM_Vtq_Hash, Ripemd160, 0x18u);
BENCHMARK_CAPTURE(BM_Ossl_Digest, Ripemd160, "RIPEMD160");
BENCHMARK_CAPTURE(BM_Vtq_Hash, Sha1, 0x08u);
BENCHMARK_CAPTURE(BM_Ossl_Digest, Sha1, "SHA1");
BENCHMARK_CAPTURE(BM_Vtq_Hash, Sha256, 0x28u);
BENCHMARK_CAPTURE(BM_Ossl_Digest, Sha256, "SHA256");
BENCHMARK_CAPTURE(BM_Vtq_Hash, Sha512, 0x38u);
BENCHMARK_CAPTURE(BM_Ossl_Digest, Sha512, "SHA512");

// ---- CMAC ----

void BM_Vtq_Cmac(benchmark::State& s, kvo_VTQ_Cal_Id_t id) {
  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  if (kvo_VTQ_Mac_Cal_Factory(&ctx, id) != kvo_VTQ_RET_OK ||
      kvo_VTQ_Mac_Cal_SetupKey(&ctx, kvo_VTQ_Mac_Cal_GetKeyLen(&ctx), kKey) != kvo_VTQ_RET_OK) {
    s.SkipWithError("setup");
    return;
  }
  uint8 tag[16];
  for (auto _ : s) {
    // Start takes the message length, so it must equal the total passed to Update. Factory and key
    // setup stay outside the loop.
    kvo_VTQ_Mac_Cal_Start(&ctx, kBlock);
    kvo_VTQ_Mac_Cal_Update(&ctx, kBlock, block().data());
    kvo_VTQ_Mac_Cal_Finish(&ctx, 16, tag, TRUE);
    benchmark::DoNotOptimize(tag);
  }
  Bytes(s);
}

void BM_Ossl_Cmac(benchmark::State& s, const char* cipher) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  // A size of 0 makes OpenSSL take the string's length itself. CMAC has no default cipher, so this
  // parameter must be there at the first init.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, const_cast<char*>(cipher), 0),
                         OSSL_PARAM_construct_end()};
  // Index 4 is the first digit of the key size: '1' gives 16 bytes, '2' gives 32. "AES-192-CBC"
  // would also give 16, so a case with that cipher needs another rule here.
  const size_t keyLen = (cipher[4] == '1') ? 16 : 32;  // "AES-128-CBC" or "AES-256-CBC"
  // The key is set once, as the library's SetupKey; each message re-inits.
  if (EVP_MAC_init(ctx, kKey, keyLen, params) != 1) {
    s.SkipWithError("init");
    return;
  }
  uint8 tag[16];
  size_t len = 0;
  for (auto _ : s) {
    // A null key and null parameters keep those of the first init and only start a new message.
    EVP_MAC_init(ctx, nullptr, 0, nullptr);
    EVP_MAC_update(ctx, block().data(), kBlock);
    EVP_MAC_final(ctx, tag, &len, sizeof tag);
    benchmark::DoNotOptimize(tag);
  }
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  Bytes(s);
}

BENCHMARK_CAPTURE(BM_Vtq_Cmac, Aes128, 0x1C01u);
BENCHMARK_CAPTURE(BM_Ossl_Cmac, Aes128, "AES-128-CBC");
BENCHMARK_CAPTURE(BM_Vtq_Cmac, Aes256, 0x1C03u);
BENCHMARK_CAPTURE(BM_Ossl_Cmac, Aes256, "AES-256-CBC");

}  // namespace

BENCHMARK_MAIN();
