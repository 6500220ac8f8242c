"""The NVRAM manager in the running process, over the real Fee and flash
image: the start-up read-all on a new image and on the image of an earlier
run, the write-all of the orderly shutdown (the mode manager's
prepare-shutdown request, SIGTERM, SIGINT), its cancellation, and an
immediate write that overtakes the write-all.

The clock is directed and the orderly shutdown needs no tick: the
prepare-shutdown request stops the RTE's schedule table, so the routine runs
the NVRAM manager and the memory interface itself, called through gdb here
(as the ECU reset calls it) or from the idle hook on a signal. RAM blocks and the manager's state are read at their symbol
addresses, services are called through gdb, and the image is judged by the
independent reader (fee_image.py).
"""

import os
import shutil
import signal
import struct
import tempfile
import unittest

import fee_image as fi
import feetool as ft
from gdbcall import Gdb
from vecu import DirectedClock, ProcessMemory, Vecu

NUM_BLOCKS = 53
REQ_OK, REQ_NOT_OK, REQ_PENDING, REQ_INTEGRITY_FAILED, REQ_SKIPPED = 0, 1, 2, 3, 4
REQ_NV_INVALIDATED, REQ_CANCELED, REQ_RESTORED = 5, 6, 8
E_INTEGRITY, E_REQ_FAILED = 0x20, 0x40
RAM_CHANGED = 0x02
READ_ALL, WRITE_ALL = 12, 13

# Blocks the read-all reads, and the persistent ids of the blocks used here.
READ_ALL_BLOCKS = list(range(2, 16)) + [45, 46, 47, 48, 50]
PID = {2: 62192, 15: 60430, 45: 42837, 48: 10677, 50: 60865, 51: 30998, 52: 56806}
# The test layer's RAM blocks.
TEST_BLOCKS = {45: ("SBTLwiRte_NvM_RamBlock1_Byte1", 1), 46: ("SBTLwiRte_NvM_RamBlock2_Byte2", 2),
               47: ("SBTLwiRte_NvM_RamBlock3_Byte4", 4), 48: ("SBTLwiRte_NvM_RamBlock4_maxSectorSize", 2050),
               50: ("SBTLwiRte_NvM_Block_Redundant", 2)}
TEST_BLOCK_PID = {45: 42837, 46: 46813, 47: 33606, 48: 10677, 50: 60865}
DATA_15 = "RamMirror_NVMWriteData"
DEFAULT_15 = bytes(0xA0 + i for i in range(80))
SHUTDOWN_INFO = "EcuM_Qx_dataShutdownInfo_st"
SHUTDOWN_INFO_READ = "EcuM_Prv_dataShutdownInfo_st"  # what the state manager keeps of the read-all
SHUTDOWN_USER, PREPARE_SHUTDOWN = 6, 1
TARGET_RESET = 1

# A run's stop grace as the product has it: the shutdown must finish by itself.
GRACE = "--vm-stop-grace-ms=10000"
MULTI_CALLBACK = "NVMMULTI "
# The flash device's action that makes the writes (job 1) fail their verification.
FLS_INJECT_VERIFY = 7


def pattern(pid, n, salt=0):
    """n bytes that tell the block and the run apart."""
    return bytes((pid * 7 + salt * 31 + i) & 0xFF for i in range(n))


def earlier_image():
    """An image as an earlier run leaves it: every block written once (the
    double-stored ones twice), the other sectors erased."""
    b = fi.Builder()
    b.open(0)
    for pid, length, _ in fi.BLOCKS:
        b.write(pid, pattern(pid, length))
    for k in range(fi.SECTORS):
        if k not in b.order:
            b.prepare(k)
    return b.data


def damage_newest(folder, pid):
    """Flips a data byte of the newest copy of pid in the image file."""
    img = ft.reader(folder)
    c = img.copies_of(pid)[-1]
    pos = fi.phys(c["addr"] + 14)
    path = ft.image_path(folder)
    with open(path, "r+b") as f:
        f.seek(pos)
        byte = f.read(1)[0]
        f.seek(pos)
        f.write(bytes([byte ^ 0xFF]))


