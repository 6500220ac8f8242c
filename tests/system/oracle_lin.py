"""LIN in the running process, seen on the driver's interface: every frame
the LIN interface hands to Lin_SendFrame (a gdb printf point at its entry)
becomes a record of a LIN capture (link type 212) that tshark's LIN
dissector decodes, with the diagnostic frames as ISO 15765.

The driver sends nothing and answers every status query with LIN_NOT_OK, so
the records carry the checksum model of the frame and checksum byte 0 (the
ECU computes none and the dissector checks none), and no confirmation or
reception reaches the PDU router. The clock is directed from the start; the
steps of the one test build on each other.
"""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest

from gdbcall import Gdb, pdu_info
from vecu import DirectedCase

TSHARK = shutil.which("tshark")
FRAME, SCHED, ROUTED = "LINFRAME", "LINSCHED", "LINROUTED"
LIN_USER, LIN_NETWORK, LIN_PIN = 15, 9, 148
COMM_NO, COMM_FULL = 0, 2
LINSM_FULL_COM, LINSM_NO_COM = 1, 2
LIN_ENHANCED_CS, LIN_CLASSIC_CS = 0, 1
LIN_MASTER_RESPONSE, LIN_SLAVE_RESPONSE = 0, 1
# The capture's checksum types.
PCAP_CLASSIC, PCAP_ENHANCED = 1, 2
LINKTYPE_LIN = 212
# Table 8 of the schedule: PIDs and slot lengths in 5 ms calls.
TABLE8 = [0x47, 0x49, 0x8B, 0x0D, 0xCF, 0x11, 0x03]
TABLE8_SLOTS = [4, 3, 3, 3, 3, 3, 4]
MASTER_REQUEST = 0x3C


def parity(frame_id):
    """The protected identifier of a 6-bit frame id (LIN 2.x parity bits)."""
    bit = lambda n: (frame_id >> n) & 1
    p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4)
    p1 = 1 - (bit(1) ^ bit(3) ^ bit(4) ^ bit(5))
    return frame_id | p0 << 6 | p1 << 7


