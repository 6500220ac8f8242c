"""Data identifiers in the running process, with scapy's UDS layer as the
tester over the CAN bridge: scapy's ISO-TP socket on 0x740/0x760 carries
single- and multi-frame requests and answers. The NVRAM-backed identifiers
are written on the real NVRAM stack and read back after an ECU reset, by the
restarted process from its flash image, on the directed clock and on the
ECU's own. gdb watches what the ECU hands to the RTE and calls Dcm_GetVin.
"""

import contextlib
import os
import unittest

import can
from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_ER, UDS_NR, UDS_RDBI, UDS_SA, UDS_WDBI
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb
from test_dcm import LinkTester
from vecu import HANG_GUARD_S, ProcessMemory, start_vecu, symbol_address, wait_until_takes_can_requests

PHYS, ANSWER = 0x740, 0x760
E_OK, E_NOT_OK = 0, 1


def rdbi(*dids):
    return bytes(UDS() / UDS_RDBI(identifiers=list(dids)))


def wdbi(did, data):
    return bytes(UDS() / UDS_WDBI(dataIdentifier=did)) + bytes(data)


def nr(sid, code):
    return bytes(UDS() / UDS_NR(requestServiceId=sid, negativeResponseCode=code))


def positive(sid, did, data=b""):
    return bytes([sid + 0x40, did >> 8, did & 0xFF]) + bytes(data)


