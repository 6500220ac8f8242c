"""The simulated CAN controllers in the running process, through the tool server.

A tool injects frames into the controller devices, writes frames, changes the
controllers' modes and forces bus-off and wake-up; it watches the devices'
events pushed to its event receiver. Time is directed: the OS task that runs
the CAN driver's main functions every 10 ms runs only when the test ticks.
The ECU runs its whole communication stack meanwhile: it starts the
controllers itself and sends its own frames, so the test stops the
controllers before each case and looks only at the frames and handles it
caused itself. Whether the development error tracer saw an error is watched
with gdb, attached to the process, at the tracer's entry: the tracer keeps
only ten reports, and while the test holds controllers stopped the CAN
interface reports each frame the ECU cannot send, so its buffer is full
within a few milliseconds.
"""

import struct
import time
import unittest

from gdbcall import Gdb
from vecu import can_receive_frame, DirectedClock, EventReceiver, ProcessMemory, RTVECU_EVENT, start_vecu, wait_until

CONTROLLERS = ["CanController_0", "CanController_1", "CanController_J1939_Can0"]

# Controller device events and actions by position; driver device events.
EV_STATE, EV_PARENT, EV_WRITE, EV_TX, EV_RX = 1, 2, 3, 4, 5
EV_DET, EV_DRIVER_STATE = 1, 2
(A_DROP_WRITES, A_DROP_RECEIVES, A_INJECT_WRITE, A_INJECT_RX, A_RECEIVE, A_BUS_OFF, A_WAKEUP,
 A_INJECT_STATE) = range(1, 9)
START, STOP, SLEEP, WAKEUP = range(4)
UNINIT, STOPPED, STARTED, SLEEPING = range(4)
EXTENDED = 0x80000000
CAN_MODULE_ID = 80

# The receive objects of each controller as the configuration lists them:
# (handle, BASIC?, extended?, id, mask). Written down here independently of
# the process's tables.
OBJECTS = [
    [(3, False, False, 0xFA, 0x7FF), (4, False, False, 0xFB, 0x7FF), (5, False, False, 0xFC, 0x7FF),
     (6, False, False, 0xFD, 0x7FF), (7, False, False, 0x1CC, 0x7FF), (8, False, False, 0x1CD, 0x7FF),
     (9, False, False, 0x1CE, 0x7FF), (10, False, True, 0x100001CF, 0x1FFFFFFF),
     (11, False, False, 0x29E, 0x7FF), (12, False, False, 0x2A1, 0x7FF), (13, False, False, 0x2BC, 0x7FF),
     (14, False, False, 0x2BD, 0x7FF), (15, False, False, 0x7B, 0x7FF), (16, False, False, 0x7C, 0x7FF),
     (17, False, False, 0x125, 0x7FF), (18, False, False, 0x126, 0x7FF), (19, False, False, 0x68, 0x7FF),
     (20, False, False, 0x128, 0x7FF), (21, False, True, 0x1A4, 0x1FFFFFFF),
     (30, False, False, 0x518, 0x7FF), (31, False, False, 0x50D, 0x7FF), (32, False, False, 0x740, 0x7FF),
     (33, False, False, 0x741, 0x7FF), (34, False, False, 0x742, 0x7FF), (35, False, False, 0x743, 0x7FF),
     (37, False, False, 0x780, 0x7FF), (38, True, False, 0x480, 0x700), (39, False, False, 0x630, 0),
     (40, False, False, 0x7E1, 0), (46, True, False, 0x581, 0x700), (49, False, False, 0x333, 0x7FF)],
    [(22, False, False, 0x29F, 0x7FF), (23, False, False, 0x2A0, 0x7FF), (24, False, False, 0x2A1, 0x7FF),
     (25, False, False, 0x2AB, 0x7FF), (26, False, False, 0x2A8, 0x7FF), (27, False, False, 0x2A9, 0x7FF),
     (28, False, False, 0x2BE, 0x7FF), (29, False, False, 0x2BF, 0x7FF), (36, False, False, 0x667, 0),
     (41, False, False, 0x7E2, 0), (42, True, False, 0x480, 0x700), (43, False, False, 0x41B, 0x7FF),
     (44, False, False, 0x41D, 0x7FF), (45, False, False, 0x41F, 0x7FF)],
    [(0, True, True, 0xEC0001, 0xEC0000), (1, False, True, 0xEA0001, 0), (2, False, True, 0xE80001, 0),
     (47, False, True, 0x10C7, 0), (48, False, True, 0x10C8, 0)],
]


