"""TCP on VLAN 82 (network 0, local address 0 = 160.48.199.30/25) in the
running process, with Linux's TCP as the peer on the VLAN 82 TAP of a test
network (vecuclient.netns; run as root), clock directed.

The peer's VLAN 82 is a TAP joined to the peer end by the network helper's
relay (the kernel has no 802.1Q); it carries 160.48.199.16/25, the untagged
end no address. Network 0 is not asked for at start-up: the test allows
communication on its channel (10) and asks full communication for user 16,
as the mode manager's rule would. Transmit checksum offload, TSO and GSO are
off on both peer ends, so Linux's segments leave finished, one per frame.

Group 5 (connection 10) is a client that connects from port 6857 to
160.48.199.16:6857 by itself once the address is there; group 6
(connection 11) is a server on 6858 with one channel that takes a client
from 160.48.199.16:6858 and hands what it receives to
PduR_SoAdIfRxIndication(30). tshark decodes every frame on the tagged end.
"""

import random
import subprocess
import time
import unittest

from vecuclient import netns as vecu_netns
from vecu import wait_until
from oracle_eth_veth import memory_reader, start_ecu_on_veth, veth_network, wait_sent
from oracle_tcp import (PEER_WAIT, STEP, Lines, NftDrop, RawPeer, TcpCapture, flags, listening,
                        watch_intake)
from oracle_tcpip import from_ecu
from scapy.all import IP, TCP, Dot1Q, Raw

VLAN = 82
PEER = "160.48.199.16"
ADDR0 = "160.48.199.30"
GROUP5_PORT, GROUP6_PORT = 6857, 6858
GROUP6_ROUTER_ID = 30
CHANNEL, USER = 10, 16  # the communication manager's channel and user of network 0
COMM_FULL = 2
TCPIP_TCP_FIN_RECEIVED = 3
WINDOW = 1450
BRING_UP_TICKS = 300

# Runs in the peer namespace of VLAN 82.
#   server SRC PORT                 listens, prints "listening", then
#                                   "accepted PEERPORT" and holds the connection
#   send SRC SPORT DST DPORT N SEED connects, prints "connected", waits for a
#                                   line on stdin, sends N bytes (SEED's random
#                                   bytes), prints "sent", half-closes and
#                                   prints "eof" at the ECU's FIN
#   refused SRC SPORT DST DPORT     prints "refused" or "connected"
PEER_SCRIPT = r"""
import random, socket, sys
mode = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.settimeout(600)
s.bind((sys.argv[2], int(sys.argv[3])))
if mode == "server":
    s.listen(1)
    print("listening", flush=True)
    c, addr = s.accept()
    print("accepted", addr[1], flush=True)
    c.recv(1)
elif mode == "send":
    s.connect((sys.argv[4], int(sys.argv[5])))
    print("connected", s.getsockname()[1], flush=True)
    sys.stdin.readline()
    s.sendall(random.Random(int(sys.argv[7])).randbytes(int(sys.argv[6])))
    print("sent", flush=True)
    s.shutdown(socket.SHUT_WR)
    print("eof" if s.recv(100) == b"" else "more", flush=True)
else:
    try:
        s.connect((sys.argv[4], int(sys.argv[5])))
        print("connected", flush=True)
    except ConnectionRefusedError:
        print("refused", flush=True)
"""


