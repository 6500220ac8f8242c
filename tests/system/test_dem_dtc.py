"""The Dem's DTC-side services in the running process on the directed clock,
called through gdb between Dem cycles: the DTC filter with its four
evaluation cycles, the status of a DTC, and the record readers by DTC and
by event.

The first two tests are those of test_dem_memory: they store event 69 (DTC
0x100058) and event 15 (DTC 0xFF0055, with freeze frames at speeds 0x21 and
0x42 and two occurrences) in primary locations 0 and 1. The tests run in
name order and share one process.
"""

import struct
import unittest

import test_dem
import test_dem_memory

DTC_MSG04 = 0x100058  # event 69
DTC_FIM1 = 0xFF0055  # event 15
FIM1 = test_dem_memory.FiM1
PENDING_NUMBER, PENDING_NEXT, PENDING_RECORD = 2, 3, 6
NO_MORE = 1
DET_SID_SETFILTER, DET_WRONG_PARAM = 0x13, 0x10


class DemDtcTest(test_dem_memory.DemMemoryTest):

    # ---- calls with outputs -----------------------------------------------------

    def set_filter(self, mask, origin=1):
        return self.call("Dem_SetDTCFilter", mask, 1, 1, origin, 1, 0, 1)

    def number(self):
        result, out = self.gdb.call_out("Dem_GetNumberOfFilteredDTC", None, data=bytes(2))
        return result & 0xFF, struct.unpack("<H", out)[0]

    def next_dtc(self):
        """(result, DTC, status)."""
        result, out = self.gdb.call_out("Dem_GetNextFilteredDTC", None, lambda a: a + 4, data=bytes(8))
        dtc, status = struct.unpack("<IB3x", out)
        return result & 0xFF, dtc, status

    def read_record(self, function, *args, room=16):
        """(result, the bytes written) of a reader that takes a buffer and the
        reference to its size as its last two arguments."""
        result, out = self.gdb.call_out(function, *args, lambda a: a + 8, None,
                                        data=struct.pack("<H6x", room) + bytes(room))
        size = struct.unpack_from("<H", out)[0]
        return result & 0xFF, out[8:8 + min(size, room)]

    # ---- the tests ------------------------------------------------------------------

    def test_5_the_filter_counts_after_four_cycles_and_lists_both_confirmed_dtcs(self):
        self.assertEqual(self.set_filter(0x08), 0)
        for _ in range(4):
            self.assertEqual(self.number()[0], PENDING_NUMBER)
            self.next_cycle()
        self.assertEqual(self.number(), (0, 2))
        self.assertEqual(self.next_dtc(), (0, DTC_MSG04, 0x2F))
        self.assertEqual(self.next_dtc(), (0, DTC_FIM1, 0x2F))
        self.assertEqual(self.next_dtc()[0], NO_MORE)

        # A new filter in between restarts the count; a waiting reader is told pending.
        self.assertEqual(self.set_filter(0x08), 0)
        self.next_cycle()
        self.assertEqual(self.set_filter(0x08), 0)
        self.assertEqual(self.number()[0], PENDING_NUMBER)
        self.assertEqual(self.next_dtc()[0], PENDING_NEXT)
        for _ in range(4):
            self.next_cycle()
        self.assertEqual(self.number(), (0, 2))

        self.assertEqual(self.set_filter(0), 0)
        for _ in range(4):
            self.next_cycle()
        self.assertEqual(self.number(), (0, 76), "mask 0 matches every DTC")

        for origin in (3, 0):
            self.clear_det()
            self.assertEqual(self.set_filter(0x08, origin), 1, origin)
            self.assertEqual(self.det_reports(test_dem.DEM), [(test_dem.DEM, 0, DET_SID_SETFILTER, DET_WRONG_PARAM)])

    def test_6_the_status_of_a_dtc(self):
        def status(dtc, kind=1, origin=1):
            result, out = self.gdb.call_out("Dem_GetStatusOfDTC", dtc, kind, origin, None, data=b"\x00")
            return result & 0xFF, out[0]

        self.assertEqual(status(DTC_MSG04), (0, 0x2F))
        self.assertEqual(status(0x123456)[0], 1)
        self.assertEqual(status(DTC_MSG04, origin=3)[0], 2)
        self.assertEqual(status(DTC_MSG04, kind=2)[0], 3)

    def test_7_records_read_by_dtc_and_by_event(self):
        snapshot = ("Dem_GetFreezeFrameDataByDTC", DTC_FIM1, 1, 1)
        self.assertEqual(self.read_record(*snapshot, 2)[0], PENDING_RECORD)
        self.next_cycle()
        self.assertEqual(self.read_record(*snapshot, 2), (0, bytes([0x02, 0x01, 0x04, 0x57, 0x42])))
        self.assertEqual(self.read_record(*snapshot, 1), (0, bytes([0x01, 0x01, 0x04, 0x57, 0x21])))
        self.assertEqual(self.read_record(*snapshot, 3)[0], 4)

        extended = ("Dem_GetExtendedDataRecordByDTC", DTC_FIM1, 1, 1)
        self.assertEqual(self.read_record(*extended, 0x04), (0, bytes([0x02])), "occurrence counter, read now")
        self.assertEqual(self.read_record(*extended, 0x03), (0, bytes([self.record(1).aging])))

        result, out = self.gdb.call_out("Dem_GetSizeOfFreezeFrameByDTC", 0x100067, 1, 1, 0xFF, None, data=bytes(2))
        self.assertEqual((result & 0xFF, struct.unpack("<H", out)[0]), (0, 20))

        result, out = self.gdb.call_out("Dem_SetFreezeFrameRecordFilter", 1, None, data=bytes(2))
        self.assertEqual((result & 0xFF, struct.unpack("<H", out)[0]), (0, 3))
        listed = []
        while True:
            result, out = self.gdb.call_out("Dem_GetNextFilteredRecord", None, lambda a: a + 4, data=bytes(8))
            if result & 0xFF != 0:
                break
            dtc, record = struct.unpack("<IB3x", out)
            listed.append((dtc, record))
        self.assertEqual(result & 0xFF, NO_MORE)
        self.assertEqual(listed, [(DTC_MSG04, 1), (DTC_FIM1, 1), (DTC_FIM1, 2)])

        self.assertEqual(self.read_record("Dem_GetEventFreezeFrameData", FIM1, 0xFF, 0, 0x0457), (0, bytes([0x42])))
        self.assertEqual(self.read_record("Dem_GetEventExtendedDataRecord", test_dem.MSG04_CHECKSUM, 0xCA),
                         (0, b"\xFF" * 6))

        self.new_cycle_1()
        result, out = self.gdb.call_out("Dem_GlobalGetFaultDetectionCounter", FIM1, None, data=b"\x55")
        self.assertEqual((result & 0xFF, struct.unpack("<b", out)[0]), (0, 0), "not tested since the cycle start")


for name in ("test_3_a_sixth_failing_dtc_finds_the_primary_memory_full",
             "test_4_a_confirmed_record_ages_in_ten_cycles_and_stays"):
    setattr(DemDtcTest, name, None)


if __name__ == "__main__":
    unittest.main()
