"""The tool side of the on-board test protocol, through the on-board test
device "kvo_CObt_Device_0" alone: write the 23-byte request, mark it
pending (0xFF), let the ECU run, poll the status for 0xAA and read the
answer from the same buffer.

The ECU serves a request in its 10 ms task, so with the clock directed each
poll first runs one 10 ms pass (ten ticks, returning once their work is
done); `request` fails when no answer came within `passes` passes. Without
a clock (the ECU on its own 1 ms clock) each poll follows a wait of about
one pass, and `request` fails when no answer came within `timeout` seconds.

    obt = ObtClient(ecu.link, DirectedClock(ecu.link))   # directed
    obt = ObtClient(ecu.link)                            # on its own clock
    answer = obt.start(0, [16, 1, 1])                    # the start's answer: [5, 0x71, 1, 0, 0, ...]
    result, data = obt.run(0, [16, 1, 1])                # or: started, then its result once it ended
"""

import time

DEVICE = "kvo_CObt_Device_0"
SET_BUFFER, SET_STATUS = 1, 2  # actions
GET_BUFFER, GET_STATUS = 1, 2  # events
SIZE = 23
PENDING, ANSWERED = 0xFF, 0xAA

START_STOP, RESULT, RESET = 0x31, 0x32, 0x33
START, STOP = 1, 2
QUEUED, STOPPED = 3, 4


class ObtError(AssertionError):
    pass


class ObtClient:

    def __init__(self, link, clock=None, pass_ticks=10, timeout=30.0):
        self.link = link
        self.clock = clock
        self.pass_ticks = pass_ticks
        self.timeout = timeout
        self.dev = link.device_id(DEVICE)

    def write_buffer(self, data):
        data = bytes(data)
        if len(data) > SIZE:
            raise ValueError("a request has at most 23 bytes")
        err = self.link.send_action(self.dev, SET_BUFFER, data.ljust(SIZE, b"\0"))
        if err != 0:
            raise ObtError(f"Set_kvoCObt_RxTxBuffer answered {err}")

    def set_status(self, value):
        err = self.link.send_action(self.dev, SET_STATUS, bytes([value]))
        if err != 0:
            raise ObtError(f"Set_kvoCObt_RxTxBufferStatus answered {err}")

    def status(self):
        err, data = self.link.read_state(self.dev, GET_STATUS)
        if err != 0 or len(data) != 1:
            raise ObtError(f"Get_kvoCObt_RxTxBufferStatus answered {err}, {data!r}")
        return data[0]

    def buffer(self):
        err, data = self.link.read_state(self.dev, GET_BUFFER)
        if err != 0 or len(data) != SIZE:
            raise ObtError(f"Get_kvoCObt_RxTxBuffer answered {err}, {data!r}")
        return bytes(data)

    def run_pass(self):
        """One 10 ms pass: directed, its ticks; on the ECU's own clock, about as long a wait."""
        if self.clock is None:
            time.sleep(self.pass_ticks / 1000)
        else:
            self.clock.ticks(self.pass_ticks)

    def request(self, data, passes=1):
        """The 23-byte answer to a request (zero-padded to 23 bytes)."""
        self.write_buffer(data)
        self.set_status(PENDING)
        if self.clock is None:
            deadline = time.monotonic() + self.timeout
            while time.monotonic() < deadline:
                self.run_pass()
                if self.status() == ANSWERED:
                    return self.buffer()
            raise ObtError(f"no answer to {bytes(data).hex()} within {self.timeout} s")
        for _ in range(passes):
            self.run_pass()
            if self.status() == ANSWERED:
                return self.buffer()
        raise ObtError(f"no answer to {bytes(data).hex()} within {passes} passes")

    # The services.
    def start(self, test_id, params=b"", passes=1):
        params = bytes(params)
        return self.request(bytes([5 + len(params), START_STOP, START, test_id >> 8, test_id & 0xFF]) + params, passes)

    def stop(self, test_id, passes=1):
        return self.request(bytes([5, START_STOP, STOP, test_id >> 8, test_id & 0xFF]), passes)

    def result(self, test_id, passes=1):
        return self.request(bytes([5, RESULT, 1, test_id >> 8, test_id & 0xFF]), passes)

    def reset(self, passes=1):
        return self.request(bytes([2, RESET]), passes)

    def run(self, test_id, params=b"", results=100):
        """Starts a test, then asks for its result until it has ended (at
        most `results` requests): the result byte (1 passed, 2 failed, 4
        stopped) and the return bytes."""
        answer = self.start(test_id, params)
        if answer[1] != START_STOP + 0x40:
            raise ObtError(f"start of test {test_id} answered {answer.hex()}")
        for _ in range(results):
            result, data = self.return_bytes(self.result(test_id))
            if result != QUEUED:
                return result, data
        raise ObtError(f"test {test_id} still running after {results} result requests")

    @staticmethod
    def is_negative(answer):
        return answer[0] == 3 and answer[1] == 0x7F

    @staticmethod
    def return_bytes(answer):
        """A positive result answer's result byte and return bytes."""
        if answer[1] != RESULT + 0x40:
            raise ObtError(f"not a result answer: {answer.hex()}")
        return answer[5], answer[6:answer[0]]
