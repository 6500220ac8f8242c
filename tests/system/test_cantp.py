"""The CAN transport protocol in the running process, against an independent
ISO-TP peer.

The process is the test build with a double of the diagnostic manager's
transport entries (bin/dcm-double/vecu, tests/system/dcm_double): it answers
each complete request with its first byte + 0x40, records every end result
in memory, and reports as free buffer a window the test sets. The CAN bridge
joins the controllers to python-can's virtual bus; scapy's ISOTPSoftSocket
is the tester, and tshark's iso15765 dissector reads the bridge's capture.
Raw frames are sent with a plain python-can bus (or put straight into the
controller) where a case needs frames no well-behaved tester sends.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

os.environ["VECU_BIN"] = os.path.join(os.environ["VECU_BIN"], "dcm-double")

import can  # noqa: E402
from scapy.contrib.cansocket_python_can import PythonCANSocket  # noqa: E402
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket  # noqa: E402

from vecuclient.canbridge import CanBridge  # noqa: E402
from gdbcall import CANIF_CS_STARTED, CANIF_GET_ONLINE, Gdb, canif_state  # noqa: E402
from vecu import ProcessMemory, start_vecu  # noqa: E402

TSHARK = shutil.which("tshark")
ISOTP_IDS = "0x740-0x743,0x760,0x7E8"
CANTP_MODULE = 35
ENTRY = struct.Struct("<BBBBHH")  # kind, id, result, -, length, -
LOG_SIZE = 64
RX, TX = 1, 2
E_OK, E_NOT_OK = 0, 1


class DcmDouble:
    """The double's variables in the process's memory."""

    def __init__(self, memory):
        self.memory = memory

    def set(self, name, value):
        self.memory.write("DcmDouble_" + name, struct.pack("<H", value))

    def count(self):
        return self.memory.read("DcmDouble_LogCount", "<I")

    def log(self, since=0):
        """End results after the first `since`, as (kind, id, result, length)."""
        out = []
        for n in range(since, self.count()):
            kind, id_, result, _, length, _ = self.memory.unpack("DcmDouble_Log", ENTRY, ENTRY.size * (n % LOG_SIZE))
            out.append((kind, id_, result, length))
        return out


def request(n, first=0x31):
    return bytes([first]) + bytes((i * 7 + 3) & 0xFF for i in range(1, n))


def answer(req):
    return bytes([(req[0] + 0x40) & 0xFF]) + req[1:]


class CanTpCase(unittest.TestCase):
    """One process per class, with the bridge and the double's memory."""

    PACED = True

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=True)
        cls.addClassCleanup(cls.memory.close)
        cls.double = DcmDouble(cls.memory)
        cls.tmp = tempfile.mkdtemp(prefix="cantp-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.pcap = os.path.join(cls.tmp, "can.pcap")
        cls.bridge = CanBridge(cls.ecu, paced=cls.PACED, pcap=cls.pcap)
        cls.addClassCleanup(cls.bridge.close)
        assert cls.bridge.wait_for(lambda: canif_state(cls.memory, 0) == (CANIF_CS_STARTED, CANIF_GET_ONLINE), 5000)

    def log_until(self, since, count, ecu_ms):
        """The double's end results after `since`, once there are `count` (or ecu_ms passed)."""
        self.bridge.wait_for(lambda: self.double.count() - since >= count, ecu_ms)
        return self.double.log(since)


class IsoTpCase(CanTpCase):
    """scapy as the tester through the paced bridge."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bridge.run()

    def socket(self, tx_id, rx_id, **kwargs):
        sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=self.bridge.channel(0)),
                               tx_id=tx_id, rx_id=rx_id, **kwargs)
        self.addCleanup(sock.close)
        # scapy waits 1 s of wall time for a flow control or the next CF; a
        # loaded host can stall the bridge that long between two steps. The
        # ECU's own timers run on its directed time and are what these tests
        # look at, so the tester's are made long enough never to decide.
        sock.impl.fc_timeout = sock.impl.cf_timeout = 60
        return sock

    def exchange(self, sock, req):
        sock.send(ISOTP(req))
        got = sock.sniff(count=1, timeout=60)
        self.assertEqual(len(got), 1, f"no answer to {len(req)} bytes; the double's results: {self.double.log()}")
        return bytes(got[0].data)


class IsoTpLengthsTest(IsoTpCase):
    """A process of its own, so that its capture holds these exchanges only."""

    def test_lengths_arrive_intact_and_tshark_reassembles_them(self):
        sock = self.socket(0x740, 0x760)
        lengths = (1, 7, 8, 62, 300, 4095)
        for n in lengths:
            req = request(n)
            self.assertEqual(self.exchange(sock, req), answer(req), n)

        # The ECU's flow controls are 30 00 00 in 3 bytes; its CFs count
        # 1 ... 15, 0, 1 ...
        ecu = [f.data for f in self.bridge.sent(0x760)]
        fcs = [d for d in ecu if d[0] >> 4 == 3]
        self.assertEqual(fcs, [b"\x30\x00\x00"] * 4)  # 8, 62, 300, 4095 bytes
        sns = [d[0] & 0xF for d in ecu if d[0] >> 4 == 2]
        self.assertIn([15, 0, 1], [sns[i:i + 3] for i in range(len(sns))])

        # tshark decodes every frame, reassembles each message at its length
        # in both directions, and finds nothing malformed.
        self.bridge.write_pcap()
        out = subprocess.run(
            [TSHARK, "-r", self.pcap, "-o", f"iso15765.can.ids:{ISOTP_IDS}", "-Y", "can.id == 0x740 || can.id == 0x760",
             "-T", "fields", "-e", "can.id", "-e", "iso15765.message_type", "-e", "iso15765.data_length",
             "-e", "iso15765.reassembled.length", "-e", "_ws.malformed", "-e", "_ws.expert.severity"],
            capture_output=True, text=True, check=True).stdout.splitlines()
        rows = [[int(v, 0) if v else None for v in line.split("\t")[:4]] + line.split("\t")[4:] for line in out]
        self.assertEqual(len(rows), len(self.bridge.sent(0x740, direction="rx")) + len(ecu))
        for row in rows:
            self.assertIsNotNone(row[1], row)  # decoded as iso15765
            self.assertEqual(row[4], "", row)  # not malformed
            self.assertNotIn(row[5], ("6291456", "8388608"), row)  # no warning or error
        for can_id in (0x740, 0x760):
            whole = [r[2] for r in rows if r[0] == can_id and r[1] == 0]
            reassembled = [r[3] for r in rows if r[0] == can_id and r[3] is not None]
            self.assertEqual(whole, [1, 7], can_id)
            self.assertEqual(reassembled, [8, 62, 300, 4095], can_id)


class IsoTpTest(IsoTpCase):

    def test_configured_routes(self):
        # Requests on 0x742: flow control and answers on 0x760. (That
        # identifier carries no flow control for the ECU's transmissions, so
        # the answer is kept to a single frame.)
        sock = self.socket(0x742, 0x760)
        req = request(40, 0x22)
        since = len(self.bridge.sent(0x760))
        self.double.set("ResponseLength", 5)
        try:
            self.assertEqual(self.exchange(sock, req), answer(req)[:5])
        finally:
            self.double.set("ResponseLength", 0)
        self.assertEqual(self.bridge.sent(0x760)[since].data, b"\x30\x00\x00")

        # Single frames on 0x743 are answered on 0x7E8, padded with 0x0B; a
        # multi-frame answer there takes the tester's 8-byte flow control.
        sock = self.socket(0x743, 0x7E8, padding=True)
        req = bytes([0x3E, 0x00, 0x11])
        self.assertEqual(self.exchange(sock, req), answer(req))
        self.assertEqual(self.bridge.sent(0x7E8)[-1].data, bytes([0x03, 0x7E, 0x00, 0x11]) + b"\x0B" * 4)
        self.double.set("ResponseLength", 30)
        try:
            got = self.exchange(sock, req)
        finally:
            self.double.set("ResponseLength", 0)
        self.assertEqual(got, answer(req) + bytes(range(3, 30)))
        fc = [f.data for f in self.bridge.sent(0x743, direction="rx") if f.data[0] >> 4 == 3]
        self.assertEqual([(len(d), d[:3]) for d in fc], [(8, b"\x30\x00\x00")])

    def test_peer_block_size_and_separation_time(self):
        sock = self.socket(0x740, 0x760, bs=2, stmin=50)
        req = request(60)
        since = len(self.bridge.sent(0x760))
        since_rx = len(self.bridge.sent(0x740, direction="rx"))
        self.assertEqual(self.exchange(sock, req), answer(req))
        frames = self.bridge.sent(0x760)[since:]
        cfs = [f for f in frames if f.data[0] >> 4 == 2]
        self.assertEqual(len(cfs), 8)  # 60 bytes: FF 6, then 8 CFs
        fcs = [f for f in self.bridge.sent(0x740, direction="rx")[since_rx:] if f.data[0] >> 4 == 3]
        self.assertEqual([f.data[:3] for f in fcs], [b"\x30\x02\x32"] * 4)
        for a, b in zip(cfs[0::2], cfs[1::2]):  # within each block
            self.assertGreaterEqual(b.ecu_ms - a.ecu_ms, 50, (a, b))
        # Two CFs per block: a flow control of the tester between every pair.
        ecu_times = [f.ecu_ms for f in cfs]
        for pair in range(1, 4):
            between = [f for f in fcs if ecu_times[2 * pair - 1] <= f.ecu_ms <= ecu_times[2 * pair]]
            self.assertEqual(len(between), 1, pair)


class RawPeerTest(CanTpCase):
    """Frames from a plain python-can bus, the bridge stepped by the test."""

    PACED = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.peer = can.Bus(interface="virtual", channel=cls.bridge.channel(0))
        cls.addClassCleanup(cls.peer.shutdown)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        # Answers are single frames unless a case asks for more.
        cls.double.set("ResponseLength", 2)

    def send(self, can_id, data):
        self.peer.send(can.Message(arbitration_id=can_id, is_extended_id=False, data=bytes(data)))

    def ecu_frames(self, since, can_id=0x760):
        return self.bridge.sent(can_id)[since:]

    def first_frame(self, n):
        return bytes([0x10 | (n >> 8), n & 0xFF]) + request(n)[:6]

    def consecutive(self, n, index):
        """CF `index` (1-based) of an n-byte request."""
        data = request(n)[6 + 7 * (index - 1):6 + 7 * index]
        return bytes([0x20 | (index & 0xF)]) + data

    def serve_next_request(self):
        """A single-frame request is answered: the transport is free again."""
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.send(0x740, b"\x02\x10\x03")
        self.bridge.wait_for(lambda: len(self.bridge.sent(0x760)) > mark, 200)
        self.assertEqual(self.ecu_frames(mark)[0].data, b"\x02\x50\x03")
        self.assertEqual(self.log_until(since, 2, 200), [(RX, 0, E_OK, 2), (TX, 0, E_OK, 2)])

    def test_receive_window_decides_the_flow_control(self):
        # Less than a CF free: three waits 20 ms apart, then silence and E_NOT_OK.
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.double.set("Window", 6)
        try:
            self.send(0x740, self.first_frame(20))
            log = self.log_until(since, 1, 500)
        finally:
            self.double.set("Window", 0xFFFF)
        self.assertEqual(log, [(RX, 0, E_NOT_OK, 6)])
        waits = self.ecu_frames(mark)
        self.assertEqual([f.data for f in waits], [b"\x31\x00\x00"] * 3)
        self.assertEqual([b.ecu_ms - a.ecu_ms for a, b in zip(waits, waits[1:])], [20, 20])
        self.bridge.advance(200)
        self.assertEqual(len(self.ecu_frames(mark)), 3)
        self.serve_next_request()

        # 20 bytes free: blocks of two CFs.
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.double.set("Window", 20)
        try:
            self.send(0x740, self.first_frame(34))
            for index in range(1, 5):
                self.bridge.wait_for(lambda: len(self.ecu_frames(mark)) >= (index + 1) // 2, 100)
                self.send(0x740, self.consecutive(34, index))
            log = self.log_until(since, 2, 100)
        finally:
            self.double.set("Window", 0xFFFF)
        self.assertEqual(log, [(RX, 0, E_OK, 34), (TX, 0, E_OK, 2)])
        self.assertEqual([f.data for f in self.ecu_frames(mark)][:2], [b"\x30\x02\x00"] * 2)

        # Above the double's capacity: overflow.
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.double.set("Capacity", 100)
        try:
            self.send(0x740, self.first_frame(200))
            self.bridge.wait_for(lambda: self.ecu_frames(mark), 100)
        finally:
            self.double.set("Capacity", 4095)
        self.assertEqual(self.ecu_frames(mark)[0].data, b"\x32\x00\x00")
        self.assertEqual(self.log_until(since, 1, 100), [(RX, 0, E_NOT_OK, 0)])
        self.serve_next_request()

    def test_timeouts_end_transfers_and_the_next_request_is_served(self):
        # No flow control after the ECU's FF: E_NOT_OK after N_Bs (1 s).
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.double.set("ResponseLength", 20)
        try:
            self.send(0x740, self.first_frame(20))
            self.bridge.wait_for(lambda: self.ecu_frames(mark), 100)
            for index in (1, 2):
                self.send(0x740, self.consecutive(20, index))
            self.bridge.wait_for(lambda: len(self.ecu_frames(mark)) >= 2, 200)
        finally:
            self.double.set("ResponseLength", 2)
        ff = self.ecu_frames(mark)[1]
        self.assertEqual(ff.data[:2], b"\x10\x14")
        log = self.log_until(since, 2, 1200)
        self.assertEqual(log, [(RX, 0, E_OK, 20), (TX, 0, E_NOT_OK, 6)])
        self.assertTrue(1000 <= self.bridge.now() - ff.ecu_ms <= 1040, self.bridge.now() - ff.ecu_ms)
        self.serve_next_request()

        # A peer stopping after the flow control: E_NOT_OK after N_Cr (800 ms).
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.send(0x740, self.first_frame(20))
        self.bridge.wait_for(lambda: self.ecu_frames(mark), 100)
        fc = self.ecu_frames(mark)[0]
        self.assertEqual(self.log_until(since, 1, 1000), [(RX, 0, E_NOT_OK, 6)])
        self.assertTrue(800 <= self.bridge.now() - fc.ecu_ms <= 840, self.bridge.now() - fc.ecu_ms)
        self.serve_next_request()

    def test_raw_frames(self):
        # An SF on 0x741 reaches the double as Rx 5 and is answered on 0x760;
        # an FF there reaches nothing.
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.send(0x741, b"\x02\x3E\x00")
        self.assertEqual(self.log_until(since, 2, 200), [(RX, 5, E_OK, 2), (TX, 0, E_OK, 2)])
        self.assertEqual(self.ecu_frames(mark)[0].data, b"\x02\x7E\x00")
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.send(0x741, self.first_frame(20))
        self.bridge.advance(100)
        self.assertEqual((self.double.count(), len(self.bridge.sent(0x760))), (since, mark))

        # A 3-byte SF on the padded 0x743: a padding error to the tracer.
        reports = len(self.gdb.lines(f"DET {CANTP_MODULE} "))
        self.send(0x743, b"\x02\x3E\x00")
        self.bridge.advance(30)
        self.gdb.mi("-gdb-show confirm")
        self.assertEqual(self.gdb.lines(f"DET {CANTP_MODULE} ")[reports:], ["DET 35 0 66 112"])
        self.assertEqual(self.double.count(), since)

        # Two CFs within one read period: the driver keeps one, the reception
        # ends once with E_NOT_OK, and the next request is served.
        since, mark = self.double.count(), len(self.bridge.sent(0x760))
        self.send(0x740, self.first_frame(20))
        self.bridge.wait_for(lambda: self.ecu_frames(mark), 100)
        self.bridge.inject(0, 0x740, self.consecutive(20, 1))
        self.bridge.inject(0, 0x740, self.consecutive(20, 2))
        self.assertEqual(self.log_until(since, 1, 1000), [(RX, 0, E_NOT_OK, 6 + 7)])
        self.bridge.advance(100)
        self.assertEqual(self.double.count(), since + 1)
        self.serve_next_request()


if __name__ == "__main__":
    unittest.main()
