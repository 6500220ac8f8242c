"""The flash image and the flash device "Fls" of the running process.

Jobs are injected through the device and run on the ECU's idle pass; the
image file is checked with cmp or read directly, never only through the
driver. The interrupted-job test arms the flash store's test cut
(VECU_FLS_CUT_BYTES), which kills the process in the middle of a long erase.

The Fee scans the image at start-up and erases undefined sectors in the
background, so the processes start on an image whose sectors the Fee takes
as erased and leaves alone (no ticks, no orders), and the jobs work in the
data area of the last sector (AREA), where the Fee writes nothing.
"""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import fee_image
from vecu import HANG_GUARD_S, RTVECU_EVENT, EventReceiver, LinkError, Vecu, bin_dir

IMAGE = "vecu_mcal_fls.bin"
SIZE = 195584
ERASED = 0x15
WINDOW = 0xFF200400
AREA = SIZE - 4096  # offset of the jobs' addresses

# Actions and events of "Fls", in id order.
INJECT_WRITE, INJECT_READ, INJECT_ERASE, INJECT_COMPARE = 1, 2, 3, 4
INJECT_HARDWARE, INJECT_TIMEOUT, INJECT_VERIFY = 5, 6, 7
(E_RESULT, E_STATUS, E_CURRENT_JOB, E_INJECTED_RESULT, E_INJECTED_STATUS, E_INJECTED_READ,
 E_HARDWARE, E_TIMEOUT, E_VERIFY, E_DEM, E_DET) = range(1, 12)

JOB_OK, JOB_FAILED, JOB_UNSUCCESSFUL = 0, 1, 6
UNINITIALIZED, IDLE = 0, 1
API_ERASE, API_MAIN, API_READ = 2, 7, 8
E_PARAM_LENGTH, E_UNINIT, E_VERIFY_ERASE, E_VERIFY_WRITE, E_TIMEOUT_ERR = 3, 5, 7, 8, 9


def words(*values):
    return struct.pack("<%dI" % len(values), *values)


def word(data, index=0):
    return struct.unpack_from("<I", data, 4 * index)[0]


class Flash:
    """The "Fls" device of one process, with its events pushed to a receiver."""

    def __init__(self, ecu, receiver):
        self.ecu = ecu
        self.link = ecu.link
        self.rx = receiver
        self.dev = self.link.devices().index("Fls")
        if self.link.subscribe(receiver.port, self.dev) != 0:
            raise LinkError("cannot subscribe to Fls")

    @property
    def image(self):
        return os.path.join(self.ecu.workdir, IMAGE)

    def act(self, action, payload):
        return self.link.send_action(self.dev, action, payload)

    def poll(self, event, payload=b""):
        return self.link.read_state(self.dev, event, payload)

    def injected(self, action, payload):
        """Sends an injection and returns the events it raised, up to "InjectedStatus", as (id, data)."""
        err = self.act(action, payload)
        if err != 0:
            raise LinkError(f"injection answered {err}")
        events = []
        while True:
            msg = self.rx.read(timeout=HANG_GUARD_S)
            if msg.type != RTVECU_EVENT:
                raise LinkError("the process ended")
            events.append((msg.id, msg.data))
            if msg.id == E_INJECTED_STATUS:
                return events

    def erase(self, address, length):
        return self.injected(INJECT_ERASE, words(address + AREA, length))

    def write(self, address, data):
        return self.injected(INJECT_WRITE, words(address + AREA) + bytes(data))

    def read(self, address, length):
        return self.injected(INJECT_READ, words(address + AREA if length else address, length))


def last(events, event_id):
    found = [data for (eid, data) in events if eid == event_id]
    return found[-1] if found else None


def outcome(events):
    """(InjectedResult, InjectedStatus) of an injected job."""
    return word(last(events, E_INJECTED_RESULT)), word(last(events, E_INJECTED_STATUS))


class FlashTestCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vecu-flash-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def start(self, workdir, quiet=True, env=None, ready=True):
        """A process in workdir with its flash device and an event receiver;
        quiet: on an image that the Fee leaves alone, unless one is there;
        ready: returns once the driver has been initialised (the process
        starts its start-up when the tool link is up already, and a loaded
        host may let a first job come before it)."""
        path = os.path.join(workdir, IMAGE)
        if quiet and not os.path.exists(path):
            b = fee_image.Builder(fill=ERASED)
            for k in range(fee_image.SECTORS):
                b.prepare(k)
            b.data[AREA:] = bytes(SIZE - AREA)  # as in a new image
            b.save(path)
        ecu = Vecu(workdir=workdir, env=env)
        ecu.start()
        self.addCleanup(ecu.stop)
        rx = EventReceiver()
        self.addCleanup(rx.close)
        fls = Flash(ecu, rx)
        deadline = time.monotonic() + 60  # only ends a test whose process hangs
        while ready and word(fls.poll(E_STATUS)[1]) == UNINITIALIZED:
            self.assertLess(time.monotonic(), deadline, "the flash driver was not initialised")
            time.sleep(0.01)
        return ecu, fls

    def assertImage(self, path, offset, expected, base=AREA):
        """The file's bytes at base + offset equal expected, as cmp sees them."""
        offset += base
        want = os.path.join(self.tmp, "expected.bin")
        got = os.path.join(self.tmp, "got.bin")
        with open(want, "wb") as f:
            f.write(bytes(expected))
        with open(path, "rb") as f:
            f.seek(offset)
            data = f.read(len(expected))
        with open(got, "wb") as f:
            f.write(data)
        run = subprocess.run(["cmp", "-l", want, got], capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, f"image at {offset}:\n{run.stdout[:2000]}{run.stderr}")


