"""Frames through the FlexRay interface's job list in the running process.

The cluster is brought online by the communication manager's request, then
the test plays the absolute-timer event (fr_joblist.py): each job runs at its
cycle and macrotick, called through gdb on the application thread. Frames
leave as the controller device's "Tx" events and come in through its
"InjectRx" action; the upper layers' entries are watched with gdb's printf
points. Time is directed from the start.
"""

import struct
import unittest

from fr_joblist import (A_INJECT_RX, FlexRayCase, JobListPlayer, bring_cluster_online, frames, inject_rx)
from gdbcall import MS_COUNTER

E_OK, E_NOT_OK = 0, 1
FRIF_MODULE_ID, FRIF_SID_JOBLISTEXEC, FRIF_E_JLE_SYNC = 61, 50, 9
NS = 1_000_000_000
TICK_NS = 1_000_000
MACROTICK_NS, MACROTICKS_PER_CYCLE, CYCLES = 1000, 5000, 64
STAMP = struct.Struct("<B3xIIH2x")  # StbM_TimeStampType: status, nanoseconds, seconds, high seconds
USER = struct.Struct("<BBBB")       # StbM_UserDataType: length, bytes 0..2

# LPdus of the frames the tests use (slot in the comment).
LPDU_FRNM_TX = 20   # slot 7, FrIf PDU 11 at offset 0
LPDU_RX_SLOT1 = 21  # slot 1: I-PDU 8 at offset 8, update bit 334
LPDU_RX_SLOT42 = 1  # slot 42: I-PDU 0 at offset 0, no update bit
LPDU_TSYN = 16      # slot 4: I-PDU 5 (16 bytes), update bit 333
LPDU_FRAME0 = 35    # slot 30: trigger-transmit I-PDUs 13 to 17 at offsets 0 to 32
# Frame 0's trigger-transmit I-PDUs: (offset, update bit).
FRAME0_PDUS = {13: (0, 335), 14: (8, 334), 15: (16, 333), 16: (24, 332), 17: (32, 331)}
LPDU_FRNM_RX = 19   # slot 6: FrNm's I-PDU 6, no update bit
FRAME_BYTES = 42
# The FlexRay channel in the communication manager, FrSM's and FrNm's states.
FR_CHANNEL, COMM_CHANNEL_SIZE, CH_USER_REQ = 7, 24, 12
FRSM_READY = 1
NM_STATE_BUS_SLEEP, NM_STATE_REPEAT_MESSAGE, NM_STATE_SYNCHRONIZE = 1, 5, 6
REPETITION_CYCLE = 4                 # cycles
REPETITION_CYCLE_TICKS = 4 * 5


