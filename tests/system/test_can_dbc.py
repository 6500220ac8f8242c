"""The DBC files the build writes beside vecu (vecu-can0.dbc, vecu-can1.dbc,
vecu-can2.dbc, one per CAN controller) against python3-canmatrix and the
running ECU: canmatrix loads each without a warning; every frame the ECU
sends over three seconds is in its bus's file with its length, and a frame
with a cycle time repeats at it; frames the ECU sends decode to the values
Com holds for their signals; frames canmatrix encodes arrive in Com as the
values they were encoded from.

The ECU's side is read and written through gdb on its application thread
(Com's own services) and through its memory (Com's transmit shadow
buffers); Com handles and types come from the communication matrix
(config/com/ComMatrix.def), names from the DBC. Frames go through the CAN
bridge, stepped by the test (directed clock, 10 ms a step).
"""

import collections
import contextlib
import io
import logging
import os
import re
import struct
import unittest
import warnings

import can

with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import canmatrix
    import canmatrix.formats

from gdbcall import Gdb, bring_can_online, start_ipdu_groups
from vecu import ProcessMemory, bin_dir, start_vecu
from vecuclient.canbridge import CanBridge

MATRIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "config", "com", "ComMatrix.def")
BUSES = 3
NUM_IPDU_GROUPS = 71
EXTENDED = 0x80000000  # the bridge's mark of a 29-bit identifier

# Com's type codes: struct format of the value Com's services take.
FORMATS = {0: "<B", 1: "<b", 2: "<H", 3: "<h", 4: "<I", 5: "<i", 6: "<B", 12: "<f", 14: "<d"}
BYTE_ARRAY = 8
# Receive I-PDUs on controller 0 whose signals start from initial values
# other than 0: 8-, 16- and 32-bit, signed, boolean, float and byte array.
INIT_FRAMES = (0x456, 0x457, 0x458, 0x467, 0x468)


def load_dbc(bus):
    """The bus's file as canmatrix loads it, and what canmatrix said while
    loading it: its log records of warnings and above, and what it printed
    (it prints the lines it cannot parse)."""
    records = []

    class Keep(logging.Handler):
        def emit(self, record):
            records.append(record)

    handler = Keep(logging.WARNING)
    root = logging.getLogger()
    root.addHandler(handler)
    printed = io.StringIO()
    try:
        with contextlib.redirect_stdout(printed), contextlib.redirect_stderr(printed):
            dbs = canmatrix.formats.loadp(os.path.join(bin_dir(), f"vecu-can{bus}.dbc"))
    finally:
        root.removeHandler(handler)
    (db,) = dbs.values()
    return db, records, printed.getvalue()


def matrix_rows(kind):
    """The rows of one table of the communication matrix, as lists of column texts."""
    rows = []
    with open(MATRIX) as f:
        for line in f:
            if line.startswith(kind + "("):
                rows.append([c.strip() for c in line[len(kind) + 1:line.rindex(")")].split(",")])
    return rows


def com_handles():
    """Name -> (kind, id, type code, group id) of every Com signal and group
    signal, per direction; name -> id of the I-PDUs and groups."""
    out = {}
    for r in matrix_rows("COM_SIGNAL_TX"):
        out[("tx", r[1])] = ("signal", int(r[0]), int(r[10], 0) & 15, None)
    for r in matrix_rows("COM_GROUPSIGNAL_TX"):
        out[("tx", r[1])] = ("group", int(r[0]), int(r[11], 0) & 15, int(r[6]))
    for r in matrix_rows("COM_SIGNAL_RX"):
        out[("rx", r[1])] = ("signal", int(r[0]), int(r[11], 0) & 15, None)
    for r in matrix_rows("COM_GROUPSIGNAL_RX"):
        out[("rx", r[1])] = ("group", int(r[0]), int(r[8], 0) & 15, int(r[6]))
    return out


def is_update_bit(signal):
    return signal.name.endswith("_UB")


def chosen_value(signal, k):
    """A value for the k-th signal of a frame that tells its bits apart from
    its neighbours': the top bit set, the sign negative, the bytes unequal
    (an update bit: set)."""
    if is_update_bit(signal):
        return 1
    if signal.is_float:
        return -1234.5 - 17 * k if signal.size == 32 else -98765.4321 + k
    size = int(signal.size)
    if signal.is_signed:
        return -(1 << (size - 1)) + (k % max(1, (1 << (size - 1)) - 1)) + (1 if size > 1 else 0)
    pattern = int.from_bytes(bytes((0xA5 + 29 * (i + k)) & 0xFF for i in range(8)), "big")
    return (pattern & ((1 << size) - 1)) | (1 << (size - 1))


