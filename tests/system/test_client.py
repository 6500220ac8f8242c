"""The command-line client, vecu-tool, against the running process."""

import os
import re
import socket
import struct
import subprocess
import threading
import time
import unittest

import vecu
from vecu import ICU_CORE0, ICU_PENDING, start_vecu

# Vector 32 has no use in the ECU and is never enabled: a raise stays pending.
IDLE_VECTOR = 32
# The on-board test device's request buffer: set by action 1, read by event 1.
OBT_SET_BUFFER = 1
OBT_GET_BUFFER = 1
# ECU message types: an action, a state request.
ACTION_MESSAGE = 1000
STATE_MESSAGE = 1001


def tool_command(port, *args):
    """The command line of vecu-tool on `port`; an argument given as bytes
    goes to it as those bytes."""
    return [os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(port)] + [
        a if isinstance(a, bytes) else str(a) for a in args]


def tool(port, *args, timeout=60, alone=False):
    """vecu-tool on `port`; `alone`: in a network namespace of its own, where
    no port is served whatever else runs on the host. Its output is read as
    UTF-8, a byte that is not shown as a surrogate."""
    cmd = ["unshare", "--net", "--map-root-user"] if alone else []
    cmd += tool_command(port, *args)
    return subprocess.run(cmd, capture_output=True, encoding="utf-8", errors="surrogateescape", timeout=timeout,
                          stdin=subprocess.DEVNULL)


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

    def test_a_refusal_shows_the_reason_it_recorded(self):
        # A device with a "DET" event records there why it refused; a child
        # device's refusals are recorded by its parent ("_Parent"). The line
        # shows the record only when this refusal changed it: an earlier,
        # unrelated record is not this refusal's reason.
        refused = "answered 3 (refused by the device)"
        # Each refusal below differs from the one before it, whatever the
        # record held when the test began.
        tool(self.ecu.port, "action", "Dio", "WriteChannel", 999, "STD_HIGH")
        tool(self.ecu.port, "action", "GptChannelConfiguration_0", "Notification", "Enable")  # before Gpt_Init
        self.assert_refused([
            (("state", "Dio", "ChannelValue", 999),
             "state Dio.ChannelValue " + refused +
             "; Dio recorded why: Instance 0, API Dio_ReadChannel, Error DIO_E_PARAM_INVALID_CHANNEL_ID"),
            (("action", "Dio", "WriteChannel", 999, "STD_HIGH"),
             "action Dio.WriteChannel " + refused +
             "; Dio recorded why: Instance 0, API Dio_WriteChannel, Error DIO_E_PARAM_INVALID_CHANNEL_ID"),
            (("action", "GptChannelConfiguration_0", "Start", 5),
             "action GptChannelConfiguration_0.Start " + refused +
             "; Gpt recorded why: Instance 0, API StartTimer, Error GPT_E_UNINIT"),
            # The interrupt controller records nothing.
            (("action", "ICU_Core0", "Raise", 34), "action ICU_Core0.Raise " + refused),
        ])
        self.assertEqual(self.ok("state", "Dio", "DET"), ["0", "Dio_WriteChannel", "DIO_E_PARAM_INVALID_CHANNEL_ID"])
        # Refusals that record nothing, by devices whose record holds an
        # earlier request's reason (Port's from start-up) or nothing at all
        # (Spi's): no reason is shown, and the records stay as they were.
        port_det, spi_det = self.ok("state", "Port", "DET"), self.ok("state", "Spi", "DET")
        self.assert_refused([
            (("state", "Port", "Status", 90), "state Port.Status " + refused),
            (("state", "Spi", "JobResult", 999), "state Spi.JobResult " + refused),
        ])
        self.assertEqual((self.ok("state", "Port", "DET"), self.ok("state", "Spi", "DET")), (port_det, spi_det))

    def test_an_answer_2_names_the_causes_the_access_devices_have(self):
        # The tool found the event in the device's listing: a 2 is the
        # device refusing what the request holds, not an unknown event. The
        # access devices do not say why; the line names every cause the
        # request may have, so that a variable or function that exists with
        # that kind is not blamed for a value or count it was given.
        set_variable = "no such variable, an array, or a value without a number"
        get_variable = "no such variable, or an array"
        set_array = ("no such variable, a variable that is not an array, a count of 0 or beyond the array, "
                     "fewer elements than the count, or an empty element or one without a number")
        get_array = "no such variable, a variable that is not an array, or a count of 0 or beyond the array"
        call = "no such function, a number of arguments other than it takes, or an argument without a number"
        # Each request, the causes the line names, and the one that applies.
        cases = [
            ("state", "VECU_VarControl", "GetVariable", ("nosuch",), get_variable, "no such variable"),
            ("state", "VECU_VarControl", "GetVariable", ("TC_ByteArray",), get_variable, "an array"),
            ("action", "VECU_VarControl", "SetVariable", ("TC_UInt8", "abc"), set_variable, "a value without a number"),
            ("action", "VECU_VarControl", "SetVariable", ("TC_UInt8", ""), set_variable, "a value without a number"),
            ("action", "VECU_VarControl", "SetArray", (101, "TC_ByteArray", "1"), set_array, "beyond the array"),
            ("action", "VECU_VarControl", "SetArray", (4, "TC_ByteArray", "1 2 3"), set_array, "fewer elements"),
            ("action", "VECU_VarControl", "SetArray", (2, "TC_ByteArray", "1  2"), set_array, "an empty element"),
            ("state", "VECU_VarControl", "GetArray", (4, "nosuch"), get_array, "no such variable"),
            ("state", "VECU_VarControl", "GetArray", (4, "TC_UInt8"), get_array, "not an array"),
            ("state", "VECU_VarControl", "GetArray", (101, "TC_ByteArray"), get_array, "beyond the array"),
            ("state", "VECU_FunControl", "CallFunction", ("nosuch", ""), call, "no such function"),
            ("state", "VECU_FunControl", "CallFunction", ("FUN_LLL", "1,2,3"), call, "a number of arguments"),
            ("state", "VECU_FunControl", "CallFunction", ("FUN_LL", "abc"), call, "an argument without a number"),
        ]
        for *_, causes, cause in cases:
            self.assertIn(cause, causes)
        self.assert_refused([
            ((command, device, request) + values, "%s %s.%s answered 2 (the device refused the request's values for "
             "a cause it does not name: %s)" % (command, device, request, causes))
            for command, device, request, values, causes, _ in cases])

    def test_a_request_too_long_for_one_message_is_not_sent(self):
        # A request carries at most 60000 bytes of data: a longer one is
        # refused before it is sent, naming the value that takes the most.
        link = self.ecu.link
        obt = link.device_id("kvo_CObt_Device_0")
        fill = bytes([0x5A] * 23)
        self.assertEqual(link.send_action(obt, OBT_SET_BUFFER, fill), 0)
        limit = "and a request carries at most 60000"
        answer_2 = ("answered 2 (the device refused the request's values for a cause it does not name: "
                    "no such variable, or an array)")
        cases = [
            ("60001 items", ("action", "kvo_CObt_Device_0", "Set_kvoCObt_RxTxBuffer", " ".join(["7"] * 60001)),
             'parameter BufferValue: "7 7 7 7 7 7 7 7 7 7 ..." (60001 items) is too long: '
             "the request would carry 60001 bytes, " + limit),
            ("60010 characters", ("state", "VECU_VarControl", "GetVariable", "x" * 60010),
             'parameter Name: "%s..." (60010 characters) is too long: the request would carry 60011 bytes, %s'
             % ("x" * 20, limit)),
            # Characters, not bytes, are counted and quoted.
            ("60030 bytes of UTF-8", ("state", "VECU_VarControl", "GetVariable", "\x9b€" * 10 + "x" * 59980),
             'parameter Name: "%s..." (60000 characters) is too long: the request would carry 60031 bytes, %s'
             % ("\\x9b€" * 10, limit)),
            # A byte that is not part of UTF-8 is one character, shown as \xNN.
            ("60010 bytes 0x9b", ("state", "VECU_VarControl", "GetVariable", b"\x9b" * 60010),
             'parameter Name: "%s..." (60010 characters) is too long: the request would carry 60011 bytes, %s'
             % ("\\x9b" * 20, limit)),
            # Neither value is too long on its own: the longer one is named.
            ("two values", ("action", "VECU_VarControl", "SetVariable", "v" * 30000, "w" * 30001),
             'parameter Value: "%s..." (30001 characters) is too long: the request would carry 60004 bytes, %s'
             % ("w" * 20, limit)),
            # 60000 bytes go in one request: the device answers.
            ("60000 bytes", ("state", "VECU_VarControl", "GetVariable", "x" * 59999),
             "state VECU_VarControl.GetVariable " + answer_2),
        ]
        for label, args, message in cases:
            with self.subTest(case=label):
                r = tool(self.ecu.port, *args)
                self.assertEqual((r.returncode, r.stderr, r.stdout), (1, "vecu-tool: " + message + "\n", ""))
        self.assertEqual(link.read_state(obt, OBT_GET_BUFFER), (0, fill))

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
        # sends the terminal no control: \r, \t and \xNN as \n is; the C1
        # controls (U+0080 to U+009F, such as CSI, U+009B) and bytes that are
        # not UTF-8 (such as a lone 0x9b, the 8-bit CSI) as \xNN too, while
        # UTF-8 text stays as it is.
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
            (("info", b"Dio\x9b2J"), "no device Dio\\x9b2J"),
            (("info", "Dio\x9b2J"), "no device Dio\\x9b2J"),  # U+009B in UTF-8: c2 9b
            (("info", "Dio\x80\x85\x9f"), "no device Dio\\x80\\x85\\x9f"),
            (("info", "Dio€ \xa0ü😀"), "no device Dio€ \xa0ü😀"),
            # A byte never in UTF-8, a cut sequence, an overlong "/", a
            # surrogate, beyond U+10FFFF.
            (("info", b"D\xff\xe2\x82 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80"),
             "no device D\\xff\\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"),
            (("action", "Dio", b"Write\x9bChannel"), "Dio has no action Write\\x9bChannel"),
        ], code=2)
        self.assert_refused([
            (("action", "SystemClock", "DirectTick", b"5\x9b"),
             'parameter Ticks: "5\\x9b" is not a number; ' + takes_ticks),
            (("action", "SystemClock", "Strategy", "Real\x85Time"),
             'parameter Prefer: "Real\\x85Time" refused (bad value); it takes one of RealTime, FixedInterval'),
        ])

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
            deadline = time.monotonic() + vecu.HANG_GUARD_S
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


