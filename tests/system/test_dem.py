"""The diagnostic event manager in the running process on the directed clock:
time-based debouncing of a signal check fed by a CAN frame, the enable and
storage conditions, the monitors that report ids outside the table, and the
DTC setting.

Status bytes, state words and the last reported results are read at the
link addresses of the Dem's arrays; its services are called through gdb on
the application thread, and dynamic printf points show every report and
every Dem main function, so the test steps exactly one Dem cycle at a time.
The tests run in name order and share one process: the first one needs the
fresh start.
"""

import struct
import unittest

import test_flash as flash
import test_rte as rte
from gdbcall import CanOnlineCase, DEM_REPORT, MS_COUNTER, start_ipdu_groups, watch_dem_reports
from vecu import EventReceiver, WorkerSends, can_receive_frame, wait_until

A_RECEIVE = 5  # controller device action "ReceiveCanFrame"
NUM_IPDU_GROUPS = 71
DEM_MAIN = "DEMMAIN "

PASSED, FAILED, PREPASSED, PREFAILED = 0, 1, 2, 3
NO_RESULT = 255
MSG04_CHECKSUM = 69  # time-based event of the Msg04 J1850 check
DEM, DET_SID_REPORT, DET_WRONG_PARAM = 54, 0x0F, 0x10

# Dem_EvtState per event: state word, debounce level.
EVT_STATE = struct.Struct("<Hh")
STATE_CAUSAL, STATE_STORAGE_FILTERED = 0x0001, 0x0080

# Events whose enable-condition mask is 0x05 and 0x02.
MASK_05 = [44, 45, 46, 48, 52, *range(78, 86), 92, 93, 94]
MASK_02 = [1, 42, 47]


def watch_dem_mains(gdb):
    """Makes every Dem main function print a line with the 1 ms counter."""
    gdb.dprintf("*Dem_MainFunction", DEM_MAIN + "%u\n", MS_COUNTER)


