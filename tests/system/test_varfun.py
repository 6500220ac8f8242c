"""Variable and function access in the running process, over the tool server.

"VECU_VarControl" writes a variable from its name, a line feed and the value
text, and reads one by its name (array operations put a 16-bit element count
first); "VECU_FunControl" calls a registered function from its name, a line
feed and the comma-separated arguments. Results: 0 done, 2 refused (also a
write that is not made), 3 payload too short.
"""

import os
import struct
import subprocess
import unittest

import vecu
from vecu import DirectedClock, start_vecu

SET_VARIABLE, SET_ARRAY = 1, 2
GET_VARIABLE, GET_ARRAY = 1, 2
CALL_FUNCTION = 1


def text(s):
    return s.encode("latin-1") + b"\0"


def counted(count, s):
    return struct.pack("<H", count) + text(s)


# Writes the registry makes, as (action, Length or None, name, value, the
# variable's text afterwards) ...
ACCEPTED = [
    ("SetVariable", None, "TC_UInt8", "9", "09"),
    ("SetVariable", None, "TC_UInt8", "300", "44"),
    ("SetVariable", None, "TC_UInt8", "12abc", "12"),     # the number in front
    ("SetVariable", None, "TC_UInt16", "0010", "0008"),   # a leading 0 is octal
    ("SetVariable", None, "TC_UInt16", "0x10", "0016"),
    ("SetVariable", None, "TC_UInt16", "-1", "65535"),
    ("SetVariable", None, "TC_Float", "1.5", "1.500000"),
    ("SetArray", 4, "TC_ByteArray", "9 8 7 6", "09 08 07 06 05 "),
    ("SetArray", 2, "TC_ByteArray", "9 8 7 6", "09 08 03 04 05 "),
]
# ... and those it refuses, as (action, Length or None, name, value): the
# answer is 2 and no variable changes.
REFUSED = [
    ("SetVariable", None, "TC_Uint8", "9"),              # no such variable
    ("SetVariable", None, "TC_UInt8", "abc"),            # no number
    ("SetVariable", None, "TC_UInt8", ""),
    ("SetVariable", None, "TC_Float", "pi"),
    ("SetVariable", None, "TC_ByteArray", "1"),          # an array
    ("SetArray", 1, "TC_Int32", "1"),                    # a scalar
    ("SetArray", 0, "TC_ByteArray", "1"),
    ("SetArray", 101, "TC_ByteArray", " ".join(["1"] * 101)),  # beyond the array
    ("SetArray", 3, "TC_ByteArray", "1 2"),              # too few elements
    ("SetArray", 3, "TC_ByteArray", "1 x 3"),
    ("SetArray", 1, "NoSuchArray", "1"),
]
# What each write starts from.
START = [("SetVariable", None, name, "77") for name in ("TC_UInt8", "TC_UInt16", "TC_Int32", "TC_Float")] + [
    ("SetArray", 5, "TC_ByteArray", "1 2 3 4 5")]
PROBES = ["TC_Bool", "TC_UInt8", "TC_UInt16", "TC_UInt32", "TC_Int8", "TC_Int16", "TC_Int32", "TC_Float",
          "TC_Double"]


def vecu_tool(port, *args):
    return subprocess.run([os.path.join(vecu.bin_dir(), "vecu-tool"), "--port", str(port)] + [str(a) for a in args],
                          capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)


class VarFunTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.link = cls.ecu.link
        cls.var = cls.link.device_id("VECU_VarControl")
        cls.fun = cls.link.device_id("VECU_FunControl")
        cls.clock = DirectedClock(cls.link)
        # Before any test writes them.
        cls.initial = {name: cls.link.read_state(cls.var, GET_VARIABLE, text(name)) for name in PROBES}
        cls.initial["TC_ByteArray"] = cls.link.read_state(cls.var, GET_ARRAY, counted(12, "TC_ByteArray"))

    def set(self, name, value):
        return self.link.send_action(self.var, SET_VARIABLE, text(f"{name}\n{value}"))

    def get(self, name):
        err, data = self.link.read_state(self.var, GET_VARIABLE, text(name))
        self.assertEqual(0, err, name)
        return data.decode("latin-1")

    def get_array(self, name, count):
        return self.link.read_state(self.var, GET_ARRAY, counted(count, name))

    def call(self, name, params):
        return self.link.read_state(self.fun, CALL_FUNCTION, text(f"{name}\n{params}"))

    def test_probes_start_as_defined(self):
        """Each probe's value at start: zero, the array 1 to 10 and zeros."""
        expected = {"TC_Bool": "00", "TC_UInt8": "00", "TC_UInt16": "0000", "TC_UInt32": "00000000",
                    "TC_Int8": "00", "TC_Int16": "0000", "TC_Int32": "00000000", "TC_Float": "0.000000",
                    "TC_Double": "0.000000"}
        got = {name: (err, data.decode("latin-1")) for name, (err, data) in self.initial.items()
               if name != "TC_ByteArray"}
        self.assertEqual({name: (0, value) for name, value in expected.items()}, got)
        self.assertEqual((0, b"01 02 03 04 05 06 07 08 09 10 00 00 \0"), self.initial["TC_ByteArray"])

    def test_texts_written_and_read(self):
        # (variable, text written, text read back)
        table = [
            ("TC_UInt16", "10", "0010"),
            ("TC_UInt16", "0010", "0008"),    # a leading 0 is octal
            ("TC_UInt16", "0x10", "0016"),
            ("TC_UInt16", "08", "0000"),
            ("TC_UInt16", "-1", "65535"),
            ("TC_UInt8", "300", "44"),        # out of range: the low-order byte
            ("TC_UInt32", "7", "00000007"),
            ("TC_Int8", "-5", "-05"),
            ("TC_Int32", "-5", "-00000005"),
            ("TC_Bool", "2", "01"),
            ("TC_Bool", "256", "00"),
            ("TC_Float", "1.5", "1.500000"),
            ("TC_Double", "1234567890.5", "1234567890.500000"),  # longer than 16 bytes
        ]
        for name, written, read in table:
            with self.subTest(name=name, written=written):
                self.assertEqual(0, self.set(name, written))
                self.assertEqual(read, self.get(name))

    def write(self, action, length, name, value):
        """The action's answer, through the device."""
        if action == "SetVariable":
            return self.set(name, value)
        return self.link.send_action(self.var, SET_ARRAY, counted(length, f"{name}\n{value}"))

    def read_back(self, name):
        if name == "TC_ByteArray":
            err, data = self.get_array(name, 5)
            self.assertEqual(0, err)
            return data.rstrip(b"\0").decode("latin-1")
        return self.get(name)

    def probes(self):
        """Every probe variable's text: what a refused write must leave alone."""
        return [self.get(name) for name in PROBES] + [self.get_array("TC_ByteArray", 100)]

    def start_values(self):
        for case in START:
            self.assertEqual(0, self.write(*case))
        return self.probes()

    def test_writes_answer_whether_they_were_made(self):
        for action, length, name, value, read in ACCEPTED:
            with self.subTest(action=action, name=name, value=value):
                self.start_values()
                self.assertEqual(0, self.write(action, length, name, value))
                self.assertEqual(read, self.read_back(name))
        for action, length, name, value in REFUSED:
            with self.subTest(action=action, length=length, name=name, value=value):
                before = self.start_values()
                self.assertEqual(2, self.write(action, length, name, value))
                self.assertEqual(before, self.probes())

    def test_writes_through_vecu_tool(self):
        """vecu-tool exits 0 without a word for a write made, and 1 with one
        line naming the action for a write refused."""
        port = self.ecu.port
        for action, length, name, value, read in ACCEPTED:
            args = [a for a in (length, name, value) if a is not None]
            with self.subTest(action=action, args=args):
                self.start_values()
                r = vecu_tool(port, "action", "VECU_VarControl", action, *args)
                self.assertEqual((0, "", ""), (r.returncode, r.stdout, r.stderr))
                if length is None:
                    r = vecu_tool(port, "state", "VECU_VarControl", "GetVariable", name)
                else:
                    r = vecu_tool(port, "state", "VECU_VarControl", "GetArray", 5, name)
                self.assertEqual((0, read + "\n", ""), (r.returncode, r.stdout, r.stderr))
        for action, length, name, value in REFUSED:
            args = [a for a in (length, name, value) if a is not None]
            with self.subTest(action=action, args=args):
                before = self.start_values()
                r = vecu_tool(port, "action", "VECU_VarControl", action, *args)
                self.assertEqual((1, ""), (r.returncode, r.stdout), r.stderr)
                # One line that names the action (its wording is the tool's).
                self.assertRegex(r.stderr, rf"\Avecu-tool: [^\n]*\b{action}\b[^\n]*\n\Z")
                self.assertEqual(before, self.probes())

    def test_arrays_and_their_lengths(self):
        self.assertEqual((0, b"01 02 03 \0"), self.get_array("TC_ByteArray", 3))
        self.assertEqual(0, self.link.send_action(self.var, SET_ARRAY, counted(4, "TC_ByteArray\n9 8 7 6")))
        err, data = self.get_array("TC_ByteArray", 100)
        self.assertEqual(0, err)
        self.assertEqual(301, len(data))
        self.assertTrue(data.startswith(b"09 08 07 06 05 06 07 08 09 10 00 "))
        # A missing element refuses the whole text.
        self.assertEqual(2, self.link.send_action(self.var, SET_ARRAY, counted(3, "TC_ByteArray\n1 2")))
        self.assertEqual((0, b"09 08 07 \0"), self.get_array("TC_ByteArray", 3))
        self.assertEqual(0, self.link.send_action(self.var, SET_ARRAY, counted(4, "TC_ByteArray\n1 2 3 4")))

    def test_refusals(self):
        # Reads the registry refuses answer 2.
        for event, request in ((GET_VARIABLE, text("NoSuchVariable")),
                               (GET_VARIABLE, text("TC_ByteArray")),
                               (GET_ARRAY, counted(1, "TC_Int32")),
                               (GET_ARRAY, counted(101, "TC_ByteArray")),
                               (GET_ARRAY, counted(0, "TC_ByteArray"))):
            with self.subTest(event=event, request=request):
                self.assertEqual(2, self.link.read_state(self.var, event, request)[0])
        # Payloads of 4 bytes or fewer are too short for any name this ECU
        # registers: the registry refuses them.
        self.assertEqual(2, self.link.send_action(self.var, SET_VARIABLE, b"x\n1\0"))
        self.assertEqual(2, self.link.send_action(self.var, SET_ARRAY, b""))
        self.assertTrue(self.ecu.running())

    def test_function_calls(self):
        table = [
            ("FUN_LLL", "2,3", 0, b"00000005\0"),
            ("FUN_LLL", "2, 3", 0, b"00000005\0"),
            ("FUN_LLL", "1,2,", 0, b"00000003\0"),
            ("FUN_LL", "-1", 0, b"00000000\0"),
            ("FUN_LL", "0x10", 0, b"00000017\0"),
            ("FUN_LL", "", 2, None),
            ("FUN_LL", "1,2", 2, None),
            ("FUN_LLL", "1,,2", 2, None),
            ("FUN_LL", "one", 2, None),                     # does not convert
            ("VECU_FunAccess::DummyFunc", "", 2, None),     # no address
            ("NoSuchFunction", "1", 2, None),
        ]
        for name, params, err, answer in table:
            with self.subTest(name=name, params=params):
                got_err, data = self.call(name, params)
                self.assertEqual(err, got_err)
                if answer is not None:
                    self.assertEqual(answer, data)
        self.assertTrue(self.ecu.running())

    def test_activity_counters_follow_directed_ticks(self):
        tick = self.clock.ticks
        tick(1)  # leaves automatic mode
        before = {p: int(self.get(f"kvo_OsCounters_Cnt_{p}ms_u32")) for p in (2, 5, 10, 20, 25, 100, 1000)}
        tick(100)
        for period, count in before.items():
            after = int(self.get(f"kvo_OsCounters_Cnt_{period}ms_u32"))
            self.assertEqual(100 // period, (after - count) % 2**32, period)

    def test_descriptions(self):
        self.assertEqual("SetVariable=%s VarName{},%s Value{}\nSetArray=%u:16 Length{},%s VarName{},%s Value{}",
                         self.link.actions("VECU_VarControl"))
        self.assertEqual("CallFunction=%s ReturnValue{}(%s FunName{},%s Parameters{})",
                         self.link.events("VECU_FunControl"))
        self.assertIn("Version=0.0.1", self.link.info("VECU_FunControl"))


if __name__ == "__main__":
    unittest.main()
