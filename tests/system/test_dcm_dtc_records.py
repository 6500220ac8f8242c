"""The fault memory's records as a tester reads them, one DTC of each kind of
environmental data this ECU captures: the snapshot records (19 04) with
their data identifiers, the extended data records (19 06) with their record
numbers, each at its length, in the running process with scapy's ISO-TP
socket on 0x740 -> 0x760 over the CAN bridge. Events are failed through gdb
while the bridge does not step, with operation cycle 1 started (the test
events store only in it). Also the OBD channel's rule that a request frame
has all 8 bytes.
"""

import unittest

import can

import test_dcm_dtc
from gdbcall import Gdb
from test_dcm_seca_memory import Tester
from vecu import start_vecu
from vecuclient.canbridge import CanBridge

FAILED, PASSED = 1, 0
CYCLE_START = 0
TEST_CYCLE = 1
FILL = "ff"  # the bytes of a data element without a value

# Event, its DTC, and what 19 04 <DTC> FF and 19 06 <DTC> FF answer after the
# status byte: snapshot records as (record, [(DID, length)]), extended data
# records as (record, length); None: the answer is 7F 19 31. Every event is
# failed twice, passed in between. (DTC 0x100001's 0x13BB and 0xCA:
# test_dcm_dtc. The primary memory holds five entries.)
CASES = (
    (77, "100066", [(1, [(0x07E5, 1), (0x13BB, 6), (0x0BD7, 6)])],
     [(0x24, 6), (0x37, 1), (0x58, 6), (0xCA, 6), (0xD3, 2)]),
    (66, "100055", [(1, [(0x0670, 4), (0x0669, 4)])], [(0xCA, 6)]),
    (10, "ff0011", [(1, [(0x0457, 1)]), (2, [(0x0457, 1)])], [(0x03, 1), (0x04, 1)]),
    (12, "ff0023", None, [(0x03, 1), (0x04, 1)]),
    (86, "0001f4", [(1, [(0x15B3, 2)])], None),
    (19, "000005", None, None),
)


def snapshots(body):
    """[(record, [(DID, data)])] of a 19 04 answer's records."""
    out = []
    while body:
        record, count, body = body[0], body[1], body[2:]
        dids = []
        for _ in range(count):
            did = int.from_bytes(body[:2], "big")
            dids.append((did, body[2:2 + size_of(did)]))
            body = body[2 + size_of(did):]
        out.append((record, dids))
    return out


def size_of(did):
    sizes = {d: n for case in CASES if case[2] for _, dids in case[2] for d, n in dids}
    if did not in sizes:
        raise AssertionError(f"data identifier {did:#06x} is none of the table's")
    return sizes[did]


def extended(body):
    """[(record, data)] of a 19 06 answer's records."""
    sizes = {r: n for case in CASES if case[3] for r, n in case[3]}
    out = []
    while body:
        record = body[0]
        if record not in sizes:
            raise AssertionError(f"extended record {record:#04x} is none of the table's")
        out.append((record, body[1:1 + sizes[record]]))
        body = body[1 + sizes[record]:]
    return out


class DtcRecordsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=True)
        cls.addClassCleanup(cls.bridge.close)
        cls.uds = Tester(cls.bridge)
        cls.addClassCleanup(cls.uds.close)
        assert cls.bridge.wait_for(lambda: cls.uds.ask(bytes.fromhex("3e00"), ecu_ms=20) != [], 5000)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.call("Dem_SetOperationCycleState", TEST_CYCLE, CYCLE_START)
        cls.uds.idle(100)
        for event, *_ in CASES:
            for status in (FAILED, PASSED, FAILED):
                for _ in range(4):  # counter-debounced events take a few reports
                    cls.gdb.call("Dem_ReportErrorStatus", event, status)
                    cls.uds.idle(100)
        cls.uds.idle(100)

    def ask(self, request):
        answers = test_dcm_dtc.DtcServicesTest.exchange(self.uds, bytes.fromhex(request), 3000)
        self.assertEqual(len(answers), 1, request)
        return bytes.fromhex(answers[0])

    def test_snapshot_and_extended_records_of_each_kind(self):
        for event, dtc, snaps, records in CASES:
            with self.subTest(event=event, dtc=dtc):
                answer = self.ask("1904" + dtc + "ff")
                if snaps is None:
                    self.assertEqual(answer, bytes.fromhex("7f1931"))
                else:
                    self.assertEqual(answer[:5], bytes.fromhex("5904" + dtc))
                    got = snapshots(answer[6:])
                    self.assertEqual([(r, [(d, len(v)) for d, v in dids]) for r, dids in got], snaps)
                answer = self.ask("1906" + dtc + "ff")
                if records is None:
                    self.assertEqual(answer, bytes.fromhex("7f1931"))
                else:
                    self.assertEqual(answer[:5], bytes.fromhex("5906" + dtc))
                    got = extended(answer[6:])
                    self.assertEqual([(r, len(v)) for r, v in got], records)
                    data = dict(got)
                    # The aging counter as stored, the occurrence counter per failure.
                    if 0x04 in data:
                        self.assertEqual((data[0x03], data[0x04]), (b"\0", b"\2"))
                    # Vehicle speed, mileage, ignition cycles, the temperatures
                    # and 0xD3's occurrence counter have no source here: 0xFF.
                    for record in (0x24, 0x37, 0x58, 0xCA, 0xD3):
                        if record in data:
                            self.assertEqual(data[record].hex(), FILL * len(data[record]))

    def test_the_values_behind_the_snapshot_identifiers(self):
        answer = self.ask("1904" + "100066" + "01")
        (_, dids), = snapshots(answer[6:])
        self.assertEqual({did: value.hex() for did, value in dids},
                         {0x07E5: FILL, 0x13BB: FILL * 6, 0x0BD7: FILL * 6})
        # The time base's nanoseconds, least significant byte first, and its seconds.
        (_, dids), = snapshots(self.ask("1904" + "100055" + "01")[6:])
        self.assertLess(int.from_bytes(dict(dids)[0x0670], "little"), 1_000_000_000)

    def test_obd_requests_take_full_frames(self):
        bus = can.Bus(interface="virtual", channel=self.bridge.channel(0))
        self.addCleanup(bus.shutdown)
        for data, answered in ((bytes.fromhex("020100"), False), (bytes.fromhex("0201000000000000"), True),
                               (bytes.fromhex("02010055555555"), False), (bytes.fromhex("02010055555555aa"), True)):
            with self.subTest(request=data.hex(" ")):
                before = len(self.bridge.sent(0x7E8))
                bus.send(can.Message(arbitration_id=0x743, is_extended_id=False, data=data))
                self.bridge.step(30)
                sent = self.bridge.sent(0x7E8)[before:]
                if answered:
                    self.assertEqual([len(f.data) for f in sent], [8])
                    self.assertEqual(bytes(sent[0].data[:7]), bytes.fromhex("06410000000001"))
                else:
                    self.assertEqual(sent, [])


if __name__ == "__main__":
    unittest.main()
