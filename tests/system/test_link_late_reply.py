"""A request whose reply comes after the link's time-out: the request raises,
the late reply is dropped when it comes, and every later request is
answered with its own reply, never with an earlier request's of the same
kind. Against a fake server that answers late (the replies are written by
the test, so the order is fixed), and against the real process stopped with
SIGSTOP while a request waits.

A stream out of step (a reply of another kind or malformed, the server's end
gone, a send failed or cut off) breaks the link: the failing request raises
and no later request is sent.

A caught Ctrl-C leaves the link in step (the interrupted request's reply is
dropped when it comes) or breaks it, never a later request waiting for a
reply already taken or getting another request's: in step when it lands
while the link waits, before a reply's first byte or between two parts of
it; broken when it lands as the reply's bytes are taken; and either at
random instants of a request loop against the real process."""

import collections
import os
import random
import re
import select
import signal
import socket
import struct
import sys
import threading
import time
import unittest

from vecu import (ECU_HEADER, ECU_MAGIC, MAX_DATA, RTVECU_ACTION, RTVECU_ECHO, RTVECU_READ_STATE, SERVER_MAGIC,
                  HANG_GUARD_S, DirectedClock, EcuLink, LinkError, ecu_message, server_message, start_vecu)

DEV, ID = 5, 7
SHORT = 0.05  # s: the time-out of a request the fake server does not answer in time
LONG = 60.0   # s: only stops a request whose reply is already sent from hanging
# s: a reply already sent is read long before this; a request left waiting
# for one that never comes fails after it instead of hanging for LONG.
WAITED = 5.0


def state_reply(data, dev=DEV, magic=ECU_MAGIC):
    return ecu_message(RTVECU_READ_STATE, dev, ID, data, magic=magic)


def echo_reply(data, magic=SERVER_MAGIC):
    return server_message(RTVECU_ECHO, data, magic=magic)


