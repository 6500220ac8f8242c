"""The crypto services (through cal_cli) against independent code: Python's
hashlib for the three hashes, and the openssl tool for CMAC and the AES
modes, each fed in random update splits so that the remainder buffering of
the MAC and the modes is crossed at every offset."""

import hashlib
import os
import random
import subprocess
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()
