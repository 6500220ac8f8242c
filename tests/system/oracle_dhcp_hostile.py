"""DHCP offers the client must ignore, from a server written on scapy in the
peer namespace of a test network (vecuclient.netns; run as root), clock
directed.

A manual DHCP request for local address 3 (static 160.48.199.30, network 1)
starts client 0, made through gdb on the application thread as DoIP would
make it. While the client selects, the test builds OFFERs with scapy for
its transaction id and a small sender in the peer namespace puts them on the
wire. gdb counts the messages the client takes in
(`kvo_EthDHCP_RxIndication`); once one is in and two more 10 ms steps have
run, the client's state tells whether it took the offer (REQUESTING) or
went on selecting. Python's `ipaddress` judges which offers can be taken:
an address the ECU could send from, a mask that leaves hosts, and neither
the subnet's own nor its broadcast address. A taken offer is withdrawn with
a NAK, which sends the client back to selecting.
"""

import ipaddress
import queue
import random
import subprocess
import threading
import time
import unittest

from scapy.all import BOOTP, DHCP, IP, UDP, Ether

from oracle_eth_veth import PING_DEADLINE, set_up_on_veth

ECU_MAC = "02:00:00:00:2a:10"
PEER = "160.48.199.100"
STATIC3 = "160.48.199.30"
GOOD = "160.48.199.150"
MASK = "255.255.0.0"
DHCP_METHOD = 3
SELECTING, REQUESTING = 2, 3
BRING_UP_TICKS = 300
STEP = 10
PEER_WAIT = 120.0  # s of host time; only ends a test that hangs

SENDER = r"""
import socket, sys
s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW)
s.bind((sys.argv[1], 0))
n = 0
for line in sys.stdin:
    s.send(bytes.fromhex(line.strip()))
    n += 1
    print("sent", n, flush=True)
"""


def usable(address, mask):
    """Whether a client could take address with mask (None: no mask option)."""
    a = ipaddress.IPv4Address(address)
    if a.is_unspecified or a.is_loopback or a.is_multicast or a.is_reserved:
        return False
    if mask is None:
        return True
    try:
        net = ipaddress.IPv4Network(f"{address}/{mask}", strict=False)
    except ValueError:  # not a contiguous mask
        return False
    return 0 < net.prefixlen <= 30 and a not in (net.network_address, net.broadcast_address)


