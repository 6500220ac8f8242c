"""The simulated Ethernet controller in the running process, through the tool
server, without a mapping file: the controller runs on hardware id 0 of the
virtual bus, where every broadcast it sends comes back to it.

A tool drives the controller device "EthCtrlConfig_0" and watches the events
pushed to its event receiver. The test calls the driver's receive service
itself on the application thread (through gdb, attached to the process) and
watches what the driver hands up at the interface's receive indication.
"""

import struct
import unittest

from gdbcall import Gdb
from vecu import DirectedClock, EventReceiver, RTVECU_EVENT, start_vecu, wait_until

CTRL = "EthCtrlConfig_0"
# Controller device events and actions by position; driver device events.
(EV_PARENT, EV_FRAME_WRITE, EV_TX, EV_RX, EV_PHYS_ADDR, EV_STATE, EV_HW_STATE, EV_MODE, EV_FILTER_LIST,
 EV_FRAME_ERROR, EV_DROP_COUNT, EV_ETHER_STATS) = range(1, 13)
EV_DET, EV_DEM = 1, 2
(A_DROP_TRANSMIT, A_DROP_RECEIVES, A_INJECT_FRAME, A_TX, A_INJECT_RX, A_INJECT_HW_STATE, A_INJECT_MODE,
 A_PHYS_ADDR, A_UPDATE_FILTER, A_INJECT_FRAME_ERROR, A_INJECT_DROP_COUNT, A_INJECT_ETHER_STATS) = range(1, 13)
DOWN, ACTIVE = 0, 1
OK, NOT_OK, DROPPED = 1, 2, 3
SOURCE_API, SOURCE_ACTION = 1, 2
BROADCAST = b"\xff" * 6
OWN_MAC = bytes.fromhex("011122334400")
ETH_MODULE_ID = 88

# An ARP request from 10.0.0.1 for 10.0.0.2, padded to the 46-byte minimum.
ARP = (struct.pack("!HHBBH", 1, 0x0800, 6, 4, 1) + OWN_MAC + bytes([10, 0, 0, 1]) + bytes(6)
       + bytes([10, 0, 0, 2])).ljust(46, b"\0")


class EthTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.link = cls.ecu.link
        names = cls.link.devices()
        cls.eth = names.index("Eth")
        cls.dev = names.index(CTRL)
        cls.clock = DirectedClock(cls.link)
        cls.clock.set_yield(False)
        cls.clock.ticks(1)
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for d in (cls.eth, cls.dev):
            assert cls.link.subscribe(cls.events.port, d) == 0
        # A missing gdb or a refused attach fails the test; it never skips.
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        src = ", ".join(f"((unsigned char*)$rcx)[{i}]" for i in range(6))
        cls.gdb.dprintf("*EthIf_RxIndication", "RXI %u %u %u %u %02x%02x%02x%02x%02x%02x\n",
                        "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFFFF", "(unsigned)$rdx & 0xFF",
                        "(unsigned)$r9 & 0xFFFF", *src.split(", "))

    def drain(self):
        """The events pushed since the last call, as (device, event, payload)."""
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def of(self, events, dev, event):
        return [p for d, e, p in events if d == dev and e == event]

    def act(self, action, payload):
        self.assertEqual(self.link.send_action(self.dev, action, payload), 0)

    def poll(self, event, dev=None):
        err, data = self.link.read_state(self.dev if dev is None else dev, event)
        self.assertEqual(err, 0)
        return data

    def receive_until_indicated(self, count):
        """Calls Eth_Receive on the application thread until the interface has
        seen `count` indications in all; their lines as tuples. The bus
        worker delivers on its own thread, in host time."""
        def got():
            self.gdb.mi("-gdb-show confirm")
            lines = self.gdb.lines("RXI ")
            return [tuple(line.split()[1:]) for line in lines] if len(lines) >= count else None
        return wait_until(got, "the frame did not come back",
                          step=lambda: self.gdb.call("Eth_Receive", 0, None, data=b"\xee"), pause=0.01)

    def dets(self):
        self.gdb.mi("-gdb-show confirm")
        return [tuple(int(v) for v in line.split()[2:]) for line in self.gdb.lines(f"DET {ETH_MODULE_ID} ")]

    def setUp(self):
        self.act(A_INJECT_MODE, struct.pack("<I", DOWN))
        self.drain()

    def test_devices_describe_themselves(self):
        names = self.link.devices()
        self.assertEqual(names[self.eth:self.eth + 2], ["Eth", CTRL])
        self.assertIn("Description=Implementation of AUTOSAR Ethernet Controller", self.link.info(CTRL))
        self.assertIn("InjectFrame=%u BufIdx{Transmit buffer index},%u Length{Number of bytes of data},"
                      "%a:1500 Data{Data payload in bytes}", self.link.actions(CTRL))
        self.assertEqual(self.poll(EV_PARENT), struct.pack("<H", self.eth))
        self.assertEqual(self.poll(EV_STATE), struct.pack("<I", 1))  # Init
        self.assertEqual(self.poll(EV_ETHER_STATS), b"\xff" * 68)
        self.assertEqual(self.poll(EV_PHYS_ADDR), OWN_MAC)

    def test_mapping_file_missing_is_logged_once(self):
        out = self.ecu.stdout() + self.ecu.stderr()
        self.assertEqual(out.count("EthCtrl_PhyAddrMap.txt file not found."), 1, out[-2000:])

    def test_injected_arp_request_goes_round_the_bus(self):
        self.act(A_INJECT_MODE, struct.pack("<I", ACTIVE))
        self.act(A_INJECT_FRAME, struct.pack("<II", 2, len(ARP)) + ARP)
        self.act(A_TX, struct.pack("<III6s2x", 2, 0x0806, len(ARP), BROADCAST))
        events = self.drain()
        self.assertEqual(self.of(events, self.dev, EV_FRAME_WRITE), [struct.pack("<III", OK, 2, 46) + ARP])
        frame = BROADCAST + OWN_MAC + b"\x08\x06" + ARP
        self.assertEqual(self.of(events, self.dev, EV_TX), [struct.pack("<III", SOURCE_ACTION, 60, OK) + frame])
        seen = len(self.gdb.lines("RXI "))
        lines = self.receive_until_indicated(seen + 1)
        self.assertEqual(lines[seen], ("0", str(0x0806), "1", "46", OWN_MAC.hex()))
        rx = self.of(self.drain(), self.dev, EV_RX)
        self.assertEqual(rx, [struct.pack("<III", 1, 60, OK) + frame])  # from the network

    def test_development_errors_of_tool_actions_show_only_in_the_event(self):
        before = len(self.dets())
        # Transmission while DOWN, first from a tool, then from the ECU's side.
        self.act(A_TX, struct.pack("<III6s2x", 0, 0x0800, 46, BROADCAST))
        det = self.of(self.drain(), self.eth, EV_DET)
        self.assertEqual(det, [struct.pack("<IIII", 0, 0, 10, 5)])  # Eth_Transmit, ETH_E_INV_MODE
        self.assertEqual(self.dets()[before:], [])
        self.gdb.call("Eth_Transmit", 0, 0, 0x0800, 0, 46, None, data=BROADCAST)
        self.assertEqual(self.dets()[before:], [(0, 10, 5)])

    def test_short_payloads_are_refused(self):
        for action, length in ((A_INJECT_FRAME, 7), (A_TX, 17), (A_INJECT_RX, 3), (A_PHYS_ADDR, 5)):
            self.assertEqual(self.link.send_action(self.dev, action, bytes(length)), 3, action)

    def test_receive_side_refusals(self):
        self.act(A_INJECT_MODE, struct.pack("<I", ACTIVE))
        # Shorter than a header, longer than the receive buffer: NotOk.
        self.act(A_INJECT_RX, struct.pack("<I", 13) + BROADCAST)
        self.act(A_INJECT_RX, struct.pack("<I", 2000) + BROADCAST)
        rx = self.of(self.drain(), self.dev, EV_RX)
        self.assertEqual([struct.unpack_from("<III", p) for p in rx],
                         [(SOURCE_ACTION, 13, NOT_OK), (SOURCE_ACTION, 2000, NOT_OK)])
        self.assertEqual(len(rx[1]), 12 + 1522)


if __name__ == "__main__":
    unittest.main()
