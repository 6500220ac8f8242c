"""The diagnostic event manager's data across real restarts of the process in
one working directory: a kill after an immediately written record, an orderly
end (SIGTERM runs the Dem's shutdown and the NVRAM write-all), the warning
indicator and the disturbance memory.

The Dem's blocks are read from the flash image with the independent Fee image
reader and decoded here from their layouts; status bytes and records come
from process memory, services are called through gdb. Each test starts from
an empty working directory.
"""

import os
import shutil
import struct
import tempfile
import unittest

import feetool as ft
import test_dem
import test_rte as rte
from gdbcall import start_ipdu_groups, watch_dem_reports
from vecu import DirectedClock, ProcessMemory, start_vecu
from test_dem import A_RECEIVE, FAILED, PASSED, PREFAILED, PREPASSED, MSG04_CHECKSUM
from vecu import can_receive_frame

RECORD = struct.Struct("<HH34sBBBBBBI")
GENERIC = struct.Struct("<B5B5H")
DIST = struct.Struct("<B6sBH")
START = 0
FIM1 = 15      # DTC 69: cycle 1, written at shutdown
LAMP = 78      # indicator 1 (blinking), enable condition 0
# Persistent ids of the Dem's blocks in the image: general data, record
# locations 0 to 7, disturbance memory, status bytes, indicator attributes.
PID_GENERIC = 19121
PID_RECORDS = [9494, 9367, 13981, 14108, 512, 897, 4491, 4106]
PID_DIST = 31412
PID_STATUS = 20825
PID_INDICATOR = 25647
ALL_PIDS = [PID_GENERIC, *PID_RECORDS, PID_DIST, PID_STATUS, PID_INDICATOR]
LENGTHS = [16, *[48] * 8, 160, 95, 188]


class Record:
    def __init__(self, raw):
        (self.status, self.event, self.data, self.failure, self.freeze_frames, self.aging, self.aging_tfslc,
         self.occurrence, self.trigger, self.time_id) = RECORD.unpack(raw)


def dist_records(raw):
    """{record index: (event, counter)} of the stored disturbance records."""
    out = {}
    for i in range(16):
        counter, _, _, event = DIST.unpack_from(raw, 10 * i)
        if event:
            out[i] = (event, counter)
    return out