class FakeServerTest(unittest.TestCase):
    def setUp(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(self.listener.close)
        self.connect()

    def connect(self, listener=None, timeout=LONG):
        """A new link, and the fake server's end of it."""
        listener = listener or self.listener
        self.link = EcuLink(listener.getsockname()[1], timeout=timeout)
        self.addCleanup(self.link.close)
        self.server, _ = listener.accept()
        self.server.settimeout(LONG)  # only stops a test whose link sends nothing more from hanging
        self.addCleanup(self.server.close)

    def connect_cramped(self, timeout=SHORT):
        """A link whose long sends block part-way, for at most `timeout`: the
        fake server reads nothing and both ends buffer a few kilobytes."""
        listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listener.close)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)  # taken over by the accepted end
        self.connect(listener, timeout)  # the socket's time-out bounds the send
        self.link.sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)

    def assert_broken(self, sent, cut=False):
        """The next request raises as broken without being sent: the fake
        server reads `sent` (the failed request; its first part when the
        send was `cut`) and nothing after it."""
        self.link.timeout = SHORT  # a broken link sends nothing and waits for nothing
        with self.assertRaisesRegex(LinkError, "the link is broken"):
            self.link.read_state(DEV, ID, b"next")
        if sent is None:  # the server's end is gone
            return
        self.link.sock.shutdown(socket.SHUT_WR)
        got = b""
        while chunk := self.server.recv(65536):
            got += chunk
        if cut:
            self.assertTrue(0 < len(got) < len(sent) and sent.startswith(got),
                            f"{len(got)} bytes of the {len(sent)} of the request")
        else:
            self.assertEqual(got, sent)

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

    def test_a_stream_out_of_step_breaks_the_link_without_sending_more(self):
        def read():
            return self.link.read_state(DEV, ID)

        def echo():
            return self.link.echo(b"ping")

        def long_action():
            return self.link.send_action(DEV, ID, bytes(MAX_DATA))

        def answer(reply):
            return lambda: self.server.sendall(reply)

        def reset():
            self.server.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.server.close()
            ready, _, _ = select.select([self.link.sock], [], [], LONG)
            self.assertTrue(ready, "the reset did not come")

        read_bytes = ecu_message(RTVECU_READ_STATE, DEV, ID)
        # What the fake server does before the request (the last case starts
        # over on a cramped link); the request, which raises LinkError; the
        # bytes it sends (None: the server is gone); whether its send is cut
        # part-way. But for the magic or the length, each reply would answer
        # its request.
        cases = {
            "a reply with another magic": (answer(state_reply(b"x", magic=SERVER_MAGIC)), read, read_bytes, False),
            "a server reply with another magic":
                (answer(echo_reply(b"ping", magic=ECU_MAGIC)), echo, server_message(RTVECU_ECHO, b"ping"), False),
            "a length above the maximum": (answer(state_reply(bytes(MAX_DATA + 1))), read, read_bytes, False),
            "the server's end of the stream": (lambda: self.server.shutdown(socket.SHUT_WR), read, read_bytes, False),
            "a send into a reset connection": (reset, read, None, False),
            "a send timed out part-way":
                (self.connect_cramped, long_action, ecu_message(RTVECU_ACTION, DEV, ID, bytes(MAX_DATA)), True),
        }
        for name, (arrange, request, sent, cut) in cases.items():
            with self.subTest(name):
                self.connect()
                arrange()
                with self.assertRaises(LinkError):
                    request()
                self.assert_broken(sent, cut)

    def test_a_ctrl_c_as_a_reply_comes_leaves_the_link_in_step_or_broken(self):
        class Interrupted:
            """The link's socket, but for a Ctrl-C at its first receive
            (`when`): "waiting" before it takes anything, "taken" once it
            has taken the bytes; or "rest" at its first wait that finds
            nothing to read, the rest of a reply not yet come."""

            def __init__(self, sock, when):
                self.sock, self.when, self.done = sock, when, False

            def __getattr__(self, name):
                return getattr(self.sock, name)

            def recv(self, n, flags=0):
                if self.when == "rest":
                    if self.done or not flags & socket.MSG_PEEK or select.select([self.sock], [], [], 0)[0]:
                        return self.sock.recv(n, flags)
                elif self.done or (flags & socket.MSG_PEEK and self.when == "taken"):
                    return self.sock.recv(n, flags)
                self.done = True
                if self.when == "taken":
                    self.sock.recv(n, flags)
                raise KeyboardInterrupt

        class PopInterrupted(collections.deque):
            """The requests owed, but for a Ctrl-C as the first reply is
            taken, after its bytes left the buffer."""

            def popleft(self):
                self.popleft = super().popleft
                raise KeyboardInterrupt

        def interrupt_recv(when):
            return lambda: setattr(self.link, "sock", Interrupted(self.link.sock, when))

        old = state_reply(b"old")
        # Where the Ctrl-C lands; how much of the interrupted request's reply
        # the server has sent by then (the rest comes after it, with the next
        # request's reply); whether the link breaks.
        cases = {
            # The reply, or the rest of it, is owed and read when it comes (the
            # part already taken kept): the next request gets its own reply.
            "while the link waits": (interrupt_recv("waiting"), len(old), False),
            "while the link waits for the rest of a reply": (interrupt_recv("rest"), ECU_HEADER.size + 1, False),
            # Bytes taken and then lost, or a reply taken with its request still
            # owed: the next request is refused at once.
            "between the socket and the buffer": (interrupt_recv("taken"), len(old), True),
            "between the buffer and the requests owed":
                (lambda: setattr(self.link, "_owed", PopInterrupted(self.link._owed)), len(old), True),
        }
        for name, (arrange, sent, breaks) in cases.items():
            with self.subTest(name):
                self.connect(timeout=WAITED)
                self.server.sendall(old[:sent])
                # What was sent is there to read before the request goes out (one segment on loopback).
                self.assertTrue(select.select([self.link.sock], [], [], LONG)[0], "the reply's first part did not come")
                arrange()
                with self.assertRaises(KeyboardInterrupt):
                    self.link.read_state(DEV, ID, b"1")
                self.server.sendall(old[sent:] + state_reply(b"new"))
                if breaks:
                    with self.assertRaisesRegex(
                            LinkError, r"^the link is broken \(a read was cut off by KeyboardInterrupt\(\)\)"):
                        self.link.read_state(DEV, ID, b"2")
                    continue
                self.assertEqual(self.link.read_state(DEV, ID, b"2"), (0, b"new"))
                self.server.sendall(state_reply(b"next"))
                self.assertEqual(self.link.read_state(DEV, ID, b"3"), (0, b"next"))

    def test_a_send_cut_by_ctrl_c_breaks_the_link(self):
        self.connect_cramped(timeout=LONG)
        self.addCleanup(signal.signal, signal.SIGINT, signal.signal(signal.SIGINT, signal.default_int_handler))

        def ctrl_c():
            # The first bytes came: the send is under way. Without them no
            # Ctrl-C comes, and the send's own time-out fails the test.
            if select.select([self.server], [], [], LONG)[0]:
                signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

        thread = threading.Thread(target=ctrl_c)
        thread.start()
        self.addCleanup(thread.join)
        with self.assertRaises(KeyboardInterrupt):
            self.link.send_action(DEV, ID, bytes(MAX_DATA))
        self.assert_broken(ecu_message(RTVECU_ACTION, DEV, ID, bytes(MAX_DATA)), cut=True)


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


