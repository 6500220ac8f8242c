"""The diagnostic event memory in the running process on the directed clock:
records stored from qualified failures, their counters and environmental
data through a pass and a new cycle, a full primary memory and aging.

Records are read as the 48 bytes at the link address of
Dem_EvMemEventMemory and decoded here from the record layout; the general
data (overflow flags, DTCs by occurrence time) and the NVRAM request bytes
likewise. Reports and cycle starts are called through gdb on the
application thread; each Dem main function is a dynamic printf point, so
the test steps one Dem cycle at a time. The tests run in name order and
share one process: the first one needs the fresh start.
"""

import struct
import unittest

import test_dem
import test_rte as rte

RECORD = struct.Struct("<HH34sBBBBBBI")
GENERIC = struct.Struct("<B5B5H")
START = 0  # operation-cycle state START
FiM1 = 15  # DTC 69: cycle 1, confirmed at the second failing cycle, two speed freeze frames
IN_USE, AGED = 0x1000, 0x0400
NVM_ROW = 5  # bytes per Dem NVRAM index in the request table
REQ_SHUTDOWN = 1
BLOCK_STATUS = 0


class Record:
    def __init__(self, raw):
        (self.status, self.event, self.data, self.failure, self.freeze_frames, self.aging, self.aging_tfslc,
         self.occurrence, self.trigger, self.time_id) = RECORD.unpack(raw)


class DemMemoryTest(test_dem.DemTest):

    def record(self, location):
        self.gdb.settle()
        return Record(self.memory.read_bytes("Dem_EvMemEventMemory", RECORD.size, RECORD.size * location))

    def generic(self):
        """(overflow flags by origin, DTCs by occurrence time)."""
        self.gdb.settle()
        values = self.memory.unpack("Dem_GenericNvData", GENERIC)
        return list(values[1:6]), list(values[6:11])

    def request(self, index, slot):
        return self.memory.read_bytes("Dem_NvMBlockStatusDoubleBuffer", 1, NVM_ROW * index + slot)[0]

    def report(self, event, status, speed=None):
        """A report of the event, with the vehicle speed the test layer gives
        at that moment; the next Dem cycle distributes it."""
        if speed is not None:
            self.memory.write("SBTLwiRte_Dem_DemReadVehicleSpeed__DATA", bytes([speed]))
        self.call("Dem_ReportErrorStatus", event, status)
        self.next_cycle()

    def new_cycle_1(self):
        self.assertEqual(self.call("Dem_SetOperationCycleState", 1, START), 0)
        self.next_cycle()

    def test_1_a_bad_msg04_frame_stores_event_69_in_location_0(self):
        self.counting(rte.msg04(7, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=False), test_dem.PREFAILED)
        rec = self.record(0)
        self.assertEqual((rec.status, rec.event, rec.failure, rec.occurrence, rec.freeze_frames, rec.trigger,
                          rec.time_id), (0x185F, test_dem.MSG04_CHECKSUM, 1, 1, 1, 0x01, 1))
        # Record 0xCA (6 bytes) and freeze frame 2 (6 bytes) from the placeholders.
        self.assertEqual(rec.data, b"\xFF" * 12 + bytes(22))
        self.assertEqual(self.status(test_dem.MSG04_CHECKSUM), 0x2F)
        overflow, by_time = self.generic()
        self.assertEqual(by_time, [0, 0, 0, 44, 44], "DTC 44 first and most recent confirmed, no failed DTC")
        self.assertEqual(overflow, [0] * 5)

    def test_2_a_threshold_two_event_through_a_pass_and_a_new_cycle(self):
        self.new_cycle_1()
        loc = 1
        steps = [
            # report, speed, status, failure, aging, occurrence, data, event byte
            (test_dem.FAILED, 0x21, 0x1057, 1, 0, 1, b"\xFF\xFF\x21\x00", 0x27),
            (test_dem.PASSED, 0x55, 0x1056, 1, 0, 1, b"\xFF\xFF\x21\x00", 0x26),
            (None, None, 0x1054, 1, 1, 1, b"\xFF\xFF\x21\x00", 0x64),
            (test_dem.FAILED, 0x42, 0x185F, 2, 0, 2, b"\xFF\xFF\x21\x42", 0x2F),
        ]
        for report, speed, status, failure, aging, occurrence, data, byte in steps:
            with self.subTest(report=report, speed=speed):
                if report is None:
                    self.new_cycle_1()
                else:
                    self.report(FiM1, report, speed)
                rec = self.record(loc)
                self.assertEqual((rec.event, rec.status, rec.failure, rec.aging, rec.occurrence),
                                 (FiM1, status, failure, aging, occurrence))
                self.assertEqual(rec.data[:4], data)
                self.assertEqual(self.status(FiM1), byte)

    def test_3_a_sixth_failing_dtc_finds_the_primary_memory_full(self):
        for event in (3, 4, 5):
            self.report(event, test_dem.FAILED)
        self.assertEqual([self.record(loc).event for loc in range(5)], [test_dem.MSG04_CHECKSUM, FiM1, 3, 4, 5])
        self.memory.write("Dem_NvMBlockStatusDoubleBuffer", b"\x00\x00")  # block status and request
        self.memory.write("Dem_GenericNvData", struct.pack("<H", 6), 6 + 2 * 2)  # 6 already most recent failed
        self.report(6, test_dem.FAILED)
        self.assertNotIn(6, [self.record(loc).event for loc in range(8)])
        self.assertEqual(self.status(6), 0x23, "failed, not pending")
        overflow, _ = self.generic()
        self.assertEqual(overflow, [0, 1, 0, 0, 0])
        # The Dem's NVRAM handling has merged the request into the block status.
        self.assertEqual(self.request(0, BLOCK_STATUS) & REQ_SHUTDOWN, 1, "the general data is written at shutdown")

    def test_4_a_confirmed_record_ages_in_ten_cycles_and_stays(self):
        loc = 1
        self.report(FiM1, test_dem.PASSED)
        for cycle in range(1, 12):
            self.new_cycle_1()
            rec = self.record(loc)
            self.assertEqual((rec.aging, rec.status & AGED != 0), (min(cycle, 10), cycle >= 10), cycle)
        self.assertEqual((rec.event, rec.status & IN_USE), (FiM1, IN_USE), "aging removes no record here")
        self.report(FiM1, test_dem.FAILED, 0x10)
        rec = self.record(loc)
        self.assertEqual((rec.aging, rec.status & AGED, rec.occurrence), (0, 0, 3))


for name in [n for n in dir(test_dem.DemTest) if n.startswith("test_")]:
    setattr(DemMemoryTest, name, None)


if __name__ == "__main__":
    unittest.main()
