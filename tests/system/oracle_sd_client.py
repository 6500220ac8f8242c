"""Service discovery's client side in the running process on the veth pair of
a test network (vecuclient.netns; run as root), clock directed.

The peer gets VLAN 3 (a TAP joined by the helper's VLAN relay) with
10.3.0.50/16 and plays the server of the searched services: scapy's
SOME/IP-SD layer writes its OFFERs, ACKs and NACKs, sent from
10.3.0.50:30490; tshark's SOME/IP-SD dissector reads what the ECU sends.
The states the ECU reports to the mode manager are gdb dynamic printf
points on BswM_Sd_ClientServiceCurrentState and
BswM_Sd_ConsumedEventGroupCurrentState with the 10 ms run counter.

Time only moves with the test's ticks. A message from the peer is sent with
the clock standing; the test waits until it has crossed to the ECU's end of
the veth pair (a packet socket there sees it) and then steps one 10 ms run at
a time until a printf point on Sd_RxIndication shows the run that took it.

The tests share one process and run in order; each starts from the state
the one before left.
"""

import socket
import subprocess
import unittest

from vecuclient import netns as vecu_netns
from gdbcall import Gdb
from oracle_eth_veth import memory_reader, start_ecu_on_veth, veth_network
from oracle_sd import ECU_IP, MCAST, PEER_IP, RING, SD_PORT, SdCapture
from scapy.contrib.automotive.someip import (
    SD, SDEntry_EventGroup, SDEntry_Service, SDOption_IP4_EndPoint, SDOption_IP4_Multicast, SOMEIP)
from vecu import ProcessMemory, wait_until

ECU_MAC = "02:00:00:00:2a:10"
ETH_P_ALL = 0x0003
RUN = "kvo_OsCounters_Cnt_10ms_u32"
STEP = 10                    # ticks of one 10 ms step
CLIENT, GROUP = 1, 3         # client 25665 and its consumed event group 3 (event group 1)
SRV, EVENTGROUP = 25665, 1
OTHERS = (25665, 25648, 25624)
DOWN, UP = 0, 1
RX_WAIT = 120.0              # s for a peer's message to reach the ECU's controller (a loaded host)

# The peer's sender: one hex message per line, from 10.3.0.50:30490 to the ECU.
PEER = r"""
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
for line in sys.stdin:
    s.sendto(bytes.fromhex(line.strip()), (sys.argv[3], int(sys.argv[4])))
    print("sent", flush=True)
"""


def entries(f, field):
    return f[field].split(";") if f[field] else []


def service_ids(f):
    return [int(x, 16) for x in entries(f, "someipsd.entry.serviceid")]


def finds_of(f):
    """The service ids of the FIND entries of a message."""
    return [s for s, t in zip(service_ids(f), entries(f, "someipsd.entry.type")) if t == "0x00"]


class SdClientOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        veth_network(cls)
        tap = cls.net.add_vlan(3, ip=f"{PEER_IP}/16")
        # The peer knows the ECU's address without asking, so that it sends
        # with the clock standing.
        r = cls.net.peer_run(["ip", "neigh", "replace", ECU_IP, "lladdr", ECU_MAC, "dev", tap, "nud", "permanent"],
                             text=True)
        assert r.returncode == 0, r.stderr
        start_ecu_on_veth(cls, gdb=False)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        # What reaches the ECU's end of the pair.
        cls.ecu_end = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
        cls.ecu_end.bind((cls.net.ecu_if, 0))
        cls.addClassCleanup(cls.ecu_end.close)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        cls.gdb.dprintf("*BswM_Sd_ClientServiceCurrentState", "CS %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi", RUN)
        cls.gdb.dprintf("*BswM_Sd_ConsumedEventGroupCurrentState", "CG %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)$rsi", RUN)
        cls.gdb.dprintf("*SoAd_RequestIpAddrAssignment", "JOIN %u %u\n", "(unsigned)$rdi & 0xFF", RUN)
        cls.gdb.dprintf("*Sd_RxIndication", "SDRX %u %u\n", "(unsigned)$rdi & 0xFFFF", RUN)
        cls.cap = SdCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.sender = cls.net.peer(["/usr/bin/python3", "-c", PEER, PEER_IP, str(SD_PORT), ECU_IP, str(SD_PORT)],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.sender.kill)
        cls.session = 0

    # ---- helpers -------------------------------------------------------------------

    def step(self, n=1):
        self.clock.ticks(STEP * n)

    def run_now(self):
        return self.memory.read(RUN, "<I")

    def states(self, prefix, handle):
        """(state, run) of each report of the handle so far."""
        return [(int(s), int(r)) for h, s, r in self.gdb.calls(prefix) if int(h) == handle]

    def step_until(self, pred, limit):
        """Steps one at a time until pred() holds (at most limit steps); pred's last value."""
        got = pred()
        for _ in range(limit):
            if got:
                break
            self.step()
            got = pred()
        return got

    def frames(self, pred):
        self.cap.sync()
        return [f for f in self.cap.sd() if pred(f)]

    def to_peer(self):
        return self.frames(lambda f: f["ip.dst"] == PEER_IP)

    def finds(self, srv):
        return self.frames(lambda f: f["ip.dst"] == MCAST and srv in finds_of(f))

    def send(self, *items):
        """One SD message of the peer (entries, then options); returns the run
        in which the ECU took it."""
        sd = SD()
        sd.flags = 0xC0
        sd.set_entryArray([i for i in items if not hasattr(i, "l4_proto")])
        opts = [i for i in items if hasattr(i, "l4_proto")]
        if opts:
            sd.set_optionArray(opts)
        type(self).session += 1
        payload = bytes(SOMEIP(srv_id=0xFFFF, sub_id=0x1, method_id=0x0100, client_id=0,
                               session_id=type(self).session, iface_ver=1, msg_type=2) / sd)
        taken = len(self.gdb.calls("SDRX"))
        waiting = self.cap.ecu_read(RING)
        self.ecu_end.setblocking(False)
        try:
            while True:
                self.ecu_end.recv(65535)
        except BlockingIOError:
            pass
        self.ecu_end.settimeout(RX_WAIT)
        self.sender.stdin.write(payload.hex() + "\n")
        self.sender.stdin.flush()
        self.assertEqual(self.sender.stdout.readline().strip(), "sent")
        while payload not in self.ecu_end.recv(65535):
            pass
        # The driver's worker stores it in host time; the ECU steps on once it is in.
        wait_until(lambda: self.cap.ecu_read(RING) > waiting, "the message did not reach the ECU's controller",
                   guard_s=RX_WAIT, pause=0.001)
        got = self.step_until(lambda: self.gdb.calls("SDRX")[taken:], 200)
        self.assertTrue(got, "the ECU did not take the message")
        return int(got[0][1])

    def offer(self, ttl=3, addr=PEER_IP, l4=0x11, srv=SRV):
        return self.send(SDEntry_Service(type=0x01, index_1=0, n_opt_1=1, srv_id=srv, inst_id=0, major_ver=1, ttl=ttl,
                                  minor_ver=0),
                  SDOption_IP4_EndPoint(addr=addr, l4_proto=l4, port=40000))

    def ack(self, ttl=3, mcast=None):
        if mcast is None:
            return self.send(SDEntry_EventGroup(type=0x07, srv_id=SRV, inst_id=0, major_ver=1, ttl=ttl, cnt=0,
                                                eventgroup_id=EVENTGROUP))
        return self.send(SDEntry_EventGroup(type=0x07, index_1=0, n_opt_1=1, srv_id=SRV, inst_id=0, major_ver=1,
                                            ttl=ttl, cnt=0, eventgroup_id=EVENTGROUP),
                         SDOption_IP4_Multicast(addr=mcast, l4_proto=0x11, port=40000))

    def reported(self, prefix, handle, state, since):
        """Whether the handle was reported in state at a run after `since`."""
        return any(s == state and r > since for s, r in self.states(prefix, handle))

    def subscribes(self, before):
        """The messages to the peer after the first `before` that carry a SUBSCRIBE with a TTL."""
        return [f for f in self.to_peer()[before:] if "0x06" in entries(f, "someipsd.entry.type")
                and any(t != "0" for t in entries(f, "someipsd.entry.ttl"))]

    def make_available(self):
        """OFFER, the group's SUBSCRIBE and its ACK: client and group available."""
        since, before = self.run_now(), len(self.to_peer())
        self.offer()
        self.assertTrue(self.step_until(lambda: self.reported("CS", CLIENT, UP, since), 3))
        self.assertTrue(self.step_until(lambda: self.subscribes(before), 100))
        self.ack()
        self.assertTrue(self.step_until(lambda: self.reported("CG", GROUP, UP, since), 3))

    def search_again(self):
        """Client 1 released, then requested with its group: it searches again."""
        self.assertEqual(self.gdb.call("Sd_ClientServiceSetState", CLIENT, 0) & 0xFF, 0)
        self.step()
        results = self.gdb.call_in_one_stop([("Sd_ClientServiceSetState", CLIENT, 1),
                                             ("Sd_ConsumedEventGroupSetState", GROUP, 1)])
        self.assertEqual([r & 0xFF for r in results], [0, 0])

    # ---- tests ---------------------------------------------------------------------

    def test_1_finds_after_start_up(self):
        seen = {}
        for step in range(1, 1500):
            self.step()
            for f in self.frames(lambda f: f["ip.dst"] == MCAST and finds_of(f)):
                seen.setdefault(f["someip.sessionid"], (step, f))
            if len(seen) >= 7 and step > max(s for s, _ in seen.values()) + 60:
                break
        msgs = [seen[k] for k in sorted(seen, key=lambda k: int(k, 16))]
        first = msgs[0][1]
        # All four in the first message, after the servers' OFFERs: no option, TTL 1000 for 33333.
        types = entries(first, "someipsd.entry.type")
        self.assertEqual(types, ["0x01"] * 4 + ["0x00"] * 4)
        self.assertEqual(service_ids(first)[4:], [33333, *OTHERS])
        self.assertEqual(entries(first, "someipsd.entry.ttl")[4:], ["1000", "3", "3", "3"])
        self.assertEqual([int(x, 16) for x in entries(first, "someipsd.entry.numopt1")[4:]], [0] * 4)
        self.assertEqual((first["vlan.id"], first["ip.src"], first["udp.dstport"]), ("3", ECU_IP, str(SD_PORT)))
        self.assertEqual(first["_ws.malformed"], "")
        # The first message may wait one step for the transmit connection's
        # socket: the times count from the second, 30 ms after the phases
        # began. A frame leaves the controller's worker after the step that
        # sent it, so each step is observed to within one.
        origin = msgs[1][0] - 3
        steps = {srv: [s - origin for s, f in msgs if srv in finds_of(f)] for srv in (33333, *OTHERS)}
        self.assertIn(steps[33333][0], (0, 1, 2), steps)
        for srv, want in [(33333, [3, 9, 21])] + [(srv, [4, 12, 28]) for srv in OTHERS]:
            self.assertEqual(len(steps[srv]), 4, steps)
            for got, expected in zip(steps[srv][1:], want):
                self.assertLessEqual(abs(got - expected), 1, steps)
        # 33333 and the others alternate: seven messages, then no more FINDs.
        self.assertEqual(len(msgs), 7, [s for s, _ in msgs])

    def test_2_offer_during_repetition_then_subscribe_nack_and_ack(self):
        # Client 1 searches again and the peer offers after its second FIND.
        # The search ends early: fewer than its four FINDs. (Should the OFFER
        # reach the ECU only after the repetitions on a loaded host, the search
        # is made again.)
        for _ in range(3):
            self.search_again()
            before = len(self.finds(SRV))
            self.assertTrue(self.step_until(lambda: len(self.finds(SRV)) >= before + 2, 20))
            since, peer_before = self.run_now(), len(self.to_peer())
            self.offer()
            self.assertTrue(self.step_until(lambda: self.reported("CS", CLIENT, UP, since), 3))
            self.step(60)
            if len(self.finds(SRV)) < before + 4:
                break
        else:
            self.fail("no OFFER reached the ECU during the repetitions")
        # Its consumed group subscribes at the offering node.
        got = self.subscribes(peer_before)
        self.assertEqual(len(got), 1, got)
        sub = got[0]
        self.assertEqual((sub["vlan.id"], sub["ip.src"], sub["udp.dstport"], sub["_ws.malformed"]),
                         ("3", ECU_IP, str(SD_PORT), ""))
        self.assertEqual((sub["someipsd.entry.type"], service_ids(sub), sub["someipsd.entry.ttl"],
                          int(sub["someipsd.entry.eventgroupid"], 16), int(sub["someipsd.entry.counter"], 16)),
                         ("0x06", [SRV], "3", EVENTGROUP, 0))
        self.assertEqual((sub["someipsd.option.ipv4address"], int(sub["someipsd.option.proto"], 0),
                          sub["someipsd.option.port"]), (ECU_IP, 17, "40000"))
        # A NACK leaves the group down.
        since = self.run_now()
        self.ack(ttl=0)
        self.step(20)
        self.assertFalse(self.reported("CG", GROUP, UP, since), self.states("CG", GROUP))
        # The next OFFER subscribes again; an ACK with the discovery's own
        # multicast group makes the group available and joins nothing.
        peer_before = len(self.to_peer())
        self.offer()
        self.assertTrue(self.step_until(lambda: self.subscribes(peer_before), 100))
        self.ack(mcast=MCAST)
        self.assertTrue(self.step_until(lambda: self.reported("CG", GROUP, UP, since), 3))
        self.step(5)
        self.assertEqual(self.gdb.calls("JOIN"), [])

    def test_3_offer_ttl_expiry_and_stop_offer(self):
        # The last OFFER was taken in the step after `sent`: without a renewal
        # the client goes down 3 s (300 steps) later and the group withdraws.
        peer_before = len(self.to_peer())
        taken = self.offer()
        # The renewed SUBSCRIBE's ACK keeps the group available beyond the client's TTL.
        self.assertTrue(self.step_until(lambda: self.subscribes(peer_before), 100))
        self.ack()
        peer_before = len(self.to_peer())
        self.step(250)
        self.assertTrue(self.step_until(lambda: self.reported("CS", CLIENT, DOWN, taken), 60))
        down = [r for s, r in self.states("CS", CLIENT) if s == DOWN and r > taken][0]
        self.assertIn(down - taken, (299, 300, 301))
        self.assertIn((DOWN, down), self.states("CG", GROUP))
        stops = self.step_until(lambda: [f for f in self.to_peer()[peer_before:]
                                         if entries(f, "someipsd.entry.ttl") == ["0"]], 5)
        self.assertEqual(len(stops), 1, self.to_peer()[peer_before:])
        self.assertEqual((stops[0]["someipsd.entry.type"], service_ids(stops[0]),
                          int(stops[0]["someipsd.entry.eventgroupid"], 16)), ("0x06", [SRV], EVENTGROUP))
        # Available again; a STOP OFFER with the accepted endpoint ends it at once.
        self.make_available()
        since = self.run_now()
        self.offer(ttl=0)
        self.step()
        self.assertTrue(self.reported("CS", CLIENT, DOWN, since), self.states("CS", CLIENT))
        self.assertTrue(self.reported("CG", GROUP, DOWN, since), self.states("CG", GROUP))
        # Either way no search follows until the client is released and requested again.
        finds = len(self.finds(SRV))
        self.step(100)
        self.assertEqual(len(self.finds(SRV)), finds)
        self.search_again()
        self.assertTrue(self.step_until(lambda: len(self.finds(SRV)) > finds, 5))

    def test_4_offer_while_the_subscribe_waits_and_a_late_ack(self):
        self.step(40)  # past the FINDs
        since, peer_before = self.run_now(), len(self.to_peer())
        # A TTL longer than the ACK wait, so that the client stays available.
        self.offer(ttl=30)
        self.assertTrue(self.step_until(lambda: self.subscribes(peer_before), 100))
        peer_before = len(self.to_peer())
        self.offer(ttl=30)
        got = self.step_until(lambda: self.subscribes(peer_before), 100)
        self.assertEqual(len(got), 1, got)
        self.assertEqual((entries(got[0], "someipsd.entry.type"), entries(got[0], "someipsd.entry.ttl")),
                         (["0x06", "0x06"], ["0", "3"]))
        # The ACK comes after the 3 s wait: ignored, the group stays down.
        self.step(310)
        self.ack()
        self.step(10)
        self.assertFalse(self.reported("CG", GROUP, UP, since), self.states("CG", GROUP))
        self.assertTrue(self.reported("CS", CLIENT, UP, since))
        self.offer(ttl=0)
        self.step()

    def test_5_offers_outside_the_subnet_or_not_udp_are_ignored(self):
        since = self.run_now()
        for addr, l4 in (("10.4.0.50", 0x11), (PEER_IP, 0x06)):
            self.offer(addr=addr, l4=l4)
            self.step(10)
            self.assertEqual([s for s in self.states("CS", CLIENT) if s[1] > since], [], (addr, l4))
        self.offer()
        self.assertTrue(self.step_until(lambda: self.reported("CS", CLIENT, UP, since), 3))


if __name__ == "__main__":
    unittest.main()