class CaughtCtrlCTest(unittest.TestCase):
    """A Ctrl-C caught by the script, landing at any instant of a request loop."""

    ROUNDS = 200
    # s: the ECU echoes within milliseconds; the time-out only ends a request
    # left waiting for a reply that never comes, however loaded the host.
    TIMEOUT = HANG_GUARD_S

    def test_the_next_request_is_answered_or_refused_at_once(self):
        ecu = start_vecu(self)
        # A timer's signal with Python's Ctrl-C handler: the KeyboardInterrupt
        # of a Ctrl-C, raised at whatever the main thread is doing (a SIGINT
        # from a thread of the test would come only when the main thread
        # lets go of the interpreter lock, in a blocking call).
        self.addCleanup(signal.signal, signal.SIGALRM, signal.signal(signal.SIGALRM, signal.default_int_handler))
        self.addCleanup(signal.setitimer, signal.ITIMER_REAL, 0)
        links = []
        self.addCleanup(lambda: [link.close() for link in links])

        def connect():
            links.append(ecu.connect(timeout=self.TIMEOUT))
            return links[-1]

        link = connect()
        serial = iter(range(1 << 30))

        def echo():
            data = b"%d" % next(serial)
            self.assertEqual(link.echo(data), (0, data), "the reply of another request")

        start = time.monotonic()
        for _ in range(100):
            echo()
        span = 3 * (time.monotonic() - start) / 100  # about three requests
        rng = random.Random(1)
        outcomes = collections.Counter()
        for _ in range(self.ROUNDS):
            try:
                signal.setitimer(signal.ITIMER_REAL, rng.uniform(1e-6, span))
                while True:
                    echo()
            except KeyboardInterrupt:
                pass
            try:
                echo()
                outcomes["in step"] += 1
            except LinkError as e:
                cut = re.match(r"the link is broken \(a (send|read) was cut off by KeyboardInterrupt\(\)\)", str(e))
                if not cut:
                    self.fail(f"the request after a Ctrl-C was neither answered nor refused at once: {e}")
                outcomes[f"refused, a {cut[1]} cut off"] += 1
                link.close()
                link = connect()
        print(f"after {self.ROUNDS} Ctrl-Cs: {dict(outcomes)}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