class Ecu:
    """A vecu on a folder of the test's, with its memory and directed clock."""

    def __init__(self, case, folder):
        self.case = case
        self.folder = folder
        self.vecu = Vecu(workdir=folder, directed=True, args=[GRACE])
        self.vecu.start()
        case.addCleanup(self.vecu.stop)
        self.memory = ProcessMemory(self.vecu.proc.pid, writable=True)
        case.addCleanup(self.memory.close)
        self.clock = DirectedClock(self.vecu.link)
        self.clock.set_yield(False)
        self.gdb = None

    def attach(self):
        """gdb on the process; every call of the multi-block callback prints a line."""
        self.gdb = Gdb(self.vecu.proc.pid)
        self.case.addCleanup(self.detach)
        self.gdb.dprintf("*Nvm_TestMultiBlockCallback", MULTI_CALLBACK + "%u %u\n",
                         "(unsigned)$rdi & 0xFF", "(unsigned)$rsi & 0xFF")
        return self.gdb

    def detach(self):
        if self.gdb is not None:
            self.gdb.close()
            self.gdb = None

    def multi_callbacks(self):
        self.gdb.settle()
        return [tuple(int(v) for v in line.split()[1:]) for line in self.gdb.lines(MULTI_CALLBACK)]

    def results(self):
        return list(self.memory.read_bytes("NvM_Prv_stRequestResult_rAwAM_au8", NUM_BLOCKS))

    def errors(self):
        return list(self.memory.read_bytes("NvM_Qx_stBlockErrors_au8", NUM_BLOCKS))

    def block_state(self, block):
        return self.memory.read_bytes("NvM_Prv_stBlock_rAwAM_au8", 1, block)[0]

    def ram(self, name, size):
        return self.memory.read_bytes(name, size)

    def change_15(self, data):
        """New contents of block 15, marked as changed through the manager."""
        self.memory.write(DATA_15, data)
        self.case.assertEqual(self.gdb.call("NvM_SetRamBlockStatus", 15, 1) & 0xFF, 0)

    def stop(self, sig=signal.SIGTERM):
        """Ends the run with sig; the exit code once the process has ended by itself."""
        self.detach()
        self.vecu._close_link()
        self.vecu.proc.send_signal(sig)
        return self.vecu.wait(120)


class NvMTestCase(unittest.TestCase):
    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="vecu-nvm-", dir=base)
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def folder(self, name, image=None):
        f = os.path.join(self.tmp, name)
        os.makedirs(f)
        if image is not None:
            ft.put_image(f, image)
        return f


class StartupTest(NvMTestCase):

    def test_new_image(self):
        f = self.folder("new")
        ecu = Ecu(self, f)  # started: the OS runs
        results, errors = ecu.results(), ecu.errors()
        self.assertEqual(ecu.memory.read("NvM_Cfg_ReadAllPending", "<B"), 0, "the read-all callback came")
        self.assertEqual(results[0], REQ_NOT_OK)
        for block in READ_ALL_BLOCKS:
            if block == 15:
                continue
            with self.subTest(block=block):
                self.assertEqual(results[block], REQ_INTEGRITY_FAILED)
                self.assertTrue(errors[block] & E_INTEGRITY)
        self.assertEqual(results[15], REQ_RESTORED)
        self.assertEqual(ecu.ram(DATA_15, 80), DEFAULT_15)
        self.assertEqual(results[16], REQ_SKIPPED)
        # The restored default is stored by the shutdown's write-all.
        self.assertEqual(ecu.stop(), 0)
        self.assertEqual(ft.reader(f).content(PID[15]), DEFAULT_15)

    def test_image_of_an_earlier_run(self):
        f = self.folder("earlier", earlier_image())
        ecu = Ecu(self, f)
        results = ecu.results()
        self.assertEqual(results[0], REQ_OK)
        self.assertEqual([results[b] for b in READ_ALL_BLOCKS], [REQ_OK] * len(READ_ALL_BLOCKS))
        self.assertEqual(ecu.ram(DATA_15, 80), pattern(PID[15], 80))
        self.assertEqual(ecu.ram(SHUTDOWN_INFO_READ, 3), pattern(PID[2], 3))
        for block, (name, size) in TEST_BLOCKS.items():
            with self.subTest(block=block):
                self.assertEqual(ecu.ram(name, size), pattern(TEST_BLOCK_PID[block], size))
        # The state manager's read-all callback marked block 2 as changed
        # (accepted: the block was no longer in work), so the shutdown stores it.
        self.assertTrue(ecu.block_state(2) & RAM_CHANGED)
        info = ecu.ram(SHUTDOWN_INFO, 3)
        copies = len(ft.reader(f).copies_of(PID[2]))
        self.assertEqual(ecu.stop(), 0)
        img = ft.reader(f)
        self.assertEqual(len(img.copies_of(PID[2])), copies + 1)
        self.assertEqual(img.content(PID[2]), info)


