"""The J1939 node on the wire: address claiming, the request manager and
transport-protocol reception in the running process, seen by a plain
python-can peer on the CAN bridge's channel of the J1939 controller and by
tshark's J1939 and ISOBUS dissectors reading the bridge's capture.

The test decodes identifiers after J1939-21 (priority, PDU format, PDU
specific, source address) and builds the node's NAME from J1939-81's bit
fields itself. The CAN interface passes only transport-protocol frames of
this network from the bus (0x10C7 TP.CM, 0x10C8 TP.DT), so other nodes'
claims and requests reach the network management and the request manager
through gdb, as the CAN interface would hand them over. The clock is
directed from the start; the bridge steps it 10 ms at a time, one run of
the 10 ms task per step. The tests run in name order and share one process.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import can

from vecuclient.canbridge import EXTENDED, CanBridge, SocketCanPcap
from gdbcall import Gdb, pdu_info
from vecu import start_vecu

TSHARK = shutil.which("tshark")
J1939_CONTROLLER = 2
NODE_ADDRESS, TESTER, NULL, GLOBAL = 0xD4, 0x10, 0xFE, 0xFF
CHANNEL = 8
TP_CM, TP_DT = 0x10C7, 0x10C8
DET, BSWM, NMSTATE, DCMREQ, DCMCOPY = "DET", "BSWM", "NMSTATE", "DCMREQ", "DCMCOPY"
NM_E_NOT_OK, E_NOT_OK = 1, 1
# Modules whose development errors the tests look at.
J1939NM, J1939TP, J1939DCM, J1939RM = 34, 37, 58, 59

# The node's NAME fields.
IDENTITY, MAKER, ECU_INSTANCE, FUNCTION, FUNCTION_INSTANCE = 0x1FFFD7, 0x7FF, 2, 0x37, 15
VEHICLE_SYSTEM, VEHICLE_SYSTEM_INSTANCE, INDUSTRY_GROUP, ARBITRARY_ADDRESS = 0x38, 11, 2, 1


def name():
    """The NAME after J1939-81: identity 0-20, manufacturer 21-31, ECU instance
    32-34, function instance 35-39, function 40-47, reserved 48, vehicle
    system 49-55, its instance 56-59, industry group 60-62, arbitrary
    address capable 63."""
    return (IDENTITY | MAKER << 21 | ECU_INSTANCE << 32 | FUNCTION_INSTANCE << 35 | FUNCTION << 40
            | VEHICLE_SYSTEM << 49 | VEHICLE_SYSTEM_INSTANCE << 56 | INDUSTRY_GROUP << 60 | ARBITRARY_ADDRESS << 63)


def cannot_claim_delays(count):
    """The node's Cannot Claim delays in 10 ms runs, from its generator."""
    state, out = IDENTITY, []
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((state & 0xFF) * 6 // 110)
    return out


def decode(can_id):
    """(priority, PGN, destination, source) of a 29-bit identifier after J1939-21."""
    can_id &= 0x1FFFFFFF
    priority, dp, pf, ps, sa = can_id >> 26, (can_id >> 24) & 3, (can_id >> 16) & 0xFF, (can_id >> 8) & 0xFF, can_id & 0xFF
    if pf < 0xF0:
        return priority, dp << 16 | pf << 8, ps, sa
    return priority, dp << 16 | pf << 8 | ps, GLOBAL, sa


def j1939_id(priority, pgn, dest, source):
    pf = (pgn >> 8) & 0xFF
    ps = dest if pf < 0xF0 else pgn & 0xFF
    return priority << 26 | (pgn >> 16 & 3) << 24 | pf << 16 | ps << 8 | source


def claim_pdu(value, source, priority_byte=0x18, length=12):
    """An Address Claimed PDU as the CAN interface hands it: the NAME, then
    the identifier's source, destination, format and priority bytes."""
    return (value.to_bytes(8, "little") + bytes([source, GLOBAL, 0xEE, priority_byte]))[:length]


def request_pdu(pgn, source=TESTER, dest=NODE_ADDRESS, priority=6):
    return pgn.to_bytes(3, "little") + bytes([source, dest, 0xEA, priority << 2])


def tp_cm(control, size, packets, pgn, byte4=0xFF):
    return bytes([control]) + size.to_bytes(2, "little") + bytes([packets, byte4]) + pgn.to_bytes(3, "little")


def tp_dt(n, data):
    return bytes([n]) + data.ljust(7, b"\xff")


def bam_frames(message, pgn=0):
    """BAM and packets of message after J1939-21."""
    packets = (len(message) + 6) // 7
    return [tp_cm(0x20, len(message), packets, pgn)] + [
        tp_dt(n + 1, message[7 * n:7 * n + 7]) for n in range(packets)]


def tshark(pcap, subdissector, fields):
    out = subprocess.run([TSHARK, "-r", pcap, "-d", f"can.subdissector,{subdissector}", "-T", "fields",
                          "-E", "separator=;", *sum((["-e", f] for f in fields), [])],
                         check=True, capture_output=True, text=True, timeout=120).stdout
    return [line.split(";") for line in out.splitlines()]


class J1939WireTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        cls.pcap = os.path.join(cls.tmp.name, "j1939.pcap")
        cls.ecu = start_vecu(cls, directed=True)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        gdb = cls.gdb
        gdb.dprintf("*Det_ReportError", DET + " %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF", "(unsigned)$rsi & 0xFF",
                    "(unsigned)$rdx & 0xFF", "(unsigned)$rcx & 0xFF")
        gdb.dprintf("*BswM_J1939Nm_StateChangeNotification", BSWM + " %u %u %u\n", "(unsigned)$rdi & 0xFF",
                    "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF")
        gdb.dprintf("*Nm_StateChangeNotification", NMSTATE + " %u %u %u\n", "(unsigned)$rdi & 0xFF",
                    "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF")
        gdb.dprintf("*J1939Dcm_RequestIndication", DCMREQ + " %u %u %u %u %u %u\n", "(unsigned)$rdi & 0xFF",
                    "(unsigned)$rsi & 0xFF", "(unsigned)$rdx", "(unsigned)$rcx & 0xFF", "(unsigned)$r8 & 0xFF",
                    "(unsigned)$r9 & 0xFF")
        gdb.dprintf("*J1939Dcm_CopyRxData", DCMCOPY + " %u\n", "(unsigned)$rdi & 0xFFFF")
        cls.bridge = CanBridge(cls.ecu, paced=False, pcap=cls.pcap)
        cls.addClassCleanup(cls.bridge.close)
        cls.peer = can.Bus(interface="virtual", channel=cls.bridge.channel(J1939_CONTROLLER),
                           receive_own_messages=False)
        cls.addClassCleanup(cls.peer.shutdown)
        cls.bridge.advance(1000)

    # ---- helpers -------------------------------------------------------------------

    def lines(self, prefix):
        self.gdb.settle()
        return [tuple(int(v) for v in line.split()[1:]) for line in self.gdb.lines(prefix + " ")]

    def errors(self, *modules):
        return [d[1:] for d in self.lines(DET) if d[0] in modules]

    def j1939_errors(self):
        return [(d[0],) + d[1:] for d in self.lines(DET) if d[0] in (J1939NM, J1939TP, J1939DCM, J1939RM)]

    def frames(self, since=0):
        """(identifier, data) of the frames the ECU sent on the J1939 controller."""
        return [(f.can_id & 0x1FFFFFFF, f.data) for f in self.bridge.sent(controller=J1939_CONTROLLER)][since:]

    def sent_count(self):
        return len(self.bridge.sent(controller=J1939_CONTROLLER))

    def call(self, function, *args, **kwargs):
        return self.gdb.call(function, *args, **kwargs)

    def claim_received(self, value, source=NODE_ADDRESS, **kwargs):
        self.call("J1939Nm_RxIndication", 0, None, data=pdu_info(claim_pdu(value, source, **kwargs)))

    def request(self, pgn, **kwargs):
        self.call("J1939Rm_RxIndication", 0, None, data=pdu_info(request_pdu(pgn, **kwargs)))

    def after(self, since, steps=3):
        """The frames sent from `since` on, after `steps` runs."""
        self.bridge.step(steps)
        return self.frames(since)

    def peer_frames(self):
        got = []
        while (msg := self.peer.recv(timeout=0)) is not None:
            got.append((msg.arbitration_id, bytes(msg.data), msg.is_extended_id))
        return got

    # ---- tests ---------------------------------------------------------------------

    def test_1_one_claim_after_start_up(self):
        claims = [f for f in self.frames() if decode(f[0])[1] == 0xEE00]
        self.assertEqual(claims, [(0x18EEFFD4, name().to_bytes(8, "little"))])
        self.assertEqual(decode(claims[0][0]), (6, 0xEE00, GLOBAL, NODE_ADDRESS))
        self.assertIn((0x18EEFFD4, name().to_bytes(8, "little"), True), self.peer_frames())
        self.assertEqual(self.lines(BSWM), [(CHANNEL, 0, 4)], "the mode manager hears node 0 online")
        self.assertIn((CHANNEL, 1, 4), self.lines(NMSTATE))

        self.assertEqual(self.call("J1939Nm_NetworkRequest", CHANNEL) & 0xFF, NM_E_NOT_OK)
        self.assertEqual(self.call("J1939Nm_NetworkRequest", 7) & 0xFF, NM_E_NOT_OK)
        self.assertEqual(self.errors(J1939NM), [(0, 5, 0x12)])
        self.assertEqual(len([f for f in self.after(0) if decode(f[0])[1] == 0xEE00]), 1)

    def test_2_requests_reach_their_users_or_are_refused(self):
        start = self.sent_count()
        self.request(0x1000)
        self.assertEqual([can_id for can_id, _ in self.after(start)], [0x181010D4], "Com's I-PDU 61")
        self.assertEqual(decode(0x181010D4), (6, 0x1000, TESTER, NODE_ADDRESS))

        start = self.sent_count()
        self.request(0xFEDA)
        self.request(0xFEDA, dest=GLOBAL)
        self.assertEqual(self.after(start), [(0x18E8FFD4, bytes([1, 0xFF, 0xFF, 0xFF, TESTER, 0xDA, 0xFE, 0x00]))])

        # DM3 reaches the J1939 diagnostics, whose channel is offline.
        self.request(0xFECC)
        self.assertEqual(self.lines(DCMREQ), [(0, CHANNEL, 0xFECC, TESTER, NODE_ADDRESS, 6)])
        self.bridge.step(2)
        self.assertEqual(self.errors(J1939DCM), [(0, 0x43, 6)])
        self.assertEqual(self.call("J1939Dcm_SetState", CHANNEL, 0, 0) & 0xFF, 0)
        start = self.sent_count()
        self.request(0xFECC)
        positive = (0x18E8FFD4, bytes([0, 0xFF, 0xFF, 0xFF, TESTER, 0xCC, 0xFE, 0x00]))
        self.assertTrue(self.bridge.wait_for(lambda: positive in self.frames(start), ecu_ms=60000), self.frames(start))

        # Refused: the null source (reported), another destination (silently).
        start = self.sent_count()
        requests = len(self.lines(DCMREQ))
        self.request(0xFECC, source=NULL)
        self.request(0xFECC, dest=0x20)
        self.request(0x1000, dest=0x20)
        self.assertEqual(self.after(start, 5), [])
        self.assertEqual(len(self.lines(DCMREQ)), requests)
        self.assertEqual(self.errors(J1939RM), [(0, 0x42, 0x17)])

        # Offline: DM13 reaches nobody, and no acknowledgement goes out.
        self.assertEqual(self.call("J1939Rm_SetState", CHANNEL, 0, 1) & 0xFF, 0)
        self.request(0xDF00, dest=GLOBAL)
        self.assertEqual(self.call("J1939Rm_SendAck", 2, CHANNEL, 0xFECC, 0, TESTER, 6, 0) & 0xFF, E_NOT_OK)
        self.assertEqual(self.after(start, 5), [])
        self.assertEqual(len(self.lines(DCMREQ)), requests)
        self.assertEqual(self.call("J1939Rm_SetState", CHANNEL, 0, 0) & 0xFF, 0)

    def test_3_bam_reception_without_a_buffer(self):
        message = bytes(range(20))
        sends = [(TP_CM, bam_frames(message)[0]), *[(TP_DT, f) for f in bam_frames(message)[1:]],
                 (TP_CM, tp_cm(0x20, 1786, 0, 0)),
                 (TP_CM, tp_cm(0x20, 0, 0, 0)), (TP_DT, tp_dt(1, message[:7]))]
        for can_id, data in sends:
            self.peer.send(can.Message(arbitration_id=can_id, is_extended_id=True, data=data))
            self.bridge.step(1)
        self.bridge.step(2)
        self.assertEqual(self.errors(J1939TP), [(0, 0x42, 0x48), (0, 0x42, 0x54)])
        self.assertEqual(self.lines(DCMCOPY), [], "nothing copied")
        received = [f.data for f in self.bridge.sent(direction="rx", controller=J1939_CONTROLLER)]
        self.assertEqual(received, [d for _, d in sends], "the peer's frames reached the controller")

    def test_3b_the_bam_encoder_agrees_with_the_isobus_dissector(self):
        message = bytes(range(20))
        pcap = os.path.join(self.tmp.name, "bam.pcap")
        out = SocketCanPcap(pcap)
        frames = bam_frames(message)
        out.write(0, j1939_id(7, 0xEC00, GLOBAL, TESTER) | EXTENDED, frames[0])
        for n, f in enumerate(frames[1:], 1):
            out.write(10 * n, j1939_id(7, 0xEB00, GLOBAL, TESTER) | EXTENDED, f)
        out.close()
        rows = tshark(pcap, "isobus", ["isobus.pdu_format", "isobus.src_addr", "isobus.transport_protocol.control_byte",
                                       "isobus.transport_protocol.broadcast_announce_message.total_message_size",
                                       "isobus.transport_protocol.broadcast_announce_message.total_number_of_packets",
                                       "isobus.transport_protocol.broadcast_announce_message.pgn", "_ws.malformed"])
        self.assertEqual(rows[0], ["236", "16", "32", "20", "3", "0x000000", ""])
        self.assertEqual([r[:2] for r in rows[1:]], [["235", "16"]] * 3)

    def test_4_arbitration_and_cannot_claim(self):
        own = name()
        claim = (0x18EEFFD4, own.to_bytes(8, "little"))
        for what, kwargs, again in (("higher NAME", dict(value=own + 1), True),
                                    ("equal NAME", dict(value=own), True),
                                    ("another address", dict(value=own - 1, source=0x33), False),
                                    ("priority 5", dict(value=own - 1, priority_byte=0x14), False),
                                    ("11 bytes", dict(value=own - 1, length=11), False)):
            with self.subTest(what):
                start = self.sent_count()
                self.claim_received(**kwargs)
                self.assertEqual(self.after(start), [claim] if again else [])
        for what, kwargs in (("global", dict(dest=GLOBAL)), ("to the node", dict(dest=NODE_ADDRESS)),
                             ("from another node", dict(source=0x33, dest=GLOBAL))):
            with self.subTest(what):
                start = self.sent_count()
                self.request(0xEE00, **kwargs)
                self.assertEqual(self.after(start), [claim])
        self.assertEqual(self.errors(J1939NM), [(0, 5, 0x12)], "nothing new")

        # A lower NAME: offline at once, Cannot Claim after the drawn delay.
        first, second = cannot_claim_delays(2)
        start = self.sent_count()
        self.claim_received(own - 1)
        self.assertEqual(self.lines(BSWM)[-1], (CHANNEL, 0, 7))
        self.assertEqual(self.lines(NMSTATE)[-1], (CHANNEL, 4, 7))
        cannot_claim = (0x18EEFFFE, own.to_bytes(8, "little"))
        self.assertEqual(self.after(start, first), [])
        self.assertEqual(self.after(start, 1), [cannot_claim])
        self.assertEqual(decode(0x18EEFFFE), (6, 0xEE00, GLOBAL, NULL))

        # Lost: claims no longer move it, a request brings Cannot Claim again.
        start = self.sent_count()
        self.claim_received(own + 1)
        self.assertEqual(self.after(start, 20), [])
        self.request(0xEE00, dest=GLOBAL)
        self.assertEqual(self.after(start, second), [])
        self.assertEqual(self.after(start, 1), [cannot_claim])

    def test_5_tshark_reads_the_identifiers(self):
        self.bridge.write_pcap()
        sent = sorted(self.bridge.sent(controller=J1939_CONTROLLER), key=lambda f: f.ecu_ms)
        rows = tshark(self.pcap, "j1939", ["can.id", "j1939.pgn", "j1939.src_addr", "j1939.dst_addr",
                                           "j1939.priority", "_ws.malformed"])
        by_id = {}
        for row in rows:
            by_id.setdefault(int(row[0], 0) & 0x1FFFFFFF, set()).add(tuple(row[1:]))
        expected = {0x18EEFFD4: ("60928", "212", "255", "6", ""), 0x18EEFFFE: ("60928", "254", "255", "6", ""),
                    0x181010D4: ("4096", "212", "16", "6", ""), 0x18E8FFD4: ("59392", "212", "255", "6", "")}
        for can_id, fields in expected.items():
            with self.subTest(hex(can_id)):
                self.assertIn(can_id, {f.can_id & 0x1FFFFFFF for f in sent})
                self.assertEqual(by_id[can_id], {fields})


if __name__ == "__main__":
    unittest.main()
