"""The simulated FlexRay controller in the running process, through the tool server.

The process starts with its clock directed and the test reaches the
controller at the first tick, when the state manager has only put it into
its configuration (it starts the cluster only from that state, which the
test leaves first), so the test calls the driver's services itself, with gdb attached, on the application
thread at its idle wait. Frames come from the controller device's
"InjectWrite" and "InjectRx" actions and from service writes; the device's
events are pushed to the test's event receiver. Time is directed: the
cluster counts one cycle per five master ticks, so the test anchors the
cycle once with Fr_GetGlobalTime and from then on computes it from the ticks
it gives. The tests run in the order of their names: the first one sees the
controller as start-up left it and starts it.
"""

import struct
import unittest

from gdbcall import Gdb, dem_reports, watch_dem_reports
from vecu import DirectedClock, EventReceiver, ProcessMemory, RTVECU_EVENT, start_vecu

# Controller device events and actions by position; driver device events.
EV_POC, EV_PARENT, EV_WRITE, EV_TX, EV_RX, EV_HW, EV_SYNC = range(1, 8)
EV_DET, EV_DEM = 1, 2
A_DROP_WRITES, A_DROP_RECEIVES, A_INJECT_WRITE, A_INJECT_RX, A_INJECT_POC, A_INJECT_HW, A_SYNC = range(1, 8)
# "PocState" values.
UNINIT, CONFIG, READY, STARTUP, WAKEUP, NORMAL_ACTIVE, NORMAL_PASSIVE, HALT = range(8)
SRC_API, SRC_ACTION = 1, 2  # "Source" of Write and Tx; Rx: 1 Network, 2 Action
OK, NOT_OK, DROPPED = 1, 2, 3
FR_MODULE_ID = 81
E_OK, E_NOT_OK = 0, 1
FR_RECEIVED, FR_NOT_RECEIVED = 0, 1

TICKS_PER_CYCLE = 5
CYCLES = 64

# The LPdus the tests use, written down here from the configuration's table:
# LPdu -> (direction, slot, cycle repetition, base cycle).
LPDUS = {
    12: ("T", 9, 2, 0), 18: ("R", 9, 1, 0), 20: ("T", 7, 1, 0),
    11: ("R", 7, 2, 0), 22: ("R", 7, 4, 2), 24: ("R", 7, 4, 3), 32: ("R", 7, 4, 1), 33: ("R", 7, 4, 0),
}


def receivers(tx_lpdu, cycle):
    """The receive LPdus that take a frame of tx_lpdu sent in cycle, in table order."""
    _, slot, _, _ = LPDUS[tx_lpdu]
    return [n for n, (d, s, rep, base) in sorted(LPDUS.items())
            if d == "R" and s == slot and cycle % rep == base % rep]


def inject_write(lpdu, data, length=None):
    return struct.pack("<II", lpdu, len(data) if length is None else length) + data


class FrTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        # Directed from the start: the test reaches the controller before the
        # state manager gets its first request.
        cls.ecu = start_vecu(cls, directed=True)
        cls.link = cls.ecu.link
        names = cls.link.devices()
        cls.fr = names.index("Fr")
        cls.dev = names.index("KEL_FlexRay")
        cls.clock = DirectedClock(cls.link)
        cls.mem = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.mem.close)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in (cls.fr, cls.dev):
            assert cls.link.subscribe(cls.events.port, d) == 0
        cls.clock.set_yield(False)
        cls.clock.ticks(1)
        # A missing gdb or a refused attach fails the test; it never skips.
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        watch_dem_reports(cls.gdb)
        cls.cycle = None  # anchored by the first test that starts the controller
        cls.phase = 0     # ticks given since the cycle began

    # ---- helpers ----

    def drain(self):
        """The events pushed since the last call, as (device, event, payload)."""
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def of(self, events, event, dev=None):
        dev = self.dev if dev is None else dev
        return [p for d, e, p in events if (d, e) == (dev, event)]

    def act(self, action, payload):
        return self.link.send_action(self.dev, action, payload)

    def fr_reports(self):
        self.gdb.sync()
        return [tuple(int(v) for v in line.split()[2:]) for line in self.gdb.lines(f"DET {FR_MODULE_ID} ")]

    def global_time(self):
        r, out = self.gdb.call_out("Fr_GetGlobalTime", 0, lambda a: a, lambda a: a + 2, data=bytes(4))
        cycle, macrotick = struct.unpack_from("<BxH", out)
        return r & 0xFF, cycle, macrotick

    def receive(self, lpdu):
        """Fr_ReceiveRxLPdu: (result, status, data)."""
        r, out = self.gdb.call_out("Fr_ReceiveRxLPdu", 0, lpdu, lambda a: a + 8, lambda a: a, lambda a: a + 1,
                                   data=bytes(8 + 64))  # LPdu 18 holds 42 bytes
        status, length = out[0], out[1]
        return r & 0xFF, status, out[8:8 + length]

    def transmit(self, lpdu, data):
        return self.gdb.call("Fr_TransmitTxLPdu", 0, lpdu, None, len(data), data=data) & 0xFF

    def ticks(self, n):
        cls = type(self)
        self.clock.ticks(n)
        if cls.cycle is not None:
            cls.phase += n
            cls.cycle = (cls.cycle + cls.phase // TICKS_PER_CYCLE) % CYCLES
            cls.phase %= TICKS_PER_CYCLE

    def anchor(self):
        """Ticks one at a time to the start of the next cycle, as Fr_GetGlobalTime shows it."""
        cls = type(self)
        r, first, _ = self.global_time()
        self.assertEqual(r, E_OK)
        for _ in range(TICKS_PER_CYCLE):
            self.clock.ticks(1)
            _, now, _ = self.global_time()
            if now != first:
                cls.cycle, cls.phase = now, 0
                return
        self.fail("the cluster cycle did not advance in five ticks")

    def to_cycle(self, wanted, mid=False):
        """Ticks to the first tick of the next cycle that `wanted(cycle)` accepts
        (and one tick further with mid)."""
        n, cycle = TICKS_PER_CYCLE - self.phase, (self.cycle + 1) % CYCLES
        while not wanted(cycle):
            n, cycle = n + TICKS_PER_CYCLE, (cycle + 1) % CYCLES
        self.ticks(n + (1 if mid else 0))
        self.assertEqual(self.cycle, cycle)

    def setUp(self):
        if type(self).cycle is not None:
            for action in (A_DROP_WRITES, A_DROP_RECEIVES, A_INJECT_HW, A_SYNC):
                self.assertEqual(self.act(action, struct.pack("<I", 0)), 0)
        self.drain()

    # ---- tests ----

    def test_1_startup_then_controller_init_and_start(self):
        names = self.link.devices()
        self.assertEqual(names[self.fr:self.fr + 2], ["Fr", "KEL_FlexRay"])
        self.assertEqual(self.link.read_state(self.dev, EV_PARENT), (0, struct.pack("<H", self.fr)))
        self.assertEqual(self.link.read_state(self.dev, EV_HW), (0, struct.pack("<I", 1) + b"VirtualFr0\0"))
        self.assertIn("Description=Implementation of AUTOSAR Flexray Controller", self.link.info("KEL_FlexRay"))

        # The state manager's init put the controller into its configuration
        # at start-up; no communication is requested, so it waits there.
        self.assertEqual(self.link.read_state(self.dev, EV_POC), (0, struct.pack("<I", READY)))
        r, status = self.gdb.call_out("Fr_GetPOCStatus", 0, None, data=bytes(9))
        self.assertEqual(r & 0xFF, E_OK)
        # State READY (5), ColdstartNoise TRUE, slot mode KEYSLOT (its key slot is 30).
        self.assertEqual((status[0], status[4], status[5]), (5, 1, 0))

        self.assertEqual(self.gdb.call("Fr_ControllerInit", 0) & 0xFF, E_OK)
        self.assertEqual(self.of(self.drain(), EV_POC), [struct.pack("<I", CONFIG), struct.pack("<I", READY)])
        self.assertEqual(self.gdb.call("Fr_ModifyHwStatusReg", 0, 0) & 0xFF, E_OK)
        self.assertEqual(self.gdb.call("Fr_StartCommunication", 0) & 0xFF, E_OK)
        self.assertEqual(self.of(self.drain(), EV_POC),
                         [struct.pack("<I", STARTUP), struct.pack("<I", NORMAL_PASSIVE)])

        self.assertEqual(self.gdb.call("Fr_ModifyHwStatusReg", 0, 1) & 0xFF, E_OK)
        self.assertEqual(self.gdb.call_in_one_stop([("Fr_ControllerInit", 0), ("Fr_StartCommunication", 0)]),
                         [E_OK, E_OK])
        self.assertEqual(self.of(self.drain(), EV_POC), [struct.pack("<I", s) for s in
                                                         (CONFIG, READY, STARTUP, NORMAL_ACTIVE)])
        self.assertEqual(self.fr_reports(), [])
        self.anchor()

    def test_2_frame_waits_for_its_cycle_and_comes_back_to_the_sender(self):
        self.to_cycle(lambda c: c % 2 == 1, mid=True)
        data = bytes(range(40, 82))
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(12, data)), 0)
        events = self.drain()
        self.assertEqual(self.of(events, EV_WRITE), [struct.pack("<IIII", SRC_ACTION, OK, 12, 42) + data])
        self.assertEqual(self.of(events, EV_TX), [])
        self.ticks(TICKS_PER_CYCLE - 2)  # the last tick of the odd cycle
        self.assertEqual(self.of(self.drain(), EV_TX), [])
        self.ticks(1)
        self.assertEqual(self.cycle % 2, 0)
        events = self.drain()
        self.assertEqual(self.of(events, EV_TX), [struct.pack("<III", SRC_ACTION, 12, 42) + data])
        self.assertEqual(self.of(events, EV_RX), [struct.pack("<III", SRC_ACTION, 18, 42) + data])
        self.assertEqual(self.receive(18), (E_OK, FR_RECEIVED, data))
        self.assertEqual(self.receive(18), (E_OK, FR_NOT_RECEIVED, b""))

    def test_3_cycle_filter_of_slot_7(self):
        self.to_cycle(lambda c: c % 4 == 0)
        for k in range(4):
            cycle = self.cycle
            self.assertEqual(self.act(A_INJECT_WRITE, inject_write(20, bytes([cycle, k]))), 0)
            rx = self.of(self.drain(), EV_RX)
            self.assertEqual([struct.unpack_from("<I", p, 4)[0] for p in rx], receivers(20, cycle), f"cycle {cycle}")
            self.assertEqual(rx[0][:12], struct.pack("<III", SRC_ACTION, rx[0][4], 2))
            self.ticks(TICKS_PER_CYCLE)
        self.assertEqual(receivers(20, 0), [11, 33])  # the model agrees with the list

    def test_4_newer_write_replaces_a_pending_one(self):
        self.to_cycle(lambda c: c % 2 == 1, mid=True)
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(12, b"\x01\x01\x01")), 0)
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(12, b"\x02" * 5)), 0)
        self.to_cycle(lambda c: c % 2 == 0)
        self.assertEqual(self.of(self.drain(), EV_TX), [struct.pack("<III", SRC_ACTION, 12, 5) + b"\x02" * 5])
        self.receive(18)

    def test_5_drops_and_synchronisation(self):
        self.to_cycle(lambda c: c % 2 == 0)
        # Dropped receptions are still raised.
        self.assertEqual(self.act(A_DROP_RECEIVES, struct.pack("<I", 1)), 0)
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(12, b"\x05" * 8)), 0)
        self.assertEqual([p[:8] for p in self.of(self.drain(), EV_RX)], [struct.pack("<II", SRC_ACTION, 18)])
        self.assertEqual(self.receive(18), (E_OK, FR_NOT_RECEIVED, b""))
        self.assertEqual(self.act(A_DROP_RECEIVES, struct.pack("<I", 0)), 0)

        # Dropped writes: service writes only.
        self.assertEqual(self.act(A_DROP_WRITES, struct.pack("<I", 1)), 0)
        self.assertEqual(self.transmit(20, b"\x06" * 4), E_OK)
        events = self.drain()
        self.assertEqual(self.of(events, EV_WRITE), [struct.pack("<IIII", SRC_API, DROPPED, 20, 4) + b"\x06" * 4])
        self.assertEqual(self.of(events, EV_TX), [])
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(20, b"\x07" * 4)), 0)
        events = self.drain()
        self.assertEqual([p[:8] for p in self.of(events, EV_WRITE)], [struct.pack("<II", SRC_ACTION, OK)])
        self.assertEqual(len(self.of(events, EV_TX)), 1)
        self.assertEqual(self.act(A_DROP_WRITES, struct.pack("<I", 0)), 0)

        # Out of sync: writes are not taken (still E_OK), global time is refused.
        self.assertEqual(self.act(A_SYNC, struct.pack("<I", 1)), 0)
        self.assertEqual(self.of(self.drain(), EV_SYNC), [struct.pack("<I", 1)])
        self.assertEqual(self.transmit(20, b"\x08" * 4), E_OK)
        self.assertEqual([p[:8] for p in self.of(self.drain(), EV_WRITE)], [struct.pack("<II", SRC_API, NOT_OK)])
        self.assertEqual(self.global_time()[0], E_NOT_OK)
        self.assertEqual(self.act(A_SYNC, struct.pack("<I", 0)), 0)
        self.assertEqual(self.global_time(), (E_OK, self.cycle, 0))
        self.assertEqual(self.fr_reports(), [])

    def test_6_absolute_timer_sets_the_global_time_once(self):
        self.to_cycle(lambda c: c == 3, mid=True)
        self.assertEqual(self.gdb.call_in_one_stop([("Fr_SetAbsoluteTimer", 0, 0, 5, 300),
                                                    ("Fr_EnableAbsoluteTimerIRQ", 0, 0)]), [E_OK, E_OK])
        self.to_cycle(lambda c: c == 4)
        self.assertEqual(self.global_time(), (E_OK, 4, 0))
        self.ticks(TICKS_PER_CYCLE)
        self.assertEqual(self.global_time(), (E_OK, 5, 300))
        self.ticks(TICKS_PER_CYCLE - 1)
        self.assertEqual(self.global_time(), (E_OK, 5, 300))
        self.ticks(1)
        self.assertEqual(self.global_time(), (E_OK, 6, 0))
        # The count repeats every 320 ticks; the timer went off once.
        self.ticks(CYCLES * TICKS_PER_CYCLE - TICKS_PER_CYCLE)
        self.assertEqual(self.global_time(), (E_OK, 5, 0))
        self.ticks(TICKS_PER_CYCLE)
        self.assertEqual(self.global_time(), (E_OK, 6, 0))

    def test_7_development_checks_through_service_and_action(self):
        def det(api, error):
            return struct.pack("<IIII", 0, 0, api, error)

        data = bytes(254)
        cases = [  # (what, call, (service id, error) or None, "API"/"Error" values, result or None)
            ("AllowColdstart", ("Fr_AllowColdstart", 0), (0x23, 4), (4, 4)),
            ("Transmit 254", ("Fr_TransmitTxLPdu", 0, 12, None, 254), None, None),
            ("Transmit 0", ("Fr_TransmitTxLPdu", 0, 12, None, 0), (0x0B, 10), (11, 9)),
            ("Transmit 255", ("Fr_TransmitTxLPdu", 0, 12, None, 255), (0x0B, 10), (11, 9)),
            ("Transmit LPdu 45", ("Fr_TransmitTxLPdu", 0, 45, None, 8), (0x0B, 11), (11, 10)),
            ("Wake-up channel both", ("Fr_SetWakeupChannel", 0, 2), (0x07, 5), (9, 5)),
            ("Timer cycle 63", ("Fr_SetAbsoluteTimer", 0, 0, 63, 5000), None, None),
            ("Timer cycle 64", ("Fr_SetAbsoluteTimer", 0, 0, 64, 0), (0x11, 6), (25, 6)),
            ("Timer offset 5001", ("Fr_SetAbsoluteTimer", 0, 0, 0, 5001), (0x11, 3), (25, 3)),
            ("ReadCCConfig 63", ("Fr_ReadCCConfig", 0, 63, None), (0x2E, 13), (32, 12)),
        ]
        for what, call, report, values in cases:
            with self.subTest(what):
                before = len(self.fr_reports())
                result = self.gdb.call(*call, data=data) & 0xFF
                events = self.drain()
                self.assertEqual(result, E_OK if report is None else E_NOT_OK)
                if report is None:
                    self.assertEqual(self.of(events, EV_DET, self.fr), [])
                    self.assertEqual(self.fr_reports()[before:], [])
                else:
                    self.assertEqual(self.of(events, EV_DET, self.fr), [det(*values)])
                    self.assertEqual(self.fr_reports()[before:], [(0,) + report])
        for index, value in ((0, 5000000), (62, 0)):
            r, out = self.gdb.call_out("Fr_ReadCCConfig", 0, index, None, data=bytes(4))
            self.assertEqual((r & 0xFF, struct.unpack("<I", out)[0]), (E_OK, value))

        # Through the action: the "DET" event only. 255 reaches the driver's
        # length check; above it the length is refused, not wrapped.
        before = len(self.fr_reports())
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(20, data, 255)), 0)
        self.assertEqual(self.of(self.drain(), EV_DET, self.fr), [det(11, 9)])
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(20, data, 256 + 4)), 3)
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(45, data[:4])), 3)
        self.assertEqual(self.of(self.drain(), EV_DET, self.fr), [det(11, 10)])
        self.assertEqual(self.fr_reports()[before:], [])

    def test_8_tool_frames_are_checked_against_the_record_and_the_lpdu(self):
        self.assertEqual(self.act(A_INJECT_WRITE, struct.pack("<I", 20)), 3)           # no length
        self.assertEqual(self.act(A_INJECT_WRITE, inject_write(20, b"\x01" * 4, 8)), 3)  # 4 of 8 bytes
        rx = struct.pack("<III", 18, 0, 43) + bytes(43)
        self.assertEqual(self.act(A_INJECT_RX, rx), 3)  # LPdu 18 holds 42 bytes
        self.assertEqual(self.act(A_INJECT_RX, struct.pack("<III", 45, 0, 4) + bytes(4)), 3)
        self.assertEqual(self.of(self.drain(), EV_RX), [])
        data = bytes(range(42))
        self.assertEqual(self.act(A_INJECT_RX, struct.pack("<III", 18, 1, 42) + data), 0)
        self.assertEqual(self.of(self.drain(), EV_RX), [struct.pack("<III", SRC_ACTION, 18, 42) + data])
        self.assertEqual(self.receive(18), (E_OK, FR_RECEIVED, data))

    def test_9_hardware_error_reports_the_production_event(self):
        self.assertEqual(self.act(A_INJECT_HW, struct.pack("<I", 1)), 0)
        self.assertEqual(self.of(self.drain(), EV_HW), [struct.pack("<I", 2) + b"VirtualFr0\0"])
        before = len(dem_reports(self.gdb))
        r, _ = self.gdb.call_out("Fr_GetPOCStatus", 0, None, data=bytes(9))
        self.assertEqual(r & 0xFF, E_NOT_OK)
        self.assertEqual(self.of(self.drain(), EV_DEM, self.fr), [struct.pack("<II", 79, 2)])
        self.assertEqual(self.link.read_state(self.fr, EV_DEM), (0, struct.pack("<II", 79, 2)))
        self.assertEqual(dem_reports(self.gdb)[before:], [(79, 1, 0, 0)])


if __name__ == "__main__":
    unittest.main()
