"""Transmit scaling of the signal adaptation layer in the running process.

Application ports and rows of the working factor table are written at their
link addresses through the co-simulation link between directed steps, as a
plant model or a calibration tool would; the frames are taken from the CAN
bridge's record of what the controllers sent and decoded with
python3-canmatrix. Expected values come from the test's own reading of the
rules, the protection fields from python3-crccheck and plain XORs.
"""

import os
import socket
import struct
import unittest
import warnings
from functools import reduce

from crccheck.crc import Crc8Autosar

from vecuclient.canbridge import CanBridge
from vecu import HANG_GUARD_S, start_vecu, symbols, wait_for_line

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from canmatrix import Frame, Signal

COSIM_FRAME = 8192
COSIM_RECORD = struct.Struct("<B200s3xIIi7000si")  # bIsGet, name, offset, size, address, value, id
FACTOR_ROW = struct.Struct("<B3x4i")
CTRL0, CTRL1 = 0, 1
MSG00_TX, MSG20_TX, MSG21_TX, MSG22_TX, MSG23_TX = 0xFA, 0x7B, 0x7C, 0x125, 0x126
MSG50, MSG52, MSG54, MSG62, MSG69 = 0x64, 0x66, 0x168, 0x30C, 0x6A


def com_buffer(pdu):
    """The link name of Com's (file-local) buffer of a transmit I-PDU."""
    name = f"Com_IpduBuf_{pdu}"
    return f"_ZN12_GLOBAL__N_1{len(name)}{name}E"



def frame(size, signals):
    """A canmatrix frame with Intel signals (name, lsb, bits[, signed])."""
    f = Frame("f", size=size)
    for name, lsb, bits, *signed in signals:
        sig = Signal(name, size=bits, is_little_endian=True, is_signed=bool(signed and signed[0]))
        sig.set_startbit(lsb, bitNumbering=1, startLittle=True)
        f.add_signal(sig)
    return f


L_MSG00 = frame(8, [("Sig01Bit", 0, 1), ("Sig02Bit", 1, 2), ("Sig03Bit", 3, 3), ("Sig04Bit", 6, 4),
                  ("Sig05Bit", 10, 5), ("Sig08Bit", 15, 8), ("Sig09Bit", 23, 9), ("Sig12Bit", 32, 12),
                  ("Sig16Bit", 44, 16, True)])
L_MSG20 = frame(8, [("Sig12Bit", 0, 12), ("Sig20Bit", 12, 20), ("Sig32Bit", 32, 32)])
L_MSG21 = frame(8, [("Sig12Bit", 0, 12, True), ("Sig20Bit", 12, 20, True), ("Sig32Bit", 32, 32, True)])
L_MSG22 = frame(8, [("Sig08Bit", 0, 8), ("Sig10Bit", 8, 10), ("Sig24Bit", 18, 24)])
L_MSG23 = frame(8, [("BitField01", 0, 5), ("BitField02", 5, 8), ("Sig08Bit_b0", 13, 1), ("Sig08Bit_b1", 14, 1),
                  ("Sig08Bit_b5", 15, 2), ("Sig16Bit", 17, 16, True)])
L_MSG52 = frame(8, [("Sig09Bit", 30, 9)])


def decode(fr, data):
    return {name: s.raw_value for name, s in fr.decode(bytes(data)).items()}


def xor(data):
    return reduce(lambda a, b: a ^ b, data, 0)


