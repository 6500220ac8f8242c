"""An OBD request preempting a multi-frame UDS answer on CAN, one ECU for
all rows. A python-can node on the bridge's channel plays both testers
frame by frame, the bridge stepped by hand: `22 f1 90` (the VIN, a first
frame and two consecutive frames) on 0x740 (or 0x742), and `01 00` on 0x743
at one phase of the answer's transfer. The OBD request wins: its answer
comes on 0x7E8 and nothing more of the UDS answer follows. Afterwards every
connection is served as before: `3e 00` on 0x740 and `01 00` on 0x743 are
answered within 200 ms of ECU time.

Beside the rows: an answer the tester holds back with flow controls "wait"
for longer than P2* (5 s in the default session) is not given up by the
ECU; after the clear-to-send it arrives whole.
"""

import unittest

import can

from vecu import start_vecu
from vecuclient.canbridge import CanBridge
from vecuclient.resets import _requests_taken

PHYS, SECOND, OBD, ANSWER, OBD_ANSWER = 0x740, 0x742, 0x743, 0x760, 0x7E8
READ_VIN = bytes.fromhex("0322f190")
OBD_REQUEST = bytes.fromhex("0201000000000000")       # PIDs supported 0x01-0x20, padded
OBD_PIDS = bytes.fromhex("06410000000001")           # its answer, before the padding
TESTER_PRESENT = bytes.fromhex("023e00")
VIN_FIRST_FRAME = bytes.fromhex("101462f190")        # 20 bytes: the first frame and two CFs
SETTLE_MS = 1200  # beyond N_Bs (1 s): the ECU's transport done with what a row left


def cfs(frames):
    return [f for f in frames if f.data[0] >> 4 == 2]


OBD_FRAME = (OBD, OBD_REQUEST)


def fc(can_id, hex_bytes):
    return (can_id, bytes.fromhex(hex_bytes))


WAIT, CTS = fc(PHYS, "310000"), fc(PHYS, "300000")


# Each row: the tester's connection, and what the node does once the ECU's
# first frame has come, as (event, frames) pairs in order; the frames go in
# one step, in their order.
#   events: "ff" the first frame came, "cf" a consecutive frame came,
#           ("ms", n) n ms of ECU time passed.
# `cfs_before_obd`: the answer's consecutive frames sent when the OBD
# request goes (the phase the row is about); none follow it.
ROWS = {
    "before_the_flow_control": dict(
        tester=PHYS, steps=[("ff", [OBD_FRAME]), (("ms", 20), [fc(PHYS, "300000")])], cfs_before_obd=0),
    "after_the_flow_control_before_the_first_cf": dict(
        tester=PHYS, steps=[("ff", [fc(PHYS, "300000"), OBD_FRAME])], cfs_before_obd=0),
    "between_blocks_of_one_cf": dict(
        tester=PHYS, steps=[("ff", [fc(PHYS, "300100")]), ("cf", [OBD_FRAME]), (("ms", 20), [fc(PHYS, "300100")])],
        cfs_before_obd=1),
    "in_an_stmin_gap": dict(
        tester=PHYS, steps=[("ff", [fc(PHYS, "30007f")]), ("cf", [OBD_FRAME])], cfs_before_obd=1),
    "without_any_flow_control": dict(
        tester=PHYS, steps=[("ff", []), (("ms", 500), [OBD_FRAME])], cfs_before_obd=0),
    # 0x742's answers go on 0x760 and take their flow control on 0x740.
    "on_the_second_testers_answer": dict(
        tester=SECOND, steps=[("ff", [OBD_FRAME]), (("ms", 20), [fc(PHYS, "300000")])], cfs_before_obd=0),
}


class DcmPreemptionTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls, directed=True)
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        cls.node = can.Bus(interface="virtual", channel=cls.bridge.channel(0), receive_own_messages=False)
        cls.addClassCleanup(cls.node.shutdown)
        cls.heard = []
        taken = _requests_taken(cls.bridge)
        assert cls.bridge.wait_for(lambda: taken() is None, ecu_ms=5000), "the ECU's CAN communication is not up"
        cls.send(PHYS, TESTER_PRESENT)  # asked once: the ECU takes requests
        assert cls.wait_heard(ANSWER, lambda d: d[:3] == b"\x02\x7e\x00", 500) is not None, "no TesterPresent answer"

    # ---- the node -----------------------------------------------------------------

    @classmethod
    def send(cls, can_id, data):
        cls.node.send(can.Message(arbitration_id=can_id, is_extended_id=False, data=bytes(data)))

    @classmethod
    def listen(cls):
        """What the node has received, stamped with the ECU time it was seen at."""
        while (m := cls.node.recv(timeout=0)) is not None:
            cls.heard.append((cls.bridge.now(), m.arbitration_id, bytes(m.data)))

    @classmethod
    def mark(cls):
        cls.listen()
        return len(cls.heard)

    @classmethod
    def wait_heard(cls, can_id, match, ecu_ms, since=None):
        """The ECU time of the first frame of `can_id` heard since `mark()`
        (by default: from now on) that matches, within `ecu_ms` of ECU time;
        None when none came."""
        since = cls.mark() if since is None else since

        def found():
            cls.listen()
            return next((t for t, i, d in cls.heard[since:] if i == can_id and match(d)), None)

        cls.bridge.wait_for(lambda: found() is not None, ecu_ms)
        return found()

    # ---- a row --------------------------------------------------------------------

    def run_row(self, tester, steps, cfs_before_obd):
        bridge = self.bridge
        start = len(bridge.sent(ANSWER))
        self.send(tester, READ_VIN)
        answer = lambda: bridge.sent(ANSWER)[start:]  # noqa: E731
        obd_at = obd_mark = None
        for event, frames in steps:
            if event == "ff":
                self.assertTrue(bridge.wait_for(lambda: any(f.data[:5] == VIN_FIRST_FRAME for f in answer()), 200),
                                "the answer's first frame")
            elif event == "cf":
                self.assertTrue(bridge.wait_for(lambda: cfs(answer()), 300), "the answer's first consecutive frame")
            else:
                bridge.advance(event[1])
            for frame in frames:
                if frame == OBD_FRAME:
                    self.assertEqual(len(cfs(answer())), cfs_before_obd, "the phase of the answer")
                    obd_at, obd_mark = bridge.now(), self.mark()
                self.send(*frame)
            if frames:
                bridge.step()
        # The OBD request is answered; the preempted answer stays incomplete.
        got = self.wait_heard(OBD_ANSWER, lambda d: d[:7] == OBD_PIDS, 200, since=obd_mark)
        self.assertIsNotNone(got, "the OBD answer")
        self.assertLessEqual(got - obd_at, 200)
        bridge.advance(SETTLE_MS)
        self.assertEqual(len(cfs(answer())), cfs_before_obd, "the preempted answer was cancelled")

        # Every connection is served as before.
        for can_id, request, reply, answered_on in ((PHYS, TESTER_PRESENT, b"\x02\x7e\x00", ANSWER),
                                                    (OBD, OBD_REQUEST, OBD_PIDS, OBD_ANSWER)):
            asked = bridge.now()
            self.send(can_id, request)
            at = self.wait_heard(answered_on, lambda d, r=reply: d[:len(r)] == r, 200)
            self.assertIsNotNone(at, f"{request.hex()} on 0x{can_id:x} unanswered after the preemption")
            self.assertLessEqual(at - asked, 200)
        bridge.advance(200)

    def test_an_answer_held_back_by_waits_beyond_p2star_arrives_whole(self):
        bridge = self.bridge

        def read_vin(waits, every_ms):
            """The VIN's answer as the node reassembles it, with `waits` flow
            controls "wait" every `every_ms` ms of ECU time from the first
            frame on, then the clear-to-send; and how long (ECU ms) the
            first frame waited for the clear-to-send."""
            start = len(bridge.sent(ANSWER))
            answer = lambda: bridge.sent(ANSWER)[start:]  # noqa: E731
            self.send(PHYS, READ_VIN)
            self.assertTrue(bridge.wait_for(lambda: any(f.data[:5] == VIN_FIRST_FRAME for f in answer()), 200),
                            "the answer's first frame")
            first_frame_at = bridge.now()
            for frame in [WAIT] * waits + [CTS]:
                self.send(*frame)
                bridge.step()  # 10 ms
                if frame == WAIT:
                    bridge.advance(every_ms - 10)
            held = bridge.now() - first_frame_at
            bridge.wait_for(lambda: len(cfs(answer())) >= 2, 300)
            frames = answer()
            self.assertEqual(len(cfs(frames)), 2, "the answer's consecutive frames")
            body = bytes(frames[0].data[2:8]) + b"".join(bytes(f.data[1:8]) for f in cfs(frames))
            return body[:20], held

        whole, _ = read_vin(0, 0)
        self.assertEqual(whole[:3], bytes.fromhex("62f190"))
        bridge.advance(200)
        got, held = read_vin(8, 900)
        self.assertGreater(held, 5000, "held back for longer than P2*")
        self.assertEqual(got, whole, "8 waits every 900 ms")
        bridge.advance(200)
        asked = bridge.now()
        self.send(PHYS, TESTER_PRESENT)
        at = self.wait_heard(ANSWER, lambda d: d[:3] == b"\x02\x7e\x00", 200)
        self.assertIsNotNone(at, "3e 00 after the held-back answer")
        self.assertLessEqual(at - asked, 200)


def _row_test(row):
    def test(self):
        self.run_row(**row)
    return test


for _name, _row in ROWS.items():
    setattr(DcmPreemptionTest, f"test_obd_preempts_{_name}", _row_test(_row))


if __name__ == "__main__":
    unittest.main()
