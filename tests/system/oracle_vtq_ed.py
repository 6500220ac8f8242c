"""Ed25519 of the primitive crypto library (through vtq_cli) against
independent code: Python integers and a point model written here from the
curve's published formulas for field, group and point results; and
python3-cryptography and python3-nacl (libsodium) for signatures."""

import hashlib
import random
import unittest

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey, Ed25519PublicKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat
import nacl.signing

from oracle_vtq import VtqCli

P = 2**255 - 19
L = 2**252 + 27742317777372353535851937790883648493
D = -121665 * pow(121666, P - 2, P) % P
SQRT_M1 = pow(2, (P - 1) // 4, P)
EDDSA = 0x28000038
ENTROPY = "00" * 32  # the sign command's DRBG; Ed25519 does not use it


# ---- point model: extended coordinates, a = -1 ----

def add(p, q):
    a = (p[1] - p[0]) * (q[1] - q[0]) % P
    b = (p[1] + p[0]) * (q[1] + q[0]) % P
    c = 2 * p[3] * q[3] * D % P
    d = 2 * p[2] * q[2] % P
    e, f, g, h = b - a, d - c, d + c, b + a
    return (e * f % P, g * h % P, f * g % P, e * h % P)


def mul(s, p):
    q = (0, 1, 1, 0)
    while s > 0:
        if s & 1:
            q = add(q, p)
        p = add(p, p)
        s >>= 1
    return q


def recover_x(y, sign):
    """x for y and the sign bit; None when there is none. x = 0 with the sign
    bit set is accepted (the library keeps it)."""
    if y >= P:
        return None
    x2 = (y * y - 1) * pow(D * y * y + 1, P - 2, P) % P
    if x2 == 0:
        return 0
    x = pow(x2, (P + 3) // 8, P)
    if (x * x - x2) % P != 0:
        x = x * SQRT_M1 % P
    if (x * x - x2) % P != 0:
        return None
    if (x & 1) != sign:
        x = P - x
    return x


def decompress(enc):
    n = int.from_bytes(enc, "little")
    y, sign = n & ((1 << 255) - 1), n >> 255
    x = recover_x(y, sign)
    return None if x is None else (x, y, 1, x * y % P)


def compress(p):
    zi = pow(p[2], P - 2, P)
    x, y = p[0] * zi % P, p[1] * zi % P
    return (y | ((x & 1) << 255)).to_bytes(32, "little")


BASE = decompress(bytes.fromhex("58" + "66" * 31))


def be(v, n=32):
    return v.to_bytes(n, "big")


def priv_raw(seed, pub):
    return bytes([0xA7, 0, 0, len(seed)]) + seed + bytes([0, len(pub)]) + pub


def pub_raw(pub):
    return bytes([0xA6, 0, 0, len(pub)]) + pub


class EdOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = VtqCli()
        cls.rng = random.Random(84)

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def test_reduction_and_products_against_python_ints(self):
        xs = [P, P - 1, 2**510 - 1, 0, 2**255, 19 * 2**255] + [self.rng.getrandbits(510) for _ in range(200)]
        for x in xs:
            self.assertEqual(self.cli.call("ed", "red", be(x, 64).hex()), (0, be(x % P)), hex(x))
        for _ in range(200):
            a, b = self.rng.randrange(P), self.rng.randrange(P)
            self.assertEqual(self.cli.call("ed", "mulp", be(a).hex(), be(b).hex()), (0, be(a * b % P)))
            a, b = self.rng.randrange(L), self.rng.randrange(L)
            self.assertEqual(self.cli.call("ed", "muln", be(a).hex(), be(b).hex()), (0, be(a * b % L)))

    def test_scalar_multiplication_against_the_point_model(self):
        neutral = compress((0, 1, 1, 0))
        cases = [(be(L), None), (b"", None), (be(L + 1, 33), None), (b"\x01", None)]
        cases += [(self.rng.randbytes(32), None) for _ in range(20)]
        # A few decodable random points as the input.
        while len(cases) < 34:
            enc = self.rng.randbytes(32)
            if decompress(enc) is not None:
                cases.append((self.rng.randbytes(self.rng.randrange(1, 33)), enc))
        for scalar, enc in cases:
            point = BASE if enc is None else decompress(enc)
            want = compress(mul(int.from_bytes(scalar, "big"), point))
            line = self.cli.answer("ed", "mul", scalar.hex() or "-", enc.hex() if enc else "-").split()
            self.assertEqual((int(line[0], 16), bytes.fromhex(line[1])), (0, want), scalar.hex())
            # One call per bit, one per one bit, the end of the bits and the copy.
            ones = sum(bin(b).count("1") for b in scalar)
            self.assertEqual(int(line[2]), 8 * len(scalar) + ones + 2 if scalar else 1)
        self.assertEqual(self.cli.answer("ed", "mul", be(L).hex(), "-").split()[:2], ["0", neutral.hex()])

    def test_decoding_against_the_point_model(self):
        encs = [bytes.fromhex("01" + "00" * 31), bytes.fromhex("01" + "00" * 30 + "80"),
                b"\xff" * 32, be(P)[::-1], bytes.fromhex("02" + "00" * 31)]
        encs += [self.rng.randbytes(32) for _ in range(200)]
        for enc in encs:
            want = decompress(enc)
            got = self.cli.call("ed", "dec", enc.hex())
            if want is None:
                self.assertEqual(got, (0x12, b""), enc.hex())
            else:
                self.assertEqual(got, (0, be(want[0]) + be(want[1])), enc.hex())
        self.assertEqual(self.cli.call("ed", "dec", "01" * 33), (0x12, b""))

    def test_signatures_equal_both_peers_and_verify_everywhere(self):
        for i in range(40):
            seed = self.rng.randbytes(32)
            msg = self.rng.randbytes(self.rng.choice([0, 1, 63, 64, 65, 127, 128, 129, 1000,
                                                      self.rng.randrange(1001)]))
            key = Ed25519PrivateKey.from_private_bytes(seed)
            pub = key.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
            nacl_key = nacl.signing.SigningKey(seed)
            self.assertEqual(bytes(nacl_key.verify_key), pub)
            ret, sig = self.cli.call("sign", f"{EDDSA:x}", priv_raw(seed, pub).hex(), msg.hex() or "-", ENTROPY)
            self.assertEqual(ret, 0)
            self.assertEqual(sig, key.sign(msg), i)
            self.assertEqual(sig, nacl_key.sign(msg).signature, i)
            Ed25519PublicKey.from_public_bytes(pub).verify(sig, msg)
            nacl_key.verify_key.verify(msg, sig)
            self.assertEqual(self.cli.answer("verify", f"{EDDSA:x}", pub_raw(pub).hex(), msg.hex() or "-",
                                             sig.hex()), "0 1")
            # A peer's signature of another message is FALSE here too.
            other = key.sign(msg + b"x")
            self.assertEqual(self.cli.answer("verify", f"{EDDSA:x}", pub_raw(pub).hex(), msg.hex() or "-",
                                             other.hex()), "0 0")

    def test_key_pair_check_refuses_another_public_key(self):
        seed, other = self.rng.randbytes(32), self.rng.randbytes(32)
        pub = Ed25519PrivateKey.from_private_bytes(other).public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
        self.assertEqual(self.cli.call("sign", f"{EDDSA:x}", priv_raw(seed, pub).hex(), "61", ENTROPY), (0x12, b""))


if __name__ == "__main__":
    unittest.main()
