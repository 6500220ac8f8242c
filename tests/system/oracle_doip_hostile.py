"""A hostile DoIP peer on TCP, on the veth pair of a test network
(vecuclient.netns; run as root), clock directed: no input of a peer may
leave the DoIP server unable to take a tester once that peer is gone.

The set-up is DoIP's TCP test's (oracle_doip_tcp): testers at
169.254.4.16 (socket connection 0) and 169.254.4.17 (socket connection 1)
in the peer namespace, Linux's TCP and scapy's DoIP layer, the activation
line switched on through gdb.

The shape that shut the port: a peer whose connection the ECU closes (a
message with a wrong pattern: negative acknowledge, then the close) while
another of its connections is half open. DoIP opens the closed connection
again in its next main function, and for the rest of that cycle the socket
adaptor's row is back in its first step; a handshake that the ECU completes
then is refused. The late connection's segments are scapy's, sent through a
packet socket of the peer namespace (the peer kernel is kept out of its
port by an nftables rule), so that its last handshake segment reaches the
ECU exactly in that cycle: the test ticks the clock one task cycle at a
time and reads DoIP's connection table between cycles. Once for each of
the two connections; then testers from both addresses connect, activate
routing and are answered.

A tester that connects again at once after the server's last connection
closed (both connections' last segments and scapy's SYN in one cycle) is
refused once, while the listener closed with the group's last connection
is opened again; its SYN one cycle later is taken.

Two routing activation requests in one segment: the socket adaptor ends
the stream with a FIN, DoIP then closes the connection with an abort, and
the ECU resets it (tshark in the peer namespace sees the reset); nothing
is left in TIME_WAIT, and testers are served after it. Connections that
the ECU closes first and DoIP does not close itself (the request sent again
in the cycle where DoIP sends its answer) wait out TIME_WAIT, 240 s,
holding only their four-tuples: testers are served beside two and beside
four of them.
"""

import json
import unittest

from scapy.all import IP, TCP

import oracle_doip_tcp
from oracle_doip_tcp import DOIP_PORT, PEER_WAIT, STEP, TESTER_A, TESTER_B, DoipTcpCapture, Tester, diag, ra
from oracle_eth_veth import memory_reader, set_up_on_veth
from oracle_tcp import RawPeer, watch_intake
from vecuclient import netns as vecu_netns
from vecu import wait_until
from vecuclient.ecu import ProcessMemory

BRING_UP_TICKS = 300
DOIP_TCP_CONNECTION = 3  # DoIP's connection of socket connection 0; 4 is socket connection 1's
CLOSED, ACTIVE = 0, 2  # DoIP's connection states
# Scapy's ports, reserved from Linux's own clients; the peer kernel drops what
# the ECU sends to them.
RAW_PORTS = "41000-41999"
WRONG_PATTERN = bytes.fromhex("03FC000500000007") + bytes(7)
TIME_WAIT = 10  # the ECU's TCP connection state
# Each tester's address, source address, activation type and TesterPresent target.
TESTERS = ((TESTER_A, 0x0001, 0x01, 0xFFF1), (TESTER_B, 0x0002, 0x02, 0xFFF2))
FIN, RST = 0x01, 0x04


class DoipHostilePeerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{TESTER_A}/16", more_peer_ips=[f"{TESTER_B}/16"],
                       offloads_off=("tx", "tso", "gso"))
        cls.gdb.dprintf("*DoIP_SoConModeChg", "MODE %u %u %u\n", "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFF",
                        "Os_const_counters[1].dynamic->value")
        watch_intake(cls.gdb)
        vecu_netns._sysctl(cls.net.peer_ns, "net.ipv4.ip_local_reserved_ports", RAW_PORTS)
        r = cls.net.peer_run(["nft", "-f", "-"], text=True, input=(
            "table ip vecu_raw {\n chain c {\n  type filter hook input priority 0; policy accept;\n"
            f"  tcp sport {DOIP_PORT} tcp dport {RAW_PORTS} drop\n }}\n}}\n"))
        assert r.returncode == 0, r.stderr
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.tester = Tester(cls)
        cls.addClassCleanup(cls.tester.close)
        # The set-up of DoIP's TCP test brings the line and the address up.
        cls.ecu_ip = oracle_doip_tcp.DoipTcpOnVethTest.come_up_on_link_local.__func__(cls)
        cls.raw = RawPeer(cls.net, cls.gdb)
        cls.addClassCleanup(cls.raw.close)
        cls.mem = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.mem.close)
        cls.cap = DoipTcpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)

    # ---- helpers -------------------------------------------------------------

    def state(self, conn):
        """DoIP's state of the connection on socket connection conn."""
        return self.mem.read("DoIP_SocketConnection", "B", 2 * (DOIP_TCP_CONNECTION + conn) + 1)

    def quiet(self, op, **args):
        """A tester command whose answer needs no work of the ECU's: the clock
        stands meanwhile."""
        t = self.tester
        t.proc.stdin.write(json.dumps(dict(op=op, **args)) + "\n")
        t.proc.stdin.flush()
        while True:
            line = t.answers.get(timeout=PEER_WAIT)
            if line.startswith("{"):
                answer = json.loads(line)
                self.assertNotIn("error", answer, op)
                return answer
            t.noise.append(line)

    def cycles_until(self, done, what):
        """Ticks one task cycle at a time until done() (what a peer sent
        comes in through the driver's worker, in host time)."""
        wait_until(done, what, step=lambda: self.clock.ticks(STEP), pause=0.001)

    def from_ecu(self, port, flag):
        """The ECU's first segment to scapy's port with the flag, ticking one
        cycle at a time until it came (the driver's worker puts it on the
        wire in host time)."""
        def got():
            return next((t for t in self.raw.received() if t.dport == port and flag in str(t.flags)), None)
        return wait_until(got, f"no segment with {flag} to port {port}", step=lambda: self.clock.ticks(STEP),
                          pause=0.001)

    def refused_while_reopening(self, conn, src, port):
        """A tester at src on connection conn sends a message with a wrong
        pattern; its second connection, half open on scapy's port, completes
        its handshake in the cycle where DoIP opens conn again, and the ECU
        refuses it."""
        self.tester("connect", id="x", src=src, dst=self.ecu_ip)
        self.cycles_until(lambda: self.state(conn) == ACTIVE, "the tester's connection did not open")
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="S", seq=1000))
        synack = self.from_ecu(port, "SA")
        self.quiet("send", id="x", parts=[WRONG_PATTERN.hex()])
        self.cycles_until(lambda: self.state(conn) == CLOSED, "the ECU did not close the connection")
        # DoIP opens it again in the next cycle, before the frames are read.
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="A", seq=1001,
                                                        ack=synack.seq + 1))
        self.clock.ticks(STEP)
        self.from_ecu(port, "R")
        self.assertIn(self.quiet("closed", id="x")["how"], ("reset", "eof"))

    def answer_to_syn(self, src, port):
        """A SYN from scapy's port, taken in at the next cycle: the ECU's
        answer, "SA" (taken) or "R" (refused). A connection taken is reset
        again by scapy."""
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="S", seq=1000))
        self.clock.ticks(STEP)

        def got():
            return next((t for t in self.raw.received() if t.dport == port and ("R" in str(t.flags) or
                                                                                "SA" in str(t.flags))), None)
        answer = wait_until(got, f"no answer to the SYN from port {port}", step=lambda: self.clock.ticks(STEP),
                            pause=0.001)
        if "R" in str(answer.flags):
            return "R"
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="R", seq=1001))
        return "SA"

    def tcp_states(self, port):
        """The states of the ECU's TCP connections to the peer port."""
        self.gdb.at_idle()
        try:
            return [self.gdb._value(f"(long)kvo_EthTcp_DynSockTbl_ast[{i}].State_en") for i in range(100)
                    if self.gdb._value(f"(long)kvo_EthTcp_DynSockTbl_ast[{i}].SockState_en") != 0
                    and self.gdb._value(f"(long)kvo_EthTcp_DynSockTbl_ast[{i}].RemotePort_u16") == port]
        finally:
            self.gdb.resume()

    def open_raw(self, src, port, isn):
        """scapy's connection from src:port, its handshake done; the ECU's
        next sequence number."""
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="S", seq=isn))
        una = self.from_ecu(port, "SA").seq + 1
        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="A", seq=isn + 1,
                                                        ack=una))
        return una

    def closed_by_the_ecu_first(self, src, port, crossing):
        """scapy's connection from src:port sends a routing activation
        request and, in the cycle where DoIP sends its answer, the request
        again: DoIP refuses the stream, the socket adaptor ends the answer
        and closes the connection with a FIN, and DoIP does not close it
        itself. The peer's FIN crosses the ECU's (crossing) or follows its
        acknowledgment. Returns (seq, ack) of the peer's FIN once the ECU's
        side is in TIME_WAIT."""
        def peer(flags, seq, ack, data=b""):
            self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags=flags, seq=seq,
                                                            ack=ack) / data)

        una = self.open_raw(src, port, 1000)
        self.cycles_until(lambda: ACTIVE in (self.state(0), self.state(1)), "the connection did not open")
        one = ra(0x0001, 0x01)
        peer("PA", 1001, una, one)
        self.clock.ticks(STEP)  # taken in: DoIP answers in its next main function
        peer("PA", 1001 + len(one), una, one)
        self.clock.ticks(STEP)
        fin = self.from_ecu(port, "F")
        seq = 1001 + 2 * len(one)
        if crossing:
            peer("FA", seq, fin.seq)  # not acknowledging the ECU's FIN
            self.from_ecu_acking(port, seq + 1)
            peer("A", seq + 1, fin.seq + 1)
        else:
            peer("A", seq, fin.seq + 1)
            peer("FA", seq, fin.seq + 1)
            self.from_ecu_acking(port, seq + 1)
        self.clock.ticks(STEP)
        self.assertEqual(self.tcp_states(port), [TIME_WAIT])
        self.assertNotIn("R", "".join(str(t.flags) for t in self.raw.received() if t.dport == port))
        return seq, fin.seq + 1

    def from_ecu_acking(self, port, ack):
        def got():
            return next((t for t in self.raw.received() if t.dport == port and t.ack == ack), None)
        return wait_until(got, f"no acknowledgment of {ack} to port {port}", step=lambda: self.clock.ticks(STEP),
                          pause=0.001)

    def served(self, src, sa, atype, ta):
        """A tester at src connects, is activated, has TesterPresent
        answered and closes again."""
        self.tester("connect", id="w", src=src, dst=self.ecu_ip)
        self.tester("send", id="w", parts=[ra(sa, atype).hex()])
        [r] = self.tester("recv", id="w", n=1)["msgs"]
        self.assertEqual((r["type"], r["tester"], r["code"]), (6, sa, 0x10))
        self.tester("send", id="w", parts=[diag(sa, ta, b"\x3e\x00").hex()])
        ack, response = self.tester("recv", id="w", n=2)["msgs"]
        self.assertEqual((ack["type"], response["type"], response["uds"]), (0x8002, 0x8001, "7e00"))
        self.quiet("close", id="w")
        self.cycles_until(lambda: ACTIVE not in (self.state(0), self.state(1)), "the ECU did not take the close")

    def every_syn_taken_and_testers_served(self, first_port):
        for k, src in enumerate((TESTER_A, TESTER_B, TESTER_A, TESTER_B)):
            self.assertEqual(self.answer_to_syn(src, first_port + k), "SA", src)
        for t in TESTERS:
            with self.subTest(tester=t[0]):
                self.served(*t)

    # ---- tests ---------------------------------------------------------------

    def test_a_tester_that_connects_again_at_once_is_refused_for_one_cycle_at_most(self):
        """Both of the server's connections end (their peers close first)
        with their last segments taken in one cycle, and a tester's SYN
        comes right behind them: the socket adaptor closes the listener with
        the group's last connection and opens a new one in its next main
        function, so that SYN is refused; the tester's SYN one cycle later is
        taken. Three times."""
        for i in range(3):
            with self.subTest(round=i):
                base = 41100 + 10 * i
                conns = [(src, port, self.open_raw(src, port, 5000))
                         for src, port in ((TESTER_A, base), (TESTER_B, base + 1))]
                self.cycles_until(lambda: (self.state(0), self.state(1)) == (ACTIVE, ACTIVE),
                                  "the connections did not open")
                fins = []
                for src, port, una in conns:
                    self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="FA",
                                                                    seq=5001, ack=una))
                    fins.append(self.from_ecu(port, "F"))  # the ECU's own FIN: LAST_ACK
                # Both last acknowledgments and the SYN are in the driver
                # before the cycle that takes them.
                for (src, port, _), fin in zip(conns, fins):
                    self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="A",
                                                                    seq=5002, ack=fin.seq + 1))
                self.assertEqual(self.answer_to_syn(TESTER_A, base + 2), "R")
                self.assertEqual(self.answer_to_syn(TESTER_A, base + 3), "SA")

    def test_testers_are_served_beside_connections_in_time_wait(self):
        """Four connections closed by the ECU first wait out TIME_WAIT side
        by side, the first with the FINs crossing. Beside two and beside four
        of them every SYN is answered SYN+ACK and a tester from each address
        is served; each keeps its four-tuple meanwhile: its peer's FIN again
        is acknowledged again, not reset. (With each holding one of the
        listener's two channels, every tester was refused for 240 s.)"""
        waiting = []
        for n, (src, crossing) in enumerate(((TESTER_A, True), (TESTER_B, False), (TESTER_A, False),
                                             (TESTER_B, False))):
            port = 41200 + n
            waiting.append((src, port, *self.closed_by_the_ecu_first(src, port, crossing)))
            if n in (1, 3):
                self.every_syn_taken_and_testers_served(41210 + 4 * n)
        for src, port, seq, ack in waiting:
            with self.subTest(port=port):
                self.assertEqual(self.tcp_states(port), [TIME_WAIT])
                seen = len([t for t in self.raw.received() if t.dport == port])
                self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="FA", seq=seq,
                                                                ack=ack))
                again = wait_until(lambda p=port: [t for t in self.raw.received() if t.dport == p][seen:],
                                   f"no answer to the FIN again on port {port}", step=lambda: self.clock.ticks(STEP),
                                   pause=0.001)
                self.assertEqual([(str(t.flags), t.ack) for t in again], [("A", seq + 1)])

    def test_two_routing_activation_requests_in_one_segment_end_with_the_ecus_reset(self):
        """A tester sends two routing activation requests in one segment and
        closes when it reads the ECU's FIN; twice. The socket adaptor ends
        the stream DoIP refused with a FIN, DoIP closes the connection with
        an abort in its next main function, and the ECU resets the
        connection then (the capture shows the FIN, then the reset): nothing
        is left in TIME_WAIT. Every SYN after it is answered SYN+ACK and
        testers from both addresses are served. (Dropped, the abort left
        both connections in TIME_WAIT with both of the listener's channels,
        and every tester was refused for 240 s.)"""
        ports = []
        for _ in range(2):
            ports.append(self.tester("connect", id="h", src=TESTER_A, dst=self.ecu_ip)["port"])
            self.cycles_until(lambda: ACTIVE in (self.state(0), self.state(1)), "the tester's connection did not open")
            self.tester("send", id="h", parts=[(ra(0x0001, 0x00) * 2).hex()])
            self.tester("closed", id="h")
            self.clock.ticks(2 * STEP)  # the abort comes one cycle after the ECU's FIN
        frames = self.cap.sync_sent(self.cap.ecu_read)
        for port in ports:
            with self.subTest(port=port):
                self.assertEqual(self.tcp_states(port), [])
                flags = [int(f["tcp.flags"], 16) for f in frames
                         if f["tcp.srcport"] == str(DOIP_PORT) and f["tcp.dstport"] == str(port)]
                fins = [i for i, x in enumerate(flags) if x & FIN]
                self.assertTrue(fins, flags)
                self.assertIn(RST, [x & RST for x in flags[fins[0] + 1:]], flags)
        self.every_syn_taken_and_testers_served(41300)

    def test_testers_are_served_after_connections_refused_while_reopening(self):
        self.refused_while_reopening(0, TESTER_A, 41000)
        self.refused_while_reopening(1, TESTER_B, 41001)
        self.clock.ticks(2 * STEP)
        for t in TESTERS:
            with self.subTest(tester=t[0]):
                self.served(*t)

if __name__ == "__main__":
    unittest.main()
