"""The socket adaptor in the running process on the veth pair of a test
network (vecuclient.netns; run as root), clock directed.

The peer end carries 160.48.199.200/16 and 160.48.199.2/16; at start-up the
ECU's local address 3 (160.48.199.30) comes up and the adaptor's automatic
groups open, among them group 7 on port 4096 for the remote
160.48.199.200:34952. gdb watches the router's entry from the adaptor and the
mode changes reported to service discovery; the fan-out connections are
opened and the PDU handed over through gdb calls on the application thread.
Python sockets are the peers; tshark's SOME/IP dissector reads what the ECU
sends.
"""

import struct
import subprocess
import time
import unittest

from oracle_eth_veth import set_up_on_veth
from vecu import wait_until
from oracle_tcpip import WireCapture, from_ecu, ip_number

REMOTE = "160.48.199.200"     # group 7's configured remote, port 34952
REMOTE_PORT = 34952
FANOUT_PEER = "160.48.199.2"  # connection 6's remote, port 20000
ADDR3 = "160.48.199.30"
GROUP7_PORT = 4096
ROUTER_ID = 26                # the router's handle of group 7's route
TX_FANOUT = 6                 # Tx PDU 6: connections 6, 7 and 8, header id 0x3039000B
FANOUT_ROUTING_GROUP = 4
SOAD_SOCON_ONLINE = 2
BRING_UP_TICKS = 300
STEP = 10
CAPTURE_WAIT = 120.0
ROUTER_BYTES = 16

# Runs in the peer namespace: one datagram from SRC:SPORT to DST:DPORT.
PEER_SEND = r"""
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], int(sys.argv[2])))
s.sendto(bytes.fromhex(sys.argv[5]), (sys.argv[3], int(sys.argv[4])))
"""


class SomeIpCapture(WireCapture):
    OPTIONS = WireCapture.OPTIONS + ("-d", "udp.port==20000,someip", "-d", "udp.port==20001,someip",
                                     "-d", "udp.port==20002,someip")
    FIELDS = WireCapture.FIELDS + ("udp.srcport", "udp.dstport", "udp.length", "udp.checksum.status",
                                   "someip.messageid", "someip.length")


class SoAdOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{REMOTE}/16", more_peer_ips=[f"{FANOUT_PEER}/16"], offloads_off=("tx",))
        b = "(unsigned)$%s & 0xFF"
        w = "(unsigned)$%s & 0xFFFF"
        cls.gdb.dprintf("*PduR_SoAdIfRxIndication", "ROUTER %u %u " + "%02x" * ROUTER_BYTES + "\n",
                        w % "rdi", "*(unsigned short*)((char*)$rsi+8)",
                        *[f"(*(unsigned char**)$rsi)[{i}]" for i in range(ROUTER_BYTES)])
        cls.gdb.dprintf("*Sd_SoConModeChg", "MODE %u %u\n", b % "rdi", b % "rsi")
        cls.cap = SomeIpCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()

    def tick_until(self, prefix, count, steps=3000):
        for _ in range(steps):
            got = self.gdb.calls(prefix)
            if len(got) >= count:
                return got
            self.clock.ticks(STEP)
        return self.gdb.calls(prefix)

    def peer_send(self, src, sport, dst, dport, payload):
        p = self.net.peer(["/usr/bin/python3", "-c", PEER_SEND, src, str(sport), dst, str(dport), payload.hex()],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 120
        while p.poll() is None and time.monotonic() < deadline:
            self.clock.ticks(STEP)
            time.sleep(0.002)
        self.assertEqual(p.wait(5), 0, p.stdout.read())

    def test_1_group_7_takes_its_remote_only(self):
        before = len(self.gdb.calls("ROUTER"))
        # Another port of the same host first: the acceptance filter drops it.
        self.peer_send(REMOTE, REMOTE_PORT + 1, ADDR3, GROUP7_PORT, b"wrong-port")
        payload = b"\x01\x02group-7\xfe\xff"
        self.peer_send(REMOTE, REMOTE_PORT, ADDR3, GROUP7_PORT, payload)
        got = self.tick_until("ROUTER", before + 1)[before:]
        self.assertEqual(len(got), 1, got)
        rid, length, data = got[0]
        self.assertEqual((int(rid), int(length)), (ROUTER_ID, len(payload)))
        self.assertEqual(bytes.fromhex(data)[:len(payload)], payload)
        # Nothing else arrives for the dropped datagram.
        self.clock.ticks(20 * STEP)
        self.assertEqual(len(self.gdb.calls("ROUTER")), before + 1)

    def test_2_the_fan_out_pdu_leaves_on_three_connections(self):
        fanout_ip = ip_number(FANOUT_PEER)
        remote = lambda port: struct.pack("<II", 2, fanout_ip) + struct.pack("<H2x", port)  # noqa: E731
        # Connections 6-8 opened, 7 and 8 given remotes, routing group 4 enabled.
        results = self.gdb.call_in_one_stop([("SoAd_OpenSoCon", 6), ("SoAd_OpenSoCon", 7), ("SoAd_OpenSoCon", 8)])
        self.assertEqual([r & 0xFF for r in results], [0, 0, 0])
        for conn, port in ((7, 20001), (8, 20002)):
            self.assertEqual(self.gdb.call("SoAd_SetRemoteAddr", conn, None, data=remote(port)) & 0xFF, 0)
        self.assertEqual(self.gdb.call("SoAd_EnableRouting", FANOUT_ROUTING_GROUP) & 0xFF, 0)
        online = []
        for _ in range(3000):
            # Service discovery's own connections report their modes too.
            online = sorted({c for c, m in self.gdb.calls("MODE")
                             if int(m) == SOAD_SOCON_ONLINE and c in ("6", "7", "8")})
            if len(online) >= 3:
                break
            self.clock.ticks(STEP)
        self.assertEqual(online, ["6", "7", "8"])

        # The rest of a SOME/IP message: request id, versions, type, return code, 4 bytes.
        sdu = bytes.fromhex("00010002" "01010200") + b"\xca\xfe\xba\xbe"

        def pdu(addr):
            return struct.pack("<QH6x", addr + 16, len(sdu)) + sdu

        # Refused while the peer's address is being resolved (ARP; Linux's
        # reply comes in through the driver's worker, in host time), then taken.
        wait_until(lambda: self.gdb.call("SoAd_IfTransmit", TX_FANOUT, None, data=pdu) & 0xFF == 0,
                   "SoAd_IfTransmit refused the PDU", step=lambda: self.clock.ticks(STEP), pause=0)
        frames = self.cap.wait(lambda f: from_ecu(f) and f["udp.dstport"] in ("20000", "20001", "20002"),
                               count=3, timeout=CAPTURE_WAIT)
        self.assertEqual(sorted({f["udp.dstport"] for f in frames}), ["20000", "20001", "20002"])
        first = next(f for f in frames if f["udp.dstport"] == "20000")
        self.assertEqual((first["ip.src"], first["ip.dst"], first["udp.srcport"], first["udp.length"]),
                         (ADDR3, FANOUT_PEER, "10000", str(8 + 8 + len(sdu))))
        self.assertEqual((int(first["someip.messageid"], 16), int(first["someip.length"])),
                         (0x3039000B, len(sdu)))
        self.assertEqual((first["udp.checksum.status"], first["_ws.malformed"]), ("1", ""))
        for f in frames:
            self.assertEqual((f["udp.length"], int(f["someip.messageid"], 16)), (str(16 + len(sdu)), 0x3039000B))


if __name__ == "__main__":
    unittest.main()