class ImageTest(FlashTestCase):
    def test_new_image_is_zero_and_an_erase_writes_the_erased_value(self):
        # The NVRAM manager's start-up has the Fee prepare its sectors at
        # once, so the new image is looked at as the store made it: the
        # store's cut ends the process at the first byte it stores.
        fresh = os.path.join(self.tmp, "fresh")
        os.mkdir(fresh)
        env = dict(os.environ, VECU_FLS_CUT_BYTES="1")
        run = subprocess.run([os.path.join(bin_dir(), "vecu"), "--vm-port=0", "--vm-can-port=0"], cwd=fresh, env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(run.returncode, -signal.SIGKILL, run.stderr)
        image = os.path.join(fresh, IMAGE)
        self.assertEqual(os.path.getsize(image), SIZE)
        with open(image, "rb") as f:
            data = f.read()
        stored = [i for i, b in enumerate(data) if b != 0]
        self.assertLessEqual(len(stored), 1, stored[:8])

        _, fls = self.start(self.tmp)

        events = fls.erase(WINDOW, 64)  # an address in the window
        self.assertEqual(word(last(events, E_CURRENT_JOB)), 3)  # ERASE
        self.assertEqual(len(last(events, E_INJECTED_READ)), 64)
        self.assertEqual(outcome(events), (JOB_OK, IDLE))
        self.assertImage(fls.image, 0, bytes([ERASED]) * 64 + bytes(64))

    def test_written_bytes_are_in_the_file_and_in_the_next_run(self):
        data = bytes(range(0xA0, 0xA8))
        ecu, fls = self.start(self.tmp)
        self.assertEqual(outcome(fls.erase(0, 64)), (JOB_OK, IDLE))
        events = fls.write(8, data)
        self.assertEqual(outcome(events), (JOB_OK, IDLE))
        self.assertEqual(last(events, E_INJECTED_READ), data)
        ecu.stop()
        self.assertFalse(ecu.running())
        expected = bytes([ERASED]) * 8 + data + bytes([ERASED]) * 48
        self.assertImage(os.path.join(self.tmp, IMAGE), 0, expected)

        _, fls = self.start(self.tmp)
        self.assertEqual(os.path.getsize(fls.image), SIZE)
        self.assertImage(fls.image, 0, expected)
        events = fls.read(WINDOW + 8, 8)
        self.assertEqual(outcome(events), (JOB_OK, IDLE))
        self.assertEqual(last(events, E_INJECTED_READ), data)

    def test_a_second_process_on_the_image_stays_uninitialised(self):
        _, first = self.start(self.tmp)
        ecu2, second = self.start(self.tmp, ready=False)
        events = second.erase(0, 64)
        self.assertEqual(outcome(events), (JOB_UNSUCCESSFUL, UNINITIALIZED))
        self.assertEqual(last(events, E_DET), words(0, API_ERASE, E_UNINIT))
        self.assertIsNone(last(events, E_INJECTED_READ))
        self.assertIn("flash image vecu_mcal_fls.bin not used: locked by another process", ecu2.stderr())
        # The first keeps the image.
        self.assertEqual(outcome(first.erase(0, 64)), (JOB_OK, IDLE))
        self.assertImage(first.image, 0, bytes([ERASED]) * 64)

    def test_the_image_is_free_once_a_killed_process_is_reaped(self):
        # Killed while its start-up runs (the kernel then tears a process's
        # mappings down after it is reaped): the next opener must not find
        # the image still locked.
        path = os.path.join(self.tmp, IMAGE)
        for kill in (signal.SIGKILL, signal.SIGTERM) * 3:
            ecu, _ = self.start(self.tmp)
            ecu.proc.send_signal(kill)
            ecu.proc.wait(60)
            fd = os.open(path, os.O_RDWR)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)  # raises while another holds it
            finally:
                os.close(fd)

    def test_an_image_that_is_no_regular_file_is_refused_with_a_message(self):
        def directory(path):
            os.mkdir(path)

        def dangling_link(path):
            os.symlink(os.path.join(self.tmp, "target.bin"), path)

        def null_link(path):
            os.symlink("/dev/null", path)

        for make, reason in [(directory, "Is a directory"), (os.mkfifo, "not a regular file"),
                             (dangling_link, "Too many levels of symbolic links"),
                             (null_link, "Too many levels of symbolic links")]:
            with self.subTest(make.__name__):
                workdir = tempfile.mkdtemp(dir=self.tmp)
                make(os.path.join(workdir, IMAGE))
                ecu, flash = self.start(workdir, quiet=False, ready=False)
                self.assertEqual(outcome(flash.erase(0, 64)), (JOB_UNSUCCESSFUL, UNINITIALIZED))
                self.assertIn(f"flash image {IMAGE} not used: {reason}", ecu.stderr())
                self.assertIn("Fls", ecu.link.devices())
                self.assertFalse(os.path.exists(os.path.join(self.tmp, "target.bin")))


