"""The on-board test exchange of the running process, through the on-board
test device alone, on the directed clock: every request is answered within
one 10 ms pass; start, stop, result and reset of the register's test cases;
test case 0 carrying a request to the test engine and its clients.

The test cases and clients themselves have their own tests
(test_can_client.py, test_obt_clients_*.py, test_obt_can_diag.py,
test_obt_wo_rte.py).
"""

import unittest

from vecuclient.obt import ObtClient, SIZE, PENDING, ANSWERED, QUEUED, STOPPED
from vecu import DirectedCase, start_vecu

SET_BUFFER, SET_STATUS = 1, 2
GET_BUFFER, GET_STATUS = 1, 2


class ObtProtocolTest(DirectedCase):

    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.obt = ObtClient(cls.link, cls.clock)

    def setUp(self):
        # Every slot free again: the reset answers at once, the buffer is
        # free two passes later.
        self.assertEqual(bytes([2, 0x73]), self.obt.reset()[:2])
        self.obt.run_pass()
        self.obt.run_pass()

    def negative(self, answer, service, code):
        self.assertEqual(bytes([3, 0x7F, service, code, 0, 0, 0, 0]), answer[:8], answer.hex())

    def test_start_once_then_active(self):
        answer = self.obt.start(2)
        self.assertEqual(bytes([5, 0x71, 1, 0, 2]).ljust(SIZE, b"\0"), answer)
        self.assertEqual(ANSWERED, self.obt.status())
        self.negative(self.obt.start(2), 0x31, 0x96)
        # Evaluated in that same pass: without a request byte test 2 keeps
        # running, without return bytes, until it is stopped.
        self.assertEqual(bytes([6, 0x72, 1, 0, 2, QUEUED]), self.obt.result(2)[:6])
        self.assertEqual((QUEUED, b""), ObtClient.return_bytes(self.obt.result(2)))
        self.assertEqual(0x71, self.obt.stop(2)[1])
        self.obt.run_pass()
        self.assertEqual((STOPPED, b""), ObtClient.return_bytes(self.obt.result(2)))

    def test_negative_answers(self):
        fill = bytes(range(0x80, 0x80 + 18))  # nonzero bytes behind every header
        cases = [
            (bytes([24, 0x31, 1, 0, 2]), 0x13), (bytes([24, 0x32, 1, 0, 2]), 0x13),
            (bytes([24, 0x33, 1, 0, 2]), 0x13), (bytes([24, 0x34, 1, 0, 2]), 0x13),
            (bytes([5, 0x31, 1, 0, 25]), 0x95), (bytes([5, 0x32, 1, 0, 25]), 0x95),
            (bytes([5, 0x31, 2, 0, 25]), 0x95),
            (bytes([5, 0x34, 1, 0, 2]), 0x11),
            (bytes([5, 0x31, 3, 0, 2]), 0x12), (bytes([5, 0x32, 2, 0, 2]), 0x12),
            # A start whose length gives a negative parameter count, or more
            # parameters than a slot holds.
            (bytes([4, 0x31, 1, 0, 2]), 0x13), (bytes([22, 0x31, 1, 0, 2]), 0x13),
        ]
        for request, code in cases:
            with self.subTest(request=request.hex()):
                self.negative(self.obt.request(request + fill), request[1], code)
        # None of them took a slot: test 2 is registered and not active.
        self.assertEqual(STOPPED, self.obt.result(2)[5])

    def test_twenty_fifth_test_finds_no_slot(self):
        for test_id in range(24):
            self.assertEqual(0x71, self.obt.start(test_id)[1], test_id)
        self.negative(self.obt.start(24), 0x31, 0x97)

    def test_test_case_0_passes_a_request_to_the_engine(self):
        # Client 8 runs nothing; the shared user response is still all zero (no
        # test of this class that runs before this one calls a client).
        self.assertEqual(0x71, self.obt.start(0, [8])[1])
        self.assertEqual(QUEUED, self.obt.result(0)[5])  # the pass of the first evaluation
        answer = self.obt.result(0)
        self.assertEqual(bytes([21, 0x72, 1, 0, 0, 1]) + bytes(15), answer[:21])
        self.assertEqual(STOPPED, self.obt.result(0)[5])  # consumed
        # Ids that name no client fail with the error flag.
        for client in (0, 20):
            with self.subTest(client=client):
                self.obt.start(0, [client])
                self.obt.run_pass()
                result, data = ObtClient.return_bytes(self.obt.result(0))
                self.assertEqual((2, 15, 1), (result, len(data), data[0]))
        # A sub-command the client does not serve (the BswM client's 4):
        # error flag 1, no data; client 8 afterwards returns that response
        # with its flag.
        for client in (6, 8):
            with self.subTest(client=client):
                self.obt.start(0, [client, 4])
                self.obt.run_pass()
                self.assertEqual((2, bytes([1]) + bytes(14)), ObtClient.return_bytes(self.obt.result(0)))

    def test_stop_then_restart_with_new_parameters(self):
        self.obt.start(0, [8])
        self.assertEqual(bytes([5, 0x71, 2, 0, 0]), self.obt.stop(0)[:5])  # before its first evaluation
        for _ in range(3):
            self.assertEqual(STOPPED, self.obt.result(0)[5])
        self.assertEqual(0x71, self.obt.start(0, [20])[1])  # no 0x96
        self.assertEqual(QUEUED, self.obt.result(0)[5])
        result, data = ObtClient.return_bytes(self.obt.result(0))
        self.assertEqual((2, 1), (result, data[0]))  # client 20 now, not 8

    def test_reset_while_a_test_runs(self):
        self.obt.start(3)
        self.obt.start(0, [8])
        self.assertEqual(bytes([2, 0x73, 0, 0, 0]), self.obt.reset()[:5])
        self.negative(self.obt.result(3), 0x32, 0x99)
        # Every slot free: a registered id without a slot answers "stopped".
        self.assertEqual(STOPPED, self.obt.result(3)[5])
        self.assertEqual(STOPPED, self.obt.result(0)[5])
        self.assertEqual(0x71, self.obt.start(3)[1])

    def test_status_other_than_pending_leaves_the_buffer(self):
        request = bytes([23, 0x31, 1, 0, 5]) + bytes(range(1, 19))
        for status in (0, ANSWERED, 0x42):
            with self.subTest(status=status):
                self.obt.write_buffer(request)
                self.obt.set_status(status)
                self.clock.ticks(200)
                self.assertEqual(request, self.obt.buffer())
                self.assertEqual(status, self.obt.status())
        self.obt.set_status(PENDING)
        self.obt.run_pass()
        self.assertEqual(ANSWERED, self.obt.status())
        self.negative(self.obt.buffer(), 0x31, 0x13)  # 23 bytes: more parameters than a slot holds
        self.assertEqual(0x71, self.obt.start(5, bytes(range(1, 17)))[1])  # 16 are fine


class ObtDeviceTest(unittest.TestCase):

    def setUp(self):
        self.ecu = start_vecu(self)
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
