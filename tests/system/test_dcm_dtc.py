"""The DTC services in the running process: ReadDTCInformation, the clear,
DTC setting and the OBD modes, with scapy's UDS layer as the tester on
0x740 -> 0x760 and scapy's OBD layer on 0x743 -> 0x7E8 over the CAN bridge
(OBD requests as padded 8-byte frames). Events are failed through gdb while
the bridge does not step; tshark's UDS dissector reads the UDS capture and
scapy's OBD layer the answers on 0x7E8. The tests run in name order and
share one process.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from scapy.contrib.automotive.obd.obd import OBD
from scapy.contrib.automotive.obd.services import OBD_S01, OBD_S03, OBD_S04, OBD_S07, OBD_S0A
from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_TP
from scapy.contrib.cansocket_python_can import PythonCANSocket
from scapy.contrib.isotp import ISOTP, ISOTPSoftSocket

from vecuclient.canbridge import CanBridge
from gdbcall import Gdb
from test_dcm_seca_memory import Tester
from vecu import start_vecu

TSHARK = shutil.which("tshark")
OBD_REQUEST, OBD_ANSWER = 0x743, 0x7E8
FAILED, PASSED = 1, 0
EVENT_1, DTC_1 = 1, "100001"
UNMIRRORED_DTC = "ff0011"  # DTC id 66, event 10: primary memory only
EXTENDED = "5003003201f4"


class ObdTester(Tester):
    """The OBD tester: functional requests on 0x743, padded to 8 bytes."""

    def __init__(self, bridge):  # pylint: disable=super-init-not-called
        self.bridge = bridge
        self.sock = ISOTPSoftSocket(PythonCANSocket(bustype="virtual", channel=bridge.channel(0)),
                                    tx_id=OBD_REQUEST, rx_id=OBD_ANSWER, padding=True)
        self.sock.impl.fc_timeout = self.sock.impl.cf_timeout = 60
        self.got = []


def strip_pending(answers, sid):
    """The answers without the response-pending frames of `sid` in front."""
    pending = bytes([0x7F, sid, 0x78])
    while answers and answers[0] == pending:
        answers = answers[1:]
    return answers


class DtcServicesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.tmp = tempfile.mkdtemp(prefix="dcm-dtc-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        cls.pcap = os.path.join(cls.tmp, "can.pcap")
        cls.bridge = CanBridge(cls.ecu, paced=True, pcap=cls.pcap)
        cls.addClassCleanup(cls.bridge.close)
        cls.uds = Tester(cls.bridge)
        cls.addClassCleanup(cls.uds.close)
        cls.obd = ObdTester(cls.bridge)
        cls.addClassCleanup(cls.obd.close)
        assert cls.bridge.wait_for(lambda: cls.uds.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)

    # ---- helpers ------------------------------------------------------------------

    @staticmethod
    def exchange(tester, pdu, ecu_ms):
        """The answers to one request after any response-pending frames:
        those until a final one within `ecu_ms`, plus 50 ms to see that
        nothing follows."""
        pending = bytes([0x7F, bytes(pdu)[0], 0x78])
        since = tester._take()  # pylint: disable=protected-access

        def final():
            tester._take()  # pylint: disable=protected-access
            return any(a != pending for a in tester.got[since:])

        tester.bridge.run()
        try:
            tester.sock.send(ISOTP(bytes(pdu)))
            tester.bridge.wait_for(final, ecu_ms)
            tester.bridge.advance(50)
            tester._take()  # pylint: disable=protected-access
        finally:
            tester.bridge.halt()
        return [a.hex() for a in strip_pending(tester.got[since:], bytes(pdu)[0])]

    def ask(self, pdu, ecu_ms=3000):
        return self.exchange(self.uds, pdu, ecu_ms)

    def ask_obd(self, pdu, ecu_ms=300):
        return self.exchange(self.obd, pdu, ecu_ms)

    def report(self, event, status):
        """A monitor's report while the ECU stands, then 100 ms for the Dem."""
        self.gdb.call("Dem_ReportErrorStatus", event, status)
        self.uds.idle(100)

    def dtc_of(self, event):
        result, out = self.gdb.call_out("Dem_GetDTCOfEvent", event, 1, None, data=bytes(4))
        self.assertEqual(result & 0xFF, 0)
        return int.from_bytes(out, "little").to_bytes(3, "big").hex()

    def status(self, dtc):
        answers = self.ask(bytes.fromhex("1909" + dtc))
        self.assertEqual(len(answers), 1)
        self.assertEqual(answers[0][:16], "5909ff8000" + dtc)
        return int(answers[0][16:], 16)

    # ---- the tests ----------------------------------------------------------------

    def test_1_obd_modes_and_the_empty_memory(self):
        obd = self.ask_obd
        self.assertEqual(obd(OBD() / OBD_S01(pid=[0x00])), ["410000000001"])
        self.assertEqual(obd(OBD() / OBD_S01(pid=[0x20])), ["412000002000"])
        self.assertEqual(obd(OBD() / OBD_S01(pid=[0x00, 0x20])), ["4100000000012000002000"])
        self.assertEqual(obd(OBD() / OBD_S01(pid=[0x33])), [])
        self.assertEqual(obd(OBD() / OBD_S01(pid=[0x00, 0x33])), [])
        self.assertEqual(obd(OBD() / OBD_S03()), ["4300"])
        self.assertEqual(obd(OBD() / OBD_S07()), ["4700"])
        self.assertEqual(obd(OBD() / OBD_S0A()), [])
        # scapy reads the answers as OBD responses.
        answer = OBD(bytes.fromhex(obd(OBD() / OBD_S01(pid=[0x00]))[0]))
        self.assertEqual(answer.service, 0x41)

        ask = self.ask
        self.assertEqual(ask(bytes.fromhex("190300")), ["7f1913"])
        self.assertEqual(ask(bytes.fromhex("1903")), ["5903"])
        self.assertEqual(ask(bytes.fromhex("190200")), ["5902ff"])
        self.assertEqual(ask(bytes.fromhex("19072108")), ["7f1931"])
        self.assertEqual(ask(bytes.fromhex("1915")), ["7f1931"])
        self.assertEqual(ask(bytes.fromhex("1905")), ["7f1912"])

    def test_2_event_1_stored(self):
        self.report(EVENT_1, FAILED)
        status = self.status(DTC_1)
        self.assertEqual(status & 0x0D, 0x0D, "failed, pending and confirmed")
        ask = self.ask
        snapshot = ask(bytes.fromhex("1904" + DTC_1 + "01"))
        self.assertEqual(len(snapshot), 1)
        self.assertEqual(snapshot[0][:20], f"5904{DTC_1}{status:02x}010113bb")
        self.assertEqual(len(snapshot[0]) // 2, 1 + 5 + 4 + 6)
        self.assertEqual(ask(bytes.fromhex("1904" + DTC_1 + "02")), ["7f1931"])
        extended = ask(bytes.fromhex("1906" + DTC_1 + "ca"))
        self.assertEqual(len(extended), 1)
        self.assertEqual(extended[0][:14], f"5906{DTC_1}{status:02x}ca")
        self.assertEqual(len(extended[0]) // 2, 6 + 1 + 6)
        self.assertEqual(ask(bytes.fromhex("1906" + DTC_1 + "00")), ["7f1931"])
        self.assertEqual(ask(bytes.fromhex("1906" + DTC_1 + "f5")), ["7f1931"])
        self.assertEqual(ask(bytes.fromhex("1904" + DTC_1)), ["7f1913"])
        # DTC 0xFF0011's event (10) has no mirror destination: no mirror records.
        self.assertEqual(ask(bytes.fromhex("1910" + UNMIRRORED_DTC + "ff")), ["7f1931"])

        # Every DTC with its status, gathered over several cycles into one
        # multi-frame response; the count of confirmed DTCs agrees with it.
        listed = ask(bytes.fromhex("190a"))
        self.assertEqual(len(listed), 1)
        body = bytes.fromhex(listed[0])
        self.assertEqual(body[:3], bytes.fromhex("590aff"))
        records = [body[i:i + 4] for i in range(3, len(body), 4)]
        self.assertEqual(len(records), 76)
        self.assertIn(bytes.fromhex(DTC_1) + bytes([status]), records)
        confirmed = sum(1 for r in records if r[3] & 0x08)
        self.assertEqual(ask(bytes.fromhex("190108")), [f"5901ff02{confirmed:04x}"])

    def test_3_dtc_setting(self):
        ask = self.ask
        dtc_2 = self.dtc_of(2)
        before = self.status(dtc_2)
        self.assertEqual(ask(UDS() / UDS_DSC(diagnosticSessionType=3)), [EXTENDED])
        self.assertEqual(ask(bytes.fromhex("850200")), ["7f8513"])
        self.assertEqual(ask(bytes.fromhex("8502")), ["c502"])
        self.report(2, FAILED)
        self.assertEqual(self.status(dtc_2), before, "no status change while DTC setting is off")
        self.assertEqual(ask(bytes.fromhex("8501")), ["c501"])
        self.report(2, FAILED)
        self.assertNotEqual(self.status(dtc_2), before)
        self.report(2, PASSED)
        # Off again; the default session switches it back on.
        self.assertEqual(ask(bytes.fromhex("8502")), ["c502"])
        passed = self.status(dtc_2)
        self.assertEqual(ask(UDS() / UDS_DSC(diagnosticSessionType=1))[:1], ["5001003201f4"])
        self.report(2, FAILED)
        self.assertNotEqual(self.status(dtc_2), passed)
        self.report(2, PASSED)
        # Off again; S3 runs out and switches it back on.
        self.assertEqual(ask(UDS() / UDS_DSC(diagnosticSessionType=3)), [EXTENDED])
        self.assertEqual(ask(bytes.fromhex("8502")), ["c502"])
        passed = self.status(dtc_2)
        self.uds.idle(5100)
        self.report(2, FAILED)
        self.assertNotEqual(self.status(dtc_2), passed)

    def test_4_clear_all(self):
        self.assertEqual(self.ask(bytes.fromhex("14ffff")), ["7f1413"])
        self.assertEqual(self.ask(bytes.fromhex("14ffffff"), ecu_ms=10000), ["54"])
        self.assertEqual(self.status(DTC_1), 0x50)

    def test_5_obd_clear(self):
        self.report(EVENT_1, FAILED)
        self.assertNotEqual(self.status(DTC_1), 0x50)
        self.assertEqual(self.ask_obd(OBD() / OBD_S04(), ecu_ms=10000), ["44"])
        self.assertEqual(self.status(DTC_1), 0x50)

    def test_6_obd_preempts_a_pending_uds_request(self):
        since_uds = self.uds._take()  # pylint: disable=protected-access
        since_obd = self.obd._take()  # pylint: disable=protected-access
        self.bridge.run()
        try:
            self.uds.sock.send(ISOTP(bytes.fromhex("2900")))
            self.assertTrue(self.bridge.wait_for(lambda: self.uds._take() > since_uds, 1000))  # pylint: disable=protected-access
            self.obd.sock.send(ISOTP(bytes(OBD() / OBD_S01(pid=[0x00]))))
            self.assertTrue(self.bridge.wait_for(lambda: self.obd._take() > since_obd, 100))  # pylint: disable=protected-access
            self.bridge.advance(6000)
            self.uds._take()  # pylint: disable=protected-access
            self.obd._take()  # pylint: disable=protected-access
        finally:
            self.bridge.halt()
        self.assertEqual([a.hex() for a in self.obd.got[since_obd:]], ["410000000001"])
        self.assertEqual([a.hex() for a in self.uds.got[since_uds:]], ["7f2978"])

    def test_7_tshark_reads_the_captures(self):
        self.bridge.write_pcap()
        uds = subprocess.run(
            [TSHARK, "-r", self.pcap, "-o", "iso15765.can.ids:0x740,0x760",
             "-d", "iso15765.subdissector,uds", "-Y", "uds && can.id == 0x760", "-T", "fields",
             "-e", "uds.sid", "-e", "uds.reply", "-e", "_ws.malformed"],
            capture_output=True, text=True, check=True).stdout.splitlines()
        rows = [line.split("\t") for line in uds]
        self.assertTrue(rows)
        self.assertTrue(all(r[2] == "" for r in rows), rows)
        self.assertIn(("0x19", "0x01"), [(r[0], r[1]) for r in rows])
        # The OBD answers on 0x7E8 as scapy's OBD layer reads them from the
        # capture (this tshark's OBD-II heuristic takes none of them).
        frames = [bytes(f.data) for f in self.bridge.sent(OBD_ANSWER)]
        self.assertTrue(all(len(f) == 8 for f in frames))
        answers = [OBD(f[1:1 + f[0]]) for f in frames if f[0] & 0xF0 == 0]  # single frames
        self.assertEqual(sorted({a.service for a in answers if a.service != 0x7F}), [0x41, 0x43, 0x44, 0x47])


if __name__ == "__main__":
    unittest.main()
