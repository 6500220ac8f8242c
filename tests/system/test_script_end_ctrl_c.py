"""Ctrl-C in a user's script and at its prompts: a prompt (Python's, `-i`,
a debugger's) shows it and goes on, a Ctrl-C's traceback ends in the
script's code, and looking at the handler changes nothing.

What these tests share with the other files of a script's end is in
script_end.py."""

import itertools
import os
import pty
import re
import select
import signal
import subprocess
import sys
import time
import unittest

from script_end import READ_CALL, GUARD_S, ScriptEndTest, abort, package_env, pythons, start_script

# The number of the system call pselect6(), in which a prompt waits for its
# line (/proc/PID/syscall).
PSELECT_CALL = {"x86_64": "270", "aarch64": "72"}

# An ECU owned by a `with` block, and a Ctrl-C the script does not catch
# while it sleeps there: Python shows its traceback. argv "look": first the
# script looks at SIGINT's handler, as a debugger, help() or a test's mock
# would (each more than once within 5 s, once from a thread of its own),
# says what it saw, how many Ctrl-Cs the package counted and whether the
# ECU answers.
OWNED_CTRL_C_SCRIPT = r'''
import inspect
import pydoc
import signal
import sys
import threading
import time
import unittest.mock

from vecuclient import lifetime
from vecuclient.ecu import Vecu

with Vecu(directed=True) as ecu:
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    if sys.argv[1:] == ["look"]:
        handler = signal.getsignal(signal.SIGINT)
        seen = [hasattr(handler, "__call__"), hasattr(handler, "__call__")]
        reader = threading.Thread(target=lambda: seen.append(hasattr(handler, "__call__")))
        reader.start()
        reader.join()
        seen.append(bool(inspect.getmembers(handler)))
        seen.append(callable(unittest.mock.create_autospec(handler)))
        seen += [inspect.signature(handler), inspect.signature(handler), inspect.getfullargspec(handler).args,
                 "_interrupt" in pydoc.render_doc(handler)]
        print("looked", *seen, lifetime.interrupt_count(), *ecu.link.echo(b"on"), flush=True)
    print("sleeping", flush=True)
    time.sleep(3600)
'''

# A script stopped at breakpoint() with an ECU without an owner: pdb reads
# its commands from standard input (a pipe). Once continued, it says
# whether the ECU answers; its `finally` and exit handler say they ran.
PDB_SCRIPT = r'''
import atexit
import pdb
import sys
import time

from vecuclient.ecu import start_vecu

how = sys.argv[1]
atexit.register(print, "atexit", flush=True)
ecu = start_vecu(directed=True)
print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
sys.stdin.readline()
try:
    if how == "breakpoint":
        breakpoint()
    elif how == "post-mortem":
        try:
            1 / 0
        except ZeroDivisionError:
            pdb.post_mortem()
    else:  # pdb leaves SIGINT's handler as it is once continued
        pdb.Pdb(nosigint=True).set_trace()
        print("sleeping", flush=True)
        time.sleep(3600)
    print("went on", *ecu.link.echo(b"on"), flush=True)
except KeyboardInterrupt:
    print("KeyboardInterrupt", flush=True)
finally:
    print("finally", flush=True)
'''


