"""The command-line client, vecu-tool, against the running process."""

import os
import re
import socket
import struct
import subprocess
import time
import unittest

import vecu
from vecu import ICU_CORE0, ICU_PENDING, start_vecu

# Vector 32 has no use in the ECU and is never enabled: a raise stays pending.
IDLE_VECTOR = 32
# The on-board test device's request buffer: set by action 1, read by event 1.
OBT_SET_BUFFER = 1
OBT_GET_BUFFER = 1


def tool(port, *args, timeout=60, alone=False):
    """vecu-tool on `port`; `alone`: in a network namespace of its own, where
    no port is served whatever else runs on the host."""
    cmd = ["unshare", "--net", "--map-root-user"] if alone else []
    cmd += [os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(port)] + [str(a) for a in args]
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, stdin=subprocess.DEVNULL)


def closed_port():
    """A socket bound to a free port of 127.0.0.1 that never listens: while
    the test holds it, nothing else can serve the port and a connection to
    it is refused."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    return s


class ClientToolTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)

    def ok(self, *args):
        r = tool(self.ecu.port, *args)
        self.assertEqual(r.returncode, 0, f"{args}: {r.stderr}")
        return r.stdout.splitlines()

    def assert_refused(self, cases, code=1):
        """Each (arguments, message) is refused with the exit code (1: the ECU
        or the format refused, 2: a name the ECU does not know) and that one line."""
        for args, message in cases:
            with self.subTest(args=args):
                r = tool(self.ecu.port, *args)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertEqual(r.stderr, "vecu-tool: " + message + "\n")
                self.assertEqual(r.stdout, "")

    def test_devices_match_the_device_list(self):
        names = self.ecu.link.devices()
        self.assertEqual(self.ok("devices"), [f"{i} {n}" for i, n in enumerate(names)])

    def test_virtual_machine_texts(self):
        info = self.ok("info", "VirtualMachine")
        self.assertIn("Type=VirtualMachine", info)
        self.assertIn("Action Terminate=End the run (No associated Event)", info)
        self.assertEqual(self.ok("info", "0"), info)  # by id
        actions = self.ok("actions", "VirtualMachine")
        self.assertEqual([l for l in actions if not l.startswith(" ")],
                         ["1 Terminate", "2 SubscribeEvents", "3 UnsubscribeEvents"])
        self.assertIn("  parameter Port: Port of the event receiver on the tool's host (%u:16)", actions)
        events = self.ok("events", "ICU_Core0")
        self.assertEqual(events[0], "1 Pending")
        self.assertTrue(events[1].startswith("  state parameter State: "), events)
        self.assertEqual(events[2], "  request parameter Vector: Vector number 1 to 33 or nothing (%u)")

    def test_interrupt_controller(self):
        link = self.ecu.link
        self.ok("action", "ICU_Core0", "Disable", IDLE_VECTOR)
        self.ok("action", "ICU_Core0", "Raise", IDLE_VECTOR)
        self.assertEqual(self.ok("state", "ICU_Core0", "Pending", IDLE_VECTOR), ["1"])
        self.assertEqual(link.read_state(ICU_CORE0, ICU_PENDING, struct.pack("<I", IDLE_VECTOR)),
                         (0, struct.pack("<I", 1)))
        # Without a vector the request is empty and the state is the mask.
        mask = int(self.ok("state", "ICU_Core0", "Pending")[0])
        self.assertTrue(mask & (1 << (IDLE_VECTOR - 1)), mask)
        self.ok("action", "1", "3", IDLE_VECTOR)  # ids work as well as names
        self.ok("action", "ICU_Core0", "Clear", IDLE_VECTOR)
        self.assertEqual(self.ok("state", "ICU_Core0", "Pending", IDLE_VECTOR), ["0"])

        # 33 lies beyond the vector table but is the OS's: kept, never delivered.
        self.ok("action", "ICU_Core0", "Raise", 33)
        self.assertEqual(self.ok("state", "ICU_Core0", "Pending", 33), ["1"])
        self.ok("action", "ICU_Core0", "Clear", 33)
        self.assertEqual(self.ok("state", "ICU_Core0", "Pending", 33), ["0"])
        refused = tool(self.ecu.port, "action", "ICU_Core0", "Raise", 34)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("answered 3", refused.stderr)
        bad = tool(self.ecu.port, "action", "ICU_Core0", "Raise", -1)
        self.assertEqual(bad.returncode, 1)
        self.assertIn("is negative", bad.stderr)
        extra = tool(self.ecu.port, "action", "ICU_Core0", "Raise", 1, 2)
        self.assertEqual(extra.returncode, 1)
        self.assertIn("too many values (2 given)", extra.stderr)
        for args in (("info", "NoSuchDevice"), ("action", "ICU_Core0", "Explode"), ("frobnicate",)):
            self.assertEqual(tool(self.ecu.port, *args).returncode, 2, args)

    def test_values_read_only_in_part_are_refused(self):
        # A value the format reads only in part must not reach the device:
        # "abc" as 0 ticks would switch the clock to directed and stop the ECU.
        mode = self.ok("state", "SystemClock", "Mode")
        cases = [
            ("abc", "is not a number"),
            ("12abc", "is not a number"),
            ("0x", "is not a number"),
            ("0b2", "is not a number"),
            ("", "is not a number"),
            (" 12", "is not a number"),
            ("1.5", "is not a number"),
            ("--5", "is not a number"),
            ("-5", "is negative"),
            ("-0x1", "is negative"),
            ("99999999999999999999", "is out of range"),
            ("4294967296", "too big"),  # fits 64 bits, beyond the parameter's 32
        ]
        for value, reason in cases:
            with self.subTest(value=value):
                r = tool(self.ecu.port, "action", "SystemClock", "DirectTick", value)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(reason, r.stderr)
                self.assertIn('parameter Ticks: "%s" ' % value, r.stderr)
                self.assertEqual(r.stdout, "")
        self.assertEqual(self.ok("state", "SystemClock", "Mode"), mode)
        # Whole numbers in every written form are read.
        self.ok("action", "ICU_Core0", "Clear", IDLE_VECTOR)
        for value in (str(IDLE_VECTOR), hex(IDLE_VECTOR), "0X20", bin(IDLE_VECTOR), "+32"):
            with self.subTest(value=value):
                self.assertEqual(self.ok("state", "ICU_Core0", "Pending", value), ["0"])

    def test_refusals_name_the_parameter_the_value_and_what_it_takes(self):
        strategy = self.ok("state", "SystemClock", "Strategy")
        cases = [
            (("action", "SystemClock", "Strategy", "1"),
             'parameter Prefer: "1" refused (bad value); it takes one of RealTime, FixedInterval'),
            (("action", "SystemClock", "Strategy", "fixedinterval"),
             'parameter Prefer: "fixedinterval" refused (bad value); it takes one of RealTime, FixedInterval'),
            (("action", "SystemClock", "DirectTickYield", "1"),
             'parameter Yield: "1" refused (bad value); it takes one of FALSE, TRUE'),
            (("action", "SystemClock", "DirectTick", "4294967296"),
             'parameter Ticks: "4294967296" refused (too big); it takes a whole number from 0 to 4294967295'),
            (("action", "SystemClock", "DirectTick", "-5"),
             'parameter Ticks: "-5" is negative; it takes a whole number from 0 to 4294967295'),
            (("action", "SystemClock", "DirectTick", "5x"),
             'parameter Ticks: "5x" is not a number; it takes a whole number from 0 to 4294967295'),
            (("action", "VirtualMachine", "SubscribeEvents", "70000", "65535", "65535"),
             'parameter Port: "70000" refused (too big); it takes a whole number from 0 to 65535'),
        ]
        self.assert_refused(cases)
        self.assertEqual(self.ok("state", "SystemClock", "Strategy"), strategy)

    def test_byte_lists_are_read_item_by_item(self):
        # The format alone would keep the low byte of each item it reads:
        # "300" as 0x2c, "-1" as 0xff, "abc" as 0, and the action succeed.
        link = self.ecu.link
        obt = link.device_id("kvo_CObt_Device_0")
        fill = bytes([0xA5] * 23)  # the buffer's whole size
        self.assertEqual(link.send_action(obt, OBT_SET_BUFFER, fill), 0)
        takes = 'it takes a list of bytes from 0 to 255 such as "1 2 0x10"'
        cases = [
            ("1 2 300", 'item 3 "300" is out of range'),
            ("-1", 'item 1 "-1" is negative'),
            ("abc", 'item 1 "abc" is not a number'),
            ("0x", 'item 1 "0x" is not a number'),
            ("256", 'item 1 "256" is out of range'),
            ("0x100", 'item 1 "0x100" is out of range'),
            ("1,2,,0x1g", 'item 3 "0x1g" is not a number'),
            ("7 1.5", 'item 2 "1.5" is not a number'),
            ("99999999999999999999", 'item 1 "99999999999999999999" is out of range'),
            ("1 2\n3", '"1 2\\n3" holds a line feed'),
        ]
        for value, reason in cases:
            with self.subTest(value=value):
                r = tool(self.ecu.port, "action", "kvo_CObt_Device_0", "Set_kvoCObt_RxTxBuffer", value)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertEqual(r.stderr, "vecu-tool: parameter BufferValue: %s; %s\n" % (reason, takes))
                self.assertEqual(r.stdout, "")
        self.assertEqual(link.read_state(obt, OBT_GET_BUFFER), (0, fill))
        # Every number form, blanks and commas between the items.
        self.ok("action", "kvo_CObt_Device_0", "Set_kvoCObt_RxTxBuffer", "1 2,0x10 0X1f, 0b11 +4 255 0 -0")
        self.assertEqual(link.read_state(obt, OBT_GET_BUFFER),
                         (0, bytes([1, 2, 0x10, 0x1F, 3, 4, 255, 0, 0]) + fill[9:]))

    def test_every_byte_list_parameter_is_checked(self):
        # Each request parameter that takes a byte list, in every action and
        # event request of every device: its other parameters given as valid
        # values before it, "1 2 300" for it, what comes after it left out.
        swept = []
        for device in self.ecu.link.devices():
            listings = [("action", l) for l in self.ok("actions", device)]
            listings += [("state", l) for l in self.ok("events", device) if not l.startswith("  state ")]
            current = None
            values = []
            for command, line in listings:
                if not line.startswith(" "):
                    current = line.split(" ", 1)[1]
                    values = []
                    continue
                m = re.match(r"  (?:request )?parameter (\S+?):? .*\((%?[^()]*)\)$", line)
                self.assertTrue(m, line)
                name, fmt = m.groups()
                if fmt.startswith("%a"):
                    swept.append((device, current, name))
                    r = tool(self.ecu.port, command, device, current, *values, "1 2 300")
                    with self.subTest(device=device, request=current, parameter=name):
                        self.assertEqual(r.returncode, 1, r.stderr)
                        self.assertTrue(r.stderr.startswith(
                            'vecu-tool: parameter %s: item 3 "300" is out of range; it takes a list of ' % name),
                            r.stderr)
                        self.assertEqual(r.stdout, "")
                # A value this parameter takes, for the lists after it: its
                # first word, a text, one byte or 0.
                values.append(fmt.split("|")[0] if not fmt.startswith("%") else
                              "x" if fmt.startswith("%s") else "1" if fmt.startswith("%a") else "0")
        # The listings were read: among them lists after other parameters.
        for known in (("kvo_CObt_Device_0", "Set_kvoCObt_RxTxBuffer", "BufferValue"),
                      ("CanController_0", "ReceiveCanFrame", "data"), ("Port", "PlaybackValues", "Values")):
            self.assertIn(known, swept)

    def test_value_counts_and_line_feeds(self):
        strategy = self.ok("state", "SystemClock", "Strategy")
        cases = [
            (("action", "Port", "PlaybackValues", "20", "7"),
             "parameter Interval: no value given; "
             "Port.PlaybackValues takes 4 values (PinId, Correlator, Interval, Values)"),
            (("action", "Port", "PlaybackValues", "20", "7", "3"),
             "parameter Values: no value given; "
             "Port.PlaybackValues takes 4 values (PinId, Correlator, Interval, Values)"),
            (("action", "ICU_Core0", "Raise", "1", "2"),
             "too many values (2 given); ICU_Core0.Raise takes 1 value (Vector)"),
            (("state", "SystemClock", "EventedDirectTick", "0", "0", "0"),
             "too many values (3 given); SystemClock.EventedDirectTick takes 1 value (Ticks)"),
            (("action", "SystemClock", "AutoTick", "1"),
             "too many values (1 given); SystemClock.AutoTick takes none"),
            (("action", "SystemClock", "Strategy", "RealTime\nFixedInterval"),
             'parameter Prefer: "RealTime\\nFixedInterval" holds a line feed; '
             "it takes one of RealTime, FixedInterval"),
            (("action", "SystemClock", "CSLIF", "a\nb"),
             'parameter Name: "a\\nb" holds a line feed; it takes a text'),
        ]
        self.assert_refused(cases)
        self.assertEqual(self.ok("state", "SystemClock", "Strategy"), strategy)

    def test_refusals_say_where_the_device_records_why(self):
        # A device with a "DET" event records there why it refused; a child
        # device's refusals are recorded by its parent ("_Parent").
        self.assert_refused([(("action", "Dio", "WriteChannel", 999, "STD_HIGH"),
                              "action Dio.WriteChannel answered 3 (refused by the device); "
                              "Dio records why: state Dio DET")])
        self.assertEqual(self.ok("state", "Dio", "DET"),
                         ["0", "Dio_WriteChannel", "DIO_E_PARAM_INVALID_CHANNEL_ID"])
        self.assert_refused([
            (("state", "Dio", "ChannelValue", 999),
             "state Dio.ChannelValue answered 3 (refused by the device); Dio records why: state Dio DET"),
            (("action", "GptChannelConfiguration_0", "Start", 5),  # before Gpt_Init
             "action GptChannelConfiguration_0.Start answered 3 (refused by the device); "
             "Gpt records why: state Gpt DET"),
            # The interrupt controller records nothing: no place is named.
            (("action", "ICU_Core0", "Raise", 34), "action ICU_Core0.Raise answered 3 (refused by the device)"),
        ])
        self.assertEqual(self.ok("state", "Gpt", "DET"), ["0", "StartTimer", "GPT_E_UNINIT"])

    def test_a_request_sent_without_its_values_names_the_first(self):
        # Without values a request carries no data; a device that does not
        # carry out such a request (answering 2 or 3) lacks the values it
        # takes, and the line says that and names no other cause.
        self.assert_refused([
            (("state", "Dio", "ChannelValue"),
             "parameter ChannelId: no value given; Dio.ChannelValue takes 1 value (ChannelId)"),
            (("state", "VECU_VarControl", "GetVariable"),
             "parameter Name: no value given; VECU_VarControl.GetVariable takes 1 value (Name)"),
            (("action", "Dio", "WriteChannel"),
             "parameter ChannelId: no value given; Dio.WriteChannel takes 2 values (ChannelId, Value)"),
        ])

    def test_control_characters_are_shown_escaped(self):
        # What the tool echoes of its command line stays on one line and
        # sends the terminal no control: \r, \t and \xNN as \n is.
        takes_ticks = "it takes a whole number from 0 to 4294967295"
        self.assert_refused([
            (("action", "SystemClock", "Strategy", "RealTime\r"),
             'parameter Prefer: "RealTime\\r" refused (bad value); it takes one of RealTime, FixedInterval'),
            (("action", "SystemClock", "DirectTick", "5\t"), 'parameter Ticks: "5\\t" is not a number; ' + takes_ticks),
            (("action", "SystemClock", "DirectTick", "\x1b[2J\x7f"),
             'parameter Ticks: "\\x1b[2J\\x7f" is not a number; ' + takes_ticks),
            (("action", "kvo_CObt_Device_0", "Set_kvoCObt_RxTxBuffer", "1 2\r3"),
             'parameter BufferValue: item 2 "2\\r3" is not a number; '
             'it takes a list of bytes from 0 to 255 such as "1 2 0x10"'),
        ])
        self.assert_refused([
            (("info", "Dio\r"), "no device Dio\\r"),
            (("action", "Dio", "Write\rChannel"), "Dio has no action Write\\rChannel"),
            (("state", "Dio", "DET\x1b"), "Dio has no event DET\\x1b"),
            (("--port=5\r", "devices"), "bad port 5\\r"),
        ], code=2)

    def test_bad_command_lines_name_what_was_not_read(self):
        # Exit 2, the line, then the usage; nothing is sent.
        usage = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--help"], capture_output=True,
                               text=True, timeout=60, stdin=subprocess.DEVNULL).stdout
        self.assertTrue(usage.startswith("usage: vecu-tool "), usage)
        cases = [
            (("-p", "1234", "devices"), "unknown option -p"),
            (("--verbose", "devices"), "unknown option --verbose"),
            (("set", "Dio", "WriteChannel"), "unknown command set"),
            (("se\rt",), "unknown command se\\rt"),
            (("--verb\x1bose", "devices"), "unknown option --verb\\x1bose"),
            (("devices", "Dio\r"), "unexpected Dio\\r (devices)"),
            ((), "no command given"),
            (("info",), "no DEVICE given (info DEVICE)"),
            (("state", "Dio"), "no EVENT given (state DEVICE EVENT [VALUE...])"),
            (("devices", "Dio"), "unexpected Dio (devices)"),
            (("events", "Dio", "DET"), "unexpected DET (events DEVICE)"),
            (("--host",), "--host needs a value"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = tool(self.ecu.port, *args)
                self.assertEqual((r.returncode, r.stderr, r.stdout),
                                 (2, "vecu-tool: bad command line: " + message + "\n" + usage, ""))
        r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port"], capture_output=True, text=True,
                           timeout=60, stdin=subprocess.DEVNULL)
        self.assertEqual((r.returncode, r.stderr, r.stdout),
                         (2, "vecu-tool: bad command line: --port needs a value\n" + usage, ""))

    def test_port_range_ends(self):
        # 1 and 65535 are ports (nothing serves them in a network of the
        # tool's own: it tries them and says so); 0 and 65536 are not.
        for port in (1, 65535):
            with self.subTest(port=port):
                r = tool(port, "devices", alone=True)
                self.assertEqual((r.returncode, r.stderr, r.stdout),
                                 (2, "vecu-tool: no tool server answers on localhost port %d\n" % port, ""))
        for port in (0, 65536):
            with self.subTest(port=port):
                r = tool(port, "devices")
                self.assertEqual((r.returncode, r.stderr, r.stdout), (2, "vecu-tool: bad port %d\n" % port, ""))

    def test_ids_and_port_are_read_strictly(self):
        # atoi would read 4294967298 as 2 and 2^32 + port as the port.
        port = self.ecu.port
        cases = [
            (("info", "4294967296"), "no device 4294967296"),
            (("action", "SystemClock", "4294967298"), "SystemClock has no action 4294967298"),
            (("state", "SystemClock", "4294967297"), "SystemClock has no event 4294967297"),
            (("action", "ICU_Core0", "0x3"), "ICU_Core0 has no action 0x3"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = tool(port, *args)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (2, "vecu-tool: " + message + "\n", ""))
        for bad in (str(2 ** 32 + port), str(2 ** 64 + port), "0", "65536", "%dx" % port):
            with self.subTest(port=bad):
                r = subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port=" + bad, "devices"],
                                   capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (2, "vecu-tool: bad port %s\n" % bad, ""))

    def test_system_clock_direct_tick(self):
        self.assertIn("SystemClock", self.ecu.link.devices())

        def settle():
            deadline = time.monotonic() + 10
            while self.ok("state", "SystemClock", "Remaining") != ["0"]:
                self.assertLess(time.monotonic(), deadline, "directed ticks not delivered")
                time.sleep(0.02)

        self.ok("action", "SystemClock", "DirectTick", 0)  # stop the automatic ticks
        settle()
        self.assertEqual(self.ok("state", "SystemClock", "Mode"), ["Directed"])
        before = int(self.ok("state", "SystemClock", "Ticks")[0])
        self.ok("action", "SystemClock", "DirectTick", 5)
        settle()
        self.assertEqual(int(self.ok("state", "SystemClock", "Ticks")[0]), before + 5)

    def test_no_server(self):
        with closed_port() as s:
            port = s.getsockname()[1]
            r = tool(port, "devices")
        self.assertEqual(r.returncode, 2)
        # Only the tool's own line: it does not ask the client library to
        # start a server.
        self.assertEqual(r.stderr, "vecu-tool: no tool server answers on localhost port %d\n" % port)


if __name__ == "__main__":
    unittest.main()
