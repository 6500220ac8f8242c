"""Service discovery in the running process on the veth pair of a test
network (vecuclient.netns; run as root), clock directed.

The peer gets VLAN 3 (a TAP joined by the helper's VLAN relay) with
10.3.0.50/16; the ECU's 10.3.0.16 comes up there at start-up and its four
services are offered to 239.0.0.1:30490. tshark's SOME/IP-SD dissector reads
what the ECU sends; scapy's SOME/IP-SD layer writes what the peer sends.

Where a case depends on when the ECU takes a message up, the test waits
until the datagram is in the receive ring of the ECU's Ethernet controller
before it ticks, and gdb prints, with the 1 ms counter, the
service discovery's receptions (with the phase and offer timer of the
servers at that moment), the destinations it sends to and the subscriber
slots it disables; the verdicts are taken from those.
"""

import queue
import subprocess
import threading
import time
import unittest

from vecuclient import netns as vecu_netns
from gdbcall import Gdb
from oracle_eth_veth import ECU_MAC, MARKER_TYPE, Capture, start_ecu_on_veth, veth_network
from scapy.contrib.automotive.someip import (
    SD, SDEntry_EventGroup, SDEntry_Service, SDOption_IP4_EndPoint, SOMEIP)
from vecu import ProcessMemory

ECU_IP = "10.3.0.16"
PEER_IP = "10.3.0.50"
MCAST = "239.0.0.1"
SD_PORT = 30490
STEP = 10
WAIT_STEPS = 3000
# Frames waiting in the receive ring of the ECU's Ethernet controller.
RING = "Eth_Real.m_Controllers[0].m_RxFrameCount"
TX_CONNECTION = 14  # the service discovery's transmit socket connection
MULTICAST_PDU, UNICAST_PDU = "0", "1"
DOWN, INITIAL_WAIT, REPETITION, MAIN = 0, 1, 2, 3
MS = "Os_const_counters[1].dynamic->value"
SRV = "Sd_SrvrSrvAdminTable_ast"
EH = "Sd_EveHdlrAdminTable_ast"


def ip_value(text):
    return int.from_bytes(bytes(int(x) for x in text.split(".")), "big")


PEER_SEND = r"""
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
if int(sys.argv[3].split(".")[0]) >= 224:
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(sys.argv[1]))
s.sendto(bytes.fromhex(sys.argv[5]), (sys.argv[3], int(sys.argv[4])))
"""


class SdCapture(Capture):
    """Every SD message the ECU sends, all occurrences of each field."""

    FILTER = "ether src 02:00:00:00:2a:10"
    FIELDS = ("eth.type", "eth.dst", "vlan.id", "ip.src", "ip.dst", "udp.srcport", "udp.dstport", "udp.checksum.status",
              "someip.messageid", "someip.sessionid", "someip.protoversion", "someip.interfaceversion",
              "someip.messagetype", "someipsd.flags.reboot", "someipsd.flags.unicast", "someipsd.entry.type",
              "someipsd.entry.serviceid", "someipsd.entry.instanceid", "someipsd.entry.majorver",
              "someipsd.entry.ttl", "someipsd.entry.eventgroupid",
              "someipsd.entry.counter", "someipsd.entry.index1", "someipsd.entry.numopt1", "someipsd.option.type",
              "someipsd.option.ipv4address", "someipsd.option.proto", "someipsd.option.port", "_ws.malformed")

    def __init__(self, net):  # pylint: disable=super-init-not-called
        self.net = net
        argv = ["tshark", "-n", "-l", "-i", net.peer_if, "-f", self.FILTER, "-o", "udp.check_checksum:TRUE",
                "-d", f"udp.port=={SD_PORT},someip", "-T", "fields", "-E", "separator=|", "-E", "occurrence=a",
                "-E", "aggregator=;"]
        for f in self.FIELDS:
            argv += ["-e", f]
        self.proc = net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        self.all = []
        threading.Thread(target=self._read, daemon=True).start()
        self._wait_running()

    def sd(self):
        while True:
            try:
                f = self.lines.get_nowait()
            except queue.Empty:
                return [f for f in self.all if f["udp.srcport"] == str(SD_PORT)]
            if f["eth.type"] != f"{MARKER_TYPE:#06x}":
                self.all.append(f)


class SdOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls)
        cls.tap = cls.net.add_vlan(3, ip=f"{PEER_IP}/16")
        # The peer's datagrams leave at once, without waiting on ARP.
        r = cls.net.peer_run(["ip", "neigh", "replace", ECU_IP, "lladdr", ECU_MAC.hex(":"), "dev", cls.tap,
                              "nud", "permanent"], text=True)
        assert r.returncode == 0, r.stderr
        start_ecu_on_veth(cls, gdb=False)
        cls.cap = SdCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.mem = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.mem.close)
        timer = f"{SRV}[1].ComTmr_st"
        cls.gdb.dprintf("*Sd_RxIndication", "RX %u %u %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", MS,
                        f"(unsigned){SRV}[0].ComPhase_en", f"(unsigned){SRV}[1].ComPhase_en",
                        f"{timer}.TmrCounter_u32", f"{timer}.TmrCompareValue_u32")
        addr = "((TcpIp_SockAddrInetType*)$rsi)"
        cls.gdb.dprintf("*SoAd_SetRemoteAddr", "DEST %u %u %u\n", f"{addr}->addr[0]", f"(unsigned){addr}->port", MS)
        cls.gdb.stop()
        try:
            cls.gdb.console_command(f"condition $bpnum ((unsigned)$rdi & 0xFFFF) == {TX_CONNECTION} && "
                                    f"{addr}->port != 0")
        finally:
            cls.gdb.resume()
        cls.gdb.dprintf("*Sd_SrvrDataFanOutCtrlDisable", "OFF %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi & 0xFF", f"(unsigned){EH}[(unsigned)$rdi & 0xFFFF]."
                        "Sd_SubscribeHnd_st[(unsigned)$rsi & 0xFF].SubscribeActv_b", MS)
        # The session ids the peer's node gives its unicast and multicast messages.
        cls.sessions = {"unicast": 0, "multicast": 0}
        cls.places = {}

    # ---- helpers -------------------------------------------------------------

    def sent(self):
        """Every SD message the ECU has sent so far, all of them captured."""
        self.cap.sync_sent(self.read)
        return self.cap.sd()

    def tick_until(self, pred, count):
        """The messages that satisfy pred once there are count of them, or
        those there are after WAIT_STEPS steps (the capture read up to each
        step's end)."""
        got = []
        for _ in range(WAIT_STEPS):
            got = [f for f in self.sent() if pred(f)]
            if len(got) >= count:
                return got
            self.clock.ticks(STEP)
        return got

    def step(self, n=1):
        self.clock.ticks(STEP * n)

    def in_main_phase(self):
        """Ticks until every server offers cyclically (at once when an
        earlier test got there)."""
        for _ in range(WAIT_STEPS):
            if all(self.read(f"{SRV}[{i}].ComPhase_en") == MAIN for i in range(4)):
                return
            self.step()
        self.fail("the servers did not reach their main phase")

    def read(self, expression):
        """The current value of an unsigned variable of the ECU (read from
        its memory; its place and size from gdb once)."""
        places = self.places
        if expression not in places:
            self.gdb.at_idle()
            try:
                places[expression] = (self.gdb._value(f"(long)&{expression}"),
                                      self.gdb._value(f"(long)sizeof({expression})"))
            finally:
                self.gdb.resume()
        where, size = places[expression]
        return int.from_bytes(self.mem.read_bytes(where, size), "little")

    def lines(self, prefix, since=0):
        return self.gdb.calls(prefix)[since:]

    def message(self, entries, options=(), kind="unicast", session=None):
        """An SD message of the peer's node with the next session id of its
        kind (or the one given)."""
        if session is None:
            self.sessions[kind] += 1
            session = self.sessions[kind]
        sd = SD()
        sd.flags = 0xC0
        sd.set_entryArray(list(entries))
        if options:
            sd.set_optionArray(list(options))
        return bytes(SOMEIP(srv_id=0xFFFF, sub_id=0x1, method_id=0x0100, client_id=0, session_id=session,
                            iface_ver=1, msg_type=2) / sd)

    @staticmethod
    def find(srv, major=0xFF):
        return SDEntry_Service(type=0x00, srv_id=srv, inst_id=0xFFFF, major_ver=major, ttl=3, minor_ver=0xFFFFFFFF)

    @staticmethod
    def subscription(srv, eg, endpoint, counter, port, ttl):
        return ([SDEntry_EventGroup(type=0x06, index_1=0, n_opt_1=1, srv_id=srv, inst_id=0, major_ver=1, ttl=ttl,
                                    cnt=counter, eventgroup_id=eg)],
                [SDOption_IP4_EndPoint(addr=endpoint, l4_proto=0x11, port=port)])

    def send(self, payload, to=ECU_IP):
        """Sends payload from the peer's SD endpoint and returns once it
        waits in the ECU controller's receive ring; the next step takes it
        up. Returns the count of the ECU's receptions before."""
        rx = len(self.lines("RX"))
        waiting = self.read(RING)
        r = self.net.peer_run(["/usr/bin/python3", "-c", PEER_SEND, PEER_IP, str(SD_PORT), to, str(SD_PORT),
                               payload.hex()], text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        deadline = time.monotonic() + self.cap.WAIT_TIMEOUT  # only ends a wait on a hung ECU
        while self.read(RING) <= waiting:
            self.assertLess(time.monotonic(), deadline, "the datagram did not reach the ECU")
            time.sleep(0.001)
        return rx

    def taken_up(self, rx):
        """The one reception since rx: (PDU, ms, phase of 12345, phase of
        25666, its offer timer's count and compare value)."""
        got = self.lines("RX", rx)
        self.assertEqual(len(got), 1, got)
        return (got[0][0],) + tuple(int(x) for x in got[0][1:])

    def destinations(self, since_ms):
        """(address, port, ms) of each message the ECU sent from since_ms on."""
        return [(int(a), int(p), int(ms)) for a, p, ms in self.lines("DEST") if int(ms) >= since_ms]

    def to_peer(self, count):
        """The first count messages to the peer, once captured; the ECU
        numbers its messages to that destination 1, 2, 3, ..."""
        got = self.tick_until(lambda f: f["ip.dst"] == PEER_IP, count)
        self.assertEqual([int(f["someip.sessionid"], 16) for f in got], list(range(1, len(got) + 1)))
        self.assertGreaterEqual(len(got), count)
        return got

    def answer(self, before):
        """The one message to the peer after the first `before` ones."""
        got = self.to_peer(before + 1)[before:]
        self.assertEqual(len(got), 1, got)
        return got[0]

    def peer_count(self):
        return len([f for f in self.sent() if f["ip.dst"] == PEER_IP])

    def services(self, f):
        return [int(x, 16) for x in f["someipsd.entry.serviceid"].split(";")]

    def frames_since(self, since, pred, steps=300):
        """The SD frames after the first `since` that satisfy pred, once
        there is one within `steps` steps (the capture read up to each
        step's end)."""
        for _ in range(steps):
            got = [f for f in self.sent()[since:] if pred(f)]
            if got:
                return got
            self.step()
        self.fail("no such message")

    def to_peer_from(self, t):
        return [d for d in self.destinations(t) if d[0] == ip_value(PEER_IP)]

    def test_1_offers_to_the_multicast_endpoint(self):
        to_mcast = lambda f: f["ip.dst"] == MCAST  # noqa: E731
        # One main function (10 ms) at a time from the start: the step of
        # each message and the services it offers.
        seen = {}
        for step in range(1, 1000):
            self.clock.ticks(STEP)
            for f in self.sent():
                if to_mcast(f) and f["someip.sessionid"] not in seen:
                    # The clients' FINDs ride in the same messages: the OFFERs only.
                    seen[f["someip.sessionid"]] = (step, [int(x, 16) for x, t in zip(
                        f["someipsd.entry.serviceid"].split(";"), f["someipsd.entry.type"].split(";")) if t == "0x01"])
            if len(seen) >= 9:
                break
        by_session = [seen[k] for k in sorted(seen, key=lambda k: int(k, 16))]
        # The first message waits one step for the transmit connection's socket,
        # which the socket adaptor opens in the step after the address came: the
        # times count from the second message, 30 ms after the phases began.
        origin = by_session[1][0] - 3
        rel = [(s - origin, ids) for s, ids in by_session]
        others = [25666, 25650, 25628]
        # 12345: 30, 60, 120 ms apart, then 1000; the others 40, 80, 160, then 1000.
        self.assertEqual(rel[0][1], [12345] + others)
        self.assertIn(rel[0][0], (0, 1, 2))
        # A message's step is checked to within one; the order of the
        # sessions and what each offers are exact.
        want = [(3, [12345]), (4, others), (9, [12345]), (12, others), (21, [12345]), (28, others),
                (121, [12345]), (128, others)]
        self.assertEqual([ids for _, ids in rel[1:]], [ids for _, ids in want])
        for (step, _), (expected, _) in zip(rel[1:], want):
            self.assertLessEqual(abs(step - expected), 1, rel)
        got = [f for f in self.cap.sd() if to_mcast(f)]
        first = got[0]
        self.assertEqual((first["vlan.id"], first["ip.src"], first["udp.dstport"]), ("3", ECU_IP, str(SD_PORT)))
        self.assertEqual((int(first["someip.messageid"], 16), int(first["someip.sessionid"], 16)), (0xFFFF8100, 1))
        self.assertEqual((first["someip.protoversion"], first["someip.interfaceversion"],
                          int(first["someip.messagetype"], 16)), ("0x01", "0x01", 2))
        self.assertEqual((first["someipsd.flags.reboot"], first["someipsd.flags.unicast"]), ("1", "1"))
        # The four OFFERs, then the clients' four FINDs (oracle_sd_client).
        self.assertEqual(first["someipsd.entry.type"].split(";")[:4], ["0x01"] * 4)
        self.assertEqual([int(x, 16) for x in first["someipsd.entry.serviceid"].split(";")[:4]],
                         [12345, 25666, 25650, 25628])
        self.assertEqual(first["someipsd.entry.ttl"].split(";")[:4], ["1000", "3", "3", "3"])
        self.assertEqual([int(x, 16) for x in first["someipsd.entry.index1"].split(";")[:4]], [0, 1, 1, 1])
        self.assertEqual(first["someipsd.option.ipv4address"].split(";"), ["160.48.199.30", ECU_IP])
        self.assertEqual(first["someipsd.option.port"].split(";"), ["10000", "40000"])
        self.assertEqual([int(x, 0) for x in first["someipsd.option.proto"].split(";")], [17, 17])
        for f in got:
            self.assertEqual((f["_ws.malformed"], f["udp.checksum.status"]), ("", "1"))
        self.assertEqual([int(f["someip.sessionid"], 16) for f in got[:3]], [1, 2, 3])

    def test_2_unicast_finds_are_answered_in_the_next_main_function(self):
        self.in_main_phase()
        cases = (("25666, major version 1", 25666, 0x01, [25666], [ECU_IP], ["40000"]),
                 ("every service, any major version", 0xFFFF, 0xFF, [12345, 25666, 25650, 25628],
                  ["160.48.199.30", ECU_IP], ["10000", "40000"]))
        for what, srv, major, offered, addresses, ports in cases:
            with self.subTest(what):
                before = self.peer_count()
                rx = self.send(self.message([self.find(srv, major)]))
                self.step()
                pdu, t_rx, *_ = self.taken_up(rx)
                self.assertEqual(pdu, UNICAST_PDU)
                # The main function of the task run that received it sends the answer.
                self.assertEqual(self.to_peer_from(t_rx)[0], (ip_value(PEER_IP), SD_PORT, t_rx))
                f = self.answer(before)
                self.assertEqual((f["vlan.id"], f["ip.src"], f["udp.dstport"]), ("3", ECU_IP, str(SD_PORT)))
                self.assertEqual(f["someipsd.entry.type"].split(";"), ["0x01"] * len(offered))
                self.assertEqual(self.services(f), offered)
                self.assertEqual(f["someipsd.option.ipv4address"].split(";"), addresses)
                self.assertEqual(f["someipsd.option.port"].split(";"), ports)
                self.assertEqual(f["_ws.malformed"], "")

    def test_3_a_multicast_find_late_in_the_period_is_answered_by_multicast(self):
        self.in_main_phase()
        counter = f"{SRV}[1].ComTmr_st.TmrCounter_u32"
        self.assertEqual(self.read(f"{SRV}[1].ComPhase_en"), MAIN)
        # The cyclic offers of 25666 carry 25650 too; an answer offers 25666 alone.
        answer = lambda f: 25666 in self.services(f) and 25650 not in self.services(f)  # noqa: E731
        for late, target in ((False, 200), (True, 700)):
            with self.subTest("late" if late else "early"):
                for _ in range(200):
                    if self.read(counter) == target:
                        break
                    self.step()
                since = len(self.sent())
                rx = self.send(self.message([self.find(25666)], kind="multicast"), to=MCAST)
                self.step()
                pdu, t_rx, _, phase, count, compare = self.taken_up(rx)
                self.assertEqual((pdu, phase, compare), (MULTICAST_PDU, MAIN, 1000))
                # Decided by where the ECU's own period stood when it took the FIND up.
                self.assertEqual(count * 2 > compare, late, count)
                got = self.frames_since(since, answer)
                self.assertEqual(len(got), 1, got)
                self.assertEqual((got[0]["ip.dst"], got[0]["someipsd.entry.type"]),
                                 (MCAST if late else PEER_IP, "0x01"))
                self.step(3)
                self.assertEqual(len([f for f in self.sent()[since:] if answer(f)]), 1)
                self.assertEqual(len(self.to_peer_from(t_rx)), 0 if late else 1)

    def test_4_a_find_during_the_initial_wait_is_not_recorded(self):
        self.in_main_phase()
        phase = f"{SRV}[0].ComPhase_en"
        self.assertEqual(self.gdb.call("Sd_ServerServiceSetState", 0, 0) & 0xFF, 0)
        self.step()
        self.assertEqual(self.read(phase), DOWN)
        self.assertEqual(self.gdb.call("Sd_ServerServiceSetState", 0, 1) & 0xFF, 0)
        self.step()
        self.assertEqual(self.read(phase), INITIAL_WAIT)
        before = self.peer_count()
        rx = self.send(self.message([self.find(12345)]))
        self.step()
        pdu, t_rx, phase_at_rx, *_ = self.taken_up(rx)
        self.assertEqual((pdu, phase_at_rx), (UNICAST_PDU, INITIAL_WAIT))
        # Through the repetitions into the main phase: never answered.
        self.step(30)
        self.assertEqual(self.read(phase), MAIN)
        self.assertEqual(self.to_peer_from(t_rx), [])
        # The same FIND in the main phase is.
        rx = self.send(self.message([self.find(12345)]))
        self.step()
        _, t_rx, phase_at_rx, *_ = self.taken_up(rx)
        self.assertEqual(phase_at_rx, MAIN)
        self.assertEqual(self.to_peer_from(t_rx)[0][2], t_rx)
        self.assertEqual(self.services(self.answer(before)), [12345])

    def test_5_subscriptions_are_acknowledged_or_refused(self):
        self.in_main_phase()
        # A TTL that outlasts the test's waits for the capture.
        before = self.peer_count()
        self.send(self.message(*self.subscription(25666, 1, PEER_IP, 5, 40001, 1000)))
        ack = self.answer(before)
        self.assertEqual((ack["udp.dstport"], ack["someipsd.entry.type"], int(ack["someipsd.entry.serviceid"], 16),
                          ack["someipsd.entry.ttl"], int(ack["someipsd.entry.eventgroupid"], 16),
                          int(ack["someipsd.entry.counter"], 16)),
                         (str(SD_PORT), "0x07", 25666, "1000", 1, 5))
        self.assertEqual(ack["someipsd.option.ipv4address"], "")

        def refused(srv, eg, endpoint, counter, port):
            n = self.peer_count()
            self.send(self.message(*self.subscription(srv, eg, endpoint, counter, port, 3)))
            nack = self.answer(n)
            self.assertEqual((nack["someipsd.entry.type"], int(nack["someipsd.entry.serviceid"], 16),
                              int(nack["someipsd.entry.instanceid"], 0), int(nack["someipsd.entry.majorver"], 0),
                              nack["someipsd.entry.ttl"], int(nack["someipsd.entry.eventgroupid"], 16),
                              int(nack["someipsd.entry.counter"], 16)),
                             ("0x07", srv, 0, 1, "0", eg, counter))
            self.assertEqual(nack["_ws.malformed"], "")

        # An unknown event group of 12345 and an endpoint outside 10.3.0.0/16.
        refused(12345, 99, PEER_IP, 7, 40001)
        refused(25650, 5555, "10.4.0.50", 7, 40001)
        # A second subscriber of the group: its ACK carries the multicast option.
        n = self.peer_count()
        self.send(self.message(*self.subscription(25666, 1, PEER_IP, 9, 40002, 1000)))
        ack = self.answer(n)
        self.assertNotEqual(ack["someipsd.option.type"], "", ack)
        self.assertEqual((ack["someipsd.entry.type"], ack["someipsd.entry.ttl"],
                          int(ack["someipsd.entry.numopt1"], 16), int(ack["someipsd.option.type"], 0),
                          ack["someipsd.option.ipv4address"], ack["someipsd.option.port"]),
                         ("0x07", "1000", 1, 0x14, MCAST, "40000"))
        # A third is acknowledged, a fourth refused: three subscriber slots.
        n = self.peer_count()
        self.send(self.message(*self.subscription(25666, 1, PEER_IP, 10, 40003, 1000)))
        self.assertEqual(self.answer(n)["someipsd.entry.ttl"], "1000")
        refused(25666, 1, PEER_IP, 13, 40004)
        self.assertEqual([self.read(f"{EH}[3].Sd_SubscribeHnd_st[{i}].SubscribeActv_b") for i in range(3)],
                         [1, 1, 1])

    def test_6_a_reboot_of_the_peer_drops_its_subscriptions_and_entries(self):
        self.in_main_phase()
        slots = [f"{EH}[3].Sd_SubscribeHnd_st[{i}].SubscribeActv_b" for i in range(3)]
        self.assertEqual([self.read(s) for s in slots], [1, 1, 1])
        before = self.peer_count()
        off = len(self.lines("OFF"))
        # The reboot flag with session 1 again, and a SUBSCRIBE in the message.
        self.sessions["unicast"] = 0
        rx = self.send(self.message(*self.subscription(25666, 1, PEER_IP, 11, 40005, 1000)))
        self.step()
        _, t_rx, *_ = self.taken_up(rx)
        self.assertEqual([self.read(s) for s in slots], [0, 0, 0])
        self.assertEqual(sorted((h, s, int(ms)) for h, s, active, ms in self.lines("OFF", off) if active == "1"),
                         [("3", str(i), t_rx) for i in range(3)])
        # Its SUBSCRIBE was ignored: no answer.
        self.step(10)
        self.assertEqual(self.to_peer_from(t_rx), [])
        # The node's next message is heard, and its subscriber is the group's
        # only one again: an ACK without the multicast option.
        self.send(self.message(*self.subscription(25666, 1, PEER_IP, 12, 40006, 1000)))
        ack = self.answer(before)
        self.assertEqual((ack["someipsd.entry.type"], ack["someipsd.entry.ttl"], int(ack["someipsd.entry.counter"], 16),
                          ack["someipsd.option.ipv4address"]), ("0x07", "1000", 12, ""))
        self.assertEqual([self.read(s) for s in slots], [1, 0, 0])

    def test_7_a_subscription_not_renewed_ends_with_its_ttl(self):
        self.in_main_phase()
        slot = f"{EH}[5].Sd_SubscribeHnd_st[0].SubscribeActv_b"
        before = self.peer_count()
        off = len(self.lines("OFF"))
        rx = self.send(self.message(*self.subscription(25628, 1, PEER_IP, 3, 40007, 3)))
        self.step()
        _, t_accepted, *_ = self.taken_up(rx)
        ack = self.answer(before)
        self.assertEqual((ack["someipsd.entry.type"], int(ack["someipsd.entry.serviceid"], 16),
                          ack["someipsd.entry.ttl"]), ("0x07", 25628, "3"))
        self.assertEqual(self.read(slot), 1)
        while self.read(MS) < t_accepted + 3100:
            self.step(5)
        # Disabled by the 301st server main function, counting the one that
        # accepted it (its TTL count starts there): 3 s on the ECU's clock.
        self.assertEqual([(h, s, int(ms) - t_accepted) for h, s, active, ms in self.lines("OFF", off) if active == "1"],
                         [("5", "0", 3000)])
        self.assertEqual(self.read(slot), 0)

    def test_8_each_event_group_of_a_service_is_acknowledged(self):
        # 12345 serves groups 11, 12 and 13 from 160.48.199.30/16, to remote
        # ports 20001 and 20002: one message subscribes an endpoint there to
        # 12 and 13.
        self.in_main_phase()
        before = self.peer_count()
        entries, options = self.subscription(12345, 12, "160.48.199.50", 4, 20001, 1000)
        entries.append(SDEntry_EventGroup(type=0x06, index_1=0, n_opt_1=1, srv_id=12345, inst_id=0, major_ver=1,
                                          ttl=1000, cnt=4, eventgroup_id=13))
        rx = self.send(self.message(entries, options))
        self.step()
        _, t_rx, *_ = self.taken_up(rx)
        self.step(5)
        acks = []
        for f in [f for f in self.sent() if f["ip.dst"] == PEER_IP][before:]:
            fields = [f[k].split(";") for k in ("someipsd.entry.type", "someipsd.entry.serviceid",
                                                 "someipsd.entry.ttl", "someipsd.entry.eventgroupid")]
            acks += [(t, int(srv, 16), ttl, int(eg, 16)) for t, srv, ttl, eg in zip(*fields)]
        self.assertEqual(sorted(acks), [("0x07", 12345, "1000", 12), ("0x07", 12345, "1000", 13)],
                         f"answers to the peer after {t_rx} ms")
        self.assertEqual([self.read(f"{EH}[{h}].Sd_SubscribeHnd_st[0].SubscribeActv_b") for h in (0, 1, 2)],
                         [0, 1, 1])


if __name__ == "__main__":
    unittest.main()
