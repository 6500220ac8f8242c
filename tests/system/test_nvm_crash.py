"""The NVRAM manager's shutdown write-all cut short by the flash store's test
cut (VECU_FLS_CUT_PAGES), at seeded points of its history: after every cut
and a restart, each block the shutdown carried reads either its old or its
new contents, never a torn mix, and the independent reader of the image
agrees with what the ECU read.

The write-all carries blocks 2 and 15; besides it a standard write of block
48 (2050 bytes) is queued and immediate writes of blocks 51, then 52, come
in. The shutdown is started alternately by the ECU's own routine (the
prepare-shutdown request, called through gdb as the ECU reset calls it) and
by SIGTERM.
"""

import os
import random
import shutil
import signal
import tempfile
import unittest

import feetool as ft
from gdbcall import Gdb, GdbError
from test_nvm import (DATA_15, DEFAULT_15, GRACE, PID, REQ_OK, SHUTDOWN_INFO, SHUTDOWN_INFO_READ, TARGET_RESET,
                      earlier_image, pattern)
from vecu import LinkError, ProcessMemory, Vecu

RAM_48 = "SBTLwiRte_NvM_RamBlock4_maxSectorSize"
SOURCE_51_52 = "NvmTestDataDefault"
CUTS = 6


class Scenario:
    """Old and new contents of the carried blocks, by persistent id."""

    def __init__(self):
        self.old = {PID[b]: pattern(PID[b], n) for b, n in ((2, 3), (15, 80), (48, 2050), (51, 50), (52, 7))}
        self.new = {PID[15]: pattern(PID[15], 80, salt=5), PID[48]: pattern(PID[48], 2050, salt=5),
                    PID[51]: DEFAULT_15[:50], PID[52]: DEFAULT_15[:7]}


class WriteAllCrashTest(unittest.TestCase):
    def setUp(self):
        base = "/dev/shm" if os.path.isdir("/dev/shm") else None
        self.tmp = tempfile.mkdtemp(prefix="vecu-nvm-crash-", dir=base)
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.image = earlier_image()
        self.s = Scenario()

    def start(self, folder, env=None):
        ecu = Vecu(workdir=folder, env=env, directed=True, args=[GRACE])
        ecu.start()
        self.addCleanup(ecu.stop)
        return ecu

    def run_scenario(self, folder, by_signal, cut=None):
        """Changes the blocks and shuts down; the process's exit code and the
        new contents of block 2."""
        ft.put_image(folder, self.image)
        ecu = self.start(folder, env={"VECU_FLS_CUT_PAGES": str(cut)} if cut else None)
        with ProcessMemory(ecu.proc.pid, writable=True) as memory:
            memory.write(DATA_15, self.s.new[PID[15]])
            memory.write(RAM_48, self.s.new[PID[48]])
            source = memory.address(SOURCE_51_52)
            gdb = Gdb(ecu.proc.pid)
            info = None
            try:
                gdb.call_in_one_stop([("NvM_SetRamBlockStatus", 15, 1),
                                      ("EcuM_SelectShutdownTarget", TARGET_RESET, 2)])
                info = memory.read_bytes(SHUTDOWN_INFO, 3)
                # 51 is taken from the immediate queue by the first main
                # function; 52 comes in behind it.
                calls = [("NvM_WriteBlock", 48, 0), ("NvM_WriteBlock", 51, source), ("NvM_MainFunction",),
                         ("NvM_WriteBlock", 52, source)]
                if not by_signal:
                    calls.append(("Ecu_OrderlyShutdown",))
                results = gdb.call_in_one_stop(calls)
                self.assertEqual([results[i] & 0xFF for i in (0, 1, 3)], [0, 0, 0])
            except GdbError:
                # The cut killed the process inside the shutdown routine.
                self.assertIsNotNone(cut)
            finally:
                gdb.close()
        ecu._close_link()
        if ecu.running():
            ecu.proc.send_signal(signal.SIGTERM)
        return ecu.wait(120), info

    def check_restart(self, folder, info):
        img = ft.reader(folder)
        new = dict(self.s.new)
        if info is not None:
            new[PID[2]] = info
        for pid, old in self.s.old.items():
            with self.subTest(pid=pid):
                self.assertIn(img.content(pid), (old, new.get(pid, old)), img.report())
        ecu = self.start(folder)
        with ProcessMemory(ecu.proc.pid) as memory:
            results = memory.read_bytes("NvM_Prv_stRequestResult_rAwAM_au8", 53)
            self.assertEqual((results[2], results[15], results[48]), (REQ_OK, REQ_OK, REQ_OK))
            self.assertEqual(memory.read_bytes(DATA_15, 80), img.content(PID[15]))
            self.assertEqual(memory.read_bytes(RAM_48, 2050), img.content(PID[48]))
            self.assertEqual(memory.read_bytes(SHUTDOWN_INFO_READ, 3), img.content(PID[2]))
        ecu.kill()

    def test_cut_at_seeded_points_of_the_shutdown_write_all(self):
        probe = os.path.join(self.tmp, "probe")
        os.makedirs(probe)
        code, info = self.run_scenario(probe, by_signal=True)
        self.assertEqual(code, 0)
        written = ft.read_image(probe)
        img = ft.reader(probe)
        for pid, data in {**self.s.new, PID[2]: info}.items():
            self.assertEqual(img.content(pid), data, pid)
        pages = sum(1 for k in range(0, len(self.image), 8) if written[k:k + 8] != self.image[k:k + 8])
        self.assertGreater(pages, 2050 // 8)

        points = sorted(random.Random(25).sample(range(1, pages + 1), CUTS))
        for i, n in enumerate(points):
            by_signal = i % 2 == 0
            with self.subTest(cut=n, by="SIGTERM" if by_signal else "prepare-shutdown request"):
                f = os.path.join(self.tmp, f"cut{n}")
                os.makedirs(f)
                try:
                    code, info = self.run_scenario(f, by_signal, cut=n)
                except (LinkError, OSError):
                    code, info = None, None
                self.assertIn(code, (None, -signal.SIGKILL), "the cut ended the run")
                self.check_restart(f, info)


if __name__ == "__main__":
    unittest.main()