class CoSim:
    """The process's co-simulation memory link: one client, fixed frames."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=HANG_GUARD_S)

    def close(self):
        self.sock.close()

    def exchange(self, is_get, address, size, value=b""):
        self.sock.sendall(COSIM_RECORD.pack(is_get, b"test", 0, size, address, value, 1).ljust(COSIM_FRAME, b"\0"))
        reply = b""
        while len(reply) < COSIM_FRAME:
            chunk = self.sock.recv(COSIM_FRAME - len(reply))
            if not chunk:
                raise AssertionError("the co-simulation link closed the connection")
            reply += chunk
        return COSIM_RECORD.unpack_from(reply)[5][:size]

    def write(self, address, data):
        self.exchange(0, address, len(data), bytes(data))

    def read(self, address, size):
        return self.exchange(1, address, size)


class TxScalingCase(unittest.TestCase):
    """One process per class, started with its clock directed so that the
    test's writes come before the first transmission where it needs that."""

    FIRST_PORTS = {}  # port -> (format, value), written before the first step

    @classmethod
    def setUpClass(cls):
        cls.symbols = symbols()
        cls.ecu = start_vecu(cls, directed=True, args=["--cosim-port-file=cosim-port"])
        port = int(wait_for_line(os.path.join(cls.ecu.workdir, "cosim-port")))
        cls.cosim = CoSim(port)
        cls.addClassCleanup(cls.cosim.close)
        for name, (fmt, value) in cls.FIRST_PORTS.items():
            cls.set_port(name, fmt, value)
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        cls.bridge.advance(1000)  # start-up: the controllers start, the cycles run

    @classmethod
    def set_port(cls, name, fmt, value):
        cls.cosim.write(cls.symbols[name], struct.pack(fmt, value))

    @classmethod
    def set_row(cls, k, row):
        cls.cosim.write(cls.symbols["ComScl_Appl_Scl_Factors"] + k * FACTOR_ROW.size, FACTOR_ROW.pack(0, *row))

    def latest(self, can_id, controller, ms=60):
        """The last frame of can_id sent in the next `ms` of ECU time."""
        start = self.bridge.now()
        self.bridge.advance(ms)
        frames = [f for f in self.bridge.sent(can_id, controller) if f.ecu_ms > start + 10]
        self.assertTrue(frames, f"no frame 0x{can_id:X} on controller {controller}")
        return frames[-1].data

    def values(self, fr, can_id, controller, ms=60):
        return decode(fr, self.latest(can_id, controller, ms))


class Msg00AndMsg21Test(TxScalingCase):
    FIRST_PORTS = {"ApplPort_Msg00Sig05Bit": ("<b", 4)}

    def test_1_msg00_sig05bit_keeps_its_last_value(self):
        # Port 4 from the start: the empty raw memory, 0, in every frame so far.
        sent = [decode(L_MSG00, f.data)["Sig05Bit"] for f in self.bridge.sent(MSG00_TX, CTRL1)]
        self.assertGreater(len(sent), 10)
        self.assertEqual(set(sent), {0})
        for port, expected in [(5, 31), (7, 31), (2, 3), (4, 3)]:
            with self.subTest(port=port):
                self.set_port("ApplPort_Msg00Sig05Bit", "<b", port)
                self.assertEqual(self.values(L_MSG00, MSG00_TX, CTRL1)["Sig05Bit"], expected)

    def test_2_msg00_sig02bit_follows_sig05bit_3(self):
        self.set_port("ApplPort_Msg00Sig02Bit", "<i", 1)  # VALID_E
        for port05, expected in [(3, 3), (0, 1), (3, 3)]:
            with self.subTest(sig05=port05):
                self.set_port("ApplPort_Msg00Sig05Bit", "<b", port05)
                self.assertEqual(self.values(L_MSG00, MSG00_TX, CTRL1)["Sig02Bit"], expected)
        self.set_port("ApplPort_Msg00Sig05Bit", "<b", 0)

    def test_3_msg00_sig09bit_every_5_ms(self):
        for port, expected in [(0, 6), (127, 508), (128, 0), (10, 6)]:
            with self.subTest(port=port):
                self.set_port("ApplPort_Msg00Sig09Bit", "<H", port)
                self.assertEqual(self.values(L_MSG00, MSG00_TX, CTRL1)["Sig09Bit"], expected)
        self.set_row(74, (3, 4, 1, 0))  # the configuration's row: 3 + 4 x
        self.assertEqual(self.values(L_MSG00, MSG00_TX, CTRL1)["Sig09Bit"], 3 + 4 * 10)
        self.set_row(74, (0, 0, 0, 0))

    def test_4_msg21_sig12bit(self):
        for port, expected in [(-21, 2047), (22, -2048), (-32768, 2047), (0, 0)]:
            with self.subTest(port=port):
                self.set_port("ApplPort_Msg21Sig12Bit", "<h", port)
                # With the working row at zero the computed interval sends 0.
                self.assertEqual(self.values(L_MSG21, MSG21_TX, CTRL1)["Sig12Bit"], expected)
        self.set_row(82, (2621, 524288, -5243, 0))
        for port, expected in [(0, 0), (5, -500)]:  # 2621 / -5243 = -0.4999; 2623061 / -5243 = -500.3
            with self.subTest(port=port, row=82):
                self.set_port("ApplPort_Msg21Sig12Bit", "<h", port)
                self.assertEqual(self.values(L_MSG21, MSG21_TX, CTRL1)["Sig12Bit"], expected)
        self.set_row(82, (0, 0, 0, 0))