class DemPersistTest(test_dem.DemTest):

    @classmethod
    def setUpClass(cls):
        pass  # every test starts its own processes

    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        type(self).workdir = tempfile.mkdtemp(prefix="vecu-dem-persist-", dir=base)
        self.addCleanup(shutil.rmtree, self.workdir, True)
        self.boot()

    def boot(self):
        cls = type(self)
        cls.ecu = start_vecu(self, workdir=cls.workdir, directed=cls.DIRECTED_START,
                             args=["--vm-stop-grace-ms=10000"])
        cls.link = cls.ecu.link
        cls.clock = DirectedClock(cls.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=True)
        self.addCleanup(cls.memory.close)
        names = cls.link.devices()
        cls.dev = [names.index(n) for n in cls.CONTROLLERS]
        cls.watch_sends(self)
        cls.direct_time()
        cls.go_online()
        self.addCleanup(cls.gdb.close)  # before the process is stopped
        watch_dem_reports(cls.gdb)
        test_dem.watch_dem_mains(cls.gdb)
        start_ipdu_groups(cls.gdb, cls.memory, range(test_dem.NUM_IPDU_GROUPS), initialize=True)
        cls.aligned = False
        # On a new image the start-up writes (the status block among them)
        # take directed time: the tests begin once they are in the image.
        self.assertIsNotNone(self.cycles_until(lambda: self.image()[PID_STATUS], lambda w: w is not None),
                             "the start-up writes reach the image")

    def end(self, kill):
        self.gdb.close()
        self.memory.close()
        if kill:
            self.ecu.kill()
            self.assertTrue(self.ecu.killed)
        else:
            self.assertEqual(self.ecu.stop(), 0)

    def restart(self, kill=False):
        self.end(kill)
        self.boot()

    # ---- reading --------------------------------------------------------------

    def record(self, location):
        self.gdb.settle()
        return Record(self.memory.read_bytes("Dem_EvMemEventMemory", RECORD.size, RECORD.size * location))

    def image(self):
        return ft.reader(self.workdir).contents()

    def cycles_until(self, value, done, limit=1000):
        """value() once done(value()) holds, stepping 10 ms at a time, at
        most limit steps; None when it never did."""
        for _ in range(limit):
            v = value()
            if done(v):
                return v
            self.ticks(10)
        return None

    def report(self, event, status):
        self.call("Dem_ReportErrorStatus", event, status)
        self.next_cycle()

    def msg04(self, counter, good):
        frame = rte.msg04(counter, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=good)
        self.assertEqual(self.link.send_action(self.dev[rte.MSG04[0]], A_RECEIVE,
                                               can_receive_frame(rte.MSG04[1], 8, frame)), 0)

    def fail_69_and_15(self):
        """Event 69 confirmed through its Msg04 check (record at location 0,
        written at once); event 15 confirmed in its second failing cycle 1
        (location 1, written at shutdown)."""
        self.counting(rte.msg04(7, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=False), PREFAILED)
        self.assertEqual(self.record(0).status, 0x185F)
        self.assertEqual(self.call("Dem_SetOperationCycleState", 1, START), 0)
        self.next_cycle()
        self.report(FIM1, FAILED)
        self.report(FIM1, PASSED)
        self.assertEqual(self.call("Dem_SetOperationCycleState", 1, START), 0)
        self.next_cycle()
        self.report(FIM1, FAILED)
        self.assertEqual((self.record(1).event, self.status(FIM1)), (FIM1, 0x2F))

    def indicator(self):
        result, out = self.gdb.call_out("Dem_GetIndicatorStatus", 1, None, data=b"\x00")
        self.assertEqual(result & 0xFF, 0)
        return out[0]

    def blinking_counter(self):
        self.gdb.settle()
        return self.memory.unpack("Dem_AllIndicatorStatus", "<HH", 4)[0]

    # ---- the tests -------------------------------------------------------------

    def test_a_kill_keeps_the_immediately_written_record_and_rebuilds_its_status(self):
        self.fail_69_and_15()
        # The NVRAM manager first works off the start-up writes (the Fee
        # prepares its sectors on this new image); bounded in Dem cycles.
        written = self.cycles_until(lambda: self.image()[PID_RECORDS[0]], lambda w: w and w[:2] == b"\x5F\x18")
        self.assertIsNotNone(written, "the record of the immediate-storage DTC is in the image")
        self.assertEqual((Record(written).status, Record(written).event), (0x185F, MSG04_CHECKSUM))
        self.assertNotEqual(Record(self.image()[PID_RECORDS[1]]).event, FIM1, "event 15's record waits for the shutdown")
        status_block = self.image()[PID_STATUS]
        self.assertEqual(status_block[MSG04_CHECKSUM], 0x50, "the status block predates the failure")

        self.restart(kill=True)
        rec, stored = self.record(0), Record(written)
        self.assertEqual((rec.event, rec.time_id, rec.occurrence, rec.data), (MSG04_CHECKSUM, stored.time_id,
                                                                             stored.occurrence, stored.data))
        self.assertEqual(rec.status, 0x185D, "as stored; the new cycle 0 cleared its failed-this-cycle bit")
        self.assertEqual(self.status(MSG04_CHECKSUM), 0x6C, "rebuilt from the record")
        self.assertNotEqual(self.record(1).event, FIM1)
        self.assertEqual(self.status(FIM1), 0x50)

    def test_an_orderly_end_writes_all_twelve_blocks_and_they_come_back(self):
        self.fail_69_and_15()
        self.gdb.settle()
        overflow_before = list(self.memory.unpack("Dem_GenericNvData", GENERIC)[1:6])
        self.end(kill=False)
        image = self.image()
        self.assertEqual([len(image[pid] or b"") for pid in ALL_PIDS], LENGTHS)
        self.assertEqual(Record(image[PID_RECORDS[1]]).event, FIM1)
        generic = GENERIC.unpack(image[PID_GENERIC])
        self.assertEqual(generic[0] & 1, 1, "cycle 0 was started")
        self.assertEqual(image[PID_STATUS][FIM1], 0x2F)

        self.boot()
        self.assertEqual((self.record(0).event, self.record(1).event), (MSG04_CHECKSUM, FIM1))
        self.assertEqual(self.status(FIM1), 0x2F)
        result, dtc = self.gdb.call_out("Dem_GetDTCByOccurrenceTime", 4, 1, None, data=b"\x00" * 4)
        self.assertEqual(result & 0xFF, 0)
        _, expected = self.gdb.call_out("Dem_GetDTCOfEvent", FIM1, 1, None, data=b"\x00" * 4)
        self.assertEqual(dtc, expected, "the DTC confirmed last")
        self.assertEqual(list(self.memory.unpack("Dem_GenericNvData", GENERIC)[1:6]), overflow_before)

    def test_the_warning_indicator_blinks_and_is_back_at_once_after_a_restart(self):
        self.assertEqual(self.call("Dem_SetEnableCondition", 0, 1), 0)
        self.next_cycle()
        self.assertEqual(self.indicator(), 0)
        self.report(LAMP, FAILED)
        self.assertEqual(self.indicator(), 2)
        self.assertEqual(self.status(LAMP), 0xA7)
        self.report(LAMP, FAILED)
        self.assertEqual(self.blinking_counter(), 1, "a second failure does not count twice")

        self.restart()
        self.assertEqual(self.indicator(), 2)
        self.assertEqual(self.image()[PID_INDICATOR][2 * (LAMP - 1)], 255, "the attribute is on in its block")
        self.assertEqual(self.call("Dem_SetEnableCondition", 0, 1), 0)
        self.next_cycle()
        self.report(LAMP, PASSED)
        self.assertEqual(self.indicator(), 0)
        self.assertEqual(self.status(LAMP) & 0x80, 0)

    def next_disturbance(self):
        """(result, event, the 10 bytes) of Dem_GetNextDisturbanceData."""
        result, out = self.gdb.call_out("Dem_GetNextDisturbanceData", None, lambda a: a + 2, lambda a: a + 12,
                                        data=struct.pack("<H10sB", 0, bytes(10), 10))
        event, data, _ = struct.unpack("<H10sB", out)
        return result & 0xFF, event, data

    def read_disturbances(self):
        """{event: its 10 bytes} of every record the reading service gives."""
        self.assertEqual(self.call("Dem_ReadDisturbanceMemory"), 0)
        read = {}
        for _ in range(16):
            result, event, data = self.next_disturbance()
            if result != 0:
                break
            read[event] = data
        self.assertEqual(self.next_disturbance()[0], 1, "the reading ends")
        return read

    def test_two_healed_prefailures_of_msg04_are_disturbances_that_survive_a_restart(self):
        # The signal layer's value events of the PDUs this test never sends
        # take disturbance records at start-up; make room for Msg04's.
        self.assertEqual(self.call("Dem_ClearDisturbanceMemory"), 0)
        counter = 7
        for _ in range(2):
            self.msg04(counter, good=False)
            for _ in range(4):
                self.next_cycle()
            self.msg04(counter + 1, good=True)
            for _ in range(4):
                self.next_cycle()
            counter += 2
        self.assertEqual(self.record(0).event, 0, "never qualified: not in the event memory")
        read = self.read_disturbances()
        self.assertEqual((read[MSG04_CHECKSUM][1], read[MSG04_CHECKSUM][3]), (0x02, 2))

        self.restart()
        self.assertIn((MSG04_CHECKSUM, 2), dist_records(self.image()[PID_DIST]).values())
        read = self.read_disturbances()
        self.assertEqual((read[MSG04_CHECKSUM][1], read[MSG04_CHECKSUM][3]), (0x00, 2),
                         "linked again with its counter; the test flags start anew")


for name in [n for n in dir(test_dem.DemTest) if n.startswith("test_")]:
    setattr(DemPersistTest, name, None)


if __name__ == "__main__":
    unittest.main()
