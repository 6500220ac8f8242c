"""The mode-management and diagnostic test clients in the running process:
BswM (client 6), ComM (1), EcuM (9), Dem (4), Dlt (13) and Dcm (5), driven
through test case 0 over the on-board test device, and the Dcm client's
data and routine services through scapy's UDS tester over the CAN bridge
(requests on 0x740, answers on 0x760). gdb's printf point on
Dlt_SendLogMessage shows the log client's payload; the ECU's memory shows
the mode request that the BswM client wrote.

One process for the class: its bridge steps the ECU in 10 ms passes on the
directed clock, paced only while the UDS tester exchanges a request.
"""

import unittest

from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_TP

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb
from vecuclient.obt import ObtClient
from test_dcm_seca_memory import Tester
from vecu import ProcessMemory, start_vecu

BSWM, COMM, DEM, DCM, ECUM, DLT = 6, 1, 4, 5, 9, 13
DLT_TX = 0x781  # the log channel's CAN frames
LOG = "DLTLOG"


class _BridgeClock:
    """The directed clock of ObtClient, stepped through the bridge."""

    def __init__(self, bridge):
        self.bridge = bridge

    def ticks(self, n):
        self.bridge.step(max(1, n // 10))


class ClientsCase(unittest.TestCase):
    """One process, its bridge, the on-board test client, the UDS tester and
    the process's memory."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=True)
        cls.addClassCleanup(cls.bridge.close)
        cls.obt = ObtClient(cls.bridge.link, _BridgeClock(cls.bridge))
        cls.tester = Tester(cls.bridge)
        cls.addClassCleanup(cls.tester.close)
        cls.bridge.advance(500)  # start-up: communication up
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)

    def call(self, client, *request):
        """Result byte (1 passed, 2 failed) and the client's response bytes 1..14."""
        self.assertEqual(0x71, self.obt.start(0, bytes([client, *request]))[1])
        self.obt.run_pass()
        result, data = ObtClient.return_bytes(self.obt.result(0))
        self.assertEqual(15, len(data))
        self.assertEqual(result == 2, data[0] == 1, (result, data.hex()))
        return result, data[1:]

    @staticmethod
    def first(answer):
        """The result and the first response byte of a call."""
        return answer[0], answer[1][0]

    def ask(self, request):
        return [a.hex() for a in self.tester.ask(bytes.fromhex(request) if isinstance(request, str) else request)]


class ModeClientsTest(ClientsCase):

    def test_bswm_traces_of_the_can_0_switch_port(self):
        # The start's initial transitions ran the no-communication entries.
        self.assertEqual((1, bytes(14)), self.call(BSWM, 10))
        self.assertEqual((1, bytes([0xFF]) + bytes(13)), self.call(BSWM, 11))
        # The start-up rules brought channel 3 to full communication, whose
        # entry the mode manager switched; a trace is read once.
        self.assertEqual((1, 2), self.first(self.call(BSWM, 1, 1)))
        self.assertEqual((1, 0xFF), self.first(self.call(BSWM, 1, 1)))
        self.assertEqual((1, 0), self.first(self.call(BSWM, 2, 1)))

    def test_bswm_mode_request_reaches_the_manager(self):
        self.assertEqual(1, self.call(BSWM, 3, 1, 1)[0])
        self.assertEqual(1, self.memory.read("Rte_Rx_000042_AllowCommunication", "<B"))
        self.assertEqual(2, self.call(BSWM, 3, 3, 0)[0])

    def test_comm_modes_of_users(self):
        result, r = self.call(COMM, 1, 1)
        self.assertEqual((1, 2), (result, r[0]))
        current = self.memory.read("Rte_ModeCurrent_15", "<B")
        self.assertEqual((1, current), self.first(self.call(COMM, 7, 1, current)))
        self.assertEqual(2, self.call(COMM, 7, 1, current ^ 1)[0])
        self.assertEqual(2, self.call(COMM, 7, 3, current)[0])
        self.assertEqual(2, self.call(COMM, 4, 13, 9)[0])  # mode 9 is no mode

    def test_ecum_targets_and_causes(self):
        self.assertEqual((1, 1), self.first(self.call(ECUM, 1)))
        self.assertEqual(1, self.call(ECUM, 2, 2)[0])
        self.assertEqual((1, 2), self.first(self.call(ECUM, 1)))
        self.assertEqual(1, self.call(ECUM, 7, 3)[0])
        self.assertEqual((1, 3), self.first(self.call(ECUM, 6)))
        self.assertEqual(2, self.call(ECUM, 7, 5)[0])  # causes above 4 are refused
        self.assertEqual((1, 3), self.first(self.call(ECUM, 6)))


class DiagnosticClientsTest(ClientsCase):
    """With a gdb and its printf point on the log service."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        # sessionId, the message info (argCount, logLevel, options, first
        # bytes of the context and application ids), the first four payload
        # bytes and the length.
        cls.gdb.dprintf("*Dlt_SendLogMessage",
                        LOG + " %x %u %u %u %u %u %u %u %u %u %u\n",
                        "(unsigned)$rdi",
                        "*(unsigned short*)$rsi", "((unsigned char*)$rsi)[2]", "((unsigned char*)$rsi)[3]",
                        "((unsigned char*)$rsi)[4]", "((unsigned char*)$rsi)[8]",
                        "((unsigned char*)$rdx)[0]", "((unsigned char*)$rdx)[1]",
                        "((unsigned char*)$rdx)[2]", "((unsigned char*)$rdx)[3]", "(unsigned)$rcx & 0xFFFF")

    def test_dlt_payload_from_the_seed(self):
        frames = len(self.bridge.sent(DLT_TX))
        for _ in range(2):
            self.assertEqual(1, self.call(DLT, 2, 3, 4)[0])
        self.assertEqual([("1000", "1", "2", "7", "1", "1", "4", "7", "10", "13", "4")] * 2, self.gdb.calls(LOG))
        self.bridge.advance(100)
        self.assertEqual(frames, len(self.bridge.sent(DLT_TX)))  # level 2 is under the threshold

    def test_dem_checks(self):
        """Each check after the requests that bring its event to the state it
        expects (sub-command 9 starts operation cycle 1 again, 14 reports an
        event: 0 passed, 1 failed); a check of another state fails."""
        dtc_10, dtc_14 = (0xFF, 0x00, 0x11), (0x33, 0x33, 0x33)
        dtc_13 = (0x22, 0x22, 0x22)
        cases = [
            # Events 10 and 14 untested since the start.
            ([], (15, 10, *dtc_10), 1),
            ([], (15, 10, 0xFF, 0x00, 0x12), 2),
            ([], (21, 13, *dtc_14), 1),
            # Operation cycle 1 started; event 10 failed; a new cycle; its
            # status reset.
            ([(9, 10, 0), (14, 10, 1)], (16, 10, 1), 1),
            ([], (16, 10, 2), 1),
            ([], (16, 10, 3), 1),
            ([], (16, 10, 4), 2),
            # Event 12 (selector 11) failed.
            ([(14, 11, 1)], (16, 11, 1), 1),
            # Event 13 failed in a new cycle, then passed.
            ([(9, 12, 0), (14, 12, 1)], (19, 12), 1),
            ([], (17, 12, 127), 1),
            ([], (18, 12, 1), 1),
            ([], (20, 12, *dtc_13), 2),
            ([(14, 12, 0)], (20, 12, *dtc_13), 1),
            ([], (18, 12, 0), 1),
            ([], (19, 12), 2),
            ([], (17, 12, 0x80), 1),
            ([], (21, 12, *dtc_13), 2),
        ]
        for before, check, expected in cases:
            for request in before:
                self.assertEqual(1, self.call(DEM, *request)[0], request)
            self.assertEqual(expected, self.call(DEM, *check)[0], (before, check))
        self.assertEqual(2, self.call(DEM, 14, 14, 1)[0])  # no such selector


class DcmServicesTest(ClientsCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        assert cls.bridge.wait_for(lambda: cls.tester.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)

    def session(self, kind):
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=kind))[:1],
                         [bytes([0x50, kind]).hex() + "003201f4"])

    def unlock_level_1(self):
        self.assertEqual(self.ask("270100"), ["67015a"])
        self.assertEqual(self.ask("270201020304"), ["6702"])

    def test_reads_and_writes_in_the_default_session(self):
        self.session(1)
        self.assertEqual(self.ask("221000"), ["621000ff001234"])
        self.assertEqual(self.ask("22f211"), ["62f21102020202"])
        self.assertEqual(self.ask("22f211"), ["62f21103030303"])
        self.assertEqual(self.ask("223000"), ["62300011223344"])
        self.assertEqual(self.ask("2e300011223344"), ["6e3000"])
        self.assertEqual(self.ask("2e300011224044"), ["7f2e22"])  # out of step before the last byte
        self.assertEqual(self.ask("2e3000112233445566778899"), ["7f2e13"])

    def test_fe33_condition_check_leaves_its_trace(self):
        self.session(1)
        self.assertEqual(self.ask("22fe33"), ["7f2222"])
        result, r = self.call(DCM, 1)
        self.assertEqual((1, 1), (result, r[0]))
        self.assertEqual((1, 0xFF), self.first(self.call(DCM, 1)))

    def test_control_routine_and_waitpoint_at_level_1(self):
        self.session(3)
        self.unlock_level_1()
        self.assertEqual(self.ask("2ffe88031122"), ["6ffe8803aabb"])
        self.assertEqual(self.ask("2ffe88031100"), ["7f2f22"])
        self.assertEqual(self.ask("31010200a1a2"), ["71010200a1a2"])
        self.assertEqual(self.ask("31010200a1a3"), ["7f3122"])
        written = bytes([0x12, 0x34, 0x56, 0x78])
        self.assertEqual(self.ask("2efe55" + written.hex()), ["6efe55"])
        # The element is little-endian: the value read back is the value
        # written XOR 0x01020304 in the same byte order.
        back = (int.from_bytes(written, "little") ^ 0x01020304).to_bytes(4, "little")
        self.assertEqual(self.ask("22fe55"), ["62fe55" + back.hex()])
        self.session(1)


if __name__ == "__main__":
    unittest.main()
