"""The test cases 16, 19, 20, 23 and 24 in the running process, started and
read through the on-board test device.

Test 19 (large data) is checked on the wire: the interface PDU leaves as
0x4A0 on "CanController_0" and comes in at 0x4A5; the transport PDU leaves
segmented at 0x4A1 and comes in at 0x4A6, with scapy's ISO-TP as the peer
through the CAN bridge (paced, stepping in the background; the tool's
requests wait for ECU time to pass, never for the host).

The gateway set-up and the stack and run-time cases run on the directed
clock without the bridge, where each request takes one 10 ms pass: the pass
of a test's first evaluation is known, and a variable read right after it
holds what the test saw. The OS error hook's byte is written through the
co-simulation memory link, as a tool would.
"""

import os
import socket
import struct
import unittest

import can
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket

from vecuclient.canbridge import CanBridge
from vecuclient.obt import QUEUED, ObtClient
from vecu import DirectedClock, ProcessMemory, start_vecu, symbols, wait_for_line

PASSED, FAILED = 1, 2
IF_TX, IF_RX = 0x4A0, 0x4A5
TP_TX, TP_RX = 0x4A1, 0x4A6
FC_OVERFLOW = 0x32


def run_case(obt, test_id, params=b"", passes=20):
    """Starts a test case and returns its result and return bytes once it
    has ended (at most `passes` 10 ms passes of evaluation)."""
    answer = obt.start(test_id, params, passes=passes)
    if answer[1] != 0x71:
        raise AssertionError(f"test {test_id} not started: {answer.hex()}")
    for _ in range(passes):
        answer = obt.result(test_id, passes=passes)
        if answer[5] != QUEUED:
            return ObtClient.return_bytes(answer)
        obt.run_pass()
    raise AssertionError(f"test {test_id} still running after {passes} passes")


class _BridgeTime:
    """ObtClient's clock while the bridge steps in the background: a pass is
    ten ms of ECU time gone by."""

    def __init__(self, bridge):
        self.bridge = bridge

    def ticks(self, n):
        self.bridge.advance(n)


