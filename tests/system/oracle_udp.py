"""UDP sockets of the TCP/IP stack in the running process, on the veth pair
of a test network (vecuclient.netns; run as root), clock directed.

The peer end carries 160.48.199.100/16; at start-up networks 1 (untagged,
local address 3, 160.48.199.30/16) and 2 (VLAN 73, local address 1 and the
group 239.192.255.251, local address 2) come up. The ECU's sockets are opened
through the socket interface on the application thread (gdb calls); gdb
watches the socket adaptor's receive entry, which gets what the sockets
deliver. Python sockets and scapy are the peers, tshark decodes every frame
on the peer end with checksum validation on. The peer end's transmit
checksum offload is off, so its datagrams leave with finished checksums.
"""

import struct
import subprocess
import time
import unittest

from oracle_eth_veth import set_up_on_veth
from vecu import wait_until
from oracle_tcpip import WireCapture, from_ecu, ip_number

from scapy.all import IP, UDP, Dot1Q, Ether, Raw

ECU_MAC = "02:00:00:00:2a:10"
PEER_IP = "160.48.199.100"
ADDR3 = "160.48.199.30"      # local address 3, network 1 (TTL flag set)
GROUP = "239.192.255.251"    # local address 2, network 2 (VLAN 73)
GROUP_MAC = "01:00:5e:40:ff:fb"
SUBNET_BROADCAST = "160.48.255.255"
# The ECU's port, one the socket adaptor's tables do not use (its automatic
# groups bind 4096, 4097, 6000 and 30495 on local address 3).
ECU_PORT = 4196
UNBOUND_PORT = 4099
PEER_PORT = 5000
BRING_UP_TICKS = 300
STEP = 10  # ticks (ms) per step while a peer tool runs
CAPTURE_WAIT = 120.0  # s for tshark to print a frame the ECU has sent (a loaded host)
LOCAL_ADDR3, LOCAL_GROUP = 3, 2
UDP_DET = ("255", "173")
E_ADDRINUSE = "9"
SID_BIND, SID_RX = "6", "4"
SOAD_BYTES = 16  # payload bytes printed per delivery
ETH_ADD_TO_FILTER = "0"

# Runs in the peer namespace: one Python socket.
#   send SRC SPORT DST DPORT HEX [broadcast]   one datagram
#   recv SRC PORT                              prints "ready", then "PORT HEX" of one datagram
#   refused DST DPORT                          a connected socket's send, then its receive
PEER_UDP = r"""
import socket, sys
mode = sys.argv[1]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
if mode == "send":
    src, sport, dst, dport, data = sys.argv[2], int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), sys.argv[6]
    if len(sys.argv) > 7:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    s.bind((src, sport))
    s.sendto(bytes.fromhex(data), (dst, dport))
elif mode == "recv":
    s.bind((sys.argv[2], int(sys.argv[3])))
    s.settimeout(120)
    print("ready", flush=True)
    data, (addr, port) = s.recvfrom(65535)
    print(addr, port, data.hex(), flush=True)
else:
    s.connect((sys.argv[2], int(sys.argv[3])))
    s.settimeout(60)
    s.send(b"anyone there?")
    try:
        s.recv(100)
        print("answered")
    except ConnectionRefusedError:
        print("refused")
    except socket.timeout:
        print("timeout")
"""

# Runs in the peer namespace: sends the frames given as hex.
SCAPY_SEND = r"""
import sys
from scapy.all import Ether, sendp
sendp([Ether(bytes.fromhex(h)) for h in sys.argv[2:]], iface=sys.argv[1], inter=0.05, verbose=0)
"""


class UdpCapture(WireCapture):
    FIELDS = WireCapture.FIELDS + ("udp.srcport", "udp.dstport", "udp.length", "udp.checksum.status",
                                   "frame.len")


class UdpOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{PEER_IP}/16", offloads_off=("tx",))
        b = "(unsigned)$%s & 0xFF"
        w = "(unsigned)$%s & 0xFFFF"
        cls.gdb.dprintf("*SoAd_RxIndication", "SOAD %u %u %u %u %u " + "%02x" * SOAD_BYTES + "\n",
                        w % "rdi", "*(unsigned*)$rsi", "((unsigned*)$rsi)[1]", "*(unsigned short*)((char*)$rsi+8)",
                        w % "rcx", *[f"((unsigned char*)$rdx)[{i}]" for i in range(SOAD_BYTES)])
        cls.gdb.dprintf("*SoAd_TcpIpEvent", "EVENT %u %u\n", w % "rdi", b % "rsi")
        cls.gdb.dprintf("*kvo_EthDHCP_RxIndication", "DHCP %u %u\n", w % "rdi", w % "rcx")
        cls.gdb.dprintf("*kvo_EthIcmp_Transmit", "ICMPTX %u %u\n", b % "rcx", b % "r8")
        cls.gdb.dprintf("*kvo_EthUdp_RxIndication", "UDPRX %u %u\n", b % "rsi", b % "r8")
        cls.gdb.dprintf("*Eth_UpdatePhysAddrFilter", "FILTER " + "%02x" * 6 + " %u\n",
                        *[f"((unsigned char*)$rsi)[{i}]" for i in range(6)], b % "rdx")
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u %u\n", w % "rdi", b % "rsi", b % "rdx", b % "rcx")
        cls.cap = UdpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.sock = cls.open_socket(LOCAL_ADDR3, ECU_PORT)

    # --- the ECU's side, through the socket interface ---------------------

    @classmethod
    def open_socket(cls, local, port):
        """TcpIp_GetSocket(2, 17) and TcpIp_Bind(id, local, port): the id."""
        ret, out = cls.gdb.call_out("TcpIp_GetSocket", 2, 17, None, data=bytes(2))
        assert ret & 0xFF == 0, ret
        sock = struct.unpack("<H", out)[0]
        assert cls.bind(sock, local, port) == 0
        return sock

    @classmethod
    def bind(cls, sock, local, port):
        return cls.gdb.call("TcpIp_Bind", sock, local, None, data=struct.pack("<H", port)) & 0xFF

    def transmit(self, sock, dst, port, payload):
        """TcpIp_UdpTransmit until the peer's address is resolved (Linux's
        ARP reply comes in through the driver's worker, in host time): its
        result."""
        data = struct.pack("<II", 2, ip_number(dst)) + struct.pack("<H2x", port) + payload

        def sent():
            return self.gdb.call("TcpIp_UdpTransmit", sock, lambda s: s + 12, lambda s: s, len(payload),
                                 data=data) & 0xFF == 0
        wait_until(sent, "TcpIp_UdpTransmit refused the datagram", step=lambda: self.clock.ticks(STEP), pause=0)
        return 0

    def lines(self, prefix):
        return self.gdb.calls(prefix)

    def tick_until(self, prefix, count, steps=3000):
        """Steps the ECU on until gdb has seen count lines with prefix (at
        most 30 s of ECU time): they."""
        for _ in range(steps):
            got = self.lines(prefix)
            if len(got) >= count:
                return got
            self.clock.ticks(STEP)
        return self.lines(prefix)

    # --- the peer's side ----------------------------------------------------

    def run_peer(self, argv, timeout=120.0):
        """argv in the peer namespace to its end while the clock advances:
        (exit code, output)."""
        p = self.net.peer(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + timeout
        while p.poll() is None:
            if time.monotonic() > deadline:
                p.kill()
                self.fail(f"{argv[0]} did not end")
            self.clock.ticks(STEP)
            time.sleep(0.002)
        return p.returncode, p.stdout.read()

    def peer_udp(self, *args):
        code, out = self.run_peer(["/usr/bin/python3", "-c", PEER_UDP] + [str(a) for a in args])
        self.assertEqual(code, 0, out)
        return out.strip()

    def scapy_send(self, frames):
        code, out = self.run_peer(["/usr/bin/python3", "-c", SCAPY_SEND, self.net.peer_if]
                                  + [bytes(f).hex() for f in frames])
        self.assertEqual(code, 0, out)

    def peer_frame(self, vlan=None, dst=ECU_MAC):
        e = Ether(src=self.net.peer_mac(), dst=dst)
        return e / Dot1Q(vlan=vlan) if vlan is not None else e

    def deliveries(self):
        """(socket, domain, address, port, bytes) of each SoAd_RxIndication."""
        out = []
        for sock, dom, addr, port, length, data in self.lines("SOAD"):
            out.append((int(sock), int(dom), int(addr), int(port), bytes.fromhex(data)[:int(length)]))
        return out

    # --- the cases -------------------------------------------------------------

    def test_1_datagrams_go_both_ways_byte_for_byte(self):
        # The socket adaptor's automatic groups took the first sockets.
        self.assertGreaterEqual(self.sock, 100)
        before = len(self.deliveries())
        payload = bytes([0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF]) + b"to-ecu"
        self.peer_udp("send", PEER_IP, PEER_PORT, ADDR3, ECU_PORT, payload.hex())
        self.tick_until("SOAD", before + 1)
        self.assertEqual(self.deliveries()[before:],
                         [(self.sock, 2, ip_number(PEER_IP), PEER_PORT, payload)])

        reply = b"from-ecu\x00\xff\x10"
        p = self.net.peer(["/usr/bin/python3", "-c", PEER_UDP, "recv", PEER_IP, str(PEER_PORT + 1)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(p.stdout.readline().strip(), "ready")
        self.assertEqual(self.transmit(self.sock, PEER_IP, PEER_PORT + 1, reply), 0)
        deadline = time.monotonic() + 120
        while p.poll() is None and time.monotonic() < deadline:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.assertEqual(p.wait(5), 0)
        self.assertEqual(p.stdout.read().split(), [ADDR3, str(ECU_PORT), reply.hex()])

        sent = self.cap.wait(lambda f: from_ecu(f) and f["udp.dstport"] == str(PEER_PORT + 1),
                             timeout=CAPTURE_WAIT)
        self.assertEqual(len(sent), 1)
        f = sent[0]
        self.assertEqual((f["ip.src"], f["ip.dst"], f["ip.ttl"], f["udp.srcport"], f["udp.length"]),
                         (ADDR3, PEER_IP, "3", str(ECU_PORT), str(8 + len(reply))))
        self.assertEqual((f["udp.checksum.status"], f["ip.checksum.status"], f["_ws.malformed"]), ("1", "1", ""))

    def test_2_an_unbound_port_is_refused_and_a_broadcast_to_it_gets_nothing(self):
        self.assertEqual(self.peer_udp("refused", ADDR3, UNBOUND_PORT), "refused")
        icmp = self.cap.wait(lambda f: from_ecu(f) and f["icmp.type"] == "3", timeout=CAPTURE_WAIT)
        self.assertEqual(len(icmp), 1)
        f = icmp[0]
        # The ICMP header, the quoted IPv4 header (20) and UDP header (8).
        self.assertEqual((f["icmp.code"], f["icmp.checksum.status"], f["ip.ttl"], f["frame.len"]),
                         ("3", "1", "1", str(14 + 20 + 8 + 20 + 8)))
        self.assertEqual((f["udp.srcport"] != "", f["udp.dstport"], f["_ws.malformed"]),
                         (True, str(UNBOUND_PORT), ""))
        sent = len(self.lines("ICMPTX"))
        received = len(self.lines("UDPRX"))
        self.peer_udp("send", PEER_IP, PEER_PORT, SUBNET_BROADCAST, UNBOUND_PORT, "62636173", "broadcast")
        rx = self.tick_until("UDPRX", received + 1)
        self.assertEqual(rx[received:], [("1", "1")])  # controller 1, broadcast
        self.assertEqual(len(self.lines("ICMPTX")), sent)

    def test_3_two_sockets_on_the_group_both_receive_in_index_order(self):
        # The group's static assignment put its MAC into the driver's filter.
        self.assertIn((GROUP_MAC.replace(":", ""), ETH_ADD_TO_FILTER), self.lines("FILTER"))
        first = self.open_socket(LOCAL_GROUP, ECU_PORT)
        second = self.open_socket(LOCAL_GROUP, ECU_PORT)
        self.assertLess(first, second)
        # An explicit port already bound on a unicast address: refused.
        ret, out = self.gdb.call_out("TcpIp_GetSocket", 2, 17, None, data=bytes(2))
        self.assertEqual(ret & 0xFF, 0)
        spare = struct.unpack("<H", out)[0]
        self.assertEqual(self.bind(spare, LOCAL_ADDR3, ECU_PORT), 1)
        self.assertIn(UDP_DET + (SID_BIND, E_ADDRINUSE), [d[:4] for d in self.lines("DET")])
        self.gdb.call("TcpIp_Close", spare, 0)

        before = len(self.deliveries())
        payload = b"group-data"
        frame = (self.peer_frame(vlan=73, dst=GROUP_MAC) / IP(src=PEER_IP, dst=GROUP, ttl=1)
                 / UDP(sport=PEER_PORT, dport=ECU_PORT) / Raw(payload))
        self.scapy_send([frame])
        self.tick_until("SOAD", before + 2)
        self.assertEqual(self.deliveries()[before:],
                         [(first, 2, ip_number(PEER_IP), PEER_PORT, payload),
                          (second, 2, ip_number(PEER_IP), PEER_PORT, payload)])

    def test_4_checksum_0_is_accepted_and_broken_lengths_are_dropped(self):
        before = len(self.deliveries())
        dets = len(self.lines("DET"))
        ip = IP(src=PEER_IP, dst=ADDR3)
        good = b"no-checksum"
        frames = [
            self.peer_frame() / ip / UDP(sport=PEER_PORT, dport=ECU_PORT, chksum=0x1234) / Raw(b"bad-sum"),
            self.peer_frame() / ip / UDP(sport=PEER_PORT, dport=ECU_PORT, len=60, chksum=0) / Raw(b"too-long"),
            self.peer_frame() / ip / UDP(sport=PEER_PORT, dport=ECU_PORT, len=7, chksum=0) / Raw(b"too-short"),
            self.peer_frame() / ip / UDP(sport=PEER_PORT, dport=ECU_PORT, chksum=0) / Raw(good),
        ]
        self.scapy_send(frames)
        self.tick_until("SOAD", before + 1)
        self.assertEqual(self.deliveries()[before:], [(self.sock, 2, ip_number(PEER_IP), PEER_PORT, good)])
        self.assertEqual([d[:4] for d in self.lines("DET")[dets:] if d[:2] == UDP_DET], [UDP_DET + (SID_RX, "3")])

    def test_5_the_dhcp_client_port(self):
        dhcp = self.open_socket(LOCAL_ADDR3, 68)
        before = len(self.deliveries())
        self.peer_udp("send", PEER_IP, 67, ADDR3, 68, "02010600")
        self.tick_until("DHCP", 1)
        self.peer_udp("send", PEER_IP, 1068, ADDR3, 68, "02010601")
        self.tick_until("SOAD", before + 1)
        self.assertEqual(self.lines("DHCP"), [(str(dhcp - 100), "4")])
        self.assertEqual(self.deliveries()[before:],
                         [(dhcp, 2, ip_number(PEER_IP), 1068, bytes.fromhex("02010601"))])
        # Losing local address 3 closes its sockets (the socket adaptor's too)
        # but the DHCP client's.
        events = len(self.lines("EVENT"))
        self.gdb.call("kvo_EthUdp_TerminateSocUsingLocalAddr", LOCAL_ADDR3)
        closed = self.lines("EVENT")[events:]
        self.assertIn((str(self.sock), "4"), closed)
        self.assertNotIn((str(dhcp), "4"), closed)
        self.assertEqual({e for _, e in closed}, {"4"})
        self.peer_udp("send", PEER_IP, 67, ADDR3, 68, "0201060200")
        self.assertEqual(self.tick_until("DHCP", 2)[1:], [(str(dhcp - 100), "5")])
        # Closing it raises no event.
        events = len(self.lines("EVENT"))
        self.assertEqual(self.gdb.call("TcpIp_Close", dhcp, 0) & 0xFF, 0)
        self.assertEqual(self.lines("EVENT")[events:], [])


if __name__ == "__main__":
    unittest.main()
