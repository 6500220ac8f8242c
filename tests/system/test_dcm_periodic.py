"""Periodic identifiers and dynamically defined DIDs in the running process,
with scapy's UDS layer as the tester over the CAN bridge (requests on 0x740,
answers and periodic messages on 0x760). The bridge stamps every frame with
the ECU's time on the directed clock: the periods are read from those stamps.
"""

import unittest

from scapy.contrib.automotive.uds import UDS, UDS_DSC, UDS_RDBPI, UDS_RDBPIPR, UDS_TP

from vecuclient.canbridge import CanBridge
from test_dcm_seca_memory import Tester
from vecu import start_vecu

ANSWER = 0x760


def is_periodic(answer):
    return len(answer) > 1 and answer[0] == 0x6A


class PeriodicCase(unittest.TestCase):
    """One process per class, its bridge and the tester."""

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.bridge = CanBridge(cls.ecu, paced=True)
        cls.addClassCleanup(cls.bridge.close)
        cls.tester = Tester(cls.bridge)
        cls.addClassCleanup(cls.tester.close)
        assert cls.bridge.wait_for(lambda: cls.tester.ask(UDS() / UDS_TP(subFunction=0), ecu_ms=20) != [], 5000)

    def setUp(self):
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=1))[:1], ["5001003201f4"])
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=3))[:1], ["5003003201f4"])

    def ask(self, pdu):
        """The answers to a request, periodic messages left out. The channel
        is half-duplex: a request whose frame the ECU reads while a periodic
        message awaits its confirmation is ignored, and the tester, as any
        would, sends it again when no answer came (only when a periodic
        message went out meanwhile: otherwise no answer is the result)."""
        for _ in range(3):
            frames = len(self.bridge.sent(ANSWER))
            answers = [a.hex() for a in self.tester.ask(pdu) if not is_periodic(a)]
            if answers or not any(is_periodic(f.data[1:]) for f in self.bridge.sent(ANSWER)[frames:]):
                break
        return answers

    def stream(self, since_ms, identifier):
        """(ECU ms, data) of each periodic message of `identifier` sent after
        since_ms, as scapy reads them."""
        out = []
        for f in self.bridge.sent(ANSWER):
            if f.ecu_ms <= since_ms or len(f.data) < 3 or f.data[1] != 0x6A:
                continue
            pdu = UDS(bytes(f.data[1:1 + f.data[0]]))
            if pdu[UDS_RDBPIPR].periodicDataIdentifier == identifier:
                out.append((f.ecu_ms, bytes(pdu[UDS_RDBPIPR].dataRecord)))
        return out

    def answered(self, pdu):
        """The answers to a request and the ECU time of the first answer's frame."""
        before = self.bridge.now()
        answers = self.ask(pdu)
        frames = [f for f in self.bridge.sent(ANSWER) if f.ecu_ms >= before and not is_periodic(f.data[1:])]
        return answers, frames[0].ecu_ms

    @staticmethod
    def gaps(stream):
        return [b[0] - a[0] for a, b in zip(stream, stream[1:])]


class PeriodicIdentifierTest(PeriodicCase):

    def test_rates_stop_and_a_request_in_between(self):
        answers, started = self.answered(UDS() / UDS_RDBPI(transmissionMode=2, periodicDataIdentifier=0x11))
        self.assertEqual(answers, ["6a"])
        self.tester.idle(500)
        medium = self.stream(started, 0x11)
        self.assertGreaterEqual(len(medium), 5)
        self.assertLessEqual(medium[0][0] - started, 20)  # from the next cycle
        self.assertEqual(set(self.gaps(medium)), {80})
        # The test client's counter, one more at each read, in all four bytes.
        counts = [d[0] for _, d in medium]
        self.assertEqual([bytes([c]) * 4 for c in counts], [d for _, d in medium])
        self.assertEqual([(c + 1) & 0xFF for c in counts[:-1]], counts[1:])

        # The same slot at the fast rate.
        answers, changed = self.answered(bytes.fromhex("2a0311"))
        self.assertEqual(answers, ["6a"])
        self.tester.idle(400)
        fast = self.stream(changed, 0x11)
        self.assertEqual(set(self.gaps(fast[1:])), {40})

        # A request between two messages is answered; the stream is delayed
        # by one period at most.
        before = self.bridge.now()
        self.assertEqual(self.ask(UDS() / UDS_TP(subFunction=0)), ["7e00"])
        self.tester.idle(200)
        around = self.stream(before - 100, 0x11)
        self.assertLessEqual(max(self.gaps(around)), 80)

        self.assertEqual(self.ask(bytes.fromhex("2a0411")), ["6a"])
        stopped = self.bridge.now()
        self.tester.idle(300)
        self.assertEqual(self.stream(stopped, 0x11), [])

    def test_the_default_session_stops_every_slot(self):
        self.assertEqual(self.ask(bytes.fromhex("2a0311")), ["6a"])
        self.tester.idle(100)
        self.assertEqual(self.ask(UDS() / UDS_DSC(diagnosticSessionType=1))[:1], ["5001003201f4"])
        back = self.bridge.now()
        self.tester.idle(300)
        self.assertEqual(self.stream(back, 0x11), [])

    def test_requests_refused(self):
        cases = [("2a0511", "7f2a31"), ("2a01", "7f2a13"), ("2a0155", "7f2a31"),
                 ("2a0100", "7f2a31"),  # 0xF200 holds no definition
                 ("2a0111000102", "7f2a13")]
        for request, answer in cases:
            self.assertEqual(self.ask(bytes.fromhex(request)), [answer], request)


class DynamicIdentifierTest(PeriodicCase):

    def test_defined_read_sent_periodically_and_cleared(self):
        self.assertEqual(self.ask(bytes.fromhex("2c01f200f1860102")), ["6c01f200"])
        self.assertEqual(self.ask(bytes.fromhex("22f200")), ["62f2000300"])
        answers, started = self.answered(bytes.fromhex("2a0300"))
        self.assertEqual(answers, ["6a"])
        self.tester.idle(300)
        sent = self.stream(started, 0x00)
        self.assertGreaterEqual(len(sent), 5)
        self.assertEqual({d for _, d in sent}, {bytes.fromhex("0300")})
        self.assertEqual(set(self.gaps(sent)), {40})

        self.assertEqual(self.ask(bytes.fromhex("2c03")), ["6c03"])
        cleared = self.bridge.now()
        self.tester.idle(200)
        self.assertEqual(self.stream(cleared, 0x00), [])
        self.assertEqual(self.ask(bytes.fromhex("2a0300")), ["7f2a31"])

    def test_definitions_refused(self):
        six = bytes.fromhex("2c01f200") + bytes.fromhex("f1860102") * 6
        cases = [
            (bytes.fromhex("2c01f200f1900203"), "7f2c31"),  # starts inside an element of the VIN
            (six, "7f2c31"),  # 0xF200 holds five pieces
            (bytes.fromhex("2c02f30055") + bytes(9), "7f2c31"),  # five address bytes
        ]
        for request, answer in cases:
            self.assertEqual(self.ask(request), [answer], request.hex())
        self.assertEqual(self.ask(bytes.fromhex("2a0300")), ["7f2a31"])  # nothing was stored


if __name__ == "__main__":
    unittest.main()
