"""The CAN state manager in the running process, through the CAN controller
devices and with the directed clock: the start-up full-communication request
on channel 3, its release through silent communication to bus sleep, bus-off
recovery with its two waits and its Dem event, and the baud-rate change.

State is read (and, to stand in for a releasing user, written) straight in
the process's memory at the symbol addresses; the baud-rate services, which
only test software calls, are called through gdb.
"""

import struct
import time
import unittest

from gdbcall import Gdb, dem_reports, watch_dem_reports
from vecu import DirectedClock, EventReceiver, LinkError, ProcessMemory, RTVECU_EVENT, start_vecu

CONTROLLERS = ["CanController_0", "CanController_1", "CanController_J1939_Can0"]
EV_STATE, EV_TX = 1, 4
A_DROP_WRITES, A_BUS_OFF = 1, 6
UNINIT, STOPPED, STARTED, SLEEPING = range(4)

# ComM_ChannelVarType (24 bytes): state, mode, bus state manager's mode, user requests.
COMM_CHANNEL_SIZE = 24
CH_STATE, CH_MODE, CH_BUSSM_MODE, CH_USER_REQ = 0, 10, 11, 12
COMM_SILENT_COM = 4

NOCOM, SILENTCOM, FULLCOM = 0, 1, 2
BOR_CHECK, BOR_NO_BUS_OFF, BOR_L1, BOR_L2 = 2, 3, 4, 7
BSWM_BUS_OFF = 3
DEM_PASSED, DEM_PREFAILED = 0, 3
DEM, DEM_SID_DEBFILTER, DEM_CYCLE_START = 54, 0xA0, 0
DEM_SID_ENV_CAPTURE = 0xA7  # the Dem's capture of environmental data
CANSM, CANSM_CHANGE_BAUDRATE, E_VALID_BAUDRATE = 140, 14, 9


