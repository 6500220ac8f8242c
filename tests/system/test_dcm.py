"""The diagnostic manager in the running process, with scapy's UDS layer as
the tester over the CAN bridge: requests as single frames on 0x740
(physical) and 0x741 (functional), answers on 0x760. Times are the ECU-time
stamps of the bridge on the directed clock; tshark's UDS dissector reads the
capture. The ECU-reset cases follow the process through its restart, on the
directed clock and on the ECU's own.
"""

import contextlib
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest
import zlib

import can
from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_ER, UDS_NR, UDS_TP

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb
from vecu import (RTVECU_EVENT, DirectedClock, EventReceiver, LinkError, assert_one_signal_taker, can_receive_frame,
                  start_vecu, symbol_address, wait_until_takes_can_requests)

TSHARK = shutil.which("tshark")
PHYS, FUNC, ANSWER = 0x740, 0x741, 0x760
RECORD_FILE = "vecu_dcm_progcond.bin"
libc = ctypes.CDLL(None, use_errno=True)


class Tester:
    """Single-frame requests built with scapy's UDS layer; the ECU's answers
    as the bridge recorded them, with their ECU times."""

    def __init__(self, bridge):
        self.bridge = bridge
        self.bus = can.Bus(interface="virtual", channel=bridge.channel(0))

    def close(self):
        self.bus.shutdown()

    def send(self, pdu, can_id=PHYS):
        data = bytes(pdu)
        self.bus.send(can.Message(arbitration_id=can_id, is_extended_id=False, data=bytes([len(data)]) + data))

    def answers(self, since=0):
        """(ECU ms, UDS bytes) of the single frames on 0x760 after the first `since`."""
        return [(f.ecu_ms, bytes(f.data[1:1 + (f.data[0] & 0x0F)])) for f in self.bridge.sent(ANSWER)[since:]]

    def ask(self, pdu, can_id=PHYS, ecu_ms=300):
        """The answers to one request: those within `ecu_ms` of the request
        reaching the ECU, plus 50 ms to see that nothing follows. (On a
        paced bridge ECU time runs on while a loaded host hands the request
        from the bus to the bridge: that time does not count.)"""
        since = len(self.bridge.sent(ANSWER))
        requests = len(self.bridge.sent(can_id, direction="rx"))
        self.send(pdu, can_id)
        self.bridge.wait_for(lambda: len(self.bridge.sent(can_id, direction="rx")) > requests, 60000)
        self.bridge.wait_for(lambda: len(self.bridge.sent(ANSWER)) > since, ecu_ms)
        self.bridge.advance(50)
        return [d for _, d in self.answers(since)]


class LinkTester:
    """Single-frame requests put on CanController_0 through the tool link
    ("ReceiveCanFrame"), as the CAN bridge puts them, to an ECU that runs on
    its own clock (no bridge steps it); its answers are the controller's
    "Tx" events of identifier 0x760."""

    CONTROLLER = "CanController_0"
    EV_TX = 4                       # "Tx": source, Hth, CanTxPduId, Id, Length; then the data
    A_RECEIVE_CAN_FRAME = 5
    TX_RECORD = struct.Struct("<IIIII")
    # The diagnostic manager's mode on its CAN channel: a request reaches it
    # only in full communication.
    DCM_CHANNELS = "Dcm_active_commode_e"
    GUARD_S = 60.0  # only ends a test whose ECU hangs

    def __init__(self, ecu, dcm_address):
        """`dcm_address`: the address of DCM_CHANNELS (symbol_address())."""
        self.ecu = ecu
        self.link = ecu.link
        self.dcm_address = dcm_address
        self.dev = self.link.device_id(self.CONTROLLER)
        self.events = EventReceiver()
        try:
            if self.link.subscribe(self.events.port, self.dev, self.EV_TX) != 0:
                raise LinkError("subscribing to the controller's Tx events failed")
            self.events.accept()
        except BaseException:
            self.events.close()
            raise

    def close(self):
        self.events.close()

    def wait_until_taking_requests(self):
        """Returns as soon as the ECU's start takes requests on CAN (its own
        state says so)."""
        wait_until_takes_can_requests(self.ecu, self.dev, self.dcm_address, self.GUARD_S)

    def send(self, pdu):
        data = bytes(pdu)
        frame = (bytes([len(data)]) + data).ljust(8, b"\0")
        err = self.link.send_action(self.dev, self.A_RECEIVE_CAN_FRAME, can_receive_frame(PHYS, 8, frame))
        if err != 0:
            raise AssertionError(f"ReceiveCanFrame answered {err}")

    def next_answer(self, timeout):
        """The UDS bytes of the next single frame on 0x760; None once the
        event connection has ended (the process image replaced)."""
        while True:
            try:
                msg = self.events.read(timeout)
            except LinkError:
                if self.events.stream is not None and self.events.stream.ended:
                    return None
                raise
            if msg.type != RTVECU_EVENT or msg.id != self.EV_TX or msg.dev != self.dev:
                continue
            _, _, _, can_id, length = self.TX_RECORD.unpack_from(msg.data)
            data = msg.data[self.TX_RECORD.size:self.TX_RECORD.size + length]
            if can_id == ANSWER:
                return bytes(data[1:1 + (data[0] & 0x0F)])

    def ask(self, data):
        """The final answer to one request, past its response-pending frames."""
        self.send(data)
        while True:
            answer = self.next_answer(self.GUARD_S)
            if answer != bytes([0x7F, data[0], 0x78]):
                return answer

    def answers_until_the_end(self):
        """The answers the ECU sends until its event connection ends."""
        got = []
        while (answer := self.next_answer(self.GUARD_S)) is not None:
            got.append(answer)
        return got