class Msg52AndFlexRayTest(TxScalingCase):

    def test_msg52_sig09bit_saturation_intervals(self):
        for port, expected in [(0, 222), (337, 222), (338, 253), (510, 253), (511, 0)]:
            with self.subTest(port=port):
                self.set_port("ApplPort_Msg52Sig09Bit", "<H", port)
                self.assertEqual(self.values(L_MSG52, MSG52, CTRL0)["Sig09Bit"], expected)

    def test_frpdu50_sig03bit_in_coms_buffer(self):
        buf = self.symbols[com_buffer("FrPdu50_Tx")]
        for port, expected in [(15, 7), (16, 0), (3, 3)]:
            with self.subTest(port=port):
                self.set_port("ApplPort_FrPdu50Sig03Bit", "<B", port)
                self.bridge.advance(20)
                self.assertEqual((self.cosim.read(buf, 1)[0] >> 3) & 7, expected)


class LoopAndGateTest(TxScalingCase):

    def test_received_values_leave_on_the_other_network(self):
        self.bridge.inject(CTRL0, MSG20_TX, L_MSG20.encode({"Sig12Bit": 0, "Sig20Bit": 0, "Sig32Bit": 123456}))
        self.bridge.inject(CTRL0, MSG22_TX, L_MSG22.encode({"Sig08Bit": 0, "Sig10Bit": 0, "Sig24Bit": 5000000}))
        self.bridge.inject(CTRL0, MSG23_TX, L_MSG23.encode({"BitField01": 18, "BitField02": 52, "Sig08Bit_b0": 1,
                                                          "Sig08Bit_b1": 1, "Sig08Bit_b5": 0, "Sig16Bit": 0}))
        self.assertEqual(self.values(L_MSG20, MSG20_TX, CTRL1, ms=300)["Sig32Bit"], 123456)
        self.assertEqual(self.values(L_MSG22, MSG22_TX, CTRL1)["Sig24Bit"], 5000000)
        sent = self.values(L_MSG23, MSG23_TX, CTRL1)
        self.assertEqual((sent["BitField01"], sent["BitField02"], sent["Sig08Bit_b0"]), (18, 52, 1))

    def test_msg20_is_prepared_only_before_its_transmission(self):
        buf = self.symbols[com_buffer("Msg20_Tx")]
        # Right after a transmission (every 120 ms) the port changes.
        count = len(self.bridge.sent(MSG20_TX, CTRL1))
        self.assertTrue(self.bridge.wait_for(lambda: len(self.bridge.sent(MSG20_TX, CTRL1)) > count, ecu_ms=200))
        last = self.bridge.sent(MSG20_TX, CTRL1)[-1]
        self.set_port("ApplPort_Msg20Sig32Bit", "<I", 777777)
        changed_at = None
        while changed_at is None:
            self.bridge.step()
            if struct.unpack("<I", self.cosim.read(buf + 4, 4))[0] == 777777:
                changed_at = self.bridge.now()
            self.assertLess(self.bridge.now(), last.ecu_ms + 300, "the port never reached Com's buffer")
        following = lambda: [f for f in self.bridge.sent(MSG20_TX, CTRL1) if f.ecu_ms > last.ecu_ms]  # noqa: E731
        self.assertTrue(self.bridge.wait_for(following, ecu_ms=100))
        nxt = following()[0]
        # The buffer took the value in the last 20 ms call before the next
        # transmission, due 120 ms after the last one (a step is 10 ms).
        due = last.ecu_ms + 120
        self.assertGreaterEqual(changed_at, due - 30)
        self.assertLessEqual(changed_at, due + 10)
        self.assertEqual(decode(L_MSG20, nxt.data)["Sig32Bit"], 777777)


