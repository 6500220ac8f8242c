"""A DoIP tester across the ECU's resets, on a test network shaped as
client/README.md's network fixture: the ECU at 160.48.199.30 on its own
clock, the tester at 169.254.4.16 in the peer namespace (vecuclient.netns;
run as root).

The tester is scapy's DoIP layer and its `UDS_DoIPSocket`, each message
read by its header's length, one process in the peer namespace that the
test drives a command at a time. It finds the
entity as a tester does: it waits for a vehicle announcement from the
entity's link-local address, asks vehicle identification by the entity's
EID once, connects, activates routing (tester 0x0001, type 0x01), and asks
its first requests through target address 0xFFF1. The on-board test
switches DoIP's activation line on once, before the first find: the line
is the tester's cable and stays on across the resets, so after each reset
the tester finds the new start with no step of the tool's (a tool's
switch-on after a reset changes nothing). Ten `11 01` in a row, then ten
`10 02` of tester 0x0001's, whose new start serves tester 0x0001 in the
programming session, however long the tester takes to come back: it closes
its connection at once after `7f 10 78`, or keeps it and waits for the final
answer that never comes on it, until the new start's own clock is past the
5 s of its P2* or past the S3 that would have ended the session. An ECU that
does not live through a reset ends the run at that reset, whenever the kicks
of its own clock fall.
"""

import json
import struct
import subprocess
import unittest

from vecuclient import netns, veth
from vecuclient.ecu import Vecu
from vecuclient.obt import ObtClient
from vecu import wait_until

TESTER_IP = "169.254.4.16"
RESETS = 10
GUARD = 120  # s: against a hang only; the ECU answers within a few seconds
# How tester 0x0001 comes back after its 10 02, in turn: None closes the
# connection at once; a number keeps it, waiting for the final answer, until
# the new start's clock reads that many milliseconds (the ECU restarts after
# 7f 10 78, so that much has passed since it, at least): 5000 is the P2* that
# 7f 10 78 asks the tester to wait, 6500 is past the S3 that would end the
# session 5 s after the new start's 50 02.
JUMP_RETURNS = (None, 5000, 6500)
CLOCK_TICKS = 3  # the "SystemClock" device's "Ticks" event: the ms this start has run

