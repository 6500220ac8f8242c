"""Receive scaling of the signal adaptation layer in the running process: CAN
frames injected on "CanController_0"/"_1" (packed with python3-canmatrix)
reach the application ports after the copy of their period. Expected values
come from the test's own model of the conversion, never from the ECU's
tables. The working factor table starts at zero; a test that needs live rows
writes them into it at its link address, as a calibration tool would."""

import struct
import unittest
import warnings

from crccheck.crc import Crc8SaeJ1850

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
MSG04_ID, MSG23_ID = 0x1CC, 0x126
PDU_MSG01, PDU_MSG04, PDU_MSG23 = 1, 4, 23  # the layer's indices of the received PDUs
PREPASSED, PREFAILED = 2, 3
MSG01_EVENTS = (58, 59, 60, 61, 62)
MSG23_EVENTS = (73, 74, 75)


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
# Msg04: J1850 in byte 0 over bytes 1 to 7 and an alive counter in byte 1,
# both carried as signals too.
MSG04 = frame(8, [("Sig08Bit", 0, 8), ("Sig04Bit", 8, 4), ("Sig14Bit", 12, 14), ("Sig13Bit", 26, 13),
                  ("Sig11Bit", 39, 11), ("Sig10Bit", 50, 10)])
MSG23 = frame(8, [("BitField01", 0, 5), ("BitField02", 5, 8), ("Sig08Bit_b0", 13, 1), ("Sig08Bit_b1", 14, 1),
                  ("Sig08Bit_b5", 15, 2), ("Sig16Bit", 17, 16)])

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


def msg04(values, good_crc=True):
    """A Msg04 frame with its J1850 byte computed over bytes 1 to 7 (or a
    wrong one)."""
    data = bytearray(MSG04.encode({**values, "Sig08Bit": 0}))
    data[0] = Crc8SaeJ1850.calc(data[1:]) ^ (0 if good_crc else 0x5A)
    return bytes(data)


def msg04_ports(frame_bytes):
    """The Msg04 ports a frame's raw values give: raw within its range
    limited one below the top, else 0; Sig08Bit limited to 126."""
    bits = int.from_bytes(frame_bytes, "little")
    field = lambda lsb, n: (bits >> lsb) & ((1 << n) - 1)
    return {"Sig14Bit": min(field(12, 14), 16382), "Sig13Bit": min(field(26, 13), 8190),
            "Sig11Bit": min(field(39, 11), 2046), "Sig10Bit": min(field(50, 10), 1022),
            "Sig08Bit": min(field(0, 8), 126), "Sig04Bit": field(8, 4)}


def msg23_sig08(previous, b0, b1, b5):
    """Msg23Sig08Bit from its staging value and the three raw fields, and the
    failure flags (ERROR, INVALID, NULL) of events 73 to 75."""
    v = previous | 0x01
    v = (v | 0x02) if b1 else (v & ~0x02)
    error = b5 in (2, 3)
    if b5 == 3:
        v &= ~0x60
    invalid = b1 == 0
    if invalid:
        v &= ~0x60
    null = b0 == 0
    if null:
        v |= 0x60
    if not (error or invalid or null):
        v = (v & ~0x60) | (b5 << 5)  # b5 is below 2 here
    return v & 0xFF, (error, invalid, null)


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
        if ticks:
            self.ticks(ticks)  # the driver hands the frame up; the copies and scalings of the periods run

    def port(self, name, fmt="<H"):
        return self.memory.read(name, fmt)

    def byte(self, symbol, offset):
        return self.memory.read_bytes(symbol, 1, offset)[0]

    def inject_until_copied(self, pdu, msg_id, data, controller=0):
        """Injects a frame and ticks one at a time until the reception callout
        has counted it and the copy of its period has taken it (the scaling
        function runs right after that copy, in the same period)."""
        producer = self.byte("ComScl_Appl_TransferData_Producer_au8", pdu)
        self.inject(msg_id, data, controller, ticks=0)
        for _ in range(50):
            if self.byte("ComScl_Appl_TransferData_Producer_au8", pdu) != producer:
                break
            self.ticks(1)
        else:
            self.fail(f"PDU {pdu}: the frame was not counted within 50 ticks")
        producer = self.byte("ComScl_Appl_TransferData_Producer_au8", pdu)
        for _ in range(200):
            if self.byte("ComScl_Appl_TransferData_Consumer_au8", pdu) == producer:
                return producer
            self.ticks(1)
        self.fail(f"PDU {pdu}: no copy of the frame within 200 ticks")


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

    def test_a_msg04_frame_failing_its_j1850_check_leaves_every_port(self):
        u8 = ("Sig08Bit", "Sig04Bit")
        ports = lambda: {n: self.port(f"ApplPort_Msg04{n}", "<B" if n in u8 else "<H")
                         for n in ("Sig14Bit", "Sig13Bit", "Sig11Bit", "Sig10Bit", "Sig08Bit", "Sig04Bit")}
        good = msg04({"Sig04Bit": 1, "Sig14Bit": 16383, "Sig13Bit": 100, "Sig11Bit": 2047, "Sig10Bit": 5})
        self.inject_until_copied(PDU_MSG04, MSG04_ID, good)
        self.assertEqual(ports(), msg04_ports(good))
        other = {"Sig04Bit": 2, "Sig14Bit": 7, "Sig13Bit": 8191, "Sig11Bit": 3, "Sig10Bit": 1023}
        producer = self.inject_until_copied(PDU_MSG04, MSG04_ID, msg04(other, good_crc=False))
        self.assertEqual(producer & 0x0F, 0x04, "the callout failed the checksum")
        self.assertEqual(ports(), msg04_ports(good))
        # The same values under a correct checksum byte reach the ports.
        fixed = msg04(other)
        self.assertNotEqual(msg04_ports(fixed), msg04_ports(good))
        self.inject_until_copied(PDU_MSG04, MSG04_ID, fixed)
        self.assertEqual(ports(), msg04_ports(fixed))