class FakeEcu:
    """A tool server and ECU of the test's own, on a port of 127.0.0.1: it
    answers the tool's connection test and device 0's listings of one device
    with one action and one event, and then treats the first request to that
    device as `on_request` says: "hold" sends no reply (the link's wait runs
    out), "close" closes the connection."""

    DEVICES = b"VirtualMachine\nDio"
    ACTIONS = b"WriteChannel=%u ChannelId{The channel},STD_LOW|STD_HIGH Value{The level}"
    EVENTS = b"ChannelValue=STD_LOW|STD_HIGH Value{The level}(%u ChannelId{The channel})"

    def __init__(self, on_request):
        self.on_request = on_request
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.requests = []  # (type, device, id, data) sent to the device
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    @staticmethod
    def read(conn, n):
        data = b""
        while len(data) < n:
            chunk = conn.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def serve(self):
        with self.listener:
            self.listener.settimeout(60)  # only stops a test whose tool never comes from hanging
            # The connection test: an 8-byte server header (type, magic, error, length).
            with self.listener.accept()[0] as probe:
                probe.settimeout(60)
                kind, magic, _, length = struct.unpack("<HHHH", self.read(probe, 8))
                self.read(probe, length)
                probe.sendall(struct.pack("<HHHH", kind, magic, 0, 0))
            # The ECU link: 16-byte headers (type, magic, device, id, error, length, time).
            conn = self.listener.accept()[0]
            conn.settimeout(60)
            with conn:
                while (header := self.read(conn, 16)) is not None:
                    kind, magic, dev, id_, _, length, _ = struct.unpack("<HHHHHHI", header)
                    data = self.read(conn, length)
                    if dev != 0:
                        self.requests.append((kind, dev, id_, data))
                        if self.on_request == "close":
                            return
                        continue  # "hold": read on until the tool goes
                    reply = {1: self.DEVICES, 2: self.ACTIONS, 3: self.EVENTS}.get(id_, b"")
                    conn.sendall(struct.pack("<HHHHHHI", kind, magic, dev, id_, 0, len(reply), 0) + reply)


