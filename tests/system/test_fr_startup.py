"""The FlexRay cluster's start-up in the running process: the communication
manager's request for the FlexRay channel reaches the state manager, which
switches the transceiver through its DIO pins and starts the controller
through the interface; its reports to the mode manager, the communication
manager and the network management are watched with gdb's printf points.
Time is directed from the start, so the state manager's 5 ms calls are the
test's own ticks. Pins are checked by their final levels, polled as "ChannelValue"
of "Dio" (the pulses of the transceiver's status read and the waits between
the mode pins are the transceiver unit test's).
After the release the network management holds the cluster in Ready Sleep
for 150 repetition cycles of 4 FlexRay cycles (20 ms each) before it reports
bus sleep and the communication manager lets the state manager halt."""

import struct
import unittest

from gdbcall import Gdb
from vecu import DirectedCase, EventReceiver, RTVECU_EVENT

# "Dio": event ChannelValue; "KEL_FlexRay": event PocState and action InjectPocState.
DIO_CHANNEL_VALUE = 2
FR_EV_POC, FR_A_INJECT_POC = 1, 5
UNINIT, CONFIG, READY, STARTUP, WAKEUP, NORMAL_ACTIVE, NORMAL_PASSIVE, HALT = range(8)
INJECT_NORMAL_PASSIVE = 1
# FlexRay transceiver pins: 150 and 149 select the mode.
PIN_EN, PIN_STBN = 150, 149
FRTRCV_NORMAL, FRTRCV_STANDBY = 1, 2
# FrSM states and the mode manager's view of them.
FRSM_READY, FRSM_STARTUP, FRSM_HALT_REQ, FRSM_ONLINE, FRSM_ONLINEPASSIVE, FRSM_KEYSLOT_ONLY = 1, 3, 4, 5, 7, 12
FRIF_ONLINE = 1
FR_USER, FR_CHANNEL = 13, 7
COMM_CHANNEL_SIZE, CH_USER_REQ = 24, 12
NOCOM, FULLCOM = 0, 2
E_OK, E_NOT_OK = 0, 1
FRIF_MODULE_ID = 61
# FrNm's states (first byte of its channel RAM).
NM_BUS_SLEEP, NM_READY_SLEEP, NM_NORMAL_OPERATION, NM_SYNCHRONIZE = 1, 3, 4, 6
FR_A_SYNC, SYNC_FALSE = 7, 1
REPETITION_CYCLE_MS = 20


def word(v):
    return struct.pack("<I", v)


