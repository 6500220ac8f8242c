"""The primitive crypto library (through vtq_cli) against independent code:
the vector files of python3-cryptography-vectors (AES CAVP ECB and CBC,
SHA ShortMsg/LongMsg, RIPEMD-160, SP 800-38B CMAC), Python's hashlib,
python3-cryptography's ciphers and paddings, and the openssl tool."""

import hashlib
import math
import os
import random
import subprocess
import tempfile
import unittest

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from protect_cli import LineCli, hexstr

VECTORS = "/usr/lib/python3/dist-packages/cryptography_vectors"

HASHES = {0x18: "ripemd160", 0x08: "sha1", 0x28: "sha256", 0x38: "sha512"}


def records(path):
    """The records of a CAVP-style file: (section, {KEY: value}) in order;
    a blank line ends a record, a [SECTION] line names the following ones."""
    section, rec, out = None, {}, []
    with open(path) as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                continue
            if not line:
                if rec:
                    out.append((section, rec))
                rec = {}
                continue
            key, _, value = line.partition("=")
            rec[key.strip()] = value.strip()
    if rec:
        out.append((section, rec))
    return out


class VtqCli(LineCli):
    def __init__(self):
        super().__init__("vtq_cli")

    def call(self, *words):
        """(result code, bytes) of one command."""
        ret, data = self.answer(*words).split()
        return int(ret, 16), (b"" if data == "-" else bytes.fromhex(data))


def mode_id(mode, key_len, pad):
    return {"ECB": 0x40, "CBC": 0x80}[mode] | pad | (0x1 if key_len == 16 else 0x3)


class VtqOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = VtqCli()

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    # ---- AES ----

    def test_aes_cavp_files_both_directions(self):
        checked = 0
        for mode in ("ECB", "CBC"):
            for kind in ("GFSbox", "KeySbox", "VarKey", "VarTxt", "MMT"):
                for bits in (128, 256):
                    path = os.path.join(VECTORS, "ciphers/AES", mode, f"{mode}{kind}{bits}.rsp")
                    recs = records(path)
                    self.assertTrue(recs, path)
                    for _, r in recs:
                        key, pt, ct = r["KEY"], r["PLAINTEXT"], r["CIPHERTEXT"]
                        iv = r.get("IV", "-")
                        ident = mode_id(mode, len(key) // 2, 0x000)
                        self.assertEqual(self.cli.call("enc", ident, key, iv, pt), (0, bytes.fromhex(ct)),
                                         f"{path} {r['COUNT']} encrypt")
                        self.assertEqual(self.cli.call("dec", ident, key, iv, ct), (0, bytes.fromhex(pt)),
                                         f"{path} {r['COUNT']} decrypt")
                        checked += 1
        self.assertGreater(checked, 1000)

    # ---- hashes ----

    def test_hash_vector_files(self):
        files = [(0x08, "hashes/SHA1/SHA1ShortMsg.rsp"), (0x08, "hashes/SHA1/SHA1LongMsg.rsp"),
                 (0x28, "hashes/SHA2/SHA256ShortMsg.rsp"), (0x28, "hashes/SHA2/SHA256LongMsg.rsp"),
                 (0x38, "hashes/SHA2/SHA512ShortMsg.rsp"), (0x38, "hashes/SHA2/SHA512LongMsg.rsp"),
                 (0x18, "hashes/ripemd160/ripevectors.txt")]
        for ident, name in files:
            recs = records(os.path.join(VECTORS, name))
            self.assertTrue(recs, name)
            for _, r in recs:
                msg = bytes.fromhex(r["Msg"])[: int(r["Len"]) // 8]
                self.assertEqual(self.cli.call("hash", ident, hexstr(msg)), (0, bytes.fromhex(r["MD"])),
                                 f"{name} Len {r['Len']}")

    def test_hashes_equal_hashlib(self):
        rng = random.Random(10118)
        for ident, name in HASHES.items():
            for length in list(range(0, 301)) + [rng.randrange(300, 5000) for _ in range(20)]:
                data = rng.randbytes(length)
                expected = hashlib.new(name, data).digest()
                self.assertEqual(self.cli.call("hash", ident, hexstr(data)), (0, expected), f"{name} {length}")

    # ---- CMAC ----

    def test_cmac_published_examples(self):
        for ident, name in ((0x1C01, "nist-800-38b-aes128.txt"), (0x1C03, "nist-800-38b-aes256.txt")):
            recs = records(os.path.join(VECTORS, "CMAC", name))
            self.assertEqual(len(recs), 4, name)
            for _, r in recs:
                msg = r["MESSAGE"] or "-"
                self.assertEqual(self.cli.call("cmac", ident, r["KEY"], 16, msg), (0, bytes.fromhex(r["OUTPUT"])))
                self.assertEqual(self.cli.call("cmacv", ident, r["KEY"], msg, r["OUTPUT"]), (0, b""))

    def test_cmac_equals_openssl(self):
        rng = random.Random(3838)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "msg")
            for i in range(40):
                ident, cipher, klen = (0x1C01, "AES-128-CBC", 16) if i % 2 == 0 else (0x1C03, "AES-256-CBC", 32)
                key = rng.randbytes(klen)
                msg = rng.randbytes(rng.choice([0, 1, 15, 16, 17, 31, 32, 33, rng.randrange(300)]))
                with open(path, "wb") as f:
                    f.write(msg)
                out = subprocess.run(["openssl", "mac", "-cipher", cipher, "-macopt", "hexkey:" + key.hex(),
                                      "-in", path, "CMAC"], capture_output=True, text=True, timeout=30, check=True)
                expected = bytes.fromhex(out.stdout.strip())
                self.assertEqual(self.cli.call("cmac", ident, key.hex(), 16, hexstr(msg)), (0, expected))
                tag_len = rng.randrange(8, 17)
                self.assertEqual(self.cli.call("cmacv", ident, key.hex(), hexstr(msg), expected[:tag_len].hex()),
                                 (0, b""))

    # ---- modes and paddings ----

    def reference(self, mode, key, iv, data):
        algo = algorithms.AES(key)
        enc = Cipher(algo, modes.ECB() if mode == "ECB" else modes.CBC(iv)).encryptor()
        return enc.update(data) + enc.finalize()

    def test_modes_and_paddings_equal_cryptography(self):
        rng = random.Random(3800)
        for mode in ("ECB", "CBC"):
            for klen in (16, 32):
                for length in range(0, 65):
                    key, iv, data = rng.randbytes(klen), rng.randbytes(16), rng.randbytes(length)
                    ivw = iv.hex() if mode == "CBC" else "-"
                    where = f"{mode} key {klen} length {length}"

                    zero_filled = data + bytes(-length % 16)
                    ident = mode_id(mode, klen, 0x000)
                    ct = self.reference(mode, key, iv, zero_filled)
                    self.assertEqual(self.cli.call("enc", ident, key.hex(), ivw, hexstr(data)), (0, ct), where)
                    if ct:
                        self.assertEqual(self.cli.call("dec", ident, key.hex(), ivw, ct.hex()), (0, zero_filled), where)

                    for pad_id, pad in ((0x100, padding.PKCS7(128)), (0x200, padding.ANSIX923(128))):
                        padder = pad.padder()
                        ct = self.reference(mode, key, iv, padder.update(data) + padder.finalize())
                        ident = mode_id(mode, klen, pad_id)
                        self.assertEqual(self.cli.call("enc", ident, key.hex(), ivw, hexstr(data)), (0, ct),
                                         f"{where} padding {pad_id:#x}")
                        self.assertEqual(self.cli.call("dec", ident, key.hex(), ivw, ct.hex()), (0, data),
                                         f"{where} padding {pad_id:#x}")
                        if pad_id == 0x100:
                            # padding 0x300 decrypts as 0x100; encrypting with it is refused
                            ident3 = mode_id(mode, klen, 0x300)
                            self.assertEqual(self.cli.call("dec", ident3, key.hex(), ivw, ct.hex()), (0, data))
                            self.assertEqual(self.cli.call("enc", ident3, key.hex(), ivw, hexstr(data))[0], 17)

    def test_pkcs7_equals_openssl_enc(self):
        rng = random.Random(1197)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "plain")
            for i in range(24):
                mode = "CBC" if i % 2 else "ECB"
                klen = 16 if i % 4 < 2 else 32
                key, iv, data = rng.randbytes(klen), rng.randbytes(16), rng.randbytes(rng.randrange(0, 70))
                with open(path, "wb") as f:
                    f.write(data)
                cmd = ["openssl", "enc", f"-aes-{klen * 8}-{mode.lower()}", "-K", key.hex(), "-in", path]
                if mode == "CBC":
                    cmd += ["-iv", iv.hex()]
                expected = subprocess.run(cmd, capture_output=True, timeout=30, check=True).stdout
                ivw = iv.hex() if mode == "CBC" else "-"
                self.assertEqual(self.cli.call("enc", mode_id(mode, klen, 0x100), key.hex(), ivw, hexstr(data)),
                                 (0, expected))

    def test_refusals(self):
        key = bytes(range(16)).hex()
        self.assertEqual(self.cli.call("enc", 0x181, key, bytes(15).hex(), "00"), (0x12, b""))  # short IV
        self.assertEqual(self.cli.call("enc", 0x181, bytes(32).hex(), bytes(16).hex(), "00"), (0x0E, b""))  # key
        self.assertEqual(self.cli.call("dec", 0x141, key, "-", "-"), (0x15, b""))  # no cipher block
        self.assertEqual(self.cli.call("cmac", 0x1C03, key, 16, "00"), (0x0E, b""))
        self.assertEqual(self.cli.call("hash", 0x40000028, "00"), (0x11, b""))

    # ---- numbers ----

    def fields(self, *words):
        """The answer's words: result code, then the number and the counts."""
        out = self.cli.answer(*words).split()
        return [int(out[0], 16), 0 if out[1] == "-" else int(out[1], 16)] + [int(w) for w in out[2:]]

    @staticmethod
    def be(value, length=None):
        length = length or max(1, (value.bit_length() + 7) // 8)
        return value.to_bytes(length, "big").hex()

    def test_numbers_equal_python_ints(self):
        rng = random.Random(10912)
        for limbs in list(range(1, 66)) + [rng.randrange(1, 66) for _ in range(60)]:
            a, b = rng.getrandbits(32 * limbs), rng.getrandbits(32 * limbs)
            where = f"limbs {limbs}"
            self.assertEqual(self.fields("mul", limbs, self.be(a), self.be(b)), [0, a * b, limbs + 2], where)
            # reduction of a double-length number by moduli of 1 to limbs limbs,
            # with a sparse top limb now and then (no normalisation is done)
            nl = rng.randrange(1, limbs + 1)
            n = rng.getrandbits(32 * nl) | 1
            if rng.random() < 0.3:
                n = (n & ((1 << (32 * (nl - 1))) - 1)) | (rng.randrange(1, 4) << (32 * (nl - 1)))
            n = max(n, 1)
            x = rng.getrandbits(64 * limbs)
            self.assertEqual(self.fields("red", limbs, self.be(n), 2 * limbs, self.be(x))[:2], [0, x % n], where)
            # inversion modulo an odd number
            mod = rng.getrandbits(32 * limbs) | 1 | (1 << (32 * limbs - 1))
            src = rng.randrange(1, mod)
            res = self.fields("inv", limbs, self.be(src), self.be(mod))
            if math.gcd(src, mod) == 1:
                self.assertEqual(res[:2], [0, pow(src, -1, mod)], where)
            else:
                self.assertEqual(res[0], 0x12, where)
            # Montgomery product, encoding and decoding, and the exponentiation
            N = rng.getrandbits(32 * limbs) | 1 | (1 << (32 * limbs - rng.choice([1, 2, 3, 30])))
            m = limbs + (1 if N >> (32 * limbs - 32) >= 0x40000000 else 0)
            if m > 65:
                continue
            R = 1 << (32 * m)
            x, y = rng.randrange(2 * N), rng.randrange(2 * N)
            ret, p, mm, init_runs, runs = self.fields("mont", "mul", self.be(N), self.be(x), self.be(y))
            self.assertEqual((ret, mm, init_runs, runs), (0, m, 64 * m - N.bit_length() + 1, 2 * m + 1), where)
            self.assertLess(p, 2 * N, where)
            self.assertEqual(p % N, x * y * pow(R, -1, N) % N, where)
            ret, p, *_ = self.fields("mont", "enc", self.be(N), self.be(x))
            self.assertEqual((ret, p % N), (0, x * R % N), where)
            self.assertLess(p, 2 * N, where)
            ret, p, *_ = self.fields("mont", "dec", self.be(N), self.be(x))
            self.assertEqual((ret, p % N), (0, x * pow(R, -1, N) % N), where)
            self.assertLessEqual(p, N, where)
            base = rng.randrange(N)
            e = rng.getrandbits(rng.choice([2, 17, 64, 32 * limbs])) | 1
            ret, power, init_runs, _ = self.fields("pow", self.be(N), self.be(e), self.be(base))
            self.assertEqual((ret, power, init_runs), (0, pow(base, e, N), 64 * m - N.bit_length() + 1), where)

    def test_exponent_forms_and_equal_ladder_work(self):
        rng = random.Random(2112)
        N = rng.getrandbits(2048) | 1 | (1 << 2047)
        base = rng.randrange(N)
        ret, power, init_runs, _ = self.fields("pow", self.be(N), "01", self.be(base))
        self.assertEqual((ret, power, init_runs), (0, base, 2113))
        e = rng.getrandbits(200) | (1 << 199)
        for width in (25, 26, 40):  # leading zero bytes
            self.assertEqual(self.fields("pow", self.be(N), self.be(e, width), self.be(base))[:2],
                             [0, pow(base, e, N)])
        self.assertEqual(self.fields("pow", self.be(N), "02", self.be(N - 1))[:2], [0, 1])
        self.assertEqual(self.fields("pow", self.be(N), "03", self.be(N))[0], 21)
        # the same bit length with few and with many ones: the same work
        light = (1 << 199) | 1
        heavy = (1 << 200) - 1
        runs = [self.fields("pow", self.be(N), self.be(v), self.be(base)) for v in (light, heavy)]
        self.assertEqual([r[1] for r in runs], [pow(base, light, N), pow(base, heavy, N)])
        self.assertEqual(runs[0][3], runs[1][3])

    # ---- RSA and MGF1 ----

    def test_rsa_primitives_equal_openssl(self):
        from cryptography.hazmat.primitives.serialization import load_pem_private_key
        rng = random.Random(1110)
        with tempfile.TemporaryDirectory() as tmp:
            pem, data = os.path.join(tmp, "key.pem"), os.path.join(tmp, "in")
            for bits in [1024] + list(range(1025, 1032)) + [1536, 2048]:
                subprocess.run(["openssl", "genrsa", "-out", pem, str(bits)], capture_output=True, timeout=120,
                               check=True)
                with open(pem, "rb") as f:
                    key = load_pem_private_key(f.read(), None)
                priv = key.private_numbers()
                n, e, d = priv.public_numbers.n, priv.public_numbers.e, priv.d
                k = (n.bit_length() + 7) // 8
                nb, eb, db = n.to_bytes(k, "big"), self.be(e), d.to_bytes(k, "big")
                raw_priv = bytes([0xA2]) + k.to_bytes(2, "big") + k.to_bytes(2, "big") + nb + db
                raw_pub = (bytes([0xA1]) + k.to_bytes(2, "big") + (len(eb) // 2).to_bytes(2, "big") + nb
                           + bytes.fromhex(eb))
                m = rng.randrange(n)
                with open(data, "wb") as f:
                    f.write(m.to_bytes(k, "big"))
                signed = subprocess.run(["openssl", "pkeyutl", "-decrypt", "-inkey", pem, "-in", data, "-pkeyopt",
                                         "rsa_padding_mode:none"], capture_output=True, timeout=60, check=True).stdout
                ret, s_val, init_runs, _ = self.fields("rsa", "sp1", raw_priv.hex(), self.be(m))
                self.assertEqual((ret, s_val), (0, int.from_bytes(signed, "big")), bits)
                self.assertEqual(s_val, pow(m, d, n), bits)
                nl = (bits + 31) // 32
                mm = nl + (1 if n >> (32 * (nl - 1)) >= 0x40000000 else 0)
                self.assertEqual(init_runs, 64 * mm - bits + 1, bits)
                with open(data, "wb") as f:
                    f.write(s_val.to_bytes(k, "big"))
                recovered = subprocess.run(["openssl", "pkeyutl", "-verifyrecover", "-inkey", pem, "-in", data,
                                            "-pkeyopt", "rsa_padding_mode:none"], capture_output=True, timeout=60,
                                           check=True).stdout
                ret, m_val, *_ = self.fields("rsa", "vp1", raw_pub.hex(), self.be(s_val))
                self.assertEqual((ret, m_val), (0, int.from_bytes(recovered, "big")), bits)
                self.assertEqual(m_val, m, bits)
                self.assertEqual(self.fields("rsa", "vp1", raw_pub.hex(), nb.hex())[0], 21, bits)

    def test_mgf1_blocks_equal_hashlib(self):
        rng = random.Random(8017)
        for ident, name in HASHES.items():
            seed = rng.randbytes(rng.randrange(1, 80))
            expected = b"".join(hashlib.new(name, seed + c.to_bytes(4, "big")).digest() for c in range(4))
            self.assertEqual(self.cli.call("mgf1", ident, seed.hex(), 4), (0, expected), name)

    # ---- hash DRBG ----

    DRBG = {0x18: ("ripemd160", "RIPEMD160"), 0x08: ("sha1", "SHA1"), 0x28: ("sha256", "SHA256"),
            0x38: ("sha512", "SHA512")}

    def drbg(self, ident, entropy, nonce, ops):
        ret, out, steps = self.cli.answer("drbg", 0x28000 | ident, entropy.hex(), nonce.hex() or "-", *ops).split()
        return int(ret, 16), (b"" if out == "-" else bytes.fromhex(out)), [int(x) for x in steps.split(",")]

    def test_drbg_equals_libcrypto(self):
        oracle = os.path.join(os.environ.get("VECU_BIN", ""), "vtq_drbg_oracle")
        rng = random.Random(10108)
        for ident, (name, ossl_name) in self.DRBG.items():
            min_len = 16 if hashlib.new(name).digest_size < 32 else 32
            for round_ in range(6):
                entropy = rng.randbytes(min_len + rng.randrange(0, 20))
                nonce = rng.randbytes(rng.randrange(1, 20))
                ops = [f"g{rng.randrange(1, 301):x}" for _ in range(3)]
                ops += ["r" + rng.randbytes(min_len + rng.randrange(0, 9)).hex()]
                ops += [f"g{rng.randrange(1, 301):x}" for _ in range(2)]
                ref = subprocess.run([oracle, ossl_name, entropy.hex(), nonce.hex()] + ops, capture_output=True,
                                     text=True, timeout=30, check=True).stdout.strip()
                where = f"{name} round {round_}"
                # entropy and nonce apart, and the two as one entropy input
                self.assertEqual(self.drbg(ident, entropy, nonce, ops)[:2], (0, bytes.fromhex(ref)), where)
                self.assertEqual(self.drbg(ident, entropy + nonce, b"", ops)[:2], (0, bytes.fromhex(ref)), where)

    def test_drbg_zero_byte_generation_equals_model(self):
        # libcrypto skips the state update of an empty request, so this
        # follows the algorithm itself: hashgen, then V = V + C + H + counter.
        def hash_df(name, seedlen, data):
            out, c = b"", 1
            while len(out) < seedlen:
                out += hashlib.new(name, bytes([c]) + (seedlen * 8).to_bytes(4, "big") + data).digest()
                c += 1
            return out[:seedlen]

        rng = random.Random(900)
        for ident, (name, _) in self.DRBG.items():
            seedlen = 111 if name == "sha512" else 55
            entropy, nonce = rng.randbytes(32), rng.randbytes(8)
            V = hash_df(name, seedlen, entropy + nonce)
            C = hash_df(name, seedlen, b"\0" + V)
            ctr, expected = 1, b""
            for n in (0, 17, 0, 0, 64):
                v, out = int.from_bytes(V, "big"), b""
                while len(out) < n:
                    out += hashlib.new(name, v.to_bytes(seedlen, "big")).digest()
                    v = (v + 1) % (1 << (8 * seedlen))
                expected += out[:n]
                H = int.from_bytes(hashlib.new(name, b"\3" + V).digest(), "big")
                V = ((int.from_bytes(V, "big") + int.from_bytes(C, "big") + H + ctr) % (1 << (8 * seedlen))).to_bytes(
                    seedlen, "big")
                ctr += 1
            ret, out, steps = self.drbg(ident, entropy, nonce, ["g0", "g11", "g0", "g0", "g40"])
            self.assertEqual((ret, out), (0, expected), name)
            self.assertEqual(steps[1], 2, name)  # one output step and the closing one


if __name__ == "__main__":
    unittest.main()
