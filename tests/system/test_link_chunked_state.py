"""A state too long for one message, read with EcuLink.read_chunked_state
from a server double that answers as the tool server does: the plain
request gets "TooBigForCommsLink", "[n]" before it asks for piece n, each
piece as long as a message holds but the last, which is shorter (empty when
the state fills its pieces exactly)."""

import re
import socket
import threading
import unittest

from vecu import ECU_HEADER, ECU_MAGIC, MAX_DATA, RTVECU_READ_STATE, TOO_BIG, EcuLink

DEV, ID = 5, 7
LONG = 60.0  # s: only stops a test whose double stopped answering from hanging
REFUSED = 3  # the answer to a piece beyond the state


def serve(server, state):
    """Answers every state request on `server` until the link closes."""
    with server.makefile("rb") as requests:
        while len(head := requests.read(ECU_HEADER.size)) == ECU_HEADER.size:
            type_, _magic, dev, id_, _err, length, _time = ECU_HEADER.unpack(head)
            piece = re.match(rb"\[(\d+)\]", requests.read(length))
            err, data = 0, TOO_BIG
            if piece:
                start = int(piece[1]) * MAX_DATA
                err, data = (0, state[start:start + MAX_DATA]) if start <= len(state) else (REFUSED, b"")
            server.sendall(ECU_HEADER.pack(type_, ECU_MAGIC, dev, id_, err, len(data), 0) + data)


class ChunkedStateTest(unittest.TestCase):
    def read(self, state):
        listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listener.close)
        link = EcuLink(listener.getsockname()[1], timeout=LONG)
        self.addCleanup(link.close)
        server, _ = listener.accept()
        self.addCleanup(server.close)
        thread = threading.Thread(target=serve, args=(server, state), daemon=True)
        thread.start()
        return link.read_chunked_state(DEV, ID, b"what")

    def test_every_piece_is_read(self):
        # A piece that fills its message is never taken for the last one; the
        # last is empty when the state fills its pieces exactly.
        for pieces in ([MAX_DATA, 1], [MAX_DATA, MAX_DATA, 0]):
            with self.subTest(pieces=pieces):
                state = bytes(i % 251 for i in range(sum(pieces)))
                err, data = self.read(state)
                self.assertEqual((err, len(data)), (0, len(state)))
                self.assertEqual(data, state)


if __name__ == "__main__":
    unittest.main()
