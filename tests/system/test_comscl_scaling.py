"""Receive scaling of the signal adaptation layer in the running process: CAN
frames injected on "CanController_1" (packed with python3-canmatrix) reach
the application ports after the copy of their period. Expected values come
from the test's own model of the conversion, never from the ECU's tables.
The working factor table starts at zero; the test writes a row into it at
its link address, as a calibration tool would."""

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
MSG00_ID, MSG09_ID, MSG10_ID = 0xFA, 0x29F, 0x2A0
PREPASSED, PREFAILED = 2, 3


def frame(size, signals):
    """A canmatrix frame of `size` bytes with Intel signals (name, lsb, bits)."""
    f = Frame("f", size=size)
    for name, lsb, bits in signals:
        sig = Signal(name, size=bits, is_little_endian=True, is_signed=False)
        sig.set_startbit(lsb, bitNumbering=1, startLittle=True)
        f.add_signal(sig)
    return f


MSG00 = frame(8, [("Sig01Bit", 0, 1), ("Sig02Bit", 1, 2), ("Sig03Bit", 3, 3), ("Sig04Bit", 6, 4),
                  ("Sig05Bit", 10, 5), ("Sig08Bit", 15, 8), ("Sig09Bit", 23, 9), ("Sig12Bit", 32, 12),
                  ("Sig16Bit", 44, 16)])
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
        watch_dem_reports(cls.gdb)

    def inject(self, msg_id, data, controller=1, ticks=100):
        data = bytes(data)
        self.assertEqual(self.link.send_action(self.dev[controller], A_RECEIVE, can_receive_frame(msg_id, len(data), data)), 0)
        self.ticks(ticks)  # the driver hands the frame up; the copies and scalings of the periods run

    def port(self, name):
        return self.memory.read(name, "<H")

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


if __name__ == "__main__":
    unittest.main()