class CanSMCase(unittest.TestCase):
    """One process per class; time moves only with the test's ticks."""

    gdb = None

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.link = cls.ecu.link
        names = cls.link.devices()
        cls.dev = [names.index(n) for n in CONTROLLERS]
        cls.clock = DirectedClock(cls.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=True)
        cls.events = EventReceiver()
        for d in cls.dev:
            assert cls.link.subscribe(cls.events.port, d) == 0
        cls.clock.set_yield(False)
        # Leave automatic mode, then let start-up and the rules run.
        cls.clock.ticks(1)
        cls.clock.ticks(100)

    @classmethod
    def tearDownClass(cls):
        if cls.gdb is not None:
            cls.gdb.close()
        cls.events.close()
        cls.memory.close()

    def ticks(self, n):
        self.clock.ticks(n)

    def drain(self):
        """Events of controller 0 pushed since the last call, as (event, payload)."""
        self.link.echo()
        return [(m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT and m.dev == self.dev[0]]

    def drain_until_states(self, n, timeout=60.0):
        """Like drain, but waits (bounded) until n State events of controller
        0 are among them: the CAN worker raises them on its own thread."""
        events = self.drain()
        deadline = time.monotonic() + timeout
        while len(self.states(events)) < n and time.monotonic() < deadline:
            try:
                m = self.events.read(timeout=max(0.0, deadline - time.monotonic()))
            except LinkError:  # nothing more came in time
                break
            if m.type == RTVECU_EVENT and m.dev == self.dev[0]:
                events.append((m.id, m.data))
        return events

    @staticmethod
    def states(events):
        return [struct.unpack_from("<I", p)[0] for e, p in events if e == EV_STATE]

    @staticmethod
    def tx_count(events):
        return sum(1 for e, _ in events if e == EV_TX)

    def controller_state(self, c):
        err, data = self.link.read_state(self.dev[c], EV_STATE)
        self.assertEqual(err, 0)
        return struct.unpack_from("<I", data)[0]

    def u8(self, name, offset=0):
        return self.memory.read(name, "<B", offset)

    def network0(self, name):
        return self.u8(name)

    def channel3(self, field):
        return self.u8("ComM_ChannelStruct", 3 * COMM_CHANNEL_SIZE + field)

    def settle(self, condition, calls):
        """Ticks 10 ms at a time until the condition holds, at most `calls` times."""
        for _ in range(calls):
            if condition():
                return
            self.ticks(10)
        self.assertTrue(condition(), f"not reached within {calls} calls")

    def dem_count(self):
        return len(dem_reports(self.gdb))

    def dem_since(self, count):
        """The Dem reports (event, status) made since the count was read."""
        return [r[:2] for r in dem_reports(self.gdb)[count:]]

    def det_reports(self, module):
        """The development errors of a module since the buffer was emptied."""
        count = min(self.memory.read("Det_BufferIndex_u16", "<H"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        reports = [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]
        return [r for r in reports if r[0] == module]

    def clear_det(self):
        self.memory.write("Det_BufferIndex_u16", struct.pack("<H", 0))


class StartAndReleaseTest(CanSMCase):

    def test_start_up_full_communication_then_release_to_bus_sleep_and_request_again(self):
        # Start-up: the rules requested full communication on channel 3.
        self.assertEqual(self.controller_state(0), STARTED)
        self.assertEqual(self.network0("CanSM_currComM_Mode_a"), FULLCOM)
        self.assertEqual(self.channel3(CH_BUSSM_MODE), FULLCOM)
        self.drain()
        self.ticks(50)
        self.assertGreater(self.tx_count(self.drain()), 0, "periodic I-PDUs leave controller 0")

        # Release by the only requesting user: CAN network management stops
        # its PDUs, announces prepare bus sleep (silent) when its NM timeout
        # runs out (within 300 calls) and, 150 calls later, bus sleep.
        self.memory.write("ComM_ChannelStruct", bytes([0]), 3 * COMM_CHANNEL_SIZE + CH_USER_REQ)
        self.settle(lambda: self.network0("CanSM_currComM_Mode_a") == SILENTCOM, 305)
        self.settle(lambda: self.channel3(CH_BUSSM_MODE) == SILENTCOM, 3)
        self.assertEqual(self.channel3(CH_STATE), COMM_SILENT_COM)
        self.ticks(20)
        self.drain()
        self.ticks(100)
        events = self.drain()
        self.assertEqual(self.tx_count(events), 0, "transmission offline in silent communication")
        self.assertEqual(self.states(events), [], "the controller stays started while silent")
        self.assertEqual(self.network0("CanSM_currComM_Mode_a"), SILENTCOM)
        self.ticks(1400)
        self.settle(lambda: self.network0("CanSM_currComM_Mode_a") == NOCOM, 20)
        events = self.drain_until_states(2)
        self.assertEqual(self.states(events), [STOPPED, SLEEPING])
        self.assertEqual(self.tx_count(events), 0)
        self.settle(lambda: self.channel3(CH_MODE) == NOCOM and self.channel3(CH_BUSSM_MODE) == NOCOM, 3)

        # Requested again: the controller starts and frames flow.
        self.memory.write("ComM_ChannelStruct", bytes([1]), 3 * COMM_CHANNEL_SIZE + CH_USER_REQ)
        self.settle(lambda: self.network0("CanSM_currComM_Mode_a") == FULLCOM, 10)
        events = self.drain_until_states(2)
        self.assertEqual(self.states(events), [STOPPED, STARTED], "woken through stopped")
        self.ticks(50)
        self.assertGreater(self.tx_count(self.drain()), 0)


class BusOffTest(CanSMCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gdb = Gdb(cls.ecu.proc.pid)
        watch_dem_reports(cls.gdb)

    def bor(self):
        return self.network0("CanSM_currBOR_State_a")

    def bus_off_and_restart(self):
        """Forces bus-off on controller 0 and ticks up to the 10 ms call that
        restarts it (the controller indicates at once, so the recovery wait
        starts in that call); the device shows it stopped, then restarted.
        The recovery level chosen."""
        self.drain()
        self.assertEqual(self.link.send_action(self.dev[0], A_BUS_OFF), 0)
        # The CAN worker applies the bus-off on its own thread: wait for it
        # before time moves on.
        events = self.drain_until_states(1)
        self.assertEqual(self.states(events), [STOPPED], "bus-off")
        for _ in range(30):
            self.ticks(1)
            if self.bor() in (BOR_L1, BOR_L2):
                break
        events += self.drain_until_states(1)
        self.assertEqual(self.states(events), [STOPPED, STARTED], "restarted")
        self.assertEqual(self.tx_count(events), 0)
        return self.bor()

    def recovers_after(self, calls):
        """Transmission stays off for `calls` - 1 further 10 ms calls and is
        switched back on by the next (read back within two more calls: the
        task may still be running when a tick request is answered)."""
        level = self.bor()
        for _ in range(calls - 1):
            self.ticks(10)
            self.assertEqual(self.bor(), level)
            self.assertEqual(self.tx_count(self.drain()), 0)
        self.settle(lambda: self.bor() != level, 3)

    def test_1_bus_off_recovery_and_dem_event_10(self):
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 5)
        dem_before = self.dem_count()
        self.assertEqual(self.bus_off_and_restart(), BOR_L1)
        self.assertEqual(self.u8("BswM_Prv_CanSMChnState_aen"), BSWM_BUS_OFF, "the mode manager heard of it")
        self.assertEqual(self.channel3(CH_BUSSM_MODE), SILENTCOM, "the communication manager sees silent")
        self.assertEqual([r for r in self.dem_since(dem_before) if r[0] == 10], [(10, DEM_PREFAILED)])
        self.recovers_after(5)
        self.settle(lambda: self.channel3(CH_BUSSM_MODE) == FULLCOM, 3)
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 30)
        self.assertEqual([r for r in self.dem_since(dem_before) if r[0] == 10], [(10, DEM_PREFAILED), (10, DEM_PASSED)],
                         "passed after a confirmed frame")
        self.assertEqual(self.u8("BswM_Prv_CanSMChnState_aen"), FULLCOM)
        self.assertEqual(self.network0("CanSM_BusOff_Cntr_a"), 0)
        self.ticks(20)
        self.assertGreater(self.tx_count(self.drain()), 0, "transmission resumed")

    def test_2_the_fourth_recovery_without_a_confirmed_frame_waits_the_long_time(self):
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 5)
        # Written frames are dropped: nothing is confirmed, the check never passes.
        self.assertEqual(self.link.send_action(self.dev[0], A_DROP_WRITES, struct.pack("<I", 1)), 0)
        try:
            for recovery, (level, wait) in enumerate([(BOR_L1, 5)] * 3 + [(BOR_L2, 10)] * 2, 1):
                with self.subTest(recovery=recovery):
                    self.assertEqual(self.bus_off_and_restart(), level)
                    self.recovers_after(wait)
                    self.assertEqual(self.bor(), BOR_CHECK)
        finally:
            self.assertEqual(self.link.send_action(self.dev[0], A_DROP_WRITES, struct.pack("<I", 0)), 0)
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 30)
        self.assertEqual(self.network0("CanSM_BusOff_Cntr_a"), 0)

    def event_10(self):
        self.gdb.settle()
        return self.u8("Dem_AllEventsStatusByte", 10)

    def bus_off_and_recovery(self):
        """A bus-off and its recovery up to the passed check; the Dem reports
        of event 10 made on the way."""
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 30)
        before = self.dem_count()
        self.assertEqual(self.bus_off_and_restart(), BOR_L1)
        self.recovers_after(5)
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 30)
        return [r for r in self.dem_since(before) if r[0] == 10]

    def test_3_event_10_counts_only_in_the_test_layers_cycle(self):
        # Event 10 belongs to cycle 1, which nothing has started: refused.
        self.clear_det()
        self.assertEqual(self.bus_off_and_recovery(), [(10, DEM_PREFAILED), (10, DEM_PASSED)])
        self.assertEqual(self.event_10(), 0x50)
        self.assertEqual(self.det_reports(DEM), [])
        # Started, the pre-failure is a fault of a monitor that debounces
        # itself and leaves the byte; the passed result completes the event.
        self.assertEqual(self.gdb.call("Dem_SetOperationCycleState", 1, DEM_CYCLE_START) & 0xFF, 0)
        self.ticks(10)
        self.clear_det()
        self.assertEqual(self.bus_off_and_restart(), BOR_L1)
        self.assertEqual(self.event_10(), 0x50)
        reports = self.det_reports(DEM)
        self.assertEqual([r for r in reports if r[2] != DEM_SID_ENV_CAPTURE], [(DEM, 0, DEM_SID_DEBFILTER, 1)])
        # The pre-failure also enters the disturbance memory, whose capture of
        # the event's data meets placeholder elements (one report each).
        self.assertEqual({r for r in reports if r[2] == DEM_SID_ENV_CAPTURE} - {(DEM, 0, DEM_SID_ENV_CAPTURE, 0x30)}, set())
        self.recovers_after(5)
        self.settle(lambda: self.bor() == BOR_NO_BUS_OFF, 30)
        self.assertEqual(self.event_10(), 0x00)


