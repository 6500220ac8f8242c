"""The crypto services (through cal_cli) against independent code: Python's
hashlib for the three hashes, and the openssl tool for CMAC and the AES
modes, each fed in random update splits so that the remainder buffering of
the MAC and the modes is crossed at every offset; the random generator
against libcrypto's HASH-DRBG (vtq_drbg_oracle); RSA signatures against
openssl pkeyutl with openssl genrsa keys; card-verifiable certificates
built and signed here with openssl."""

import hashlib
import os
import random
import subprocess
import tempfile
import unittest

from cryptography.hazmat.primitives.serialization import load_pem_private_key

from protect_cli import LineCli, hexstr

HASHES = {0: "sha1", 1: "sha256", 2: "ripemd160"}
# cfgId: (openssl cipher, key length, padded)
SYM = {0: ("aes-128-ecb", 16, False), 1: ("aes-128-cbc", 16, True),
       2: ("aes-256-ecb", 32, False), 3: ("aes-256-cbc", 32, True)}


class CalCli(LineCli):
    def __init__(self):
        super().__init__("cal_cli")

    def call(self, *words):
        ret, data = self.answer(*words).split()
        return int(ret, 16), (b"" if data == "-" else bytes.fromhex(data))


def splits(rng, n):
    """Random update lengths adding up to n, zero-length updates among them."""
    out = []
    while n > 0:
        k = min(n, rng.choice([0, 1, rng.randrange(1, 17), rng.randrange(1, 70)]))
        out.append(k)
        n -= k
    if rng.random() < 0.3:
        out.insert(rng.randrange(len(out) + 1), 0)
    return ",".join(format(k, "x") for k in out) if out else "-"


def openssl(args, data, tmp):
    path = os.path.join(tmp, "in")
    with open(path, "wb") as f:
        f.write(data)
    return subprocess.run(["openssl", args[0], "-in", path] + args[1:], capture_output=True, timeout=30,
                          check=True).stdout


def raw_key(kind, n, x):
    return bytes([kind]) + len(n).to_bytes(2, "big") + len(x).to_bytes(2, "big") + n + x


