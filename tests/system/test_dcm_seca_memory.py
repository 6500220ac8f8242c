"""SecurityAccess and the memory services in the running process, with
scapy's UDS layer as the tester over the CAN bridge: requests on 0x740,
answers on 0x760, carried by scapy's ISO-TP socket (the memory requests do
not fit a single frame). The memory window's address comes from `nm` of the
executable; what the services store is checked in the process's memory.
tshark's UDS dissector reads the capture.

The bridge steps the ECU only while an exchange is under way (paced, for
scapy's timers) and for the time a test lets pass on purpose (unpaced), so
the session's S3 timer never runs out because the host was slow between
two requests.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_NR, UDS_SA, UDS_SAPR, UDS_TP
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket

from vecuclient.canbridge import CanBridge
from vecu import ProcessMemory, bin_dir, start_vecu

TSHARK = shutil.which("tshark")
NM = shutil.which("nm")
PHYS, ANSWER = 0x740, 0x760
WINDOW = "Dcm_MemoryWindow_au8"
OTHER_MODULE = "CanSM_InitStatus_b"  # 1 while the CAN state manager runs
SEED_1, SEED_2 = bytes([0x5A]), bytes([0x5A, 0xC3])  # this ECU's seed pattern
EXTENDED = bytes.fromhex("5003003201f4")


def sized_symbols():
    """name -> (address, size) of the executable's defined data symbols, by nm."""
    out = subprocess.run([NM, "-S", "--defined-only", os.path.join(bin_dir(), "vecu")],
                         capture_output=True, text=True, check=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4:
            table[parts[3]] = (int(parts[0], 16), int(parts[1], 16))
    return table


def nr(sid, code):
    return bytes(UDS() / UDS_NR(requestServiceId=sid, negativeResponseCode=code))


def memory_request(sid, address, size, data=b"", fmt=0x15):
    """0x23/0x3D with a five-byte address (top byte 0) and a one-byte size,
    as raw bytes: scapy's memory fields stop at four address bytes."""
    return bytes(UDS(service=sid)) + bytes([fmt, 0x00]) + struct.pack(">IB", address, size) + data


class Tester:
    """scapy's ISO-TP socket on the bridge's bus; each exchange steps the ECU."""

    def __init__(self, bridge):
        self.bridge = bridge
        self.sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)),
                                    tx_id=PHYS, rx_id=ANSWER)
        # The ECU's timers run on directed time and decide; scapy's wall-time
        # ones are made long enough never to.
        self.sock.impl.fc_timeout = self.sock.impl.cf_timeout = 60
        self.got = []
        # Answer frames, and messages taken, up to the last catch-up.
        self._frames_seen = len(bridge.sent(ANSWER))
        self._got_seen = 0

    def close(self):
        self.sock.close()

    def _take(self):
        while ISOTPSoftSocket.select([self.sock], 0):
            pkt = self.sock.recv()
            if pkt is None:
                break
            self.got.append(bytes(pkt.data))
        return len(self.got)

    def _catch_up(self):
        """scapy's socket reads the bus in host time: waits until it has taken
        a message for every single frame the ECU sent since the last catch-up
        (messages of more than 7 bytes came in several frames and do not
        count; a guard only ends a hung socket)."""
        sent = self.bridge.sent(ANSWER)
        singles = sum(1 for f in sent[self._frames_seen:] if f.data and f.data[0] >> 4 == 0)
        deadline = time.monotonic() + 60
        while True:
            self._take()
            if sum(1 for m in self.got[self._got_seen:] if len(m) <= 7) >= singles or time.monotonic() > deadline:
                break
            time.sleep(0.005)
        self._frames_seen, self._got_seen = len(sent), len(self.got)

    def ask(self, pdu, ecu_ms=3000):
        """The answers to one request: those within `ecu_ms` of its first
        frame reaching the ECU, plus 50 ms to see that nothing follows and
        that the response is confirmed. (The bridge runs paced: ECU time
        runs on while a loaded host hands the frame from scapy's socket to
        the bridge, and that time does not count.) Messages the ECU sent
        before, while it was stepped otherwise, are not among them."""
        self._catch_up()
        since = len(self.got)
        requests = len(self.bridge.sent(PHYS, direction="rx"))
        self.bridge.run()
        try:
            self.sock.send(ISOTP(bytes(pdu)))
            self.bridge.wait_for(lambda: len(self.bridge.sent(PHYS, direction="rx")) > requests, 60000)
            self.bridge.wait_for(lambda: self._take() > since, ecu_ms)
            self.bridge.advance(50)
        finally:
            self.bridge.halt()
        self._catch_up()
        return self.got[since:]

    def idle(self, ecu_ms):
        """Lets `ecu_ms` of ECU time pass without a request (stepped here, at
        the ECU's pace: no tester timer runs meanwhile)."""
        self.bridge.step(-(-ecu_ms // 10))


class SecaMemoryCase(unittest.TestCase):
    """One process per class, its bridge (with a capture) and its memory."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.tmp = tempfile.mkdtemp(prefix="dcm-seca-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.pcap = os.path.join(cls.tmp, "can.pcap")
        cls.bridge = CanBridge(cls.ecu, paced=True, pcap=cls.pcap)
        cls.addClassCleanup(cls.bridge.close)
        cls.tester = Tester(cls.bridge)
        cls.addClassCleanup(cls.tester.close)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=True)
        cls.addClassCleanup(cls.memory.close)
        # Answered once CAN is in full communication.
        assert cls.bridge.wait_for(lambda: cls.tester.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)

    def ask(self, pdu):
        return [a.hex() for a in self.tester.ask(pdu)]

    def tshark_answers(self):
        """tshark's reading of the ECU's answers in the capture: (service id
        without the reply bit, reply flag, security-access type, seed,
        rejected service, code) per reassembled answer."""
        self.bridge.write_pcap()
        out = subprocess.run(
            [TSHARK, "-r", self.pcap, "-o", "iso15765.can.ids:0x740,0x760",
             "-d", "iso15765.subdissector,uds", "-Y", f"uds && can.id == {ANSWER:#x}", "-T", "fields",
             "-e", "uds.sid", "-e", "uds.reply", "-e", "uds.sa.type", "-e", "uds.sa.seed",
             "-e", "uds.err.sid", "-e", "uds.err.code", "-e", "_ws.malformed"],
            capture_output=True, text=True, check=True).stdout.splitlines()
        rows = [line.split("\t") for line in out]
        self.assertTrue(all(r[6] == "" for r in rows), rows)
        return [(int(r[0], 16), int(r[1], 16), r[2], r[3].replace(":", ""), r[4], r[5]) for r in rows]


class SecurityAccessTest(SecaMemoryCase):

    def test_unlock_relock_and_the_seed_after_s3(self):
        ask = self.ask
        key4 = UDS() / UDS_SA(securityAccessType=2, securityKey=bytes.fromhex("01020304"))
        # (request, the answers byte for byte)
        steps = [
            (UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00"), [nr(0x27, 0x7F).hex()]),
            (UDS() / UDS_DSC(diagnosticSessionType=3), [EXTENDED.hex()]),
            (bytes.fromhex("2701"), ["7f2713"]),
            (bytes.fromhex("270200000000"), ["7f2724"]),
            (bytes.fromhex("270900"), ["7f2712"]),
            (UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00"), ["6701" + SEED_1.hex()]),
            (bytes.fromhex("270100"), ["6701" + SEED_1.hex()]),  # the same seed again
            (key4, ["6702"]),
            (bytes.fromhex("270100"), ["670100"]),  # unlocked: a zero seed
            (bytes.fromhex("270300"), ["6703" + SEED_2.hex()]),
            (UDS() / UDS_SA(securityAccessType=4, securityKey=b"\x0a\x0b"), ["6704"]),
            (bytes.fromhex("3801"), ["78"]),  # level 2 is active
            (UDS() / UDS_DSC(diagnosticSessionType=3), [EXTENDED.hex()]),
            (bytes.fromhex("3801"), ["7f3833"]),  # locked again
            (bytes.fromhex("270100"), ["6701" + SEED_1.hex()]),
        ]
        for pdu, expected in steps:
            self.assertEqual(ask(pdu), expected, bytes(pdu).hex())

        # S3 runs out: the default session. Back in the extended one the
        # levels are locked and the seed of level 1 is still outstanding.
        self.tester.idle(5100)
        self.assertEqual(ask(bytes.fromhex("3801")), ["7f387f"])
        self.assertEqual(ask(UDS() / UDS_DSC(diagnosticSessionType=3)), [EXTENDED.hex()])
        answers = self.tester.ask(UDS() / UDS_SA(securityAccessType=1, securityAccessDataRecord=b"\x00"))
        self.assertEqual(answers, [bytes.fromhex("6701") + SEED_1])
        self.assertEqual(UDS(answers[0])[UDS_SAPR].securitySeed, SEED_1)  # as scapy reads it
        self.assertEqual(ask(bytes.fromhex("3801")), ["7f3833"])

        # tshark reads the same exchange: every answer, the seeds and the
        # refusals with their services and codes.
        got = self.tshark_answers()
        self.assertEqual(len(got), len(self.tester.got))
        sa = [(t, seed) for sid, reply, t, seed, _, _ in got if sid == 0x27 and reply == 1]
        self.assertEqual(sa, [("0x01", SEED_1.hex())] * 2 + [("0x02", ""), ("0x01", "00"),
                                                              ("0x03", SEED_2.hex()), ("0x04", ""),
                                                              ("0x01", SEED_1.hex()), ("0x01", SEED_1.hex())])
        refused = [(e_sid, code) for sid, _, _, _, e_sid, code in got if sid == 0x3F]
        self.assertEqual(refused, [("0x27", "0x7f"), ("0x27", "0x13"), ("0x27", "0x24"), ("0x27", "0x12"),
                                   ("0x38", "0x33"), ("0x38", "0x7f"), ("0x38", "0x33")])


class MemoryByAddressTest(SecaMemoryCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        symbols = sized_symbols()
        cls.window, cls.window_size = symbols[WINDOW]
        cls.other = symbols[OTHER_MODULE][0]
        assert cls.window + cls.window_size < 1 << 32

    def setUp(self):
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=1))[:1], ["5001003201f4"])

    def test_write_and_read_a_value_in_the_window(self):
        a = self.window + 0x10
        mem = self.memory
        self.assertEqual(self.tester.ask(memory_request(0x3D, a, 2, b"\x12\x34")),
                         [bytes([0x7D, 0x15, 0x00]) + struct.pack(">IB", a, 2)])
        self.assertEqual(mem.read(a, "<H"), 0x1234)  # one 16-bit value in the host's order
        self.assertEqual(mem.read_bytes(a, 2), b"\x34\x12")
        self.assertEqual(self.tester.ask(memory_request(0x23, a, 2)), [b"\x63\x12\x34"])
        self.assertEqual(self.tester.ask(memory_request(0x23, a, 1)), [b"\x63\x34"])

        # A 32-bit value put there from outside reads back high byte first.
        mem.write(a + 4, struct.pack("<I", 0x89ABCDEF))
        self.assertEqual(self.tester.ask(memory_request(0x23, a + 4, 4)), [bytes.fromhex("6389abcdef")])
        # and a byte written by the tester lands where it was addressed
        self.assertEqual(self.tester.ask(memory_request(0x3D, a + 5, 1, b"\x55")),
                         [bytes([0x7D, 0x15, 0x00]) + struct.pack(">IB", a + 5, 1)])
        self.assertEqual(mem.read(a + 4, "<I"), 0x89AB55EF)

        # tshark reads positive answers of both services (the refusals of the
        # other test are 0x7F answers).
        served = [(sid, reply) for sid, reply, *_ in self.tshark_answers() if sid in (0x23, 0x3D)]
        self.assertEqual(served, [(0x3D, 1), (0x23, 1), (0x23, 1), (0x23, 1), (0x3D, 1)])

    def test_refusals_leave_memory_unchanged(self):
        mem = self.memory
        last = self.window + self.window_size - 2
        a = self.window + 0x10
        mem.write(last, b"\xC1\xC2")
        mem.write(a, b"\xA1\xA2\xA3\xA4")
        # (what, address, size, the bytes to watch: address and length)
        cases = [
            ("address 0", 0, 1, None),
            ("another module's variable", self.other, 1, (self.other, 1)),
            ("the window's last two bytes with size 4", last, 4, (last, 4)),
            ("size 3", a, 3, (a, 4)),
        ]
        for what, address, size, watch in cases:
            before = mem.read_bytes(*watch) if watch else None
            for sid, data in ((0x23, b""), (0x3D, b"\x00" * size)):
                with self.subTest(what=what, sid=hex(sid)):
                    self.assertEqual(self.ask(memory_request(sid, address, size, data)), [nr(sid, 0x31).hex()])
                    if watch:
                        self.assertEqual(mem.read_bytes(*watch), before)
        self.assertEqual(mem.read(self.other, "B"), 1)

        # Malformed requests, and the write service outside its sessions.
        self.assertEqual(self.ask(memory_request(0x23, a, 2)[:-1]), ["7f2313"])  # six data bytes
        self.assertEqual(self.ask(memory_request(0x23, a, 2, fmt=0x14)), ["7f2331"])
        self.assertEqual(self.ask(memory_request(0x3D, a, 2, b"\x01")), ["7f3d13"])  # 7 + size do not match
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=0x40)), ["5040001e012c"])
        self.assertEqual(self.ask(memory_request(0x3D, a, 2, b"\x01\x02")), ["7f3d7f"])
        self.assertEqual(mem.read_bytes(a, 4), b"\xA1\xA2\xA3\xA4")

        got = self.tshark_answers()
        refused = [(e_sid, code) for sid, _, _, _, e_sid, code in got if sid == 0x3F]
        self.assertEqual(refused, [("0x23", "0x31"), ("0x3d", "0x31")] * 4 +
                         [("0x23", "0x13"), ("0x23", "0x31"), ("0x3d", "0x13"), ("0x3d", "0x7f")])


if __name__ == "__main__":
    unittest.main()