class DemTest(CanOnlineCase):

    CONTROLLERS = ("CanController_0", "CanController_1")
    WRITABLE = True
    # Msg50's transmission deadline reports event 76 (time-based, like 69):
    # its frames must be confirmed in ECU time, not host time. Directed from
    # the start and every request waits for the controllers' workers, so
    # nothing of the host's load reaches the event memory.
    DIRECTED_START = True
    STEP = 10  # ticks per request at most: one pass of the driver's write task

    @classmethod
    def setUpClass(cls):
        cls.start_process()
        cls.direct_time()
        cls.go_online()
        watch_dem_reports(cls.gdb)
        watch_dem_mains(cls.gdb)
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=True)
        cls.aligned = False

    @classmethod
    def start_process(cls):
        super().start_process()
        cls.watch_sends()

    @classmethod
    def watch_sends(cls, owner=None):
        """Counts the frames of every CAN controller until they are sent
        (before the first tick); the watch ends with owner (default the class)."""
        names = cls.link.devices()
        cls.sends = WorkerSends(cls.link, [i for i, n in enumerate(names) if n.startswith("CanController")])
        (owner.addCleanup if owner is not None else cls.addClassCleanup)(cls.sends.close)

    @classmethod
    def ticks(cls, n):
        """Ticks n times, at most STEP per request; after each request every
        frame written in it has been sent."""
        while n > 0:
            step = min(n, cls.STEP)
            cls.clock.ticks(step)
            cls.sends.wait()
            n -= step

    # ---- reading the Dem ---------------------------------------------------

    def status(self, event):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_AllEventsStatusByte", 1, event)[0]

    def state(self, event):
        """(state word, debounce level) of an event."""
        self.gdb.settle()
        return self.memory.unpack("Dem_AllEventsState", EVT_STATE, EVT_STATE.size * event)

    def last_result(self, event):
        self.gdb.settle()
        return self.memory.read_bytes("Dem_AllEventsState8", 1, event)[0]

    def fdc(self, event):
        result, out = self.gdb.call_out("Dem_GetFaultDetectionCounter", event, None, data=b"\x00")
        self.assertEqual(result & 0xFF, 0, f"fault detection counter of {event}")
        return struct.unpack("<b", out)[0]

    def call(self, function, *args):
        return self.gdb.call(function, *args) & 0xFF

    def trace(self):
        """The report and main-function lines printed so far, in order."""
        self.gdb.settle()
        text = "".join(self.gdb.console)
        return [line for line in text.splitlines() if line.startswith((DEM_REPORT, DEM_MAIN))]

    def mains(self):
        return sum(1 for line in self.trace() if line.startswith(DEM_MAIN))

    def next_cycle(self):
        """Moves time on to the end of the next Dem main function. The first
        call steps 1 ms at a time to meet the 10 ms task; after that one
        period is exactly one main function."""
        before = self.mains()
        if not type(self).aligned:
            for _ in range(10):
                self.ticks(1)
                if self.mains_reached(before + 1, attempts=3) > before:
                    break
            type(self).aligned = True
        else:
            self.ticks(10)
        self.assertEqual(self.mains_reached(before + 1), before + 1)

    def mains_reached(self, count, attempts=None):
        """The number of main functions once it reaches count: a delivered
        tick's work may still be on its way to the application thread when
        it first reaches its idle wait. With attempts, what there is after
        that many looks (a probe); without, a guard only ends a wait on a
        hung ECU."""
        if attempts is None:
            return wait_until(lambda: (n := self.mains()) >= count and n, f"{count} main functions expected",
                              pause=0)
        n = self.mains()
        for _ in range(attempts):
            if n >= count:
                break
            n = self.mains()
        return n

    def mains_after_report(self, event, status):
        """Main functions run since the last report (event, status); None
        while there is none."""
        trace = self.trace()
        wanted = f"{DEM_REPORT}{event} {status} "
        where = [i for i, line in enumerate(trace) if line.startswith(wanted)]
        return None if not where else sum(1 for line in trace[where[-1]:] if line.startswith(DEM_MAIN))

    def counting(self, frame, status):
        """Injects a Msg04 frame that reports status for event 69; then, for
        each of the ten Dem cycles that follow the report, (FDC, status byte)."""
        self.assertEqual(self.link.send_action(self.dev[rte.MSG04[0]], A_RECEIVE,
                                               can_receive_frame(rte.MSG04[1], 8, frame)), 0)
        for _ in range(5):
            self.next_cycle()
            after = self.mains_after_report(MSG04_CHECKSUM, status)
            if after is not None:
                break
        self.assertIsNotNone(after, "the frame reached the check")
        seen = []
        while True:
            if after >= 1:
                seen.append((self.fdc(MSG04_CHECKSUM), self.status(MSG04_CHECKSUM)))
            if after == 10:
                return seen
            self.next_cycle()
            after = self.mains_after_report(MSG04_CHECKSUM, status)

    def clear_det(self):
        self.memory.write("Det_BufferIndex_u16", struct.pack("<H", 0))

    def det_reports(self, module):
        count = min(self.memory.read("Det_BufferIndex_u16", "<H"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        return [r for r in (struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)) if r[0] == module]

    # ---- the tests -------------------------------------------------------------

    def test_1_time_based_debouncing_of_the_msg04_checksum(self):
        up = self.counting(rte.msg04(7, payload=(0x99, 0x88, 0x77, 0x66, 0x55, 0x44), good_crc=False), PREFAILED)
        # Qualified, the failure is stored at once: pending and confirmed.
        self.assertEqual(up, [(f, 0x50) for f in (12, 25, 38, 50, 63, 76, 88, 101, 114)] + [(127, 0x2F)])
        down = self.counting(rte.msg04(8), PREPASSED)
        self.assertEqual(down, [(f, 0x2F) for f in (-12, -25, -38, -51, -64, -76, -89, -102, -115)] + [(-128, 0x2E)])
        self.assertEqual(self.call("Dem_SetOperationCycleState", 0, 0), 0)
        self.next_cycle()
        self.assertEqual(self.status(MSG04_CHECKSUM), 0x6C)

    def test_2_enable_conditions_gate_reports_and_re_enabled_events_start_again(self):
        reports = [("Dem_ReportErrorStatus", e, FAILED) for e in MASK_05]
        self.gdb.call_in_one_stop(reports)
        self.assertEqual([self.status(e) for e in MASK_05], [0x50] * len(MASK_05))
        self.assertEqual([self.last_result(e) for e in MASK_05], [NO_RESULT] * len(MASK_05))
        self.assertEqual(self.call("Dem_SetEnableCondition", 0, 1), 0)
        self.gdb.call_in_one_stop(reports)
        # Events with an indicator attribute also request the warning indicator.
        self.assertEqual([self.status(e) for e in MASK_05], [0x23 if e in (48, 52) else 0xA3 for e in MASK_05])

        # Condition 0's own re-enabling is evaluated in the next cycle; the
        # start-up's restart requests are taken then.
        self.next_cycle()
        for e in MASK_02:
            self.gdb.call_out("Dem_IsInitMonitorForEventRequested", e, None, data=b"\x00")
        counter = self.memory.read("Dem_GlobalInitMonitoringCounter", "<H")
        self.gdb.call_in_one_stop([("Dem_SetEnableCondition", 1, 0), ("Dem_SetEnableCondition", 1, 1)])
        self.next_cycle()
        self.assertEqual(self.memory.read("Dem_GlobalInitMonitoringCounter", "<H"), counter + len(MASK_02))
        for e in MASK_02:
            asked, reason = self.gdb.call_out("Dem_IsInitMonitorForEventRequested", e, None, data=b"\x00")
            self.assertEqual((asked & 0xFF, reason), (1, b"\x03"), e)

    def test_3_a_failure_outside_the_storage_condition_is_not_stored(self):
        self.gdb.dprintf("*Dem_EvBuffInsert", "EVBUFF %u %u\n", "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFFFF")
        self.assertEqual(self.call("Dem_SetStorageCondition", 0, 0), 0)
        self.call("Dem_ReportErrorStatus", 1, FAILED)
        self.assertEqual(self.status(1), 0x23)
        word, _ = self.state(1)
        self.assertEqual(word & (STATE_CAUSAL | STATE_STORAGE_FILTERED), STATE_STORAGE_FILTERED)
        self.assertEqual(self.gdb.lines("EVBUFF "), [])
        # Fulfilled again, the next failure is offered.
        self.assertEqual(self.call("Dem_SetStorageCondition", 0, 1), 0)
        self.call("Dem_ReportErrorStatus", 1, FAILED)
        self.gdb.settle()
        self.assertEqual(self.gdb.lines("EVBUFF "), ["EVBUFF 1 1"])

    def test_4_flash_device_ids_outside_the_table_are_refused(self):
        receiver = EventReceiver()
        self.addCleanup(receiver.close)
        fls = flash.Flash(self.ecu, receiver)
        self.clear_det()
        self.assertEqual(fls.act(flash.INJECT_HARDWARE, flash.words(1)), 0)
        try:
            fls.read(0, 8)                                    # reports event 101
            fls.injected(flash.INJECT_COMPARE, flash.words(0, 8) + bytes(8))  # event 100
        finally:
            self.assertEqual(fls.act(flash.INJECT_HARDWARE, flash.words(0)), 0)
        self.gdb.settle()
        self.assertEqual(self.det_reports(DEM), [(DEM, 0, DET_SID_REPORT, DET_WRONG_PARAM)] * 2)
        self.assertIn((101, FAILED, 0, 0), [r for r in self.reports()])
        self.assertIn((100, FAILED, 0, 0), [r for r in self.reports()])

    def test_5_dtc_setting_off_ignores_reports_of_events_with_a_dtc(self):
        with_dtc, without_dtc = 3, 25
        before = self.status(with_dtc)
        self.assertEqual(self.call("Dem_DisableDTCSetting", 0x000000, 1), 2)
        self.assertEqual(self.call("Dem_DisableDTCSetting", 0x123456, 1), 2)
        self.assertEqual(self.call("Dem_DisableDTCSetting", 0xFFFFFF, 1), 0)
        self.gdb.call_in_one_stop([("Dem_ReportErrorStatus", with_dtc, FAILED),
                                   ("Dem_ReportErrorStatus", without_dtc, FAILED)])
        self.assertEqual(self.status(with_dtc), before)
        self.assertEqual(self.status(without_dtc) & 0x01, 0x01)
        # Enabling asks every event with a DTC to start again (reason 3).
        self.gdb.call_out("Dem_IsInitMonitorForEventRequested", with_dtc, None, data=b"\x00")
        self.gdb.call_out("Dem_IsInitMonitorForEventRequested", without_dtc, None, data=b"\x00")
        self.assertEqual(self.call("Dem_EnableDTCSetting", 0xFFFFFF, 1), 0)
        asked, reason = self.gdb.call_out("Dem_IsInitMonitorForEventRequested", with_dtc, None, data=b"\x00")
        self.assertEqual((asked & 0xFF, reason), (1, b"\x03"))
        asked, _ = self.gdb.call_out("Dem_IsInitMonitorForEventRequested", without_dtc, None, data=b"\x00")
        self.assertEqual(asked & 0xFF, 0)
        self.call("Dem_ReportErrorStatus", with_dtc, FAILED)
        self.assertEqual(self.status(with_dtc) & 0x01, 0x01)

    def reports(self):
        return [tuple(int(v) for v in line.split()[1:]) for line in self.trace() if line.startswith(DEM_REPORT)]


if __name__ == "__main__":
    unittest.main()
