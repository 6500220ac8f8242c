"""The tool server of the running process, driven by an independent client."""

import struct
import unittest

import vecu
from vecu import (ANY, ICU_CLEAR, ICU_CORE0, ICU_DISABLE, ICU_PENDING, ICU_RAISE, META_DEVICE,
                  EventReceiver, LinkError, Vecu, start_vecu)

# Vector 32 has no use in the ECU and is never enabled, so a raise stays
# pending until it is cleared (enabling it would hand the application thread
# to a handler that never returns).
IDLE_VECTOR = 32


def vector(n):
    return struct.pack("<I", n)


class ToolServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)

    def setUp(self):
        self.link = self.ecu.connect()
        self.addCleanup(self.link.close)

    def test_device_list_and_texts(self):
        names = self.link.devices()
        self.assertEqual(names[:2], ["VirtualMachine", "ICU_Core0"])
        self.assertEqual(len(names), len(set(names)), names)

        def names_of(text):
            return [line.split("=", 1)[0] for line in text.split("\n")]

        self.assertEqual(names_of(self.link.actions("VirtualMachine")),
                         ["Terminate", "SubscribeEvents", "UnsubscribeEvents"])
        self.assertEqual(names_of(self.link.events("VirtualMachine")),
                         ["Devices", "Actions", "Events", "Info", "CanPort"])
        self.assertGreaterEqual(len(self.link.actions("ICU_Core0").split("\n")), 4)
        # Every registered device answers the three queries.
        for name in names:
            for query in (vecu.META_ACTIONS, vecu.META_EVENTS, vecu.META_INFO):
                err, _ = self.link.read_chunked_state(META_DEVICE, query, name)
                self.assertEqual(err, 0, (name, query))
        for query in (vecu.META_ACTIONS, vecu.META_EVENTS, vecu.META_INFO):
            self.assertEqual(self.link.read_state(META_DEVICE, query, "NoSuchDevice")[0], 3)
        for query in (self.link.actions, self.link.events, self.link.info):
            with self.assertRaisesRegex(LinkError, r"^no device 'NoSuchDevice' in \['VirtualMachine', 'ICU_Core0', "):
                query("NoSuchDevice")

    def test_interrupt_controller_pending_state(self):
        link = self.link
        self.assertEqual(link.send_action(ICU_CORE0, ICU_DISABLE, vector(IDLE_VECTOR)), 0)
        self.assertEqual(link.send_action(ICU_CORE0, ICU_RAISE, vector(IDLE_VECTOR)), 0)
        self.assertEqual(link.read_state(ICU_CORE0, ICU_PENDING, vector(IDLE_VECTOR)),
                         (0, struct.pack("<I", 1)))
        err, mask = link.read_state(ICU_CORE0, ICU_PENDING)
        self.assertEqual(err, 0)
        self.assertTrue(struct.unpack("<I", mask)[0] & (1 << (IDLE_VECTOR - 1)))
        # Raising again coalesces; one clear ends it.
        self.assertEqual(link.send_action(ICU_CORE0, ICU_RAISE, vector(IDLE_VECTOR)), 0)
        self.assertEqual(link.send_action(ICU_CORE0, ICU_CLEAR, vector(IDLE_VECTOR)), 0)
        self.assertEqual(link.read_state(ICU_CORE0, ICU_PENDING, vector(IDLE_VECTOR)),
                         (0, struct.pack("<I", 0)))
        # Vectors out of range and unknown actions.
        self.assertEqual(link.send_action(ICU_CORE0, ICU_RAISE, vector(0)), 3)
        self.assertEqual(link.send_action(ICU_CORE0, ICU_RAISE, vector(34)), 3)  # 33 is the OS's
        self.assertEqual(link.send_action(ICU_CORE0, 9, vector(IDLE_VECTOR)), 2)

    def test_control_action_is_refused(self):
        for dev in (META_DEVICE, ICU_CORE0):
            self.assertEqual(self.link.send_action(dev, 0, bytes(24)), 2)
        self.assertEqual(self.link.devices()[0], "VirtualMachine")

    def test_malformed_header_closes_only_that_connection(self):
        cases = {
            "wrong magic": vecu.ecu_message(vecu.RTVECU_READ_STATE, 0, 1, magic=0x1234),
            "ECU length 60001": vecu.ecu_message(vecu.RTVECU_READ_STATE, 0, 1, length=60001),
            "server length 60001": vecu.server_message(vecu.RTVECU_ECHO, length=60001),
        }
        for what, raw in cases.items():
            with self.subTest(what), self.ecu.connect() as bad:
                bad.send_raw(raw)
                self.assertTrue(bad.is_closed(5.0))
                self.assertEqual(self.link.read_state(META_DEVICE, 1)[0], 0)
                with self.ecu.connect() as fresh:
                    self.assertEqual(fresh.devices()[:2], ["VirtualMachine", "ICU_Core0"])

    def test_server_messages_and_unknown_types(self):
        self.assertEqual(self.link.echo(b"Connection Test\0"), (0, b"Connection Test\0"))
        self.assertEqual(self.link.server_request(2005, b"alias"), (2005, 1, b""))
        # The server hosts one ECU, itself: a tool attaches to it on this port.
        self.assertEqual(self.link.server_request(2007), (2007, 0, b"vecu"))
        self.assertEqual(self.link.server_request(2008, b"vecu"),
                         (2008, 0, str(self.ecu.port).encode()))
        self.assertEqual(self.link.server_request(2008, b"other"), (2008, 7, b""))
        reply = self.link.request(vecu.RTVECU_EVENT, 1, 1, b"x")
        self.assertEqual((reply.err, reply.data), (2, b""))

    def test_subscription_errors(self):
        with EventReceiver() as rx:
            port = rx.port
        # The receiver is gone: nobody listens there any more.
        self.assertEqual(self.link.subscribe(port), 3)
        self.assertEqual(self.link.unsubscribe(port), 3)
        self.assertEqual(self.link.send_action(META_DEVICE, vecu.META_SUBSCRIBE, b"\x01\x02"), 3)
        with EventReceiver() as rx:
            self.assertEqual(self.link.subscribe(rx.port, ICU_CORE0, ANY), 0)
            rx.accept()
            self.assertEqual(self.link.unsubscribe(rx.port, ICU_CORE0, ANY), 0)
            self.assertTrue(rx.is_closed())


