"""DoIP on TCP in the running process on the veth pair of a test network
(vecuclient.netns; run as root), clock directed.

The peer end carries 169.254.4.16/16 (the tester the socket adaptor's
socket connection 0 takes, DoIP connection 3) and 169.254.4.17/16 (a tester
that lands on socket connection 1, DoIP connection 4). The activation line
is switched on through gdb (the RTE mode switch of port 62) and the ECU's
DoIP connections open on its link-local address. A tester process in the
peer namespace speaks TCP to port 13400 with Linux's TCP, builds and reads
the messages with scapy's DoIP layer and is told what to do one command at
a time while the clock advances; tshark's doip and uds dissectors read every
frame on the peer end. gdb prints the socket adaptor's mode changes and
close requests, DoIP's transmit confirmations and the diagnostic manager's
receptions with the ECU's 1 ms counter, so that cycles are counted on the
ECU's own clock.
"""

import json
import queue
import subprocess
import threading
import time
import unittest

from scapy.contrib.automotive.doip import DoIP
from scapy.packet import Raw

from oracle_eth_veth import MARKER_TYPE, memory_reader, set_up_on_veth
from oracle_tcpip import WireCapture, from_ecu
from vecu import HANG_GUARD_S, wait_until

TESTER_A = "169.254.4.16"  # socket connection 0, DoIP connection 3
TESTER_B = "169.254.4.17"  # socket connection 1, DoIP connection 4
DOIP_PORT = 13400
SWITCH = "Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus"
SOCON_ANNOUNCE = "2"
ONLINE = "2"
BRING_UP_TICKS = 300
STEP = 10
CYCLE_MS = 10
PEER_WAIT = 180.0  # s of host time for one tester command (a loaded host)

# Runs in the peer namespace: reads one JSON command per line, prints one
# JSON answer per command. Connections are named; every DoIP message read is
# decoded by scapy's DoIP layer.
TESTER = r"""
import json, socket, sys, time
from scapy.contrib.automotive.doip import DoIP

socks = {}

def out(**k):
    print(json.dumps(k), flush=True)

def exact(s, n):
    b = b""
    while len(b) < n:
        c = s.recv(n - len(b))
        if not c:
            raise EOFError("end of stream")
        b += c
    return b

def message(s):
    h = exact(s, 8)
    return h + exact(s, int.from_bytes(h[4:8], "big"))

def decode(m):
    p = DoIP(m)
    d = {"raw": m.hex(), "type": p.payload_type}
    if p.payload_type == 0:
        d["nack"] = p.nack
    elif p.payload_type == 6:
        d["tester"], d["entity"] = p.logical_address_tester, p.logical_address_doip_entity
        d["code"], d["oem"] = p.routing_activation_response, bytes(p.reserved_oem).hex()
    elif p.payload_type in (0x8001, 0x8002, 0x8003):
        d["sa"], d["ta"] = p.source_address, p.target_address
        if p.payload_type == 0x8001:
            d["uds"] = bytes(p.payload).hex()
        else:
            d["code"] = p.ack_code if p.payload_type == 0x8002 else p.nack_code
            d["previous"] = bytes(p.previous_msg).hex()
    return d

for line in sys.stdin:
    c = json.loads(line)
    op = c["op"]
    try:
        if op == "connect":
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            s.bind((c["src"], 0))
            s.settimeout(600)
            s.connect((c["dst"], 13400))
            socks[c["id"]] = s
            out(op=op, port=s.getsockname()[1])
        elif op == "send":
            s = socks[c["id"]]
            for i, h in enumerate(c["parts"]):
                if i:
                    time.sleep(0.3)  # its own segment
                s.sendall(bytes.fromhex(h))
            out(op=op)
        elif op == "recv":
            s = socks[c["id"]]
            out(op=op, msgs=[decode(message(s)) for _ in range(c["n"])])
        elif op == "closed":
            s = socks.pop(c["id"])
            rest = b""
            try:
                while True:
                    more = s.recv(4096)
                    if not more:
                        break
                    rest += more
                how = "eof"
            except ConnectionResetError:
                how = "reset"
            s.close()
            out(op=op, how=how, rest=rest.hex())
        elif op == "close":
            socks.pop(c["id"]).close()
            out(op=op)
        elif op == "udp":
            u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            u.bind((c["src"], 0))
            u.settimeout(600)
            u.sendto(bytes.fromhex(c["hex"]), (c["dst"], 13400))
            data, _ = u.recvfrom(4096)
            u.close()
            out(op=op, msgs=[{"raw": data.hex(), "type": DoIP(data).payload_type}])
    except Exception as e:
        out(op=op, error=repr(e))
"""


