"""Receive scaling of the signal adaptation layer in the running process: CAN
frames injected on "CanController_0"/"_1" (packed with python3-canmatrix)
reach the application ports after the copy of their period. Expected values
come from the test's own model of the conversion, never from the ECU's
tables. The working factor table starts at zero; a test that needs live rows
writes them into it at its link address, as a calibration tool would."""

import struct
import unittest
import warnings

from gdbcall import CanOnlineCase, dem_reports, start_ipdu_groups, watch_dem_reports
from vecu import can_receive_frame

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    from canmatrix import Frame, Signal

A_RECEIVE = 5           # controller device action "ReceiveCanFrame"
NUM_IPDU_GROUPS = 71
FACTOR_ROW = struct.Struct("<B3x4i")
MSG00_ID, MSG01_ID, MSG09_ID, MSG10_ID, MSG16_ID = 0xFA, 0xFB, 0x29F, 0x2A0, 0x2BC
MSG20_ID, MSG21_ID = 0x7B, 0x7C
PREPASSED, PREFAILED = 2, 3


def frame(size, signals):
    """A canmatrix frame of `size` bytes with Intel signals (name, lsb, bits)
    or (name, lsb, bits, signed)."""
    f = Frame("f", size=size)
    for name, lsb, bits, *signed in signals:
        sig = Signal(name, size=bits, is_little_endian=True, is_signed=bool(signed and signed[0]))
        sig.set_startbit(lsb, bitNumbering=1, startLittle=True)
        f.add_signal(sig)
    return f


MSG00 = frame(8, [("Sig01Bit", 0, 1), ("Sig02Bit", 1, 2), ("Sig03Bit", 3, 3), ("Sig04Bit", 6, 4),
                  ("Sig05Bit", 10, 5), ("Sig08Bit", 15, 8), ("Sig09Bit", 23, 9), ("Sig12Bit", 32, 12),
                  ("Sig16Bit", 44, 16)])
MSG09 = frame(4, [("Sig16Bit", 0, 16), ("Sig15Bit", 16, 15)])
MSG10 = frame(4, [("Sig15Bit", 0, 15), ("Sig16Bit", 15, 16)])
MSG01 = frame(8, [("Sig01Bit", 0, 1, True), ("Sig02Bit", 1, 2, True), ("Sig03Bit", 3, 3),
                  ("Sig04Bit", 6, 4, True), ("Sig05Bit", 10, 5, True), ("Sig08Bit", 15, 8, True),
                  ("Sig09Bit", 23, 9, True), ("Sig12Bit", 32, 12, True), ("Sig16Bit", 44, 16, True)])
MSG16 = frame(7, [("Sig32Bit", 0, 32), ("Sig24Bit", 32, 24)])
MSG20 = frame(8, [("Sig12Bit", 0, 12), ("Sig20Bit", 12, 20), ("Sig32Bit", 32, 32)])
MSG21 = frame(8, [("Sig12Bit", 0, 12, True), ("Sig32Bit", 12, 32, True), ("Sig20Bit", 44, 20, True)])

ZERO_ROW = (0, 0, 0, 0, 0)
# Rows of the constant table, as a calibration tool would write them.
CONSTANT_ROWS = {
    0: (0, -1, 1, 1, 0),              # raw - 1
    6: (0, -2**31, 65537, 1, 0),      # a 16-bit raw spread over the signed 32-bit range
    37: (0, 100, 50, 1, 0),           # 100 + 50 raw
    40: (0, -10, -5, 1, 0),           # -10 - 5 raw
}
SINT32 = (-2**31, 2**31 - 1)
UINT32 = (0, 2**32 - 1)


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


def shortcut(row, x, lo, hi, signed):
    """A + B x at 32 bits without division (rows with C 1 and D 0), then
    limited; the sum wraps in the arithmetic's signedness."""
    _, a, b, _, _ = row
    v = (a + b * x) % 2**32
    if signed and v >= 2**31:
        v -= 2**32
    return max(lo, min(hi, v))


class ScalingCase(CanOnlineCase):
    """One ECU per class, its I-PDU groups started; frames are injected and
    the periods that copy and scale them are ticked through."""
    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)
        cls.ticks(10)

    def inject(self, msg_id, data, controller=1, ticks=100):
        data = bytes(data)
        self.assertEqual(self.link.send_action(self.dev[controller], A_RECEIVE, can_receive_frame(msg_id, len(data), data)), 0)
        self.ticks(ticks)  # the driver hands the frame up; the copies and scalings of the periods run

    def port(self, name, fmt="<H"):
        return self.memory.read(name, fmt)


