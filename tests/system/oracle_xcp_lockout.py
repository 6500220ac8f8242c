"""No one datagram, no master that has gone and no half packet keeps XCP
masters out: the running process on the veth pair of a test network
(vecuclient.netns; run as root), clock directed in 10 ms steps by the CAN
bridge.

The peer end carries 160.48.199.100/16 and 160.48.199.101/16, the addresses
of the real masters (plain sockets in the peer namespace, xcp_peers.py);
160.48.199.150 is an address nobody answers for, from which scapy forges
datagrams. A third master speaks on CAN (0x333, answers on 0x777) through
python-can's virtual bus. Which transport layer holds the session is read
from the process's memory; "the ECU has seen a frame" is known when a ping
sent after it has been answered (frames are taken in order).
"""

import contextlib
import unittest

# xcp_peers sets the XCP layer's byte order before scapy's layers are built.
from xcp_peers import (CONNECT, CONNECT_ANSWER_CAN, CONNECT_ANSWER_ETH, DISCONNECT, GET_STATUS,
                       MASTER_A, MASTER_B, NO_TL, TCP_PORT, UDP_TL, bound_tl, framed, request, set_up)

from scapy.contrib.automotive.xcp.cto_commands_master import (  # noqa: E402
    AllocDaq, AllocOdt, AllocOdtEntry, FreeDaq, SetDaqListMode, SetDaqPtr, StartStopDaqList, StartStopSynch,
    WriteDaq)

from oracle_tcp import NftDrop  # noqa: E402
from vecu import symbols  # noqa: E402

FORGED = "160.48.199.150"
CAN_TL, TCP_TL = 0, 1
SILENCE_MS = 30000
COUNTER_10MS = "kvo_OsCounters_Cnt_10ms_u32"
STATUS_ANSWER = bytes.fromhex("FF0000000000")
SYNCH = bytes.fromhex("FC")
TCP_PENDING = 818  # Xcp_TcpEthRxData[0].Xcp_CurrentLength: behind the 816-byte buffer and the packet length


