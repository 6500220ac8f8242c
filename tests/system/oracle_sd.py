"""Service discovery in the running process on the veth pair of a test
network (scripts/vecu_netns.py; run as root), clock directed.

The peer gets VLAN 3 (a TAP joined by the helper's VLAN relay) with
10.3.0.50/16; the ECU's 10.3.0.16 comes up there at start-up and its four
services are offered to 239.0.0.1:30490. tshark's SOME/IP-SD dissector reads
what the ECU sends; scapy's SOME/IP-SD layer writes what the peer sends.
"""

import os
import queue
import struct
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.environ.get("VECU_SOURCE", os.path.join(os.path.dirname(__file__), "..", "..")),
                                "scripts"))

import vecu_netns  # noqa: E402
from oracle_eth_veth import BROADCAST, ECU_MAC, MARKER_TYPE, Capture, start_on_veth  # noqa: E402
from scapy.contrib.automotive.someip import (  # noqa: E402
    SD, SDEntry_EventGroup, SDEntry_Service, SDOption_IP4_EndPoint, SOMEIP)
from vecu import DirectedClock  # noqa: E402

ECU_IP = "10.3.0.16"
PEER_IP = "10.3.0.50"
MCAST = "239.0.0.1"
SD_PORT = 30490
STEP = 10
WAIT_STEPS = 3000

PEER_SEND = r"""
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
s.sendto(bytes.fromhex(sys.argv[5]), (sys.argv[3], int(sys.argv[4])))
"""


