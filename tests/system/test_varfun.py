"""Variable and function access in the running process, over the tool server.

"VECU_VarControl" writes a variable from its name, a line feed and the value
text, and reads one by its name (array operations put a 16-bit element count
first); "VECU_FunControl" calls a registered function from its name, a line
feed and the comma-separated arguments. Results: 0 done, 2 refused, 3 payload
too short.
"""

import struct
import unittest

from vecu import DirectedClock, start_vecu

SET_VARIABLE, SET_ARRAY = 1, 2
GET_VARIABLE, GET_ARRAY = 1, 2
CALL_FUNCTION = 1


def text(s):
    return s.encode("latin-1") + b"\0"


def counted(count, s):
    return struct.pack("<H", count) + text(s)


class VarFunTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = start_vecu(cls)
        cls.link = cls.ecu.link
        cls.var = cls.link.device_id("VECU_VarControl")
        cls.fun = cls.link.device_id("VECU_FunControl")
        cls.clock = DirectedClock(cls.link)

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
        # A text that does not convert writes nothing, and the action still answers 0.
        self.assertEqual(0, self.set("TC_Int16", "-300"))
        for bad in ("", "abc", " - "):
            self.assertEqual(0, self.set("TC_Int16", bad))
            self.assertEqual("-0300", self.get("TC_Int16"))

    def test_arrays_and_their_lengths(self):
        self.assertEqual((0, b"01 02 03 \0"), self.get_array("TC_ByteArray", 3))
        self.assertEqual(0, self.link.send_action(self.var, SET_ARRAY, counted(4, "TC_ByteArray\n9 8 7 6")))
        err, data = self.get_array("TC_ByteArray", 100)
        self.assertEqual(0, err)
        self.assertEqual(301, len(data))
        self.assertTrue(data.startswith(b"09 08 07 06 05 06 07 08 09 10 00 "))
        # A missing element refuses the whole text.
        self.assertEqual(0, self.link.send_action(self.var, SET_ARRAY, counted(3, "TC_ByteArray\n1 2")))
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
        # Writes the registry refuses still answer 0; payloads of 4 bytes or
        # fewer answer 3.
        self.assertEqual(0, self.set("NoSuchVariable", "1"))
        self.assertEqual(3, self.link.send_action(self.var, SET_VARIABLE, b"x\n1\0"))
        self.assertEqual(3, self.link.send_action(self.var, SET_ARRAY, b""))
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