class DidCase(unittest.TestCase):
    """One process per class, directed from its start; the bridge steps it
    paced in the background while scapy's ISO-TP socket is the tester."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=True)
        cls.connect()

    @classmethod
    def connect(cls):
        cls.bridge = CanBridge(cls.ecu)
        cls.bridge.run()
        cls.sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=cls.bridge.channel(0)),
                                   tx_id=PHYS, rx_id=ANSWER)
        # The tester's own timers never decide (see test_cantp.py).
        cls.sock.impl.fc_timeout = cls.sock.impl.cf_timeout = 60
        cls.addClassCleanup(cls.disconnect, cls.bridge, cls.sock)
        # Answered once CAN is in full communication, as the ECU's own state
        # tells.
        wait_until_takes_can_requests(cls.ecu, cls.ecu.link.device_id(LinkTester.CONTROLLER),
                                      symbol_address(LinkTester.DCM_CHANNELS), HANG_GUARD_S)
        if cls.exchange(bytes([0x3E, 0x00])) != bytes([0x7E, 0x00]):
            raise AssertionError("the ECU never answered TesterPresent")

    @staticmethod
    def disconnect(bridge, sock):
        with contextlib.suppress(Exception):
            sock.close()
        with contextlib.suppress(Exception):
            bridge.close()

    @classmethod
    def exchange(cls, request, timeout=60):
        """The final answer to a request, past its response-pending frames;
        None when nothing came. A TesterPresent answer to another request
        is passed over."""
        cls.sock.send(ISOTP(request))
        while True:
            got = cls.sock.sniff(count=1, timeout=timeout)
            if not got:
                return None
            data = bytes(got[0].data)
            if data == nr(request[0], 0x78):
                continue
            if request[0] != 0x3E and data == bytes([0x7E, 0x00]):
                continue
            return data

    def ask(self, request):
        answer = self.exchange(request)
        self.assertIsNotNone(answer, request.hex())
        self.assertEqual(bytes(UDS(answer)), answer)  # scapy decodes it
        return answer

    def extended_at_level_1(self):
        self.assertEqual(self.ask(bytes(UDS() / UDS_DSC(diagnosticSessionType=3)))[:2], bytes([0x50, 0x03]))
        seed = self.ask(bytes(UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00")))
        self.assertEqual(seed[:2], bytes([0x67, 0x01]))
        self.assertEqual(self.ask(bytes(UDS() / UDS_SA(securityAccessType=2, securityKey=b"\x01\x02\x03\x04"))),
                         bytes([0x67, 0x02]))

    @contextlib.contextmanager
    def halted(self):
        """The bridge stops stepping (for gdb's stops of the application thread)."""
        self.bridge.halt()
        try:
            yield
        finally:
            self.bridge.run()


class DidReadWriteTest(DidCase):

    def setUp(self):
        self.assertEqual(self.ask(bytes(UDS() / UDS_DSC(diagnosticSessionType=1)))[:2], bytes([0x50, 0x01]))

    def test_reads_byte_for_byte(self):
        vin = bytes(17)
        cases = [
            (rdbi(0xF190, 0x1234), positive(0x22, 0xF190, vin)),
            (rdbi(0x1234), nr(0x22, 0x31)),
            (rdbi(0xF190, 0xF190, 0xF190, 0xF190, 0xF190), nr(0x22, 0x13)),
            (bytes([0x22, 0xF1]), nr(0x22, 0x13)),
            (rdbi(0xF1F0), positive(0x22, 0xF1F0, b"\x02\x00\x00")),
            (rdbi(0x2222, 0x1111), bytes.fromhex("62 2222 22222222 1111 0a0b")),
            (rdbi(0x4444), nr(0x22, 0x31)),
            (rdbi(0xF400, 0xF190), positive(0x22, 0xF400, b"\x0a\x0b\x0a\x0b") + b"\xf1\x90" + vin),
        ]
        for request, expected in cases:
            self.assertEqual(self.ask(request).hex(), expected.hex(), request.hex())

        self.ask(bytes(UDS() / UDS_DSC(diagnosticSessionType=3)))
        self.assertEqual(self.ask(rdbi(0xF186)), positive(0x22, 0xF186, b"\x03\x00\x03\x00"))
        self.assertEqual(self.ask(rdbi(0x4444)), nr(0x22, 0x33))  # locked

    def test_vehicle_data_comes_from_process_memory(self):
        with ProcessMemory(self.ecu.proc.pid, writable=True) as memory:
            memory.write("TestAppl_EngineSpeed_u8", b"\x5c")
            self.assertEqual(self.ask(rdbi(0xFE04)), positive(0x22, 0xFE04, b"\x5c"))
            self.assertEqual(self.ask(wdbi(0xFE04, b"\x17")), positive(0x2E, 0xFE04))
            self.assertEqual(memory.read_bytes("TestAppl_EngineSpeed_u8", 1), b"\x17")

    def test_writes_refused(self):
        cases = [
            (wdbi(0xF190, b"\x00"), nr(0x2E, 0x31)),
            (wdbi(0x2222, b"\x01\x02\x03"), nr(0x2E, 0x13)),
            (wdbi(0x1111, bytes(range(202))), nr(0x2E, 0x13)),  # a multi-frame request
        ]
        for request, expected in cases:
            self.assertEqual(self.ask(request), expected, request[:3].hex())

    def test_sender_receiver_writes_reach_the_rte_in_their_byte_order_and_the_vin(self):
        # gdb attaches, sets its points and detaches while the bridge does
        # not step: a stopped process must not hold up a step.
        with self.halted():
            gdb = Gdb(self.ecu.proc.pid)
        try:
            # The accessor the DID table calls hands its value to the RTE
            # port (inlined there), which keeps it in its send buffer.
            with self.halted():
                for did in ("FE55", "FE56"):
                    gdb.dprintf(f"*Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_{did}",
                                f"RTEWRITE {did} %x\n", "(unsigned)$rdi")
            self.extended_at_level_1()
            self.assertEqual(self.ask(wdbi(0xFE56, b"\x12\x34\x56\x78")), positive(0x2E, 0xFE56))
            self.assertEqual(self.ask(wdbi(0xFE55, b"\x12\x34\x56\x78")), positive(0x2E, 0xFE55))
            with self.halted():
                gdb.settle()
                self.assertEqual(gdb.lines("RTEWRITE"), ["RTEWRITE FE56 12345678", "RTEWRITE FE55 78563412"])
                with ProcessMemory(self.ecu.proc.pid) as memory:
                    self.assertEqual(memory.read("Rte_Rx_000037_Data", "<I"), 0x12345678)
                    self.assertEqual(memory.read("Rte_Rx_000036_Data", "<I"), 0x78563412)
                result, vin = gdb.call_out("Dcm_GetVin", None, data=b"\xee" * 17)
                self.assertEqual(result & 0xFF, E_OK)
                self.assertEqual(vin, bytes(17))
                self.assertEqual(gdb.call("Dcm_GetVin", 0) & 0xFF, E_NOT_OK)
        finally:
            with self.halted():
                gdb.close()


class DidNvramTest(DidCase):
    """A new flash image: NVRAM-backed identifiers written, then read back by
    the process that the ECU reset restarts."""

    def restart(self):
        """11 01 on a plain bus; its answer; then the bridge and tester of the new start."""
        self.bridge.halt()
        self.sock.close()
        self.ecu.expect_restart()
        since = len(self.bridge.sent(ANSWER))
        pid = self.ecu.proc.pid
        bus = can.Bus(interface="virtual", channel=self.bridge.channel(0))
        try:
            request = bytes(UDS() / UDS_ER(resetType=1))
            bus.send(can.Message(arbitration_id=PHYS, is_extended_id=False, data=bytes([len(request)]) + request))
            port_file = os.path.join(self.ecu.workdir, "port")
            with contextlib.suppress(Exception):  # the old start's tool link ends with it
                for _ in range(1000):
                    if os.path.exists(port_file):
                        break
                    self.bridge.step(1)
        finally:
            bus.shutdown()
        self.assertTrue(self.bridge.wait_for_end())
        answers = [bytes(f.data[1:1 + (f.data[0] & 0x0F)]) for f in self.bridge.sent(ANSWER)[since:]]
        self.disconnect(self.bridge, self.sock)
        self.ecu.follow_restart()
        self.assertEqual(self.ecu.proc.pid, pid)
        type(self).connect()
        return answers

    def test_written_identifiers_survive_a_restart(self):
        self.extended_at_level_1()
        self.assertEqual(self.ask(rdbi(0x7654)), nr(0x22, 0x22))  # block 38 never written

        self.assertEqual(self.ask(wdbi(0xFD00, b"\x5a")), positive(0x2E, 0xFD00))
        self.assertEqual(self.ask(rdbi(0xFD00)), positive(0x22, 0xFD00, b"\x5a"))
        five = bytes([0x76, 0x54, 0x32, 0x10, 0xAB])
        self.assertEqual(self.ask(wdbi(0x7654, five)), positive(0x2E, 0x7654))
        self.assertEqual(self.ask(rdbi(0x7654)), positive(0x22, 0x7654, five))
        seven = bytes(range(0x90, 0x97))
        fifty = bytes((i * 37 + 11) & 0xFF for i in range(50))
        self.assertEqual(self.ask(wdbi(0xFE90, seven)), positive(0x2E, 0xFE90))
        self.assertEqual(self.ask(wdbi(0xFE91, fifty)), positive(0x2E, 0xFE91))  # a multi-frame request

        self.assertEqual(self.restart(), [bytes([0x51, 0x01])])
        self.assertEqual(self.ask(rdbi(0xFD00)), positive(0x22, 0xFD00, b"\x5a"))
        self.assertEqual(self.ask(rdbi(0xFE90, 0xFE91)),
                         positive(0x22, 0xFE90, seven) + b"\xfe\x91" + fifty)
        self.extended_at_level_1()
        self.assertEqual(self.ask(rdbi(0x7654)), positive(0x22, 0x7654, five))


class DidNvramOwnClockTest(unittest.TestCase):
    """The same on the ECU's own clock, without a bridge (single frames
    through the tool link): its ticks go on through the reset's write-all."""

    def test_a_written_identifier_survives_a_reset(self):
        ecu = start_vecu(self)
        pid = ecu.proc.pid
        dcm = symbol_address(LinkTester.DCM_CHANNELS)
        tester = LinkTester(ecu, dcm)
        try:
            tester.wait_until_taking_requests()
            ask = tester.ask
            self.assertEqual(ask(bytes(UDS() / UDS_DSC(diagnosticSessionType=3)))[:2], bytes([0x50, 0x03]))
            self.assertEqual(ask(bytes(UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00")))[:2],
                             bytes([0x67, 0x01]))
            self.assertEqual(ask(bytes(UDS() / UDS_SA(securityAccessType=2, securityKey=b"\x01\x02\x03\x04"))),
                             bytes([0x67, 0x02]))
            self.assertEqual(tester.ask(wdbi(0xFD00, b"\xa5")), positive(0x2E, 0xFD00))
            ecu.expect_restart()
            tester.send(UDS() / UDS_ER(resetType=1))
            self.assertEqual(tester.answers_until_the_end(), [bytes([0x51, 0x01])])
        finally:
            tester.close()
        ecu.follow_restart()
        self.assertEqual(ecu.proc.pid, pid)
        tester = LinkTester(ecu, dcm)
        self.addCleanup(tester.close)
        tester.wait_until_taking_requests()
        self.assertEqual(tester.ask(rdbi(0xFD00)), positive(0x22, 0xFD00, b"\xa5"))


if __name__ == "__main__":
    unittest.main()