class ComSclSignalValueEventsTest(ScalingCase):
    """A process in which Msg01 and Msg23_Rx get frames only here. The tests
    run in name order: the first looks at Msg01 before any frame of it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        watch_dem_reports(cls.gdb)

    def reports(self, start, events):
        """(event, status) of the reports of events since report number start."""
        return [r[:2] for r in dem_reports(self.gdb)[start:] if r[0] in events]

    def test_0_msg01_before_its_first_valid_reception(self):
        # Marks in every port: a port written by the scaling would lose its mark.
        marks = {"Sig01Bit": ("<b", -3), "Sig02Bit": ("<b", 7), "Sig03Bit": ("<b", -9), "Sig04Bit": ("<b", 11),
                 "Sig05Bit": ("<b", -13), "Sig08Bit": ("<B", 201), "Sig09Bit": ("<h", -1234),
                 "Sig12Bit": ("<h", 4321), "Sig16Bit": ("<h", -30000)}
        for name, (fmt, value) in marks.items():
            self.memory.write(f"ApplPort_Msg01{name}", struct.pack(fmt, value))
        start = len(dem_reports(self.gdb))
        calls = self.memory.read("kvo_OsCounters_Cnt_5ms_u32", "<I")
        self.ticks(50)
        calls = self.memory.read("kvo_OsCounters_Cnt_5ms_u32", "<I") - calls
        self.assertGreater(calls, 0)
        self.assertEqual(self.reports(start, MSG01_EVENTS), [(e, PREFAILED) for e in MSG01_EVENTS] * calls)
        self.assertEqual({n: self.port(f"ApplPort_Msg01{n}", fmt) for n, (fmt, _) in marks.items()},
                         {n: value for n, (_, value) in marks.items()})

        # The first valid frame, every value within its rules: the call that
        # scales it passes every check and writes Sig16Bit's raw value.
        values = {sig.name: 0 for sig in MSG01.signals}
        values.update(Sig01Bit=-1, Sig04Bit=-4, Sig16Bit=1234)
        start = len(dem_reports(self.gdb))
        self.inject_until_copied(PDU_MSG01, MSG01_ID, MSG01.encode(values))
        self.assertEqual(self.reports(start, MSG01_EVENTS)[-5:], [(e, PREPASSED) for e in MSG01_EVENTS])
        self.assertEqual(self.port("ApplPort_Msg01Sig16Bit", "<h"), 1234)

    def test_1_msg23_bit_fields_and_value_events(self):
        cases = [  # (BitField01, BitField02, b0, b1, b5, Sig16Bit)
            (0, 0, 0, 0, 0, 0),
            (0x15, 0xA5, 1, 1, 1, 65429),
            (0x1F, 0x01, 1, 1, 2, 65430),
            (0x0A, 0xFF, 1, 1, 3, 65535),
            (0x01, 0x80, 1, 0, 1, 1),
            (0x00, 0x00, 0, 1, 0, 0),
        ]
        sig08, bits = 0, 0  # the staging values of a fresh process
        for bf01, bf02, b0, b1, b5, sig16 in cases:
            with self.subTest(b0=b0, b1=b1, b5=b5):
                frame_bytes = MSG23.encode({"BitField01": bf01, "BitField02": bf02, "Sig08Bit_b0": b0,
                                            "Sig08Bit_b1": b1, "Sig08Bit_b5": b5, "Sig16Bit": sig16})
                start = len(dem_reports(self.gdb))
                self.inject_until_copied(PDU_MSG23, MSG23_ID, frame_bytes)
                sig08, failed = msg23_sig08(sig08, b0, b1, b5)
                bits = (bits & ~0x1FFF) | (bf01 << 8) | bf02
                self.assertEqual(self.port("ApplPort_Msg23Sig08Bit", "<B"), sig08)
                self.assertEqual(self.port("ApplPort_Msg23BitFieldU16"), bits)
                self.assertEqual(self.port("ApplPort_Msg23Sig16Bit", "<h"),
                                 model(ZERO_ROW, sig16, -32767, 32766) if sig16 <= 65429 else 32767)
                self.assertEqual(self.reports(start, MSG23_EVENTS)[-3:],
                                 [(e, PREFAILED if f else PREPASSED) for e, f in zip(MSG23_EVENTS, failed)])
        self.assertEqual(msg23_sig08(0, 0, 0, 0), (0x61, (False, True, True)))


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
