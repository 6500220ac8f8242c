"""A hostile peer against the ECU's TCP listeners, on the veth pair of a test
network (vecuclient.netns; run as root), clock directed.

scapy builds forged segments in the test process; a small sender in the peer
namespace puts them on the wire as they are (a raw packet socket), so their
source addresses are whatever the test chose: the ECU's own address, free
addresses of the subnet that nobody answers ARP for, random ones. The real
client is a Linux socket in the peer namespace (160.48.199.100) that
connects to the XCP server on TCP 39000 (one channel) and sends CONNECT.

Before the client connects, a ping from the peer acts as a barrier: the ECU
answers it only after it has taken every frame sent before it. Each case
gets its own process and network, so no case inherits a channel from
another.
"""

import queue
import random
import struct
import subprocess
import threading
import time
import unittest

from scapy.all import IP, TCP, Ether, Raw

from oracle_eth_veth import PING_DEADLINE, set_up_on_veth

ECU_MAC = "02:00:00:00:2a:10"
ADDR3 = "160.48.199.30"
PEER = "160.48.199.100"
XCP_PORT, DOIP_PORT = 39000, 13400
BRING_UP_TICKS = 300
STEP = 10
PEER_WAIT = 120.0  # s of host time; only ends a test that hangs
# A real client must be accepted well within the SYN+ACK schedule (about
# 63 s) that used to hold the channel; the bound leaves room for a loaded
# host, where the ECU's Ethernet worker takes the client's SYN late.
ACCEPT_BOUND_TICKS = 3000
CONNECT = bytes.fromhex("FF00")

# Runs in the peer namespace: sends each line's frame (hex) on the interface
# as it is; prints "sent N" after each line.
SENDER = r"""
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind((sys.argv[1], 0))
n = 0
for line in sys.stdin:
    for frame in line.split():
        s.send(bytes.fromhex(frame))
        n += 1
    print("sent", n, flush=True)
"""

# Runs in the peer namespace: the real client. Lines "conn", "send HEX";
# prints "ready", "rx HEX" or "error TEXT".
CLIENT = r"""
import os, select, socket, sys
ecu, port, src = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = None
def say(*w):
    print(*w, flush=True)
while True:
    fds = [0] + ([s.fileno()] if s else [])
    ready, _, _ = select.select(fds, [], [])
    if 0 in ready:
        line = sys.stdin.readline()
        if not line:
            raise SystemExit(0)
        w = line.split()
        try:
            if w[0] == "conn":
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                s.bind((src, 0))
                s.settimeout(300)
                s.connect((ecu, port))
                say("ready")
            elif w[0] == "send":
                s.send(bytes.fromhex(w[1]))
        except OSError as e:
            say("error", repr(e))
            s = None
    elif s is not None:
        data = s.recv(65536)
        say("rx", data.hex() if data else "eof")
        if not data:
            s = None
"""