def nr(sid, code):
    return bytes(UDS() / UDS_NR(requestServiceId=sid, negativeResponseCode=code))


class DcmCase(unittest.TestCase):
    DIRECTED = False

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=cls.DIRECTED)
        cls.tmp = tempfile.mkdtemp(prefix="dcm-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.connect("can.pcap")

    @classmethod
    def connect(cls, pcap_name):
        cls.pcap = os.path.join(cls.tmp, pcap_name)
        cls.bridge = CanBridge(cls.ecu, paced=False, pcap=cls.pcap)
        cls.tester = Tester(cls.bridge)
        cls.addClassCleanup(cls.disconnect, cls.bridge, cls.tester)
        # Answered once CAN is in full communication.
        assert cls.bridge.wait_for(lambda: cls.tester.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)

    @staticmethod
    def disconnect(bridge, tester):
        with contextlib.suppress(Exception):
            tester.close()
        with contextlib.suppress(Exception):
            bridge.close()


class DcmServicesTest(DcmCase):

    def setUp(self):
        self.assertEqual(self.tester.ask(UDS() / UDS_DSC(diagnosticSessionType=1))[:1],
                         [bytes.fromhex("5001003201f4")])

    def test_answers_byte_for_byte_and_tshark_decodes_them(self):
        ask = self.tester.ask
        since = len(self.bridge.sent(ANSWER))
        cases = [
            (UDS() / UDS_TP(subFunction=0), PHYS, ["7e00"]),
            (UDS() / UDS_TP(subFunction=0x80), PHYS, []),
            (UDS() / UDS_TP(subFunction=1), PHYS, [nr(0x3E, 0x12).hex()]),
            (bytes([0x3E]), PHYS, ["7f3e13"]),
            (bytes([0x3E, 0x00, 0x00]), PHYS, ["7f3e13"]),
            (bytes([0xBA]), PHYS, ["7fba11"]),
            (bytes([0xBA]), FUNC, []),
            (bytes([0x01, 0x00]), PHYS, ["7f0111"]),
            (UDS() / UDS_DSC(diagnosticSessionType=3), PHYS, ["5003003201f4"]),
            (UDS() / UDS_DSC(diagnosticSessionType=0x40), PHYS, ["5040001e012c"]),
            (bytes([0x10, 0x03, 0x00]), PHYS, ["7f1013"]),
            (UDS() / UDS_DSC(diagnosticSessionType=5), PHYS, ["7f1012"]),
            (bytes([0x10, 0x83]), PHYS, []),
            (bytes([0x38, 0x01]), PHYS, ["7f3833"]),  # session 0x03, security locked
            (UDS() / UDS_DSC(diagnosticSessionType=0x40), PHYS, ["5040001e012c"]),
            (bytes([0x2E, 0xF1, 0x90, 0x00]), PHYS, ["7f2e7f"]),
            (bytes([0x39, 0x00]), PHYS, ["79"]),
            (bytes([0x38, 0x01]), PHYS, ["7f387f"]),  # default session again
        ]
        for pdu, can_id, expected in cases:
            self.assertEqual([a.hex() for a in ask(pdu, can_id)], expected, (bytes(pdu).hex(), hex(can_id)))
        # What the tester reads: every answer decodes as UDS.
        for _, data in self.tester.answers(since):
            self.assertEqual(bytes(UDS(data)), data)

        # tshark's UDS dissector on the capture: the same services and codes.
        self.bridge.write_pcap()
        out = subprocess.run(
            [TSHARK, "-r", self.pcap, "-o", "iso15765.can.ids:0x740-0x741,0x760",
             "-d", "iso15765.subdissector,uds", "-Y", "uds", "-T", "fields",
             "-e", "can.id", "-e", "uds.sid", "-e", "uds.reply", "-e", "uds.err.sid", "-e", "uds.err.code",
             "-e", "_ws.malformed"],
            capture_output=True, text=True, check=True).stdout.splitlines()
        rows = [line.split("\t") for line in out]
        self.assertTrue(rows)
        self.assertTrue(all(r[5] == "" for r in rows if int(r[0]) == ANSWER), rows)
        # (service id without the reply bit, reply flag, rejected service, code)
        answers = [(int(r[1], 16), int(r[2], 16), r[3], r[4]) for r in rows if int(r[0]) == ANSWER]
        self.assertEqual(len(answers), len(self.bridge.sent(ANSWER)))
        self.assertIn((0x3F, 1, "0x38", "0x33"), answers)
        self.assertIn((0x3F, 1, "0xba", "0x11"), answers)
        self.assertIn((0x3F, 1, "0x2e", "0x7f"), answers)
        self.assertIn((0x10, 1, "", ""), answers)
        self.assertIn((0x39, 1, "", ""), answers)
        requests = [int(r[1], 16) for r in rows if int(r[0]) == PHYS]
        self.assertIn(0x3E, requests)


class DcmTimingTest(DcmCase):

    def test_service_that_never_ends_gets_ten_pending_frames_then_general_reject(self):
        since = len(self.bridge.sent(ANSWER))
        self.tester.send(bytes([0x29, 0x00]))
        self.bridge.wait_for(lambda: len(self.bridge.sent(ANSWER)) - since >= 11, 60000)
        self.bridge.advance(6000)
        got = self.tester.answers(since)
        request_ms = [f.ecu_ms for f in self.bridge.sent(PHYS, direction="rx")][-1]
        self.assertEqual([d.hex() for _, d in got], ["7f2978"] * 10 + ["7f2910"])
        first = got[0][0] - request_ms
        self.assertTrue(30 <= first <= 60, first)  # P2 of 50 ms less its 10 ms adjust
        gaps = [b[0] - a[0] for a, b in zip(got, got[1:])]
        for gap in gaps:  # P2* of 5 s less 10 ms, counted from the confirmation
            self.assertTrue(4990 <= gap <= 5020, gaps)

    def test_s3_keeps_the_session_while_tester_present_arrives(self):
        ask = self.tester.ask
        self.assertEqual(ask(UDS() / UDS_DSC(diagnosticSessionType=3)), [bytes.fromhex("5003003201f4")])
        for n, can_id in enumerate((PHYS, FUNC, PHYS, FUNC)):
            self.bridge.advance(4000)
            self.assertEqual(ask(UDS() / UDS_TP(subFunction=0x80), can_id), [], n)
        self.assertEqual(ask(bytes([0x38, 0x01])), [bytes.fromhex("7f3833")])  # still session 0x03
        self.bridge.advance(5100)
        self.assertEqual(ask(bytes([0x38, 0x01])), [bytes.fromhex("7f387f")])


def record(store_type=3, req_res_len=6, crc_ok=True):
    """A record file as the ECU writes it (big-endian fields, CRC-32 at the end)."""
    fields = struct.pack(">8B8sHI3B6s", 0x03, 0x50, 0x02, store_type, 0x01, 0x00, req_res_len, 1,
                         bytes([0x00, 0x28, 0x01, 0x90]) + bytes(4), 0x12, 0, 1, 0, 1, bytes(6))
    crc = zlib.crc32(fields) ^ (0 if crc_ok else 1)
    return fields + struct.pack(">I", crc)


class DcmResetTest(DcmCase):
    """The process restarts itself: the clock stays directed across it."""

    DIRECTED = True

    def restart_after(self, pdu):
        """Sends a request that resets the ECU; its answers before the restart.
        Then the bridge of the new start."""
        self.ecu.expect_restart()
        since = len(self.bridge.sent(ANSWER))
        pid = self.ecu.proc.pid
        self.tester.send(pdu)
        port_file = os.path.join(self.ecu.workdir, "port")
        try:
            for _ in range(1000):
                if os.path.exists(port_file):
                    break
                self.bridge.step(1)
        except Exception:  # the old start's tool link ends with it
            pass
        self.assertTrue(self.bridge.wait_for_end())
        answers = [d.hex() for _, d in self.tester.answers(since)]
        self.disconnect(self.bridge, self.tester)
        self.ecu.follow_restart()
        self.assertEqual(self.ecu.proc.pid, pid)
        type(self).connect(f"can-{len(answers)}-{since}.pcap")
        return answers

    def record_path(self):
        return os.path.join(self.ecu.workdir, RECORD_FILE)

    def test_ecu_reset_answers_then_restarts_cold(self):
        self.assertEqual(self.restart_after(UDS() / UDS_ER(resetType=1)), ["5101"])
        self.assertFalse(os.path.exists(self.record_path()))
        self.assertEqual(self.tester.ask(bytes([0x38, 0x01])), [bytes.fromhex("7f387f")])  # default session

    def test_programming_session_restarts_and_answers_after_the_restart(self):
        self.assertEqual(self.restart_after(UDS() / UDS_DSC(diagnosticSessionType=2)), ["7f1078"])
        # connect() has already talked to the ECU; the unasked answer came first.
        first = self.tester.answers(0)
        self.assertEqual(first[0][1].hex(), "500200280190")
        self.assertFalse(os.path.exists(self.record_path()))
        self.assertEqual(self.tester.ask(UDS() / UDS_DSC(diagnosticSessionType=0x40)), [bytes.fromhex("7f107e")])

    def test_a_step_the_reset_cuts_short_is_answered_and_what_it_raised_reaches_the_tools(self):
        # One request of 250 directed ticks, in which the ECU answers `11 01`
        # and replaces its image: the ticks after the answer never come. The
        # request is answered all the same, and the answer's frame, raised
        # in it, reaches a tool subscribed to the controller before the old
        # start's connections end.
        listener = LinkTester(self.ecu, None)
        self.addCleanup(listener.close)
        self.ecu.expect_restart()
        pid = self.ecu.proc.pid
        listener.send(UDS() / UDS_ER(resetType=1))
        DirectedClock(self.ecu.link).ticks(250)
        self.assertEqual(listener.answers_until_the_end(), [bytes.fromhex("5101")])
        self.assertTrue(self.bridge.wait_for_end())
        self.assertEqual([d.hex() for _, d in self.tester.answers(0)][-1:], ["5101"])  # the bridge's peers heard it
        self.disconnect(self.bridge, self.tester)
        self.ecu.follow_restart()
        self.assertEqual(self.ecu.proc.pid, pid)
        type(self).connect("can-cut-step.pcap")

    def test_damaged_records_give_a_cold_start(self):
        for damaged in (record(crc_ok=False), record(store_type=5), record(req_res_len=200)):
            with open(self.record_path(), "wb") as f:
                f.write(damaged)
            self.assertEqual(self.restart_after(UDS() / UDS_ER(resetType=1)), ["5101"])
            self.assertEqual([d.hex() for _, d in self.tester.answers(0)], ["7e00"])  # only connect()'s own
            self.assertFalse(os.path.exists(self.record_path()))


class DcmOwnClockResetTest(unittest.TestCase):
    """The ECU on its own clock, started as `Vecu()` without a bridge: the
    virtual machine signals core 0's application thread (SIGRTMIN+1)
    hundreds of times a second, also while the reset replaces the process
    image. Each request goes in as soon as the start takes requests."""

    RESETS = 10
    KICK = signal.SIGRTMIN + 1

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.dcm = symbol_address(LinkTester.DCM_CHANNELS)

    def open_tester(self):
        tester = LinkTester(self.ecu, self.dcm)
        self.addCleanup(tester.close)
        tester.wait_until_taking_requests()
        return tester

    def restart_after_reset(self, tester, hold=None):
        """`11 01`; the answers to it; then the new start. hold(): what
        happens between the request and the end of the old start."""
        pid = self.ecu.proc.pid
        self.ecu.expect_restart()
        if hold is None:
            tester.send(UDS() / UDS_ER(resetType=1))
        else:
            hold(lambda: tester.send(UDS() / UDS_ER(resetType=1)))
        answers = [a.hex() for a in tester.answers_until_the_end()]
        tester.close()
        self.ecu.follow_restart()
        self.assertEqual(self.ecu.proc.pid, pid)
        return answers

    def test_ten_resets_in_a_row_each_answered_once_and_restarted(self):
        for n in range(self.RESETS):
            self.assertEqual(self.restart_after_reset(self.open_tester()), ["5101"], f"reset {n + 1}")
        # The last start takes requests as every one before it, and its
        # threads take the signals as a first start's do (test_start.py).
        self.assertEqual(self.open_tester().ask(bytes(UDS() / UDS_TP(subFunction=0))), bytes.fromhex("7e00"))
        assert_one_signal_taker(self, self.ecu.proc.pid)

    def test_a_kick_that_reaches_the_thread_replacing_the_image_is_dropped(self):
        # gdb holds the reset's thread at the entry of the replacement, with
        # every other thread: the library's kick sent to it then can only
        # reach the new image.
        def hold(send_request):
            gdb = Gdb(self.ecu.proc.pid)
            try:
                tid = gdb.run_to_syscall("execve", then=send_request)
                self.assertEqual(libc.tgkill(self.ecu.proc.pid, tid, self.KICK), 0, os.strerror(ctypes.get_errno()))
            finally:
                gdb.close()
        self.assertEqual(self.restart_after_reset(self.open_tester(), hold), ["5101"])
        self.assertEqual(self.open_tester().ask(bytes(UDS() / UDS_TP(subFunction=0))), bytes.fromhex("7e00"))


if __name__ == "__main__":
    unittest.main()
