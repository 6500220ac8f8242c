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

A tester that closes its connection and connects again at once (scapy's
SYN in the cycle where the ECU has taken the close) may be refused once,
while the listener closed with the group's last connection is opened
again; its SYN one cycle later is taken.

Connections that the ECU closes first (a second routing activation request
while the first is answered: the socket adaptor closes gracefully) stay in
TIME_WAIT for 240 s, each holding one of the listener's two channels; with
both held every SYN is refused until the first of them ends, and not
longer.
"""

import json
import unittest

from scapy.all import IP, TCP

import oracle_doip_tcp
from oracle_doip_tcp import DOIP_PORT, PEER_WAIT, STEP, TESTER_A, TESTER_B, Tester, diag, ra
from oracle_eth_veth import set_up_on_veth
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
TIME_WAIT_TICKS = 240_000  # 2 MSL of the TCP configuration, in 1 ms ticks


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

    def closed_by_the_ecu_first(self, conn, src, port, crossing):
        """scapy's connection from src:port on connection conn, which the ECU
        closes with a FIN of its own; the peer's FIN crosses the ECU's
        (crossing) or follows its acknowledgment. Returns once the ECU has
        taken the peer's last segment: its side is in TIME_WAIT."""
        def peer(flags, seq, ack, data=b""):
            self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags=flags, seq=seq,
                                                            ack=ack) / data)

        self.raw.send(IP(src=src, dst=self.ecu_ip) / TCP(sport=port, dport=DOIP_PORT, flags="S", seq=1000))
        synack = self.from_ecu(port, "SA")
        peer("A", 1001, synack.seq + 1)
        self.cycles_until(lambda: self.state(conn) == ACTIVE, "the connection did not open")
        two = ra(0x0001, 0x00) * 2
        peer("PA", 1001, synack.seq + 1, two)
        fin = self.from_ecu(port, "F")
        seq = 1001 + len(two)
        if crossing:
            peer("FA", seq, fin.seq)  # not acknowledging the ECU's FIN
            self.from_ecu_acking(port, seq + 1)
            peer("A", seq + 1, fin.seq + 1)
        else:
            peer("A", seq, fin.seq + 1)
            peer("FA", seq, fin.seq + 1)
            self.from_ecu_acking(port, seq + 1)
        self.clock.ticks(STEP)

    def from_ecu_acking(self, port, ack):
        def got():
            return next((t for t in self.raw.received() if t.dport == port and t.ack == ack), None)
        return wait_until(got, f"no acknowledgment of {ack} to port {port}", step=lambda: self.clock.ticks(STEP),
                          pause=0.001)

    def served(self, src, sa):
        """A tester at src connects, is activated and closes again."""
        self.tester("connect", id="w", src=src, dst=self.ecu_ip)
        self.tester("send", id="w", parts=[ra(sa, 0x01).hex()])
        [r] = self.tester("recv", id="w", n=1)["msgs"]
        self.assertEqual((r["type"], r["tester"], r["code"]), (6, sa, 0x10))
        self.quiet("close", id="w")
        self.cycles_until(lambda: ACTIVE not in (self.state(0), self.state(1)), "the ECU did not take the close")

    # ---- tests ---------------------------------------------------------------

    def test_connections_in_time_wait_refuse_testers_only_while_it_lasts(self):
        """Both connections closed by the ECU first, one with crossing FINs:
        both channels are in TIME_WAIT, a SYN is refused at once and a
        tester's connect still 230 s later; once TIME_WAIT is over a tester
        is served."""
        self.closed_by_the_ecu_first(0, TESTER_A, 41200, crossing=True)
        # One channel in TIME_WAIT: the other serves a tester.
        self.served(TESTER_A, 0x0001)
        self.closed_by_the_ecu_first(1, TESTER_B, 41201, crossing=False)
        self.assertEqual(self.answer_to_syn(TESTER_A, 41202), "R")
        self.clock.ticks(TIME_WAIT_TICKS - 10_000)
        # Linux's own client: the ECU's ARP entry for the tester has expired
        # by now, and Linux sends its SYN again while the ECU resolves it.
        with self.assertRaisesRegex(AssertionError, "ConnectionRefusedError"):
            self.tester("connect", id="w", src=TESTER_A, dst=self.ecu_ip)
        self.clock.ticks(20_000)
        self.served(TESTER_A, 0x0001)

    def test_a_tester_that_connects_again_at_once_is_refused_for_one_cycle_at_most(self):
        """The tester closes the group's last connection and connects again
        in the cycle where the ECU takes the close: the socket adaptor closes
        the listener with its last connection and opens a new one in its next
        cycle, so that SYN may be refused; the next, one cycle later, is
        taken. 30 times."""
        refused = 0
        for i in range(30):
            with self.subTest(round=i):
                self.tester("connect", id="r", src=TESTER_A, dst=self.ecu_ip)
                self.cycles_until(lambda: self.state(0) == ACTIVE, "the tester's connection did not open")
                self.quiet("close", id="r")
                self.cycles_until(lambda: self.state(0) != ACTIVE, "the ECU did not take the close")
                port = 41100 + 2 * i
                first = self.answer_to_syn(TESTER_A, port)
                if first == "R":
                    refused += 1
                    self.assertEqual(self.answer_to_syn(TESTER_A, port + 1), "SA")
        print(f"refused at once: {refused} of 30")


    def test_testers_are_served_after_connections_refused_while_reopening(self):
        self.refused_while_reopening(0, TESTER_A, 41000)
        self.refused_while_reopening(1, TESTER_B, 41001)
        self.clock.ticks(2 * STEP)
        for name, src, sa, atype, ta in (("a", TESTER_A, 0x0001, 0x01, 0xFFF1), ("b", TESTER_B, 0x0002, 0x02, 0xFFF2)):
            with self.subTest(tester=src):
                self.tester("connect", id=name, src=src, dst=self.ecu_ip)
                self.tester("send", id=name, parts=[ra(sa, atype).hex()])
                [r] = self.tester("recv", id=name, n=1)["msgs"]
                self.assertEqual((r["type"], r["tester"], r["code"]), (6, sa, 0x10))
                self.tester("send", id=name, parts=[diag(sa, ta, b"\x3e\x00").hex()])
                ack, response = self.tester("recv", id=name, n=2)["msgs"]
                self.assertEqual((ack["type"], response["type"], response["uds"]), (0x8002, 0x8001, "7e00"))


if __name__ == "__main__":
    unittest.main()
