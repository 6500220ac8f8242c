// RSA-2048 SHA-256 signatures: a whole PKCS #1 v1.5 and PSS generation and
// verification (Prepare to the last Run, the key prepared once) beside the
// bare RSASP1 / RSAVP1 of the same key (the encodings' share) and beside
// libcrypto's EVP_PKEY_sign / EVP_PKEY_verify of the same digest and key.
// Parsing a certificate with a 2048-bit key beside a copy of its bytes.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "kvo_VTQ.h"

namespace {

using Bytes = std::vector<uint8>;
using Limbs = std::vector<kvo_VTQ_PkC_Mpi_Limb_t>;

// Calls f until it returns something other than kvo_VTQ_RET_AGAIN. Any other code, an error
// included, ends the loop and is dropped, so a caller that needs the outcome asks for it
// separately, as VtqVerify does.
template <typename F>
void Steps(F f) {
  while (f() == kvo_VTQ_RET_AGAIN) {
  }
}

// Packs a raw key as type, modulus length and exponent length (16 bits each, high byte first),
// then both values. With a 256-byte n and the 3-byte e the public key starts A1 01 00 00 03 and is
// 264 bytes long.
Bytes Raw(uint8 type, const Bytes& n, const Bytes& x) {
  Bytes r{type, static_cast<uint8>(n.size() >> 8), static_cast<uint8>(n.size()), static_cast<uint8>(x.size() >> 8),
          static_cast<uint8>(x.size())};
  r.insert(r.end(), n.begin(), n.end());
  r.insert(r.end(), x.begin(), x.end());
  return r;
}

struct Key {
  EVP_PKEY* pkey = nullptr;
  // e is written down, not read back from pkey: 65537 is the default exponent of libcrypto's RSA
  // key generation, and rawPub matches pkey only while that holds.
  Bytes n = Bytes(256), d = Bytes(256), e{0x01, 0x00, 0x01}, rawPriv, rawPub;
  // Stands in for a finished SHA-256 digest; no message is hashed in any of the signature
  // benchmarks.
  Bytes digest = Bytes(32, 0xA5);
  kvo_VTQ_PkC_Cal_PrivKey_ut priv{};
  kvo_VTQ_PkC_Cal_PubKey_ut pub{};
  kvo_VTQ_Drbg_Cal_Ctx_ut drbg{};
  Key() {
    pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &bn);
    BN_bn2binpad(bn, n.data(), 256);
    BN_free(bn);
    // Must be null again: libcrypto allocates a BIGNUM only for a null pointer and would otherwise
    // write into the one just freed.
    bn = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_D, &bn);
    // d can be shorter than 256 bytes. The padded form puts zeros in front, so a 255-byte d
    // becomes 00 followed by its bytes and stays right-aligned.
    BN_bn2binpad(bn, d.data(), 256);
    BN_free(bn);
    rawPriv = Raw(0xA2, n, d);
    rawPub = Raw(0xA1, n, e);
    kvo_VTQ_PkC_Cal_PrivKeyFromRawKey(static_cast<uint32>(rawPriv.size()), rawPriv.data(), &priv);
    kvo_VTQ_PkC_Cal_PubKeyFromRawKey(static_cast<uint32>(rawPub.size()), rawPub.data(), &pub);
    kvo_VTQ_Drbg_Cal_Factory(&drbg, 0x28028u);
    const Bytes ent(32, 0x11);
    Steps([&] { return kvo_VTQ_Drbg_Cal_Instantiate(&drbg, 32, ent.data(), 0, nullptr); });
  }
};

// The key is made on the first call and then shared. Callers fetch it before their timed loop, so
// key generation is not measured and both libraries work on the same modulus.
Key& TheKey() {
  static Key k;
  return k;
}

// Makes one untimed signature as input for the verifications and the certificate. Run receives
// only the context, so len and sig have to stay alive until Steps returns.
Bytes Sign(kvo_VTQ_Cal_Id_t id) {
  Key& k = TheKey();
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx;
  kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &k.priv, id, &k.drbg);
  Steps([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); });
  Bytes sig(256);
  uint32 len = 256;
  kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, 32, k.digest.data(), &len, sig.data());
  Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); });
  return sig;
}