def line_id(text, name):
    """The id of the action or event line `name` (lines count from 1)."""
    return [line.split("=", 1)[0] for line in text.split("\n")].index(name) + 1


class EventPushTest(unittest.TestCase):
    def test_directed_ticks_are_pushed_to_the_subscriber(self):
        with Vecu() as ecu, EventReceiver() as rx:
            link = ecu.link
            clock = link.devices().index("SystemClock")
            ticks = line_id(link.events("SystemClock"), "Ticks")
            direct = line_id(link.actions("SystemClock"), "DirectTick")
            self.assertEqual(link.subscribe(rx.port, clock, ticks), 0)
            rx.accept()
            # Directed mode with no ticks: the clock stands still.
            self.assertEqual(link.send_action(clock, direct, struct.pack("<I", 0)), 0)
            before = rx.drain()
            self.assertEqual(link.send_action(clock, direct, struct.pack("<I", 3)), 0)
            pushed = rx.drain()
            self.assertEqual(len(pushed), 3, pushed)
            for msg in before + pushed:
                self.assertEqual((msg.type, msg.dev, msg.id, len(msg.data)),
                                 (vecu.RTVECU_EVENT, clock, ticks, 4))
            counts = [struct.unpack("<I", m.data)[0] for m in pushed]
            self.assertEqual(counts, list(range(counts[0], counts[0] + 3)))
            if before:
                self.assertEqual(counts[0], struct.unpack("<I", before[-1].data)[0] + 1)
            times = [m.time for m in before + pushed]
            self.assertEqual(times, sorted(times))
            # The last subscription gone, the receiver's connection closes.
            self.assertEqual(link.unsubscribe(rx.port, clock, ticks), 0)
            self.assertTrue(rx.is_closed())


class EndOfRunTest(unittest.TestCase):
    def run_with_receiver(self, end):
        with Vecu() as ecu, EventReceiver() as rx:
            # Device 0 raises nothing: the only message due is the terminate.
            self.assertEqual(ecu.link.subscribe(rx.port, META_DEVICE, ANY), 0)
            rx.accept()
            code = end(ecu)
            self.assertFalse(ecu.killed, ecu.stderr())
            self.assertEqual(code, 0, ecu.stderr())
            self.assertEqual(rx.read().type, vecu.RTVECU_EVENT_TERMINATE)
            self.assertTrue(rx.is_closed())

    def test_terminate_action_ends_the_process(self):
        def terminate(ecu):
            self.assertEqual(ecu.link.send_action(META_DEVICE, vecu.META_TERMINATE), 0)
            return ecu.wait()
        self.run_with_receiver(terminate)

    def test_sigterm_ends_the_process(self):
        self.run_with_receiver(lambda ecu: ecu.stop())


if __name__ == "__main__":
    unittest.main()
