"""Diagnostic requests over the FlexRay transport protocol, carried through
the cluster by the interface's job list (played by fr_joblist.py).

The test is the tester: its N-PDUs (target address 0, source 1) go into
slot 9 through the controller device's "InjectRx" on LPdu 18 with I-PDU 7's
update bit set; the ECU's leave on slot 8 as "Tx" events of LPdu 17. Every
N-PDU on the air is written into a FlexRay capture, which tshark's ISO
10681-2 dissector decodes and reassembles; scapy builds the requests and
decodes the answers with its UDS layer. Time is directed from the start.
"""

import os
import struct
import subprocess
import tempfile
import unittest

from scapy.contrib.automotive.uds import UDS, UDS_RDBI, UDS_TP

from fr_joblist import A_INJECT_RX, FlexRayCase, JobListPlayer, bring_cluster_online, frames, inject_rx

E_OK = 0
LPDU_TX, LPDU_RX = 17, 18   # slots 8 (FrIf PDU 12) and 9 (I-PDU 7)
SLOT_TX, SLOT_RX = 8, 9
RX_UPDATE_BIT = 333
FRAME_BYTES, NPDU_BYTES = 42, 16
ECU, TESTER = 0, 1
FC_CTS = 0x83               # flow control: clear to send
LINKTYPE_FLEXRAY = 210


def npdu(pci, data=b"", source=TESTER, target=ECU):
    """An N-PDU: target and source address, protocol bytes, payload."""
    return struct.pack(">HH", target, source) + bytes(pci) + bytes(data)


def start_frame(message, fpl=None):
    fpl = len(message) if fpl is None else fpl
    return npdu([0x40, fpl, len(message) >> 8, len(message) & 0xFF], message[:fpl])


def flexray_pcap(path, records):
    """A capture of FlexRay frames [(frame id, cycle, payload)]: measurement
    header (frame), error flags, then the frame's header (indicators and
    frame ID, payload length in words, header CRC 0, cycle) and payload."""
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, LINKTYPE_FLEXRAY))
        for n, (fid, cycle, payload) in enumerate(records):
            payload = bytes(payload) + (b"\0" if len(payload) % 2 else b"")
            record = bytes([0x01, 0x00, 0x20 | (fid >> 8) & 7, fid & 0xFF, (len(payload) // 2) << 1, 0,
                            cycle & 0x3F]) + payload
            out.write(struct.pack("<IIII", n, 0, len(record), len(record)) + record)


def tshark_fields(path):
    """Per frame: frame ID, type, FPL, ML, SN, BC, BfS, reassembled length, malformed."""
    fields = ["flexray.fid", "iso10681.type", "iso10681.frame_payload_length", "iso10681.message_length",
              "iso10681.sequence_number", "iso10681.bandwidth_control", "iso10681.buffer_size",
              "iso10681.reassembled.length", "_ws.malformed"]
    cmd = ["tshark", "-r", path, "-d", "flexray.subdissector,iso10681", "-T", "fields", "-E", "separator=,"]
    for f in fields:
        cmd += ["-e", f]
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=120, check=True).stdout
    return [line.split(",") for line in out.splitlines()]


