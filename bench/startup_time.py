#!/usr/bin/python3
"""Start-up time: from process start to the first run of an OS task.

Starts the real process and reads the 2 ms task's activity counter
(kvo_OsCounters_Cnt_2ms_u32) from the process's memory until it leaves 0:
the first task has run. The time includes loading the virtual-machine
library, the static construction, both start-up lists (the NVRAM read-all
wait included) and the OS start. Measured side by side on a new flash image
(fresh working directory: the image is created) and on an existing one (the
same directory again). Beside the wall time it reports the processor time
all the process's threads had used by then and the time they had waited for
a processor (the run queue, /proc/<pid>/task/*/schedstat): on a loaded
machine the wait is what grows.

The counter is read every half millisecond, not in a busy loop: a poller
that keeps a processor busy beside the starting process made its start 5 to
7 ms longer on the virtual machines this runs on (measured with the
process's own clock), so the figure includes up to about 0.6 ms of polling
delay instead.

    VECU_BIN=build/default/bin bench/startup_time.py [--rounds R]
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

COUNTER = "kvo_OsCounters_Cnt_2ms_u32"
POLL_S = 0.0005  # between two reads of the counter


def counter_address(exe):
    out = subprocess.run(["nm", "--defined-only", exe], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == COUNTER:
            return int(parts[0], 16)
    raise SystemExit(f"{COUNTER} not found in {exe}")


def scheduled(pid):
    """Nanoseconds on a processor and waiting for one, summed over the threads."""
    run = wait = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                fields = f.read().split()
        except OSError:
            continue  # ended meanwhile
        run += int(fields[0])
        wait += int(fields[1])
    return run, wait


def one_start(exe, workdir, address, timeout=20.0):
    """Seconds from spawning the process until the first task ran, and the
    processor and run-queue seconds of its threads by then."""
    t0 = time.perf_counter()
    proc = subprocess.Popen([exe, "--vm-port=0", "--vm-can-port=0", "--vm-stop-grace-ms=200", "--cosim-port=0"], cwd=workdir,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        fd = None
        while True:
            if time.perf_counter() - t0 > timeout:
                raise RuntimeError("no task ran in time")
            try:
                if fd is None:
                    # Until the exec is done the pid still runs this interpreter.
                    if os.readlink(f"/proc/{proc.pid}/exe") != exe:
                        continue
                    fd = os.open(f"/proc/{proc.pid}/mem", os.O_RDONLY)
                value = struct.unpack("<I", os.pread(fd, 4, address))[0]
            except OSError:
                # Not mapped yet (still executing the loader): retry.
                if fd is not None:
                    os.close(fd)
                    fd = None
                value = 0
            if value != 0:
                elapsed = time.perf_counter() - t0
                run, wait = scheduled(proc.pid)
                break
            time.sleep(POLL_S)
        if fd is not None:
            os.close(fd)
        return elapsed, run / 1e9, wait / 1e9
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()
    exe = os.path.abspath(os.path.join(os.environ.get("VECU_BIN", "build/default/bin"), "vecu"))
    address = counter_address(exe)
    new_image, existing_image = [], []
    for _ in range(args.rounds):
        workdir = tempfile.mkdtemp(prefix="vecu-start-")
        try:
            new_image.append(one_start(exe, workdir, address))
            existing_image.append(one_start(exe, workdir, address))
        finally:
            shutil.rmtree(workdir, ignore_errors=True)
    for name, starts in (("new flash image", new_image), ("existing flash image", existing_image)):
        values = [s[0] for s in starts]
        print(f"{name:22s} median {statistics.median(values) * 1000:7.1f} ms  "
              f"min {min(values) * 1000:7.1f} ms  max {max(values) * 1000:7.1f} ms  ({len(values)} starts)  "
              f"processor {statistics.median(s[1] for s in starts) * 1000:6.1f} ms  "
              f"run queue {statistics.median(s[2] for s in starts) * 1000:6.1f} ms")
    ratio = statistics.median(s[0] for s in new_image) / statistics.median(s[0] for s in existing_image)
    print(f"ratio new/existing      {ratio:.2f}")


if __name__ == "__main__":
    main()
