// Ed25519: one signature and one verification through the signature family
// (Prepare to the last Run, the key prepared once) beside libcrypto's
// EVP_DigestSign / EVP_DigestVerify and libsodium's crypto_sign_detached /
// crypto_sign_verify_detached on the same key and message. Counters: the Run
// calls of one operation and the longest single Run call.
#include <openssl/evp.h>
#include <sodium.h>

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;
// The same id goes to the signing and the verifying factory.
constexpr kvo_VTQ_Cal_Id_t kEdId = 0x28000038u;

// Holds one key pair in the form each of the three libraries takes, all derived from one seed,
// with a message and its reference signature. The constructor's order matters: the public key must
// exist before the raw encodings and the libcrypto key are made from it.
struct Key {
  Bytes seed = Bytes(32), pub = Bytes(32), msg = Bytes(64, 0x5A), sig = Bytes(64);
  Bytes rawPriv, rawPub;
  unsigned char skSodium[crypto_sign_SECRETKEYBYTES];
  EVP_PKEY* pkey = nullptr;
  EVP_PKEY* ppub = nullptr;
  kvo_VTQ_PkC_Cal_PrivKey_ut priv{};
  kvo_VTQ_PkC_Cal_PubKey_ut pubKey{};
  Key() {
    // sodium_init returns 1 when it has already run, so only a negative value is a failure.
    if (sodium_init() < 0) std::abort();
    // Gives 3, 20, 37 and so on, wrapping at 256: i = 15 makes 258, stored as 2. The key is thus
    // the same in each run.
    for (size_t i = 0; i < 32; i++) seed[i] = static_cast<uint8>(17u * i + 3u);
    crypto_sign_seed_keypair(pub.data(), skSodium, seed.data());
    // Four header bytes ending in the seed's length, the 32 seed bytes, then 0 and 32 before the
    // 32 public key bytes: 70 bytes in all. The public form below has one header and one key, 36
    // bytes.
    rawPriv = {0xA7u, 0u, 0u, 32u};
    rawPriv.insert(rawPriv.end(), seed.begin(), seed.end());
    rawPriv.push_back(0u);
    rawPriv.push_back(32u);
    rawPriv.insert(rawPriv.end(), pub.begin(), pub.end());
    rawPub = {0xA6u, 0u, 0u, 32u};
    rawPub.insert(rawPub.end(), pub.begin(), pub.end());
    kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(rawPriv.size()), rawPriv.data(), &priv);
    kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(rawPub.size()), rawPub.data(), &pubKey);
    pkey = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), 32);
    ppub = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pub.data(), 32);
    // Ed25519 is deterministic: the same key and message give the same 64 bytes in any correct
    // implementation. That is why the other signers can be compared with this signature.
    crypto_sign_detached(sig.data(), nullptr, msg.data(), msg.size(), skSodium);
  }
};

// Built on the first call. Each benchmark calls it before its loop, so key generation is not
// timed.
Key& K() {
  static Key k;
  return k;
}

// Runs f until it stops asking for more; the calls and the longest call.
template <typename F>
void Timed(F f, double* calls, double* longestNs) {
  // The step runs at least once; two AGAIN results followed by OK count as three calls. Any other
  // final status aborts the program. Both outputs accumulate over several uses until the caller
  // resets them.
  kvo_VTQ_Ret_t r;
  do {
    const auto t0 = std::chrono::steady_clock::now();
    r = f();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    if (ns > *longestNs) *longestNs = ns;
    *calls += 1.0;
  } while (r == kvo_VTQ_RET_AGAIN);
  if (r != kvo_VTQ_RET_OK) std::abort();
}

