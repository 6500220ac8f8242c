"""The I-PDU multiplexer (client 15), global-time (19), Ethernet (12) and
NVRAM (3) test clients in the running process, each driven through test
case 0 over the on-board test device; the NVRAM client's job ends seen by
test case 1.

- I-PDU multiplexer: frames of 0x491 are read from python-can's virtual bus
  of "CanController_0" (the CAN bridge) and decoded here; multiplexed frames
  go in at 0x46E (bit 0 of byte 0 selects the 16-bit or the 32-bit part,
  byte 0 is the 8-bit value; all little endian).
- Global time: two readings of time base 13 some passes apart.
- Ethernet and service discovery: at the router's boundary with the socket
  adaptor, as test_xfadp: a dynamic printf of gdb on SoAd_IfTransmit shows
  the group a client sends (Com I-PDU 48, socket-adaptor PDU 21; Com I-PDU
  25, PDU 19), and gdb hands the Ethernet group back to Com as
  socket-adaptor reception 5.
- NVRAM: two processes over one flash image; the job ends come from the
  flash device's own threads, so test case 1 is polled pass by pass.
"""

import os
import shutil
import signal
import struct
import tempfile
import unittest

import can

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb, pdu_info, print_soad_transmissions, soad_transmissions
from vecuclient.obt import ObtClient
from vecu import DirectedClock, ProcessMemory, Vecu, start_vecu

ETH, NVM, IPDUM, SD, GTS = 12, 3, 15, 17, 19
PASSED, FAILED, PENDING = 1, 2, 3

MUX_TX = 0x491
MUX_RX = 0x46E
SOAD_TX_ETH = 21      # Com I-PDU 48, the Ethernet client's transmit group
SOAD_RX_ETH = 5       # Com I-PDU 107, its receive group
SOAD_TX_SD = 19       # Com I-PDU 25, the service-discovery client's group at byte 2
PRINTED = 22