class Lines:
    """A peer process driven by lines, and the lines it printed."""

    def __init__(self, net, argv):
        self.proc = net.peer(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
        self.got = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.got.put(line.split())

    def write(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def syn(src, sport, dport=XCP_PORT, seq=1000, dst=ADDR3):
    return Ether(dst=ECU_MAC) / IP(src=src, dst=dst) / TCP(sport=sport, dport=dport, flags="S", seq=seq)


class _Hostile:
    @classmethod
    def setUpClass(cls):
        # Linux's frames leave finished (no checksum offload), one segment per frame.
        set_up_on_veth(cls, peer_ip=f"{PEER}/16", offloads_off=("tx", "tso", "gso"), gdb=False)
        cls.sender = Lines(cls.net, ["/usr/bin/python3", "-c", SENDER, cls.net.peer_if])
        cls.addClassCleanup(cls.sender.close)
        cls.client = Lines(cls.net, ["/usr/bin/python3", "-c", CLIENT, ADDR3, str(XCP_PORT), PEER])
        cls.addClassCleanup(cls.client.close)
        cls.sent = 0
        cls.clock.ticks(BRING_UP_TICKS)

    def send(self, frames):
        """Puts the frames (scapy packets) on the wire from the peer end."""
        for i in range(0, len(frames), 50):
            chunk = frames[i:i + 50]
            self.sender.write(" ".join(bytes(f).hex() for f in chunk))
            type(self).sent += len(chunk)
            words = self.sender.got.get(timeout=PEER_WAIT)
            self.assertEqual(words, ["sent", str(self.sent)])

    def barrier(self):
        """A ping from the peer, ticking until it is answered: the ECU has
        taken every frame sent before."""
        p = self.net.peer(["ping", "-n", "-c", "1", "-w", PING_DEADLINE, ADDR3], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + PEER_WAIT
        while p.poll() is None and time.monotonic() < deadline:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        if p.poll() is None:
            p.kill()
        self.assertEqual(p.wait(), 0, p.stdout.read())

    def next_line(self, ticks):
        """The client's next line, ticking meanwhile; (line, ticks run)."""
        deadline = time.monotonic() + PEER_WAIT
        run = 0
        while time.monotonic() < deadline:
            try:
                return self.client.got.get_nowait(), run
            except queue.Empty:
                pass
            if run < ticks:
                self.clock.ticks(STEP)
                run += STEP
            time.sleep(0.005)
        self.fail("the client waited in vain")

    def assert_real_client_served(self):
        """The client connects, is accepted within the bound, and its
        CONNECT is answered."""
        self.barrier()
        self.client.write("conn")
        line, run = self.next_line(ACCEPT_BOUND_TICKS + 1000)
        self.assertEqual(line, ["ready"], "the real client was refused")
        self.assertLessEqual(run, ACCEPT_BOUND_TICKS, f"accepted only after {run} ticks")
        self.client.write("send " + (struct.pack("<HH", len(CONNECT), 0) + CONNECT).hex())
        line, _ = self.next_line(2000)
        self.assertEqual(line[0], "rx", line)
        answer = bytes.fromhex(line[1])
        self.assertEqual(answer[4:5], b"\xFF", f"CONNECT answered {answer.hex()}")
        self.assertTrue(self.ecu.running())


class LandSynTest(_Hostile, unittest.TestCase):
    def test_a_land_syn_then_a_real_client_is_accepted(self):
        # The ECU's own address and port on both ends.
        self.send([syn(ADDR3, XCP_PORT, seq=0x1234)])
        self.clock.ticks(20 * STEP)
        self.assert_real_client_served()


class SpoofedSynTest(_Hostile, unittest.TestCase):
    def test_a_syn_from_an_address_that_never_answers_then_a_real_client_is_accepted(self):
        self.send([syn("160.48.199.77", 40000)])
        self.clock.ticks(20 * STEP)
        self.assert_real_client_served()


class ManySpoofedSynsTest(_Hostile, unittest.TestCase):
    def test_200_syns_from_random_sources_then_a_real_client_is_accepted(self):
        rng = random.Random(91)
        frames = []
        for _ in range(200):
            host = rng.choice([h for h in range(1, 255) if h not in (30, 100)])
            frames.append(syn(f"160.48.{rng.randrange(1, 255)}.{host}", rng.randrange(1024, 65536),
                              seq=rng.getrandbits(32)))
        self.send(frames)
        self.clock.ticks(20 * STEP)
        self.assert_real_client_served()


class SegmentFuzzTest(_Hostile, unittest.TestCase):
    """Seeded random segment sequences against the listeners (XCP 39000, DoIP
    13400): SYN, RST, FIN, ACK and data out of any window, SYN+ACK, land
    segments and the ECU's own address as source, from free addresses and
    from the real client's address on ports it does not use. Bounded: a fixed
    number of rounds and segments."""

    ROUNDS, SEGMENTS = 6, 40

    def test_random_segment_sequences_leave_the_listener_serving(self):
        rng = random.Random(0x91)
        for r in range(self.ROUNDS):
            frames = []
            for _ in range(self.SEGMENTS):
                src = rng.choice([ADDR3, PEER, "160.48.199.77", f"160.48.{rng.randrange(256)}.{rng.randrange(1, 255)}"])
                sport = XCP_PORT if src == ADDR3 and rng.random() < 0.5 else rng.randrange(1024, 65536)
                flags = rng.choice(["S", "S", "R", "F", "FA", "A", "PA", "SA", "RA", "SF", ""])
                payload = bytes(rng.randrange(256) for _ in range(rng.choice([0, 0, 1, 20])))
                seg = TCP(sport=sport, dport=rng.choice([XCP_PORT, XCP_PORT, DOIP_PORT]), flags=flags,
                          seq=rng.getrandbits(32), ack=rng.getrandbits(32), window=rng.choice([0, 1, 1450, 65535]))
                frames.append(Ether(dst=ECU_MAC) / IP(src=src, dst=ADDR3) / seg / Raw(payload))
            with self.subTest(round=r):
                self.send(frames)
                self.clock.ticks(rng.randrange(1, 30) * STEP)
                self.assertTrue(self.ecu.running())
        self.clock.ticks(20 * STEP)
        self.assert_real_client_served()


if __name__ == "__main__":
    unittest.main()
