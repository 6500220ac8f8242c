"""Clearing diagnostic information in the running process on the directed
clock: the diagnostic manager's client asks Dem_ClearDTC through gdb between
Dem cycles, after events 69 and 15 were confirmed (records at locations 0
and 1). A clear is answered only once the Dem blocks it emptied are in the
flash image, which the independent Fee image reader checks; with the flash
device failing its writes the same clear ends with a memory error.

Each test starts its own process in an empty working directory (the image
starts blank).
"""

import unittest

import test_dem_persist as persist
import test_flash as flash
import test_rte as rte
from test_dem import PREFAILED, MSG04_CHECKSUM

ALL_DTCS, UDS = 0xFFFFFF, 1
PRIMARY, MIRROR, PERMANENT = 1, 2, 3
OK, WRONG_DTC, WRONG_ORIGIN, FAILED, PENDING, MEMORY_ERROR = 0, 1, 2, 3, 4, 6
FIM1 = persist.FIM1
IN_USE = 0x1000
EVENTS = 94
MACHINE_FINISHING = 2
CLEAR_CYCLE_LIMIT = 1500  # 10 ms steps the NVRAM manager may take for the cleared blocks


class DemClearTest(persist.DemPersistTest):

    def clear(self, dtc, origin):
        return self.call("Dem_ClearDTC", dtc, UDS, origin)

    def answer(self, dtc, origin):
        """Asks again every Dem cycle until the answer is no longer pending;
        (answer, cycles it took)."""
        for cycles in range(CLEAR_CYCLE_LIMIT):
            result = self.clear(dtc, origin)
            if result != PENDING:
                return result, cycles
            self.next_cycle()
        self.fail("the clear was never answered")

    def bytes_of_all_events(self):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_AllEventsStatusByte", EVENTS, 1)

    def stored(self, location):
        rec = self.record(location)
        return (rec.event, rec.time_id) if rec.status & IN_USE else None

    def machine_state(self):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_ClientClearMachine", 2)[1]

    def test_a_clear_of_all_dtcs_is_answered_once_the_image_holds_it(self):
        self.fail_69_and_15()
        for dtc, origin, expected in ((0x123456, PRIMARY, WRONG_DTC), (ALL_DTCS, PERMANENT, WRONG_ORIGIN)):
            with self.subTest(dtc=hex(dtc), origin=origin):
                self.assertEqual(self.clear(dtc, origin), PENDING)
                self.next_cycle()
                self.assertEqual(self.clear(dtc, origin), expected)
        self.assertEqual(self.status(FIM1), 0x2F, "a refused selection clears nothing")

        self.assertEqual(self.clear(ALL_DTCS, PRIMARY), PENDING)
        self.next_cycle()
        # The clear step: every event, the primary memory emptied, both
        # confirmed records copied to the mirror, event 15 first.
        self.assertEqual(self.bytes_of_all_events(), bytes([0x50]) * EVENTS)
        self.assertEqual([self.stored(loc) for loc in range(5)], [None] * 5)
        self.assertEqual((self.stored(5), self.stored(6)), ((FIM1, 1), (MSG04_CHECKSUM, 2)))

        result, cycles = self.answer(ALL_DTCS, PRIMARY)
        self.assertEqual(result, OK)
        self.assertGreater(cycles, 0, "the answer waits for the NVRAM manager")
        image = self.image()
        generic = persist.GENERIC.unpack(image[persist.PID_GENERIC])
        self.assertEqual(list(generic[6:11]), [0] * 5, "no DTC by occurrence time")
        for loc in (0, 1):
            self.assertEqual(persist.Record(image[persist.PID_RECORDS[loc]]).status & IN_USE, 0, loc)
        mirror = [persist.Record(image[persist.PID_RECORDS[loc]]) for loc in (5, 6)]
        self.assertEqual([(r.event, r.time_id, r.status & IN_USE) for r in mirror],
                         [(FIM1, 1, IN_USE), (MSG04_CHECKSUM, 2, IN_USE)])
        # The status bytes as cleared; monitors that reported since the
        # clear step show their byte of the moment of the write.
        written, now = image[persist.PID_STATUS][1:EVENTS + 1], self.bytes_of_all_events()
        self.assertEqual((written[FIM1 - 1], written[MSG04_CHECKSUM - 1]), (0x50, 0x50))
        self.assertEqual([e for e in range(1, EVENTS + 1) if written[e - 1] not in (0x50, now[e - 1])], [])
        result, out = self.gdb.call_out("Dem_GetDTCByOccurrenceTime", 2, 1, None, data=bytes(4))
        self.assertEqual(result & 0xFF, 2, "no most recent failed DTC")
        # Answered once: the same call is a new clear.
        self.assertEqual(self.clear(ALL_DTCS, PRIMARY), PENDING)
        self.assertEqual(self.answer(ALL_DTCS, PRIMARY)[0], OK)

        # Event 69 fails again; a clear of the mirror takes only the mirror.
        self.counting(rte.msg04(9, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=False), PREFAILED)
        self.assertEqual(self.stored(0)[0], MSG04_CHECKSUM)
        self.assertEqual(self.answer(ALL_DTCS, MIRROR)[0], OK)
        self.assertEqual((self.stored(5), self.stored(6)), (None, None))
        self.assertEqual(self.stored(0)[0], MSG04_CHECKSUM)
        self.assertEqual(self.status(MSG04_CHECKSUM), 0x2F)
        image = self.image()
        self.assertEqual([persist.Record(image[persist.PID_RECORDS[loc]]).status & IN_USE for loc in (5, 6)], [0, 0])

    def test_b_failing_flash_writes_end_the_clear_with_a_memory_error(self):
        self.fail_69_and_15()
        fls = self.link.devices().index("Fls")
        self.assertEqual(self.link.send_action(fls, flash.INJECT_VERIFY, flash.words(1, 1)), 0)  # WRITE, on
        try:
            # A cancel while the machine waits for the blocks is answered at
            # the next cycle; what was cleared stays cleared.
            self.assertEqual(self.clear(ALL_DTCS, PRIMARY), PENDING)
            self.next_cycle()
            self.assertEqual(self.machine_state(), MACHINE_FINISHING)
            self.call("Dem_DcmCancelOperation")
            self.next_cycle()
            self.assertEqual(self.clear(ALL_DTCS, PRIMARY), FAILED)
            self.assertEqual(self.bytes_of_all_events(), bytes([0x50]) * EVENTS)

            self.assertEqual(self.clear(ALL_DTCS, PRIMARY), PENDING)
            self.assertEqual(self.answer(ALL_DTCS, PRIMARY)[0], MEMORY_ERROR)
        finally:
            self.assertEqual(self.link.send_action(fls, flash.INJECT_VERIFY, flash.words(1, 0)), 0)


for name in [n for n in dir(persist.DemPersistTest) if n.startswith("test_")]:
    setattr(DemClearTest, name, None)


if __name__ == "__main__":
    unittest.main()
