// The crypto services through the Cal frame beside the primitive library
// alone (the frame's share) and libcrypto's same operation, in one program:
// SHA-256, CMAC-AES-128 and AES-128 CBC in MB/s with 64-byte and 4 KiB
// updates into a running operation, and a 2048-bit RSASSA-PKCS1-v1_5 SHA-256
// signature (about 5,400 Cal Update calls) with its longest Cal call.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "Cal.h"
#include "Cpl.h"

namespace {

// Byte i is (i * 131 + 7) mod 256, so the data starts 7, 138, 13 and repeats after 256 bytes. The
// benchmarks read up to range(0) bytes from the start, so no Arg may exceed 4096 unless this array
// grows.
std::array<uint8, 4096> gData = [] {
  std::array<uint8, 4096> d{};
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8>(i * 131u + 7u);
  return d;
}();
const uint8 kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8 kIv[16] = {0};
// Shared by the Cal hash, CMAC and CBC benchmarks, which leave their operation unfinished. Each
// one therefore begins with Cal_InitServiceActivity and its own Start call before the first
// update.
alignas(8) Cal_AlignType gBuf[4096 / 4];
// The 32 spare bytes leave room for the n + 16 bytes of output that BM_Cal_Cbc announces: 4112 for
// the 4 KiB update.
std::array<uint8, 4096 + 32> gOut;

// Call this after the timing loop, when the iteration count is final: 1000 iterations of 64 bytes
// count as 64000 bytes.
void Bytes(benchmark::State& s) { s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * s.range(0)); }

Cal_SymKeyType SymKey() {
  Cal_SymKeyType k{};
  k.length = 16;
  std::memcpy(k.data, kKey, 16);
  return k;
}

// ---- SHA-256 ----

void BM_Cal_Sha256(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  Cal_InitServiceActivity(gBuf);
  Cal_HashStart(1, gBuf);
  // Only updates are timed. The operation is started once before the loop and never finished, so
  // the cost of start and finalisation stays out of the MB/s figure.
  for (auto _ : s) Cal_HashUpdate(1, gBuf, gData.data(), n);
  Bytes(s);
}
void BM_Lib_Sha256(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  kvo_VTQ_Hash_Cal_Ctx_ut ctx;
  kvo_VTQ_Hash_Cal_Factory(&ctx, 0x28u);
  kvo_VTQ_Hash_Cal_Start(&ctx);
  for (auto _ : s) kvo_VTQ_Hash_Cal_Update(&ctx, n, gData.data());
  Bytes(s);
}
void BM_Ossl_Sha256(benchmark::State& s) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (auto _ : s) EVP_DigestUpdate(ctx, gData.data(), static_cast<size_t>(s.range(0)));
  EVP_MD_CTX_free(ctx);
  Bytes(s);
}

// ---- CMAC ----

void BM_Cal_Cmac(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  const Cal_SymKeyType k = SymKey();
  Cal_InitServiceActivity(gBuf);
  Cal_MacGenerateStart(0, gBuf, &k);
  for (auto _ : s) Cal_MacGenerateUpdate(0, gBuf, gData.data(), n);
  Bytes(s);
}
void BM_Lib_Cmac(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  kvo_VTQ_Mac_Cal_Ctx_ut ctx;
  kvo_VTQ_Mac_Cal_Factory(&ctx, 0x1C01u);
  kvo_VTQ_Mac_Cal_SetupKey(&ctx, 16, kKey);
  kvo_VTQ_Mac_Cal_Start(&ctx, 0);
  for (auto _ : s) kvo_VTQ_Mac_Cal_Update(&ctx, n, gData.data());
  Bytes(s);
}
void BM_Ossl_Cmac(benchmark::State& s) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  // A writable array because OSSL_PARAM_construct_utf8_string takes a char pointer; it must
  // outlive EVP_MAC_init, since params only points to it. The size 0 makes OpenSSL take the
  // string's length itself.
  char cipher[] = "AES-128-CBC";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0), OSSL_PARAM_END};
  EVP_MAC_init(ctx, kKey, 16, params);
  for (auto _ : s) EVP_MAC_update(ctx, gData.data(), static_cast<size_t>(s.range(0)));
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  Bytes(s);
}

