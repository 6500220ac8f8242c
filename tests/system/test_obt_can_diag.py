"""The test cases without the RTE (ids 2 to 11), the CAN loop-back, the
co-simulation computation and the diagnosis test routine in the running
process: test cases through the on-board test device, frames through the
CAN bridge (stepped in 10 ms passes), variables read at their `nm`
addresses, the co-simulation inputs written through the co-simulation link
and scapy's UDS layer as the diagnostic tester.

One process for the class; the tests run in name order and build on one
another where the ECU's state carries over (the I-PDU groups that test 11
starts, the operation cycle).
"""

import functools
import operator
import os
import socket
import struct
import time
import unittest

from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_RC, UDS_RDBI, UDS_SA
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket

from vecuclient.canbridge import CanBridge
from vecuclient.obt import ObtClient
from vecu import HANG_GUARD_S, ProcessMemory, start_vecu, wait_for_line

LOOP_RX = (0x7E1, 0x7E2)     # loop-back receptions on CanController_0 and _1
LOOP_TX = (0x7E9, 0x7EA)     # their echoes
KEEP_ALIVE = 0x498           # Com I-PDU 52 with the keep-alive callout
VELOCITY = 0x495             # signal 39, bytes 0-1, least significant first
VELOCITY_EVENT = 86
SET_FAULT_EVENT = 19
PHYS, ANSWER = 0x740, 0x760  # the diagnostic tester's CAN identifiers
EV_STATE = 1                 # a CAN controller device's "State" event
STOPPED, STARTED = 1, 2
QUEUED, PASSED = 3, 1
VELOCITY_VARIABLE = "_ZN12_GLOBAL__N_129msg_dem_sgl_validity_velocityE"
COSIM_FRAME = 8192
COSIM_RECORD = struct.Struct("<B200s3xIIi7000si")  # bIsGet, name, offset, size, address, value, id


class _BridgeClock:
    """ObtClient's clock, stepped through the bridge so that the frames of
    every pass are recorded."""

    def __init__(self, bridge):
        self.bridge = bridge

    def ticks(self, n):
        self.bridge.step(max(1, n // 10))


class Tester:
    """scapy's ISO-TP socket on the bridge's CAN 0; each exchange runs the
    bridge paced until the single-frame answer came."""

    def __init__(self, bridge):
        self.bridge = bridge
        self.sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)),
                                    tx_id=PHYS, rx_id=ANSWER)
        self.sock.impl.fc_timeout = self.sock.impl.cf_timeout = 60

    def close(self):
        self.sock.close()

    def ask(self, pdu):
        """The answer (bytes) to a request whose answer fits one frame."""
        requests = len(self.bridge.sent(PHYS, direction="rx"))
        answers = len(self.bridge.sent(ANSWER))
        self.bridge.run()
        try:
            self.sock.send(ISOTP(bytes(pdu)))
            assert self.bridge.wait_for(lambda: len(self.bridge.sent(PHYS, direction="rx")) > requests, 60000)
            assert self.bridge.wait_for(lambda: len(self.bridge.sent(ANSWER)) > answers, 3000), bytes(pdu).hex()
        finally:
            self.bridge.halt()
        deadline = time.monotonic() + 60  # only ends a hung socket
        while time.monotonic() < deadline:
            if ISOTPSoftSocket.select([self.sock], 0.05):
                pkt = self.sock.recv()
                if pkt is not None:
                    return bytes(pkt.data)
        raise AssertionError(f"scapy took no answer to {bytes(pdu).hex()}")


def cosim_frame(address, value):
    return COSIM_RECORD.pack(0, b"fmu", 0, len(value), address, value, 1).ljust(COSIM_FRAME, b"\0")


class WithoutRteTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, args=["--cosim-port=0", "--cosim-port-file=cosim-port"])
        cls.cosim_port = int(wait_for_line(os.path.join(cls.ecu.workdir, "cosim-port")))
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        cls.obt = ObtClient(cls.bridge.link, _BridgeClock(cls.bridge))
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.bridge.advance(500)  # communication up

    # ---- helpers ---------------------------------------------------------------

    def run_test(self, test_id, params=b"", passes=1):
        """Starts a test case and runs `passes` 10 ms passes; its result byte
        and return bytes."""
        self.assertEqual(0x71, self.obt.start(test_id, params)[1])
        for _ in range(passes):
            self.obt.run_pass()
        return ObtClient.return_bytes(self.obt.result(test_id))

    def result(self, test_id):
        return ObtClient.return_bytes(self.obt.result(test_id))[0]

    def status(self, event):
        return self.memory.read_bytes("Dem_AllEventsStatusByte", 1, event)[0]

    def controller_state(self, controller):
        err, data = self.bridge.link.read_state(self.bridge.devs[controller], EV_STATE)
        self.assertEqual(0, err)
        return struct.unpack_from("<I", data)[0]

    def debounce(self, event):
        return self.memory.unpack("Dem_AllEventsState", "<Hh", 4 * event)[1]

    def debug_marks(self):
        return self.memory.read_bytes("g_ComTestDebug_PUB", 10)

    # ---- tests -----------------------------------------------------------------

    def test_1_loop_back_echoes_the_complement_on_each_controller(self):
        self.assertEqual(bytes(10), self.debug_marks())
        data = bytes([0x00, 0x11, 0x22, 0x7F, 0x80, 0xA5, 0xFE, 0xFF])
        for controller in (0, 1):
            self.bridge.inject(controller, LOOP_RX[controller], data)
            self.assertTrue(self.bridge.wait_for(
                lambda c=controller: self.bridge.sent(LOOP_TX[c], controller=c), 100))
            echo = self.bridge.sent(LOOP_TX[controller], controller=controller)
            self.assertEqual([bytes(b ^ 0xFF for b in data)], [f.data for f in echo])
            self.assertEqual([], self.bridge.sent(LOOP_TX[controller], controller=1 - controller))
            self.bridge.advance(20)
        # PDU 0 and 1: received, echoed and the echo confirmed.
        self.assertEqual(bytes([4, 4]) + bytes(8), self.debug_marks())

    def test_2_baud_rate_test_stops_and_starts_controller_1(self):
        self.assertEqual(STARTED, self.controller_state(1))
        result, data = self.run_test(2, [1, 0, 0x01, 0xF4, 0x00])
        # Network 0 is not the state manager's to check; the controller stops.
        self.assertEqual((PASSED, bytes([1, 0]) + bytes(13)), (result, data))
        self.assertEqual(STOPPED, self.controller_state(1))
        result, data = self.run_test(2, [2, 0, 0x01, 0xF4, 0x00])
        self.assertEqual((PASSED, 0), (result, data[1]))
        self.assertEqual(STARTED, self.controller_state(1))
        # An unknown request keeps the test running until the tool stops it.
        self.assertEqual(QUEUED, self.run_test(2, [3], passes=3)[0])
        self.assertEqual(0x71, self.obt.stop(2)[1])
        self.obt.run_pass()
        self.assertEqual(STARTED, self.controller_state(1))

    def test_3_keep_alive_counts_eight_good_frames_then_sees_the_deadline(self):
        self.assertEqual((PASSED, b"\x00"), self.run_test(11, [0]))  # groups 46 and 47 started
        self.assertEqual(0x71, self.obt.start(7)[1])
        self.obt.run_pass()

        def frame(counter):
            head = bytes([1, 2, 3, 4, 5, 6, counter])
            return head + bytes([functools.reduce(operator.xor, head)])

        counters = [1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12]  # the repeated 4 restarts the count
        for n, counter in enumerate(counters):
            self.bridge.inject(0, KEEP_ALIVE, frame(counter))
            self.obt.run_pass()
            good_in_a_row = n - counters.index(4, 4) if n >= 4 else n + 1
            self.assertEqual(PASSED if good_in_a_row == 8 else QUEUED, self.result(7), counters[:n + 1])
            if good_in_a_row == 8:
                break
        self.assertEqual(8, good_in_a_row)
        last_frame = self.bridge.now()

        # The keep-alive deadline: 15 s after the last frame. No frame is
        # injected meanwhile, so the first 14 s go in one directed request
        # (the bridge's own tick, which records what the ECU sends).
        self.bridge._tick(14000 - (self.bridge.now() - last_frame))
        self.assertEqual(0x71, self.obt.start(8)[1])
        self.obt.run_pass()
        self.assertTrue(self.bridge.wait_for(lambda: self.bridge.now() - last_frame >= 14900, 2000))
        self.assertEqual(QUEUED, self.result(8))
        self.bridge.advance(200)
        self.assertEqual(PASSED, self.result(8))

    def test_4_signal_validation_reports_velocity_in_cycle_1(self):
        # Event 86 debounces by counter: pre-failed steps up by 1 to 50
        # (failed), pre-passed jumps down to -1 and steps down by 1.
        self.assertEqual(PASSED, self.run_test(9)[0])  # cycle 1 started
        self.bridge.inject(0, VELOCITY, struct.pack("<H", 301) + bytes(6))
        self.bridge.advance(100)
        level = self.debounce(VELOCITY_EVENT)
        self.assertGreater(level, 0)
        self.assertEqual(0, self.status(VELOCITY_EVENT) & 1)
        self.bridge.advance(100)
        self.assertEqual(level + 10, self.debounce(VELOCITY_EVENT))  # one report per 10 ms
        self.assertTrue(self.bridge.wait_for(lambda: self.status(VELOCITY_EVENT) & 1, 1000))
        self.assertEqual(50, self.debounce(VELOCITY_EVENT))

        self.bridge.inject(0, VELOCITY, struct.pack("<H", 300) + bytes(6))
        self.bridge.advance(100)
        level = self.debounce(VELOCITY_EVENT)
        self.assertLess(level, 0)
        self.bridge.advance(100)
        self.assertEqual(level - 10, self.debounce(VELOCITY_EVENT))
        # Still failed one report before the counter's lower end, passed at
        # it: one report per 10 ms all the way down.
        reports_left = 32768 + self.debounce(VELOCITY_EVENT)
        self.bridge._tick(10 * (reports_left - 1))
        self.assertEqual(-32767, self.debounce(VELOCITY_EVENT))
        self.assertEqual(1, self.status(VELOCITY_EVENT) & 1)
        self.bridge.advance(20)
        self.assertEqual(-32768, self.debounce(VELOCITY_EVENT))
        self.assertEqual(0, self.status(VELOCITY_EVENT) & 1)
        # The Dem's speed element reads the last velocity received.
        self.assertEqual(300, self.memory.read(VELOCITY_VARIABLE, "<H"))

        self.assertEqual(PASSED, self.run_test(10)[0])  # cycle 1 ended
        before = (self.status(VELOCITY_EVENT), self.debounce(VELOCITY_EVENT))
        self.bridge.inject(0, VELOCITY, struct.pack("<H", 301) + bytes(6))
        self.bridge.advance(1000)
        self.assertEqual(before, (self.status(VELOCITY_EVENT), self.debounce(VELOCITY_EVENT)))

    def test_5_mode_test_returns_user_0s_mode(self):
        self.assertEqual((PASSED, b"\x02"), self.run_test(11, [2]))  # full communication

    def test_6_cosimulation_inputs_give_the_sum_and_the_logger_line(self):
        symbols = self.memory.addresses
        with socket.create_connection(("127.0.0.1", self.cosim_port), timeout=HANG_GUARD_S) as peer:
            for name, value in (("fmuInputValue1", 200), ("fmuInputValue2", 100)):
                peer.sendall(cosim_frame(symbols[name], bytes([value])))
                reply = b""
                while len(reply) < COSIM_FRAME:
                    chunk = peer.recv(COSIM_FRAME - len(reply))
                    self.assertTrue(chunk, "the link closed the connection")
                    reply += chunk
                self.assertEqual(1, COSIM_RECORD.unpack_from(reply)[3])  # one byte written
        self.bridge.advance(20)
        self.assertEqual(44, self.memory.read("fmuOutputValue", "B"))
        self.assertIn("Input1: 200   Input2: 100   Output: 44\n", self.ecu.stdout())

    def test_7_diagnosis_routine_and_fim_permission_through_scapy(self):
        tester = Tester(self.bridge)
        self.addCleanup(tester.close)
        ask = tester.ask
        self.assertEqual(bytes.fromhex("5003003201f4"), ask(UDS() / UDS_DSC(diagnosticSessionType=3)))
        seed = ask(UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00"))
        self.assertEqual(bytes.fromhex("67015a"), seed)
        self.assertEqual(bytes.fromhex("6702"),
                         ask(UDS() / UDS_SA(securityAccessType=2, securityKey=bytes.fromhex("01020304"))))

        def routine(value):
            return UDS() / UDS_RC(routineControlType=1, routineIdentifier=0xFE00) / bytes([value])

        def fim_permits():
            """Function 2's permission in FiM's own bits (1 permitted)."""
            bank = self.memory.read_bytes("FiM_LastIdx", 1)[0]
            return 1 - (self.memory.read_bytes("FiM_FIdStatusBitArray_au8", 1, bank)[0] >> 2 & 1)

        def permission():
            """The answer's permission byte, once FiM has settled; checked
            against FiM's own bits."""
            answer = ask(UDS() / UDS_RDBI(identifiers=[0xFE01]))
            self.assertEqual(bytes.fromhex("62fe01"), answer[:3])
            self.assertEqual(4, len(answer))
            self.assertEqual(fim_permits(), answer[3])
            return answer[3]

        # Function 2 is inhibited while event 19 is tested and failed.
        permission()
        self.assertEqual(bytes.fromhex("7101fe00"), ask(routine(2)))  # starts cycle 1 again
        self.assertEqual(bytes.fromhex("7101fe00"), ask(routine(0)))
        self.assertTrue(self.bridge.wait_for(lambda: self.status(SET_FAULT_EVENT) & 1, 200))
        self.assertTrue(self.bridge.wait_for(lambda: fim_permits() == 0, 1000))
        self.assertEqual(0, permission())
        self.assertEqual(bytes.fromhex("7101fe00"), ask(routine(1)))
        self.assertTrue(self.bridge.wait_for(lambda: not self.status(SET_FAULT_EVENT) & 1, 200))
        self.assertTrue(self.bridge.wait_for(lambda: fim_permits() == 1, 1000))
        self.assertEqual(1, permission())
        # An unknown input is refused, not answered positively.
        self.assertEqual(bytes.fromhex("7f3131"), ask(routine(7)))
        self.assertEqual(0, self.status(SET_FAULT_EVENT) & 1)

if __name__ == "__main__":
    unittest.main()