class LdComCaseTest(unittest.TestCase):
    """One process for the class, on the CAN bridge."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=True)
        cls.addClassCleanup(cls.bridge.close)
        cls.bridge.run()
        cls.obt = ObtClient(cls.ecu.link, _BridgeTime(cls.bridge))
        cls.bridge.advance(500)  # communication up

    def case(self, *params):
        return run_case(self.obt, 19, bytes(params))

    def peer(self):
        sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=self.bridge.channel(0)),
                               tx_id=TP_RX, rx_id=TP_TX)
        self.addCleanup(sock.close)
        # The ECU's own timers decide in its directed time; scapy's wall-time
        # ones are made long enough never to end an exchange on a slow host.
        sock.impl.fc_timeout = sock.impl.cf_timeout = 60
        return sock

    def test_interface_pdu_out_confirmed_and_in(self):
        data = bytes([0x5A, 0x01, 0xC3, 0x7E, 0x00, 0xFF, 0x42, 0x99])
        before = len(self.bridge.sent(IF_TX, controller=0))
        result, _ = self.case(4, 8, *data)
        self.assertEqual(PASSED, result)
        self.assertTrue(self.bridge.wait_for(
            lambda: len(self.bridge.sent(IF_TX, controller=0)) > before, 200))
        self.assertEqual(data, bytes(self.bridge.sent(IF_TX, controller=0)[before].data))
        self.bridge.advance(30)
        result, back = self.case(5)
        self.assertEqual((PASSED, 1), (result, back[0]))

        self.bridge.inject(0, IF_RX, data)
        self.bridge.advance(30)
        result, back = self.case(6, 8, *data)
        self.assertEqual((PASSED, bytes([1, 1, 0])), (result, back[:3]))
        changed = bytearray(data)
        changed[3] ^= 0x10
        self.bridge.inject(0, IF_RX, data)
        self.bridge.advance(30)
        result, back = self.case(6, 8, *changed)
        self.assertEqual((FAILED, bytes([1, 1, 1])), (result, back[:3]))

    def test_transport_pdu_out_and_in(self):
        sock = self.peer()
        result, back = self.case(7, 20)
        self.assertEqual((PASSED, 0), (result, back[0]))
        got = sock.sniff(count=1, timeout=60)
        self.assertEqual(1, len(got), "the peer received nothing")
        self.assertEqual(bytes(range(20)), bytes(got[0].data))
        self.bridge.advance(30)
        result, back = self.case(8)
        self.assertEqual((PASSED, 1), (result, back[0]))

        before = len(self.bridge.sent(TP_RX, controller=0, direction=None))
        sock.send(ISOTP(bytes(range(30))))
        # A first frame and four consecutive frames reach the ECU.
        self.assertTrue(self.bridge.wait_for(
            lambda: len(self.bridge.sent(TP_RX, controller=0, direction=None)) >= before + 5, 1000))
        self.bridge.advance(30)
        result, back = self.case(9, 30)
        self.assertEqual((PASSED, bytes([1, 1, 0, 0])), (result, back[:4]))

    def test_reception_longer_than_the_buffer_is_refused_by_flow_control(self):
        bus = can.Bus(interface="virtual", channel=self.bridge.channel(0), receive_own_messages=False)
        self.addCleanup(bus.shutdown)
        before = len(self.bridge.sent(TP_TX, controller=0))
        bus.send(can.Message(arbitration_id=TP_RX, is_extended_id=False, data=bytes([0x10, 51, 0, 1, 2, 3, 4, 5])))
        self.assertTrue(self.bridge.wait_for(lambda: len(self.bridge.sent(TP_TX, controller=0)) > before, 200))
        self.assertEqual(FC_OVERFLOW, self.bridge.sent(TP_TX, controller=0)[before].data[0])


COSIM_FRAME = 8192
COSIM_RECORD = struct.Struct("<B200s3xIIi7000si")  # bIsGet, name, offset, size, address, value, id


class DirectedCaseTest(unittest.TestCase):
    """One process on the directed clock, with its co-simulation link open:
    the CAN gateway set-up, the stack and run-time cases."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=True, args=["--cosim-port=0", "--cosim-port-file=cosim-port"])
        cls.clock = DirectedClock(cls.ecu.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.obt = ObtClient(cls.ecu.link, cls.clock)
        # The link serves one client, for the process's life.
        port = int(wait_for_line(os.path.join(cls.ecu.workdir, "cosim-port")))
        cls.cosim = socket.create_connection(("127.0.0.1", port), timeout=60)
        cls.addClassCleanup(cls.cosim.close)
        cls.clock.ticks(1000)  # a second: the load and the stacks were measured

    def cosim_write(self, name, data):
        record = COSIM_RECORD.pack(0, b"", 0, len(data), symbols()[name], bytes(data), 1)
        self.cosim.sendall(record + bytes(COSIM_FRAME - len(record)))
        reply = b""
        while len(reply) < COSIM_FRAME:
            chunk = self.cosim.recv(COSIM_FRAME - len(reply))
            self.assertTrue(chunk, "the link closed the connection")
            reply += chunk

    def first_evaluation(self, test_id, params=b""):
        """Starts a test case and returns what its first evaluation gave: the
        start's pass runs the action, the next pass answers the first result
        request (still running) before it evaluates, and the one after that
        answers with that evaluation's result. `after_evaluation` is called
        right after the pass that evaluated."""
        self.assertEqual(0x71, self.obt.start(test_id, params)[1])
        self.assertEqual(QUEUED, self.obt.result(test_id)[5])
        seen = self.after_evaluation()
        return ObtClient.return_bytes(self.obt.result(test_id)), seen

    def after_evaluation(self):
        return None

    def test_gateway_passes_at_its_first_evaluation_once_both_can_users_are_up(self):
        run_case(self.obt, 16)  # requests what is missing
        self.clock.ticks(300)
        (result, _), _ = self.first_evaluation(16)
        self.assertEqual(PASSED, result)

    def test_load_is_the_measured_one_high_byte_first(self):
        self.after_evaluation = lambda: self.memory.read("kvo_Runtime_MonSystemLoadPer64k_au16", "<H")
        for _ in range(3):
            (result, back), load = self.first_evaluation(23)
            inside = 655 <= load <= 32768
            self.assertEqual((PASSED if inside else FAILED, 0 if inside else 1), (result, back[0]), load)
            self.assertEqual(load, back[1] << 8 | back[2])
            self.assertEqual(15, len(back))
            self.clock.ticks(100)

    def test_error_hook_byte_fails_the_test_with_its_value(self):
        self.assertEqual((PASSED, b""), run_case(self.obt, 24))
        self.cosim_write("kvo_Runtime_Test_Error", [0x17])
        result, back = run_case(self.obt, 24)
        self.assertEqual((FAILED, 0x17), (result, back[0]))
        self.cosim_write("kvo_Runtime_Test_Error", [0])
        self.assertEqual(PASSED, run_case(self.obt, 24)[0])

    def test_stack_measured_twice_without_reaching_a_check_word(self):
        self.assertEqual((PASSED, b"\0"), run_case(self.obt, 20, [0]))
        self.clock.ticks(100)
        result, back = run_case(self.obt, 20, [1])
        self.assertEqual(PASSED, result, back.hex())
        self.assertEqual(0, back[0] & 0x02)


if __name__ == "__main__":
    unittest.main()
