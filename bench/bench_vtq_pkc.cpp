// RSA-2048 private (InitPrepare to the last DoRun) and public (e = 65537)
// operations, each beside libcrypto's raw RSA with the same key; hash DRBG
// SHA-256 output beside libcrypto's HASH-DRBG producing the same amount.
// Counters: Run calls per operation and the longest single Run call.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "kvo_VTQ.h"

namespace {

using Limbs = std::vector<kvo_VTQ_PkC_Mpi_Limb_t>;
using Clock = std::chrono::steady_clock;

// One RSA key in two forms: libcrypto's own object, and n, d and e as big-endian bytes for the
// library. The bytes 01 00 01 of e are 65537. The key is generated anew in each run of the
// program.
struct Key {
  EVP_PKEY* pkey = nullptr;
  std::vector<uint8> n, d, e{0x01, 0x00, 0x01}, m;
  Key() {
    pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    BIGNUM* bn = nullptr;
    n.resize(256);
    d.resize(256);
    // Allocates a BIGNUM when the pointer is null, so bn is freed and set back to null before the
    // second call.
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &bn);
    BN_bn2binpad(bn, n.data(), 256);
    BN_free(bn);
    bn = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_D, &bn);
    // Pads with leading zeros to 256 bytes, so a d that happens to be shorter still fills the
    // buffer correctly.
    BN_bn2binpad(bn, d.data(), 256);
    BN_free(bn);
    m.assign(256, 0x5C);
    // A 2048-bit n has its top bit set, so its first byte is at least 0x80 and a first byte of
    // 0x01 keeps m smaller. Raw RSA needs an input below the modulus.
    m[0] = 0x01;  // below n
  }
};

// Both sides use this one key. The benchmarks call it before their loops, so key generation is not
// timed.
Key& TheKey() {
  static Key k;
  return k;
}

// One exponentiation from InitPrepare to the last DoRun on the given exponent.
void Run(benchmark::State& s, const std::vector<uint8>& exp) {
  Key& k = TheKey();
  // m and out have 65 limbs, the count also passed to the conversion below, which is done once and
  // is not timed.
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), m(65), out(65);
  kvo_VTQ_PkC_Mpi_FromOS(65, 256, k.m.data(), m.data());
  double calls = 0, longest = 0;
  for (auto _ : s) {
    // A new context for each pass, so the preparation for the modulus is repeated and counts as
    // part of the operation.
    kvo_VTQ_PkC_GigaEXPv1101_Ctx_st ctx;
    unsigned c = 0;
    double worst = 0;
    // Wraps each InitRun and PowRun call, adding to the call count and keeping the longest time of
    // this pass. It hands the status on, so the loops below can repeat while it is AGAIN.
    auto timed = [&](auto f) {
      const auto t0 = Clock::now();
      const kvo_VTQ_Ret_t r = f();
      worst = std::max(worst, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
      c++;
      return r;
    };
    kvo_VTQ_PkC_GigaEXPv1101_InitPrepare(&ctx, work.data(), 256, k.n.data());
    while (timed([&] { return kvo_VTQ_PkC_GigaEXPv1101_InitRun(&ctx); }) == kvo_VTQ_RET_AGAIN) {
    }
    // The exponent's length decides the work: 256 bytes for d, 3 for e. PowRun must get the same
    // exponent and buffers as this call.
    kvo_VTQ_PkC_GigaEXPv1101_PowPrepare(&ctx, static_cast<uint32>(exp.size()), exp.data(), m.data(), out.data());
    while (timed([&] {
             return kvo_VTQ_PkC_GigaEXPv1101_PowRun(&ctx, static_cast<uint32>(exp.size()), exp.data(), m.data(),
                                                    out.data());
           }) == kvo_VTQ_RET_AGAIN) {
    }
    benchmark::DoNotOptimize(out.data());
    // Overwritten each time, so it reports the calls of the last exponentiation, while longest is
    // the maximum over all passes.
    calls = c;
    longest = std::max(longest, worst);
  }
  s.counters["runCalls"] = calls;
  s.counters["longestRunNs"] = longest;
}

void BM_Vtq_Rsa2048Private(benchmark::State& s) { Run(s, TheKey().d); }
void BM_Vtq_Rsa2048Public(benchmark::State& s) { Run(s, TheKey().e); }