class SdCapture(Capture):
    """Every SD message the ECU sends, all occurrences of each field."""

    FILTER = "ether src 02:00:00:00:2a:10"
    FIELDS = ("eth.type", "vlan.id", "ip.src", "ip.dst", "udp.srcport", "udp.dstport", "udp.checksum.status",
              "someip.messageid", "someip.sessionid", "someip.protoversion", "someip.interfaceversion",
              "someip.messagetype", "someipsd.flags.reboot", "someipsd.flags.unicast", "someipsd.entry.type",
              "someipsd.entry.serviceid", "someipsd.entry.ttl", "someipsd.entry.eventgroupid",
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

    def sync(self, timeout=120.0):
        """Every frame sent before now is read: a marker frame is sent behind them."""
        import socket
        raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
        raw.bind((self.net.ecu_if, 0))
        try:
            raw.send(BROADCAST + ECU_MAC + struct.pack("!H", MARKER_TYPE) + bytes(46))
        finally:
            raw.close()
        deadline = time.monotonic() + timeout
        while True:
            f = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            if f["eth.type"] == f"{MARKER_TYPE:#06x}":
                return
            self.all.append(f)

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
        vecu_netns.cleanup_stale()
        cls.net = vecu_netns.TestNetwork()
        cls.net.create()
        cls.addClassCleanup(cls.net.close)
        cls.tap = cls.net.add_vlan(3, ip=f"{PEER_IP}/16")
        cls.net.enter()
        cls.ecu = start_on_veth(cls)
        cls.clock = DirectedClock(cls.ecu.link)
        cls.clock.set_yield(False)
        cls.cap = SdCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)

    def tick_until(self, pred, count):
        got = []
        for _ in range(WAIT_STEPS):
            got = [f for f in self.cap.sd() if pred(f)]
            if len(got) >= count:
                return got
            self.clock.ticks(STEP)
            time.sleep(0.002)
        return got

    def peer_send(self, payload):
        p = self.net.peer(["/usr/bin/python3", "-c", PEER_SEND, PEER_IP, str(SD_PORT), ECU_IP, str(SD_PORT),
                           payload.hex()], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 120
        while p.poll() is None and time.monotonic() < deadline:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.assertEqual(p.wait(5), 0, p.stdout.read())

    def test_1_offers_to_the_multicast_endpoint(self):
        to_mcast = lambda f: f["ip.dst"] == MCAST  # noqa: E731
        # One main function (10 ms) at a time from the start: the step of
        # each message and the services it offers.
        seen = {}
        for step in range(1, 1000):
            self.clock.ticks(STEP)
            self.cap.sync()
            for f in self.cap.sd():
                if to_mcast(f) and f["someip.sessionid"] not in seen:
                    seen[f["someip.sessionid"]] = (step, [int(x, 16) for x in f["someipsd.entry.serviceid"].split(";")])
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
        # The controller's worker thread puts a frame on the wire after the
        # step that sent it, so a step is observed to within one; the order
        # of the sessions and what each offers are exact.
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
        self.assertEqual(first["someipsd.entry.type"].split(";"), ["0x01"] * 4)
        self.assertEqual([int(x, 16) for x in first["someipsd.entry.serviceid"].split(";")],
                         [12345, 25666, 25650, 25628])
        self.assertEqual(first["someipsd.entry.ttl"].split(";"), ["1000", "3", "3", "3"])
        self.assertEqual([int(x, 16) for x in first["someipsd.entry.index1"].split(";")], [0, 1, 1, 1])
        self.assertEqual(first["someipsd.option.ipv4address"].split(";"), ["160.48.199.30", ECU_IP])
        self.assertEqual(first["someipsd.option.port"].split(";"), ["10000", "40000"])
        self.assertEqual([int(x, 0) for x in first["someipsd.option.proto"].split(";")], [17, 17])
        for f in got:
            self.assertEqual((f["_ws.malformed"], f["udp.checksum.status"]), ("", "1"))
        self.assertEqual([int(f["someip.sessionid"], 16) for f in got[:3]], [1, 2, 3])

    def test_2_a_unicast_find_gets_a_unicast_offer(self):
        # Past the repetitions of every service.
        self.clock.ticks(400)
        sd = SD()
        sd.flags = 0xC0
        sd.set_entryArray([SDEntry_Service(type=0x00, srv_id=25666, inst_id=0xFFFF, major_ver=0xFF, ttl=3,
                                           minor_ver=0xFFFFFFFF)])
        msg = SOMEIP(srv_id=0xFFFF, sub_id=0x1, method_id=0x0100, client_id=0, session_id=1, iface_ver=1,
                     msg_type=2) / sd
        self.peer_send(bytes(msg))
        got = self.tick_until(lambda f: f["ip.dst"] == PEER_IP, 1)
        self.assertEqual(len(got), 1, got)
        f = got[0]
        self.assertEqual((f["vlan.id"], f["ip.src"], f["udp.dstport"], int(f["someip.sessionid"], 16)),
                         ("3", ECU_IP, str(SD_PORT), 1))
        self.assertEqual((f["someipsd.entry.type"], int(f["someipsd.entry.serviceid"], 16), f["someipsd.entry.ttl"]),
                         ("0x01", 25666, "3"))
        self.assertEqual((f["someipsd.option.ipv4address"], f["someipsd.option.port"]), (ECU_IP, "40000"))

    def subscribe(self, session, srv, eg, endpoint, counter, port=40001, ttl=3):
        sd = SD()
        sd.flags = 0xC0
        sd.set_entryArray([SDEntry_EventGroup(type=0x06, index_1=0, n_opt_1=1, srv_id=srv, inst_id=0, major_ver=1,
                                              ttl=ttl, cnt=counter, eventgroup_id=eg)])
        sd.set_optionArray([SDOption_IP4_EndPoint(addr=endpoint, l4_proto=0x11, port=port)])
        self.peer_send(bytes(SOMEIP(srv_id=0xFFFF, sub_id=0x1, method_id=0x0100, client_id=0, session_id=session,
                                    iface_ver=1, msg_type=2) / sd))

    def test_3_subscriptions_are_acknowledged_or_refused(self):
        to_peer = lambda f: f["ip.dst"] == PEER_IP  # noqa: E731
        before = len(self.tick_until(to_peer, 1))
        # A TTL that outlasts the test's waits for the capture.
        self.subscribe(2, 25666, 1, PEER_IP, 5, ttl=1000)
        got = self.tick_until(to_peer, before + 1)[before:]
        self.assertEqual(len(got), 1, got)
        ack = got[0]
        self.assertEqual((ack["udp.dstport"], int(ack["someip.sessionid"], 16), ack["someipsd.entry.type"],
                          int(ack["someipsd.entry.serviceid"], 16), ack["someipsd.entry.ttl"],
                          int(ack["someipsd.entry.eventgroupid"], 16), int(ack["someipsd.entry.counter"], 16)),
                         (str(SD_PORT), 2, "0x07", 25666, "1000", 1, 5))
        self.assertEqual(ack["someipsd.option.ipv4address"], "")
        # An unknown event group of 12345 and an endpoint outside 10.3.0.0/16: NACKs with TTL 0.
        for session, srv, eg, endpoint in ((3, 12345, 99, PEER_IP), (4, 25650, 5555, "10.4.0.50")):
            self.subscribe(session, srv, eg, endpoint, 7)
            got = self.tick_until(to_peer, before + session - 1)[before + session - 2:]
            self.assertEqual(len(got), 1, got)
            nack = got[0]
            self.assertEqual((int(nack["someip.sessionid"], 16), nack["someipsd.entry.type"],
                              int(nack["someipsd.entry.serviceid"], 16), nack["someipsd.entry.ttl"],
                              int(nack["someipsd.entry.eventgroupid"], 16), int(nack["someipsd.entry.counter"], 16)),
                             (session, "0x07", srv, "0", eg, 7))
            self.assertEqual(nack["_ws.malformed"], "")
        # A second subscriber of the group: its ACK carries the multicast option.
        self.subscribe(5, 25666, 1, PEER_IP, 9, port=40002, ttl=1000)
        got = self.tick_until(to_peer, before + 4)[before + 3:]
        self.assertEqual(len(got), 1, got)
        ack = got[0]
        self.assertNotEqual(ack["someipsd.option.type"], "", ack)
        self.assertEqual((int(ack["someip.sessionid"], 16), ack["someipsd.entry.type"], ack["someipsd.entry.ttl"],
                          int(ack["someipsd.entry.numopt1"], 16), int(ack["someipsd.option.type"], 0),
                          ack["someipsd.option.ipv4address"], ack["someipsd.option.port"]),
                         (5, "0x07", "1000", 1, 0x14, MCAST, "40000"))


if __name__ == "__main__":
    unittest.main()