class DoipTcpCapture(WireCapture):
    FILTER = f"tcp port 13400 or udp port 13400 or ether proto {MARKER_TYPE:#06x}"
    FIELDS = WireCapture.FIELDS + ("tcp.srcport", "tcp.dstport", "tcp.len", "tcp.flags", "tcp.checksum.status",
                                   "doip.version", "doip.type", "doip.length", "doip.nack_code",
                                   "doip.source_address", "doip.target_address", "doip.tester_logical_address",
                                   "doip.response_code", "doip.diag_ack_code", "doip.diag_nack_code",
                                   "doip.previous", "doip.sockets", "uds.sid", "uds.reply")
    OPTIONS = WireCapture.OPTIONS + ("-o", "tcp.check_checksum:TRUE")


def msg(**fields):
    return DoIP(**fields).build()


def ra(sa, atype):
    return msg(payload_type=5, source_address=sa, activation_type=atype)


def diag(sa, ta, uds):
    return bytes(DoIP(payload_type=0x8001, source_address=sa, target_address=ta) / Raw(uds))


def alive(sa):
    return msg(payload_type=8, source_address=sa)


class Tester:
    """The tester process; each command is answered while the clock runs."""

    def __init__(self, test):
        self.test = test
        self.proc = test.net.peer(["/usr/bin/python3", "-u", "-c", TESTER], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.answers = queue.Queue()
        self.noise = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.answers.put(line.strip())

    def close(self):
        self.proc.kill()
        self.proc.wait(HANG_GUARD_S)

    def __call__(self, op, **args):
        self.proc.stdin.write(json.dumps(dict(op=op, **args)) + "\n")
        self.proc.stdin.flush()
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            try:
                line = self.answers.get_nowait()
            except queue.Empty:
                self.test.clock.ticks(STEP)
                time.sleep(0.002)
                continue
            if not line.startswith("{"):
                self.noise.append(line)  # scapy's start-up warnings
                continue
            answer = json.loads(line)
            if "error" in answer:
                raise AssertionError(f"{op}: {answer}")
            return answer
        raise AssertionError(f"tester command {op} not answered; {self.noise}")


class DoipTcpOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{TESTER_A}/16", more_peer_ips=[f"{TESTER_B}/16"],
                       offloads_off=("tx", "tso", "gso"))
        b = "(unsigned)$%s & 0xFF"
        ms = "Os_const_counters[1].dynamic->value"
        cls.gdb.dprintf("*DoIP_SoConModeChg", "MODE %u %u %u\n", b % "rdi", b % "rsi", ms)
        cls.gdb.dprintf("*SoAd_CloseSoCon", "CLOSE %u %u\n", b % "rdi", ms)
        cls.gdb.dprintf("*DoIP_SoAdTpTxConfirmation", "TXCONF %u %u\n", "(unsigned)$rdi & 0xFFFF", ms)
        cls.gdb.dprintf("*SWC_TarvoRoutingActivationAuthentication", "AUTH %u\n", ms)
        cls.gdb.dprintf("*Dcm_TpRxIndication", "DCMRX %u %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rsi",
                        "Dcm_DsldGlobal_st.dataRequestLength_u16", "Dcm_DsldDiagBuffer_au8[1410]",
                        "Dcm_DsldDiagBuffer_au8[1999]")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rdx", b % "rcx")
        cls.cap = DoipTcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.tester = Tester(cls)
        cls.addClassCleanup(cls.tester.close)
        cls.ecu_ip = cls.come_up_on_link_local()
        cls.det_before = len(cls.gdb.calls("DET"))  # the address reports refused before the switch

    @classmethod
    def come_up_on_link_local(cls):
        """Switches the line on; once the link-local address has replaced the
        static one and the connections came up again on it, its address."""
        before = len(cls.gdb.calls("MODE"))
        cls.gdb.call(SWITCH, 1)

        def link_local():
            r, out = cls.gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16,
                                      data=bytes(32))
            address = ".".join(str(x) for x in out[4:8][::-1]) if (r & 0xFF) == 0 else ""
            return address if address.startswith("169.254.") else None

        def step():
            cls.clock.ticks(5 * STEP)
        address = wait_until(link_local, "no link-local address", step=step, pause=0)

        def up_again():
            # Up on the static address, taken down by the link-local one and
            # up again on it, in the step that gave the address or later.
            modes = [m[1] == ONLINE for m in cls.gdb.calls("MODE")[before:] if m[0] == SOCON_ANNOUNCE]
            return modes[-1:] == [True] and [True, False] in [modes[i:i + 2] for i in range(len(modes))]
        wait_until(up_again, "the announcement connection did not come up on the link-local address", step=step,
                   pause=0)
        cls.clock.ticks(10 * STEP)
        return address

    # ---- helpers -------------------------------------------------------------

    def lines(self, prefix, since=0):
        return self.gdb.calls(prefix)[since:]

    def connect(self, name, src):
        return self.tester("connect", id=name, src=src, dst=self.ecu_ip)

    def send(self, name, *parts):
        self.tester("send", id=name, parts=[p.hex() for p in parts])

    def recv(self, name, n=1):
        return self.tester("recv", id=name, n=n)["msgs"]

    def closed(self, name):
        return self.tester("closed", id=name)

    def activate(self, name, src, sa=0x0001, atype=0x01):
        self.connect(name, src)
        self.send(name, ra(sa, atype))
        [r] = self.recv(name)
        self.assertEqual((r["type"], r["tester"], r["code"]), (6, sa, 0x10))

    def uds_round(self, name, sa, ta, uds, answer):
        """A request acknowledged (echo included) and the diagnostic
        manager's answer from the target back to the tester."""
        self.send(name, diag(sa, ta, uds))
        ack, response = self.recv(name, 2)
        self.assertEqual((ack["type"], ack["sa"], ack["ta"], ack["code"]), (0x8002, ta, sa, 0))
        self.assertEqual((response["type"], response["sa"], response["ta"], response["uds"]),
                         (0x8001, ta, sa, answer.hex()))
        return ack

    def sent(self):
        """Every frame on the peer end so far, the capture read up to a
        marker behind the last the ECU sent."""
        return self.cap.sync_sent(self.cap.ecu_read)

    def frames(self, pred):
        """The DoIP frames so far that satisfy pred (sent())."""
        return [f for f in self.sent() if f["doip.type"] != "" and pred(f)]

    def cycles(self, n):
        """n task cycles, in requests of at most 10 s of ECU time."""
        while n > 0:
            step = min(n, 1000)
            self.clock.ticks(step * STEP)
            n -= step

    def online(self, socon, since):
        """When the socket adaptor reported socon ONLINE (after since)."""
        # The tester's last handshake segment comes in through the driver's
        # worker, in host time.
        up = wait_until(lambda: [int(ms) for s, m, ms in self.lines("MODE", since) if s == socon and m == ONLINE],
                        f"socket connection {socon} not online", step=lambda: self.clock.ticks(STEP), pause=0)
        return up[0]

    def close_of(self, socon, since):
        return [int(ms) for s, ms in self.lines("CLOSE", since) if s == socon]

    # ---- tests ---------------------------------------------------------------

    def test_1_routing_activation(self):
        cases = (  # (source, type, code, OEM bytes, closed after the response)
            (0x0001, 0x02, 0x06, "00000000", True),
            (0x0E80, 0x01, 0x00, "00000000", True),
            # The test layer refuses without its OEM byte, answering 0xFF.
            (0x0E00, 0xFF, 0x04, "ff000000", False),
        )
        for sa, atype, code, oem, closes in cases:
            with self.subTest(sa=sa, type=atype):
                close = len(self.lines("CLOSE"))
                self.connect("b", TESTER_B)
                self.send("b", ra(sa, atype))
                [r] = self.recv("b")
                self.assertEqual((r["type"], r["tester"], r["entity"], r["code"], r["oem"]),
                                 (6, sa, 0x0001, code, oem))
                if closes:
                    self.assertIn(self.closed("b")["how"], ("reset", "eof"))
                    self.assertEqual(len(self.close_of("1", close)), 1)
                else:
                    self.tester("close", id="b")
        # 0x0001 type 0x01: both callbacks of the user component grant; the
        # same request again is answered without them.
        auth = len(self.lines("AUTH"))
        self.activate("a", TESTER_A)
        self.assertEqual(len(self.lines("AUTH", auth)), 1)
        self.send("a", ra(0x0001, 0x01))
        [r] = self.recv("a")
        self.assertEqual((r["code"], r["oem"]), (0x10, "00000000"))
        self.assertEqual(len(self.lines("AUTH", auth)), 1)
        responses = self.frames(lambda f: f["doip.type"] == "0x0006")
        self.assertEqual(sorted(int(f["doip.response_code"], 0) for f in responses), [0, 4, 6, 0x10, 0x10])

    def test_2_same_tester_on_a_second_connection(self):
        # The first answers the alive check: the second gets 0x03 and closes.
        close = len(self.lines("CLOSE"))
        self.connect("b", TESTER_B)
        self.send("b", ra(0x0001, 0x01))
        [check] = self.recv("a")
        self.assertEqual((check["type"], check["raw"]), (7, "02fd000700000000"))
        self.send("a", alive(0x0001))
        [r] = self.recv("b")
        self.assertEqual((r["tester"], r["code"]), (0x0001, 0x03))
        self.assertEqual(self.closed("b")["how"], "reset")
        self.assertEqual(self.close_of("0", close), [])
        # The first does not answer: it is closed 100 cycles after the alive
        # check went out and the second is activated.
        conf = len(self.lines("TXCONF"))
        close = len(self.lines("CLOSE"))
        self.connect("b", TESTER_B)
        self.send("b", ra(0x0001, 0x01))
        [check] = self.recv("a")
        self.assertEqual(check["type"], 7)
        [r] = self.recv("b")
        self.assertEqual(r["code"], 0x10)
        t_check = [int(ms) for c, ms in self.lines("TXCONF", conf) if c == "3"][-1]
        self.assertEqual([t - t_check for t in self.close_of("0", close)], [100 * CYCLE_MS])
        self.assertEqual(self.closed("a")["how"], "reset")
        # Diagnostics on the second: tester 0x0001 is now there.
        self.uds_round("b", 0x0001, 0xFFF1, b"\x3e\x00", b"\x7e\x00")
        self.tester("close", id="b")

    def test_3_diagnostic_messages(self):
        self.activate("a", TESTER_A)
        # TesterPresent: acknowledged with its first byte, then the answer.
        ack = self.uds_round("a", 0x0001, 0xFFF1, b"\x3e\x00", b"\x7e\x00")
        self.assertEqual(ack["previous"], "3e")
        # The request of two data bytes, the acknowledge byte for byte.
        self.send("a", bytes.fromhex("02FD800100000006 0001FFF1 22F1"))
        ack, _ = self.recv("a", 2)
        self.assertEqual(ack["raw"], "02fd800200000006fff1000100" "22")
        # A target not configured for the tester: 0x8003 code 0x03, the
        # connection stays and serves the next request.
        self.send("a", diag(0x0001, 0x0F00, b"\x3e\x00"))
        [nack] = self.recv("a")
        self.assertEqual((nack["type"], nack["code"], nack["previous"]), (0x8003, 0x03, "3e"))
        self.uds_round("a", 0x0001, 0xFFF1, b"\x3e\x00", b"\x7e\x00")
        # A request longer than a segment reaches the diagnostic manager whole.
        rx = len(self.lines("DCMRX"))
        body = bytes([0x3E, 0x00]) + bytes((i * 7) & 0xFF for i in range(2, 2000))
        self.send("a", diag(0x0001, 0xFFF1, body))
        ack, response = self.recv("a", 2)
        self.assertEqual((ack["type"], ack["code"]), (0x8002, 0))
        self.assertEqual(response["uds"], "7f3e13")  # its length is wrong for the service
        self.assertEqual([(r[1], r[2], r[3], r[4]) for r in self.lines("DCMRX", rx)],
                         [("0", "2000", str(body[1410]), str(body[1999]))])
        big = [f for f in self.sent() if not from_ecu(f) and f["tcp.dstport"] == str(DOIP_PORT)
               and f["tcp.len"] and int(f["tcp.len"]) > 500]
        self.assertGreaterEqual(len(big), 2)
        # Tester 0x0002 gets two echo bytes; entity status counts both
        # connections.
        self.activate("b", TESTER_B, 0x0002, 0x02)
        ack = self.uds_round("b", 0x0002, 0xFFF2, b"\x3e\x00", b"\x7e\x00")
        self.assertEqual(ack["previous"], "3e00")
        status = self.tester("udp", src=TESTER_B, dst=self.ecu_ip, hex=msg(payload_type=0x4001).hex())["msgs"]
        self.assertEqual(bytes.fromhex(status[0]["raw"])[8:11], bytes([1, 2, 2]))
        self.tester("close", id="b")
        # Read by tshark: the acknowledges and the UDS inside.
        acks = self.frames(lambda f: f["doip.type"] == "0x8002")
        self.assertTrue(all(f["doip.diag_ack_code"] == "0x00" for f in acks), acks)
        answers = self.frames(lambda f: f["doip.type"] == "0x8001" and from_ecu(f))
        self.assertTrue(all(f["uds.sid"] for f in answers), answers)
        self.assertEqual(self.frames(lambda f: f["doip.type"] == "0x8003")[0]["doip.diag_nack_code"], "0x03")

    def test_4_the_stream_is_read_as_a_stream(self):
        # "a" is activated for 0x0001 (the previous test).
        # Two alive check responses in one segment.
        self.send("a", alive(0x0001) + alive(0x0001))
        self.uds_round("a", 0x0001, 0xFFF1, b"\x3e\x00", b"\x7e\x00")
        # A diagnostic message whose header and data come in separate
        # segments.
        m = diag(0x0001, 0xFFF1, b"\x3e\x00")
        self.send("a", m[:8], m[8:])
        _, response = self.recv("a", 2)
        self.assertEqual(response["uds"], "7e00")
        split = [f for f in self.sent() if not from_ecu(f) and f["tcp.dstport"] == str(DOIP_PORT)
                 and f["tcp.len"] in ("8", "6")]
        self.assertEqual([f["tcp.len"] for f in split][-2:], ["8", "6"])
        # A routing activation request split after 5 bytes, on a new
        # connection.
        self.connect("b", TESTER_B)
        r = ra(0x0002, 0x02)
        self.send("b", r[:5], r[5:])
        [resp] = self.recv("b")
        self.assertEqual(resp["code"], 0x10)
        self.tester("close", id="b")
        # Header negative acknowledges: the NACK is sent; the codes that keep
        # the connection serve the request behind the refused message.
        tp = diag(0x0001, 0xFFF1, b"\x3e\x00")
        cases = (
            ("version 03 FC", bytes.fromhex("03FC000500000007") + bytes(7), 0x00, True),
            ("payload type 0x4001", msg(payload_type=0x4001), 0x01, False),
            ("payload length 4096", bytes.fromhex("02FD800100001000") + bytes(4096), 0x02, False),
            ("diagnostic message of length 4", bytes.fromhex("02FD8001000000040001FFF1"), 0x04, True),
        )
        open_a = True
        for what, bad, code, closes in cases:
            with self.subTest(what):
                if not open_a:
                    self.activate("a", TESTER_A)
                    open_a = True
                self.send("a", bad + tp)
                [nack] = self.recv("a")
                self.assertEqual((nack["type"], nack["nack"]), (0, code))
                if closes:
                    self.assertEqual(self.closed("a")["how"], "reset")
                    open_a = False
                else:
                    ack, response = self.recv("a", 2)
                    self.assertEqual((ack["type"], response["uds"]), (0x8002, "7e00"))
        nacks = self.frames(lambda f: f["doip.type"] == "0x0000")
        self.assertEqual(sorted(int(f["doip.nack_code"], 0) for f in nacks), [0, 1, 2, 4])

    def test_5_inactivity_under_the_directed_clock(self):
        # The previous test ended with its connection closed by the ECU: let
        # the socket connection reopen.
        self.cycles(20)
        # Without routing activation: closed 12000 cycles after it opened.
        mode = len(self.lines("MODE"))
        close = len(self.lines("CLOSE"))
        self.connect("a", TESTER_A)
        t_open = self.online("0", mode)
        self.cycles(11990)
        self.assertEqual(self.close_of("0", close), [])
        self.closed("a")
        self.assertEqual([t - t_open for t in self.close_of("0", close)], [12000 * CYCLE_MS])
        # Activated: 12000 cycles after the ECU's last transmission on it.
        self.clock.ticks(20 * STEP)
        close = len(self.lines("CLOSE"))
        self.activate("a", TESTER_A)
        self.cycles(3000)
        conf = len(self.lines("TXCONF"))
        self.uds_round("a", 0x0001, 0xFFF1, b"\x3e\x00", b"\x7e\x00")
        self.cycles(11000)
        self.assertEqual(self.close_of("0", close), [])
        self.closed("a")
        t_last = [int(ms) for c, ms in self.lines("TXCONF", conf) if c == "3"][-1]
        self.assertEqual([t - t_last for t in self.close_of("0", close)], [12000 * CYCLE_MS])
        self.assertEqual([d for d in self.lines("DET", self.det_before) if d[0] == "173"], [])


if __name__ == "__main__":
    unittest.main()
