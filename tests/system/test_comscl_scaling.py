"""Receive scaling of the signal adaptation layer in the running process: CAN
frames injected on "CanController_1" (packed with python3-canmatrix) reach
the application ports after the copy of their period. Expected values come
from the test's own model of the conversion, never from the ECU's tables.
The working factor table starts at zero; the test writes a row into it at
its link address, as a calibration tool would."""

import struct
import unittest
import warnings

from gdbcall import CanOnlineCase, start_ipdu_groups
from vecu import can_receive_frame

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from canmatrix import Frame, Signal

A_RECEIVE = 5           # controller device action "ReceiveCanFrame"
NUM_IPDU_GROUPS = 71
FACTOR_ROW = struct.Struct("<B3x4i")
MSG09_ID, MSG10_ID = 0x29F, 0x2A0


def frame(size, signals):
    """A canmatrix frame of `size` bytes with Intel signals (name, lsb, bits)."""
    f = Frame("f", size=size)
    for name, lsb, bits in signals:
        sig = Signal(name, size=bits, is_little_endian=True, is_signed=False)
        sig.set_startbit(lsb, bitNumbering=1, startLittle=True)
        f.add_signal(sig)
    return f


MSG09 = frame(4, [("Sig16Bit", 0, 16), ("Sig15Bit", 16, 15)])
MSG10 = frame(4, [("Sig15Bit", 0, 15), ("Sig16Bit", 15, 16)])


def model(row, x, lo, hi):
    """(A + B x) / (C + D x) at 32 bits, signed (the row has a negative
    coefficient), nearest integer with halves away from zero, then limited."""
    _, a, b, c, d = row
    wrap = lambda v: ((v + 2**31) % 2**32) - 2**31
    num, den = wrap(a + b * x), wrap(c + d * x)
    if num == 0:
        q = 0
    elif den == 0:
        q = hi if num > 0 else lo
    else:
        mag = (2 * abs(num) + abs(den)) // (2 * abs(den))
        q = -mag if (num < 0) != (den < 0) else mag
    return max(lo, min(hi, q))


class ComSclScalingTest(CanOnlineCase):
    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)
        cls.ticks(10)

    def inject(self, msg_id, data):
        data = bytes(data)
        self.assertEqual(self.link.send_action(self.dev[1], A_RECEIVE, can_receive_frame(msg_id, len(data), data)), 0)
        self.ticks(100)  # the driver hands the frame up; the 50 and 100 ms copies and scalings run

    def port(self, name):
        return self.memory.read(name, "<H")

    def test_a_saturation_intervals_with_the_table_at_zero(self):
        for raw, expected in [(300, 222), (400, 253), (337, 222), (338, 253)]:
            with self.subTest(raw=raw):
                self.inject(MSG10_ID, MSG10.encode({"Sig15Bit": 0, "Sig16Bit": raw}))
                self.assertEqual(self.port("ApplPort_Msg10Sig16Bit"), expected)
        self.inject(MSG09_ID, MSG09.encode({"Sig16Bit": 100, "Sig15Bit": 0}))
        self.assertEqual(self.port("ApplPort_Msg09Sig16Bit"), 0)

    def test_b_a_calibrated_row_whose_quotient_leaves_32_bits(self):
        row = (0, -2**31, 0, -1, 0)
        self.memory.write("ComScl_Appl_Scl_Factors", FACTOR_ROW.pack(*row), 24 * FACTOR_ROW.size)
        self.inject(MSG09_ID, MSG09.encode({"Sig16Bit": 100, "Sig15Bit": 0}))
        self.assertEqual(self.port("ApplPort_Msg09Sig16Bit"), model(row, 100, 0, 65535))
        self.assertIsNone(self.ecu.proc.poll(), "the process runs on")
        row = (14, 0, 59035, 16384, 0)
        self.memory.write("ComScl_Appl_Scl_Factors", FACTOR_ROW.pack(*row), 24 * FACTOR_ROW.size)
        self.inject(MSG09_ID, MSG09.encode({"Sig16Bit": 16383, "Sig15Bit": 0}))
        self.assertEqual(self.port("ApplPort_Msg09Sig16Bit"), model(row, 16383, 0, 65535))
        self.assertEqual(model(row, 16383, 0, 65535), 59031)


if __name__ == "__main__":
    unittest.main()