// ---- AES-128 CBC with padding ----

void BM_Cal_Cbc(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  const Cal_SymKeyType k = SymKey();
  Cal_InitServiceActivity(gBuf);
  Cal_SymEncryptStart(1, gBuf, &k, kIv, 16);
  for (auto _ : s) {
    // Set anew in each pass to the room offered, so that nothing the call may store in len carries
    // over to the next update.
    uint32 len = n + 16u;
    Cal_SymEncryptUpdate(1, gBuf, gData.data(), n, gOut.data(), &len);
    benchmark::DoNotOptimize(gOut.data());
  }
  Bytes(s);
}
void BM_Lib_Cbc(benchmark::State& s) {
  const auto n = static_cast<uint32>(s.range(0));
  kvo_VTQ_Nae_Cal_Ctx_ut ctx;
  kvo_VTQ_Nae_Cal_Factory(&ctx, 0x181u, nullptr);
  kvo_VTQ_Nae_Cal_SetupKey(&ctx, 16, kKey);
  kvo_VTQ_Nae_Cal_EncryptStart(&ctx, 16, kIv, 0);
  for (auto _ : s) {
    uint32 len = 0;
    kvo_VTQ_Nae_Cal_EncryptUpdate(&ctx, n, gData.data(), &len, gOut.data());
    benchmark::DoNotOptimize(gOut.data());
  }
  Bytes(s);
}
void BM_Ossl_Cbc(benchmark::State& s) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // OpenSSL pads by default, but only in the final call, which is not made here. Each update of
  // whole blocks writes as many bytes as it reads and chains on from the previous ciphertext.
  EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
  for (auto _ : s) {
    int len = 0;
    EVP_EncryptUpdate(ctx, gOut.data(), &len, gData.data(), static_cast<int>(s.range(0)));
    benchmark::DoNotOptimize(gOut.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  Bytes(s);
}

// The Arg is the bytes per update. 64 and 4096 are multiples of both the SHA-256 block (64) and
// the AES block (16), so no update ends inside a block.
BENCHMARK(BM_Cal_Sha256)->Arg(64)->Arg(4096);
BENCHMARK(BM_Lib_Sha256)->Arg(64)->Arg(4096);
BENCHMARK(BM_Ossl_Sha256)->Arg(64)->Arg(4096);
BENCHMARK(BM_Cal_Cmac)->Arg(64)->Arg(4096);
BENCHMARK(BM_Lib_Cmac)->Arg(64)->Arg(4096);
BENCHMARK(BM_Ossl_Cmac)->Arg(64)->Arg(4096);
BENCHMARK(BM_Cal_Cbc)->Arg(64)->Arg(4096);
BENCHMARK(BM_Lib_Cbc)->Arg(64)->Arg(4096);
BENCHMARK(BM_Ossl_Cbc)->Arg(64)->Arg(4096);

// ---- RSA-2048 PKCS #1 v1.5 SHA-256 signature ----

struct RsaKey {
  // The OpenSSL form of the key; raw holds the same n and d for Cal and the library, so all three
  // sign with one key.
  EVP_PKEY* pkey = nullptr;
  std::vector<uint8> raw;  // 0xA2 | Ln | Ld | n | d
  RsaKey() {
    pkey = EVP_RSA_gen(2048);
    // Passing a null BIGNUM makes OpenSSL allocate one, which is why n and d are freed below.
    BIGNUM* n = nullptr;
    BIGNUM* d = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_D, &d);
    std::vector<uint8> nb(256), db(256);
    // Pads with leading zeros to exactly 256 bytes, big-endian. A shorter d would otherwise
    // contradict the fixed length in the header.
    BN_bn2binpad(n, nb.data(), 256);
    BN_bn2binpad(d, db.data(), 256);
    BN_free(n);
    BN_free(d);
    // Both lengths are two bytes, high byte first: 0x01 0x00 is 256. With n and d appended, raw is
    // 5 + 256 + 256 = 517 bytes.
    raw = {0xA2, 0x01, 0x00, 0x01, 0x00};
    raw.insert(raw.end(), nb.begin(), nb.end());
    raw.insert(raw.end(), db.begin(), db.end());
  }
};
// The key is generated on the first call and then reused. Each signature benchmark calls this
// before its loop, which keeps key generation out of the timing.
RsaKey& Key() {
  static RsaKey k;
  return k;
}
// Passed as a finished digest, so no message hashing is measured; the 29 bytes not listed are
// zero.
const uint8 kDigest[32] = {0x11, 0x22, 0x33};

