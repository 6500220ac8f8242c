"""Loaded into gdb's own Python by gdbcall: the convenience function
$_vecu_replayed(), which every dynamic printf point of gdbcall evaluates.

When a signal reaches a thread while gdb steps it over a breakpoint, gdb
delivers the signal with the thread still at the breakpoint's address; the
handler returns there, and gdb reports the breakpoint a second time although
the function was entered once. The process's interrupt emulation signals its
application thread at any moment, so a printf point at a function's entry can
print one call two or more times.

Such a report is recognised by what the kernel leaves on the stack: the
signal frame below the red zone saves the stack pointer and, next to it, the
instruction pointer of the interrupted code, which for a replay are the
thread's stack pointer and the point's address. Frames found are cleared, so
a frame is only ever seen by the report that follows it. Two further checks
keep a signal that happened to arrive just as a fresh call reached the entry
from passing for a replay: the thread's registers are those of the point's
last report on that thread, and a mark left in the red zone at that report is
still there (between two calls the function's body or its caller almost
always writes there, or the registers differ). One register may differ,
gdb's own doing, which is undone (see invoke).
"""

import struct

import gdb

# How far below the red zone the signal frame lies: the saved registers come
# after the floating-point state (a few KiB at most).
SCAN = 16 * 1024
RED_ZONE = 128
PAGE = 4096
REGISTERS = ("rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rbp", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15")
MARK_KEY = 0x5A17C3E9D2B64F81
WORD = 0xFFFFFFFFFFFFFFFF

_last = {}  # (thread, pc) -> (rsp, registers, mark) of the last report kept
_serial = 0


def _readable(inferior, low, high):
    """The bytes of [low, high) from the highest readable page down (the
    main thread's stack may not yet reach the whole range); (start, bytes)."""
    start = low
    while start < high:
        try:
            return start, bytes(inferior.read_memory(start, high - start))
        except gdb.MemoryError:
            start = (start // PAGE + 1) * PAGE
    return high, b""


class Replayed(gdb.Function):
    """1 when the breakpoint just hit reports again a call already reported."""

    def __init__(self):
        super().__init__("_vecu_replayed")

    def invoke(self):
        global _serial
        frame = gdb.selected_frame()
        inferior = gdb.selected_inferior()
        rsp, pc, *registers = (int(frame.read_register(r)) & WORD for r in ("rsp", "pc") + REGISTERS)
        key = (gdb.selected_thread().global_num, pc)

        start, memory = _readable(inferior, rsp - SCAN, rsp - RED_ZONE)
        pattern = struct.pack("<QQ", rsp, pc)
        signalled = False
        at = memory.rfind(pattern)
        while at >= 0:
            if (start + at) % 8 == 0:
                signalled = True
                inferior.write_memory(start + at + 8, bytes(8))
            at = memory.rfind(pattern, 0, at)

        slot = rsp - 8
        try:
            found_mark = struct.unpack("<Q", bytes(inferior.read_memory(slot, 8)))[0]
        except gdb.MemoryError:
            found_mark = None
        last = _last.get(key)
        if signalled and last is not None and last[0] == rsp and last[2] == found_mark:
            changed = [i for i, (was, now) in enumerate(zip(last[1], registers)) if was != now]
            if not changed:
                return 1
            # gdb steps over a breakpoint out of line, an instruction that
            # addresses relative to its own address through a scratch
            # register holding the address after it; a signal in that step
            # leaves the scratch register so. The function gets its own
            # value back.
            after = pc + frame.architecture().disassemble(pc)[0]["length"]
            if len(changed) == 1 and registers[changed[0]] == after:
                gdb.parse_and_eval(f"${REGISTERS[changed[0]]} = {last[1][changed[0]]:#x}")
                return 1
        _serial += 1
        mark = (_serial * 0x9E3779B97F4A7C15 ^ MARK_KEY) & WORD
        try:
            inferior.write_memory(slot, struct.pack("<Q", mark))
        except gdb.MemoryError:
            mark = None
        _last[key] = (rsp, tuple(registers), mark)
        return 0


Replayed()