class ComSclScalingTest(ScalingCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        watch_dem_reports(cls.gdb)

    def test_a_saturation_intervals_with_the_table_at_zero(self):
        for raw, expected in [(300, 222), (400, 253), (337, 222), (338, 253)]:
            with self.subTest(raw=raw):
                self.inject(MSG10_ID, MSG10.encode({"Sig15Bit": 0, "Sig16Bit": raw}))
                self.assertEqual(self.port("ApplPort_Msg10Sig16Bit"), expected)
        self.inject(MSG09_ID, MSG09.encode({"Sig16Bit": 100, "Sig15Bit": 0}))
        self.assertEqual(self.port("ApplPort_Msg09Sig16Bit"), 0)

    def test_a_msg00_fixed_values_and_its_value_event(self):
        cases = [  # (Sig02Bit, Sig12Bit, port Sig02Bit, event 57, port Sig12Bit or None: keeps)
            (0, 5, 0, PREFAILED, 1),
            (2, 100, 1, PREPASSED, 0),
            (2, 4093, 1, PREPASSED, None),
            (1, 4094, 1, PREPASSED, 0),
            (3, 4095, 1, PREPASSED, 65535),
            (2, 4093, 1, PREPASSED, None),
        ]
        for sig02, sig12, port02, status, port12 in cases:
            with self.subTest(sig02=sig02, sig12=sig12):
                before = self.port("ApplPort_Msg00Sig12Bit")
                values = {sig.name: 0 for sig in MSG00.signals}
                values.update(Sig02Bit=sig02, Sig12Bit=sig12, Sig16Bit=1)
                seen = len(dem_reports(self.gdb))
                self.inject(MSG00_ID, MSG00.encode(values), controller=0)
                self.assertEqual(self.memory.read("ApplPort_Msg00Sig02Bit", "<i"), port02)
                self.assertEqual(self.port("ApplPort_Msg00Sig12Bit"), before if port12 is None else port12)
                self.assertEqual(self.memory.read("ApplPort_Msg00Sig16Bit", "<i"), 0)
                # Between frames the PDU's reception deadline passes, which
                # fails the check at every 5 ms call; the call that scales the
                # frame passes it only for a valid Sig02Bit.
                statuses = {r[1] for r in dem_reports(self.gdb)[seen:] if r[0] == 57}
                self.assertIn(PREFAILED, statuses)
                self.assertEqual(PREPASSED in statuses, status == PREPASSED)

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

    def test_a_msg16_row_interval_and_fixed_values_with_the_table_at_zero(self):
        # Raw 18..250 use row 34 with a lower limit of 59; the rest gives 0.
        for raw, expected in [(100, model(ZERO_ROW, 100, 59, UINT32[1])), (300, 0),
                              (18, model(ZERO_ROW, 18, 59, UINT32[1])), (17, 0)]:
            with self.subTest(raw=raw):
                self.inject(MSG16_ID, MSG16.encode({"Sig32Bit": raw, "Sig24Bit": 0}), controller=0)
                self.assertEqual(self.port("ApplPort_Msg16Sig32Bit", "<I"), expected)
        self.assertEqual(model(ZERO_ROW, 100, 59, UINT32[1]), 59)

    def test_a_msg01_sig08bit_fixed_values_and_the_value_it_keeps(self):
        cases = [  # (raw, port or None: keeps)
            (-126, 254),
            (-127, None),
            (-128, 255),
            (-127, None),
            (-125, 0),
        ]
        for raw, expected in cases:
            with self.subTest(raw=raw):
                before = self.port("ApplPort_Msg01Sig08Bit", "<B")
                values = {sig.name: 0 for sig in MSG01.signals}
                values.update(Sig08Bit=raw)
                self.inject(MSG01_ID, MSG01.encode(values), controller=0)
                self.assertEqual(self.port("ApplPort_Msg01Sig08Bit", "<B"), before if expected is None else expected)


class ComSclConstantRowsTest(ScalingCase):
    """A second process whose working table holds the constant table's rows
    of the shortcut conversions, written before the first frame."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for index, row in CONSTANT_ROWS.items():
            cls.memory.write("ComScl_Appl_Scl_Factors", FACTOR_ROW.pack(*row), index * FACTOR_ROW.size)

    def test_msg00_rows_0_and_6(self):
        values = {sig.name: 0 for sig in MSG00.signals}
        values.update(Sig02Bit=2, Sig08Bit=50, Sig16Bit=1)
        self.inject(MSG00_ID, MSG00.encode(values), controller=0)
        self.assertEqual(self.port("ApplPort_Msg00Sig08Bit", "<B"), shortcut(CONSTANT_ROWS[0], 50, 1, 100, True))
        self.assertEqual(self.port("ApplPort_Msg00Sig16Bit", "<i"), shortcut(CONSTANT_ROWS[6], 1, *SINT32, True))
        self.assertEqual((shortcut(CONSTANT_ROWS[0], 50, 1, 100, True), shortcut(CONSTANT_ROWS[6], 1, *SINT32, True)),
                         (49, -2147418111))

    def test_msg20_row_37_and_msg21_row_40(self):
        self.inject(MSG20_ID, MSG20.encode({"Sig12Bit": 0, "Sig20Bit": 1000, "Sig32Bit": 0}), controller=0)
        self.assertEqual(self.port("ApplPort_Msg20Sig20Bit", "<I"), shortcut(CONSTANT_ROWS[37], 1000, *UINT32, False))
        self.inject(MSG21_ID, MSG21.encode({"Sig12Bit": 0, "Sig32Bit": 0, "Sig20Bit": -3}), controller=0)
        self.assertEqual(self.port("ApplPort_Msg21Sig20Bit", "<i"), shortcut(CONSTANT_ROWS[40], -3, *SINT32, True))
        self.assertEqual((shortcut(CONSTANT_ROWS[37], 1000, *UINT32, False), shortcut(CONSTANT_ROWS[40], -3, *SINT32, True)),
                         (50100, 5))


if __name__ == "__main__":
    unittest.main()
