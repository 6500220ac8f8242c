"""TCP of the TCP/IP stack in the running process, with Linux's TCP as the
peer, on the veth pair of a test network (vecuclient.netns; run as
root), clock directed.

The peer end carries 160.48.199.100/16 with transmit checksum offload, TSO
and GSO off, so what Linux sends leaves finished and one segment per frame.
At start-up the ECU's local address 3 (160.48.199.30/16, untagged) comes up.
Group 28 of the socket adaptor (port 39000, connection 46, a server that
takes any client) is opened and closed by hand through gdb calls on the
application thread; its upper layer takes every byte and answers nothing, so
Linux sends it nothing. A PDU goes out on it with SoAd_IfTransmit(44, ...).
A Python client in the peer namespace connects and reads; tshark decodes
every frame on the peer end with TCP checksum validation and sequence
analysis on. Loss is made by nftables rules in the peer namespace that drop
the first matching packet. Scapy is the peer where the segments must be
made by hand (RawPeer: a packet socket in the peer namespace, the peer
kernel kept out of its ports by nftables).
"""

import os
import queue
import re
import socket
import subprocess
import threading
import time
import unittest

from vecuclient import netns as vecu_netns
from gdbcall import Gdb
from oracle_eth_veth import memory_reader, start_ecu_on_veth, veth_network
from oracle_tcpip import ECU_MAC, WireCapture, from_ecu
from vecu import wait_until
from scapy.all import IP, TCP, Ether, Raw

PEER_IP = "160.48.199.100"
ADDR3 = "160.48.199.30"
XCP_PORT = 39000
XCP_SOCON = 46
XCP_TX_PDU = 44
BRING_UP_TICKS = 300
STEP = 10
CAPTURE_WAIT = 120.0
PEER_WAIT = 120.0  # s of host time for a peer step (a loaded host)
TCPIP_TCP_RESET, TCPIP_TCP_CLOSED = 1, 2
TCP_LISTEN = 1

# Runs in the peer namespace: connects to DST:PORT (with TCP_MAXSEG when
# given, not 0), prints "connected LOCALPORT", reads N bytes and prints
# "data HEX", then reads on and prints "eof" or "reset"; with a fifth
# argument it resets the connection itself (SO_LINGER 0) and prints "lingered".
PEER_CLIENT = r"""
import socket, struct, sys
dst, port, n, mss = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
if mss:
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_MAXSEG, mss)
s.settimeout(300)
s.connect((dst, port))
print("connected", s.getsockname()[1], flush=True)
got = b""
while len(got) < n:
    chunk = s.recv(n - len(got))
    if not chunk:
        break
    got += chunk
print("data", got.hex(), flush=True)
if len(sys.argv) > 5:
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    s.close()
    print("lingered", flush=True)
    sys.exit(0)
try:
    rest = s.recv(100)
    print("eof" if not rest else "more " + rest.hex(), flush=True)
except ConnectionResetError:
    print("reset", flush=True)
"""


class TcpCapture(WireCapture):
    OPTIONS = WireCapture.OPTIONS + ("-o", "tcp.check_checksum:TRUE", "-o", "tcp.analyze_sequence_numbers:TRUE")
    FIELDS = WireCapture.FIELDS + ("tcp.srcport", "tcp.dstport", "tcp.seq_raw", "tcp.ack_raw", "tcp.len",
                                   "tcp.flags", "tcp.window_size_value", "tcp.options.mss_val",
                                   "tcp.checksum.status", "tcp.analysis.lost_segment",
                                   "tcp.analysis.ack_lost_segment", "tcp.analysis.out_of_order",
                                   "tcp.analysis.retransmission", "tcp.analysis.duplicate_ack")


def flags(f):
    return int(f["tcp.flags"], 16)


def listening(gdb, port, local_addr):
    """Whether an ECU socket listens on port of the local address with a
    channel free."""
    gdb.at_idle()
    try:
        for i in range(100):
            t = f"kvo_EthTcp_DynSockTbl_ast[{i}]"
            if (gdb._value(f"(long){t}.LocalPort_u16") == port and gdb._value(f"(long){t}.State_en") == TCP_LISTEN
                    and gdb._value(f"(long){t}.LocalAddrId_u8") == local_addr
                    and gdb._value(f"(long){t}.RemotePort_u16") == 0
                    and gdb._value(f"(long){t}.RemainChannels_u16") > 0):
                return True
        return False
    finally:
        gdb.resume()


