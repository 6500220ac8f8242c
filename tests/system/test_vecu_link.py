"""The harness's message reads on the tool link and the event connection:
a read that times out in the middle of a message keeps what came, so the
next read returns the whole message and the stream stays in step (the
server sends a message in parts when the test has let its socket fill).
A link to a port where no tool server listens, or none answers in time,
says where it looked and what likely went wrong."""

import errno
import socket
import unittest

from vecu import ECU_HEADER, ECU_MAGIC, RTVECU_EVENT, EcuLink, LinkError, _Stream


def ecu_message(dev, id_, data, time_=7):
    return ECU_HEADER.pack(RTVECU_EVENT, ECU_MAGIC, dev, id_, 0, len(data), time_) + data


class StreamTest(unittest.TestCase):
    def setUp(self):
        self.ours, self.peer = socket.socketpair()
        self.addCleanup(self.peer.close)
        self.stream = _Stream(self.ours)
        self.addCleanup(self.stream.close)

    def test_a_message_cut_by_a_time_out_is_read_whole_afterwards(self):
        first, second = ecu_message(3, 4, b"frame-one"), ecu_message(3, 5, b"two")
        for cut in (5, ECU_HEADER.size, ECU_HEADER.size + 4):  # in the header, at its end, in the data
            with self.subTest(cut=cut):
                self.peer.sendall(first[:cut])
                with self.assertRaises(LinkError):
                    self.stream.read_ecu(0.01)
                self.peer.sendall(first[cut:] + second)
                got = [self.stream.read_ecu(1.0) for _ in range(2)]
                self.assertEqual([(m.dev, m.id, m.time, m.data) for m in got],
                                 [(3, 4, 7, b"frame-one"), (3, 5, 7, b"two")])

    def test_a_wrong_magic_or_an_end_of_stream_is_an_error(self):
        self.peer.sendall(ECU_HEADER.pack(RTVECU_EVENT, 0x1234, 0, 0, 0, 0, 0))
        with self.assertRaisesRegex(LinkError, "magic"):
            self.stream.read_ecu(1.0)
        self.peer.close()
        ours, peer = socket.socketpair()
        ended = _Stream(ours)
        self.addCleanup(ended.close)
        peer.sendall(ecu_message(1, 2, b"x")[:6])
        peer.close()
        with self.assertRaisesRegex(LinkError, "closed"):
            ended.read_ecu(1.0)
        self.assertTrue(ended.ended)


class ConnectTest(unittest.TestCase):
    def test_a_port_without_a_tool_server_is_named_with_what_likely_went_wrong(self):
        # Bound and not listening: connections to the port are refused, and
        # nothing else can take it meanwhile.
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as held:
            held.bind(("127.0.0.1", 0))
            port = held.getsockname()[1]
            with self.assertRaises(ConnectionRefusedError) as caught:
                EcuLink(port, timeout=5.0)
        self.assertEqual(caught.exception.errno, errno.ECONNREFUSED)
        self.assertEqual(caught.exception.strerror,
                         f"no tool server answers on 127.0.0.1 port {port} (connection refused): no ECU runs "
                         f"there, or its tool server has another port (an ECU's start line names it: "
                         f"\"tool server on 127.0.0.1 port N\")")

    def test_a_port_that_does_not_answer_in_time_is_named_with_what_likely_went_wrong(self):
        # A listener whose queue of connections is full (one not yet
        # accepted, with a queue of none): Linux drops the next one's SYN,
        # and the connection does not come about within the time-out.
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as full:
            full.bind(("127.0.0.1", 0))
            full.listen(0)
            port = full.getsockname()[1]
            with socket.create_connection(("127.0.0.1", port), timeout=5.0):
                with self.assertRaises(TimeoutError) as caught:
                    EcuLink(port, timeout=0.5)
        self.assertEqual(str(caught.exception),
                         f"no tool server answers on 127.0.0.1 port {port} (no answer within 0.5 s): no ECU runs "
                         f"there, or its tool server has another port (an ECU's start line names it: "
                         f"\"tool server on 127.0.0.1 port N\")")


if __name__ == "__main__":
    unittest.main()