# Runs in the peer namespace. Commands on standard input, one JSON line of
# results each on standard output:
#   arm    drops what its sockets hold (the old start's datagrams)
#   find HEX...   waits for an announcement from a link-local address,
#          asks vehicle identification by EID once, connects, activates
#          routing and asks each request once, in turn; "found_s": the
#          host's seconds from the last reset's answer to the identification
#          answer (a figure for the docs, decided by nothing)
#   ask HEX...   asks each request once, in turn, on the connection
#   reset HEX [keep]   sends the request on the connection, reads its
#          acknowledge and its answer, and closes the connection; with "keep"
#          it leaves it open (the tester waits for a final answer), and the
#          next find reads what it holds ("owed") and closes it first
TESTER = r"""
import json, select, socket, sys, time
from scapy.contrib.automotive.doip import DoIP, UDS_DoIPSocket
from scapy.contrib.automotive.uds import UDS
guard = float(sys.argv[2])
announcements = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
announcements.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
announcements.bind(("", 13400))
announcements.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                         socket.inet_aton("238.255.255.255") + socket.inet_aton(sys.argv[1]))
ident = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
ident.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
ident.bind((sys.argv[1], 0))
tester = None
kept = False
reset_at = None

def from_entity(s, want):
    # The next datagram from a link-local address other than ours that `want` takes.
    s.settimeout(guard)
    while True:
        data, (ip, _) = s.recvfrom(4096)
        if ip.startswith("169.254.") and ip != sys.argv[1] and want(DoIP(data)):
            return ip, DoIP(data)

def exact(s, n):
    # n bytes of the stream, or None at its end.
    data = b""
    while len(data) < n:
        more = s.recv(n - len(data))
        if not more:
            return None
        data += more
    return data

def message(sock):
    # The next DoIP message, read by its header's length (a diagnostic
    # message as its UDS layer), or None at the end of the stream. scapy's
    # own recv() gives a diagnostic acknowledge all that follows it in the
    # socket's buffer as its previous_msg: an answer that came before the
    # acknowledge was read would vanish into it.
    head = exact(sock.ins, 8)
    body = None if head is None else exact(sock.ins, int.from_bytes(head[4:8], "big"))
    if body is None:
        return None
    p = DoIP(head + body)
    return p.payload if p.payload_type == 0x8001 else p

def answers(sock, until):
    # The DoIP acknowledge, then UDS answers up to the one `until` takes.
    got = []
    while not got or not until(got[-1]):
        if not select.select([sock], [], [], guard)[0]:
            raise SystemExit(f"no more after {got}")
        p = message(sock)
        if p is None:
            raise SystemExit(f"connection ended after {got}")
        got.append(f"ack {p.ack_code:#04x}" if isinstance(p, DoIP) and p.payload_type == 0x8002
                   else f"nack {p.nack_code:#04x}" if isinstance(p, DoIP) and p.payload_type == 0x8003
                   else bytes(p).hex())
        if got[-1].startswith("nack"):
            break
    return got

def ask_each(requests):
    # Each request's acknowledge and final answer, one request after the other.
    got = []
    for request in requests:
        tester.send(UDS(bytes.fromhex(request)))
        got.append(answers(tester, lambda a: not a.startswith("ack") and not (a[:2] == "7f" and a[4:] == "78")))
    return got

def drop(s):
    s.setblocking(False)
    try:
        while True:
            s.recv(4096)
    except BlockingIOError:
        pass

print("ready", flush=True)
for line in sys.stdin:
    cmd = line.split()
    out = {}
    if cmd[0] == "arm":
        drop(announcements)
        drop(ident)
    elif cmd[0] == "find":
        if kept:
            out["owed"] = []
            while select.select([tester], [], [], 0)[0]:
                p = message(tester)
                if p is None:
                    break
                out["owed"].append(bytes(p).hex())
            tester.close()
            kept = False
        ip, a = from_entity(announcements, lambda d: d.payload_type == 4)
        out["announced"] = ip
        # By EID: answered at once, where a request without EID or VIN waits
        # for the next announcement tick.
        ident.sendto(bytes(DoIP(payload_type=2, eid=bytes.fromhex("000000000001"))), ("255.255.255.255", 13400))
        ip, d = from_entity(ident, lambda d: True)
        if reset_at is not None:
            out["found_s"] = round(time.monotonic() - reset_at, 2)
        out["identified"] = [ip, d.payload_type, getattr(d, "logical_address", None), bytes(getattr(d, "eid", b"")).hex()]
        # scapy's own routing activation waits 1 s of host time for its
        # answer; here it is asked once and waited for, as the other requests.
        tester = UDS_DoIPSocket(ip, activate_routing=False, source_address=0x0001)
        tester.send(DoIP(payload_type=5, source_address=0x0001, activation_type=1))
        if not select.select([tester], [], [], guard)[0]:
            raise SystemExit("no routing activation response")
        r = message(tester)
        out["activation"] = [r.payload_type, r.routing_activation_response, r.logical_address_doip_entity]
        tester.target_address = 0xFFF1
        out["first"] = ask_each(cmd[1:])
    elif cmd[0] == "ask":
        out["answers"] = ask_each(cmd[1:])
    elif cmd[0] == "reset":
        tester.send(UDS(bytes.fromhex(cmd[1])))
        out["answers"] = answers(tester, lambda a: not a.startswith("ack"))
        reset_at = time.monotonic()
        kept = cmd[2:] == ["keep"]
        if not kept:
            tester.close()
    print(json.dumps(out), flush=True)
"""


class DoipResetTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        net = netns.TestNetwork(peer_ip="160.48.199.100/16")
        net.__enter__()
        cls.addClassCleanup(net.close)
        folder = veth.veth_bin()
        folder.__enter__()
        cls.addClassCleanup(folder.__exit__, None, None, None)
        cls.ecu = Vecu()
        cls.ecu.__enter__()
        cls.addClassCleanup(cls.ecu.__exit__, None, None, None)
        net.add_peer_ip(f"{TESTER_IP}/16")
        cls.tester = net.peer(["/usr/bin/python3", "-u", "-c", TESTER, TESTER_IP, str(GUARD)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.tester.kill)
        assert cls.tester.stdout.readline() == "ready\n"
        # The tool's one switch: the line stays on from here on.
        cls.ask("arm")
        assert ObtClient(cls.ecu.link).run(0, [16, 1, 1]) == (1, bytes(15))
        got = cls.find("22f190")
        assert got["first"] == [["ack 0x00", "62f190" + "00" * 17]], got
        cls.found_s = {"1101": [], "1002": []}

    @classmethod
    def ask(cls, *command):
        cls.tester.stdin.write(" ".join(command) + "\n")
        cls.tester.stdin.flush()
        line = cls.tester.stdout.readline()
        if not line:
            raise AssertionError(f"the tester ended at {command}")
        return json.loads(line)

    @classmethod
    def tearDownClass(cls):
        for request, times in cls.found_s.items():
            if times:
                print(f"\nfrom the answer to {request} to the identification answer: "
                      f"{min(times)} to {max(times)} s (host time)")

    @classmethod
    def find(cls, *requests):
        """The entity found on its link-local address, by announcement and
        identification, routing activated and each request asked: the
        tester's results."""
        got = cls.ask("find", *requests)
        ip = got["announced"]
        if got["identified"] != [ip, 4, 0x0001, "000000000001"] or got["activation"] != [6, 0x10, 0x0001]:
            raise AssertionError(f"found as {got}")
        return got

    def reset(self, request, answers, back_ms=None):
        """The request answered as given, the new start followed; with
        `back_ms` the tester keeps its connection until the new start's clock
        reads that many milliseconds."""
        self.ecu.expect_restart()
        self.assertEqual(self.ask("reset", request, *([] if back_ms is None else ["keep"]))["answers"], answers)
        self.ecu.follow_restart()
        if back_ms is not None:
            clock = self.ecu.link.devices().index("SystemClock")
            wait_until(lambda: self.ecu_ms(clock) >= back_ms, f"the new start's clock at {back_ms} ms")
        self.ask("arm")

    def ecu_ms(self, clock):
        err, data = self.ecu.link.read_state(clock, CLOCK_TICKS)
        self.assertEqual(err, 0)
        return struct.unpack_from("<I", data)[0]

    def test_a_tester_finds_the_ecu_after_each_reset(self):
        for n in range(RESETS):
            try:
                self.reset("1101", ["ack 0x00", "5101"])
                if n % 2:
                    # A tool's switch-on, as scripts make it after a reset,
                    # changes nothing.
                    self.assertEqual(ObtClient(self.ecu.link).run(0, [16, 1, 1]), (1, bytes(15)))
                got = self.find("22f186")
                [(ack, answer)] = got["first"]
                self.assertEqual(ack, "ack 0x00")
                self.assertTrue(answer.startswith("62f18601"), answer)  # the default session
                self.found_s["1101"].append(got["found_s"])
            except (AssertionError, RuntimeError) as e:
                raise AssertionError(f"reset {n + 1}: {e}") from e

    def test_b_a_jump_serves_the_tester_that_asked(self):
        """Tester 0x0001's 10 02: the new start serves tester 0x0001 in the
        programming session (22 f1 86 and 10 02 refused as they are there),
        whether the tester comes back at once, after waiting its P2* for the
        final answer, or later than S3 after the new start; its 10 01
        returns to the default session for the next jump."""
        for n in range(RESETS):
            back_ms = JUMP_RETURNS[n % len(JUMP_RETURNS)]
            try:
                self.reset("1002", ["ack 0x00", "7f1078"], back_ms)
                got = self.find("22f186")
                self.assertEqual(got["first"], [["ack 0x00", "7f2231"]], got)
                more = self.ask("ask", "1002", "1001")["answers"]
                self.assertEqual(more[0], ["ack 0x00", "7f107e"])
                self.assertEqual(more[1][0], "ack 0x00")
                self.assertTrue(more[1][1].startswith("5001"), more[1])
                if back_ms is None:
                    self.found_s["1002"].append(got["found_s"])
            except (AssertionError, RuntimeError) as e:
                raise AssertionError(f"jump {n + 1} (back at {back_ms} ms): {e}") from e


if __name__ == "__main__":
    unittest.main()
