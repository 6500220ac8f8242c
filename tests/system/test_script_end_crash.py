"""An ECU that crashes under a user's script (SIGSEGV from the test, or a
SIGKILL as from the out-of-memory killer): the crash is named once, with
how the ECU ended, beside the script's own error and exit code, also when
a signal then ends the script (the package's own kill is not what ended
the ECU); a crash that only a thread met fails the script's `with` block;
a thread waiting on a tester does not keep the script alive after it.

What these tests share with the other files of a script's end is in
script_end.py."""

import contextlib
import os
import signal
import unittest

from script_end import ScriptEndTest, TESTER_PRELUDE
from vecu import start_vecu


class CrashTest(ScriptEndTest):
    # An ECU that crashes under the script: the test sends it SIGSEGV once
    # the script has said "ecu PID FOLDER"; the script waits for its end.
    # argv[1], the script's shape: "bridge" (docs/can-bridge.md's first
    # example in a `with Vecu` block: a bridge stepping it and a tester),
    # "reset" (the same on the bridge follow_reset() returns, the new start
    # crashing), "fixture" (client/README.md's fixture: `with Vecu(...) as
    # ecu, CanBridge(ecu) as bridge:`), "held" (the same, its stepping
    # loop held between two steps, from before the crash until the
    # block's close halts it: no step meets the link the crash broke),
    # "alone" (an ECU of start_vecu()
    # without a bridge, which the script's end stops) or "started"
    # (canbridge.start(), a tester on it). argv[2], what the script does
    # then: "end" (goes on to its last line), "raise" (an error of its
    # own), "assert" (a failed assert), "wait" (says "crashed" and waits
    # for the test's signal), "signal" (says "waiting" at once, without
    # waiting for a crash, and waits for the test's signal) or "sniff" (a
    # thread of its own waits in the tester's sniff() without a time-out
    # from before the crash on, and the main thread goes on to its last
    # line). "follow": client/README.md's fixture, whose bridge a thread of
    # the script's follows in follow_reset() from before the "ecu" line on
    # (expect_reset() announced a reset that never comes); the main thread
    # then waits for that thread.
    CRASH_SCRIPT = TESTER_PRELUDE + r"""
import threading

from vecuclient import canbridge

how, then = sys.argv[1:3]


def crashes(ecu, sock=None):
    if then == "sniff":
        threading.Thread(target=sock.sniff, kwargs=dict(count=1)).start()
    print("ecu", ecu.proc.pid, ecu.workdir, flush=True)
    sys.stdin.readline()
    if then == "signal":
        print("waiting", flush=True)
        while True:  # until the test's signal, whichever thread it reaches
            time.sleep(0.1)
    while ecu.running():
        time.sleep(0.01)
    if then == "raise":
        raise RuntimeError("mine")
    assert then != "assert", "mine"
    if then == "wait":
        print("crashed", flush=True)
        while True:  # until the test's signal, whichever thread it reaches
            time.sleep(0.1)


def inside(thread, name):  # whether `thread` runs the function `name`
    frame = sys._current_frames().get(thread.ident)
    while frame is not None and frame.f_code.co_name != name:
        frame = frame.f_back
    return frame is not None


def answered(bridge):
    if how != "started":
        bridge.run()
    sock = bridge.tester(0x740, 0x760)
    assert ask(sock, "3e 00") == "7e00"  # asked once
    return sock


if how == "alone":
    crashes(start_vecu(directed=True))
elif how == "started":
    bridge = canbridge.start(directed=True)
    crashes(bridge.ecu, answered(bridge))
elif how == "fixture":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        crashes(ecu, answered(bridge))
elif how == "held":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        sock = answered(bridge)
        step, hold, held = bridge._step, threading.Event(), threading.Event()

        def held_step(*args):
            step(*args)
            if hold.is_set():  # between this step and the next, until the halt
                held.set()
                bridge._halt.wait()

        bridge._step = held_step
        hold.set()
        held.wait()
        crashes(ecu, sock)
elif how == "follow":
    with Vecu(directed=True) as ecu, CanBridge(ecu) as bridge:
        bridge.run()
        bridge.expect_reset()
        follow = threading.Thread(target=bridge.follow_reset)
        follow.start()
        while not inside(follow, "_await_reset"):
            time.sleep(0.01)
        crashes(ecu)
        follow.join()
else:
    with Vecu(directed=True) as ecu:
        bridge = CanBridge(ecu)
        sock = answered(bridge)
        if how == "reset":
            bridge.expect_reset()
            assert ask(sock, "11 01", timeout=120) == "5101"  # asked once (it resets): a guard on its answer
            bridge = bridge.follow_reset()
            sock = bridge.tester(0x740, 0x760)
            assert ask(sock, "3e 00") == "7e00"  # asked once
        crashes(ecu, sock)
print("last line", flush=True)
"""

    CRASHED = "the ECU (process {}) ended without the script ending it: killed by {}"

    def run_crash(self, how, then, sig=signal.SIGSEGV):
        """The crash script, its ECU crashed (killed by `sig`, from
        outside the package): (process, ECU)."""
        proc = self.run_script(self.CRASH_SCRIPT, how, then)
        ecu = self.ecu_line(proc)
        os.kill(ecu[0], sig)
        return proc, ecu

    def crashed(self, ecu, sig=signal.SIGSEGV):
        return self.CRASHED.format(ecu[0], sig.name)

    def assert_failed(self, proc, ecu, returncode):
        """The script ended with `returncode` and a traceback, and its ECU
        and the ECU's folder are gone: its standard error."""
        err = self.stderr_at_end(proc)
        self.assertEqual(proc.returncode, returncode, err)
        self.assertEqual(err.count("Traceback"), 1, err)
        self.assert_gone(ecu)
        return err

    def test_an_ecu_that_crashes_is_named_once_with_how_it_ended(self):
        # Where the script's own code runs to its end, its ECU's end, which
        # no act of the script caused, is said once: in one line where the
        # script's end stops the ECU, the same whether or not the bridge's
        # stepping met the broken link first; raised at the end of the
        # ECU's `with` block, as a bridge's close raises it, so that a
        # script (or a fixture) whose ECU crashed fails; by the bridge's
        # close in the fixture, also when the close finds its stepping
        # between two steps. What is raised is
        # the crash alone, not the link's errors it caused.
        for how in ("alone", "started"):
            with self.subTest(how):
                proc, ecu = self.run_crash(how, "end")
                self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
                self.assertEqual(self.stderr, "vecuclient: " + self.crashed(ecu) + "\n")
        for how, raised in (("bridge", ""), ("reset", ""), ("fixture", "CAN bridge failed: "),
                            ("held", "CAN bridge failed: ")):
            with self.subTest(how):
                proc, ecu = self.run_crash(how, "end")
                err = self.assert_failed(proc, ecu, 1)
                self.assertEqual(err.splitlines()[-1], f"AssertionError: {raised}" + self.crashed(ecu), err)
                self.assertNotIn("vecuclient:", err)
                self.assertNotIn("The above exception", err)

    def test_a_crash_leaves_the_scripts_own_error_and_exit_code_and_is_named_beside_them(self):
        # In client/README.md's fixture, a crash followed by an error of the
        # script's own or a Ctrl-C: the script's exception is what ends it,
        # with its exit code, and the crash is said once, in its line.
        for then, returncode, last in (("raise", 1, "RuntimeError: mine"), ("assert", 1, "AssertionError: mine"),
                                       ("wait", -signal.SIGINT, "KeyboardInterrupt")):
            with self.subTest(then):
                proc, ecu = self.run_crash("fixture", then)
                if then == "wait":
                    self.assertEqual(self.read_line(proc), "crashed")
                    proc.send_signal(signal.SIGINT)
                err = self.assert_failed(proc, ecu, returncode)
                self.assertEqual(err.splitlines()[-1], last, err)
                self.assertEqual(err.count("vecuclient:"), 1, err)
                self.assertIn("vecuclient: " + self.crashed(ecu) + "\n", err)

    def test_a_crash_is_named_when_a_signal_then_ends_the_script(self):
        # The package's kill on the signal comes after the crash: it is no
        # reason to keep the crash quiet, nor is an end by SIGKILL that the
        # package did not send (kill -9 from elsewhere, the out-of-memory
        # killer). A Ctrl-C is Python's own KeyboardInterrupt, and the line
        # follows its traceback.
        for how, crash, sig in (("alone", signal.SIGSEGV, signal.SIGTERM), ("alone", signal.SIGSEGV, signal.SIGHUP),
                                ("alone", signal.SIGSEGV, signal.SIGINT), ("started", signal.SIGSEGV, signal.SIGTERM),
                                ("started", signal.SIGSEGV, signal.SIGINT), ("alone", signal.SIGKILL, signal.SIGTERM),
                                ("fixture", signal.SIGKILL, signal.SIGTERM), ("started", signal.SIGKILL, signal.SIGHUP)):
            with self.subTest(how, crash=crash.name, signal=sig.name):
                proc, ecu = self.run_crash(how, "wait", crash)
                self.assertEqual(self.read_line(proc), "crashed")
                proc.send_signal(sig)
                self.assert_ended(proc, ecu, -sig if sig == signal.SIGINT else 128 + sig,
                                  traceback=sig == signal.SIGINT)
                self.assertEqual(self.stderr, "vecuclient: " + self.crashed(ecu, crash) + "\n")

    def test_a_crash_not_yet_taken_when_the_package_kills_is_named(self):
        # The ECU stands stopped with a SIGSEGV pending when a SIGTERM ends
        # the script: the package's SIGKILL ends it, but a crash was on its
        # way, and is named (as one 0-5 ms before the SIGTERM would be).
        proc = self.run_script(self.CRASH_SCRIPT, "alone", "signal")
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "waiting")
        os.kill(ecu[0], signal.SIGSTOP)
        os.kill(ecu[0], signal.SIGSEGV)
        proc.send_signal(signal.SIGTERM)
        self.assert_ended(proc, ecu, 128 + signal.SIGTERM)
        self.assertEqual(self.stderr, "vecuclient: " + self.crashed(ecu) + "\n")

    def test_a_crash_that_only_a_thread_met_fails_the_with_block(self):
        # A thread in follow_reset() meets the crash first, and fails with
        # it: the main thread's `with` block raises it all the same, and the
        # script ends with 1. A SIGTERM there instead: the package's kill
        # cuts the thread's follow_reset() short, which ends without a
        # traceback, and the script ends 143.
        proc, ecu = self.run_crash("follow", "end")
        err = self.stderr_at_end(proc)
        self.assertEqual(proc.returncode, 1, err)
        self.assertIn("AssertionError: CAN bridge failed: " + self.crashed(ecu) + ", during its reset\n", err)
        self.assertEqual(err.splitlines()[-1], "AssertionError: " + self.crashed(ecu), err)
        self.assert_gone(ecu)
        proc = self.run_script(self.CRASH_SCRIPT, "follow", "signal")
        ecu = self.ecu_line(proc)
        self.assertEqual(self.read_line(proc), "waiting")
        proc.send_signal(signal.SIGTERM)
        self.assert_ended(proc, ecu, 128 + signal.SIGTERM)
        self.assertEqual(self.stderr, "")

    def test_a_thread_waiting_on_a_tester_does_not_keep_the_script_alive_after_a_crash(self):
        # canbridge.start()'s ECU crashes under a thread in sniff() without
        # a time-out: the wait ends as the tester closes with the ECU's end,
        # and the script ends after its last line.
        proc, ecu = self.run_crash("started", "sniff")
        self.assertEqual(self.assert_ended(proc, ecu, 0), "last line\n")
        self.assertEqual(self.stderr, "vecuclient: " + self.crashed(ecu) + "\n")

    def test_kill_and_stop_name_an_ecu_that_had_crashed(self):
        # The end the script asks for comes after the crash: it does not
        # make the crash one the script asked for. A real-time signal is
        # named as one. A request on the ECU's link names the crash in its
        # error, alone (no ConnectionResetError chained to it), and once.
        import io

        from vecuclient.link import LinkError

        for end, sig in (("kill", signal.SIGSEGV), ("stop", signal.SIGRTMIN + 2), ("link", signal.SIGSEGV)):
            with self.subTest(end, signal=sig):
                ecu = start_vecu(self, directed=True)
                os.kill(ecu.proc.pid, sig)
                os.waitid(os.P_PID, ecu.proc.pid, os.WEXITED | os.WNOWAIT)  # ended, not reaped
                crashed = self.CRASHED.format(ecu.proc.pid, "SIGSEGV" if sig == signal.SIGSEGV else "SIGRTMIN+2")
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    if end == "link":
                        with self.assertRaises(LinkError) as raised:
                            ecu.link.devices()
                        self.assertTrue(str(raised.exception).startswith(crashed + ": "), raised.exception)
                        self.assertIsNone(raised.exception.__cause__)
                        self.assertTrue(raised.exception.__suppress_context__)
                    else:
                        getattr(ecu, end)()
                    ecu.stop()  # once
                self.assertEqual(err.getvalue(), "" if end == "link" else "vecuclient: " + crashed + "\n")


if __name__ == "__main__":
    unittest.main()
