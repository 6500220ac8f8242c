"""Log and trace in the running process: log messages handed to
Dlt_SendLogMessage through gdb (the test layer's log client sends at level
2, which the threshold drops) leave as one ISO-TP message on CAN 0x781. scapy's ISO-TP socket is the
receiving tester, giving flow control on 0x780 through the CAN bridge, and
tshark's DLT dissector decodes the reassembled bytes, wrapped into a UDP
datagram on port 3490 of a pcap in a temporary directory.

Times are ECU times of the bridge's records (the directed clock), never host
times.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import can
from scapy.all import IP, UDP, Ether, Raw, wrpcap
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTPSoftSocket

from gdbcall import Gdb
from test_dcm_did import DidCase
from vecu import ProcessMemory

TSHARK = shutil.which("tshark")
DLT_TX, DLT_FC = 0x781, 0x780
INFO = struct.Struct("<HBB4s4s")  # argument count, level, options, context id, application id
HEADER = 26
E_OK, TOO_LARGE, NO_ROOM = 0, 2, 5
BUFFER_SIZE = 1001
CYCLE_MS = 100
CANTP_TASK_MS = 2  # the transport's main function, which sends a first frame
BUFFER_STATE = 24  # the buffer's row: its configuration pointer and four positions


def log_info(level, app=b"APP1", ctx=b"CTX1", options=0, args=0):
    return INFO.pack(args, level, options, ctx, app)


def expected_message(counter, session, level, payload, app=b"APP1", ctx=b"CTX1"):
    """The message as a DLT reader expects it (standard header numbers most
    significant byte first), written down here from the format."""
    return (bytes([0x3D, counter]) + struct.pack(">H", HEADER + len(payload)) + b"123\x00"
            + struct.pack(">II", session, 0) + bytes([level * 16, 0]) + app + ctx + payload)


class DltTest(DidCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tmp = tempfile.mkdtemp(prefix="dlt-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.bridge.halt()
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.bridge.run()

    def setUp(self):
        self.bridge.halt()
        self.addCleanup(self.bridge.run)

    def log_socket(self):
        sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=self.bridge.channel(0)),
                               tx_id=DLT_FC, rx_id=DLT_TX)
        sock.impl.fc_timeout = sock.impl.cf_timeout = 60
        self.addCleanup(sock.close)
        return sock

    def send(self, session, info, payload):
        """Dlt_SendLogMessage(session, info, payload) on the application thread."""
        return self.gdb.call("Dlt_SendLogMessage", session, None, lambda a: a + INFO.size, len(payload),
                             data=info + payload) & 0xFF

    def receive(self, sock, ecu_ms=3 * CYCLE_MS):
        """The next whole ISO-TP message on 0x781, the bridge running."""
        self.bridge.run()
        try:
            got = sock.sniff(count=1, timeout=60)
        finally:
            self.bridge.halt()
        self.assertTrue(got, "no log message arrived")
        return bytes(got[0].data)

    def dissect(self, data):
        pcap = os.path.join(self.tmp, "dlt.pcap")
        wrpcap(pcap, [Ether() / IP(src="192.0.2.1", dst="192.0.2.2") / UDP(sport=DLT_TX, dport=3490) / Raw(data)])
        fields = ["dlt.header_type.version", "dlt.header_type.with_ecu_id", "dlt.header_type.with_session_id",
                  "dlt.header_type.with_timestamp", "dlt.msg_counter", "dlt.length", "dlt.ecu_id", "dlt.session_id",
                  "dlt.timestamp", "dlt.header_type.ext_header", "dlt.header_type.msb_first",
                  "dlt.msg_info.verbose", "dlt.msg_info.msg_type_info", "dlt.application_id", "dlt.context_id",
                  "dlt.message_id", "dlt.payload.data"]
        out = subprocess.run([TSHARK, "-r", pcap, "-d", "udp.port==3490,dlt", "-T", "fields", "-E", "separator=|"]
                             + [a for f in fields for a in ("-e", f)],
                             capture_output=True, text=True, timeout=120, check=True).stdout
        return dict(zip(fields, out.strip("\n").split("|")))

    def buffer_state(self):
        self.gdb.settle()
        return (self.memory.read_bytes("Dlt_Buffer_DltLogChannel_0", BUFFER_SIZE),
                self.memory.read_bytes("Dlt_Buffers", BUFFER_STATE))

    def test_1_a_fatal_message_leaves_within_a_cycle_and_decodes(self):
        self.assertIsNotNone(TSHARK, "tshark is needed")
        sock = self.log_socket()
        payload = bytes(range(0x40, 0x40 + 40))
        session = 0x01020304
        start = self.bridge.now()
        self.assertEqual(self.send(session, log_info(1), payload), E_OK)
        data = self.receive(sock)
        self.assertEqual(data, expected_message(1, session, 1, payload))
        first = [f for f in self.bridge.sent(DLT_TX) if f.ecu_ms >= start][0]
        # The channel hands the message over at its next transmit cycle; the
        # transport's next main function writes the first frame. (Where the
        # cycle falls against `start` depends on how many steps the running
        # bridge took before, so both ends of the bound occur.)
        self.assertLessEqual(first.ecu_ms - start, CYCLE_MS + CANTP_TASK_MS, "first frame of the message")

        d = self.dissect(data)
        # Header type 0x3D: version 1, extended header, ECU id, session id, time stamp.
        self.assertEqual([d["dlt.header_type." + f] for f in ("version", "with_ecu_id", "with_session_id",
                                                               "with_timestamp")], ["1", "1", "1", "1"])
        self.assertEqual((d["dlt.msg_counter"], d["dlt.length"], d["dlt.ecu_id"], d["dlt.session_id"]),
                         ("1", str(HEADER + 40), "123", str(session)))
        self.assertEqual(float(d["dlt.timestamp"]), 0.0)
        self.assertEqual((d["dlt.header_type.ext_header"], d["dlt.header_type.msb_first"]), ("1", "0"))
        self.assertEqual((d["dlt.msg_info.verbose"], d["dlt.msg_info.msg_type_info"]), ("0", "1"))
        self.assertEqual((d["dlt.application_id"], d["dlt.context_id"]), ("APP1", "CTX1"))
        # Non-verbose: the payload's first four bytes are read as a message
        # id in the payload's (host) order, the rest as data.
        self.assertEqual(int(d["dlt.message_id"], 16), struct.unpack("<I", payload[:4])[0])
        self.assertEqual(bytes.fromhex(d["dlt.payload.data"].replace(":", "")), payload[4:])

    def test_2_filtered_and_refused_messages(self):
        sock = self.log_socket()
        before = self.buffer_state()
        for level in (2, 3, 4):
            self.assertEqual(self.send(7, log_info(level), b"\x01\x02"), E_OK, f"level {level}")
        self.assertEqual(self.send(7, log_info(1), bytes(75)), TOO_LARGE)
        self.assertEqual(self.buffer_state(), before)
        sent = len(self.bridge.sent(DLT_TX))
        self.bridge.step(2 * CYCLE_MS // 10)
        self.assertEqual(len(self.bridge.sent(DLT_TX)), sent, "nothing to send")

        # Ten 100-byte messages fill the 1001-byte buffer; the eleventh finds
        # no room and changes nothing.
        counter = 2 + 0  # the first test's message carried 1
        messages = b""
        for i in range(10):
            payload = bytes([i]) * 74
            self.assertEqual(self.send(100 + i, log_info(1), payload), E_OK)
            messages += expected_message(counter + i, 100 + i, 1, payload)
        full = self.buffer_state()
        self.assertEqual(self.send(200, log_info(1), b"\x55"), NO_ROOM)
        self.assertEqual(self.buffer_state(), full)
        self.assertEqual(self.receive(sock), messages)

    def test_3_without_flow_control_the_same_bytes_leave_again(self):
        listener = can.Bus(interface="virtual", channel=self.bridge.channel(0))
        self.addCleanup(listener.shutdown)
        payload = bytes(range(20))
        self.assertEqual(self.send(9, log_info(1), payload), E_OK)
        message = expected_message(13, 9, 1, payload)
        since = len(self.bridge.sent(DLT_TX))

        # Nobody answers the first frame: the transport gives up and a later
        # transmit cycle sends the same first frame again.
        def first_frames():
            return [f for f in self.bridge.sent(DLT_TX)[since:] if f.data[0] >> 4 == 1]
        self.assertTrue(self.bridge.wait_for(lambda: len(first_frames()) >= 2, ecu_ms=5000))
        a, b = first_frames()[:2]
        self.assertEqual(a.data, b.data)
        self.assertEqual(bytes(a.data[2:8]), message[:6])
        self.assertGreater(b.ecu_ms - a.ecu_ms, CYCLE_MS)

        # With a tester giving flow control the whole message arrives.
        sock = self.log_socket()
        self.assertEqual(self.receive(sock, ecu_ms=5000), message)


if __name__ == "__main__":
    unittest.main()
