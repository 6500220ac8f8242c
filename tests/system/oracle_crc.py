"""The five CRC routines against python3-crccheck: the catalogue check values
and random data, fed whole and in pieces."""

import random
import unittest

from crccheck.crc import Crc8SaeJ1850, Crc8Autosar, Crc16CcittFalse, Crc32, Crc64Xz

from protect_cli import ProtectCli, hexstr

# command, crccheck class, (width, polynomial, register at a first call,
# final XOR, reflected) as the routines define them, check value
ROUTINES = [
    ("crc8", Crc8SaeJ1850, (8, 0x1D, 0xFF, 0xFF, False), 0x4B),
    ("crc8h2f", Crc8Autosar, (8, 0x2F, 0xFF, 0xFF, False), 0xDF),
    ("crc16", Crc16CcittFalse, (16, 0x1021, 0xFFFF, 0x0000, False), 0x29B1),
    ("crc32", Crc32, (32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, True), 0xCBF43926),
    ("crc64", Crc64Xz, (64, 0x42F0E1EBA9EA3693, (1 << 64) - 1, (1 << 64) - 1, True), 0x995DC9BBDF1939FA),
]


class CrcOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = ProtectCli()

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def crc(self, cmd, first, start, data):
        return int(self.cli.ask(cmd, "1" if first else "0", start, hexstr(data))[0], 16)

    def test_parameter_sets_and_check_values(self):
        for cmd, ref, params, check in ROUTINES:
            with self.subTest(cmd):
                width, poly, init, xorout, refl = params
                self.assertEqual((ref._width, ref._poly, ref._initvalue, ref._xor_output),
                                 (width, poly, init, xorout))
                self.assertEqual((ref._reflect_input, ref._reflect_output), (refl, refl))
                self.assertEqual(ref.calc(b"123456789"), check)
                self.assertEqual(self.crc(cmd, True, 0, b"123456789"), check)

    def test_random_data_whole_and_in_pieces(self):
        rng = random.Random(4130)
        for cmd, ref, _, _ in ROUTINES:
            with self.subTest(cmd):
                for _ in range(40):
                    data = bytes(rng.randrange(256) for _ in range(rng.randrange(0, 600)))
                    expected = ref.calc(data)
                    self.assertEqual(self.crc(cmd, True, rng.randrange(1 << 16), data), expected)
                    # in pieces: each result is the next call's start value
                    cuts = sorted(rng.sample(range(len(data) + 1), min(len(data) + 1, rng.randrange(1, 6))))
                    pieces = [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]
                    value = self.crc(cmd, True, 0, pieces[0])
                    for piece in pieces[1:]:
                        value = self.crc(cmd, False, value, piece)
                    self.assertEqual(value, expected, f"{len(data)} bytes cut at {cuts}")


if __name__ == "__main__":
    unittest.main()
