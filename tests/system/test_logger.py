"""The system logger over the tool server: its actions, the events it raises
and polls, and where its texts go."""

import os
import struct
import unittest

from vecu import EventReceiver, start_vecu

PRINT, OUTPUT_FILE, DUPLICATE = 1, 2, 3
READ, LINES, PARENT = 1, 2, 3


class LoggerTest(unittest.TestCase):

    def setUp(self):
        # Directed: no 10 ms pass (whose co-simulation test logs a line) runs
        # between the prints of a test.
        self.ecu = start_vecu(self, directed=True)
        self.link = self.ecu.link
        self.logger = self.link.device_id("SystemLogger")

    def print(self, text):
        self.assertEqual(0, self.link.send_action(self.logger, PRINT, text.encode() + b"\0"))

    def lines(self):
        err, data = self.link.read_state(self.logger, LINES)
        self.assertEqual(0, err)
        return struct.unpack("<I", data)[0]

    def path(self, name):
        return os.path.join(self.ecu.workdir, name)

    def read_file(self, name):
        with open(self.path(name), encoding="latin-1") as f:
            return f.read()

    def test_print_raises_read_and_lines_and_polls_give_the_last_text(self):
        with EventReceiver() as receiver:
            self.assertEqual(0, self.link.subscribe(receiver.port, self.logger))
            before = self.lines()
            self.print("abc")
            long_text = "0123456789abcdefghij"
            self.print(long_text)
            events = [receiver.read() for _ in range(4)]
        self.assertEqual([(READ, b"abc\0"), (LINES, struct.pack("<I", before + 1)),
                          (READ, long_text.encode() + b"\0"), (LINES, struct.pack("<I", before + 2))],
                         [(e.id, e.data) for e in events])
        self.assertEqual((0, long_text.encode()), self.link.read_state(self.logger, READ))
        self.assertEqual((0, b"\0\0\0\0"), self.link.read_state(self.logger, PARENT))
        self.assertEqual(2, self.link.read_state(self.logger, 4)[0])
        self.assertEqual(2, self.link.send_action(self.logger, 4, b"x\0"))

    def test_output_file_and_duplicate_choose_where_texts_go(self):
        self.print("console;")
        self.assertEqual(0, self.link.send_action(self.logger, OUTPUT_FILE, b"stderr\0"))
        self.print("error stream;")
        self.assertEqual(0, self.link.send_action(self.logger, OUTPUT_FILE, self.path("out.txt").encode() + b"\0"))
        self.assertEqual(0, self.link.send_action(self.logger, DUPLICATE, self.path("dup.txt").encode() + b"\0"))
        self.print("both;")
        missing = self.path("no-such-dir/out.txt").encode() + b"\0"
        self.assertEqual(3, self.link.send_action(self.logger, OUTPUT_FILE, missing))
        self.print("duplicate only;")
        self.assertEqual(0, self.link.send_action(self.logger, DUPLICATE, b"stdout\0"))
        self.print("standard output;")
        # A name longer than the logger's name buffer is refused.
        too_long = self.path("n" * 300).encode() + b"\0"
        self.assertEqual(3, self.link.send_action(self.logger, DUPLICATE, too_long))
        self.print("still standard output;")

        self.assertEqual("both;", self.read_file("out.txt"))
        self.assertEqual("both;duplicate only;", self.read_file("dup.txt"))
        self.assertIn("error stream;", self.ecu.stderr())
        self.assertNotIn("error stream;", self.ecu.stdout())
        stdout = self.ecu.stdout()
        self.assertIn("console;", stdout)
        self.assertIn("standard output;still standard output;", stdout)
        self.assertNotIn("both;", stdout)


if __name__ == "__main__":
    unittest.main()
