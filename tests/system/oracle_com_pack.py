"""Com's signal packing and unpacking against independent packers:
python3-canmatrix (Intel and Motorola, signed, 32- and 64-bit floats) and
scapy's CAN signal fields, over random values for every type code, plus the
documented layouts of the packing routines."""

import random
import struct
import unittest
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from canmatrix import Frame, Signal
from scapy.layers.can import BEUnsignedSignalField, LEUnsignedSignalField, SignalPacket

from protect_cli import LineCli

# Signal type codes: (code, bits, signed)
TYPES = [(0, 8, False), (1, 8, True), (2, 16, False), (3, 16, True), (4, 32, False), (5, 32, True),
         (6, 1, False), (12, 32, False)]


def cm_frame(big, lsb, size, signed=False, is_float=False, frame_len=8):
    """A canmatrix frame with one signal whose least significant bit is at lsb."""
    sig = Signal("s", size=size, is_little_endian=not big, is_signed=signed, is_float=is_float)
    sig.set_startbit(lsb, bitNumbering=1, startLittle=True)
    frame = Frame("f", size=frame_len)
    frame.add_signal(sig)
    return frame


def msb_position(big, lsb, size):
    """Bit position of a signal's most significant bit (scapy's start for Motorola)."""
    if not big:
        return lsb + size - 1
    pos = lsb
    for _ in range(size - 1):
        pos = pos + 1 if pos % 8 != 7 else pos - 15
    return pos


def fits(big, lsb, size, frame_len):
    if not big:
        return lsb + size <= frame_len * 8
    return (lsb % 8 + size - 1) // 8 <= lsb // 8


class ComPackOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = LineCli("com_pack_cli")
        cls.rng = random.Random(4102)

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def random_field(self, bits, frame_len):
        while True:
            big = self.rng.random() < 0.5
            size = bits if bits in (1, 32) else self.rng.randint(2, bits)
            lsb = self.rng.randrange(frame_len * 8)
            if fits(big, lsb, size, frame_len):
                return big, lsb, size

    def test_every_type_against_canmatrix(self):
        for code, bits, signed in TYPES:
            for _ in range(150):
                frame_len = self.rng.choice([8, 8, 16, 64])
                big, lsb, size = self.random_field(bits, frame_len)
                is_float = code == 12
                with self.subTest(code=code, big=big, lsb=lsb, size=size, frame_len=frame_len):
                    frame = cm_frame(big, lsb, size, signed, is_float, frame_len)
                    background = bytes(self.rng.randrange(256) for _ in range(frame_len))
                    raw = self.rng.randrange(1 << size)
                    # Packing: only the field's bits change, as canmatrix places them.
                    ones = cm_frame(big, lsb, size, frame_len=frame_len).encode({"s": (1 << size) - 1})
                    if is_float:
                        value = struct.unpack("<f", struct.pack("<I", raw))[0]
                        if value != value:  # NaN has no unique encoding
                            continue
                        placed = frame.encode({"s": value})
                    else:
                        value = raw - (1 << size) if signed and raw >> (size - 1) else raw
                        placed = frame.encode({"s": value})
                    expected = bytes((b & ~m) | p for b, m, p in zip(background, ones, placed))
                    packed = self.cli.answer("pack", int(big), lsb, size, raw, background.hex())
                    self.assertEqual(packed, expected.hex())
                    # Unpacking (sign-extended for the signed codes) agrees with canmatrix's decoding.
                    got = int(self.cli.answer("unpack", int(big), lsb, size, int(signed), background.hex()), 16)
                    decoded = frame.decode(background)["s"].raw_value
                    if is_float:
                        self.assertEqual(struct.pack("<I", got), struct.pack("<f", decoded))
                    else:
                        if signed:
                            got = got - (1 << 32) if got >> 31 else got
                        self.assertEqual(got, decoded)

    def test_float64_against_canmatrix(self):
        for _ in range(200):
            big = self.rng.random() < 0.5
            frame_len = 24
            lsb = self.rng.randrange(frame_len * 8)
            if not fits(big, lsb, 64, frame_len):
                continue
            value = struct.unpack("<d", bytes(self.rng.randrange(256) for _ in range(8)))[0]
            if value != value:
                continue
            frame = cm_frame(big, lsb, 64, is_float=True, frame_len=frame_len)
            data = frame.encode({"s": value})
            with self.subTest(big=big, lsb=lsb):
                bits = int(self.cli.answer("f64", int(big), lsb, data.hex()), 16)
                self.assertEqual(bits.to_bytes(8, "little"), struct.pack("<d", value))

    def test_unsigned_fields_against_scapy(self):
        for _ in range(300):
            big, lsb, size = self.random_field(32, 8)
            field = (BEUnsignedSignalField if big else LEUnsignedSignalField)(
                "sig", 0, start=msb_position(big, lsb, size) if big else lsb, size=size)
            cls = type("Sig", (SignalPacket,), {"fields_desc": [field]})
            value = self.rng.randrange(1 << size)
            with self.subTest(big=big, lsb=lsb, size=size):
                placed = bytes(cls(sig=value)).ljust(8, b"\0")
                self.assertEqual(self.cli.answer("pack", int(big), lsb, size, value, "00" * 8), placed.hex())
                frame = bytes(self.rng.randrange(256) for _ in range(8))
                self.assertEqual(int(self.cli.answer("unpack", int(big), lsb, size, 0, frame.hex()), 16),
                                 cls(frame).sig)

    def test_byte_arrays(self):
        for _ in range(100):
            n = self.rng.randint(1, 40)
            start = self.rng.randrange(8)
            data = bytes(self.rng.randrange(256) for _ in range(start + n + 3))
            # The comparison value holds the last four bytes, the first of them most significant.
            self.assertEqual(int(self.cli.answer("opaque", start * 8, n, data.hex()), 16),
                             int.from_bytes(data[start:start + n][-4:], "big"))
            value = self.rng.randrange(1 << 32)
            # An init value lands big-endian at the end and repeats its 4-byte pattern.
            pattern = value.to_bytes(4, "big")
            self.assertEqual(self.cli.answer("fill", value, n), bytes(pattern[(k - n) % 4] for k in range(n)).hex())

    def test_documented_layouts(self):
        ask = self.cli.answer
        self.assertEqual(ask("pack", 0, 4, 12, 0xABC, "05" + "00" * 7), "c5ab" + "00" * 6)
        self.assertEqual(ask("pack", 1, 12, 12, 0xABC, "00" * 8), "abc0" + "00" * 6)
        self.assertEqual(ask("pack", 0, 2, 3, 2, "ff" + "00" * 7), "eb" + "00" * 7)
        self.assertEqual(ask("pack", 0, 0, 32, 0xFEDCBA98, "00" * 8), "98badcfe" + "00" * 4)
        self.assertEqual(ask("pack", 0, 0, 31, 0xFEDCBA98, "00" * 8), "98badc7e" + "00" * 4)
        self.assertEqual(ask("unpack", 0, 4, 4, 1, "80" + "00" * 7), "fffffff8")  # -8
        f64 = struct.pack("<d", 3.5)
        self.assertEqual(int(ask("f64", 0, 64, ("00" * 8) + f64.hex()), 16).to_bytes(8, "little"), f64)
        self.assertEqual(ask("fill", 0xA1B2C3D4, 6), "c3d4a1b2c3d4")
        self.assertEqual(ask("opaque", 0, 6, "112233445566"), "33445566")


if __name__ == "__main__":
    unittest.main()