def frame(pdus=(), bits=()):
    """A 42-byte static frame with pdus [(offset, bytes)] and the update bits set."""
    data = bytearray(FRAME_BYTES)
    for offset, pdu in pdus:
        data[offset:offset + len(pdu)] = pdu
    for bit in bits:
        data[bit // 8] |= 1 << (bit % 8)
    return bytes(data)


def sync_message(counter, seconds, ns, fcnt, sgw=False, domain=0, user=(0, 0, 0), kind=0x10):
    """A SYNC of the FlexRay time synchronisation: type, user byte 2, domain
    and counter, FCNT and SGW, user bytes 0 and 1, 48-bit seconds, nanoseconds."""
    return (bytes([kind, user[2], (domain << 4) | counter, (fcnt << 2) | (0x02 if sgw else 0), user[0], user[1]])
            + struct.pack(">HII", seconds >> 32, seconds & 0xFFFFFFFF, ns))


def message_time_now(message, cycle, macrotick):
    """The time a SYNC carries, moved to the cycle and macrotick at which it
    is processed: it counts from the start of the cycle 0 after its FCNT, so
    a message processed before the counter wraps again lies a whole count of
    64 cycles behind the cycle-based time."""
    seconds = (struct.unpack_from(">H", message, 6)[0] << 32) | struct.unpack_from(">I", message, 8)[0]
    ns = struct.unpack_from(">I", message, 12)[0]
    t = seconds * NS + ns + (cycle * MACROTICKS_PER_CYCLE + macrotick) * MACROTICK_NS
    if cycle >= message[3] >> 2:
        t -= CYCLES * MACROTICKS_PER_CYCLE * MACROTICK_NS
    return t


class FrJobListTest(FlexRayCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gdb.dprintf("*FrNm_TxConfirmation", "FRNMCONF %u\n", "(unsigned)$rdi & 0xFFFF")
        # Id, length and the first eight bytes (little-endian) of each
        # indication, and the job list's next job (the one after the running one).
        cls.gdb.dprintf("*PduR_FrIfRxIndication", "PDURRX %u %u %lu %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)*(unsigned short*)($rsi + 8)", "*(unsigned long*)*(unsigned long*)$rsi",
                        "(unsigned)FrIf_cntJob_u8")
        # The time base, the cluster's cycle and macrotick and the 1 ms counter of each update.
        cls.gdb.dprintf("*StbM_BusSetGlobalTime", "STBMSET %u %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)Fr_Virtual.gFrGlobalTime[0].cycle",
                        "(unsigned)Fr_Virtual.gFrGlobalTime[0].offset", MS_COUNTER)
        cls.gdb.dprintf("*FrNm_RxIndication", "FRNMRX %u %u %u\n", "(unsigned)$rdi & 0xFFFF",
                        "(unsigned)*(unsigned short*)($rsi + 8)", "(unsigned)**(unsigned char**)$rsi")
        cls.gdb.dprintf("*Nm_NetworkStartIndication", "NMSTART %u\n", "(unsigned)$rdi & 0xFF")
        cls.gdb.dprintf("*Nm_StateChangeNotification", "NMSTATE %u %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF", "(unsigned)$rdx & 0xFF")
        cls.seen = {}
        bring_cluster_online(cls.gdb, cls.memory, cls.ticks)
        cls.player = JobListPlayer(cls.gdb, cls.ticks, cls.memory)
        cls.player.start()

    # ---- helpers ----

    def new(self, prefix):
        """The printf lines of prefix since the last call, as tuples of ints."""
        self.gdb.settle()
        lines = [tuple(int(v) for v in line.split()[1:]) for line in self.gdb.lines(prefix + " ")]
        start = self.seen.get(prefix, 0)
        self.seen[prefix] = len(lines)
        return lines[start:]

    def tx_frames(self):
        """(LPdu, data) of the "Tx" events since the last call."""
        self.link.echo()
        return frames(self.events.drain(), self.fr)

    def transmit(self, pdu, payload):
        def info(address):
            return struct.pack("<QH6x", address + 16, len(payload)) + payload
        return self.gdb.call("FrIf_Transmit", pdu, None, data=info) & 0xFF

    def inject(self, lpdu, data):
        self.assertEqual(self.link.send_action(self.fr, A_INJECT_RX, inject_rx(lpdu, data)), 0)

    def frif_reports(self):
        """The interface's reports since the last call, but for the refusals
        of FrNm's vote on PDU 255 (service 18, error 6) each voting cycle."""
        return [r[1:] for r in self.new("DET") if r[0] == FRIF_MODULE_ID and r[2:] != (18, 6)]

    def now(self, base):
        """(status, time in nanoseconds, user data) of the time base."""
        result, out = self.gdb.call_out("StbM_GetCurrentTime", base, None, lambda a: a + STAMP.size,
                                        data=bytes(STAMP.size + USER.size))
        self.assertEqual(result & 0xFF, E_OK)
        status, ns, seconds, high = STAMP.unpack_from(out)
        return status, ((high << 32) + seconds) * NS + ns, USER.unpack_from(out, STAMP.size)

    def counter(self):
        self.gdb.at_idle()
        try:
            return self.gdb._value(MS_COUNTER)
        finally:
            self.gdb.resume()

    # ---- tests, in name order on one process ----

    def test_1_transmission_leaves_once_and_is_confirmed(self):
        self.player.run_cycles(2)
        self.tx_frames()
        self.new("FRNMCONF")
        self.new("DET")
        # Only the frames of requested PDUs are handed to the driver: the
        # communication module's periodic ones, never FrNm's slot.
        self.player.run_cycles(2)
        sent = {lpdu for lpdu, _ in self.tx_frames()}
        self.assertTrue(sent, "the communication module's frames leave through the job list")
        self.assertNotIn(LPDU_FRNM_TX, sent)

        payload = bytes(range(0xA0, 0xA8))
        self.assertEqual(self.transmit(11, payload), E_OK)
        self.assertEqual(self.transmit(11, payload), E_NOT_OK)  # one request at a time
        self.player.run_cycles(2)
        self.assertEqual([f for f in self.tx_frames() if f[0] == LPDU_FRNM_TX], [(LPDU_FRNM_TX, payload)])
        self.assertEqual(self.new("FRNMCONF"), [(64,)])
        self.assertEqual(self.frif_reports(), [])
        # Confirmed: the interface takes the PDU again.
        self.assertEqual(self.transmit(11, bytes(8)), E_OK)
        self.player.run_cycles(1)
        self.assertEqual([lpdu for lpdu, _ in self.tx_frames() if lpdu == LPDU_FRNM_TX], [LPDU_FRNM_TX])

    def test_1b_trigger_transmit_pdu_fills_its_place_and_clears_the_others(self):
        def updated(data):
            """The I-PDUs of a frame-0 transmission whose update bits are set;
            each one whose bit is clear must have gone out zeroed."""
            out = set()
            for pdu, (offset, bit) in FRAME0_PDUS.items():
                if data[bit // 8] & (1 << (bit % 8)):
                    out.add(pdu)
                else:
                    self.assertEqual(data[offset:offset + 8], bytes(8), f"I-PDU {pdu} in {data.hex()}")
            return out

        # The communication module triggers some of the frame's PDUs itself;
        # PDU 14 waits for a request.
        self.player.run_cycles(2)
        before = [updated(d) for lpdu, d in self.tx_frames() if lpdu == LPDU_FRAME0]
        self.assertTrue(all(14 not in u for u in before), before)
        self.assertEqual(self.transmit(14, bytes(8)), E_OK)
        self.player.run_cycles(3)
        after = [updated(d) for lpdu, d in self.tx_frames() if lpdu == LPDU_FRAME0]
        self.assertEqual([14 in u for u in after].count(True), 1, after)
        self.assertIn(14, after[0])

    def test_2_received_pdus_reach_the_router_by_their_update_bits(self):
        self.player.run_cycles(1)
        self.new("PDURRX")
        pdu = bytes(range(0x11, 0x19))
        # Without its update bit I-PDU 8 is not handed on.
        self.inject(LPDU_RX_SLOT1, frame([(8, pdu)]))
        self.player.run_cycles(2)
        self.assertEqual([r for r in self.new("PDURRX") if r[0] == 0], [])
        # With it: once, 8 bytes from offset 8, though the frame stays in the buffer.
        self.inject(LPDU_RX_SLOT1, frame([(8, pdu)], bits=[334]))
        self.player.run_cycles(2)
        got = [r for r in self.new("PDURRX") if r[0] == 0]
        self.assertEqual([r[:3] for r in got], [(0, 8, int.from_bytes(pdu, "little"))])
        # Read by the odd job that follows the even one listing the frame.
        self.assertEqual((got[0][3] - 1) % 2, 1)
        # 5 bytes of a frame without update bits: I-PDU 0 with what came.
        self.inject(LPDU_RX_SLOT42, b"\x51\x52\x53\x54\x55")
        self.player.run_cycles(1)
        got = [r for r in self.new("PDURRX") if r[0] == 21]
        self.assertEqual([(i, n, v & 0xFFFFFFFFFF) for i, n, v, _ in got], [(21, 5, 0x5554535251)])

    def test_3_job_run_off_its_time_is_reported_and_changes_nothing(self):
        self.player.run_cycles(1)
        self.new("DET")
        job = self.player.job
        resyncs = self.memory.read("FrIf_ReSyncCnt_u32", "<I")
        self.assertEqual(self.transmit(11, bytes(8)), E_OK)
        self.tx_frames()
        cycle, macrotick = self.player.off_time_run(501)
        self.assertEqual(macrotick % 4030, 501)
        self.assertEqual(self.frif_reports(), [(0, FRIF_SID_JOBLISTEXEC, FRIF_E_JLE_SYNC)])
        self.assertEqual(self.memory.read("FrIf_cntJob_u8", "<B"), job)
        self.assertEqual(self.memory.read("FrIf_ReSyncCnt_u32", "<I"), resyncs + 1)
        self.player.ticks(10)
        self.assertNotIn(LPDU_FRNM_TX, [lpdu for lpdu, _ in self.tx_frames()])
        # Synchronised again the list goes on, and the pending request leaves.
        self.player.start()
        self.player.run_cycles(2)
        self.assertEqual([lpdu for lpdu, _ in self.tx_frames() if lpdu == LPDU_FRNM_TX], [LPDU_FRNM_TX])
        self.assertEqual(self.frif_reports(), [])

    def sync_round(self, message, bit=True):
        """Injects a SYNC on slot 4 and runs the job list until the time
        synchronisation has processed it: the first odd job reads the frame,
        the 5 ms call after it hands the time on, and three cycles take at
        least five ticks past that job. The time-base updates it gave."""
        self.inject(LPDU_TSYN, frame([(0, message)], bits=[333] if bit else []))
        self.player.run_cycles(3)
        return self.new("STBMSET")

    def test_4_sync_message_sets_time_base_0(self):
        self.new("STBMSET")
        message = sync_message(5, seconds=0x1_0000_0123, ns=999_000_000, fcnt=63, sgw=True, user=(0x21, 0x22, 0x23))
        updates = self.sync_round(message)
        self.assertEqual(len(updates), 1, updates)
        base, cycle, macrotick, at = updates[0]
        self.assertEqual(base, 0)
        self.assertIn(macrotick, (0, 4030))
        for gap in (0, 7):
            self.player.ticks(gap)
            status, t, user = self.now(0)
            self.assertEqual(status & 0x04, 0x04)  # synchronised to the gateway
            self.assertEqual(t, message_time_now(message, cycle, macrotick) + (self.counter() - at) * TICK_NS)
            self.assertEqual(user, (3, 0x21, 0x22, 0x23))

    def test_5_sequence_counter_and_nanoseconds_decide_what_is_taken(self):
        self.new("STBMSET")
        # (counter, nanoseconds, taken): the counter steps 1 to 3 forward,
        # the one seen is kept whether taken or not.
        cases = [(8, 1, True), (5, 2, False), (9, 3, False), (10, 4, True), (13, 5, True), (15, 6, True),
                 (0, 7, True), (1, NS, False), (2, NS - 1, True)]
        for counter, ns, taken in cases:
            with self.subTest(counter=counter, ns=ns):
                message = sync_message(counter, seconds=100, ns=ns, fcnt=0)
                updates = self.sync_round(message)
                self.assertEqual(len(updates), 1 if taken else 0, updates)
                if taken:
                    _, cycle, macrotick, at = updates[0]
                    _, t, _ = self.now(0)
                    self.assertEqual(t, message_time_now(message, cycle, macrotick)
                                     + (self.counter() - at) * TICK_NS)
        # The update bit clear: the PDU is not handed on at all.
        self.assertEqual(self.sync_round(sync_message(3, seconds=100, ns=0, fcnt=0), bit=False), [])


    def test_6_network_management_data_in_bus_sleep_starts_the_network(self):
        # The only user releases the channel: Ready Sleep, and after 150
        # repetition cycles Bus Sleep, when the state manager halts the
        # cluster. The job list need not run meanwhile.
        self.memory.write("ComM_ChannelStruct", bytes([0]), FR_CHANNEL * COMM_CHANNEL_SIZE + CH_USER_REQ)
        for _ in range(160 * REPETITION_CYCLE_TICKS // 100):
            if self.memory.read("FrSM_State", "<B") == FRSM_READY:
                break
            self.ticks(100)
        self.assertEqual(self.memory.read("FrNm_RamData_s", "<B"), NM_STATE_BUS_SLEEP)
        self.assertEqual(self.memory.read("FrSM_State", "<B"), FRSM_READY)
        self.new("NMSTART")
        self.new("NMSTATE")
        self.new("FRNMRX")
        # The cluster started by hand (the state manager starts it only on a
        # request), the job list synchronised to it again.
        self.assertEqual(self.gdb.call_in_one_stop([("Fr_ControllerInit", 0), ("Fr_StartCommunication", 0)]),
                         [E_OK, E_OK])
        self.player.start()
        self.player.run_cycles(1)
        self.assertEqual(self.new("NMSTART"), [])

        # A data PDU on slot 6: FrNm takes its 8 bytes, the network starts.
        pdu = bytes([0x10, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27])
        self.inject(LPDU_FRNM_RX, frame([(0, pdu)]))
        self.player.run_cycles(2)
        self.assertEqual(self.new("FRNMRX"), [(64, 8, 0x10)])
        self.assertEqual(self.new("NMSTART"), [(FR_CHANNEL,)])
        # The communication manager's passive start-up takes FrNm to
        # Synchronize, and at a repetition-cycle end it goes to Repeat Message.
        self.player.run_cycles(2 * REPETITION_CYCLE)
        self.assertEqual(self.new("NMSTATE")[:2], [(FR_CHANNEL, NM_STATE_BUS_SLEEP, NM_STATE_SYNCHRONIZE),
                                                   (FR_CHANNEL, NM_STATE_SYNCHRONIZE, NM_STATE_REPEAT_MESSAGE)])


if __name__ == "__main__":
    unittest.main()