class FrTransportTest(FlexRayCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # How each transfer ends towards the router: (sent or received, result).
        cls.gdb.dprintf("*PduR_FrTpTxConfirmation", "TPEND tx %u\n", "(unsigned)$rsi & 0xFF")
        cls.gdb.dprintf("*PduR_FrTpRxIndication", "TPEND rx %u\n", "(unsigned)$rsi & 0xFF")
        bring_cluster_online(cls.gdb, cls.memory, cls.ticks)
        cls.player = JobListPlayer(cls.gdb, cls.ticks, cls.memory)
        cls.player.start()
        cls.player.run_cycles(2)
        cls.seen = {}

    def setUp(self):
        self.air = []  # (frame id, cycle, N-PDU) of this test's frames, in order
        self.drain_tx()
        self.ends()

    # ---- helpers ----

    def ends(self):
        """The transfers closed towards the router since the last call."""
        self.gdb.settle()
        lines = [tuple(line.split()[1:]) for line in self.gdb.lines("TPEND ")]
        start = self.seen.get("TPEND", 0)
        self.seen["TPEND"] = len(lines)
        return [(kind, int(result)) for kind, result in lines[start:]]

    def frtp_reports(self):
        self.gdb.settle()
        return [line for line in self.gdb.lines("DET 36 ")]

    def drain_tx(self):
        self.link.echo()
        return [data for lpdu, data in frames(self.events.drain(), self.fr) if lpdu == LPDU_TX]

    def from_tester(self, pdu):
        """The tester's N-PDU into slot 9, with I-PDU 7's update bit."""
        data = bytearray(FRAME_BYTES)
        data[:len(pdu)] = pdu
        data[RX_UPDATE_BIT // 8] |= 1 << (RX_UPDATE_BIT % 8)
        self.assertEqual(self.link.send_action(self.fr, A_INJECT_RX, inject_rx(LPDU_RX, data)), 0)
        self.air.append((SLOT_RX, self.player.cycle, pdu))

    def ecu_sends(self, count=1, cycles=40):
        """Runs the job list until the ECU has sent count N-PDUs on slot 8; them."""
        got = []
        for _ in range(cycles):
            self.player.run_cycles(1)
            for data in self.drain_tx():
                pdu = data[:NPDU_BYTES]
                got.append(pdu)
                self.air.append((SLOT_TX, self.player.cycle, pdu))
            if len(got) >= count:
                return got
        self.fail(f"{len(got)} of {count} N-PDUs sent in {cycles} cycles: {[p.hex() for p in got]}")

    def decoded(self):
        """tshark's fields of the frames on the air."""
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "frtp.pcap")
            flexray_pcap(path, self.air)
            return tshark_fields(path)

    # ---- tests ----

    def test_1_tester_present_is_answered_in_one_start_frame(self):
        request = bytes(UDS() / UDS_TP(subFunction=0))
        self.from_tester(start_frame(request))
        (answer,) = self.ecu_sends()
        self.assertEqual(answer[:4], struct.pack(">HH", TESTER, ECU))
        self.assertEqual(answer[4:8], bytes([0x40, 2, 0, 2]))
        self.assertEqual(UDS(answer[8:10]).service, 0x7E)
        self.assertEqual(answer[8:10], b"\x7e\x00")
        # Confirmed by the next job that lists the frame: closed E_OK.
        self.player.run_cycles(2)
        self.assertEqual(self.ends(), [("rx", E_OK), ("tx", E_OK)])
        self.assertEqual(self.drain_tx(), [])
        self.assertEqual(self.decoded(), [
            ["9", "0x04", "2", "2", "", "", "", "2", ""],  # whole in its start frame
            ["8", "0x04", "2", "2", "", "", "", "2", ""]])
        self.assertEqual(self.frtp_reports(), [])

    def test_2_long_answer_flows_under_the_testers_flow_control(self):
        request = bytes(UDS() / UDS_RDBI(identifiers=[0xF190]))
        self.from_tester(start_frame(request))
        (first,) = self.ecu_sends()
        self.assertEqual(first[4:8], bytes([0x40, 8, 0, 20]))  # 8 of 20 bytes, then wait for flow control
        self.player.run_cycles(4)
        self.assertEqual(self.drain_tx(), [])
        # Clear to send: bandwidth control 0x10, any number of bytes.
        self.from_tester(npdu([FC_CTS, 0x10, 0, 0]))
        cf, last = self.ecu_sends(2)
        self.assertEqual(cf[4:6], bytes([0x51, 10]))
        self.assertEqual(last[4:8], bytes([0x90, 2, 0, 20]))
        self.player.run_cycles(2)
        self.assertEqual(self.ends(), [("rx", E_OK), ("tx", E_OK)])

        answer = first[8:16] + cf[6:16] + last[8:10]
        decoded = UDS(answer)
        self.assertEqual(bytes(decoded), answer)
        self.assertEqual(decoded.service, 0x62)
        self.assertEqual(decoded.dataIdentifier, 0xF190)
        self.assertEqual(answer[3:], bytes(17))  # the VIN as stored
        self.assertEqual(self.decoded(), [
            ["9", "0x04", "3", "3", "", "", "", "3", ""],
            ["8", "0x04", "8", "20", "", "", "", "", ""],
            ["9", "0x08", "", "", "", "16", "0", "", ""],
            ["8", "0x05", "10", "", "1", "", "", "", ""],
            ["8", "0x09", "2", "20", "", "", "", "20", ""]])
        self.assertEqual(self.frtp_reports(), [])


if __name__ == "__main__":
    unittest.main()