def be(v, width=None):
    return v.to_bytes(width or max(1, (v.bit_length() + 7) // 8), "big")


def tlv(tag, value):
    t = tag.to_bytes(2 if tag > 0xFF else 1, "big")
    n = len(value)
    ln = bytes([n]) if n < 0x80 else (bytes([0x81, n]) if n < 0x100 else bytes([0x82]) + n.to_bytes(2, "big"))
    return t + ln + value


class OpensslKey:
    def __init__(self, tmp, bits):
        self.tmp = tmp
        self.pem = os.path.join(tmp, f"key{bits}.pem")
        subprocess.run(["openssl", "genrsa", "-out", self.pem, str(bits)], capture_output=True, timeout=120,
                       check=True)
        with open(self.pem, "rb") as f:
            priv = load_pem_private_key(f.read(), None).private_numbers()
        self.k = (bits + 7) // 8
        self.n = be(priv.public_numbers.n, self.k)
        self.e = be(priv.public_numbers.e)
        self.priv = raw_key(0xA2, self.n, be(priv.d, self.k))
        self.pub = raw_key(0xA1, self.n, self.e)

    def pkeyutl(self, *args, data, sig=None):
        inp = os.path.join(self.tmp, "in.bin")
        with open(inp, "wb") as f:
            f.write(data)
        cmd = ["openssl", "pkeyutl", "-inkey", self.pem, "-in", inp]
        if sig is not None:
            sf = os.path.join(self.tmp, "sig.bin")
            with open(sf, "wb") as f:
                f.write(sig)
            cmd += ["-sigfile", sf]
        for a in args:
            cmd += ["-pkeyopt", a] if ":" in a else [a]
        return subprocess.run(cmd, capture_output=True, timeout=60)


# Signature rows: (hash name, PSS)
SIG = {0: ("ripemd160", True), 1: ("sha1", True), 2: ("sha256", True),
       3: ("ripemd160", False), 4: ("sha1", False), 5: ("sha256", False)}
# Random rows (even): (libcrypto digest name, minimum entropy)
RAND = {0: ("RIPEMD160", 16), 2: ("SHA1", 16), 4: ("SHA256", 32)}


class CalOracle(unittest.TestCase):
    def setUp(self):
        self.cli = CalCli()
        self.tmp = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.cli.close()
        self.tmp.cleanup()

    def test_hash_equals_hashlib(self):
        rng = random.Random(8501)
        for i in range(300):
            cfg = i % 3
            data = rng.randbytes(rng.choice([0, 1, 55, 56, 63, 64, 65, rng.randrange(400)]))
            try:
                expected = hashlib.new(HASHES[cfg], data).digest()
            except ValueError:
                self.skipTest("hashlib has no ripemd160 here")
            self.assertEqual(self.cli.call("hash", cfg, hexstr(data), splits(rng, len(data))), (0, expected),
                             f"cfg {cfg} length {len(data)}")

    def test_cmac_equals_openssl(self):
        rng = random.Random(8502)
        cases = [(5, "5,b,10"), (15, "5,a")] + [(rng.randrange(200), None) for _ in range(60)]
        for i, (length, split) in enumerate(cases):
            cfg = i % 2
            key = rng.randbytes(16 if cfg == 0 else 32)
            data = rng.randbytes(32 if split == "5,b,10" else length)
            expected = bytes.fromhex(openssl(["mac", "-cipher", "AES-128-CBC" if cfg == 0 else "AES-256-CBC",
                                              "-macopt", "hexkey:" + key.hex(), "CMAC"], data, self.tmp.name)
                                     .decode().strip())
            self.assertEqual(self.cli.call("mac", cfg, key.hex(), hexstr(data), split or splits(rng, len(data))),
                             (0, expected), f"cfg {cfg} length {len(data)}")

    def test_modes_equal_openssl_enc_both_ways(self):
        rng = random.Random(8503)
        for i in range(120):
            cfg = i % 4
            cipher, klen, padded = SYM[cfg]
            key, iv = rng.randbytes(klen), rng.randbytes(16)
            data = rng.randbytes(rng.randrange(150))
            if not padded:
                data += bytes(-len(data) % 16)  # ECB without padding: zero-filled whole blocks
            args = ["enc", "-" + cipher, "-K", key.hex()] + (["-iv", iv.hex()] if padded else ["-nopad"])
            expected = openssl(args, data, self.tmp.name)
            ivw = iv.hex() if padded else "-"
            where = f"cfg {cfg} length {len(data)}"
            self.assertEqual(self.cli.call("enc", cfg, key.hex(), ivw, hexstr(data), splits(rng, len(data))),
                             (0, expected), where)
            if not expected:
                continue  # a decryption needs a block to finish on
            self.assertEqual(self.cli.call("dec", cfg, key.hex(), ivw, hexstr(expected),
                                           splits(rng, len(expected))), (0, data), where)
            # and openssl decrypts ours
            self.assertEqual(openssl(args + ["-d"], expected, self.tmp.name), data, where)


    def test_random_equals_libcrypto_hash_drbg(self):
        oracle = os.path.join(os.environ.get("VECU_BIN", ""), "vtq_drbg_oracle")
        rng = random.Random(8504)
        for cfg, (name, min_len) in RAND.items():
            for round_ in range(5):
                # a seed a byte or more above the minimum: the oracle takes the
                # minimum as entropy and the rest as nonce
                seed = rng.randbytes(min_len + 1 + rng.randrange(20))
                ops = [f"g{rng.randrange(1, 200):x}" for _ in range(2)]
                ops += ["r" + rng.randbytes(min_len + rng.randrange(5)).hex(), f"g{rng.randrange(1, 200):x}"]
                ref = subprocess.run([oracle, name, seed[:min_len].hex(), seed[min_len:].hex()] + ops,
                                     capture_output=True, text=True, timeout=30, check=True).stdout.strip()
                ret, out, steps = self.cli.answer("rand", cfg, seed.hex(), *ops).split()
                self.assertEqual((int(ret, 16), bytes.fromhex(out)), (0, bytes.fromhex(ref)), f"cfg {cfg}")

    def test_signatures_with_openssl(self):
        key = OpensslKey(self.tmp.name, 2048)
        for cfg, (name, pss) in SIG.items():
            where = f"cfg {cfg}"
            digest = hashlib.new(name, f"cal {cfg}".encode()).digest()
            opts = ("rsa_padding_mode:pss", "rsa_pss_saltlen:digest") if pss else ()
            ret, sig, updates = self.cli.answer("sign", cfg, key.priv.hex(), digest.hex()).split()
            sig = bytes.fromhex(sig)
            self.assertEqual((int(ret, 16), len(sig)), (0, 256), where)
            self.assertGreater(int(updates), 1, where)
            if not pss:
                ref = key.pkeyutl("-sign", f"digest:{name}", data=digest)
                self.assertEqual(ref.returncode, 0, ref.stderr)
                self.assertEqual(sig, ref.stdout, where)
            else:
                again = bytes.fromhex(self.cli.answer("sign", cfg, key.priv.hex(), digest.hex()).split()[1])
                self.assertNotEqual(again, sig, where)
                for s in (sig, again):
                    check = key.pkeyutl("-verify", f"digest:{name}", *opts, data=digest, sig=s)
                    self.assertEqual(check.returncode, 0, (where, check.stdout, check.stderr))
            ref = key.pkeyutl("-sign", f"digest:{name}", *opts, data=digest).stdout
            self.assertEqual(self.cli.answer("verify", cfg, key.pub.hex(), digest.hex(), ref.hex()).split()[:2],
                             ["0", "1"], where)
            altered = bytearray(ref)
            altered[100] ^= 0x10
            self.assertEqual(self.cli.answer("verify", cfg, key.pub.hex(), digest.hex(), altered.hex()).split()[:2],
                             ["0", "0"], where)

    def test_certificate_signed_by_openssl(self):
        key = OpensslKey(self.tmp.name, 2048)
        alg = bytes([0x04, 0x00, 0x7F, 0x00, 0x07, 0x02, 0x02, 0x02, 0x01, 0x02])
        role = bytes([0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x02])
        body = tlv(0x7F4E, tlv(0x5F29, b"\0") + tlv(0x42, b"DECVCA00001")
                   + tlv(0x7F49, tlv(0x06, alg) + tlv(0x81, key.n) + tlv(0x82, key.e))
                   + tlv(0x5F20, b"DEHOLDER00001") + tlv(0x7F4C, tlv(0x06, role) + tlv(0x53, b"\xe3"))
                   + tlv(0x5F25, bytes([2, 6, 0, 1, 1, 5])) + tlv(0x5F24, bytes([2, 9, 0, 1, 1, 5])))
        signed = key.pkeyutl("-sign", "digest:sha256", data=hashlib.sha256(body).digest())
        self.assertEqual(signed.returncode, 0, signed.stderr)
        cert = tlv(0x7F21, body + tlv(0x5F37, signed.stdout))
        ret, body_span, sig_span, n_span, e_span, updates = self.cli.answer("cert", cert.hex()).split()
        self.assertEqual((int(ret, 16), int(updates)), (0, 3))

        def part(span):
            off, ln = (int(x) for x in span.split(","))
            return cert[off:off + ln]

        self.assertEqual(part(body_span), body)
        self.assertEqual(part(sig_span), signed.stdout)
        self.assertEqual(part(n_span).lstrip(b"\0"), key.n)
        self.assertEqual(part(e_span), key.e)
        # the extracted key and signature verify the body in openssl
        check = key.pkeyutl("-verify", "digest:sha256", data=hashlib.sha256(part(body_span)).digest(),
                            sig=part(sig_span))
        self.assertEqual(check.returncode, 0, check.stderr)
        # a changed profile byte fails the first step
        bad = bytearray(cert)
        bad[bad.index(bytes([0x5F, 0x29, 0x01, 0x00])) + 3] = 1
        self.assertNotEqual(self.cli.answer("cert", bytes(bad).hex()).split()[0], "0")


if __name__ == "__main__":
    unittest.main()