def write_capture(path, frames):
    """A LIN capture: per frame the 8-byte pseudo-header (revision 1, length,
    message type 0, checksum type, PID, checksum 0, no errors) and the data
    of a master response."""
    with open(path, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, LINKTYPE_LIN))
        for fr in frames:
            data = bytes(fr["data"]) if fr["drc"] == LIN_MASTER_RESPONSE else b""
            cs = PCAP_CLASSIC if fr["cs"] == LIN_CLASSIC_CS else PCAP_ENHANCED
            record = bytes([1, 0, 0, 0, len(data) << 4 | cs, fr["pid"], 0, 0]) + data
            ms = fr["ms"]
            f.write(struct.pack("<IIII", ms // 1000, ms % 1000 * 1000, len(record), len(record)) + record)


def tshark_fields(path, *fields):
    args = [TSHARK, "-r", path, "-T", "fields", "-E", "separator=,"]
    for field in fields:
        args += ["-e", field]
    out = subprocess.run(args, check=True, capture_output=True, text=True, timeout=120).stdout
    return [line.split(",") for line in out.splitlines()]


class LinOnTheDriverInterface(DirectedCase):
    DIRECTED_START = True
    WRITABLE = True

    @classmethod
    def setUpClass(cls):
        if TSHARK is None:
            raise AssertionError("tshark is needed (scripts/install-deps)")
        super().setUpClass()
        # Directed ticks served at once; gdb finds the idle loop at once.
        cls.clock.set_yield(False)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        sdu = "(*(unsigned char**)$rsi)"
        data = [f"({sdu} ? (int){sdu}[{i}] : -1)" for i in range(8)]
        cls.gdb.dprintf("*Lin_SendFrame", FRAME + " %u %u %u %u %u" + " %d" * 8 + "\n",
                        "(unsigned)Os_const_counters[0].dynamic->value", "((unsigned char*)$rsi)[10]",
                        "((unsigned char*)$rsi)[8]", "((unsigned char*)$rsi)[9]", "((unsigned char*)$rsi)[11]",
                        *data)
        cls.gdb.dprintf("*LinSM_ScheduleRequestConfirmation", SCHED + " %u %u\n", "(unsigned)$rdi & 0xFF",
                        "(unsigned)$rsi & 0xFF")
        for f in ("PduR_LinIfRxIndication", "PduR_LinIfTxConfirmation"):
            cls.gdb.dprintf(f"*{f}", ROUTED + f" {f} %u\n", "(unsigned)$rdi & 0xFFFF")
        cls.tmp = tempfile.mkdtemp(prefix="oracle_lin_")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)

    def frames(self):
        out = []
        for ms, pid, cs, drc, dl, *data in self.gdb.calls(FRAME):
            out.append({"ms": int(ms), "pid": int(pid), "cs": int(cs), "drc": int(drc), "dl": int(dl),
                        "data": [int(b) for b in data][:int(dl)]})
        return out

    def pin(self):
        return self.gdb.call("Dio_ReadChannel", LIN_PIN) & 0xFF

    def lin_state(self):
        return self.memory.read_bytes("LinSm_RamVar", 1)[0]

    def tick_until(self, done, limit, step=1):
        """Directed ticks, step at a time, until done() (at most limit ticks)."""
        for _ in range(0, limit, step):
            if done():
                return
            self.ticks(step)
        self.assertTrue(done())

    def test_schedule_diagnostic_request_and_release(self):
        # The start-up's mode rules ask for the LIN user's full communication;
        # until the request arrives the NULL schedule runs and sends nothing.
        self.assertEqual(self.frames(), [])
        self.tick_until(lambda: self.lin_state() == LINSM_FULL_COM, 1000)
        # Full communication is entered at once, the transceiver to NORMAL.
        self.assertEqual(self.pin(), 1)
        self.assertEqual(self.gdb.calls(SCHED), [])
        self.assertEqual(self.frames(), [])
        # A second request for the user changes nothing.
        self.assertEqual(self.gdb.call("ComM_RequestComMode", LIN_USER, COMM_FULL) & 0xFF, 0)

        # The 10 ms step asks for schedule 8; the interface confirms it with
        # the first header.
        self.ticks(400)
        self.assertEqual(self.gdb.calls(SCHED), [(str(LIN_NETWORK), "8")])
        frames = self.frames()
        self.assertGreaterEqual(len(frames), 2 * len(TABLE8))
        self.assertEqual([f["pid"] for f in frames[:14]], TABLE8 * 2)
        for f in frames:
            self.assertEqual(f["pid"], parity(f["pid"] & 0x3F))
            self.assertEqual(f["cs"], LIN_ENHANCED_CS)
            master = f["pid"] == 0x03
            self.assertEqual(f["drc"], LIN_MASTER_RESPONSE if master else LIN_SLAVE_RESPONSE)
            if master:
                self.assertEqual(f["dl"], 4)
        gaps = [(b["ms"] - a["ms"]) for a, b in zip(frames, frames[1:15])]
        self.assertEqual(gaps, [5 * s for s in TABLE8_SLOTS] * 2)
        self.assertEqual(self.gdb.calls(ROUTED), [])

        # The test upper layer's 20-byte request in table 6; its data lies in
        # the layer's receive area, which no reception uses in this run.
        request = bytes(range(0xA0, 0xA0 + 20))
        self.memory.write("Cdd_CddToLinTpRxArea_au8", request)
        area = self.memory.address("Cdd_CddToLinTpRxArea_au8")
        before = len(frames)
        self.gdb.call_in_one_stop([("CDDtoLinTP_TxDataByte_Info_Appl", area, len(request)),
                                   ("LinSM_ScheduleRequest", LIN_NETWORK, 6),
                                   ("PduR_CDDtoLinTPTransmit", 0, None)], data=pdu_info(request))
        self.ticks(200)
        self.assertEqual(self.gdb.calls(SCHED)[1:3], [(str(LIN_NETWORK), "6"), (str(LIN_NETWORK), "0")])
        frames = self.frames()
        mrfs = [f for f in frames[before:] if f["pid"] == MASTER_REQUEST]
        self.assertEqual(len(mrfs), 1)
        self.assertEqual(mrfs[0]["cs"], LIN_CLASSIC_CS)
        self.assertEqual(bytes(mrfs[0]["data"]), bytes([0x7D, 0x10, 0x14]) + request[:5])
        # The driver's LIN_NOT_OK ends the request: (id 0, result 1), once.
        _, out = self.gdb.call_out("CDDtoLinTP_TxConfirmation_Notify_Appl", None, lambda base: base + 1,
                                   data=b"\xff\xff")
        self.assertEqual(tuple(out), (0, 1))
        # Table 8 goes on from its first entry.
        after = frames[frames.index(mrfs[0]) + 1:]
        self.assertEqual([f["pid"] for f in after[:7]], TABLE8)

        # Releasing asks for the NULL schedule; its confirmation ends full
        # communication and the transceiver goes to sleep.
        self.assertEqual(self.gdb.call("ComM_RequestComMode", LIN_USER, COMM_NO) & 0xFF, 0)
        self.tick_until(lambda: self.lin_state() == LINSM_NO_COM, 20000, 100)
        self.assertEqual(self.gdb.calls(SCHED)[-1], (str(LIN_NETWORK), "0"))
        self.assertEqual(self.pin(), 0)
        sent = len(self.frames())
        self.ticks(100)
        self.assertEqual(len(self.frames()), sent)

        # The capture, decoded by tshark.
        frames = self.frames()
        path = os.path.join(self.tmp, "lin.pcap")
        write_capture(path, frames)
        rows = tshark_fields(path, "lin.protected_id", "lin.frame_id", "lin.frame_parity", "lin.checksum_type",
                             "lin.length", "iso15765.address", "iso15765.message_type", "iso15765.frame_length")
        self.assertEqual(len(rows), len(frames))
        for f, (pid, fid, par, cst, length, addr, mtype, flen) in zip(frames, rows):
            self.assertEqual(int(pid, 16), f["pid"])
            self.assertEqual(int(fid, 16), f["pid"] & 0x3F)
            self.assertEqual(int(par, 16) << 6 | int(fid, 16), parity(f["pid"] & 0x3F))
            classic = f["cs"] == LIN_CLASSIC_CS
            self.assertEqual(int(cst), PCAP_CLASSIC if classic else PCAP_ENHANCED)
            self.assertEqual(int(length), len(f["data"]) if f["drc"] == LIN_MASTER_RESPONSE else 0)
            if f["pid"] == MASTER_REQUEST:
                self.assertEqual((int(addr, 16), int(mtype, 16), int(flen)), (0x7D, 1, 20))
            else:
                self.assertEqual(addr, "")


if __name__ == "__main__":
    unittest.main()