class FrStartupTest(DirectedCase):
    DIRECTED_START = True
    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        names = cls.link.devices()
        cls.dio, cls.fr = names.index("Dio"), names.index("KEL_FlexRay")
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in (cls.dio, cls.fr):
            assert cls.link.subscribe(cls.events.port, d) == 0
        # A missing gdb or a refused attach fails the test; it never skips.
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*BswM_FrSM_CurrentState", "BSWM %u %u\n", "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*ComM_BusSM_ModeIndication", "COMMIND %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)*(unsigned char*)$rsi")
        cls.gdb.dprintf("*FrNm_StartupError", "FRNM %u\n", "(unsigned)$rdi & 0xFF")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        cls.seen = {}

    # ---- helpers ----

    def u8(self, name, offset=0):
        return self.memory.read(name, "<B", offset)

    def state(self):
        return self.u8("FrSM_State")

    def pushed(self):
        """(device, event, payload) pushed since the last call."""
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def poc_events(self, events):
        return [struct.unpack("<I", p)[0] for d, e, p in events if (d, e) == (self.fr, FR_EV_POC)]

    def pin(self, channel):
        err, data = self.link.read_state(self.dio, DIO_CHANNEL_VALUE, word(channel))
        self.assertEqual(err, 0)
        return struct.unpack("<2I", data)[1]

    def trcv_mode(self):
        r, out = self.gdb.call_out("FrTrcv_GetTransceiverMode", 0, None, data=bytes(1))
        return r & 0xFF, out[0]

    def com_mode(self):
        r, out = self.gdb.call_out("FrSM_GetCurrentComMode", FR_CHANNEL, None, data=bytes(1))
        self.assertEqual(r & 0xFF, E_OK)
        return out[0]

    def new(self, prefix):
        """The printf lines of prefix since the last call, as tuples of ints."""
        self.gdb.settle()
        lines = [tuple(int(v) for v in line.split()[1:])
                 for line in self.gdb.lines(prefix + " ")]
        start = self.seen.get(prefix, 0)
        self.seen[prefix] = len(lines)
        return lines[start:]

    def fr_indications(self):
        """The communication manager's mode indications for the FlexRay channel since the last call."""
        return [r for r in self.new("COMMIND") if r[0] == FR_CHANNEL]

    def nm_state(self):
        return self.u8("FrNm_RamData_s")

    def until_state_changes(self, limit):
        """Ticks one at a time until FrSM's state changes; the new state."""
        before = self.state()
        for _ in range(limit):
            self.ticks(1)
            if self.state() != before:
                return self.state()
        self.fail(f"FrSM stayed in state {before} for {limit} ticks")

    def transmit(self, pdu, payload):
        def info(address):
            return struct.pack("<QH6x", address + 16, len(payload)) + payload
        return self.gdb.call("FrIf_Transmit", pdu, None, data=info) & 0xFF

    # ---- tests, in name order on one process ----

    def test_1_request_starts_cluster_through_key_slot_only_to_online(self):
        self.assertEqual(self.state(), FRSM_READY)
        self.pushed()
        self.assertEqual(self.gdb.call("ComM_RequestComMode", FR_USER, FULLCOM) & 0xFF, E_OK)

        # The call that takes the request: transceiver NORMAL, cluster started.
        self.assertEqual(self.until_state_changes(100), FRSM_STARTUP)
        events = self.pushed()
        self.assertEqual((self.pin(PIN_EN), self.pin(PIN_STBN)), (1, 1))
        self.assertEqual(self.trcv_mode(), (E_OK, FRTRCV_NORMAL))
        self.assertEqual(self.poc_events(events)[-2:], [STARTUP, NORMAL_ACTIVE])
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 4)])

        # The next call: the controller runs in key-slot-only mode.
        self.assertEqual(self.until_state_changes(5), FRSM_KEYSLOT_ONLY)
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 8)])
        self.assertEqual(self.u8("FrIf_CC_States"), FRIF_ONLINE)
        self.assertEqual(self.com_mode(), NOCOM)
        self.assertEqual(self.fr_indications(), [])

        # All slots: full communication.
        self.assertEqual(self.gdb.call("FrSM_AllSlots", FR_CHANNEL) & 0xFF, E_OK)
        self.assertEqual(self.until_state_changes(5), FRSM_ONLINE)
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 10)])
        self.assertEqual(self.fr_indications(), [(FR_CHANNEL, FULLCOM)])
        self.assertEqual(self.com_mode(), FULLCOM)
        self.assertEqual(self.new("FRNM"), [])
        # The network management, requested with the channel, runs on the
        # cluster's cycles through Repeat Message into Normal Operation.
        self.ticks(3 * REPETITION_CYCLE_MS)
        self.assertEqual(self.nm_state(), NM_NORMAL_OPERATION)

    def test_2_transmit_requests_wait_for_the_job_list(self):
        self.new("DET")
        # FrNm's PDU takes one request, FrTp's three; nothing serves them.
        self.assertEqual([self.transmit(11, bytes(8)) for _ in range(2)], [E_OK, E_NOT_OK])
        self.assertEqual([self.transmit(12, bytes(16)) for _ in range(4)], [E_OK, E_OK, E_OK, E_NOT_OK])
        self.assertEqual([r for r in self.new("DET") if r[0] == FRIF_MODULE_ID], [])

    def test_3_release_halts_and_puts_transceiver_to_standby_then_request_again(self):
        self.assertEqual(self.state(), FRSM_ONLINE)
        self.pushed()
        # The only user releases; the network management holds the cluster
        # in Ready Sleep for 150 repetition cycles, then reports bus sleep.
        self.memory.write("ComM_ChannelStruct", bytes([0]), FR_CHANNEL * COMM_CHANNEL_SIZE + CH_USER_REQ)
        self.ticks(2 * REPETITION_CYCLE_MS)
        self.assertEqual(self.nm_state(), NM_READY_SLEEP)
        self.ticks(140 * REPETITION_CYCLE_MS)
        self.assertEqual(self.nm_state(), NM_READY_SLEEP)
        self.assertEqual(self.state(), FRSM_ONLINE)  # waiting for the network management
        for _ in range(20 * REPETITION_CYCLE_MS):
            if self.state() == FRSM_READY:
                break
            self.ticks(1)
        self.assertEqual(self.nm_state(), NM_BUS_SLEEP)
        self.assertEqual(self.state(), FRSM_READY)
        events = self.pushed()
        self.assertIn(HALT, self.poc_events(events))
        self.assertEqual(self.poc_events(events)[-1], READY)
        self.assertEqual(self.fr_indications(), [(FR_CHANNEL, NOCOM)])
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 0)])
        self.assertEqual((self.pin(PIN_STBN), self.pin(PIN_EN)), (0, 0))
        self.assertEqual(self.trcv_mode(), (E_OK, FRTRCV_STANDBY))

        # A new request: the transceiver back to NORMAL, the cluster starts again.
        self.memory.write("ComM_ChannelStruct", bytes([1]), FR_CHANNEL * COMM_CHANNEL_SIZE + CH_USER_REQ)
        self.assertEqual(self.until_state_changes(100), FRSM_STARTUP)
        self.assertEqual((self.pin(PIN_EN), self.pin(PIN_STBN)), (1, 1))
        self.assertEqual(self.trcv_mode(), (E_OK, FRTRCV_NORMAL))
        # The controller kept all slots: straight to full communication.
        self.assertEqual(self.until_state_changes(5), FRSM_ONLINE)
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 4), (FR_CHANNEL, 10)])
        self.assertEqual(self.fr_indications(), [(FR_CHANNEL, FULLCOM)])

    def test_4_passive_cluster_reports_startup_error_from_the_200th_call(self):
        self.assertEqual(self.state(), FRSM_ONLINE)
        self.new("FRNM")
        self.assertEqual(self.link.send_action(self.fr, FR_A_INJECT_POC, word(INJECT_NORMAL_PASSIVE)), 0)
        self.assertEqual(self.until_state_changes(5), FRSM_ONLINEPASSIVE)
        self.assertEqual(self.new("BSWM"), [(FR_CHANNEL, 12)])
        self.assertEqual(self.fr_indications(), [(FR_CHANNEL, NOCOM)])
        self.assertEqual(self.com_mode(), NOCOM)
        # T3 started in that call; each 5 ms call counts one.
        self.assertEqual(self.memory.read("FrSM_Timer3Config_a", "<I", 4), 1)
        self.ticks(5 * 198)
        self.assertEqual(self.memory.read("FrSM_Timer3Config_a", "<I", 4), 199)
        self.assertEqual(self.new("FRNM"), [])
        self.ticks(5)  # the 199th call
        self.assertEqual(self.new("FRNM"), [])
        self.ticks(5)  # the 200th
        self.assertEqual(self.new("FRNM"), [(FR_CHANNEL,)])
        self.ticks(15)  # and every call after
        self.assertEqual(self.new("FRNM"), [(FR_CHANNEL,)] * 3)
        self.assertEqual(self.state(), FRSM_ONLINEPASSIVE)

    def test_5_lost_synchronisation_sends_the_network_management_back_to_synchronize(self):
        self.assertEqual(self.nm_state(), NM_NORMAL_OPERATION)
        self.assertEqual(self.link.send_action(self.fr, FR_A_SYNC, word(SYNC_FALSE)), 0)
        self.ticks(5)
        self.assertEqual(self.nm_state(), NM_SYNCHRONIZE)
        # Without the cluster's time no repetition cycle ends: it stays there.
        self.ticks(5 * REPETITION_CYCLE_MS)
        self.assertEqual(self.nm_state(), NM_SYNCHRONIZE)


if __name__ == "__main__":
    unittest.main()
