"""The pins in the running process: the port driver's start-up state, its
mode and direction rules, the DIO driver and its devices, and the playback of
pin values on the master clock, driven over the tool server (vecu.py and
vecu-tool) and through the C services called with gdb. Time is directed from
the start, so the playback's ticks are the test's own."""

import os
import struct
import subprocess
import unittest

import vecu
from gdbcall import Gdb
from vecu import DirectedCase, EventReceiver, RTVECU_EVENT

PORT_MODULE, DIO_MODULE = 124, 120
# "Port": actions and events by position.
MODE, DIRECTION, REFRESH, NORMAL, PLAYBACK, VALUE, VALUES, CLEAR = range(1, 9)
STATUS, PORT_DET, IN_USE = 1, 2, 3
# "Dio": actions WriteChannel, FlipChannel, InjectChannel; events DET, ChannelValue.
WRITE_CHANNEL, FLIP_CHANNEL, INJECT_CHANNEL = 1, 2, 3
DIO_DET, CHANNEL_VALUE = 1, 2
# Port and group devices: actions Write, Inject; events PortValue/GroupValue.
WRITE, INJECT = 1, 2
PORT_VALUE = 1
MODE_INDEX = {"ADC": 0, "CAN": 1, "DIO": 2}
REFUSED = 3

# The pin plan: the configured pin ids and the DIO ports' channel lists.
PINS = [p for a, b in [(16, 26), (29, 30), (33, 39), (48, 78), (80, 89), (91, 94), (96, 97), (100, 137),
                       (144, 146), (148, 152), (160, 168)] for p in range(a, b + 1)]
PORTS = {
    1: ("QXDIO_PORT_0", [16, 17, 18, 19, 20, 21, 22, 24, 26, 29, 30]),
    7: ("QXDIO_PORT_6", list(range(112, 128))),
}
GROUP0 = [26, 29, 30]


def words(*values):
    return struct.pack(f"<{len(values)}I", *values)