class BaudRateTest(CanSMCase):

    def det_reports(self):
        return super().det_reports(CANSM)

    def test_change_without_check_is_refused_and_a_checked_change_restarts_the_network(self):
        type(self).gdb = Gdb(self.ecu.proc.pid)
        gdb = self.gdb
        self.clear_det()
        self.assertEqual(gdb.call("CanSM_ChangeBaudrate", 3, 1000) & 0xFF, 1)
        self.assertEqual(self.det_reports(), [(CANSM, 0, CANSM_CHANGE_BAUDRATE, E_VALID_BAUDRATE)])
        self.assertEqual(gdb.call("CanSM_CheckBaudrate", 3, 250) & 0xFF, 1, "no such rate")
        self.assertEqual(gdb.call("CanSM_ChangeBaudrate", 3, 250) & 0xFF, 1)

        # A change needs full communication with no bus-off recovery running:
        # the recovery check after start ends with the first confirmed frame.
        self.settle(lambda: self.network0("CanSM_currBOR_State_a") == BOR_NO_BUS_OFF, 30)
        self.drain()
        self.clear_det()
        self.assertEqual(gdb.call("CanSM_CheckBaudrate", 3, 1000) & 0xFF, 0)
        self.assertEqual(self.memory.read("CanSM_ChangeBaudRate_Value_a", "<I"), 1000)
        self.assertEqual(gdb.call("CanSM_ChangeBaudrate", 3, 1000) & 0xFF, 0)
        # The controller indicates at once: stopped, rate changed, started and
        # back in full communication inside the call.
        events = self.drain_until_states(2)
        self.assertEqual(self.states(events), [STOPPED, STARTED])
        self.assertEqual(self.det_reports(), [])
        self.assertEqual(self.network0("CanSM_currComM_Mode_a"), FULLCOM)
        self.assertEqual(self.network0("CanSM_currBOR_State_a"), BOR_CHECK)
        self.assertEqual(self.memory.read("CanSM_ChangeBaudRate_Value_a", "<I"), 0xFFFFFFFF)
        self.ticks(30)
        self.assertGreater(self.tx_count(self.drain()), 0)
        self.settle(lambda: self.network0("CanSM_currBOR_State_a") == BOR_NO_BUS_OFF, 5)
        self.assertEqual(gdb.call("CanSM_ChangeBaudrate", 3, 1000) & 0xFF, 1, "a check serves one change")


if __name__ == "__main__":
    unittest.main()