class DhcpHostileTest(unittest.TestCase):
    """One process and network; the tests run in the order of their names."""

    @classmethod
    def setUpClass(cls):
        # Linux leaves UDP checksums to the device; nobody fills them on a veth.
        set_up_on_veth(cls, peer_ip=f"{PEER}/16", offloads_off=("tx",))
        cls.gdb.dprintf("*kvo_EthDHCP_RxIndication", "DRX %u\n", "(unsigned)$rcx & 0xFFFF")
        cls.sender = cls.net.peer(["/usr/bin/python3", "-c", SENDER, cls.net.peer_if], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        cls.sent = queue.Queue()
        threading.Thread(target=lambda: [cls.sent.put(line.split()) for line in cls.sender.stdout],
                         daemon=True).start()
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        assert cls.gdb.call("TcpIp_RequestIpAddrAssignment", 3, DHCP_METHOD, 0, 0, 0) & 0xFF == 0

    def client(self, field):
        self.gdb.at_idle()
        try:
            return self.gdb._value(f"(long)kvo_EthDHCP_ClientTable_0_ast[0].{field}")
        finally:
            self.gdb.resume()

    def selecting(self):
        """Ticks until client 0 selects (its DISCOVER has left)."""
        for _ in range(300):
            if self.client("procState_ten") == SELECTING:
                return
            self.clock.ticks(STEP)
        self.fail(f"the client does not select: state {self.client('procState_ten')}")

    def reply(self, kind, address, mask):
        """A broadcast reply of the server to client 0's transaction."""
        opts = [("message-type", kind), ("server_id", PEER), ("lease_time", 120)]
        if mask is not None:
            opts.append(("subnet_mask", mask))
        opts.append("end")
        mac = bytes.fromhex(ECU_MAC.replace(":", ""))
        return (Ether(dst="ff:ff:ff:ff:ff:ff") / IP(src=PEER, dst="255.255.255.255") / UDP(sport=67, dport=68)
                / BOOTP(op=2, xid=self.client("clientXId_u32") & 0xFFFFFFFF, yiaddr=address, siaddr=PEER,
                        chaddr=mac + bytes(10), flags=0x8000)
                / DHCP(options=opts))

    def deliver(self, frame):
        """Sends the frame and ticks until the client has taken it in, then
        two steps more (a taken offer is answered with a REQUEST there)."""
        before = len(self.gdb.calls("DRX"))
        self.sender.stdin.write(bytes(frame).hex() + "\n")
        self.sender.stdin.flush()
        self.assertEqual(self.sent.get(timeout=PEER_WAIT)[0], "sent")
        deadline = time.monotonic() + PEER_WAIT
        while len(self.gdb.calls("DRX")) <= before:
            self.assertLess(time.monotonic(), deadline, "the client never took the frame in")
            self.clock.ticks(STEP)
        self.clock.ticks(2 * STEP)

    def offer(self, address, mask):
        """Offers address with mask; whether the client took it. A taken
        offer is withdrawn (NAK) and the client selects again."""
        self.selecting()
        self.deliver(self.reply("offer", address, mask))
        state = self.client("procState_ten")
        self.assertIn(state, (SELECTING, REQUESTING))
        if state == REQUESTING:
            self.assertEqual(self.client("clientIpAddress_u32") & 0xFFFFFFFF, int(ipaddress.IPv4Address(address)))
            self.deliver(self.reply("nak", "0.0.0.0", None))
        return state == REQUESTING

    def test_1_offers_the_client_must_ignore(self):
        cases = [
            ("a host of the subnet", GOOD, MASK),
            ("a host of a /30", "160.48.199.149", "255.255.255.252"),
            ("no mask option", GOOD, None),
            ("255.255.255.255", "255.255.255.255", MASK),
            ("0.0.0.0", "0.0.0.0", MASK),
            ("127.0.0.1", "127.0.0.1", MASK),
            ("224.0.0.1", "224.0.0.1", MASK),
            ("the subnet's broadcast", "160.48.255.255", MASK),
            ("the subnet's own address", "160.48.0.0", MASK),
            ("mask /0", GOOD, "0.0.0.0"),
            ("mask /32", GOOD, "255.255.255.255"),
            ("mask with a gap", GOOD, "255.0.255.0"),
        ]
        for what, address, mask in cases:
            with self.subTest(what):
                self.assertEqual(self.offer(address, mask), usable(address, mask))

    def test_2_seeded_random_offers(self):
        rng = random.Random(0x91)
        specials = ["0.0.0.0", "255.255.255.255", "127.0.0.1", "224.0.0.1", "239.255.255.250", "240.0.0.1",
                    "160.48.0.0", "160.48.255.255", GOOD]
        for n in range(30):
            kind = rng.randrange(3)
            if kind == 0:
                address = rng.choice(specials)
            elif kind == 1:
                address = str(ipaddress.IPv4Address(rng.getrandbits(32)))
            else:
                address = f"160.48.{rng.choice([0, 255, rng.randrange(256)])}.{rng.choice([0, 255, rng.randrange(256)])}"
            prefix = rng.choice([None, 0, 8, 16, 24, 30, 31, 32, rng.randrange(33), "random"])
            if prefix is None:
                mask = None
            elif prefix == "random":
                mask = str(ipaddress.IPv4Address(rng.getrandbits(32)))
            else:
                mask = str(ipaddress.IPv4Network(f"0.0.0.0/{prefix}").netmask)
            with self.subTest(n=n, address=address, mask=mask):
                self.assertEqual(self.offer(address, mask), usable(address, mask))

    def test_3_the_static_address_still_answers(self):
        p = self.net.peer(["ping", "-n", "-c", "1", "-w", PING_DEADLINE, STATIC3], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + PEER_WAIT
        while p.poll() is None and time.monotonic() < deadline:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        if p.poll() is None:
            p.kill()
        self.assertEqual(p.wait(), 0, p.stdout.read())
        self.assertTrue(self.ecu.running())


if __name__ == "__main__":
    unittest.main()
