#!/usr/bin/python3
"""The 10 ms task's total: the mean run time of Os_Task_10ms in the running
process, read from the ECU's own run-time measurement.

Starts the real process with the clock directed, configures the run-time
measurement for Os_Task_10ms (as tests/system/test_measure.py does) and reads
its mean, minimum and maximum run time over samples of 100 ticks, in the
measurement's 80 MHz stopwatch ticks, printed in ns.

    VECU_BIN=build/default/bin bench/task10_total.py [--samples N]
"""

import argparse
import os
import statistics
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "system"))

from vecu import DirectedClock, ProcessMemory, Vecu  # noqa: E402

STOPWATCH_HZ = 80000000
TASK_10MS = 6  # index in Os_const_tasks
NO_FILTER = 0xFFFF
INPUT_CONFIG = struct.Struct("<IHxx")
RESULT = struct.Struct("<8I")  # avgRT minRT maxRT avgCD minCD maxCD calls reentries
SAMPLE_TIME_OFFSET = 4 * INPUT_CONFIG.size
TRIGGER_OFFSET = SAMPLE_TIME_OFFSET + 1
BRING_UP_TICKS = 2000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--samples", type=int, default=20, help="samples of 100 ticks")
    args = parser.parse_args()

    ns = 1e9 / STOPWATCH_HZ
    means, mins, maxs = [], [], []
    with Vecu(directed=True, start_timeout=60.0) as ecu:
        clock = DirectedClock(ecu.link)
        clock.set_yield(False)
        clock.ticks(BRING_UP_TICKS)
        with ProcessMemory(ecu.proc.pid, writable=True) as mem:
            task = mem.unpack("Os_const_tasks", "<Q", 8 * TASK_10MS)[0]
            mem.write("kvo_Runtime_Input_st", INPUT_CONFIG.pack(task, NO_FILTER))
            mem.write("kvo_Runtime_Input_st", bytes([1, 0]), SAMPLE_TIME_OFFSET)
            clock.ticks(100)
            for n in range(1, args.samples + 1):
                mem.write("kvo_Runtime_Input_st", bytes([n & 0xFF]), TRIGGER_OFFSET)
                clock.ticks(100)
                avg, lo, hi, *_rest = mem.unpack("kvo_Runtime_Output_st", RESULT)
                means.append(avg * ns)
                mins.append(lo * ns)
                maxs.append(hi * ns)
    print(f"Os_Task_10ms run time over {args.samples} samples of 100 ticks:")
    print(f"  mean  median {statistics.median(means):.0f} ns (samples {min(means):.0f} to {max(means):.0f})")
    print(f"  min   median {statistics.median(mins):.0f} ns")
    print(f"  max   median {statistics.median(maxs):.0f} ns")


if __name__ == "__main__":
    main()
