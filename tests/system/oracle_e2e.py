"""E2E profiles against an independent computation: the headers built here
with python3-crccheck over exactly the bytes each profile covers must equal
the library's protect output; the library's check accepts them and rejects
every single-bit change."""

import random
import unittest

from crccheck.crc import Crc8SaeJ1850, Crc8Autosar, Crc16CcittFalse, Crc64Xz

from protect_cli import ProtectCli, bit_flips, hexstr, reverse_bits

P01_MODES = {"BOTH": 0, "ALT": 1, "LOW": 2, "NIBBLE": 3}
WRONG_INPUT = 0x17


def p01_frame(data, counter_off, crc_off, data_id, nibble_off, mode, counter):
    """Profile 1: counter nibble, data id nibble, CRC-8 SAE J1850 with register
    0 and no final XOR over the data id bytes and the data without the CRC."""
    d = bytearray(data)

    def put_nibble(off, v):
        i = off // 8
        d[i] = (d[i] & 0x0F) | (v << 4) if off % 8 else (d[i] & 0xF0) | v

    put_nibble(counter_off, counter)
    lo, hi = data_id & 0xFF, data_id >> 8
    if mode == "NIBBLE":
        put_nibble(nibble_off, hi & 0x0F)
    id_bytes = {"BOTH": [lo, hi], "LOW": [lo], "NIBBLE": [lo, 0],
                "ALT": [lo] if counter % 2 else [hi]}[mode]
    c = crc_off // 8
    covered = bytes(id_bytes) + bytes(d[:c]) + bytes(d[c + 1:])
    d[c] = Crc8SaeJ1850.calc(covered, initvalue=0) ^ 0xFF  # undo the final XOR
    return bytes(d)


def p02_frame(data, id_list, counter):
    """Profile 2: counter in the low nibble of byte 1, CRC-8H2F over bytes 1..n-1
    and the counter's data id in byte 0."""
    d = bytearray(data)
    d[1] = (d[1] & 0xF0) | counter
    d[0] = Crc8Autosar.calc(bytes(d[1:]) + bytes([id_list[counter]]))
    return bytes(d)


def p05_frame(data, offset_bits, data_id, counter):
    """Profile 5: counter at B+2, CRC-16 over the data without B, B+1 and the
    data id low byte first, stored low byte first at B."""
    d = bytearray(data)
    b = offset_bits // 8
    d[b + 2] = counter
    crc = Crc16CcittFalse.calc(bytes(d[:b]) + bytes(d[b + 2:]) + bytes([data_id & 0xFF, data_id >> 8]))
    d[b], d[b + 1] = crc & 0xFF, crc >> 8
    return bytes(d)


def reversed_be(value, size):
    return bytes(reverse_bits(x) for x in value.to_bytes(size, "big"))


def p06_frame(data, offset_bits, data_id, counter):
    """Profile 6: every header byte bit-reversed, most significant first; the
    data id enters the CRC-16 the same way."""
    d = bytearray(data)
    b = offset_bits // 8
    d[b + 4] = reverse_bits(counter)
    d[b + 2:b + 4] = reversed_be(len(d), 2)
    crc = Crc16CcittFalse.calc(bytes(d[:b]) + bytes(d[b + 2:]) + reversed_be(data_id, 2))
    d[b:b + 2] = reversed_be(crc, 2)
    return bytes(d)


def p07_frame(data, offset_bits, data_id, counter):
    """Profile 7: CRC-64 over the data without the 8 CRC bytes; header fields
    bit-reversed per byte, most significant first."""
    d = bytearray(data)
    b = offset_bits // 8
    d[b + 8:b + 12] = reversed_be(len(d), 4)
    d[b + 12:b + 16] = reversed_be(counter, 4)
    d[b + 16:b + 20] = reversed_be(data_id, 4)
    d[b:b + 8] = reversed_be(Crc64Xz.calc(bytes(d[:b]) + bytes(d[b + 8:])), 8)
    return bytes(d)