void VtqSign(benchmark::State& state) {
  Key& k = K();
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx;
  double calls = 0.0, longest = 0.0, ops = 0.0;
  kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &k.priv, kEdId, nullptr);
  Timed([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); }, &calls, &longest);
  // Drops what the factory's runs added, so the counters describe signing alone.
  calls = 0.0;
  longest = 0.0;
  Bytes sig(64);
  for (auto _ : state) {
    // Passed by address together with the buffer, so it is set to the full 64 bytes again for each
    // signature.
    uint32 len = 64u;
    kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, static_cast<uint32>(k.msg.size()), k.msg.data(), &len, sig.data());
    Timed([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); }, &calls, &longest);
    ops += 1.0;
  }
  // Compares the signature left by the last iteration.
  if (sig != k.sig) state.SkipWithError("signature differs from libsodium's");
  // The average number of Run calls per signature, whereas the next counter is the longest single
  // call over all iterations, converted from nanoseconds to microseconds.
  state.counters["runs"] = calls / ops;
  state.counters["longest_run_us"] = longest / 1000.0;
}

void VtqVerify(benchmark::State& state) {
  Key& k = K();
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx;
  double calls = 0.0, longest = 0.0, ops = 0.0;
  kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ctx, &k.pubKey, kEdId);
  Timed([&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&ctx); }, &calls, &longest);
  calls = 0.0;
  longest = 0.0;
  for (auto _ : state) {
    kvo_VTQ_Sig_Cal_VerifyPrepare(&ctx, static_cast<uint32>(k.msg.size()), k.msg.data(), 64u, k.sig.data());
    Timed([&] { return kvo_VTQ_Sig_Cal_VerifyRun(&ctx); }, &calls, &longest);
    ops += 1.0;
  }
  // The verdict is read from the context, separately from the status of Run, which Timed has
  // already required to be OK. It belongs to the last iteration.
  if (kvo_VTQ_Sig_Cal_VerifyGetResult(&ctx) != TRUE) state.SkipWithError("not verified");
  state.counters["runs"] = calls / ops;
  state.counters["longest_run_us"] = longest / 1000.0;
}

void LibcryptoSign(benchmark::State& state) {
  Key& k = K();
  Bytes sig(64);
  for (auto _ : state) {
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    size_t len = sig.size();
    // The digest stays null because Ed25519 does its own hashing and takes the whole message in
    // one call. The context is created and freed per operation, so both are in the measured time.
    EVP_DigestSignInit(c, nullptr, nullptr, nullptr, k.pkey);
    EVP_DigestSign(c, sig.data(), &len, k.msg.data(), k.msg.size());
    EVP_MD_CTX_free(c);
  }
  if (sig != k.sig) state.SkipWithError("libcrypto's signature differs");
}

void LibcryptoVerify(benchmark::State& state) {
  Key& k = K();
  int ok = 0;
  for (auto _ : state) {
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(c, nullptr, nullptr, nullptr, k.ppub);
    // Returns 1 only for a valid signature; 0 and negative values both count as not verified
    // below.
    ok = EVP_DigestVerify(c, k.sig.data(), k.sig.size(), k.msg.data(), k.msg.size());
    EVP_MD_CTX_free(c);
  }
  if (ok != 1) state.SkipWithError("not verified");
}

void SodiumSign(benchmark::State& state) {
  Key& k = K();
  Bytes sig(64);
  for (auto _ : state) {
    // The length pointer may be null, as the signature is always 64 bytes. There is no comparison
    // afterwards, since the reference came from this same function.
    crypto_sign_detached(sig.data(), nullptr, k.msg.data(), k.msg.size(), k.skSodium);
    benchmark::DoNotOptimize(sig.data());
  }
}

void SodiumVerify(benchmark::State& state) {
  Key& k = K();
  int ok = -1;
  for (auto _ : state) {
    // Returns 0 for a valid signature, the reverse of libcrypto's convention, so ok starts at -1.
    ok = crypto_sign_verify_detached(k.sig.data(), k.msg.data(), k.msg.size(), k.pub.data());
    benchmark::DoNotOptimize(ok);
  }
  if (ok != 0) state.SkipWithError("not verified");
}

}  // namespace

BENCHMARK(VtqSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibcryptoSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(SodiumSign)->Unit(benchmark::kMicrosecond);
BENCHMARK(VtqVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibcryptoVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK(SodiumVerify)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