void VtqSign(benchmark::State& s, kvo_VTQ_Cal_Id_t id) {
  Key& k = TheKey();
  kvo_VTQ_Sig_Cal_GenerateCtx_ut ctx;
  // The key is prepared once, ahead of the loop; an iteration pays only for GeneratePrepare and
  // its Run steps.
  kvo_VTQ_Sig_Cal_GenerateFactoryPrepare(&ctx, &k.priv, id, &k.drbg);
  Steps([&] { return kvo_VTQ_Sig_Cal_GenerateFactoryRun(&ctx); });
  Bytes sig(256);
  for (auto _ : s) {
    // Passed by address, so it is set back to the buffer size for each signature and does not
    // depend on what the last call left in it.
    uint32 len = 256;
    kvo_VTQ_Sig_Cal_GeneratePrepare(&ctx, 32, k.digest.data(), &len, sig.data());
    Steps([&] { return kvo_VTQ_Sig_Cal_GenerateRun(&ctx); });
    benchmark::DoNotOptimize(sig.data());
  }
}

void VtqVerify(benchmark::State& s, kvo_VTQ_Cal_Id_t id) {
  Key& k = TheKey();
  const Bytes sig = Sign(id);
  kvo_VTQ_Sig_Cal_VerifyCtx_ut ctx;
  kvo_VTQ_Sig_Cal_VerifyFactoryPrepare(&ctx, &k.pub, id);
  Steps([&] { return kvo_VTQ_Sig_Cal_VerifyFactoryRun(&ctx); });
  for (auto _ : s) {
    kvo_VTQ_Sig_Cal_VerifyPrepare(&ctx, 32, k.digest.data(), 256, sig.data());
    Steps([&] { return kvo_VTQ_Sig_Cal_VerifyRun(&ctx); });
    // Steps drops the return code, so the verdict is fetched here. The query is part of the
    // measured time, and a bad signature marks the benchmark as failed.
    if (kvo_VTQ_Sig_Cal_VerifyGetResult(&ctx) != TRUE) s.SkipWithError("signature not valid");
  }
}

// The id selects the encoding: 0x08000028 for v1.5, 0x10000028 for PSS. OsslVerify,
// BM_Vtq_BareRsaVp1 and Certificate repeat these literals and must change with them.
void BM_Vtq_SignV15Sha256(benchmark::State& s) { VtqSign(s, 0x08000028u); }
void BM_Vtq_SignPssSha256(benchmark::State& s) { VtqSign(s, 0x10000028u); }
void BM_Vtq_VerifyV15Sha256(benchmark::State& s) { VtqVerify(s, 0x08000028u); }
void BM_Vtq_VerifyPssSha256(benchmark::State& s) { VtqVerify(s, 0x10000028u); }

