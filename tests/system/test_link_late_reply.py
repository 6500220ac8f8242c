"""A request whose reply comes after the link's time-out: the request raises,
the late reply is dropped when it comes, and every later request is
answered with its own reply, never with an earlier request's of the same
kind. Against a fake server that answers late (the replies are written by
the test, so the order is fixed), and against the real process stopped with
SIGSTOP while a request waits."""

import os
import signal
import socket
import struct
import unittest

from vecu import (ECU_HEADER, ECU_MAGIC, RTVECU_ECHO, RTVECU_READ_STATE, SERVER_HEADER, SERVER_MAGIC,
                  DirectedClock, EcuLink, LinkError, start_vecu)

DEV, ID = 5, 7
SHORT = 0.05  # s: the time-out of a request the fake server does not answer in time
LONG = 60.0   # s: only stops a request whose reply is already sent from hanging


def state_reply(data, dev=DEV):
    return ECU_HEADER.pack(RTVECU_READ_STATE, ECU_MAGIC, dev, ID, 0, len(data), 0) + data


def echo_reply(data):
    return SERVER_HEADER.pack(RTVECU_ECHO, SERVER_MAGIC, 0, len(data)) + data


class FakeServerTest(unittest.TestCase):
    def setUp(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(self.listener.close)
        self.connect()

    def connect(self):
        """A new link, and the fake server's end of it."""
        self.link = EcuLink(self.listener.getsockname()[1], timeout=LONG)
        self.addCleanup(self.link.close)
        self.server, _ = self.listener.accept()
        self.addCleanup(self.server.close)

    def late(self, call):
        """`call` on the link times out: the fake server has not answered it."""
        self.link.timeout = SHORT
        with self.assertRaises(LinkError):
            call()
        self.link.timeout = LONG

    def test_late_replies_are_dropped_and_each_request_gets_its_own(self):
        def read(data):
            return lambda: self.link.read_state(DEV, ID, data)

        def echo(data):
            return lambda: self.link.echo(data)

        # Requests that time out, with the reply each gets late; the bytes of
        # the first late reply that come before its time-out (in the header,
        # in the data); then a request answered in time.
        cases = {
            "one late reply": ([(read(b"1"), state_reply(b"old"))], 0),
            "a late reply cut before the time-out": ([(read(b"1"), state_reply(b"old"))], 5),
            "cut in its data": ([(read(b"1"), state_reply(b"old"))], ECU_HEADER.size + 1),
            "two late replies": ([(read(b"1"), state_reply(b"old")), (read(b"2"), state_reply(b"older"))], 0),
            "a late server reply": ([(echo(b"ping"), echo_reply(b"ping"))], 3),
        }
        for name, (timed_out, cut) in cases.items():
            with self.subTest(name):
                self.connect()
                first = timed_out[0][1]
                self.server.sendall(first[:cut])
                for call, _ in timed_out:
                    self.late(call)
                self.server.sendall(first[cut:] + b"".join(r for _, r in timed_out[1:]) + state_reply(b"new"))
                self.assertEqual(read(b"3")(), (0, b"new"))
                # The stream is in step: the next reply is the next request's.
                self.server.sendall(state_reply(b"next"))
                self.assertEqual(read(b"4")(), (0, b"next"))

    def test_a_reply_of_another_kind_breaks_the_link_for_good(self):
        self.server.sendall(state_reply(b"x", dev=DEV + 1))
        with self.assertRaisesRegex(LinkError, "does not answer"):
            self.link.read_state(DEV, ID)
        self.server.sendall(state_reply(b"y"))
        with self.assertRaisesRegex(LinkError, "broken"):
            self.link.read_state(DEV, ID)


class StoppedProcessTest(unittest.TestCase):
    """Directed ticks answer with the number of ticks asked for, so a reply
    shows which request it answers."""

    TICKS = 3  # the clock's "Ticks" state

    def test_a_tick_request_cut_off_by_sigstop_does_not_answer_the_next(self):
        ecu = start_vecu(self, directed=True)
        link = ecu.connect(timeout=LONG)
        self.addCleanup(link.close)
        clock = DirectedClock(link)
        clock.ticks(1)

        def ticks_now():
            err, data = link.read_state(clock.dev, self.TICKS)
            self.assertEqual(err, 0)
            return struct.unpack_from("<I", data)[0]

        def evented(n):
            return link.read_state(clock.dev, DirectedClock.EVENTED_DIRECT_TICK, struct.pack("<I", n))

        before = ticks_now()
        os.kill(ecu.proc.pid, signal.SIGSTOP)
        try:
            link.timeout = 0.5  # the stopped process cannot answer within any time-out
            with self.assertRaises(LinkError):
                evented(3)
        finally:
            os.kill(ecu.proc.pid, signal.SIGCONT)
        link.timeout = LONG
        err, data = evented(5)
        self.assertEqual((err, struct.unpack_from("<I", data)[0]), (0, 5), "the reply of the late request")
        self.assertEqual(ticks_now() - before, 3 + 5, "both requests ticked")


if __name__ == "__main__":
    unittest.main()