def model_handles(controller, frame_id):
    """The receive objects a frame reaches: FULL objects by equal identifier,
    BASIC ones where the masked bits agree, each only for its kind of frame."""
    extended = bool(frame_id & EXTENDED)
    bare = frame_id & 0x7FFFFFFF
    out = []
    for handle, basic, ext, oid, mask in OBJECTS[controller]:
        if ext != extended:
            continue
        if (((oid ^ bare) & mask) == 0) if basic else oid == bare:
            out.append(handle)
    return out



class CanTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.link = cls.ecu.link
        names = cls.link.devices()
        cls.clock = DirectedClock(cls.link)
        cls.can = names.index("Can")
        cls.dev = [names.index(n) for n in CONTROLLERS]
        cls.mem = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.mem.close)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in [cls.can] + cls.dev:
            assert cls.link.subscribe(cls.events.port, d) == 0
        # Directed mode without long idle hand-overs: every tick request is
        # served at once.
        cls.clock.set_yield(False)
        cls.directed_ticks(1)
        # A missing gdb or a refused attach fails the test; it never skips.
        # (Cleanups run last first: gdb detaches before the process ends.)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        # What the read pass indicates to the CAN interface (nothing else
        # sends frames to this ECU).
        cls.gdb.dprintf("*CanIf_RxIndication", "RXI %u %u %u\n", "(unsigned)$rdi & 0xFFFF", "(unsigned)$rsi",
                        "(unsigned)$rdx & 0xFF")

    @classmethod
    def directed_ticks(cls, n):
        cls.clock.ticks(n)

    def indications(self, since=0, count=0, timeout=60.0):
        """The frames indicated to the CAN interface after the first `since`
        of them, as (Hrh, identifier, DLC), once there are `count` of them
        (the 10 ms task may still be running when the tick request returns)."""
        deadline = time.monotonic() + timeout
        while True:
            self.gdb.mi("-gdb-show confirm")
            lines = self.gdb.lines("RXI ")[since:]
            if len(lines) >= count or time.monotonic() > deadline:
                return [tuple(int(v) for v in line.split()[1:]) for line in lines]
            time.sleep(0.02)

    def can_reports(self, since=0):
        """The CAN driver's reports to the tracer after the first `since` of
        them, as (instance, service, error)."""
        # gdb prints a report before the reporting thread goes on, and its
        # output comes in order: once a later answer is in, so is the report.
        self.gdb.mi("-gdb-show confirm")
        lines = self.gdb.lines(f"DET {CAN_MODULE_ID} ")[since:]
        return [tuple(int(v) for v in line.split()[2:]) for line in lines]

    def drain(self):
        """The events pushed since the last call, as (device, event, payload)."""
        # A reply to a request comes after the events its handler raised; an
        # echo round trip makes sure they are on their way.
        self.link.echo()
        return [(msg.dev, msg.id, msg.data) for msg in self.events.drain() if msg.type == RTVECU_EVENT]

    def until(self, dev, event, match=lambda payload: True, timeout=60.0):
        """The events pushed up to and including the first one of dev/event
        whose payload matches, which the CAN worker raises on its own thread."""
        out = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            msg = self.events.read(timeout=max(deadline - time.monotonic(), 0.01))
            if msg.type == RTVECU_EVENT:
                out.append((msg.dev, msg.id, msg.data))
                if (msg.dev, msg.id) == (dev, event) and match(msg.data):
                    return out
        self.fail(f"no event {event} of device {dev} in {timeout} s")

    def of(self, events, dev, event):
        return [p for d, e, p in events if d == dev and e == event]

    @staticmethod
    def tx_of(payloads, hth, pdu):
        """The write or transmit events of one transmit handle and PDU, which
        leave out the frames the ECU sends itself."""
        return [p for p in payloads if struct.unpack_from("<II", p, len(p) - 24) == (hth, pdu)]

    def state(self, controller):
        err, data = self.link.read_state(self.dev[controller], EV_STATE)
        self.assertEqual(err, 0)
        return struct.unpack_from("<I", data)[0], data[4:].rstrip(b"\0").decode()

    def set_mode(self, controller, transition):
        self.assertEqual(self.link.send_action(self.dev[controller], A_INJECT_STATE, struct.pack("<I", transition)), 0)

    def setUp(self):
        err, data = self.link.read_state(self.can, EV_DRIVER_STATE)
        self.assertEqual((err, data), (0, b"\x01"), "the CAN driver was not initialised at start-up")
        for c in range(3):
            if self.state(c)[0] != STOPPED:
                self.set_mode(c, STOP)
            for action in (A_DROP_WRITES, A_DROP_RECEIVES):
                self.assertEqual(self.link.send_action(self.dev[c], action, struct.pack("<I", 0)), 0)
        # The main functions empty the mailboxes: of two read passes the
        # first has ended before the last tick is taken.
        self.directed_ticks(20)
        self.drain()

    def test_devices_describe_themselves_and_their_parent(self):
        names = self.link.devices()
        self.assertEqual(names[self.can:self.can + 4], ["Can"] + CONTROLLERS)
        self.assertIn("Description=Implementation of AUTOSAR Can Controller", self.link.info(CONTROLLERS[1]))
        self.assertIn("ReceiveCanFrame=%u MsgID{},%u:8 DLC{},%a:8 data{}", self.link.actions(CONTROLLERS[0]))
        for c in range(3):
            err, data = self.link.read_state(self.dev[c], EV_PARENT)
            self.assertEqual((err, data), (0, struct.pack("<H", self.can)))
            self.assertEqual(self.state(c), (STOPPED, f"VirtualCan{c}"))

    def test_received_frame_is_raised_and_taken_by_the_read_main_function(self):
        self.set_mode(0, START)
        self.drain()
        seen = len(self.indications())
        before = len(self.can_reports())
        data = bytes(range(1, 9))
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 8, data)), 0)
        rx = self.of(self.drain(), self.dev[0], EV_RX)
        self.assertEqual(rx, [struct.pack("<IIII8s", 1, 40, 0x7E1, 8, data)])  # Network, Hrh 40
        # The 10 ms task's read pass takes the frame from the mailbox and
        # indicates it upwards: a second frame after it finds the mailbox
        # free, one before it is lost.
        self.directed_ticks(10)
        self.assertEqual(self.indications(seen, 1), [(40, 0x7E1, 8)])
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 1, b"\1")), 0)
        self.directed_ticks(10)
        self.assertEqual(self.indications(seen, 2), [(40, 0x7E1, 8), (40, 0x7E1, 1)])
        det = self.of(self.drain(), self.can, EV_DET)
        self.assertEqual(det, [])
        self.assertEqual(self.can_reports(before), [])
        for _ in range(2):
            self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 1, b"\2")), 0)
        self.directed_ticks(10)
        self.assertEqual(self.indications(seen, 3)[2:], [(40, 0x7E1, 1)])  # one of the two
        det = self.of(self.drain(), self.can, EV_DET)
        self.assertEqual(det, [struct.pack("<III", 0, 9, 7)])  # Can_MainfunctionRead, CAN_E_DATALOST
        # A main function's error reaches the tracer too, under the service's own id.
        self.assertEqual(self.can_reports(before), [(0, 8, 7)])  # Can_MainFunction_Read, CAN_E_DATALOST

        # Frames that no receive object accepts, and frames to a stopped
        # controller, are dropped without a trace.
        # A frame that is received after them shows when the read pass is over.
        before = len(self.can_reports())
        seen = len(self.indications())
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E3, 0)), 0)
        self.assertEqual(self.link.send_action(self.dev[1], A_RECEIVE, can_receive_frame(0x7E2, 0)), 0)
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 2, b"\3\4")), 0)
        self.directed_ticks(10)
        self.assertEqual(self.indications(seen, 1), [(40, 0x7E1, 2)])
        # Only that frame and the ECU's own transmissions may show meanwhile.
        events = [ev for ev in self.drain() if not (ev[0] in self.dev and ev[1] in (EV_WRITE, EV_TX))]
        self.assertEqual(events, [(self.dev[0], EV_RX, struct.pack("<IIII8s", 1, 40, 0x7E1, 2, b"\3\4"))])
        self.assertEqual(self.can_reports(before), [])

    def test_acceptance_filters_over_every_standard_identifier(self):
        for c in range(3):
            self.set_mode(c, START)
        self.drain()
        for c in range(3):
            for frame_id in range(2048):
                self.assertEqual(self.link.send_action(self.dev[c], A_RECEIVE, can_receive_frame(frame_id, 0)), 0)
            got = {}
            for payload in self.of(self.drain(), self.dev[c], EV_RX):
                _, hrh, frame_id, _ = struct.unpack_from("<IIII", payload)
                got.setdefault(frame_id, []).append(hrh)
            expected = {i: model_handles(c, i) for i in range(2048) if model_handles(c, i)}
            self.assertEqual(got, expected, CONTROLLERS[c])
            self.directed_ticks(10)
        # Extended frames into the J1939 controller.
        for frame_id in (0xEC0001, 0xFFFFFF, 0x6C0001, 0xEA0001, 0x10C8, 0x10C9):
            self.assertEqual(
                self.link.send_action(self.dev[2], A_RECEIVE, can_receive_frame(frame_id | EXTENDED, 0)), 0)
            rx = self.of(self.drain(), self.dev[2], EV_RX)
            self.assertEqual([struct.unpack_from("<I", p, 4)[0] for p in rx], model_handles(2, frame_id | EXTENDED))
            self.directed_ticks(10)

    def test_written_frame_is_completed_by_the_worker(self):
        self.set_mode(1, START)
        self.drain()
        data = b"\xAA\xBB\xCC"
        # InjectWrite: TxConfirmation, Hth, CanTxPduId, Id, Length, Data.
        payload = struct.pack("<IIIII8s", 1, 59, 33, 0x2B0, 3, data)
        self.assertEqual(self.link.send_action(self.dev[1], A_INJECT_WRITE, payload), 0)
        # The worker may raise the transmit event before the action's handler
        # has raised the write event.
        events = self.until(self.dev[1], EV_TX, lambda p: self.tx_of([p], 59, 33)) + self.drain()
        self.assertEqual(self.tx_of(self.of(events, self.dev[1], EV_WRITE), 59, 33),
                         [struct.pack("<IIIIII8s", 2, 1, 59, 33, 0x2B0, 3, data)])  # Action, Ok
        self.assertEqual(self.tx_of(self.of(events, self.dev[1], EV_TX), 59, 33),
                         [struct.pack("<IIIII8s", 2, 59, 33, 0x2B0, 3, data)])
        # Written while stopped: accepted, never completed.
        self.assertEqual(self.link.send_action(self.dev[0], A_INJECT_WRITE, payload[:4] + struct.pack("<I", 50)
                                               + payload[8:]), 0)
        self.directed_ticks(10)
        events = self.drain()
        self.assertEqual(len(self.tx_of(self.of(events, self.dev[0], EV_WRITE), 50, 33)), 1)
        self.assertEqual(self.tx_of(self.of(events, self.dev[0], EV_TX), 50, 33), [])

    def test_mode_changes_bus_off_and_wake_up(self):
        self.set_mode(0, START)  # returns once the transition is complete
        self.assertEqual(self.state(0), (STARTED, "VirtualCan0"))
        self.drain()
        self.assertEqual(self.link.send_action(self.dev[0], A_BUS_OFF), 0)
        state = self.of(self.until(self.dev[0], EV_STATE), self.dev[0], EV_STATE)
        self.assertEqual(state, [struct.pack("<I", STOPPED) + b"VirtualCan0\0"])
        # The bus-off main function reports it upwards: the CAN state manager
        # restarts the controller and, after its recovery time, lets the ECU
        # send again. Once its own frames are confirmed the recovery is over
        # and nothing restarts the controller any more.
        # (The controller's worker reports its sends in host time.)
        seen = {"restarted": False, "sent": False}

        def sent():
            self.directed_ticks(10)
            for d, e, p in self.drain():
                seen["restarted"] |= (d, e, p) == (self.dev[0], EV_STATE, struct.pack("<I", STARTED) + b"VirtualCan0\0")
                seen["sent"] |= seen["restarted"] and (d, e) == (self.dev[0], EV_TX)
            return seen["sent"]
        wait_until(sent, "the bus-off was not recovered: no frame sent on the restarted controller", pause=0)
        self.directed_ticks(100)
        self.set_mode(0, STOP)
        self.directed_ticks(100)
        self.assertEqual(self.state(0)[0], STOPPED, "the controller was started again after the bus-off recovery")

        self.set_mode(0, SLEEP)
        self.assertEqual(self.state(0)[0], SLEEPING)
        self.drain()
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 1, b"\1")), 0)
        events = self.drain()
        self.assertEqual(self.of(events, self.dev[0], EV_RX), [])  # not received: the frame wakes it
        self.assertEqual([struct.unpack_from("<I", p)[0] for p in self.of(events, self.dev[0], EV_STATE)], [STOPPED])

        self.set_mode(2, SLEEP)
        self.drain()
        self.assertEqual(self.link.send_action(self.dev[2], A_WAKEUP), 0)
        state = self.of(self.until(self.dev[2], EV_STATE), self.dev[2], EV_STATE)
        self.assertEqual(state, [struct.pack("<I", STOPPED) + b"VirtualCan2\0"])
        self.set_mode(2, START)  # a woken controller starts again
        self.assertEqual(self.state(2)[0], STARTED)

    def test_tool_actions_report_development_errors_only_to_the_device(self):
        self.set_mode(0, START)
        self.drain()
        before = len(self.can_reports())
        self.set_mode(0, START)  # refused: already started
        det = self.of(self.drain(), self.can, EV_DET)
        self.assertEqual(det, [struct.pack("<III", 0, 4, 6)])  # Can_SetMode, CAN_E_TRANSITION
        self.directed_ticks(10)
        self.assertEqual(self.can_reports(before), [])

    def test_payloads_naming_nothing_are_answered_3(self):
        self.set_mode(0, START)
        self.drain()
        self.assertEqual(self.link.send_action(self.dev[0], A_RECEIVE, can_receive_frame(0x7E1, 9)), 3)
        self.assertEqual(self.link.send_action(self.dev[0], A_INJECT_RX, struct.pack("<III8s", 40, 0x7E1, 9, b"")), 3)
        self.assertEqual(self.link.send_action(self.dev[0], A_INJECT_RX, struct.pack("<III8s", 60, 0x7E1, 1, b"")), 3)
        self.assertEqual(self.link.send_action(self.dev[0], A_INJECT_WRITE,
                                               struct.pack("<IIIII8s", 1, 50, 1, 0x10, 9, b"")), 3)
        events = self.drain()
        self.assertEqual(self.of(events, self.dev[0], EV_RX), [])
        self.assertEqual(self.tx_of(self.of(events, self.dev[0], EV_WRITE), 50, 1), [])