// The bare primitives on the same key, the key prepared once.
void BM_Vtq_BareRsaSp1(benchmark::State& s) {
  Key& k = TheKey();
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), x(65);
  kvo_VTQ_PkC_Rsa_Sp1Ctx_st ctx;
  // work is handed over only here, so it has to live as long as ctx. The limb count of x must
  // match the 65 given to kvo_VTQ_PkC_Mpi_FromOS below.
  kvo_VTQ_PkC_Rsa_Sp1InitPrepare(&ctx, work.data(), &k.priv.rsa_u);
  Steps([&] { return kvo_VTQ_PkC_Rsa_Sp1InitRun(&ctx); });
  // 00 01 FF..FF is 2^2033 - 1, below any 2048-bit modulus (at least 2^2047), so the input is in
  // range for whatever key was generated.
  Bytes m(256, 0xFF);
  m[0] = 0x00;
  m[1] = 0x01;
  for (auto _ : s) {
    // x is both input and output, so the input is loaded afresh each time; the conversion counts
    // towards the measured time.
    kvo_VTQ_PkC_Mpi_FromOS(65, 256, m.data(), x.data());
    kvo_VTQ_PkC_Rsa_Sp1DoPrepare(&ctx, x.data(), x.data());
    Steps([&] { return kvo_VTQ_PkC_Rsa_Sp1DoRun(&ctx, x.data(), x.data()); });
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_Vtq_BareRsaVp1(benchmark::State& s) {
  Key& k = TheKey();
  // A real signature is a number below n, which makes it a valid input for the public operation.
  const Bytes sig = Sign(0x08000028u);
  Limbs work(kvo_VTQ_PKC_GIGAEXP_TMPBUF_LIMBS), x(65);
  kvo_VTQ_PkC_Rsa_Vp1Ctx_st ctx;
  kvo_VTQ_PkC_Rsa_Vp1InitPrepare(&ctx, work.data(), &k.pub.rsa_u);
  Steps([&] { return kvo_VTQ_PkC_Rsa_Vp1InitRun(&ctx); });
  for (auto _ : s) {
    kvo_VTQ_PkC_Mpi_FromOS(65, 256, sig.data(), x.data());
    kvo_VTQ_PkC_Rsa_Vp1DoPrepare(&ctx, x.data(), x.data());
    Steps([&] { return kvo_VTQ_PkC_Rsa_Vp1DoRun(&ctx, x.data(), x.data()); });
    benchmark::DoNotOptimize(x.data());
  }
}

// The caller frees the context. The sign or verify init has to come first, because the padding and
// digest settings need an operation to apply to.
EVP_PKEY_CTX* OsslCtx(bool sign, bool pss) {
  Key& k = TheKey();
  EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(k.pkey, nullptr);
  if (sign) {
    EVP_PKEY_sign_init(c);
  } else {
    EVP_PKEY_verify_init(c);
  }
  EVP_PKEY_CTX_set_rsa_padding(c, pss ? RSA_PKCS1_PSS_PADDING : RSA_PKCS1_PADDING);
  EVP_PKEY_CTX_set_signature_md(c, EVP_sha256());
  // Fixes the salt at the digest's 32 bytes and is accepted only once PSS padding is set. On
  // verification a signature with another salt length is refused.
  if (pss) EVP_PKEY_CTX_set_rsa_pss_saltlen(c, RSA_PSS_SALTLEN_DIGEST);
  return c;
}

void OsslSign(benchmark::State& s, bool pss) {
  Key& k = TheKey();
  EVP_PKEY_CTX* c = OsslCtx(true, pss);
  Bytes sig(256);
  for (auto _ : s) {
    // In and out: the buffer size going in, the signature length coming back.
    size_t len = sig.size();
    EVP_PKEY_sign(c, sig.data(), &len, k.digest.data(), k.digest.size());
    benchmark::DoNotOptimize(sig.data());
  }
  EVP_PKEY_CTX_free(c);
}

void OsslVerify(benchmark::State& s, bool pss) {
  Key& k = TheKey();
  // Signed by the kvo_VTQ code and checked by libcrypto, so this loop also shows that both agree
  // on encoding and salt length.
  const Bytes sig = Sign(pss ? 0x10000028u : 0x08000028u);
  EVP_PKEY_CTX* c = OsslCtx(false, pss);
  for (auto _ : s) {
    // Only 1 means valid; 0 is a mismatch and negative values are errors, so both are caught.
    if (EVP_PKEY_verify(c, sig.data(), sig.size(), k.digest.data(), k.digest.size()) != 1) {
      s.SkipWithError("libcrypto refused the signature");
    }
  }
  EVP_PKEY_CTX_free(c);
}

void BM_Ossl_SignV15Sha256(benchmark::State& s) { OsslSign(s, false); }
void BM_Ossl_SignPssSha256(benchmark::State& s) { OsslSign(s, true); }
void BM_Ossl_VerifyV15Sha256(benchmark::State& s) { OsslVerify(s, false); }
void BM_Ossl_VerifyPssSha256(benchmark::State& s) { OsslVerify(s, true); }

// ---- certificates ----

Bytes Tlv(uint32 tag, const Bytes& v) {
  Bytes out;
  if (tag > 0xFFu) out.push_back(static_cast<uint8>(tag >> 8));
  out.push_back(static_cast<uint8>(tag));
  // Shortest length form that fits: 13 gives 0D, 200 gives 81 C8, 256 gives 82 01 00. Values must
  // stay below 65536 bytes.
  if (v.size() < 0x80u) {
    out.push_back(static_cast<uint8>(v.size()));
  } else if (v.size() < 0x100u) {
    out.insert(out.end(), {0x81u, static_cast<uint8>(v.size())});
  } else {
    out.insert(out.end(), {0x82u, static_cast<uint8>(v.size() >> 8), static_cast<uint8>(v.size())});
  }
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes& Certificate() {
  static const Bytes cert = [] {
    Key& k = TheKey();
    // Built from the inside out, since each length precedes its value. The key object holds 12 +
    // 260 + 5 = 277 bytes, so it starts 7F 49 82 01 15.
    const Bytes body = Tlv(
        0x7F4E,
        Cat({Tlv(0x5F29, {0}), Tlv(0x42, Bytes(11, 'C')),
             Tlv(0x7F49, Cat({Tlv(0x06, {0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02, 0x01, 0x02}), Tlv(0x81, k.n),
                              Tlv(0x82, k.e)})),
             Tlv(0x5F20, Bytes(13, 'H')), Tlv(0x7F4C, Cat({Tlv(0x06, {0x04, 0x00, 0x7F}), Tlv(0x53, {0xE3})})),
             Tlv(0x5F25, {2, 0, 0, 1, 3, 1}), Tlv(0x5F24, {2, 3, 0, 1, 3, 1})}));
    // The signature covers the fixed digest, not this body: it gives the field its real 256 bytes
    // for parsing, and nothing here verifies it.
    return Tlv(0x7F21, Cat({body, Tlv(0x5F37, Sign(0x08000028u))}));
  }();
  return cert;
}

void BM_Vtq_CvcParse2048(benchmark::State& s) {
  const Bytes& cert = Certificate();
  for (auto _ : s) {
    kvo_VTQ_PkC_CvcProfile1_Ctx_st ctx;
    kvo_VTQ_PkC_CvcProfile1_TbsInfo_st tbs;
    kvo_VTQ_PkC_CvcProfile1_CertInfo_st info;
    kvo_VTQ_PkC_Cal_PubKey_ut key;
    kvo_VTQ_Ret_t r = kvo_VTQ_PkC_CvcProfile1_Init(&ctx, static_cast<uint32>(cert.size()), cert.data(), &tbs);
    // Each step runs only if the one before succeeded; Init comes first because both decoders work
    // from the context it fills.
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_CvcProfile1_DecodeCertInfo(&ctx, &info);
    if (r == kvo_VTQ_RET_OK) r = kvo_VTQ_PkC_CvcProfile1_DecodePubKey(&ctx, kvo_VTQ_PkC_Cal_KEYTYPE_RSA_PUB, &key);
    if (r != kvo_VTQ_RET_OK) s.SkipWithError("certificate refused");
    benchmark::DoNotOptimize(&key);
    benchmark::DoNotOptimize(&info);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * cert.size()));
}

void BM_CopyCert2048(benchmark::State& s) {
  const Bytes& cert = Certificate();
  Bytes copy(cert.size());
  for (auto _ : s) {
    std::memcpy(copy.data(), cert.data(), cert.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the copied bytes count as observed, so the compiler cannot drop the repeated memcpy.
    benchmark::ClobberMemory();
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * cert.size()));
}

}  // namespace

BENCHMARK(BM_Vtq_SignV15Sha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vtq_SignPssSha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vtq_BareRsaSp1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ossl_SignV15Sha256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ossl_SignPssSha256)->Unit(benchmark::kMillisecond);
// Microseconds here: the exponent 65537 needs 16 squarings and one multiplication, far less work
// than the private exponent.
BENCHMARK(BM_Vtq_VerifyV15Sha256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vtq_VerifyPssSha256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vtq_BareRsaVp1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ossl_VerifyV15Sha256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ossl_VerifyPssSha256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Vtq_CvcParse2048);
BENCHMARK(BM_CopyCert2048);

BENCHMARK_MAIN();