class CalloutsOnTheWireTest(TxScalingCase):
    FIRST_PORTS = {"ApplPort_Msg62Sig32Bit": ("<I", 0x12345678), "ApplPort_Msg62Sig24Bit": ("<I", 0xABCDEF)}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bridge.advance(2000)

    def frames(self, can_id, controller=CTRL0):
        sent = [f.data for f in self.bridge.sent(can_id, controller)]
        self.assertGreater(len(sent), 16, f"0x{can_id:X}")
        return sent

    def assertAdvancing(self, counters, modulo=16):
        """Counters step by exactly one from frame to frame: under the
        directed clock every transmission request reaches the wire, so the
        record has no gap, repeat or step back."""
        steps = [(b - a) % modulo for a, b in zip(counters, counters[1:])]
        self.assertEqual(set(steps), {1}, steps)
        self.assertTrue(any(b < a for a, b in zip(counters, counters[1:])), "the counter wraps")

    def test_msg50_counters_and_checksums(self):
        counters, groups = [], []
        for data in self.frames(MSG50):
            v = int.from_bytes(data, "little")
            counter = (v >> 6) & 0xF
            counters.append(counter)
            groups.append((v >> 3) & 7)
            # PDU checksum: the XOR of all bytes with the 12-bit field at 0, in its low 8 bits.
            field = (v >> 52) & 0xFFF
            self.assertEqual(field, xor((v & ~(0xFFF << 52)).to_bytes(8, "little")))
            # Group checksum over bytes 0-3 before the PDU counter was written:
            # the counter field still held the counter of the request before.
            before = (v & ~(0xF << 6)) | (((counter - 1) % 16) << 6)
            self.assertEqual(data[3], xor(before.to_bytes(8, "little")[:3]))
        self.assertAdvancing(counters)
        self.assertAdvancing(groups, modulo=8)

    def test_msg62_bytes_xor_to_zero(self):
        sent = self.frames(MSG62)
        self.assertEqual({xor(d) for d in sent}, {0})
        self.assertEqual(sent[-1][:7], bytes.fromhex("78563412efcdab"))

    def test_msg54_and_msg69_profile_2_headers(self):
        for can_id, controller, base in [(MSG54, CTRL1, 0x70), (MSG69, CTRL0, 0x80)]:
            with self.subTest(pdu=hex(can_id)):
                sent = self.frames(can_id, controller)
                self.assertAdvancing([d[1] & 0x0F for d in sent])
                for d in sent:
                    self.assertEqual(d[0], Crc8Autosar.calc(d[1:] + bytes([base + (d[1] & 0x0F)])))

    def test_msg52_counter_and_checksum_after_its_header(self):
        sent = self.frames(MSG52)
        counter = lambda d: ((d[6] & 3) << 2) | (d[7] >> 6)  # noqa: E731
        self.assertAdvancing([counter(d) for d in sent])
        checked = 0
        for prev, d in zip(sent, sent[1:]):
            self.assertEqual(d[7] & 1, xor(d[:7] + bytes([d[7] & 0xFE])) & 1)
            checked += 1
            # The header's CRC covers the bytes as they were before the counter
            # (Com had packed Sig04Bit's port, 0, there) and the checksum bit
            # (still the previous frame's) were written.
            before = bytearray(d)
            before[6] &= 0xFC
            before[7] = (before[7] & 0x3E) | (prev[7] & 1)
            self.assertEqual(d[0], Crc8Autosar.calc(bytes(before[1:]) + bytes([0x60 + (d[1] & 0x0F)])))
        self.assertGreater(checked, 10)


if __name__ == "__main__":
    unittest.main()