class ToolLinkFailureTest(unittest.TestCase):
    def test_a_request_without_values_that_fails_on_the_link_says_so(self):
        # A request without the values it takes is reported as missing its
        # first value when the device does not carry it out; when the link
        # failed (4 not connected, 6 no reply) no device answered, and the
        # line says what the link answered. Both tools run at once, as the
        # one waits out the link's time-out for the reply.
        cases = [
            ("hold", ("state", "Dio", "ChannelValue"), "state Dio.ChannelValue answered 6 (no reply)",
             (STATE_MESSAGE, 1, 1, b"")),
            ("close", ("action", "Dio", "WriteChannel"), "action Dio.WriteChannel answered 4 (not connected)",
             (ACTION_MESSAGE, 1, 1, b"")),
        ]
        runs = []
        for on_request, args, _, _ in cases:
            ecu = FakeEcu(on_request)
            runs.append((ecu, subprocess.Popen(tool_command(ecu.port, *args), stdin=subprocess.DEVNULL,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)))
        for (on_request, args, message, request), (ecu, proc) in zip(cases, runs):
            with self.subTest(args=args):
                out, err = proc.communicate(timeout=120)
                ecu.thread.join(60)
                self.assertEqual((proc.returncode, err, out), (1, "vecu-tool: " + message + "\n", ""))
                self.assertEqual(ecu.requests, [request])


if __name__ == "__main__":
    unittest.main()