class DeviceTest(FlashTestCase):
    def setUp(self):
        super().setUp()
        _, self.fls = self.start(self.tmp)

    def test_refused_requests_and_failed_jobs(self):
        fls = self.fls
        # Refused by the driver: nothing to read.
        events = fls.read(0, 0)
        self.assertEqual(last(events, E_DET), words(0, API_READ, E_PARAM_LENGTH))
        self.assertEqual(outcome(events), (JOB_UNSUCCESSFUL, IDLE))
        # Accepted, then failed: the target was never erased.
        events = fls.write(0, b"\x01\x02\x03\x04")
        self.assertEqual(last(events, E_DET), words(0, API_MAIN, E_VERIFY_ERASE))
        self.assertEqual(outcome(events), (JOB_FAILED, IDLE))
        self.assertImage(fls.image, 0, bytes(4))
        # Refused by the device: lengths it cannot carry.
        self.assertEqual(fls.act(INJECT_READ, words(0, 60001)), 3)
        self.assertEqual(fls.act(INJECT_COMPARE, words(0, 16) + bytes(8)), 3)
        self.assertEqual(fls.act(INJECT_WRITE, b"\x00\x00"), 3)

    def test_fault_switches(self):
        fls = self.fls
        self.assertEqual(fls.act(INJECT_HARDWARE, words(1)), 0)
        self.assertEqual(fls.poll(E_HARDWARE), (0, words(1)))
        events = fls.erase(0, 64)
        self.assertEqual(last(events, E_DEM), words(1, 2))  # FLS_E_ERASE_FAILED, FAILED
        self.assertEqual(outcome(events), (JOB_FAILED, IDLE))
        self.assertImage(fls.image, 0, bytes(64))
        self.assertEqual(fls.act(INJECT_HARDWARE, words(0)), 0)

        self.assertEqual(fls.act(INJECT_TIMEOUT, words(2, 1)), 0)  # ERASE, On
        self.assertEqual(fls.poll(E_TIMEOUT, words(2)), (0, words(1)))
        events = fls.erase(0, 64)
        self.assertEqual(last(events, E_DET), words(0, API_MAIN, E_TIMEOUT_ERR))
        self.assertEqual(outcome(events), (JOB_FAILED, IDLE))
        self.assertImage(fls.image, 0, bytes([ERASED]) * 64)
        self.assertEqual(fls.act(INJECT_TIMEOUT, words(2, 0)), 0)

        self.assertEqual(fls.act(INJECT_VERIFY, words(1, 1)), 0)  # WRITE, On
        events = fls.write(0, b"\x40\x41\x42\x43")
        self.assertEqual(last(events, E_DET), words(0, API_MAIN, E_VERIFY_WRITE))
        self.assertEqual(outcome(events), (JOB_FAILED, IDLE))
        self.assertImage(fls.image, 0, b"\x41\x41\x42\x43" + bytes([ERASED]) * 60)

        self.assertEqual(fls.poll(E_TIMEOUT, words(4))[0], 3)
        self.assertEqual(fls.poll(E_VERIFY, words(2))[0], 3)


class InterruptedJobTest(FlashTestCase):
    CUT = 100003

    def test_a_process_killed_during_an_erase_leaves_an_erased_prefix(self):
        ecu, fls = self.start(self.tmp, env={"VECU_FLS_CUT_BYTES": str(self.CUT)})
        with open(fls.image, "rb") as f:
            before = f.read()

        # The whole flash in one job; the store kills the process at the cut.
        try:
            fls.act(INJECT_ERASE, words(0, SIZE))
        except (LinkError, OSError):
            pass  # the process may die before it answers
        self.assertIsNotNone(ecu.wait(30))
        self.assertEqual(ecu.returncode, -signal.SIGKILL)

        # Nothing but the erase stored a byte: its prefix up to the cut, the rest as before.
        self.assertImage(fls.image, 0, bytes([ERASED]) * self.CUT + before[self.CUT:], base=0)


if __name__ == "__main__":
    unittest.main()
