"""Start-up, run handling, wake-up validation and the mode manager's generic
port in the running process, read straight from the process's memory at the
symbol addresses (the executable is position dependent).
"""

import os
import shutil
import struct
import tempfile
import unittest

from vecu import DirectedCase, DirectedClock, ProcessMemory, start_vecu

USER2_INDEX = 41  # position of mode-manager user 2 in the generic port's table
MODE_INFO_SIZE = 8  # BswM_ModeManagement_tst: the processing kind (enum), the valid flag


class EcuMTest(DirectedCase):

    WRITABLE = True

    @classmethod
    def start_process(cls):
        # On an erased flash the Fee's start-up scan finds every marker slot
        # blank, so the flash driver reports nothing into the ten-entry error
        # buffer that the tests below read.
        workdir = tempfile.mkdtemp(prefix="vecu-ecum-")
        cls.addClassCleanup(shutil.rmtree, workdir, True)
        with open(os.path.join(workdir, "vecu_mcal_fls.bin"), "wb") as f:
            f.write(b"\x15" * 195584)
        cls.ecu = start_vecu(cls, workdir=workdir)
        cls.link = cls.ecu.link
        cls.clock = DirectedClock(cls.link)
        cls.memory = ProcessMemory(cls.ecu.proc.pid, writable=cls.WRITABLE)
        cls.addClassCleanup(cls.memory.close)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.symbols = cls.memory.addresses
        # Let the 10 ms task run a few times.
        cls.ticks(50)

    def u8(self, name, offset=0):
        return self.memory.read(name, "<B", offset)

    def u16(self, name, offset=0):
        return self.memory.read(name, "<H", offset)

    def u32(self, name, offset=0):
        return self.memory.read(name, "<I", offset)

    def det_reports(self):
        count = min(self.u16("Det_BufferIndex_u16"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        return [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]

    def test_startup_reached_run(self):
        self.assertEqual(self.u8("EcuM_Prv_flgIsModuleInitialised_b"), 1)
        self.assertEqual(self.u8("EcuM_Prv_flgIsStartupTwoCalled_ab"), 1)
        self.assertEqual(self.u8("EcuM_Prv_dataPresentPhase_u8"), 3, "phase RUN after the first main function")
        self.assertEqual(self.u32("EcuM_Qx_adrConfigPtr_st"),
                         self.symbols["EcuM_Config_VPOSTBS_Variant_Master_Complexity1"])
        self.assertEqual(self.u8("EcuM_Prv_dataSelectedShutdownTarget_st"), 2, "default target: off")
        self.assertEqual(self.u8("NvM_Cfg_ReadAllPending"), 0, "the read-all loop ended")
        self.assertEqual(self.u8("BswM_Ini_b"), 1)

    def test_run_released_and_startup_wakeup_validated(self):
        self.assertEqual(self.u8("EcuM_Prv_RunRequested_u8"), 2, "RUN released was reported")
        self.assertEqual(self.u8("EcuM_Prv_Post_Run_Requested_u8"), 2, "POST_RUN released was reported")
        self.assertEqual(self.u32("EcuM_Prv_dataValidatedWakeupEvents_u32"), 0x02)
        self.assertEqual(self.u32("EcuM_Prv_dataValWkpEventsInd_u32"), 0, "indication consumed")

    def test_integration_step_requested_user_2_modes_0_then_1(self):
        self.assertGreaterEqual(self.u32("ComM_CyclicTask_u32"), 2)
        self.assertEqual(self.u16("BswM_Prv_ModeReq_auo", 2 * USER2_INDEX), 1)
        self.assertEqual(self.u8("BswM_Prv_ModeReqInfo_ast", MODE_INFO_SIZE * USER2_INDEX + 4), 1)
        # Neither request was refused (an unknown user or a mode above 7 would be).
        # The CAN state manager's initialisation, which comes before the mode
        # manager's, tells it of its three networks: "not initialised" three
        # times, nothing else. (The ten-entry error buffer is full before the
        # later reports of channel 8, which has no port in the mode manager.)
        self.assertEqual(sorted(r for r in self.det_reports() if r[0] in (10, 29, 42)),
                         [(42, 0, 5, 1)] * 3)

    def test_pending_source_expires_after_300_cycles(self):
        # What EcuM_SetWakeupEvent(0x40) does: pending, indicated, 300 cycles.
        def put(name, fmt, value):
            self.memory.write(name, struct.pack(fmt, value))
        put("EcuM_Prv_dataPendingWakeupEvents_u32", "<I", 0x40)
        put("EcuM_Prv_dataPndWkpEventsInd_u32", "<I", 0x40)
        put("EcuM_Prv_WkpSrcValidationTimeoutCtr_u16", "<H", 300)
        self.ticks(2990)  # 299 runs of the 10 ms task, give or take one
        self.assertEqual(self.u32("EcuM_Prv_dataPendingWakeupEvents_u32"), 0x40)
        self.assertEqual(self.u32("EcuM_Prv_dataExpiredWakeupEvents_u32"), 0)
        self.ticks(30)
        self.assertEqual(self.u32("EcuM_Prv_dataPendingWakeupEvents_u32"), 0)
        self.assertEqual(self.u32("EcuM_Prv_dataExpiredWakeupEvents_u32"), 0x40)
        self.assertEqual(self.u32("EcuM_Prv_dataValidatedWakeupEvents_u32"), 0x02)


if __name__ == "__main__":
    unittest.main()
