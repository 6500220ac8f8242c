"""Signal conversion library against independent code: signal packing and
unpacking against scapy's CAN signal fields (Intel and Motorola), the SAE J1850
checksum against python3-crccheck."""

import functools
import random
import unittest

from crccheck.crc import Crc8SaeJ1850
from scapy.layers.can import BEUnsignedSignalField, LEUnsignedSignalField, SignalField, SignalPacket

from protect_cli import ProtectCli, hexstr

FRAME = 8  # scapy's signal fields cover 64 bits


def signal_packet(intel, pos, size):
    field = (LEUnsignedSignalField if intel else BEUnsignedSignalField)("sig", 0, start=pos, size=size)
    return type("Sig", (SignalPacket,), {"fields_desc": [field]})


def fits(intel, pos, size):
    if intel:
        return pos + size <= FRAME * 8
    msb_index = SignalField._lookup_table.index(pos)
    return msb_index + size <= FRAME * 8


def scapy_pack(pkt_cls, value):
    return bytes(pkt_cls(sig=value)).ljust(FRAME, b"\0")


class ComSclOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = ProtectCli()
        cls.rng = random.Random(4136)

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def signals(self, count):
        while count:
            intel = self.rng.random() < 0.5
            size = self.rng.choice([1, 2, 3, 4, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32])
            pos = self.rng.randrange(FRAME * 8)
            if fits(intel, pos, size):
                count -= 1
                yield intel, pos, size

    def test_pack_and_unpack_agree_with_scapy(self):
        for intel, pos, size in self.signals(400):
            with self.subTest(intel=intel, pos=pos, size=size):
                cls = signal_packet(intel, pos, size)
                value = self.rng.randrange(1 << size)
                background = bytes(self.rng.randrange(256) for _ in range(FRAME))
                # only the signal's bits change; the others keep the background
                mask = scapy_pack(cls, (1 << size) - 1)
                placed = scapy_pack(cls, value)
                expected = bytes((b & ~m) | p for b, m, p in zip(background, mask, placed))
                packed = self.cli.ask("pack", "1" if intel else "0", pos, size, value, hexstr(background))[0]
                self.assertEqual(packed, expected.hex())
                read = self.cli.ask("unpack", "1" if intel else "0", pos, size, hexstr(background))[0]
                self.assertEqual(int(read, 16), cls(background).sig)

    def test_j1850_checksum_and_xor8(self):
        self.assertEqual(self.cli.ask("j1850", 72, 0xFF, b"123456789\x00".hex())[0], "4b")
        for _ in range(60):
            pdu = bytes(self.rng.randrange(256) for _ in range(self.rng.randrange(1, 65)))
            startbit = self.rng.randrange(min(len(pdu) * 8, 256))  # an 8-bit start bit
            startup = self.rng.randrange(256)
            without = pdu[:startbit // 8] + pdu[startbit // 8 + 1:]
            self.assertEqual(int(self.cli.ask("j1850", startbit, startup, pdu.hex())[0], 16),
                             Crc8SaeJ1850.calc(without, initvalue=startup), pdu.hex())
            self.assertEqual(int(self.cli.ask("xor8", pdu.hex())[0], 16),
                             functools.reduce(lambda a, b: a ^ b, pdu, 0))


if __name__ == "__main__":
    unittest.main()
