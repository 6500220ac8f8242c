"""Start-up, run handling, wake-up validation and the mode manager's generic
port in the running process, read straight from the process's memory at the
symbol addresses (the executable is position dependent).
"""

import os
import struct
import unittest

from vecu import Vecu, bin_dir
from test_tasks import ProcessMemory, symbol_addresses

DIRECT_TICK = 7  # event of "SystemClock"
USER2_INDEX = 41  # position of mode-manager user 2 in the generic port's table
MODE_INFO_SIZE = 8  # BswM_ModeManagement_tst: the processing kind (enum), the valid flag


def group_vector(groups):
    v = bytearray(10)
    for g in groups:
        v[g // 8] |= 1 << (g % 8)
    return bytes(v)


START_GROUPS = [0, 1, 57, 58, 59, 60, 61, 62, 63, 64, 67, 68, 69, 70]
TEST_LAYER_GROUPS = [2] + list(range(13, 28)) + list(range(30, 44)) + [46, 51, 52] + list(range(59, 63))


class EcuMTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.ecu = Vecu()
        cls.ecu.start()
        cls.link = cls.ecu.link
        cls.clock = cls.link.devices().index("SystemClock")
        cls.symbols = symbol_addresses(os.path.join(bin_dir(), "vecu"))
        cls.memory = ProcessMemory(cls.ecu.proc.pid, cls.symbols)
        cls.wfd = os.open(f"/proc/{cls.ecu.proc.pid}/mem", os.O_RDWR)
        # Leave automatic mode, then let the 10 ms task run a few times.
        cls.ticks(1)
        cls.ticks(50)

    @classmethod
    def tearDownClass(cls):
        os.close(cls.wfd)
        cls.memory.close()
        cls.ecu.stop()
        cls.ecu.cleanup()

    @classmethod
    def ticks(cls, n):
        err, data = cls.link.read_state(cls.clock, DIRECT_TICK, struct.pack("<I", n))
        assert err == 0 and struct.unpack_from("<I", data)[0] == n, (err, data)

    def u8(self, name, offset=0):
        return os.pread(self.memory.fd, 1, self.symbols[name] + offset)[0]

    def u16(self, name, offset=0):
        return struct.unpack("<H", os.pread(self.memory.fd, 2, self.symbols[name] + offset))[0]

    def u32(self, name, offset=0):
        return struct.unpack("<I", os.pread(self.memory.fd, 4, self.symbols[name] + offset))[0]

    def det_reports(self):
        count = min(self.u16("Det_BufferIndex_u16"), 10)
        raw = os.pread(self.memory.fd, 6 * count, self.symbols["Det_ErrorEntryBuffer"])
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
        self.assertEqual([r for r in self.det_reports() if r[0] in (10, 29, 42)], [])

    def test_group_vector_of_the_start_up(self):
        raw = os.pread(self.memory.fd, 10, self.symbols["BswM_IPduGrpVctr_au8"])
        self.assertEqual(raw, group_vector(START_GROUPS + TEST_LAYER_GROUPS))

    def test_pending_source_expires_after_300_cycles(self):
        # What EcuM_SetWakeupEvent(0x40) does: pending, indicated, 300 cycles.
        def put(name, fmt, value):
            os.pwrite(self.wfd, struct.pack(fmt, value), self.symbols[name])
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