class TcpOnVlan82Test(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls)
        cls.tap = cls.net.add_vlan(VLAN, ip=f"{PEER}/25")
        for dev in (cls.net.peer_if, cls.tap):
            r = cls.net.peer_run(["ethtool", "-K", dev, "tx", "off", "tso", "off", "gso", "off"], text=True)
            assert r.returncode == 0, r.stderr
        # Linux keeps no TIME_WAIT here: each client of group 6 binds the
        # same address and port (the connection's remote filter).
        vecu_netns._sysctl(cls.net.peer_ns, "net.ipv4.tcp_max_tw_buckets", "0")
        start_ecu_on_veth(cls)
        w = "(unsigned)$%s & 0xFFFF"
        first = " | ".join(f"((unsigned)(*(unsigned char**)$rsi)[{i}] << {24 - 8 * i})" for i in range(4))
        cls.gdb.dprintf("*PduR_SoAdIfRxIndication", "ROUTER %u %u %u %u\n", w % "rdi",
                        "*(unsigned short*)((char*)$rsi+8)", first,
                        "((unsigned)(*(unsigned char**)$rsi)[*(unsigned short*)((char*)$rsi+8) - 1])")
        cls.gdb.dprintf("*SoAd_TcpIpEvent", "EVENT %u %u\n", w % "rdi", "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*SoAd_TcpConnected", "CONNECTED %u\n", w % "rdi")
        cls.cap = TcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.clock.ticks(BRING_UP_TICKS)
        # Group 5's peer listens before the network comes up.
        cls.server = cls.peer_proc("server", PEER, GROUP5_PORT)
        cls.addClassCleanup(cls.server[0].kill)
        cls.wait_line(cls.server[1], "listening")
        cls.gdb.call("ComM_CommunicationAllowed", CHANNEL, 1)
        assert cls.gdb.call("ComM_RequestComMode", USER, COMM_FULL) & 0xFF == 0
        for _ in range(300):
            if cls.address0() == ADDR0:
                break
            cls.clock.ticks(STEP)
        assert cls.address0() == ADDR0, "local address 0 was not assigned"

    @classmethod
    def address0(cls):
        r, out = cls.gdb.call_out("TcpIp_GetIpAddr", 0, lambda s: s, lambda s: s + 12, lambda s: s + 16,
                                  data=bytes(32))
        assert r & 0xFF == 0
        return ".".join(str(x) for x in out[4:8][::-1])

    @classmethod
    def peer_proc(cls, *args, stdin=None):
        p = cls.net.peer(["/usr/bin/python3", "-c", PEER_SCRIPT] + [str(a) for a in args], stdin=stdin,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return p, Lines(p)

    def peer(self, *args, stdin=None):
        p, lines = self.peer_proc(*args, stdin=stdin)
        self.addCleanup(p.kill)
        return p, lines

    @classmethod
    def wait_line(cls, lines, prefix):
        """Ticks the ECU on until the peer prints a line starting with prefix:
        that line (any other line than the expected steps fails)."""
        deadline = time.monotonic() + PEER_WAIT
        while time.monotonic() < deadline:
            line = lines.get()
            while line is not None:
                if line.startswith(prefix):
                    return line
                if line.split(" ")[0] not in ("listening", "connected", "sent", "accepted"):
                    time.sleep(0.5)
                    rest = []
                    while (more := lines.get()) is not None:
                        rest.append(more)
                    raise AssertionError("peer: " + "\n".join([line] + rest))
                line = lines.get()
            cls.clock.ticks(STEP)
            time.sleep(0.002)
        raise AssertionError(f"peer printed no {prefix!r}")

    def raw(self, prefix):
        self.gdb.settle()
        return [tuple(line.split()[1:]) for line in self.gdb.lines(prefix + " ")]

    def listening(self, port):
        return listening(self.gdb, port, 0)

    def tick_until(self, cond, what, steps=300):
        for _ in range(steps):
            if cond():
                return
            self.clock.ticks(STEP)
        self.fail(what)

    def conversation(self, port, server, since=0):
        """The frames between the two ports, from the since-th frame on."""
        ends = {(str(port), str(server)), (str(server), str(port))}
        return [f for f in self.cap.sync()[since:] if (f["tcp.srcport"], f["tcp.dstport"]) in ends]

    @staticmethod
    def brief(frames):
        """One line per segment, for failure messages."""
        return "\n".join(
            f"{'E' if from_ecu(f) else 'L'} {f['tcp.srcport']}>{f['tcp.dstport']} {f['tcp.flags']} "
            f"seq={f['tcp.seq_raw']} ack={f['tcp.ack_raw']} len={f['tcp.len']} win={f['tcp.window_size_value']}"
            f"{' RTX' if f['tcp.analysis.retransmission'] else ''}{' DUP' if f['tcp.analysis.duplicate_ack'] else ''}"
            for f in frames if f["tcp.srcport"])

    def check_clean(self, frames, lossless=True):
        self.assertTrue(frames)
        for f in frames:
            self.assertEqual((f["vlan.id"], f["tcp.checksum.status"], f["_ws.malformed"]), (str(VLAN), "1", ""), f)
            if lossless:
                for flag in ("tcp.analysis.lost_segment", "tcp.analysis.ack_lost_segment",
                             "tcp.analysis.out_of_order"):
                    self.assertEqual(f[flag], "", (flag, f))

    def test_1_group_5_connects_from_6857(self):
        self.wait_line(self.server[1], "accepted")
        # (the callback names the TCP socket)
        self.tick_until(lambda: len(self.raw("CONNECTED")) == 1, "group 5 not connected")
        frames = self.conversation(GROUP5_PORT, GROUP5_PORT)
        syn = [f for f in frames if from_ecu(f) and flags(f) & 0x12 == 0x02]
        # One SYN (resent alike if Linux's answer came late in ECU time).
        self.assertEqual(len({f["tcp.seq_raw"] for f in syn}), 1, frames)
        self.assertEqual((syn[0]["ip.src"], syn[0]["tcp.srcport"], syn[0]["ip.dst"], syn[0]["tcp.dstport"]),
                         (ADDR0, str(GROUP5_PORT), PEER, str(GROUP5_PORT)))
        self.assertEqual((syn[0]["tcp.options.mss_val"], syn[0]["tcp.window_size_value"]), ("1410", str(WINDOW)))
        self.check_clean(frames)

    def delivered(self, since):
        """The PDUs group 6 handed to the router since the since-th one:
        (router id, length, first four bytes, last byte)."""
        return [tuple(int(x) for x in r) for r in self.raw("ROUTER")[since:]]

    def check_delivery(self, got, data):
        """Whole and in order: each PDU starts and ends where the bytes so far
        say, and together they are the data. The cumulative offsets."""
        offset, ends = 0, [0]
        for rid, length, first, last in got:
            self.assertEqual(rid, GROUP6_ROUTER_ID)
            head = data[offset:offset + 4]
            self.assertEqual(first >> (8 * (4 - len(head))) if len(head) < 4 else first,
                             int.from_bytes(head, "big"), (offset, got))
            self.assertEqual(last, data[offset + length - 1], (offset, got))
            offset += length
            ends.append(offset)
        self.assertEqual(offset, len(data), got)
        return ends

    def check_window_bound(self, frames, port, ends):
        """Never more than one window of Linux's bytes unacknowledged, and
        every acknowledgment of the ECU at a boundary of what the router took
        (or just past the FIN)."""
        syn = [f for f in frames if not from_ecu(f) and flags(f) & 0x12 == 0x02 and f["tcp.srcport"] == str(port)]
        self.assertEqual(len({f["tcp.seq_raw"] for f in syn}), 1)
        isn = int(syn[0]["tcp.seq_raw"])
        acked = 0
        for f in frames:
            if from_ecu(f) and flags(f) & 0x10 and f["tcp.dstport"] == str(port):
                rel = (int(f["tcp.ack_raw"]) - isn - 1) % 2**32
                self.assertTrue(rel in ends or rel == ends[-1] + 1, (rel, ends))
                acked = max(acked, rel)
                self.assertEqual(f["tcp.window_size_value"], str(WINDOW), f)
            elif not from_ecu(f) and f["tcp.srcport"] == str(port) and int(f["tcp.len"] or 0):
                end = (int(f["tcp.seq_raw"]) - isn - 1) % 2**32 + int(f["tcp.len"])
                self.assertLessEqual(end - acked, WINDOW, f)

    def send_to_group_6(self, n, seed, before_send=None):
        """A Linux client bound to 160.48.199.16:6858 sends n bytes to group 6
        and closes first: (its port, the data, the PDUs delivered, the frames)."""
        self.tick_until(lambda: self.listening(GROUP6_PORT), "group 6 does not listen")
        routed = len(self.raw("ROUTER"))
        seen = len(self.cap.sync())
        events = len(self.raw("EVENT"))
        client, lines = self.peer("send", PEER, GROUP6_PORT, ADDR0, GROUP6_PORT, n, seed, stdin=subprocess.PIPE)
        port = int(self.wait_line(lines, "connected").split()[1])
        if before_send:
            before_send()
        client.stdin.write("go\n")
        client.stdin.flush()
        self.wait_line(lines, "sent")
        self.assertEqual(self.wait_line(lines, "eof"), "eof")
        self.assertIn(str(TCPIP_TCP_FIN_RECEIVED), [e for _, e in self.raw("EVENT")[events:]])
        # Closed and set up again by the socket adaptor.
        self.tick_until(lambda: self.listening(GROUP6_PORT), "group 6 does not listen again")
        data = random.Random(seed).randbytes(n)
        return port, data, self.delivered(routed), self.conversation(port, GROUP6_PORT, seen)

    def test_2_group_6_takes_linux_data_in_order_refuses_a_second_client_and_closes_after_linux(self):
        def second_client():
            _, other = self.peer("refused", PEER, GROUP6_PORT + 100, ADDR0, GROUP6_PORT)
            self.assertEqual(self.wait_line(other, "refused"), "refused")

        port, data, got, frames = self.send_to_group_6(6000, 1, second_client)
        ends = self.check_delivery(got, data)
        synack = [f for f in frames if from_ecu(f) and flags(f) & 0x12 == 0x12]
        self.assertEqual(len({f["tcp.seq_raw"] for f in synack}), 1, frames)
        self.assertEqual((synack[0]["tcp.options.mss_val"], synack[0]["tcp.window_size_value"]), ("1410", str(WINDOW)))
        self.check_window_bound(frames, port, ends)
        fins = [from_ecu(f) for f in frames if flags(f) & 0x01]
        fins = [e for i, e in enumerate(fins) if i == 0 or fins[i - 1] != e]  # (a FIN resent alike)
        self.assertEqual(fins, [False, True], "Linux's FIN, then the ECU's")
        self.assertFalse(any(flags(f) & 0x04 for f in frames), "no reset\n" + self.brief(frames))
        self.check_clean(frames)
        # The second client: RST+ACK acknowledging its SYN.
        other = self.conversation(GROUP6_PORT + 100, GROUP6_PORT)
        syn = [f for f in other if not from_ecu(f) and flags(f) & 0x02]
        rst = [f for f in other if from_ecu(f)]
        self.assertEqual(len({f["tcp.seq_raw"] for f in syn}), 1, other)
        self.assertEqual([(flags(f) & 0x17, int(f["tcp.ack_raw"])) for f in rst],
                         [(0x14, (int(syn[0]["tcp.seq_raw"]) + 1) % 2**32)])

    def test_3_a_lost_linux_segment_is_acknowledged_past_and_resent(self):
        """The first data segment of Linux's is dropped on its way out: the
        ECU acknowledges what came before it for the next one (not keeping
        it) and takes every byte in order once Linux resends."""
        # Dropped where the relay hands the frame to the veth end, after
        # Linux's TCP took it as sent (a drop in its own output path would
        # only make it try again). Raw offsets: the frame carries the tag.
        drop = NftDrop(self.net, "netdev", f'type filter hook egress device "{self.net.peer_if}" priority 0',
                       f"@ll,96,16 0x8100 @ll,116,12 {VLAN} @ll,128,16 0x0800 @ll,216,8 6 "
                       f"@ll,160,16 > 100 @ll,320,16 {GROUP6_PORT} @ll,408,8 & 0x07 == 0")
        self.addCleanup(drop.close)
        port, data, got, frames = self.send_to_group_6(4000, 2)
        self.assertEqual(drop.dropped(), 1)
        ends = self.check_delivery(got, data)
        self.check_clean(frames, lossless=False)
        syn = [f for f in frames if not from_ecu(f) and flags(f) == 0x02]
        isn = int(syn[0]["tcp.seq_raw"])
        # The segments after the lost one were answered with the old
        # acknowledgment, and nothing beyond the lost bytes was taken first.
        # (the ECU acknowledges only what arrives, so a bare ACK of nothing
        # answers the segment after the lost one)
        dup = [f for f in frames if from_ecu(f) and flags(f) == 0x10 and (int(f["tcp.ack_raw"]) - isn - 1) % 2**32 == 0]
        self.assertTrue(dup, "an acknowledgment of nothing for the segment after the lost one\n" + self.brief(frames))
        self.assertTrue(any(f["tcp.analysis.retransmission"] for f in frames if not from_ecu(f)), "Linux resent")
        self.check_window_bound(frames, port, ends)

    def test_4_scapy_data_across_the_sequence_wrap_reaches_the_router_in_order(self):
        """Scapy as group 6's client (the peer kernel kept out of it by an
        nftables rule): 1000 bytes from sequence number 0xFFFFFF01 on, across
        2^32, then 400 more, then FIN."""
        self.tick_until(lambda: self.listening(GROUP6_PORT), "group 6 does not listen")
        r = self.net.peer_run(["nft", "-f", "-"], text=True, input=(
            "table ip vecu_scapy {\n chain c {\n  type filter hook input priority 0; policy accept;\n"
            f"  ip saddr {ADDR0} tcp dport {GROUP6_PORT} drop\n }}\n}}\n"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.addCleanup(self.net.peer_run, ["nft", "delete", "table", "ip", "vecu_scapy"], text=True)
        watch_intake(self.gdb)
        peer = RawPeer(self.net, self.gdb)
        self.addCleanup(peer.close)
        routed = len(self.raw("ROUTER"))
        events = len(self.raw("EVENT"))
        ip = Dot1Q(vlan=VLAN) / IP(src=PEER, dst=ADDR0)
        isn = 0xFFFFFF00
        data = random.Random(4).randbytes(1400)

        def seg(**kw):
            return ip / TCP(sport=GROUP6_PORT, dport=GROUP6_PORT, window=8192, **kw)

        read = memory_reader(self.gdb, self.ecu.proc.pid)
        self.addCleanup(read.close)

        def from_ecu_to_peer(count):
            # Each step's segments are on the wire, and so at the peer's
            # socket, before it is read.
            for _ in range(300):
                wait_sent(read)
                got = [t for t in peer.received() if t.dport == GROUP6_PORT]
                if len(got) >= count:
                    return got
                self.clock.ticks(STEP)
            self.fail(f"{count} segments did not come")

        peer.send(seg(flags="S", seq=isn))
        synack = from_ecu_to_peer(1)[0]
        self.assertEqual((str(synack.flags), synack.ack), ("SA", isn + 1))
        una = synack.seq + 1
        peer.send(seg(flags="A", seq=isn + 1, ack=una))
        wrap = 2**32
        peer.send(seg(flags="PA", seq=isn + 1, ack=una) / Raw(data[:1000]))
        self.assertEqual(from_ecu_to_peer(2)[1].ack, (isn + 1 + 1000) % wrap)
        peer.send(seg(flags="PA", seq=(isn + 1001) % wrap, ack=una) / Raw(data[1000:]))
        self.assertEqual(from_ecu_to_peer(3)[2].ack, (isn + 1 + 1400) % wrap)
        peer.send(seg(flags="FA", seq=(isn + 1401) % wrap, ack=una))
        fin = [t for t in from_ecu_to_peer(5) if "F" in str(t.flags)]
        self.assertEqual((len(fin), fin[0].seq, fin[0].ack), (1, una, (isn + 1402) % wrap))
        peer.send(seg(flags="A", seq=(isn + 1402) % wrap, ack=una + 1))
        self.check_delivery(self.delivered(routed), data)
        self.assertIn(str(TCPIP_TCP_FIN_RECEIVED), [e for _, e in self.raw("EVENT")[events:]])
        self.tick_until(lambda: self.listening(GROUP6_PORT), "group 6 does not listen again")


class SynScheduleOnVlan82Test(unittest.TestCase):
    """Group 5's SYN to a peer that never answers (the peer kernel drops it),
    on the directed clock: the ECU's segments with the 1 ms counter's value
    (gdb), the same segments on the wire (tshark)."""

    @classmethod
    def setUpClass(cls):
        veth_network(cls)
        cls.tap = cls.net.add_vlan(VLAN, ip=f"{PEER}/25")
        r = cls.net.peer_run(["nft", "-f", "-"], text=True, input=(
            "table ip vecu_silent {\n chain c {\n  type filter hook input priority 0; policy accept;\n"
            f"  ip saddr {ADDR0} tcp dport {GROUP5_PORT} drop\n }}\n}}\n"))
        assert r.returncode == 0, r.stderr
        start_ecu_on_veth(cls)
        # Segments the TCP main function tries to send (socket, flags, the
        # 1 ms counter), and those handed to IPv4 (protocol, length, TCP
        # flags, the counter; one not sent gets no length).
        cls.gdb.dprintf("*'(anonymous namespace)::SendSegment'", "SEG %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", "Os_const_counters[1].dynamic->value")
        cls.gdb.dprintf("*kvo_EthIPv4_Transmit", "IPTX %u %u %u %u\n", "*(unsigned char*)$r8",
                        "(unsigned)$r9 & 0xFFFF", "((unsigned char*)$rdx)[13]", "Os_const_counters[1].dynamic->value")
        cls.gdb.dprintf("*SoAd_TcpIpEvent", "EVENT %u %u\n", "(unsigned)$rdi & 0xFFFF", "(unsigned)$rsi & 0xFF")
        cls.cap = TcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.clock.ticks(BRING_UP_TICKS)

    def test_unanswered_syn_at_0_100_300_700_1500_3100_then_reset_at_6300(self):
        self.gdb.call("ComM_CommunicationAllowed", CHANNEL, 1)
        self.assertEqual(self.gdb.call("ComM_RequestComMode", USER, COMM_FULL) & 0xFF, 0)

        def sent():
            return [(int(f), int(t)) for p, n, f, t in self.gdb.calls("IPTX") if p == "6" and n != "0"]

        for _ in range(300):
            if sent():
                break
            self.clock.ticks(STEP)
        self.assertTrue(sent(), "no SYN")
        for _ in range(65):
            self.clock.ticks(100 * STEP)
        # A request of a thousand ticks runs faster than a loaded host frees
        # the driver's transmit buffers: the reset, tried at its time (checked
        # below), may still be waiting for one. One tick at a time until it left.
        wait_until(lambda: len(sent()) >= 7, "the reset did not leave", step=lambda: self.clock.ticks(STEP))
        t0 = sent()[0][1]
        # One TCP tick per 10 ms main function. The timer runs from the
        # first SYN that left; a segment that finds no buffer (no ARP entry
        # yet, or the driver's transmit buffers still busy on a loaded host)
        # is tried again each tick until it leaves: the schedule is the first
        # try of each run of tries.
        tries = [(int(f), (int(t) - t0) // STEP) for _, f, t in self.gdb.calls("SEG") if int(t) >= t0]
        schedule = [(f, k) for i, (f, k) in enumerate(tries) if i == 0 or tries[i - 1] != (f, k - 1)]
        schedule = [(f, k) for f, k in schedule if k <= 6300]
        syn, rst = 0x02, 0x04
        self.assertEqual(schedule, [(syn, 0), (syn, 100), (syn, 300), (syn, 700), (syn, 1500), (syn, 3100),
                                    (rst, 6300)])
        self.assertEqual([f for f, _ in sent()][:7], [syn] * 6 + [rst])
        self.assertIn("1", [e for _, e in self.gdb.calls("EVENT")])  # TCPIP_TCP_RESET
        # On the wire: the six SYNs alike (sequence number, MSS, window), then the reset.
        frames = [f for f in self.cap.sync() if from_ecu(f) and f["tcp.dstport"] == str(GROUP5_PORT)][:7]
        self.assertEqual([flags(f) & 0x17 for f in frames], [0x02] * 6 + [0x04], frames)
        self.assertEqual({(f["tcp.seq_raw"], f["tcp.options.mss_val"], f["tcp.window_size_value"])
                          for f in frames[:6]}, {(frames[0]["tcp.seq_raw"], "1410", str(WINDOW))})
        self.assertEqual(int(frames[6]["tcp.seq_raw"]), (int(frames[0]["tcp.seq_raw"]) + 1) % 2**32)
        for f in frames:
            self.assertEqual((f["vlan.id"], f["tcp.checksum.status"], f["_ws.malformed"]), (str(VLAN), "1", ""), f)


if __name__ == "__main__":
    unittest.main()