class PinsTest(DirectedCase):
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        cls.dev = {name: cls.link.device_id(name)
                   for name in ("Port", "Dio", "QXDIO_PORT_0", "QXDIO_PORT_6", "DioChannelGroup")}
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        for name in ("Port", "Dio"):
            assert cls.link.subscribe(cls.events.port, cls.dev[name]) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)

    # ---- Tools' view -------------------------------------------------------------

    def action(self, device, action, *values, raw=None):
        return self.link.send_action(self.dev[device], action, raw if raw is not None else words(*values))

    def poll(self, device, event, *values):
        return self.link.read_state(self.dev[device], event, words(*values))

    def status(self, pin):
        err, data = self.poll("Port", STATUS, pin)
        if err:
            return err, None
        pin_id, mode, direction = struct.unpack_from("<3I", data)
        self.assertEqual(len(data), 12 + data[12:].index(b"\0") + 1)
        return err, (pin_id, mode, direction, data[12:-1].decode())

    def det(self, device):
        err, data = self.poll(device, PORT_DET if device == "Port" else DIO_DET)
        self.assertEqual(err, 0)
        return struct.unpack("<3I", data)

    def channel(self, channel):
        err, data = self.poll("Dio", CHANNEL_VALUE, channel)
        return err, (struct.unpack("<2I", data)[1] if err == 0 else None)

    def in_use(self, pin):
        err, data = self.poll("Port", IN_USE, pin)
        self.assertEqual(err, 0)
        return struct.unpack("<2I", data)

    def pushed(self):
        """The events pushed since the last call, as (device, event, payload)."""
        # A reply comes after the events its handler raised; the echo's round
        # trip puts them on their way.
        self.link.echo()
        return [(m.dev, m.id, m.data) for m in self.events.drain() if m.type == RTVECU_EVENT]

    def pushed_of(self, device, event):
        return [p for d, e, p in self.pushed() if (d, e) == (self.dev[device], event)]

    # ---- ECU's view ------------------------------------------------------------------

    def call(self, function, *args, mask=0xFFFFFFFF):
        return self.gdb.call(function, *args) & mask

    def read_channel(self, channel):
        """Dio_ReadChannel's level (a byte in the return register)."""
        return self.call("Dio_ReadChannel", channel, mask=0xFF)

    def reports(self, module):
        """The tracer's entries of a module since the last Det_Start, as
        (instance, service, error); the buffer keeps the first ten."""
        count = min(self.memory.read("Det_BufferIndex_u16", "<H"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        entries = [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]
        return [e[1:] for e in entries if e[0] == module]

    # ---- Tests, in name order on one process ---------------------------------------------

    def test_1_startup_state(self):
        for pin in PINS:
            err, st = self.status(pin)
            self.assertEqual(err, 0, pin)
            self.assertEqual(st[0], pin)
            self.assertEqual(st[1], MODE_INDEX["DIO"], pin)
        self.assertEqual(self.status(16)[1], (16, MODE_INDEX["DIO"], 1, "VirtualPin0"))
        for gap in (27, 79, 169):
            self.assertEqual(self.status(gap)[0], REFUSED, gap)
        # The transceiver set-up's last step: pin 86's direction is fixed.
        self.assertEqual(self.status(86)[1][2], 0)
        self.assertEqual(self.det("Port"), (0, 2, 2))
        expected = {64: 1, 51: 1, 63: 0, 58: 1, 119: 0}
        self.assertEqual({c: self.channel(c)[1] for c in expected}, expected)

    def test_2_mode_and_direction_rules(self):
        self.pushed()
        self.call("Det_Start")
        # 64 leaves DIO mode: the DIO driver refuses the channel.
        self.assertEqual(self.action("Port", MODE, 64, MODE_INDEX["CAN"]), 0)
        self.assertEqual(self.channel(64)[0], REFUSED)
        self.assertEqual(self.det("Dio"), (0, 1, 1))
        self.assertEqual(self.read_channel(64), 0)
        self.assertEqual(self.reports(DIO_MODULE), [(0, 0x00, 0x0A)])
        # Back in DIO mode a fresh function starts from the configured LOW.
        self.call("Port_SetPinMode", 64, 3)
        self.assertEqual(self.channel(64), (0, 0))
        # 73 set to DIO again keeps its value and is announced.
        self.assertEqual(self.action("Dio", WRITE_CHANNEL, 73, 0), 0)
        self.pushed()
        self.assertEqual(self.action("Port", MODE, 73, MODE_INDEX["DIO"]), 0)
        statuses = self.pushed_of("Port", STATUS)
        self.assertEqual([struct.unpack_from("<3I", p) for p in statuses], [(73, MODE_INDEX["DIO"], 1)])
        self.assertEqual(self.channel(73), (0, 0))

        self.call("Det_Start")
        # Refusals: (what, expected device DET (API, Error), tracer report or None).
        cases = [
            (lambda: self.action("Port", MODE, 16, MODE_INDEX["DIO"]), (5, 5), None),
            (lambda: self.action("Port", MODE, 64, 11), (5, 4), None),
            (lambda: self.action("Port", DIRECTION, 83, 2), (2, 2), None),
            (lambda: self.call("Port_SetPinMode", 64, 0), (5, 4), (0x04, 0x0D)),
            (lambda: self.call("Port_SetPinMode", 64, 12), (5, 4), (0x04, 0x0D)),
            (lambda: self.call("Port_SetPinMode", 27, 3), (5, 1), (0x04, 0x0A)),
            (lambda: self.call("Port_SetPinMode", 169, 3), (5, 1), (0x04, 0x0A)),
            (lambda: self.call("Port_SetPinDirection", 83, 2), (2, 2), (0x01, 0x0B)),
        ]
        expected_reports = []
        for i, (what, det, report) in enumerate(cases):
            answer = what()
            if report is None:
                self.assertEqual(answer, REFUSED, i)
            else:
                expected_reports.append((0,) + report)
            self.assertEqual(self.det("Port"), (0,) + det, i)
        self.assertEqual(self.reports(PORT_MODULE), expected_reports)
        self.assertEqual(self.status(64)[1][1], MODE_INDEX["DIO"])
        self.assertEqual(self.status(83)[1][2], 0)
        self.assertEqual(self.pushed_of("Port", STATUS), [])

        # The refresh re-applies the 85 fixed directions, each announced.
        self.call("Port_RefreshPortDirection")
        refreshed = [struct.unpack_from("<I", p)[0] for p in self.pushed_of("Port", STATUS)]
        self.assertEqual(len(refreshed), 85)
        self.assertEqual(refreshed[:3], [16, 17, 18])
        self.assertNotIn(83, refreshed)

    def test_3_dio_channels_ports_and_groups(self):
        self.pushed()
        # 25 is an input: the write is accepted and announced, the value stays.
        self.assertEqual(self.action("Dio", WRITE_CHANNEL, 25, 1), 0)
        self.assertEqual(self.pushed_of("Dio", CHANNEL_VALUE), [words(25, 0)])
        self.assertEqual(self.channel(25), (0, 0))
        self.assertEqual(self.action("Dio", INJECT_CHANNEL, 25, 1), 0)
        self.assertEqual(self.channel(25), (0, 1))
        flips = [self.call("Dio_FlipChannel", 16, mask=0xFF) for _ in range(2)]
        self.assertEqual(flips, [1, 0])

        # Ports need Dio_Init, which this ECU's start-up does not call.
        self.call("Det_Start")
        self.assertEqual(self.call("Dio_ReadPort", 1), 0)
        self.assertEqual(self.reports(DIO_MODULE), [(0, 0x02, 0x14)])
        self.call("Dio_Init", 0)
        for channel, value in ((16, 1), (17, 0), (30, 1), (29, 1), (26, 0)):
            self.assertEqual(self.action("Dio", INJECT_CHANNEL, channel, value), 0)

        def level(channels):
            return sum(self.channel(c)[1] << k for k, c in enumerate(channels))

        name, channels = PORTS[1]
        self.assertEqual(self.call("Dio_ReadPort", 1), level(channels))
        self.assertEqual(self.call("Dio_ReadPort", 1) & 1, 1)  # channel 16 in bit 0
        err, data = self.poll(name, PORT_VALUE)
        self.assertEqual((err, struct.unpack("<2I", data)), (0, (1, level(channels))))
        err, data = self.poll("DioChannelGroup", PORT_VALUE)
        self.assertEqual((err, struct.unpack("<I", data)[0]), (0, level(GROUP0)))
        self.assertEqual(level(GROUP0), 0b110)

        # A port write keeps each channel's bit: 117 (bit 5) out of DIO mode
        # drops its bit instead of passing it to 118.
        self.assertEqual(self.action("Port", MODE, 117, MODE_INDEX["CAN"]), 0)
        name, channels = PORTS[7]
        self.assertEqual(self.action(name, WRITE, 32), 0)
        self.assertEqual([c for c in channels if c != 117 and self.channel(c)[1]], [])
        self.assertEqual(self.action(name, WRITE, 64), 0)
        self.assertEqual(self.channel(118), (0, 1))
        err, data = self.poll(name, PORT_VALUE)
        self.assertEqual(struct.unpack("<2I", data), (7, 64))

    def test_4_playback_of_a_recorded_trace(self):
        trace = [1, 0, 0, 1, 1, 0, 1]
        path = os.path.join(os.getcwd(), "pin20_trace.txt")
        with open(path, "w", encoding="ascii") as f:
            f.write("\n".join(str(v) for v in trace) + "\n")
        with open(path, encoding="ascii") as f:
            values = [int(line) for line in f if line.strip()]
        block = " ".join(str(b) for b in struct.pack(f"<{len(values)}I", *values))
        self.assertEqual(self.action("Dio", WRITE_CHANNEL, 20, 1), 0)

        # Queued on a pin in normal mode: announced, but it does not advance.
        r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(self.ecu.port), "action",
                            "Port", "PlaybackValues", "20", "7", "3", block],
                           capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.ticks(5)
        self.assertEqual(self.read_channel(20), 1)  # the written value
        self.assertEqual(self.action("Port", PLAYBACK, 20), 0)
        seen = []
        for _ in range(2 * 3 * len(values)):
            seen.append(self.read_channel(20))
            self.ticks(1)
        self.assertEqual(seen, [v for v in values for _ in range(3)] * 2)
        self.assertEqual(self.in_use(20), (20, 7))

        # A single value queued now waits for the end of the trace's last value.
        self.ticks(4)  # second value, one tick in
        self.pushed()
        self.assertEqual(self.action("Port", VALUE, 20, 9, 0), 0)
        remaining = 3 * len(values) - 4
        seen = []
        for _ in range(remaining):
            self.assertEqual(self.in_use(20), (20, 7))
            seen.append(self.read_channel(20))
            self.ticks(1)
        self.assertEqual(seen, [values[(4 + t) // 3] for t in range(remaining)])
        self.assertEqual(self.in_use(20), (20, 9))
        self.assertEqual(self.read_channel(20), 0)
        self.assertIn(words(20, 9), self.pushed_of("Port", IN_USE))
        # Single values replace each other at once.
        for correlator, value in ((10, 1), (11, 0), (12, 1)):
            self.assertEqual(self.action("Port", VALUE, 20, correlator, value), 0)
            self.assertEqual(self.in_use(20), (20, correlator))
            self.assertEqual(self.channel(20), (0, value))

        # "Clear" reads LOW in playback; "Normal" returns the written value.
        self.assertEqual(self.action("Port", CLEAR, 20), 0)
        self.assertEqual(self.read_channel(20), 0)
        self.assertEqual(self.in_use(20), (20, 0))
        self.assertEqual(self.action("Port", NORMAL, 20), 0)
        self.assertEqual(self.read_channel(20), 1)

    def test_5_refused_playback_queues_nothing(self):
        refused = [words(21, 3, 1),                # 12 bytes: no values
                   words(21, 3, 0, 1),             # interval 0
                   words(27, 3, 1, 1),             # no such pin
                   words(21, 3)]                   # shorter than the header
        for payload in refused:
            self.assertEqual(self.action("Port", VALUES, raw=payload), REFUSED, payload)
        self.assertEqual(self.action("Port", VALUE, 27, 3, 1), REFUSED)
        self.assertEqual(self.action("Port", PLAYBACK, 169), REFUSED)
        self.assertEqual(self.in_use(21), (21, 0))
        # 17 bytes: one value, the trailing byte ignored.
        self.assertEqual(self.action("Port", VALUES, raw=words(21, 4, 2, 1) + b"\xee"), 0)
        self.assertEqual(self.action("Port", PLAYBACK, 21), 0)
        seen = []
        for _ in range(5):
            self.ticks(1)
            seen.append(self.channel(21)[1])
        self.assertEqual(seen, [1] * 5)
        self.assertEqual(self.in_use(21), (21, 4))


if __name__ == "__main__":
    unittest.main()
