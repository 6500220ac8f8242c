// Reference outputs for the hash DRBG oracle test (tests/system/oracle_vtq.py):
// libcrypto's HASH-DRBG under a TEST-RAND parent that hands out the given
// entropy and nonce. Arguments: digest name, entropy, nonce (hex), then
// operations: g<len hex> generates and prints len bytes, r<entropy hex>
// reseeds with that entropy. One line of hex on success, exit 1 on failure.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Unhex(const char* h) {
  std::vector<unsigned char> o(std::strlen(h) / 2);
  for (size_t i = 0; i < o.size(); i++) o[i] = static_cast<unsigned char>(std::strtoul(std::string(h + 2 * i, 2).c_str(), nullptr, 16));
  return o;
}

int Fail(const char* what) {
  std::fprintf(stderr, "%s failed\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Fail("arguments");
  std::vector<unsigned char> ent = Unhex(argv[2]);
  std::vector<unsigned char> nonce = Unhex(argv[3]);
  unsigned int strength = 1024;
  EVP_RAND* testRand = EVP_RAND_fetch(nullptr, "TEST-RAND", nullptr);
  EVP_RAND_CTX* parent = EVP_RAND_CTX_new(testRand, nullptr);
  OSSL_PARAM p[] = {OSSL_PARAM_construct_uint(OSSL_RAND_PARAM_STRENGTH, &strength),
                    OSSL_PARAM_construct_octet_string(OSSL_RAND_PARAM_TEST_ENTROPY, ent.data(), ent.size()),
                    OSSL_PARAM_construct_octet_string(OSSL_RAND_PARAM_TEST_NONCE, nonce.data(), nonce.size()),
                    OSSL_PARAM_construct_end()};
  if (EVP_RAND_CTX_set_params(parent, p) != 1 || EVP_RAND_instantiate(parent, strength, 0, nullptr, 0, nullptr) != 1) {
    return Fail("parent");
  }
  EVP_RAND* hashDrbg = EVP_RAND_fetch(nullptr, "HASH-DRBG", nullptr);
  EVP_RAND_CTX* drbg = EVP_RAND_CTX_new(hashDrbg, parent);
  OSSL_PARAM q[] = {OSSL_PARAM_construct_utf8_string(OSSL_DRBG_PARAM_DIGEST, argv[1], 0), OSSL_PARAM_construct_end()};
  if (EVP_RAND_CTX_set_params(drbg, q) != 1) return Fail("digest");
  // An empty personalisation string: a null one would add a default string.
  static const unsigned char empty[1] = {0};
  if (EVP_RAND_instantiate(drbg, 0, 0, empty, 0, nullptr) != 1) return Fail("instantiate");
  std::vector<unsigned char> out;
  for (int i = 4; i < argc; i++) {
    if (argv[i][0] == 'g') {
      out.resize(std::strtoul(argv[i] + 1, nullptr, 16));
      if (!out.empty() && EVP_RAND_generate(drbg, out.data(), out.size(), 0, 0, nullptr, 0) != 1) {
        return Fail("generate");
      }
      for (unsigned char b : out) std::printf("%02x", b);
    } else if (argv[i][0] == 'r') {
      ent = Unhex(argv[i] + 1);
      OSSL_PARAM r[] = {OSSL_PARAM_construct_octet_string(OSSL_RAND_PARAM_TEST_ENTROPY, ent.data(), ent.size()),
                        OSSL_PARAM_construct_end()};
      // no entropy passed to the reseed itself: it draws the parent's
      if (EVP_RAND_CTX_set_params(parent, r) != 1 || EVP_RAND_reseed(drbg, 0, nullptr, 0, nullptr, 0) != 1) {
        return Fail("reseed");
      }
    } else {
      return Fail("operation");
    }
  }
  std::printf("\n");
  EVP_RAND_CTX_free(drbg);
  EVP_RAND_free(hashDrbg);
  EVP_RAND_CTX_free(parent);
  EVP_RAND_free(testRand);
  return 0;
}
