"""The on-board test device of the running process.

A tool writes a request into the test engine's 23-byte buffer, marks it
pending (0xFF) and polls the status until the engine has answered (0xAA).
The engine itself is not part of this build, so the test plays it through
the co-simulation link, which reaches the buffer and the status byte at
their symbol addresses.
"""

import os
import socket
import struct
import time
import unittest

from vecu import start_vecu, symbols, wait_for_line

SET_BUFFER, SET_STATUS = 1, 2
GET_BUFFER, GET_STATUS = 1, 2
PENDING, READY = 0xFF, 0xAA
SIZE = 23

FRAME = 8192
RECORD = struct.Struct("<B200s3xIIi7000si")


class FakeEngine:
    """The engine's dispatcher, acting on the ECU's memory from outside."""

    def __init__(self, port, buffer_address, status_address):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.buffer = buffer_address
        self.status = status_address

    def close(self):
        self.sock.close()

    def _exchange(self, is_get, address, size, value=b""):
        self.sock.sendall(RECORD.pack(is_get, b"", 0, size, address, value, 0).ljust(FRAME, b"\0"))
        reply = b""
        while len(reply) < FRAME:
            chunk = self.sock.recv(FRAME - len(reply))
            assert chunk, "co-simulation link closed"
            reply += chunk
        return RECORD.unpack_from(reply)[5][:size]

    def run_once(self):
        """Handles a pending request; True when there was one."""
        if self._exchange(1, self.status, 1)[0] != PENDING:
            return False
        request = self._exchange(1, self.buffer, SIZE)
        response = bytes([3, request[1] + 0x40, request[2]]).ljust(SIZE, b"\0")
        self._exchange(0, self.buffer, SIZE, response)
        self._exchange(0, self.status, 1, bytes([READY]))
        return True


class ObtTest(unittest.TestCase):

    def setUp(self):
        self.ecu = start_vecu(self, args=["--cosim-port=0", "--cosim-port-file=cosim-port"])
        self.link = self.ecu.link
        self.dev = self.link.device_id("kvo_CObt_Device_0")

    def status(self):
        err, data = self.link.read_state(self.dev, GET_STATUS)
        self.assertEqual((0, 1), (err, len(data)))
        return data[0]

    def buffer(self):
        err, data = self.link.read_state(self.dev, GET_BUFFER)
        self.assertEqual((0, SIZE), (err, len(data)))
        return data

    def engine(self):
        text = wait_for_line(os.path.join(self.ecu.workdir, "cosim-port"))
        table = symbols()
        engine = FakeEngine(int(text), table["kvoCObt_I_RxTxBuffer_au8"], table["kvoCObt_I_RxTxBufferStatus_u8"])
        self.addCleanup(engine.close)
        return engine

    def test_status_is_pending_until_the_engine_answers(self):
        engine = self.engine()
        request = bytes([4, 0x31, 0x01, 0x07]).ljust(SIZE, b"\0")
        self.assertEqual(0, self.link.send_action(self.dev, SET_BUFFER, request))
        self.assertEqual(request, self.buffer())
        self.assertFalse(engine.run_once())  # not pending yet

        self.assertEqual(0, self.link.send_action(self.dev, SET_STATUS, bytes([PENDING])))
        self.assertEqual(PENDING, self.status())
        time.sleep(0.1)
        self.assertEqual(PENDING, self.status())  # no engine has answered

        self.assertTrue(engine.run_once())
        self.assertEqual(READY, self.status())
        self.assertEqual(bytes([3, 0x71, 0x01]).ljust(SIZE, b"\0"), self.buffer())
        self.assertFalse(engine.run_once())

    def test_request_copies_what_the_action_carries(self):
        self.assertEqual(0, self.link.send_action(self.dev, SET_BUFFER, bytes(range(100, 100 + SIZE))))
        self.assertEqual(0, self.link.send_action(self.dev, SET_STATUS, bytes([0x42])))
        # Three bytes: the rest of the buffer keeps its values.
        self.assertEqual(0, self.link.send_action(self.dev, SET_BUFFER, b"\x01\x02\x03"))
        self.assertEqual(b"\x01\x02\x03" + bytes(range(103, 100 + SIZE)), self.buffer())
        # More than 23: the first 23, nothing beyond the buffer.
        self.assertEqual(0, self.link.send_action(self.dev, SET_BUFFER, bytes(range(1, 41))))
        self.assertEqual(bytes(range(1, 24)), self.buffer())
        self.assertEqual(0x42, self.status())
        # A status action without data leaves the status alone.
        self.assertEqual(0, self.link.send_action(self.dev, SET_STATUS, b""))
        self.assertEqual(0x42, self.status())

    def test_descriptions(self):
        self.assertEqual("Set_kvoCObt_RxTxBuffer=%a BufferValue{}\nSet_kvoCObt_RxTxBufferStatus=%u:8 Value1{}",
                         self.link.actions("kvo_CObt_Device_0"))
        self.assertEqual("Get_kvoCObt_RxTxBuffer=%a TxRxBuffer{}\nGet_kvoCObt_RxTxBufferStatus=%u:8 BufferStatus{}",
                         self.link.events("kvo_CObt_Device_0"))
        self.assertTrue(self.link.info("kvo_CObt_Device_0").startswith(
            "Type=kvo_CObt_Device\nDescription=Used to Call OBT functions\nVersion=0.0.1\n"))


if __name__ == "__main__":
    unittest.main()
