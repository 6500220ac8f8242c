"""The clock-driven periphery in the running process: the ADC driver's
devices after start-up and a refused conversion, the GPT driver's channel
expiring on directed master-clock time (services called with gdb), and the
"Port" device switching a pin to the ICU and PWM modes."""

import struct
import unittest

from gdbcall import Gdb
from vecu import DirectedCase, EventReceiver, RTVECU_EVENT

ADC_MODULE, GPT_MODULE = 123, 100
# "Adc": events Status, DET. Group devices: Value, Status, _Parent.
ADC_STATUS, ADC_DET = 1, 2
GROUP_VALUE, GROUP_STATUS = 1, 2
# "Gpt": events Mode, DET. Channel devices: events Status, Notification,
# Wakeup, Value, Target; actions Start, Stop, Notification, Wakeup, Value, Target.
GPT_MODE, GPT_DET = 1, 2
CH_STATUS, CH_TARGET = 1, 5
# "Port": action Mode, event Status.
PORT_MODE, PORT_STATUS = 1, 1
ICU_INDEX, PWM_INDEX = 6, 9


def words(*values):
    return struct.pack(f"<{len(values)}I", *values)


class PeripheryTest(DirectedCase):
    DIRECTED_START = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.clock.set_yield(False)
        names = ("Adc", "ADC_PRV_HW_SG1", "Gpt", "GptChannelConfiguration_0", "Port")
        cls.dev = {name: cls.link.device_id(name) for name in names}
        cls.events = EventReceiver()
        cls.addClassCleanup(cls.events.close)
        assert cls.link.subscribe(cls.events.port, cls.dev["GptChannelConfiguration_0"]) == 0
        cls.gdb = Gdb(cls.ecu.proc.pid)
        cls.addClassCleanup(cls.gdb.close)

    def poll(self, device, event, *values):
        err, data = self.link.read_state(self.dev[device], event, words(*values))
        self.assertEqual(err, 0)
        return data

    def targets(self):
        self.link.echo()
        return [m for m in self.events.drain()
                if m.type == RTVECU_EVENT and (m.dev, m.id) == (self.dev["GptChannelConfiguration_0"], CH_TARGET)]

    def reports(self, module):
        count = min(self.memory.read("Det_BufferIndex_u16", "<H"), 10)
        raw = self.memory.read_bytes("Det_ErrorEntryBuffer", 6 * count)
        entries = [struct.unpack_from("<HBBB", raw, 6 * i) for i in range(count)]
        return [e[1:] for e in entries if e[0] == module]

    def test_1_adc_ready_and_start_without_buffer(self):
        self.assertEqual(struct.unpack("<I", self.poll("Adc", ADC_STATUS)), (1,))
        self.assertEqual(struct.unpack("<I", self.poll("ADC_PRV_HW_SG1", GROUP_STATUS)), (0,))
        self.gdb.call("Det_Start")
        self.gdb.call("Adc_Impl_StartGroupConversion", 0)
        self.assertEqual(self.reports(ADC_MODULE), [(0, 0x02, 0x19)])
        self.assertEqual(struct.unpack("<3I", self.poll("Adc", ADC_DET)), (0, 4, 9))
        self.ticks(2)
        self.assertEqual(struct.unpack("<I", self.poll("ADC_PRV_HW_SG1", GROUP_STATUS)), (0,))

    def test_2_gpt_channel_on_master_clock(self):
        self.assertEqual(struct.unpack("<I", self.poll("Gpt", GPT_MODE)), (0,))
        self.gdb.call("Gpt_Init", 0)
        self.assertEqual(struct.unpack("<I", self.poll("Gpt", GPT_MODE)), (1,))
        self.gdb.call("Gpt_StartTimer", 1, 3)
        self.targets()
        elapsed = [self.gdb.call("Gpt_GetTimeElapsed", 1) & 0xFFFFFFFF]
        expiries = []
        ms = 0
        # Whole seconds, then the millisecond before and at each expiry.
        for step in (1000, 1000, 999, 1, 1000, 1000, 1000, 999, 1, 1000, 1000, 1000, 999, 1):
            self.ticks(step)
            ms += step
            if self.targets():
                expiries.append(ms)
            if ms % 1000 == 0 and ms <= 5000:
                elapsed.append(self.gdb.call("Gpt_GetTimeElapsed", 1) & 0xFFFFFFFF)
        self.assertEqual(expiries, [3000, 7000, 11000])
        self.assertEqual(elapsed, [0, 1, 2, 3, 0, 1])
        self.assertEqual(struct.unpack("<4I", self.poll("GptChannelConfiguration_0", CH_STATUS)), (2, 3, 0, 0))

    def test_3_port_mode_action_binds_icu_and_pwm(self):
        for index in (ICU_INDEX, PWM_INDEX):
            self.assertEqual(self.link.send_action(self.dev["Port"], PORT_MODE, words(64, index)), 0)
            pin, mode = struct.unpack_from("<2I", self.poll("Port", PORT_STATUS, 64))
            self.assertEqual((pin, mode), (64, index))


if __name__ == "__main__":
    unittest.main()