void BM_Cal_SignV15(benchmark::State& s) {
  static Cal_AlignType buf[CAL_SIGGENERATE_CONTEXT_BYTES / 4 + 1];
  Cal_AsymPrivateKeyType key{};
  key.length = static_cast<uint32>(Key().raw.size());
  std::memcpy(key.data, Key().raw.data(), Key().raw.size());
  double longest = 0;
  double calls = 0;
  uint8 sig[256];
  const uint8 one = 1;
  for (auto _ : s) {
    // The whole sequence runs in every iteration: context, start, updates until no further call is
    // wanted, finish.
    Cal_SignatureGenerateInitContext(5, buf, kDigest, 32);
    Cal_SignatureGenerateStart(5, buf, &key);
    unsigned n = 0;
    do {
      // Both clock reads lie inside the timed iteration, so they add to the signature time
      // reported, once per Update.
      const auto t0 = std::chrono::steady_clock::now();
      Cal_SignatureGenerateUpdate(5, buf, &one, 1);
      const auto t1 = std::chrono::steady_clock::now();
      // The maximum over all Update calls of all iterations, in microseconds; the init, start and
      // finish calls are not included.
      longest = std::max(longest, std::chrono::duration<double, std::micro>(t1 - t0).count());
      ++n;
    } while (Cal_ServiceCallAgain(buf));
    uint32 len = 256;
    if (Cal_SignatureGenerateFinish(5, buf, sig, &len) != CAL_E_OK) s.SkipWithError("sign");
    calls = n;
  }
  s.counters["updates"] = calls;
  s.counters["longest_us"] = longest;
}

void BM_Lib_SignV15(benchmark::State& s) {
  kvo_VTQ_PkC_Cal_PrivKey_ut key;
  kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(Key().raw.size()), Key().raw.data(), &key);
  static kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx;
  uint8 sig[256];
  for (auto _ : s) {
    kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &key, 0x08000028u, nullptr);
    // Repeats only while the result is AGAIN; any other result, an error too, ends the loop.
    while (kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx) == kvo_VTQ_RET_AGAIN) {
    }
    uint32 len = 256;
    kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, 32, kDigest, &len, sig);
    while (kvo_VTQ_Sig_Cal_GenerateRun(&ctx) == kvo_VTQ_RET_AGAIN) {
    }
    benchmark::DoNotOptimize(sig);
  }
}

void BM_Ossl_SignV15(benchmark::State& s) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(Key().pkey, nullptr);
  // Set up once, so the loop times EVP_PKEY_sign alone, while the Cal and library loops also
  // rebuild their context for each signature.
  EVP_PKEY_sign_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
  EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256());
  uint8 sig[256];
  for (auto _ : s) {
    // EVP_PKEY_sign reads len as the room in sig and overwrites it with the signature's length, so
    // it is reset each time.
    size_t len = sizeof sig;
    EVP_PKEY_sign(ctx, sig, &len, kDigest, 32);
    benchmark::DoNotOptimize(sig);
  }
  EVP_PKEY_CTX_free(ctx);
}

BENCHMARK(BM_Cal_SignV15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lib_SignV15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ossl_SignV15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