class XcpLockout(unittest.TestCase):
    """One process; the tests run in the order of their names, each ends
    with no session bound."""

    restart = False  # the last test failed or left the ECU held: the next starts anew

    @classmethod
    def setUpClass(cls):
        set_up(cls)
        cls.addr = symbols()

    @classmethod
    def start_anew(cls):
        """A new ECU, network and masters."""
        cls.doClassCleanups()
        set_up(cls)
        cls.restart = False

    def setUp(self):
        # A test starts on an ECU that no master holds, whatever the one
        # before it left: each failure is reported by its own test.
        if type(self).restart:
            self.start_anew()

    def run(self, result=None):
        self.result = result
        self.reported = self.clean = self.problems()
        return super().run(result)

    @contextlib.contextmanager
    def case(self, what):
        """A subtest that starts on an ECU that no master holds: after a
        case that failed, on a new one."""
        if self.problems() > self.clean:
            self.start_anew()
            self.clean = self.problems()
        with self.subTest(what):
            yield

    def problems(self):
        """The failures and errors reported so far (of this test's subtests too)."""
        return len(self.result.failures) + len(self.result.errors) if self.result is not None else 0

    def tearDown(self):
        failed = self.problems() > self.reported
        type(self).restart = True  # until the ECU's state has been read
        held = [what for what, left in (("a session bound", self.bound() != NO_TL),
                                        ("a TCP master's connection open", self.m.peers.ports)) if left]
        type(self).restart = bool(held) or failed
        # What a failed test left is its failure's doing, already reported.
        if held and not failed:
            self.fail(f"the test left {' and '.join(held)}")

    # ---- helpers --------------------------------------------------------------------------

    def bound(self):
        return bound_tl(self.memory)

    def seen(self):
        self.m.seen()

    def step_until(self, pred, ecu_ms):
        self.assertTrue(self.m.step_until(pred, ecu_ms), f"not within {ecu_ms} ms of ECU time")

    def step_to(self, ecu_ms):
        """Steps until the ECU's time is ecu_ms."""
        while self.bridge.now() < ecu_ms:
            self.bridge.step(1)

    def unanswered(self, names, packet=CONNECT):
        """Each master sends the packet; the ECU takes them all and answers none."""
        before = {n: len(self.m.answers(n)) for n in names}
        for n in names:
            if n == "can":
                self.m.can_send(packet)
            else:
                self.m.send(n, framed(packet))
        self.seen()
        self.bridge.step(20)
        self.m.synced()
        self.assertEqual({n: self.m.answers(n)[before[n]:] for n in names}, {n: [] for n in names})

    def served(self, name, packet, expected, tries=5):
        """The master's packet answered; sent again after a second of ECU
        time without an answer, as a master does (a UDP datagram reaching a
        connection that is being reopened is lost)."""
        for _ in range(tries):
            answer = self.m.ask(name, packet, ecu_ms=1000)
            if answer is not None:
                self.assertEqual(answer.hex(), expected.hex())
                return
        self.fail(f"{name}: no answer in {tries} tries")

    def session(self, name, answer):
        """CONNECT answered, DISCONNECT answered, the transport layer released."""
        self.served(name, CONNECT, answer)
        self.served(name, DISCONNECT, b"\xFF")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        self.bridge.step(20)  # UDP: the connection closed and open again for any remote

    # ---- tests ----------------------------------------------------------------------------

    def test_1_a_forged_connect_holds_the_slave_only_until_30s_of_silence(self):
        self.m.tcp("t", MASTER_B)
        self.m.forge(FORGED, framed(CONNECT))
        self.step_until(lambda: self.bound() == UDP_TL, 5000)
        start = self.bridge.now()
        # Real masters on UDP (another address: dropped by the connection's
        # filter), TCP and CAN (refused: the session is taken) get no answer,
        # at first and shortly before the 30 s.
        self.unanswered(["a", "t", "can"])
        # Closing a connection takes what the peer's clock decides (a FIN
        # sent again): the master reconnects with 3 s of the 30 s to spare.
        self.step_to(start + SILENCE_MS - 3000)
        # A connection without a session lasts 30 s at most: the TCP master
        # connects again, as a tool does.
        self.m.close("t")
        self.m.tcp("t", MASTER_B)
        self.unanswered(["a", "t", "can"])
        self.assertEqual(self.bound(), UDP_TL)
        self.step_until(lambda: self.bound() == NO_TL, 4000)
        self.assertLessEqual(abs(self.bridge.now() - start - SILENCE_MS), 100)
        self.bridge.step(20)
        for name, answer in (("a", CONNECT_ANSWER_ETH), ("t", CONNECT_ANSWER_ETH), ("can", CONNECT_ANSWER_CAN)):
            with self.subTest(name):
                self.session(name, answer)
        self.m.close("t")

    def test_2_garbage_and_a_refused_connect_do_not_bind_udp(self):
        self.m.forge(FORGED, bytes.fromhex("DEADBEEF"))
        self.seen()
        self.session("a", CONNECT_ANSWER_ETH)
        # A UDP master refused while the CAN master holds the session does
        # not keep the connection from a master on another address.
        self.served("can", CONNECT, CONNECT_ANSWER_CAN)
        self.unanswered(["a"])
        self.served("can", DISCONNECT, b"\xFF")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        self.session("b", CONNECT_ANSWER_ETH)

    def test_3_a_master_speaking_every_20s_keeps_its_session(self):
        self.served("a", CONNECT, CONNECT_ANSWER_ETH)
        start = self.bridge.now()
        for i in range(1, 7):
            self.step_to(start + 20000 * i)
            self.served("a", GET_STATUS, bytes.fromhex("FF0000000000"))
            # a TCP master, connected anew each time (a connection without a
            # session lasts 30 s at most)
            self.m.close("t")
            self.m.tcp("t", MASTER_B)
            self.unanswered(["t"])
            self.assertEqual(self.bound(), UDP_TL)
        self.assertGreaterEqual(self.bridge.now() - start, 120000)
        self.session("a", CONNECT_ANSWER_ETH)
        self.m.close("t")

    def test_4_a_measuring_session_goes_on_in_silence_until_another_master_takes_over(self):
        self.served("can", CONNECT, CONNECT_ANSWER_CAN)
        steps = [FreeDaq(), AllocDaq(daq_count=1), AllocOdt(daq_list_num=0, odt_count=1),
                 AllocOdtEntry(daq_list_num=0, odt_num=0, odt_entries_count=1),
                 SetDaqPtr(daq_list_num=0, odt_num=0, odt_entry_num=0),
                 WriteDaq(bit_offset=0xFF, size_of_daq_element=4, address=self.addr[COUNTER_10MS]),
                 SetDaqListMode(mode=0, daq_list_num=0, event_channel_num=1, transmission_rate_prescaler=1,
                                daq_list_prio=0)]
        for layer in steps:
            self.served("can", request(layer), b"\xFF")
        self.served("can", request(StartStopDaqList(mode=2, daq_list_number=0)), b"\xFF\x00")
        self.served("can", request(StartStopSynch(mode=1)), b"\xFF")
        dtos = lambda: [p for p in self.m.can_take() if p[0] < 0xFC]  # noqa: E731
        before = len(dtos())
        self.bridge.step(SILENCE_MS * 2 // 10)
        self.assertGreaterEqual(len(dtos()) - before, SILENCE_MS * 2 // 10 - 10)
        self.assertEqual(self.bound(), CAN_TL)
        self.m.tcp("t", MASTER_B)
        self.served("t", CONNECT, CONNECT_ANSWER_ETH)
        self.assertEqual(self.bound(), TCP_TL)
        self.bridge.step(5)
        stopped = len(dtos())
        self.bridge.step(50)
        self.assertEqual(len(dtos()), stopped, "DTOs after the takeover")
        self.unanswered(["can"], GET_STATUS)
        self.served("t", DISCONNECT, b"\xFF")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        self.m.close("t")

    def test_5_a_packet_cut_by_the_end_of_a_tcp_connection_is_not_completed_by_the_next(self):
        self.m.tcp("c1", MASTER_A)
        self.m.send("c1", bytes.fromhex("06000000F2BF"))  # two of the six bytes of a packet
        self.step_until(lambda: self.memory.read("Xcp_TcpEthRxData", "<H", TCP_PENDING) == 6, 5000)
        self.m.close("c1")
        self.m.tcp("c2", MASTER_A)  # refused while the server reopens: tried again
        # The first CONNECT on the new connection is answered (not taken as
        # the rest of the old packet).
        self.assertEqual(self.m.answered_at_once("c2", CONNECT), CONNECT_ANSWER_ETH)
        self.served("c2", DISCONNECT, b"\xFF")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        self.m.close("c2")

    def test_6_a_packet_before_the_connect_in_one_datagram_leaves_udp_to_its_master(self):
        mixes = (("GET_STATUS", GET_STATUS), ("SYNCH", SYNCH), ("a CONNECT of one byte", b"\xFF"))
        for what, first in mixes:
            with self.case(what):
                since = len(self.m.answers("a"))
                self.m.send("a", framed(first) + framed(CONNECT))
                self.assertEqual(self.m.answer("a", since, 1000), CONNECT_ANSWER_ETH)
                self.assertEqual(self.m.answers("a")[since:], [CONNECT_ANSWER_ETH])
                self.assertEqual(self.bound(), UDP_TL)
                self.bridge.step(50)  # the socket adaptor's cycles: a close would be done by now
                # Answers in step; a second peer is answered nothing and
                # cannot end the session.
                self.assertEqual(self.m.ask("a", GET_STATUS), STATUS_ANSWER)
                self.unanswered(["b"], GET_STATUS)
                self.unanswered(["b"], DISCONNECT)
                self.assertEqual(self.bound(), UDP_TL)
                self.assertEqual(self.m.ask("a", GET_STATUS), STATUS_ANSWER)
                self.assertEqual(self.m.ask("a", DISCONNECT), b"\xFF")
                self.step_until(lambda: self.bound() == NO_TL, 200)
                self.bridge.step(20)

    def test_7_a_tcp_master_that_vanishes_frees_the_server_after_30s(self):
        self.m.tcp("gone", MASTER_B)
        self.served("gone", CONNECT, CONNECT_ANSWER_ETH)
        # Its last packet, one the slave drops unanswered, acknowledges the
        # answer: the ECU has nothing left to send (a retransmission limit
        # would end the connection after 15 s).
        last = self.bridge.now()
        self.m.send("gone", framed(bytes([0x12])))
        self.seen()
        self.assertEqual(self.bound(), TCP_TL)
        # The master vanishes with its socket open: no FIN, no reset, its
        # address off the peer's end (no answer to ARP either).
        self.net.peer_run(["ip", "addr", "del", f"{MASTER_B}/16", "dev", self.net.peer_if], check=True)
        try:
            self.bridge.step(1000)
            self.assertEqual(self.bound(), TCP_TL)
            # A new master is refused while the session lasts, then its
            # connection is taken and its CONNECT answered.
            self.m.tcp("next", MASTER_A, attempts=(SILENCE_MS + 1000 - (self.bridge.now() - last)) // 100)
            self.served("next", CONNECT, CONNECT_ANSWER_ETH)
            self.assertLessEqual(self.bridge.now() - last, SILENCE_MS + 1000)
            self.assertGreaterEqual(self.bridge.now() - last, SILENCE_MS)
            self.served("next", DISCONNECT, b"\xFF")
            self.step_until(lambda: self.bound() == NO_TL, 200)
            self.m.close("next")
        finally:
            self.net.add_peer_ip(f"{MASTER_B}/16")
            self.m.close("gone")

    def test_8_a_tcp_master_that_closes_its_connection_ends_its_session(self):
        self.m.tcp("first", MASTER_A)
        self.served("first", CONNECT, CONNECT_ANSWER_ETH)
        self.assertEqual(self.bound(), TCP_TL)
        self.m.close("first")  # FIN, no DISCONNECT
        # Its close done, the ECU holds no connection: the next client is
        # accepted at its first try.
        self.assertEqual(self.m.ecu_connections(), {}, "the ECU's connections once the master's close is done")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        # The next client, from the other address, is answered only after
        # its own CONNECT.
        self.m.tcp("next", MASTER_B, attempts=1)
        self.unanswered(["next"], GET_STATUS)
        self.assertEqual(self.bound(), NO_TL)
        self.served("next", CONNECT, CONNECT_ANSWER_ETH)
        self.served("next", GET_STATUS, STATUS_ANSWER)
        self.served("next", DISCONNECT, b"\xFF")
        self.step_until(lambda: self.bound() == NO_TL, 200)
        self.m.close("next")

    def test_9_a_tcp_connection_without_a_session_frees_the_server_after_30s(self):
        """An idle client (never CONNECT, or silent after DISCONNECT; to the
        ECU the same as one that vanished) holds the one-connection server
        for 30 s of ECU time, from its accept or its session's end; a master
        retrying every 100 ms is then served. The accept counts, not the
        client's first SYN: the ECU time that passed while Linux sent a SYN
        again (one the ECU missed, here lost on the wire) is not part of the
        30 s."""
        # The idle client's SYNs, dropped on their way out of the peer's end
        # (after Linux took them as sent).
        idle_syn = f"ip saddr {MASTER_B} tcp dport {TCP_PORT} tcp flags & (syn | ack) == syn"
        for what, lost, packets in (("no CONNECT", 0, ()), ("no CONNECT, its first three SYNs lost", 3, ()),
                                    ("after DISCONNECT", 0, ((CONNECT, CONNECT_ANSWER_ETH), (DISCONNECT, b"\xFF")))):
            with self.case(what):
                drop = NftDrop(self.net, "netdev", f'type filter hook egress device "{self.net.peer_if}" '
                               'priority 0', idle_syn, count=lost) if lost else None
                start = self.m.tcp("idle", MASTER_B)
                if drop:
                    self.assertEqual(drop.dropped(), lost, "the idle client's SYNs lost")
                    drop.close()
                for packet, answer in packets:
                    start = self.bridge.now()
                    self.served("idle", packet, answer)
                self.step_until(lambda: self.bound() == NO_TL, 200)
                self.bridge.step(100)
                resent = self.m.syns_resent()
                self.m.tcp("next", MASTER_A, attempts=(SILENCE_MS + 1000 - (self.bridge.now() - start)) // 100)
                self.assertGreaterEqual(self.bridge.now() - start, SILENCE_MS)
                self.assertLessEqual(self.bridge.now() - start, SILENCE_MS + 1000,
                                     f"the peer's kernel sent {self.m.syns_resent() - resent} of the next master's "
                                     "SYNs again")
                self.session("next", CONNECT_ANSWER_ETH)
                self.m.close("next")
                self.m.close("idle")


if __name__ == "__main__":
    unittest.main()