class E2EOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = ProtectCli()
        cls.rng = random.Random(4131)

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def data(self, n):
        return bytes(self.rng.randrange(256) for _ in range(n))

    def protect(self, *args):
        ret, out = self.cli.ask(*args)
        self.assertEqual(int(ret, 16), 0, args)
        return bytes.fromhex(out)

    def check(self, *args):
        ret, status = self.cli.ask(*args)
        return int(ret, 16), int(status, 16)

    def assert_flips_rejected(self, frame, check_args, rejected):
        for bit, flipped in bit_flips(frame):
            result = self.check(*check_args, hexstr(flipped))
            self.assertTrue(rejected(result), f"bit {bit} of {frame.hex()} accepted: {result}")

    def assert_flips_judged(self, frame, check_args, verdict):
        """The library's verdict on every single-bit change equals the one
        computed here. In profiles 1 (mode ALT) and 2 a changed counter bit
        also selects another data id, and with an unlucky data id list the CRC
        can match: then both sides must accept."""
        for bit, flipped in bit_flips(frame):
            expected = verdict(flipped)
            result = self.check(*check_args, hexstr(flipped))
            if expected[1] is None:
                self.assertEqual(result[0], expected[0], f"bit {bit} of {frame.hex()}")
            else:
                self.assertEqual(result, expected, f"bit {bit} of {frame.hex()}")

    def test_profile1(self):
        # counter offset, CRC offset, nibble offset, length in bits
        layouts = [(8, 0, 12, 64), (12, 0, 8, 64), (20, 8, 24, 48), (56, 24, 60, 64), (4, 8, 16, 24)]
        for (cnt_off, crc_off, nib_off, length), mode in [(l, m) for l in layouts for m in P01_MODES]:
            for data_id, counter in [(0x1234, 0), (0xBEEF, 7), (0x0F01, 14), (self.rng.randrange(1 << 16), 5),
                                     (self.rng.randrange(1 << 16), 10)]:
                if mode == "NIBBLE" and nib_off // 8 == crc_off // 8:
                    continue
                with self.subTest(layout=(cnt_off, crc_off, nib_off, length), mode=mode, data_id=data_id,
                                  counter=counter):
                    data = self.data(length // 8)
                    cfg = (cnt_off, crc_off, data_id, nib_off, P01_MODES[mode], length)
                    expected = p01_frame(data, cnt_off, crc_off, data_id, nib_off, mode, counter)
                    self.assertEqual(self.protect("p01", "protect", *cfg, counter, hexstr(data)).hex(),
                                     expected.hex())
                    self.assertEqual(self.check("p01", "check", *cfg, hexstr(expected)), (0, 4))  # INITIAL

                    def verdict(frame):
                        c = frame[cnt_off // 8] >> 4 if cnt_off % 8 else frame[cnt_off // 8] & 0x0F
                        if c == 15:
                            return WRONG_INPUT, None
                        same = p01_frame(frame, cnt_off, crc_off, data_id, nib_off, mode, c) == frame
                        return 0, 4 if same else 2  # INITIAL or WRONGCRC
                    self.assert_flips_judged(expected, ("p01", "check") + cfg, verdict)

    def test_profile2(self):
        for length in (2, 3, 8, 12, 16):
            for _ in range(4):
                id_list = self.data(16)
                counter = self.rng.randrange(16)
                with self.subTest(length=length, id_list=id_list.hex(), counter=counter):
                    data = self.data(length)
                    expected = p02_frame(data, id_list, counter)
                    self.assertEqual(
                        self.protect("p02", "protect", id_list.hex(), length * 8, counter, hexstr(data)).hex(),
                        expected.hex())
                    self.assertEqual(self.check("p02", "check", id_list.hex(), length * 8, hexstr(expected)),
                                     (0, 4))  # INITIAL
                    self.assert_flips_judged(
                        expected, ("p02", "check", id_list.hex(), length * 8),
                        lambda f: (0, 4 if p02_frame(f, id_list, f[1] & 0x0F) == f else 2))

    def test_profile2_counter_ids_detect_every_single_bit_change(self):
        # Data id lists of the form base + counter (base a multiple of 16), as
        # the project's configuration uses: a change of a counter bit then
        # changes the data id in the same bit, a two-bit pattern that CRC-8H2F
        # always detects within 8 bytes.
        for base in range(0x00, 0x100, 0x10):
            id_list = bytes(base + i for i in range(16))
            for counter in range(16):
                data = self.data(8)
                frame = p02_frame(data, id_list, counter)
                self.assert_flips_judged(frame, ("p02", "check", id_list.hex(), 64), lambda f: (0, 2))

    def test_profile5(self):
        for length, offset in [(3, 0), (8, 0), (8, 40), (12, 32), (20, 136)]:
            for data_id, counter in [(0x0000, 0), (0x1234, 1), (0xFFFF, 255), (self.rng.randrange(1 << 16), 77)]:
                with self.subTest(length=length, offset=offset, data_id=data_id, counter=counter):
                    data = self.data(length)
                    cfg = (offset, length * 8, data_id)
                    expected = p05_frame(data, offset, data_id, counter)
                    self.assertEqual(self.protect("p05", "protect", *cfg, counter, hexstr(data)).hex(),
                                     expected.hex())
                    ret, status = self.check("p05", "check", *cfg, hexstr(expected))
                    self.assertEqual(ret, 0)
                    self.assertNotEqual(status, 7)
                    self.assert_flips_rejected(expected, ("p05", "check") + cfg, lambda r: r == (0, 7))

    def test_profile6_worked_example_and_random(self):
        data = self.data(21)
        frame = self.protect("p06", "protect", 64, 168, 168, 0x1234, 1, hexstr(data))
        self.assertEqual(frame.hex(), p06_frame(data, 64, 0x1234, 1).hex())
        self.assertEqual(frame[10:13], bytes([0x00, 0xA8, 0x80]))
        self.assertEqual(frame[:8] + frame[13:], data[:8] + data[13:])
        for length, offset, lo, hi in [(5, 0, 40, 40), (21, 64, 168, 168), (30, 0, 40, 400), (30, 200, 40, 400)]:
            data_id, counter = self.rng.randrange(1 << 16), self.rng.randrange(256)
            with self.subTest(length=length, offset=offset):
                data = self.data(length)
                expected = p06_frame(data, offset, data_id, counter)
                self.assertEqual(self.protect("p06", "protect", offset, lo, hi, data_id, counter,
                                              hexstr(data)).hex(), expected.hex())
                ret, status = self.check("p06", "check", offset, lo, hi, data_id, hexstr(expected))
                self.assertEqual(ret, 0)
                self.assertNotEqual(status, 7)

    def test_profile7(self):
        for length, offset in [(20, 0), (26, 16), (40, 160)]:
            data_id, counter = self.rng.randrange(1 << 32), self.rng.randrange(1 << 32)
            with self.subTest(length=length, offset=offset):
                data = self.data(length)
                expected = p07_frame(data, offset, data_id, counter)
                self.assertEqual(self.protect("p07", "protect", offset, 160, 640, data_id, counter,
                                              hexstr(data)).hex(), expected.hex())
                ret, status = self.check("p07", "check", offset, 160, 640, data_id, hexstr(expected))
                self.assertEqual(ret, 0)
                self.assertNotEqual(status, 2)
        # The first check after the initialisation accepts counter 0 as OK.
        frame = p07_frame(self.data(24), 0, 0xCAFE, 0)
        self.assertEqual(self.check("p07", "check", 0, 160, 640, 0xCAFE, hexstr(frame)), (0, 0))


if __name__ == "__main__":
    unittest.main()