class ShutdownTest(NvMTestCase):

    def test_prepare_shutdown_request_writes_changed_blocks_and_maintains_the_redundant_block(self):
        f = self.folder("user6", earlier_image())
        damage_newest(f, PID[50])
        ecu = Ecu(self, f)
        # The read-all took the older copy of the redundant block.
        self.assertEqual(ecu.results()[50], REQ_OK)
        self.assertEqual(ecu.ram("SBTLwiRte_NvM_Block_Redundant", 2), pattern(PID[50], 2))
        gdb = ecu.attach()
        new15 = pattern(PID[15], 80, salt=1)
        ecu.change_15(new15)
        self.assertEqual(gdb.call("EcuM_SelectShutdownTarget", TARGET_RESET, 2) & 0xFF, 0)
        info = ecu.ram(SHUTDOWN_INFO, 3)
        gdb.call("Ecu_OrderlyShutdown")
        self.assertEqual(ecu.multi_callbacks(), [(WRITE_ALL, REQ_OK)])
        results = ecu.results()
        self.assertEqual((results[0], results[2], results[15]), (REQ_OK, REQ_OK, REQ_OK))

        img = ft.reader(f)
        self.assertEqual(img.content(PID[15]), new15)
        self.assertEqual(img.content(PID[2]), info)
        last_two = img.copies_of(PID[50])[-2:]
        self.assertEqual([c["good"] for c in last_two], [True, True], img.report())
        self.assertEqual([c["data"] for c in last_two], [pattern(PID[50], 2)] * 2)

        self.assertEqual(ecu.stop(), 0)
        again = Ecu(self, f)
        self.assertEqual(again.results()[15], REQ_OK)
        self.assertEqual(again.ram(DATA_15, 80), new15)
        self.assertEqual(again.ram(SHUTDOWN_INFO_READ, 3), info)

    def test_sigterm_and_sigint_shut_down_in_order_and_end_the_run(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                f = self.folder(sig.name, earlier_image())
                ecu = Ecu(self, f)
                gdb = ecu.attach()
                new15 = pattern(PID[15], 80, salt=sig)
                ecu.change_15(new15)
                self.assertEqual(gdb.call("EcuM_SelectShutdownTarget", TARGET_RESET, 1) & 0xFF, 0)
                info = ecu.ram(SHUTDOWN_INFO, 3)
                self.assertEqual(ecu.stop(sig), 0)
                self.assertFalse(ecu.vecu.killed, "the process ended by itself")
                img = ft.reader(f)
                self.assertEqual(img.content(PID[15]), new15)
                self.assertEqual(img.content(PID[2]), info)
                again = Ecu(self, f)
                self.assertEqual(again.ram(DATA_15, 80), new15)
                self.assertEqual(again.ram(SHUTDOWN_INFO_READ, 3), info)
                self.assertEqual(again.stop(), 0)

    def test_cancel_write_all_in_its_first_pass(self):
        f = self.folder("cancel", earlier_image())
        ecu = Ecu(self, f)
        gdb = ecu.attach()
        old15 = ecu.ram(DATA_15, 80)
        ecu.change_15(pattern(PID[15], 80, salt=2))
        # Block 2's job starts in the first main function; the cancel leaves it
        # to finish and cancels what remains. The shutdown routine asks for
        # the write-all again (refused while the pass runs) and runs it out.
        gdb.call_in_one_stop([("BswM_RequestMode", SHUTDOWN_USER, PREPARE_SHUTDOWN), ("NvM_MainFunction",),
                              ("NvM_CancelWriteAll",), ("Ecu_OrderlyShutdown",)])
        self.assertEqual(ecu.multi_callbacks(), [(WRITE_ALL, REQ_CANCELED)])
        results = ecu.results()
        self.assertEqual((results[0], results[2], results[15]), (REQ_CANCELED, REQ_OK, REQ_CANCELED))
        self.assertEqual(ft.reader(f).content(PID[15]), old15)

    def test_immediate_write_lands_between_write_all_blocks_and_standard_requests_wait(self):
        f = self.folder("immediate", earlier_image())
        ecu = Ecu(self, f)
        gdb = ecu.attach()
        ecu.change_15(pattern(PID[15], 80, salt=3))
        ecu.memory.write("SBTLwiRte_NvM_RamBlock1_Byte1", b"\x5A")
        source = ecu.memory.address("NvmTestDataDefault")
        results = gdb.call_in_one_stop([("BswM_RequestMode", SHUTDOWN_USER, PREPARE_SHUTDOWN),
                                        ("NvM_MainFunction",),  # block 2's job starts
                                        ("NvM_WriteBlock", 51, source),
                                        ("NvM_WriteBlock", 45, 0),
                                        ("Ecu_OrderlyShutdown",)])  # until nothing is queued
        self.assertEqual([r & 0xFF for r in results[2:4]], [0, 0])
        self.assertEqual([ecu.results()[b] for b in (2, 15, 45, 51)], [REQ_OK] * 4)

        img = ft.reader(f)
        newest = {b: img.newest(PID[b]) for b in (2, 15, 45, 51)}
        order = sorted(newest, key=lambda b: (img.order.index(newest[b]["sector"]), newest[b]["addr"]))
        self.assertEqual(order, [2, 51, 15, 45], img.report())
        self.assertEqual(newest[51]["data"], DEFAULT_15[:50])
        self.assertEqual(newest[45]["data"], b"\x5A")


class ResultsTest(NvMTestCase):
    """Job results over the real Fee and flash image, as users poll them."""

    def run_until_done(self, ecu, block):
        """Ticks until the block's request is no longer pending; its result."""
        for _ in range(200):
            ecu.clock.ticks(10)
            result = ecu.results()[block]
            if result != REQ_PENDING:
                return result
        self.fail(f"the request of block {block} did not end")

    def test_damaged_invalidated_and_failed_write(self):
        f = self.folder("results", earlier_image())
        damage_newest(f, PID[48])
        ecu = Ecu(self, f)
        # A copy whose check value does not match is an integrity failure.
        self.assertEqual(ecu.results()[48], REQ_INTEGRITY_FAILED)
        self.assertTrue(ecu.errors()[48] & E_INTEGRITY)
        self.assertEqual(ecu.results()[45], REQ_OK)
        gdb = ecu.attach()

        # An invalidated block reads as such.
        self.assertEqual(gdb.call("NvM_InvalidateNvBlock", 45) & 0xFF, 0)
        self.assertEqual(self.run_until_done(ecu, 45), REQ_OK)
        self.assertEqual(gdb.call("NvM_ReadBlock", 45, 0) & 0xFF, 0)
        self.assertEqual(self.run_until_done(ecu, 45), REQ_NV_INVALIDATED)
        self.assertEqual(ft.reader(f).content(PID[45]), "invalid")

        # Every flash write fails its verification: the write fails.
        link = ecu.vecu.link
        fls = link.devices().index("Fls")
        self.assertEqual(link.send_action(fls, FLS_INJECT_VERIFY, struct.pack("<II", 1, 1)), 0)
        ecu.memory.write("SBTLwiRte_NvM_RamBlock1_Byte1", b"\x33")
        self.assertEqual(gdb.call("NvM_WriteBlock", 45, 0) & 0xFF, 0)
        self.assertEqual(self.run_until_done(ecu, 45), REQ_NOT_OK)
        self.assertTrue(ecu.errors()[45] & E_REQ_FAILED)


if __name__ == "__main__":
    unittest.main()