class NftDrop:
    """An nftables table in the peer namespace whose one rule drops exactly
    the first `count` packets that match (the rule's own counter starts at
    0; later matches pass). chain is the chain's type line, as "type filter
    hook input priority 0"; family "ip", or "netdev" for a device's hook."""

    def __init__(self, net, family, chain, match, count=1):
        self.net = net
        self.family = family
        self.table = "vecu_drop"
        rule = f"{match} numgen inc mod 1000000 < {count} counter drop"
        script = (f"table {family} {self.table} {{\n chain c {{\n  {chain}; policy accept;\n"
                  f"  {rule}\n }}\n}}\n")
        r = net.peer_run(["nft", "-f", "-"], input=script, text=True)
        assert r.returncode == 0, r.stderr

    def dropped(self):
        r = self.net.peer_run(["nft", "list", "table", self.family, self.table], text=True)
        assert r.returncode == 0, r.stderr
        return int(re.search(r"counter packets (\d+)", r.stdout).group(1))

    def close(self):
        self.net.peer_run(["nft", "delete", "table", self.family, self.table], text=True)


class Lines:
    """The output lines of a process, read on a thread of their own."""

    def __init__(self, proc):
        self.queue = queue.Queue()
        threading.Thread(target=self._read, args=(proc,), daemon=True).start()

    def _read(self, proc):
        for line in proc.stdout:
            self.queue.put(line.strip())

    def get(self):
        try:
            return self.queue.get_nowait()
        except queue.Empty:
            return None


def watch_intake(gdb):
    """A printf point where the ECU's Ethernet driver stores a received
    frame: its length, the 16-bit words at offsets 34 to 40 (the TCP ports
    of an untagged or a tagged frame) and the 32-bit words at 42 and 46 (the
    acknowledgment number of an untagged or a tagged frame, IPv4 header
    without options)."""
    words = [f"(((unsigned char*)$rdx)[{o}] << 8 | ((unsigned char*)$rdx)[{o + 1}])" for o in (34, 36, 38, 40)]
    longs = [" | ".join(f"((unsigned)((unsigned char*)$rdx)[{o + k}] << {24 - 8 * k})" for k in range(4))
             for o in (42, 46)]
    gdb.dprintf("*'Eth_Bus_Driver::StoreRx'", "STORE %u %u %u %u %u %u %u\n", "(unsigned)$rcx & 0xFFFF",
                *words, *longs)


def intake(gdb, sport, dport):
    """How many frames from sport to dport the ECU's driver has stored."""
    gdb.sync()
    n = 0
    for line in gdb.lines("STORE "):
        w = [int(x) for x in line.split()[2:6]]
        n += (w[0], w[1]) == (sport, dport) or (w[2], w[3]) == (sport, dport)
    return n


def acked(gdb, sport, dport, ack):
    """Whether the ECU's driver has stored a segment from sport to dport
    that acknowledges ack."""
    gdb.sync()
    for line in gdb.lines("STORE "):
        w = [int(x) for x in line.split()[2:8]]
        if ((w[0], w[1]) == (sport, dport) and w[4] == ack) or ((w[2], w[3]) == (sport, dport) and w[5] == ack):
            return True
    return False


def watch_tries(gdb):
    """A printf point where the TCP main function tries to send a segment:
    socket, flags and the 1 ms counter."""
    gdb.dprintf("*'(anonymous namespace)::SendSegment'", "SEG %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                "(unsigned)$rsi & 0xFF", "Os_const_counters[1].dynamic->value")


def runs_of_tries(gdb, sock, since=0):
    """The ECU's tries to send on socket sock from the 1 ms counter value
    since on, as runs: a segment that finds no transmit buffer (no ARP entry
    yet, or the driver's buffers still busy on a loaded host) is tried again
    at each tick until it leaves. [(first, last counter value)] per run."""
    times = sorted({int(t) for s, _, t in gdb.calls("SEG") if s == str(sock) and int(t) >= since})
    runs = []
    for t in times:
        if runs and t - runs[-1][1] <= 10:
            runs[-1][1] = t
        else:
            runs.append([t, t])
    return [tuple(r) for r in runs]


def now(gdb):
    """The ECU's 1 ms counter."""
    gdb.at_idle()
    try:
        return gdb._value("(long)Os_const_counters[1].dynamic->value")
    finally:
        gdb.resume()


class RawPeer:
    """Scapy as a TCP peer on the peer end: frames through a packet socket
    opened in the peer namespace. The peer kernel must be kept out of these
    connections (an nftables rule dropping what the ECU sends to their
    ports), or it would reset them."""

    def __init__(self, net, gdb):
        self.gdb = gdb
        home = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
        try:
            vecu_netns._setns(f"/run/netns/{net.peer_ns}")
            self.sock = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x0003))
            self.sock.bind((net.peer_if, 0))
        finally:
            vecu_netns._setns(f"/proc/self/fd/{home}")
            os.close(home)
        self.sock.setblocking(False)
        self.mac = net.peer_mac()
        self.got = []

    def close(self):
        self.sock.close()

    def send(self, segment):
        """segment: an IP()/TCP() of scapy's, sent to the ECU's MAC; returns
        once the ECU's driver has stored it (watch_intake), so that the
        directed clock goes on only with the frame inside: its receive main
        function takes it at the next tick."""
        t = segment[TCP]
        before = intake(self.gdb, t.sport, t.dport)
        self.sock.send(bytes(Ether(src=self.mac, dst=ECU_MAC) / segment))
        deadline = time.monotonic() + PEER_WAIT
        while intake(self.gdb, t.sport, t.dport) == before:
            if time.monotonic() > deadline:
                raise AssertionError("the ECU did not take the frame in")
            time.sleep(0.005)

    def received(self):
        """Every TCP segment from the ECU so far (scapy TCP layers)."""
        while True:
            try:
                frame, addr = self.sock.recvfrom(65536)
            except BlockingIOError:
                return self.got
            if addr[2] == socket.PACKET_OUTGOING:
                continue
            e = Ether(frame)
            if e.src == ECU_MAC and TCP in e:
                self.got.append(e[TCP])


class TcpWithLinuxTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls, peer_ip=f"{PEER_IP}/16", offloads_off=("tx", "tso", "gso"))
        start_ecu_on_veth(cls)
        cls.gdb.dprintf("*SoAd_TcpIpEvent", "EVENT %u %u\n", "(unsigned)$rdi & 0xFFFF", "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*SoAd_TcpAccepted", "ACCEPTED %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFFFF")
        watch_tries(cls.gdb)
        watch_intake(cls.gdb)
        # Linux's own clients must not take scapy's ports (41000 to 41999,
        # where the peer kernel drops what the ECU sends).
        vecu_netns._sysctl(cls.net.peer_ns, "net.ipv4.ip_local_reserved_ports", "41000-41999")
        cls.cap = TcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def client(self, n, mss=0, linger=False):
        p = self.net.peer(["/usr/bin/python3", "-c", PEER_CLIENT, ADDR3, str(XCP_PORT), str(n), str(mss)]
                          + (["linger"] if linger else []),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(p.kill)
        return p, Lines(p)

    def raw(self, prefix):
        """Every dprintf line with prefix so far, as tuples of its fields
        (unlike Gdb.calls, equal lines of separate calls all count)."""
        self.gdb.settle()
        return [tuple(line.split()[1:]) for line in self.gdb.lines(prefix + " ")]

    def until(self, lines, prefix):
        """Ticks the ECU on until the client prints a line starting with
        prefix: that line."""
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            line = lines.get()
            while line is not None:
                if line.startswith(prefix):
                    return line
                if line.split(" ")[0] not in ("connected", "data", "lingered"):
                    time.sleep(0.5)
                    rest = []
                    while (more := lines.get()) is not None:
                        rest.append(more)
                    self.fail("client: " + "\n".join([line] + rest))
                line = lines.get()
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.fail(f"client printed no {prefix!r}")

    def until_acknowledged(self, sock, port, n):
        """Ticks one TCP tick at a time until the ECU has sent the n bytes of
        socket sock to the client's port, then waits until its driver has
        stored Linux's acknowledgment of them before the clock goes on: Linux
        acknowledges in host time (a delayed ACK after 40 ms), and ticking on
        meanwhile would let the ECU's timer resend what Linux already has."""
        def field(name):
            return self.gdb._value(f"(long)kvo_EthTcp_DynSockTbl_ast[{sock}].{name}") & 0xFFFFFFFF

        self.gdb.at_idle()
        try:
            end = (field("IniSndSeqNum_u32") + 1 + n) & 0xFFFFFFFF
        finally:
            self.gdb.resume()
        deadline = time.monotonic() + PEER_WAIT
        while not acked(self.gdb, port, XCP_PORT, end):
            self.gdb.at_idle()
            try:
                sent = (field("SndSeqNum_u32") - end) & 0xFFFFFFFF == 0
            finally:
                self.gdb.resume()
            if not sent:
                self.clock.ticks(STEP)
            elif time.monotonic() > deadline:
                self.fail("Linux did not acknowledge the data")
            else:
                time.sleep(0.005)

    def code_bytes(self, n):
        """(address, bytes) of n bytes of the ECU's own code: a PDU longer than
        a gdb call's data, varied and readable."""
        self.gdb.at_idle()
        try:
            addr = self.gdb._value("(long)&kvo_EthTcp_MainFunction")
            answer = self.gdb.mi(f"-data-read-memory-bytes {addr:#x} {n}")
        finally:
            self.gdb.resume()
        return addr, bytes.fromhex(re.search(r'contents="([0-9a-f]*)"', answer).group(1))

    def transmit(self, addr, n):
        """SoAd_IfTransmit(44, {addr, n}) until taken."""
        pdu = addr.to_bytes(8, "little") + n.to_bytes(2, "little") + bytes(6)
        result = 1
        for _ in range(300):
            result = self.gdb.call("SoAd_IfTransmit", XCP_TX_PDU, None, data=pdu) & 0xFF
            if result == 0:
                return
            self.clock.ticks(STEP)
        self.fail("SoAd_IfTransmit refused the PDU")

    def ecu_segments(self, port, count):
        """The ECU's data segments to the client's port, once count are seen."""
        return self.cap.wait(lambda f: from_ecu(f) and f["tcp.dstport"] == str(port) and int(f["tcp.len"] or 0) > 0,
                             count=count, timeout=CAPTURE_WAIT)

    def conversation(self, port):
        return [f for f in self.cap.sync() if port in (f["tcp.srcport"], f["tcp.dstport"])]

    def check_clean(self, frames):
        """Checksums right, nothing malformed, no segment lost, no ACK of
        unseen data, nothing out of order (the ECU's designed resend of what
        a partial acknowledgment left is allowed)."""
        self.assertTrue(frames)
        for f in frames:
            self.assertEqual((f["tcp.checksum.status"], f["_ws.malformed"]), ("1", ""), f)
            for flag in ("tcp.analysis.lost_segment", "tcp.analysis.ack_lost_segment", "tcp.analysis.out_of_order"):
                self.assertEqual(f[flag], "", (flag, f))

    def serve_once(self, n, mss, close, sent=None):
        """One client on group 28: accepted, n bytes sent to it by the ECU
        (sent(port) called right after the PDU was taken), the connection
        closed as close says ("graceful" or "abort" by the ECU, "peer reset"
        by the client): the client's port, its last line and the events
        raised meanwhile for the connection's socket."""
        self.assertEqual(self.gdb.call("SoAd_OpenSoCon", XCP_SOCON) & 0xFF, 0)
        for _ in range(300):
            if listening(self.gdb, XCP_PORT, 3):
                break
            self.clock.ticks(STEP)
        self.assertTrue(listening(self.gdb, XCP_PORT, 3), "group 28 does not listen")
        accepted = len(self.raw("ACCEPTED"))
        proc, lines = self.client(n, mss, linger=close == "peer reset")
        port = int(self.until(lines, "connected").split()[1])
        # Linux's ACK comes in through the driver's worker, in host time.
        wait_until(lambda: len(self.raw("ACCEPTED")) > accepted, "the connection was not accepted",
                   step=lambda: self.clock.ticks(STEP))
        child = self.raw("ACCEPTED")[-1][1]
        addr, payload = self.code_bytes(n)
        events = len(self.raw("EVENT"))
        self.transmit(addr, n)
        if sent:
            sent(port)
        self.until_acknowledged(child, port, n)
        data = self.until(lines, "data").split()
        self.assertEqual(bytes.fromhex(data[1] if len(data) > 1 else ""), payload)
        if close == "peer reset":
            last = self.until(lines, "lingered")
        else:
            self.assertEqual(self.gdb.call("SoAd_CloseSoCon", XCP_SOCON, 1 if close == "abort" else 0) & 0xFF, 0)
            last = self.until(lines, "eof" if close == "graceful" else "reset")
        if close == "graceful":
            for _ in range(100):
                self.clock.ticks(STEP)
                if len(self.raw("EVENT")) > events:
                    break
        else:
            # The reset's event (a peer's reset comes in through the driver's
            # worker, in host time).
            wait_until(lambda: len(self.raw("EVENT")) > events, "the connection's end raised no event",
                       step=lambda: self.clock.ticks(STEP))
        mine = [int(e) for s, e in self.raw("EVENT")[events:] if s == child]
        # gdb may print a call twice when a signal interrupts it: one event.
        return port, last, [e for i, e in enumerate(mine) if i == 0 or mine[i - 1] != e]

    def test_0_a_reset_from_linux_frees_the_socket_with_tcp_reset(self):
        port, last, events = self.serve_once(100, 0, "peer reset")
        self.assertEqual(events, [TCPIP_TCP_RESET])
        rst = self.cap.wait(lambda f: not from_ecu(f) and f["tcp.srcport"] == str(port)
                            and int(f["tcp.flags"], 16) & 0x04, timeout=CAPTURE_WAIT)
        self.assertEqual(len(rst), 1)
        self.clock.ticks(5 * STEP)
        frames = self.conversation(str(port))
        self.assertFalse(any(from_ecu(f) and int(f["tcp.flags"], 16) & 0x04 for f in frames), "no reply to a reset")

    def test_2_group_28_sends_a_pdu_in_segments_of_1410_and_closes_with_end_of_file(self):
        port, last, _ = self.serve_once(1450, 0, "graceful")
        self.assertEqual(last, "eof")
        segs = self.ecu_segments(port, 2)
        self.assertEqual([int(f["tcp.len"]) for f in segs], [1410, 40])
        self.assertEqual([int(f["tcp.flags"], 16) & 0x08 for f in segs], [0, 0x08])
        frames = self.conversation(str(port))
        synack = [f for f in frames if from_ecu(f) and int(f["tcp.flags"], 16) & 0x12 == 0x12]
        self.assertEqual(len({f["tcp.seq_raw"] for f in synack}), 1, frames)
        self.assertEqual((synack[0]["tcp.options.mss_val"], synack[0]["tcp.window_size_value"]), ("1410", "1450"))
        self.assertTrue(any(from_ecu(f) and int(f["tcp.flags"], 16) & 0x01 for f in frames), "the ECU's FIN")
        self.check_clean(frames)

    def test_1_a_client_with_mss_536_gets_segments_of_536_and_a_reset_at_abort(self):
        port, last, events = self.serve_once(1450, 536, "abort")
        self.assertEqual(events, [TCPIP_TCP_RESET])
        self.assertEqual(last, "reset")
        segs = self.ecu_segments(port, 3)
        self.assertEqual([int(f["tcp.len"]) for f in segs], [536, 536, 378])
        self.assertEqual([int(f["tcp.flags"], 16) & 0x08 for f in segs], [0, 0, 0x08])
        frames = self.conversation(str(port))
        self.assertTrue(any(from_ecu(f) and int(f["tcp.flags"], 16) & 0x04 for f in frames), "the ECU's reset")
        self.check_clean(frames)

    def open_group_28(self):
        self.assertEqual(self.gdb.call("SoAd_OpenSoCon", XCP_SOCON) & 0xFF, 0)
        for _ in range(300):
            if listening(self.gdb, XCP_PORT, 3):
                return
            self.clock.ticks(STEP)
        self.fail("group 28 does not listen")

    def scapy(self):
        """Scapy's peer; the peer kernel drops what the ECU sends to ports
        41000 to 41999."""
        if not hasattr(type(self), "peer"):
            r = self.net.peer_run(["nft", "-f", "-"], text=True, input=(
                "table ip vecu_scapy {\n chain c {\n  type filter hook input priority 0; policy accept;\n"
                f"  ip saddr {ADDR3} tcp dport 41000-41999 drop\n }}\n}}\n"))
            self.assertEqual(r.returncode, 0, r.stderr)
            type(self).peer = RawPeer(self.net, self.gdb)
            self.addClassCleanup(type(self).peer.close)
        return self.peer

    def replies(self, pred, count=1, steps=300):
        """Ticks until the ECU has sent count segments that satisfy pred: them.
        After steps TCP ticks the clock stands and the frames are waited for
        (host time, a guard): on a loaded host they may still be on their
        way from the ECU's driver."""
        for _ in range(steps):
            got = [t for t in self.peer.received() if pred(t)]
            if len(got) >= count:
                return got
            self.clock.ticks(STEP)
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            got = [t for t in self.peer.received() if pred(t)]
            if len(got) >= count:
                return got
            time.sleep(0.01)
        self.fail(f"{count} segments did not come")

    def to(self, port):
        return lambda t: t.dport == port

    def test_1_c_malformed_segments_are_dropped_silently_a_closed_port_resets(self):
        self.open_group_28()
        peer = self.scapy()
        ip = IP(src=PEER_IP, dst=ADDR3)
        bad = {
            41001: TCP(sport=41001, dport=XCP_PORT, flags="S", seq=1000, dataofs=4),  # below the header
            41002: TCP(sport=41002, dport=XCP_PORT, flags="S", seq=1000, dataofs=15),  # beyond the segment
            41003: TCP(sport=41003, dport=XCP_PORT, flags="S", seq=1000, chksum=0x1234),
        }
        for seg in bad.values():
            peer.send(ip / seg)
        # Then a SYN to a port without listener and a good SYN: once both are
        # answered, the malformed ones (taken before them) were dropped.
        peer.send(ip / TCP(sport=41005, dport=XCP_PORT + 1, flags="S", seq=0xFFFFFFFF))
        peer.send(ip / TCP(sport=41004, dport=XCP_PORT, flags="S", seq=5000, window=8192))
        synack = self.replies(self.to(41004))[0]
        rst = self.replies(self.to(41005))[0]
        self.assertEqual((str(synack.flags), synack.ack), ("SA", 5001))
        self.assertEqual((str(rst.flags), rst.seq, rst.ack), ("RA", 0, 0))  # SEG.SEQ+1 across the wrap
        self.assertEqual([t for t in peer.received() if t.dport in bad], [])
        # A reset in SYN_RCVD: the child goes silently and gives its channel back.
        accepted = len(self.raw("ACCEPTED"))
        peer.send(ip / TCP(sport=41004, dport=XCP_PORT, flags="R", seq=5001))
        for _ in range(20):
            self.clock.ticks(STEP)
        self.assertEqual(len(self.raw("ACCEPTED")), accepted)
        self.assertEqual(len([t for t in peer.received() if t.dport == 41004]), 1, "no reply to a reset")
        self.assertTrue(listening(self.gdb, XCP_PORT, 3))
        frames = [f for f in self.cap.sync() if from_ecu(f) and f["tcp.dstport"] in ("41004", "41005")]
        self.assertEqual(len(frames), 2)
        for f in frames:
            self.assertEqual((f["tcp.checksum.status"], f["_ws.malformed"]), ("1", ""), f)

    def test_1_d_an_mss_option_of_length_3_leaves_536_and_bad_numbers_get_an_ack(self):
        self.open_group_28()
        peer = self.scapy()
        ip = IP(src=PEER_IP, dst=ADDR3)
        port, isn = 41010, 70000
        accepted = len(self.raw("ACCEPTED"))
        # MSS option of length 3, then end of options: no MSS taken.
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="S", seq=isn, window=8192, dataofs=6)
                  / Raw(b"\x02\x03\x05\x00"))
        synack = self.replies(self.to(port))[0]
        self.assertEqual((str(synack.flags), synack.ack, dict(synack.options).get("MSS")), ("SA", isn + 1, 1410))
        una = synack.seq + 1
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=isn + 1, ack=una, window=8192))
        for _ in range(100):
            if len(self.raw("ACCEPTED")) > accepted:
                break
            self.clock.ticks(STEP)
        self.assertGreater(len(self.raw("ACCEPTED")), accepted)
        # Outside the window, and acknowledging what was never sent: an ACK
        # of where the ECU stands, the segment dropped.
        for seg in (TCP(seq=isn + 1 + 100000, ack=una), TCP(seq=isn + 1, ack=una + 5000)):
            before = len([t for t in peer.received() if t.dport == port])
            seg.sport, seg.dport, seg.flags, seg.window = port, XCP_PORT, "A", 8192
            peer.send(ip / seg)
            ack = self.replies(self.to(port), count=before + 1)[-1]
            self.assertEqual((str(ack.flags), ack.seq, ack.ack, len(ack.payload)), ("A", una, isn + 1, 0))
        addr, payload = self.code_bytes(1450)
        self.transmit(addr, 1450)
        data = [t for t in self.replies(lambda t: t.dport == port and len(t.payload), count=3)]
        self.assertEqual([len(t.payload) for t in data], [536, 536, 378])
        self.assertEqual([t.seq for t in data], [una, una + 536, una + 1072])
        self.assertEqual(b"".join(bytes(t.payload) for t in data), payload)
        self.assertEqual(["P" in str(t.flags) for t in data], [False, False, True])
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=isn + 1, ack=una + 1450, window=8192))
        self.clock.ticks(2 * STEP)
        self.assertEqual(self.gdb.call("SoAd_CloseSoCon", XCP_SOCON, 1) & 0xFF, 0)
        rst = self.replies(lambda t: t.dport == port and "R" in str(t.flags))[0]
        self.assertEqual(rst.seq, una + 1450)
        frames = [f for f in self.cap.sync() if from_ecu(f) and f["tcp.dstport"] == str(port)]
        for f in frames:
            self.assertEqual((f["tcp.checksum.status"], f["_ws.malformed"]), ("1", ""), f)

    def scapy_connect(self, port, isn):
        """A connection from scapy's port to group 28, accepted: the ECU's
        next sequence number."""
        ip = IP(src=PEER_IP, dst=ADDR3)
        accepted = len(self.raw("ACCEPTED"))
        self.peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="S", seq=isn, window=8192))
        una = self.replies(self.to(port))[0].seq + 1
        self.peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=isn + 1, ack=una, window=8192))
        for _ in range(100):
            if len(self.raw("ACCEPTED")) > accepted:
                return una
            self.clock.ticks(STEP)
        self.fail("not accepted")

    def entry_state(self, port):
        """The connection state of the ECU's entry for scapy's port (CLOSED
        when there is none)."""
        self.gdb.at_idle()
        try:
            for i in range(100):
                t = f"kvo_EthTcp_DynSockTbl_ast[{i}]"
                if self.gdb._value(f"(long){t}.RemotePort_u16") == port:
                    return self.gdb._value(f"(long){t}.State_en")
            return 0
        finally:
            self.gdb.resume()

    def entries(self, port):
        """For failure messages: (index, socket state, connection state,
        previous state) of every ECU entry that holds scapy's port, and the
        last events raised."""
        self.gdb.at_idle()
        try:
            rows = []
            for i in range(100):
                t = f"kvo_EthTcp_DynSockTbl_ast[{i}]"
                if self.gdb._value(f"(long){t}.RemotePort_u16") == port:
                    rows.append((i, *(self.gdb._value(f"(long){t}.{k}")
                                      for k in ("SockState_en", "State_en", "PrevState_en"))))
        finally:
            self.gdb.resume()
        return rows, self.raw("EVENT")[-4:]

    def test_1_e_fin_wait_2_ends_with_a_reset_after_300_ticks_time_wait_silently_after_24000(self):
        self.open_group_28()
        peer = self.scapy()
        ip = IP(src=PEER_IP, dst=ADDR3)
        for port, peer_closes in ((41020, False), (41021, True)):
            una = self.scapy_connect(port, 9000)
            self.assertEqual(self.gdb.call("SoAd_CloseSoCon", XCP_SOCON, 0) & 0xFF, 0)
            fin = self.replies(lambda t, p=port: t.dport == p and "F" in str(t.flags))[0]
            self.assertEqual(fin.seq, una)
            # The FIN acknowledged (with scapy's own FIN for TIME_WAIT); the
            # ECU takes it in its next main function: tick 0.
            peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="FA" if peer_closes else "A", seq=9001,
                               ack=una + 1, window=8192))
            seen = len([t for t in peer.received() if t.dport == port])
            if not peer_closes:
                taken = now(self.gdb)  # the ACK waits for the next main function
                rst = self.replies(lambda t, p=port: t.dport == p, count=seen + 1, steps=400)[-1]
                self.assertEqual((str(rst.flags), rst.seq, rst.ack), ("RA", una + 1, 9001))
                child = self.raw("ACCEPTED")[-1][1]
                first = runs_of_tries(self.gdb, child, taken)[0][0]
                # 300 timer ticks, the one of the main function that took the ACK counted.
                self.assertIn(first - taken, range(299 * STEP + 1, 300 * STEP + 1))
                self.assertEqual(self.entry_state(port), 0)
            else:
                # TIME_WAIT's time counts from the main function that took the
                # FIN: found by the entry's state, not by when the ECU's ACK
                # reached scapy (in host time; the clock stands meanwhile).
                for _ in range(300):
                    if self.entry_state(port) == 10:
                        break
                    self.clock.ticks(STEP)
                self.assertEqual(self.entry_state(port), 10, self.entries(port))  # TIME_WAIT
                last = self.replies(lambda t, p=port: t.dport == p, count=seen + 1, steps=0)[-1]
                self.assertEqual((str(last.flags), last.ack), ("A", 9002))
                for _ in range(23990 // 1000):  # (the clock takes at most 65535 ms a call)
                    self.clock.ticks(1000 * STEP)
                self.clock.ticks(990 * STEP)
                self.assertEqual(self.entry_state(port), 10, self.entries(port))
                self.clock.ticks(20 * STEP)
                self.assertEqual(self.entry_state(port), 0)
                self.assertEqual(len([t for t in peer.received() if t.dport == port]), seen + 1, "silently")
            self.open_group_28()

    def test_1_f_a_zero_window_holds_data_back_and_is_probed_with_one_byte(self):
        self.open_group_28()
        peer = self.scapy()
        ip = IP(src=PEER_IP, dst=ADDR3)
        port, isn = 41030, 123456
        accepted = len(self.raw("ACCEPTED"))
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="S", seq=isn, window=8192))
        una = self.replies(self.to(port))[0].seq + 1
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=isn + 1, ack=una, window=0))
        for _ in range(100):
            if len(self.raw("ACCEPTED")) > accepted:
                break
            self.clock.ticks(STEP)
        self.assertGreater(len(self.raw("ACCEPTED")), accepted)
        addr, payload = self.code_bytes(50)
        self.transmit(addr, 50)
        queued = now(self.gdb)

        def data():
            return [t for t in peer.received() if t.dport == port and len(t.payload)]

        self.clock.ticks(95 * STEP)
        self.assertEqual(data(), [], "nothing into a zero window")
        self.replies(lambda t: t.dport == port and len(t.payload))
        # One byte, the first, in the 100th main function after the request.
        child = self.raw("ACCEPTED")[-1][1]
        first = runs_of_tries(self.gdb, child, queued)[0][0]
        self.assertIn(first - queued, range(99 * STEP + 1, 100 * STEP + 1))
        probe = data()
        self.assertEqual([(t.seq, bytes(t.payload)) for t in probe], [(una, payload[:1])])
        # The window opens with the probe's acknowledgment: the rest follows.
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=isn + 1, ack=una + 1, window=8192))
        rest = self.replies(lambda t: t.dport == port and len(t.payload), count=2)[1]
        self.assertEqual((rest.seq, bytes(rest.payload)), (una + 1, payload[1:]))
        self.assertEqual(self.gdb.call("SoAd_CloseSoCon", XCP_SOCON, 1) & 0xFF, 0)
        self.replies(lambda t: t.dport == port and "R" in str(t.flags))

    def test_1_g_after_a_partial_acknowledgment_the_rest_is_sent_again_at_once(self):
        self.open_group_28()
        peer = self.scapy()
        ip = IP(src=PEER_IP, dst=ADDR3)
        port = 41040
        una = self.scapy_connect(port, 777)
        addr, payload = self.code_bytes(1450)
        self.transmit(addr, 1450)
        # (no MSS option from scapy: segments of 536)
        first = self.replies(lambda t: t.dport == port and len(t.payload), count=3)
        self.assertEqual([(t.seq - una, len(t.payload)) for t in first], [(0, 536), (536, 536), (1072, 378)])
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=778, ack=una + 536, window=8192))
        taken = now(self.gdb)
        again = self.replies(lambda t: t.dport == port and len(t.payload), count=5)[3:]
        self.assertEqual([(t.seq - una, bytes(t.payload)) for t in again],
                         [(536, payload[536:1072]), (1072, payload[1072:])])
        # In the main function that took the acknowledgment or the next, far
        # before any timeout.
        child = self.raw("ACCEPTED")[-1][1]
        resend = runs_of_tries(self.gdb, child, taken + 1)[0][0]
        self.assertLessEqual(resend - taken, 2 * STEP)
        peer.send(ip / TCP(sport=port, dport=XCP_PORT, flags="A", seq=778, ack=una + 1450, window=8192))
        self.assertEqual(self.gdb.call("SoAd_CloseSoCon", XCP_SOCON, 1) & 0xFF, 0)
        self.replies(lambda t: t.dport == port and "R" in str(t.flags))

    def test_1_b_a_lost_ecu_segment_is_resent_after_the_rto_and_delivered_once(self):
        drop = NftDrop(self.net, "ip", "type filter hook input priority 0",
                       f"ip saddr {ADDR3} tcp sport {XCP_PORT} ip length > 100")
        self.addCleanup(drop.close)
        since = []

        def sent(port):
            # One TCP tick at a time until the ECU's own tries show the resend
            # (the capture lags in host time; the RTO doubles after it).
            since.append(now(self.gdb))
            child = self.raw("ACCEPTED")[-1][1]
            for _ in range(1000):
                if len(runs_of_tries(self.gdb, child, since[0])) >= 2:
                    return
                self.clock.ticks(STEP)
            self.fail("the data was not resent")

        port, last, _ = self.serve_once(1450, 0, "abort", sent)
        self.assertEqual(last, "reset")  # the data came whole (checked) and once: nothing more before the reset
        self.assertEqual(drop.dropped(), 1)
        # The RTO: its lower bound of 100 ticks (the handshake's round trip is
        # below one tick), from the data's send to the first try of its resend.
        child = self.raw("ACCEPTED")[-1][1]
        runs = runs_of_tries(self.gdb, child, since[0])
        # (the timer runs from the data's first send, within the first run)
        self.assertIn(runs[1][0] - 100 * STEP, range(runs[0][0], runs[0][1] + 1), runs)
        frames = self.conversation(str(port))
        data = [(int(f["tcp.seq_raw"]), int(f["tcp.len"])) for f in frames if from_ecu(f) and int(f["tcp.len"] or 0)]
        # Sent, then resent once from the first unacknowledged byte on.
        self.assertEqual(data, [(data[0][0], 1410), (data[0][0] + 1410, 40)] * 2)
        for f in frames:
            self.assertEqual((f["tcp.checksum.status"], f["_ws.malformed"]), ("1", ""), f)


if __name__ == "__main__":
    unittest.main()