class XcpHostileSequenceTest(unittest.TestCase):
    """A careless XCP master on CAN (0x333 to the slave, 0x777 back), no
    unlock needed: DAQ commands after refused allocations."""

    def test_set_daq_ptr_after_refused_allocations_is_answered_out_of_range(self):
        import can
        from vecuclient.canbridge import CanBridge
        from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, canif_state

        ecu = start_vecu(self)
        memory = ProcessMemory(ecu.proc.pid)
        self.addCleanup(memory.close)
        bridge = CanBridge(ecu, paced=False)
        self.addCleanup(bridge.close)
        self.assertTrue(bridge.wait_for(lambda: canif_state(memory, 0) == (CANIF_CS_STARTED, CANIF_GET_ONLINE),
                                        5000))
        bus = can.Bus(interface="virtual", channel=bridge.channel(0))
        self.addCleanup(bus.shutdown)

        def ask(data):
            bus.send(can.Message(arbitration_id=0x333, data=bytes(data), is_extended_id=False))
            got = []

            def answered():
                while (msg := bus.recv(timeout=0)) is not None:
                    if msg.arbitration_id == 0x777 and msg.data[:1] not in (b"\xFD", b"\xFC"):
                        got.append(bytes(msg.data))
                return bool(got)

            self.assertTrue(bridge.wait_for(answered, 200), f"no answer to {bytes(data).hex()}")
            return got[0]

        self.assertEqual(ask([0xFF, 0x00])[:1], b"\xFF")  # CONNECT
        for request, answer in [([0xD6], b"\xFF"),  # FREE_DAQ
                                ([0xD5, 0x00, 0xFF, 0x00], b"\xFE\x30"),  # ALLOC_DAQ of 255: no memory
                                ([0xD4, 0x00, 0xFF, 0xFF, 0x00], b"\xFE\x22"),  # ALLOC_ODT of 0
                                ([0xD3, 0x00, 0xFF, 0xFF, 0x01, 0x01], b"\xFE\x22"),
                                ([0xE2, 0x00, 0xFF, 0xFF, 0x01, 0xFF], b"\xFE\x22")]:  # SET_DAQ_PTR
            with self.subTest(request=bytes(request).hex()):
                self.assertEqual(ask(request)[:len(answer)], answer)
        self.assertTrue(ecu.running())
        self.assertEqual(ask([0xFE])[:1], b"\xFF")  # DISCONNECT: the slave still serves


if __name__ == "__main__":
    unittest.main()