class CtrlCTest(ScriptEndTest):
    def test_ctrl_c_at_a_prompt_is_shown_and_the_prompt_goes_on(self):
        for flags in ((), ("-i",)):
            with self.subTest(python=" ".join(("python3",) + flags)):
                self.prompt_session(flags)

    def prompt_session(self, flags):
        """python3 at a terminal (a pseudo-terminal): an ECU started there,
        a Ctrl-C while a statement runs (twice), the prompt goes on, exit()
        ends the ECU."""
        master, slave = pty.openpty()
        proc = start_script([sys.executable, *flags], env=package_env(), stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        self.addCleanup(self.end, proc)
        self.addCleanup(os.close, master)
        seen = bytearray()

        def until(marker):
            marker = marker.encode()
            deadline = time.monotonic() + GUARD_S
            while marker not in seen:
                ready, _, _ = select.select([master], [], [], max(deadline - time.monotonic(), 0))
                if not ready:  # the stacks go to the terminal too
                    how = abort(proc)
                    while select.select([master], [], [], 0)[0]:
                        try:
                            more = os.read(master, 4096)
                        except OSError:  # no process has the terminal open any more
                            break
                        if not more:
                            break
                        seen.extend(more)
                    self.fail(f"no {marker!r} in {GUARD_S} s; {how}:\n{seen.decode(errors='replace')}")
                try:
                    more = os.read(master, 4096)
                except OSError:  # the terminal's other side is closed: the process ended
                    more = b""
                if not more:
                    self.fail(f"no {marker!r}:\n{seen.decode(errors='replace')}")
                seen.extend(more)
            at = seen.index(marker) + len(marker)
            text = bytes(seen[:at])
            del seen[:at]
            return text.decode(errors="replace")

        def type_line(line):
            os.write(master, line.encode() + b"\n")

        # What the prompt prints is marked by a text the typed line (echoed) does not hold.
        type_line("import time; from vecuclient.ecu import start_vecu")
        type_line("ecu = start_vecu(directed=True); print('E' 'CU', ecu.proc.pid, ecu.workdir, 'E' 'ND')")
        pid, folder, _ = until("END").rsplit("ECU", 1)[1].split()
        ecu = self.running_ecu(pid, folder)
        for _ in range(2):  # the second soon after the first: one the prompt has shown is no first of two
            type_line("print('SLE' 'EPING'); time.sleep(600)")
            until("SLEEPING\r\n")
            proc.send_signal(signal.SIGINT)
            shown = until(">>> ")
            self.assertIn("KeyboardInterrupt", shown)
        type_line("print('AL' 'IVE', ecu.link.echo(b'x'))")
        until("ALIVE (0, b'x')")
        type_line("exit()")
        try:
            proc.wait(GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail("the prompt did not end")
        self.assertEqual(proc.returncode, 0)
        self.assert_gone(ecu)

    def test_a_ctrl_c_traceback_ends_in_the_scripts_code(self):
        # As with Python's own handler: not in the package's handler, which
        # decided that the Ctrl-C is the script's KeyboardInterrupt.
        proc = self.run_script(OWNED_CTRL_C_SCRIPT)
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "sleeping")
        self.assert_ctrl_c_traceback_ends_in_the_script(proc, ecu)

    def test_looking_at_the_ctrl_c_handler_changes_nothing(self):
        # Reading its attributes, inspecting or mocking it counts as no
        # Ctrl-C, under every Python at hand: the script goes on, its ECU
        # answers, and a Ctrl-C then is the script's, its traceback ending
        # in the script's code.
        for python in pythons():
            with self.subTest(python=python):
                proc = self.run_script(OWNED_CTRL_C_SCRIPT, "look", python=python)
                ecu = self.ecu_line(proc)
                self.assertEqual(self.read_line(proc), "looked True True True True True (signum, frame) "
                                                       "(signum, frame) ['signum', 'frame'] True 0 0 b'on'")
                self.assertEqual(self.read_line(proc), "sleeping")
                self.assert_ctrl_c_traceback_ends_in_the_script(proc, ecu)

    def assert_ctrl_c_traceback_ends_in_the_script(self, proc, ecu):
        before = self.out[proc.stderr.fileno()]
        proc.send_signal(signal.SIGINT)
        try:
            _, err = proc.communicate(timeout=GUARD_S)
        except subprocess.TimeoutExpired:
            self.fail_hung(proc, f"the script did not end in {GUARD_S} s")
        err = (before + err).decode(errors="replace")
        self.assertEqual(proc.returncode, -signal.SIGINT, err)
        frames = re.findall(r'^  File "(.*)", line \d+, in ', err.partition("\nKeyboardInterrupt\n")[0], re.M)
        self.assertEqual(frames[-1:], [os.path.join(self.folder, "script.py")], err)
        self.assert_gone(ecu)

    def test_ctrl_c_at_a_debuggers_prompt_is_the_prompts_own(self):
        # As at Python's prompt: pdb shows each, two within 5 s end nothing,
        # and the script goes on once continued (under every Python at hand),
        # at a breakpoint and post mortem alike. One that a prompt took
        # counts for no second: after one at a prompt that leaves SIGINT's
        # handler as it is once continued (nosigint), a Ctrl-C in the
        # script's code is its KeyboardInterrupt, also within the 5 s.
        # Each comes once pdb waits for its line: one that lands while it
        # flushes its prompt Python's input() drops, with or without the package.
        went_on = "went on 0 b'on'\nfinally\natexit\n"
        for python, (how, at_prompt, out) in itertools.product(pythons(), (
                ("breakpoint", 2, went_on), ("post-mortem", 2, went_on),
                ("nosigint", 1, "sleeping\nKeyboardInterrupt\nfinally\natexit\n"))):
            with self.subTest(how, python=python):
                proc = self.run_script(PDB_SCRIPT, how, python=python)
                ecu = self.ecu_line(proc)
                self.read_until(proc, b"(Pdb) ")
                for _ in range(at_prompt):
                    self.wait_for_the_read_of(proc, 0)
                    proc.send_signal(signal.SIGINT)
                    self.assertIn("--KeyboardInterrupt--", self.read_until(proc, b"(Pdb) "))
                proc.stdin.write(b"c\n")
                if how == "nosigint":
                    self.assertEqual(self.read_line(proc), "sleeping")
                    out = out.partition("\n")[2]
                    proc.send_signal(signal.SIGINT)
                self.assertEqual(self.assert_ended(proc, ecu, 0), out)
                self.assertEqual(self.stderr, "")

    def wait_for_the_read_of(self, proc, fd):
        """Until the script's main thread waits in a read of descriptor `fd`."""
        deadline = time.monotonic() + GUARD_S
        while self.system_call(proc)[:2] != [READ_CALL[os.uname().machine], hex(fd)]:
            if time.monotonic() > deadline:
                self.fail_hung(proc, f"the script does not read descriptor {fd}")
            time.sleep(0.01)

    def test_a_ctrl_c_at_a_prompts_line_is_shown_as_python_shows_it(self):
        # No frame of Python's runs while the prompt waits for its line
        # (in pselect6() on standard input): "KeyboardInterrupt" alone, and
        # the prompt goes on.
        master, slave = pty.openpty()
        proc = start_script([sys.executable], env=package_env(), stdin=slave, stdout=slave, stderr=slave)
        os.close(slave)
        self.addCleanup(self.end, proc)
        self.addCleanup(os.close, master)
        seen = b""

        def until(marker):
            nonlocal seen
            deadline = time.monotonic() + GUARD_S
            while marker not in seen:
                ready, _, _ = select.select([master], [], [], max(deadline - time.monotonic(), 0))
                self.assertTrue(ready, f"no {marker!r} in {GUARD_S} s: {seen!r}")
                seen += os.read(master, 4096)
            shown, seen = seen.split(marker, 1)
            return shown.decode(errors="replace")

        os.write(master, b"import vecuclient.ecu; print('IMPORT' 'ED')\n")
        until(b"IMPORTED")
        until(b">>> ")
        deadline = time.monotonic() + GUARD_S
        while self.system_call(proc)[:2] != [PSELECT_CALL[os.uname().machine], "0x1"]:
            self.assertLess(time.monotonic(), deadline, "the prompt does not wait for its line")
            time.sleep(0.01)
        proc.send_signal(signal.SIGINT)
        self.assertEqual(until(b">>> ").split(), ["KeyboardInterrupt"])
        os.write(master, b"print('AL' 'IVE')\n")
        until(b"ALIVE")


if __name__ == "__main__":
    unittest.main()