class _BridgeClock:
    """The directed clock of ObtClient, stepped through the bridge."""

    def __init__(self, bridge):
        self.bridge = bridge

    def ticks(self, n):
        self.bridge.step(max(1, n // 10))


def call(case, obt, client, *request):
    """Result byte (1 passed, 2 failed) and the client's response bytes 1..14."""
    case.assertEqual(0x71, obt.start(0, bytes([client, *request]))[1])
    obt.run_pass()
    result, data = ObtClient.return_bytes(obt.result(0))
    case.assertEqual(15, len(data))
    case.assertEqual(result == FAILED, data[0] == 1, (result, data.hex()))
    return result, data[1:]


class BusClients(unittest.TestCase):
    """One ECU stepped by the CAN bridge, with gdb attached."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        cls.obt = ObtClient(cls.bridge.link, _BridgeClock(cls.bridge))
        cls.bus = can.Bus(interface="virtual", channel=cls.bridge.channel(0), receive_own_messages=False)
        cls.addClassCleanup(cls.bus.shutdown)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        print_soad_transmissions(cls.gdb, PRINTED)
        cls.bridge.advance(500)  # communication up
        cls.wire = []

    def call(self, client, *request):
        return call(self, self.obt, client, *request)

    def mux_frames(self):
        """The frames of 0x491 seen on the bus so far."""
        while True:
            msg = self.bus.recv(timeout=0)
            if msg is None:
                return [m for m in self.wire if m.arbitration_id == MUX_TX]
            self.wire.append(msg)

    def test_ipdum_sends_and_receives_multiplexed_parts(self):
        self.assertEqual(FAILED, self.call(IPDUM, 1, 0x11, 0x33, 0x22)[0], "its groups are stopped")
        self.assertEqual(PASSED, self.call(IPDUM, 5)[0])
        before = len(self.mux_frames())

        self.assertEqual(PASSED, self.call(IPDUM, 1, 0x11, 0x33, 0x22)[0])
        self.assertTrue(self.bridge.wait_for(lambda: len(self.mux_frames()) > before, 200))
        frame = bytes(self.mux_frames()[-1].data)
        self.assertEqual(8, len(frame))
        self.assertEqual(0x11, frame[0])
        self.assertEqual(0x2233, struct.unpack_from("<H", frame, 1)[0])
        before = len(self.mux_frames())

        self.assertEqual(PASSED, self.call(IPDUM, 2, 0x12, 0, 0, 0x77, 0x66, 0x55, 0x44)[0])
        self.assertTrue(self.bridge.wait_for(lambda: len(self.mux_frames()) > before, 200))
        frame = bytes(self.mux_frames()[-1].data)
        self.assertEqual(0x12, frame[0])
        self.assertEqual(0x44556677, struct.unpack_from("<I", frame, 3)[0])

        # Selector 0 carries the 16-bit part, selector 1 the 32-bit part; the
        # 8-bit value is byte 0 of the last frame.
        self.bridge.inject(0, MUX_RX, bytes([0x10]) + struct.pack("<H", 0x2233) + bytes(5))
        self.bridge.advance(30)
        self.bridge.inject(0, MUX_RX, bytes([0x11, 0, 0]) + struct.pack("<I", 0x44556677) + bytes(1))
        self.bridge.advance(30)
        result, r = self.call(IPDUM, 3)
        self.assertEqual((PASSED, bytes([0x11, 0x33, 0x22, 0x44, 0x55, 0x66, 0x77])), (result, r[:7]))
        result, r = self.call(IPDUM, 4)
        self.assertEqual((PASSED, bytes([0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44])), (result, r[:7]))

    def test_global_time_and_pass_counter_advance_together(self):
        def reading():
            result, r = self.call(GTS, 0, 0)
            self.assertEqual(PASSED, result)
            ns, s, counter = struct.unpack_from("<III", r)
            return s * 10**9 + ns, counter

        t1, c1 = reading()
        extra = 7
        self.bridge.step(extra)
        t2, c2 = reading()
        # Each request takes three passes (start, the engine's pass, result).
        self.assertEqual(extra + 3, c2 - c1)
        self.assertEqual((c2 - c1) * 10_000_000, t2 - t1)
        self.assertEqual((FAILED, FAILED), (self.call(GTS, 0, 1)[0], self.call(GTS, 1, 0)[0]))

    def transmissions(self, pdu):
        """The bytes handed to the socket adaptor for pdu so far."""
        return soad_transmissions(self.gdb, pdu, PRINTED)

    def test_ethernet_group_out_and_back(self):
        self.assertEqual(PASSED, self.call(ETH, 9, 11)[0])
        self.bridge.advance(50)  # the mode switch and the mode manager's rules
        before = len(self.transmissions(SOAD_TX_ETH))
        self.assertEqual(PASSED, self.call(ETH, 7, 5, 5)[0])
        self.bridge.advance(30)
        sent = self.transmissions(SOAD_TX_ETH)[before:]
        group = struct.pack("<5I", 5, 6, 7, 8, 9)
        self.assertIn(group, sent)

        self.gdb.call("PduR_SoAdIfRxIndication", SOAD_RX_ETH, None, data=pdu_info(group))
        self.bridge.advance(30)
        self.assertEqual(PASSED, self.call(ETH, 8, 5, 5)[0])
        self.assertEqual(FAILED, self.call(ETH, 8, 6, 5)[0])
        # A count beyond the 50 elements compares 50: the group has 5.
        self.assertEqual(FAILED, self.call(ETH, 8, 5, 200)[0])

    def test_service_discovery_group_out(self):
        self.assertEqual(PASSED, self.call(SD, 9, 11)[0])
        self.bridge.advance(50)
        before = len(self.transmissions(SOAD_TX_SD))
        self.assertEqual(PASSED, self.call(SD, 7, 0x30, 200)[0])
        self.bridge.advance(30)
        sent = [t[2:22] for t in self.transmissions(SOAD_TX_SD)[before:]]
        self.assertIn(struct.pack("<5I", 0x30, 0x31, 0x32, 0x33, 0x34), sent)


class NvMClient(unittest.TestCase):
    """Two processes, one after the other, over one flash image."""

    # Passes a job of the flash device may take (its threads run on host
    # time; this only ends a test that would fail anyway).
    JOB_PASSES = 3000

    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.folder = tempfile.mkdtemp(prefix="vecu-obt-nvm-", dir=base)
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self):
        ecu = Vecu(workdir=self.folder, directed=True, args=["--vm-stop-grace-ms=10000"])
        ecu.start()
        self.addCleanup(ecu.stop)
        clock = DirectedClock(ecu.link)
        clock.set_yield(False)
        clock.ticks(1)
        obt = ObtClient(ecu.link, clock)
        memory = ProcessMemory(ecu.proc.pid)
        self.addCleanup(memory.close)
        obt.run_pass()
        return ecu, obt, memory

    def wait_verdict(self, obt):
        """Results of test case 1 pass by pass until it is no longer pending;
        (the pending answers seen, the final result, its return bytes)."""
        pending = 0
        for _ in range(self.JOB_PASSES):
            result, data = ObtClient.return_bytes(obt.result(1))
            if result != PENDING:
                return pending, result, data
            pending += 1
        self.fail("test case 1 stayed pending")

    def test_write_then_read_back_in_a_second_process(self):
        ecu, obt, memory = self.start()
        self.assertEqual(PASSED, call(self, obt, NVM, 1, 1, 0x5A)[0])
        self.assertEqual(0x71, obt.start(1, bytes([1, 1]))[1])
        pending, result, data = self.wait_verdict(obt)
        self.assertEqual((PASSED, bytes(15)), (result, data))
        self.assertEqual(0, memory.read("RteBlock1_WriteStatus", "<B"), "the verdict took the flag")

        # A second run waits for a job of its own: an earlier verdict does
        # not pass it.
        self.assertEqual(0x71, obt.start(1, bytes([1, 1]))[1])
        for _ in range(20):
            self.assertEqual(PENDING, ObtClient.return_bytes(obt.result(1))[0])
        self.assertEqual(PASSED, call(self, obt, NVM, 1, 1, 0x5A)[0])
        pending, result, _ = self.wait_verdict(obt)
        self.assertEqual(PASSED, result)

        self.assertEqual(0x71, obt.start(1, bytes([2, 1]))[1])
        obt.run_pass()
        self.assertEqual(FAILED, self.wait_verdict(obt)[1], "an erase run fails")

        ecu._close_link()
        ecu.proc.send_signal(signal.SIGTERM)
        self.assertEqual(0, ecu.wait(120))

        ecu, obt, memory = self.start()
        self.assertEqual(PASSED, call(self, obt, NVM, 0, 1)[0])
        self.assertEqual(0x71, obt.start(1, bytes([0, 1]))[1])
        _, result, data = self.wait_verdict(obt)
        self.assertEqual((PASSED, bytes([0, 0x5A]) + bytes(13)), (result, data))


if __name__ == "__main__":
    unittest.main()