def com_bytes(code, size_bits, value):
    """The value as Com's services read and write it for the type code."""
    if code == BYTE_ARRAY:
        return int(value).to_bytes(size_bits // 8, "big")
    return struct.pack(FORMATS[code], value)


def com_value(code, data):
    if code == BYTE_ARRAY:
        return int.from_bytes(data, "big")
    return struct.unpack(FORMATS[code], data[:struct.calcsize(FORMATS[code])])[0]


def same(signal, got, want):
    if signal.is_float and signal.size == 32:
        return struct.pack("<f", got) == struct.pack("<f", want)
    return got == want


class DbcFilesTest(unittest.TestCase):
    """The files themselves, as canmatrix reads them."""

    def test_canmatrix_loads_every_file_without_a_warning(self):
        for bus in range(BUSES):
            with self.subTest(bus=bus):
                db, records, printed = load_dbc(bus)
                self.assertEqual([r.getMessage() for r in records], [])
                self.assertEqual(printed, "")
                self.assertGreater(len(db.frames), 0)
                self.assertEqual(db.attributes.get("BusType"), "CAN")

    def test_documented_frames_are_on_their_bus(self):
        # (bus, identifier, extended, sent by the ECU, length), as docs/interfaces.md gives them.
        cases = [
            (0, 0x740, False, False, 8),   # UDS requests, physical
            (0, 0x760, False, True, 8),    # UDS responses
            (0, 0x333, False, False, 8),   # XCP commands
            (0, 0x777, False, True, 8),    # XCP answers
            (0, 0x51A, False, True, 8),    # network management, node 0x1A
            (1, 0x50B, False, True, 8),    # network management, node 0x0B
            (0, 0x10000302, True, True, 4),  # Msg58, 29-bit
            (2, 0x10C7, True, False, 8),   # J1939 TP.CM
            (2, 0x10C8, True, False, 8),   # J1939 TP.DT
        ]
        dbs = [load_dbc(bus)[0] for bus in range(BUSES)]
        for bus, ident, extended, sent, length in cases:
            with self.subTest(bus=bus, id=hex(ident)):
                frame = dbs[bus].frame_by_id(canmatrix.ArbitrationId(ident, extended=extended))
                self.assertIsNotNone(frame)
                self.assertEqual(frame.size, length)
                self.assertEqual("VECU" in frame.transmitters, sent)
                for other in set(range(BUSES)) - {bus}:
                    self.assertIsNone(dbs[other].frame_by_id(canmatrix.ArbitrationId(ident, extended=extended)))
        # Cycle times as the configuration notes give them.
        self.assertEqual(dbs[0].frame_by_id(canmatrix.ArbitrationId(0x51A)).cycle_time, 1000)
        self.assertEqual(dbs[1].frame_by_name("Msg20_Tx").cycle_time, 120)


class DbcAgainstEcuTest(unittest.TestCase):
    """One ECU, stepped by the CAN bridge; every I-PDU group started."""

    @classmethod
    def setUpClass(cls):
        cls.dbs = [load_dbc(bus)[0] for bus in range(BUSES)]
        cls.handles = com_handles()
        cls.ecu = start_vecu(cls, directed=True)
        cls.bridge = CanBridge(cls.ecu, paced=False)
        cls.addClassCleanup(cls.bridge.close)
        cls.bridge.step(20)
        cls.memory = ProcessMemory(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.memory.close)
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)
        bring_can_online(cls.gdb, cls.memory)
        start_ipdu_groups(cls.gdb, cls.memory, range(NUM_IPDU_GROUPS), initialize=False)
        cls.bridge.step(2)
        cls.peers = [can.Bus(interface="virtual", channel=cls.bridge.channel(c)) for c in range(2)]
        for peer in cls.peers:
            cls.addClassCleanup(peer.shutdown)
        # What Com hands out before any of these frames came: its initial values.
        cls.before_reception = {ident: cls.receive(cls.dbs[0].frame_by_id(canmatrix.ArbitrationId(ident)).signals)
                                for ident in INIT_FRAMES}

    def frame(self, bus, ident, extended=False):
        frame = self.dbs[bus].frame_by_id(canmatrix.ArbitrationId(ident, extended=extended))
        self.assertIsNotNone(frame, f"{ident:#x} not in vecu-can{bus}.dbc")
        return frame

    def sent_after(self, mark, bus, ident):
        return [f for f in self.bridge.sent(controller=bus)[mark:] if f.can_id == ident]

    @classmethod
    def receive(cls, signals):
        """What Com hands out for each of a received frame's signals (gdb, in
        one stop): signals through Com_ReceiveSignal, group signals through
        their group's Com_ReceiveSignalGroup and Com_ReceiveShadowSignal."""
        calls, places, offset = [], {}, 0
        signals = [s for s in signals if not is_update_bit(s)]
        groups = {cls.handles[("rx", s.name)][3] for s in signals if cls.handles[("rx", s.name)][0] == "group"}
        calls += [("Com_ReceiveSignalGroup", g) for g in sorted(groups)]
        for s in signals:
            kind, ident, code, _ = cls.handles[("rx", s.name)]
            size = int(s.size) // 8 if code == BYTE_ARRAY else 8
            fn = "Com_ReceiveSignal" if kind == "signal" else "Com_ReceiveShadowSignal"
            calls.append((fn, ident, (lambda base, o=offset: base + o)))
            places[s.name] = (offset, code, size)
            offset += size
        results, out = cls.gdb.calls_out(calls, bytes(offset))
        for (fn, *_), r in zip(calls, results):
            if fn != "Com_ReceiveShadowSignal":
                assert r & 0xFF == 0, (fn, r)
        return {name: com_value(code, out[o:o + n]) for name, (o, code, n) in places.items()}

    def test_initial_values_are_the_ones_com_starts_with(self):
        for ident, got in self.before_reception.items():
            frame = self.frame(0, ident)
            for s in frame.signals:
                with self.subTest(signal=s.name):
                    want = float(s.initial_value) if s.is_float else int(s.initial_value)
                    self.assertTrue(same(s, got[s.name], want), f"{got[s.name]} != {want}")

    def test_every_frame_the_ecu_sends_is_in_its_bus_file_at_its_length_and_cycle(self):
        mark = [len(self.bridge.sent(controller=c)) for c in range(BUSES)]
        self.bridge.step(300)
        for bus in range(BUSES):
            seen = collections.defaultdict(list)
            for f in self.bridge.sent(controller=bus)[mark[bus]:]:
                seen[f.can_id].append(f)
            for ident, frames in sorted(seen.items()):
                with self.subTest(bus=bus, id=hex(ident)):
                    frame = self.frame(bus, ident & ~EXTENDED, bool(ident & EXTENDED))
                    self.assertIn("VECU", frame.transmitters)
                    self.assertEqual({len(f.data) for f in frames}, {frame.size})
                    if frame.cycle_time:
                        # A mixed-mode frame also goes out on events in between.
                        gaps = [b.ecu_ms - a.ecu_ms for a, b in zip(frames, frames[1:])]
                        self.assertEqual(max(gaps), frame.cycle_time)
            for frame in self.dbs[bus].frames:
                if "VECU" in frame.transmitters and frame.cycle_time:
                    with self.subTest(bus=bus, periodic=frame.name):
                        self.assertIn(frame.arbitration_id.id | (EXTENDED if frame.arbitration_id.extended else 0),
                                      seen)

    def test_a_sent_frame_decodes_to_the_values_given_to_com(self):
        # Controller 0: a test I-PDU with signals and a signal group; nothing
        # else in the ECU writes it. The values go in through Com's services.
        frame = self.frame(0, 0x442)
        values, calls, data, groups = {}, [], b"", set()
        for k, s in enumerate(frame.signals):
            kind, ident, code, group = self.handles[("tx", s.name)]
            values[s.name] = chosen_value(s, k)
            fn = "Com_SendSignal" if kind == "signal" else "Com_UpdateShadowSignal"
            calls.append((fn, ident, (lambda base, o=len(data): base + o)))
            data += com_bytes(code, int(s.size), values[s.name])
            if group is not None:
                groups.add(group)
        calls += [("Com_SendSignalGroup", g) for g in sorted(groups)]
        mark = len(self.bridge.sent(controller=0))
        self.gdb.call_in_one_stop(calls, data=data)
        self.bridge.step(10)  # past the repetitions of the last send
        sent = self.sent_after(mark, 0, 0x442)
        self.assertTrue(sent)
        decoded = frame.decode(sent[-1].data)
        for s in frame.signals:
            with self.subTest(signal=s.name):
                self.assertTrue(same(s, decoded[s.name].raw_value, values[s.name]),
                                f"{decoded[s.name].raw_value} != {values[s.name]}")

    def test_encoded_frames_arrive_in_com_as_their_values(self):
        # (controller, identifier, extended[, selector]): integers of every
        # width and sign, a boolean, 32- and 64-bit floats, a byte array (a
        # Motorola field in the file), signal groups with and without an
        # update bit, big-endian fields across bytes, a 29-bit identifier,
        # both dynamic parts of a multiplexed frame.
        cases = [(0, 0x456, False), (0, 0x457, False), (0, 0x458, False), (0, 0x467, False), (0, 0x468, False),
                 (0, 0xFC, False), (0, 0x1CE, False), (0, 0x100001CF, True), (0, 0x46E, False, 0),
                 (0, 0x46E, False, 1), (1, 0x466, False)]
        for bus, ident, extended, *selector in cases:
            frame = self.frame(bus, ident, extended)
            with self.subTest(frame=frame.name, selector=selector):
                values = {s.name: chosen_value(s, k) for k, s in enumerate(frame.signals)}
                if selector:
                    mux = frame.get_multiplexer
                    values[mux.name] = selector[0]
                    # A static field over the selector's bits (0x46E's byte 0)
                    # carries the selector there.
                    for s in frame.signals:
                        if s.mux_val is None and not s.is_multiplexer and s.start_bit <= mux.start_bit and \
                                mux.start_bit + mux.size <= s.start_bit + s.size:
                            shift, ones = mux.start_bit - s.start_bit, (1 << int(mux.size)) - 1
                            values[s.name] = values[s.name] & ~(ones << shift) | (selector[0] << shift)
                data = frame.encode(values)
                self.peers[bus].send(can.Message(arbitration_id=ident, data=data, is_extended_id=extended))
                self.bridge.step(2)
                recorded = ident | (EXTENDED if extended else 0)
                self.assertTrue([f for f in self.bridge.sent(recorded, bus, "rx") if f.data == data])
                # The signals the frame carries by the file (a multiplexed
                # frame's: the static ones and those of its selector value).
                decoded = {n: v.raw_value for n, v in frame.decode(data).items()}
                taken = [s for s in frame.signals if s.name in decoded and not s.is_multiplexer and not is_update_bit(s)]
                if selector:
                    self.assertEqual(decoded[frame.get_multiplexer.name], selector[0])
                    self.assertEqual(len([s for s in taken if s.mux_val == selector[0]]), 1)
                got = self.receive(taken)
                for s in taken:
                    self.assertTrue(same(s, got[s.name], values[s.name]), f"{s.name}: {got[s.name]} != {values[s.name]}")

    def test_a_frame_the_ecu_routes_decodes_to_the_values_it_holds(self):
        # Controller 1 sends what Com's gateway takes from 0x465 on controller 0
        # (an unsigned and a signed group signal) as 0x41C: the frame decodes to
        # the values in Com's transmit shadow buffers, which are the ones the
        # frame canmatrix encoded carried.
        source, routed = self.frame(0, 0x465), self.frame(1, 0x41C)
        values = {s.name: chosen_value(s, k + 3) for k, s in enumerate(source.signals)}
        mark = len(self.bridge.sent(controller=1))
        self.peers[0].send(can.Message(arbitration_id=0x465, data=source.encode(values), is_extended_id=False))
        # Routed within a few steps. Until the frame comes, the source's
        # reception deadline (every 500 ms without a frame) may still route
        # its initial values: such a frame is not the one looked for.
        initial = {s.name: s.initial_value for s in routed.signals}

        def routed_frames():
            return [f for f in self.sent_after(mark, 1, 0x41C)
                    if {n: v.raw_value for n, v in routed.decode(f.data).items()} != initial]

        for _ in range(30):
            self.bridge.step(1)
            if routed_frames():
                break
        sent = routed_frames()
        self.assertTrue(sent)
        decoded = routed.decode(sent[0].data)
        buffers = {r[1]: int(r[5]) for r in matrix_rows("COM_GROUPSIGNAL_TX")}
        for s in routed.signals:
            _, _, code, _ = self.handles[("tx", s.name)]
            held = com_value(code, self.memory.read_bytes("Com_TxGrpSigType_u8", 1, buffers[s.name]))
            with self.subTest(signal=s.name):
                self.assertEqual(decoded[s.name].raw_value, held)
        self.assertEqual(sorted(decoded[s.name].raw_value for s in routed.signals), sorted(values.values()))


if __name__ == "__main__":
    unittest.main()
