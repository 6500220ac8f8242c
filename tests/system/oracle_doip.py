"""DoIP on UDP in the running process on the veth pair of a test network
(vecuclient.netns; run as root), clock directed.

The peer end carries 169.254.99.1/16 (the testers) and 160.48.199.200/16.
Until the activation line is switched on (the RTE mode switch of port 62,
called through gdb on the application thread as the DoIP test client would)
local address 3 holds its static 160.48.199.30 and nothing listens on port
13400. Switched on, DoIP requests link-local addressing for local address 3;
with no DHCP server on the link the ECU claims its link-local address and
its DoIP connections open on it. scapy's DoIP layer builds the testers'
requests and reads the answers; tshark's doip dissector reads every
datagram on the peer end; gdb prints the DoIP mode changes, the received
datagrams and the socket adaptor's transmissions with the 1 ms counter, so
that cycles are counted on the ECU's own clock.
"""

import json
import subprocess
import unittest

from scapy.contrib.automotive.doip import DoIP

from oracle_eth_veth import MARKER_TYPE, memory_reader, set_up_on_veth
from oracle_tcpip import WireCapture, from_ecu
from vecu import HANG_GUARD_S, wait_until

TESTER_IP = "169.254.99.1"
OTHER_PEER = "160.48.199.200"
STATIC3 = "160.48.199.30"
ANNOUNCE_TO = "238.255.255.255"
DOIP_PORT = 13400
SWITCH = "Rte_Switch_kvo_SBTLwiRte_DoIP_Client_PP_DoIPModeSwitchSetActivationLineStatus_currentDoIPActivationLineStatus"
SOCON_ANNOUNCE = "2"  # DoIP connection 1
SOCON_ANY = "4"       # DoIP connection 2, any remote
TX_ANNOUNCE = "4"
TX_ANY = "3"
ONLINE, OFFLINE = "2", "0"
BRING_UP_TICKS = 300
STEP = 10
CYCLE_MS = 10
EID = "000000000001"
GID = "010203040506"

# Runs in the peer namespace: sends each datagram (hex) from SRC:SPORT to
# DST:13400 and prints, as JSON, the first WANT datagrams that come back
# with their sender, read by scapy's DoIP layer.
TESTER = r"""
import json, socket, sys
from scapy.contrib.automotive.doip import DoIP
src, sport, dst, want = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((src, sport))
s.settimeout(120)
for h in sys.argv[5:]:
    s.sendto(bytes.fromhex(h), (dst, 13400))
out = []
while len(out) < want:
    data, addr = s.recvfrom(4096)
    p = DoIP(data)
    out.append({"from": list(addr), "type": p.payload_type, "len": p.payload_length, "raw": data.hex(),
                "nack": p.nack if p.payload_type == 0 else None})
print(json.dumps(out))
"""


class DoipCapture(WireCapture):
    FILTER = f"udp port 13400 or icmp or arp or ether proto {MARKER_TYPE:#06x}"
    FIELDS = WireCapture.FIELDS + ("udp.srcport", "udp.dstport", "udp.checksum.status", "doip.version",
                                   "doip.type", "doip.length", "doip.nack_code", "doip.vin", "doip.logical_address",
                                   "doip.eid", "doip.gid", "doip.futher_action", "doip.sync_status",
                                   "doip.node_type", "doip.max_sockets", "doip.sockets", "doip.max_data_size",
                                   "doip.power_mode")


def msg(**fields):
    return DoIP(**fields).build()


class DoipOnVethTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        set_up_on_veth(cls, peer_ip=f"{TESTER_IP}/16", more_peer_ips=[f"{OTHER_PEER}/16"], offloads_off=("tx",))
        b = "(unsigned)$%s & 0xFF"
        ms = "Os_const_counters[1].dynamic->value"
        cls.gdb.dprintf("*DoIP_SoConModeChg", "MODE %u %u %u\n", b % "rdi", b % "rsi", ms)
        cls.gdb.dprintf("*DoIP_SoAdIfRxIndication", "RX %u %u\n", "(unsigned)$rdi & 0xFFFF", ms)
        cls.gdb.dprintf("*SoAd_IfTransmit", "TX %u %u %u\n", "(unsigned)$rdi & 0xFFFF", ms,
                        "DoIP_UDPConnection[1].timerVehicleAnnouncement")
        # Only the testers' and the announcement destination's PDUs.
        cls.gdb.stop()
        try:
            cls.gdb.console_command("condition $bpnum ((unsigned)$rdi & 0xFFFF) == 3 || ((unsigned)$rdi & 0xFFFF) == 4")
        finally:
            cls.gdb.resume()
        cls.gdb.dprintf("*DoIP_LocalIpAddrAssignmentChg", "ADDR %u %u %u\n", b % "rdi", b % "rsi", ms)
        cls.gdb.dprintf("*Det_ReportError", "DET %u %u %u\n", "(unsigned)$rdi & 0xFFFF", b % "rdx", b % "rcx")
        cls.cap = DoipCapture(cls.net)
        cls.addClassCleanup(cls.cap.close)
        cls.cap.ecu_read = memory_reader(cls.gdb, cls.ecu.proc.pid)
        cls.addClassCleanup(cls.cap.ecu_read.close)
        cls.clock.ticks(BRING_UP_TICKS)
        cls.gdb.settle()
        cls.port = 50000

    # ---- helpers -------------------------------------------------------------

    def address3(self):
        data = bytes(32)
        r, out = self.gdb.call_out("TcpIp_GetIpAddr", 3, lambda s: s, lambda s: s + 12, lambda s: s + 16, data=data)
        self.assertEqual(r & 0xFF, 0)
        return ".".join(str(x) for x in out[4:8][::-1])

    def vin(self):
        r, out = self.gdb.call_out("Dcm_GetVin", lambda s: s, data=bytes(17))
        return bytes(out[:17]) if (r & 0xFF) == 0 else b"\xaa" * 17

    def switch(self, on):
        self.gdb.call(SWITCH, 1 if on else 0)

    def tick_until(self, prefix, pred, since=0):
        """The printf lines with prefix (after the `since`th) that satisfy
        pred, once there is one, ticking meanwhile (what the ECU heard from a
        peer comes in through its driver's worker, in host time)."""
        return wait_until(lambda: [c for c in self.gdb.calls(prefix)[since:] if pred(c)], f"no {prefix} line",
                          step=lambda: self.clock.ticks(STEP), pause=0)

    def ask(self, datagrams, want, src=TESTER_IP, dst=None):
        """A tester on a port of its own: sends, and returns the answers."""
        type(self).port += 1
        p = self.net.peer(["/usr/bin/python3", "-c", TESTER, src, str(self.port), dst or self.ecu_ip, str(want)]
                          + [d.hex() for d in datagrams], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            wait_until(lambda: p.poll() is not None, "the tester did not end", step=lambda: self.clock.ticks(STEP),
                       pause=0.002)
        finally:
            if p.poll() is None:
                p.kill()
        out, err = p.communicate(timeout=HANG_GUARD_S)
        self.assertEqual(p.returncode, 0, err)
        answers = json.loads(out)
        for a in answers:
            self.assertEqual((a["from"][0], a["from"][1]), (self.ecu_ip, DOIP_PORT))
        return answers

    def lines(self, prefix, since=0):
        return self.gdb.calls(prefix)[since:]

    def frames_from_ecu(self, pred):
        """Every frame the ECU has sent so far that satisfies pred, the
        capture read up to a marker behind them."""
        return [f for f in self.cap.sync_sent(self.cap.ecu_read) if from_ecu(f) and pred(f)]

    # ---- tests ---------------------------------------------------------------

    def test_1_nothing_on_port_13400_before_the_switch(self):
        self.assertEqual(self.address3(), STATIC3)
        type(self).ecu_ip = STATIC3
        p = self.net.peer(["/usr/bin/python3", "-c", TESTER, OTHER_PEER, "40001", STATIC3, "0",
                           msg(payload_type=1).hex()], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        unreachable = wait_until(lambda: [f for f in self.cap.collect() if from_ecu(f) and f["icmp.type"] == "3"],
                                 "no port unreachable", step=lambda: self.clock.ticks(STEP), pause=0.002)
        p.wait(HANG_GUARD_S)
        # The ECU has taken the request in: a DoIP answer would have left by
        # the next announcement tick, 100 cycles on.
        self.clock.ticks(101 * CYCLE_MS)
        self.assertEqual([(f["ip.dst"], f["icmp.code"]) for f in unreachable], [(OTHER_PEER, "3")])
        self.assertEqual(self.frames_from_ecu(lambda f: f["udp.srcport"] == str(DOIP_PORT)), [])
        self.assertEqual(self.lines("MODE"), [])

    def come_up_on_link_local(self):
        """Switches the line on and returns the 1 ms counter value at which
        connection 1 came up on the link-local address. The request renews
        the static address of local address 3 at once, so the connections
        open on it first; the link-local address replacing it takes them
        down and up again."""
        mode = len(self.lines("MODE"))
        addr = len(self.lines("ADDR"))
        self.switch(True)
        wait_until(lambda: self.address3().startswith("169.254."), "no link-local address",
                   step=lambda: self.clock.ticks(5 * STEP), pause=0)
        address = self.address3()
        self.assertTrue(address.startswith("169.254."), address)
        type(self).ecu_ip = address
        t_ll = int([c for c in self.lines("ADDR", addr) if c[0] == "3" and c[1] == "1"][-1][2])
        online = self.tick_until("MODE", lambda c: c[0] == SOCON_ANNOUNCE and c[1] == ONLINE and int(c[2]) >= t_ll,
                                 since=mode)
        return int(online[0][2])

    def announcements(self, t_online):
        self.clock.ticks(9000 + 3000)
        # The first try of each announcement: a refused one (the driver's
        # transmit buffers still busy: its worker sends in host time) is
        # tried again in the next cycles, with the timer running on or, for
        # the last, standing at 0.
        sent = []
        for pdu, ms, timer in self.lines("TX"):
            if (pdu == TX_ANNOUNCE and int(ms) >= t_online and int(timer) % 100 == 0
                    and int(timer) not in [t for _, t in sent]):
                sent.append((int(ms), int(timer)))
        self.assertEqual([ms - t_online for ms, _ in sent], [1000 * k for k in range(1, 10)])
        self.assertEqual([timer for _, timer in sent], [900 - 100 * k for k in range(1, 10)])

    def test_2_nine_announcements_after_the_switch(self):
        before = len(self.cap.collect())
        t_online = self.come_up_on_link_local()
        self.announcements(t_online)
        address = self.ecu_ip
        frames = self.frames_from_ecu(lambda f: f["ip.dst"] == ANNOUNCE_TO and f["ip.src"] == address)
        self.assertEqual(len(frames), 9)
        self.assertEqual(len([f for f in self.cap.collect()[before:] if from_ecu(f) and f["ip.dst"] == ANNOUNCE_TO
                              and f["ip.src"] == address]), 9)
        vin = self.vin()
        for f in frames:
            self.assertEqual((f["udp.srcport"], f["udp.dstport"], f["udp.checksum.status"]), ("13400", "13400", "1"))
            self.assertEqual((f["doip.version"], f["doip.type"], f["doip.length"]), ("0x02", "0x0004", "33"))
            self.assertEqual((int(f["doip.logical_address"], 0), f["doip.eid"], f["doip.gid"]), (1, EID, GID))
            self.assertEqual((int(f["doip.futher_action"], 0), int(f["doip.sync_status"], 0)), (0, 0))
            if vin.isascii() and vin.decode().isprintable():
                self.assertEqual(f["doip.vin"], vin.decode())
            self.assertEqual(f["_ws.malformed"], "")

    def test_3_identification_to_each_tester_once_without_nack(self):
        identification = msg(payload_type=1)
        vin = self.vin()
        for _ in range(2):
            rx = len(self.lines("RX"))
            tx = len(self.lines("TX"))
            answers = self.ask([identification], 1)
            self.assertEqual([a["type"] for a in answers], [4])
            self.assertEqual(bytes.fromhex(answers[0]["raw"])[8:25], vin)
            # Taken up by the main function after the reception, answered at the
            # tick 100 cycles later.
            t_rx = int(self.lines("RX", rx)[0][1])
            t_tx = [int(ms) for pdu, ms, _ in self.lines("TX", tx) if pdu == TX_ANY]
            self.assertEqual(len(t_tx), 1)
            self.assertLessEqual(t_tx[0] - t_rx, 101 * CYCLE_MS)
            # The wildcard is given back: RECONNECT in the cycle of the answer.
            self.tick_until("MODE", lambda c: c[0] == SOCON_ANY and int(c[2]) == t_tx[0] and c[1] == "1")
        # No announcement on the testers' connection, ever.
        tx = len(self.lines("TX"))
        self.clock.ticks(3000)
        self.assertEqual([pdu for pdu, _, _ in self.lines("TX", tx) if pdu == TX_ANY], [])
        to_testers = self.frames_from_ecu(lambda f: f["ip.dst"] == TESTER_IP)
        self.assertEqual([f["doip.type"] for f in to_testers], ["0x0004", "0x0004"])

    def test_4_by_eid_by_vin_entity_status_and_power_mode(self):
        vin = self.vin()
        for request, answer_type in ((msg(payload_type=2, eid=b"\0\0\0\0\0\x01"), 4),
                                     (msg(payload_type=3, vin=vin), 4),
                                     (msg(payload_type=0x4001), 0x4002),
                                     (msg(payload_type=0x4003), 0x4004)):
            rx = len(self.lines("RX"))
            tx = len(self.lines("TX"))
            answers = self.ask([request], 1)
            self.assertEqual([a["type"] for a in answers], [answer_type])
            t_rx = int(self.lines("RX", rx)[0][1])
            t_tx = [int(ms) for pdu, ms, _ in self.lines("TX", tx) if pdu == TX_ANY]
            self.assertEqual([t - t_rx for t in t_tx], [CYCLE_MS])  # the next main function
        status = self.frames_from_ecu(lambda f: f["doip.type"] == "0x4002")[0]
        self.assertEqual([int(status[k], 0) for k in ("doip.node_type", "doip.max_sockets", "doip.sockets",
                                                      "doip.max_data_size")], [1, 2, 0, 4095])
        power = self.frames_from_ecu(lambda f: f["doip.type"] == "0x4004")[0]
        self.assertEqual(int(power["doip.power_mode"], 0), 0)
        # Another EID: never answered, and the next tester is heard.
        rx = len(self.lines("RX"))
        tx = len(self.lines("TX"))
        self.ask([msg(payload_type=2, eid=b"\0\0\0\0\0\x02")], 0)
        self.tick_until("RX", lambda c: True, since=rx)
        self.clock.ticks(2000)
        self.assertEqual([pdu for pdu, _, _ in self.lines("TX", tx) if pdu == TX_ANY], [])
        self.assertEqual([a["type"] for a in self.ask([msg(payload_type=0x4001)], 1)], [0x4002])

    def test_5_header_negative_acknowledges(self):
        two = msg(payload_type=0x4001) + msg(payload_type=0x4003)
        cases = (
            ("default version, identification", msg(protocol_version=0xFF, inverse_version=0, payload_type=1),
             [(4, None)]),
            ("default version, entity status", msg(protocol_version=0xFF, inverse_version=0, payload_type=0x4001),
             [(0, 0)]),
            ("routing activation on UDP", msg(payload_type=5, source_address=0x0E00, activation_type=0), [(0, 1)]),
            ("payload length 4096", bytes.fromhex("02fd400100001000"), [(0, 2)]),
            ("identification of length 1", bytes.fromhex("02fd00010000000100"), [(0, 4)]),
            ("7-byte datagram", bytes.fromhex("02fd0001000000"), [(0, 0)]),
            ("two requests in one datagram", two, [(0, 3), (0x4002, None)]),
            ("another entity's announcement",
             msg(payload_type=4, vin=b"Z" * 17, logical_address=0x1234, eid=b"\x02" * 6, gid=b"\x03" * 6,
                 further_action=0, vin_gid_status=0), [(0, 3)]),
            ("shorter than its header says", bytes.fromhex("02fd0002000000060000"), [(0, 4)]),
        )
        for what, datagram, expected in cases:
            with self.subTest(what):
                answers = self.ask([datagram], len(expected))
                self.assertEqual([(a["type"], a["nack"]) for a in answers], expected)
        nacks = self.frames_from_ecu(lambda f: f["doip.type"] == "0x0000")
        self.assertEqual(sorted(int(f["doip.nack_code"], 0) for f in nacks), [0, 0, 1, 2, 3, 3, 4, 4])

    def test_6_switching_off_and_on_again(self):
        mode = len(self.lines("MODE"))
        self.switch(False)
        self.tick_until("MODE", lambda c: c[0] == SOCON_ANNOUNCE and c[1] == OFFLINE, since=mode)
        self.clock.ticks(200)
        self.assertEqual(self.address3(), STATIC3)
        offline = {c[0] for c in self.lines("MODE", mode) if c[1] == OFFLINE}
        self.assertTrue({"2", "3", "4"} <= offline, offline)
        self.announcements(self.come_up_on_link_local())
        self.assertEqual([d for d in self.lines("DET") if d[0] == "173" and d[2] != "48"], [])


if __name__ == "__main__":
    unittest.main()