void BM_Ossl_Rsa2048Private(benchmark::State& s) {
  Key& k = TheKey();
  std::vector<uint8> out(256);
  EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(k.pkey, nullptr);
  EVP_PKEY_decrypt_init(c);
  // Without padding, decryption is the bare m^d mod n on 256 bytes, the same calculation as Run
  // with d. It must be set after the init call.
  EVP_PKEY_CTX_set_rsa_padding(c, RSA_NO_PADDING);
  for (auto _ : s) {
    // Holds the buffer size going in and the result's length coming out, so it is reset for each
    // call.
    size_t len = out.size();
    EVP_PKEY_decrypt(c, out.data(), &len, k.m.data(), k.m.size());
    benchmark::DoNotOptimize(out.data());
  }
  EVP_PKEY_CTX_free(c);
}

void BM_Ossl_Rsa2048Public(benchmark::State& s) {
  Key& k = TheKey();
  std::vector<uint8> out(256);
  EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(k.pkey, nullptr);
  // Recovery without padding is the bare m^e mod n, treating m as a signature, and so matches Run
  // with e.
  EVP_PKEY_verify_recover_init(c);
  EVP_PKEY_CTX_set_rsa_padding(c, RSA_NO_PADDING);
  for (auto _ : s) {
    size_t len = out.size();
    EVP_PKEY_verify_recover(c, out.data(), &len, k.m.data(), k.m.size());
    benchmark::DoNotOptimize(out.data());
  }
  EVP_PKEY_CTX_free(c);
}

// Equals 128 SHA-256 outputs of 32 bytes; both generators produce this amount per iteration.
constexpr uint32 kDrbgBytes = 4096;

void BM_Vtq_HashDrbgSha256(benchmark::State& s) {
  kvo_VTQ_Drbg_Cal_Ctx_ut d;
  kvo_VTQ_Drbg_Cal_Factory(&d, 0x28028u);
  const std::vector<uint8> ent(32, 0x11), nonce(16, 0x22);
  // Instantiation is repeated with the same input until it stops returning AGAIN, and happens
  // before the loop. Entropy and nonce are constants, so nothing random enters here.
  while (kvo_VTQ_Drbg_Cal_Instantiate(&d, 32, ent.data(), 16, nonce.data()) == kvo_VTQ_RET_AGAIN) {
  }
  std::vector<uint8> out(kDrbgBytes);
  for (auto _ : s) {
    // One output may take several calls; they all count towards the same 4096 bytes.
    while (kvo_VTQ_Drbg_Cal_Generate(&d, kDrbgBytes, out.data()) == kvo_VTQ_RET_AGAIN) {
    }
    benchmark::DoNotOptimize(out.data());
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * kDrbgBytes);
}

void BM_Ossl_HashDrbgSha256(benchmark::State& s) {
  EVP_RAND* r = EVP_RAND_fetch(nullptr, "HASH-DRBG", nullptr);
  EVP_RAND_CTX* c = EVP_RAND_CTX_new(r, nullptr);
  char digest[] = "SHA256";
  OSSL_PARAM p[] = {OSSL_PARAM_construct_utf8_string(OSSL_DRBG_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
  // The digest must be set before instantiation, as a hash DRBG has no default one.
  EVP_RAND_CTX_set_params(c, p);
  // The context was made without a parent, so it draws its own seed here, outside the timed loop.
  // No extra strength, prediction resistance or personalization string is asked for.
  EVP_RAND_instantiate(c, 0, 0, nullptr, 0, nullptr);
  std::vector<uint8> out(kDrbgBytes);
  for (auto _ : s) {
    EVP_RAND_generate(c, out.data(), out.size(), 0, 0, nullptr, 0);
    benchmark::DoNotOptimize(out.data());
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * kDrbgBytes);
  EVP_RAND_CTX_free(c);
  EVP_RAND_free(r);
}

}  // namespace

BENCHMARK(BM_Vtq_Rsa2048Private)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ossl_Rsa2048Private)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vtq_Rsa2048Public)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ossl_Rsa2048Public)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vtq_HashDrbgSha256);
BENCHMARK(BM_Ossl_HashDrbgSha256);

BENCHMARK_MAIN();
