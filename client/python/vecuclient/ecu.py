"""Starter and tool-side client for the virtual ECU process.

Vecu starts the real `vecu` executable in a fresh temporary directory with its
tool server on a free port (a context manager: `with Vecu(directed=True) as
ecu:` ends and removes it; start_vecu() does the same at the end of a test or,
without a test, at the end of the script, as client/README.md tells). The
CAN bridges still open on an ECU (vecuclient.canbridge) close when it ends;
an ECU that ended by no act of the script (a crash, a kill from elsewhere)
is named once, with how it ended: in one line, by them, by its stop() or
kill() or by the package's kill on a signal, or raised by the end of its
`with` block.
DirectedClock drives the "SystemClock" device tick by tick; symbols() and
ProcessMemory reach the running process's variables at their link-time
addresses (the executable is position dependent).
The link to the tool server (EcuLink, EventReceiver, the message builders
and the protocol's constants) is vecuclient.link's: a tool that only talks
to an ECU imports it from there, as importing vecuclient.link changes
nothing process-wide, while importing this module registers the package's
exit handler and fork hook (vecuclient.lifetime; an ECU's start sets the
handlers of SIGTERM and SIGHUP). The names are here too, for a script that starts its ECU
(`from vecuclient.ecu import EcuLink, start_vecu` works).
Standard library only.
"""

import contextlib
import errno
import functools
import os
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import unittest

from . import lifetime
from .link import *  # noqa: F401,F403  (the link's names, for scripts that import them from here)
from .link import EcuLink, LinkError, hidden_from_reports

# pytest leaves this module's frames out of the report of a failure it
# raises, or of a signal's exception (vecuclient.link.hidden_from_reports()).
__tracebackhide__ = hidden_from_reports

# The library's interrupt controller of core 0.
ICU_CORE0 = 1
ICU_RAISE = 1
ICU_CLEAR = 2
ICU_DISABLE = 3
ICU_ENABLE = 4
ICU_PENDING = 1


# client/python/vecuclient/ecu.py -> the repository root.
_SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def bin_dir():
    """The build's bin folder: VECU_BIN when set (the tests set it), else the
    first of the source tree's build/default/bin and build/asan/bin that
    holds a vecu. (A VECU_BIN that holds no vecu is named as such when
    Vecu.start() finds none there.)"""
    path = os.environ.get("VECU_BIN")
    if path:
        return path
    for preset in ("default", "asan"):
        candidate = os.path.join(_SOURCE_ROOT, "build", preset, "bin")
        if os.access(os.path.join(candidate, "vecu"), os.X_OK):
            return candidate
    raise RuntimeError("no vecu found: build it (make build) or set VECU_BIN to the build's bin folder")


def _wrong_vecu_bin(path):
    """What is wrong with a VECU_BIN that holds no vecu."""
    what = "which holds no vecu" if os.path.isdir(path) else "which does not exist"
    return (f"VECU_BIN names {path}, {what}: set it to the bin folder of a build (where vecu is), "
            f"or unset it to start this source tree's build")


class Vecu:
    """The real process in a temporary working directory, with a link to its tool server."""

    def __init__(self, args=(), env=None, start_timeout=60.0, stop_timeout=15.0, workdir=None, directed=False,
                 stdout=None):
        """`workdir`: a folder of the caller's to run in, kept afterwards
        (default: a fresh temporary one, removed by cleanup()). `stdout`: what
        the process's standard output is instead of stdout.txt (e.g.
        subprocess.PIPE, then read from proc.stdout). `directed`:
        the clock starts in directed mode ("--clock-directed"), so the ECU
        gets no tick until the test directs one and its start-up does not
        depend on how fast the host is."""
        self.args = (["--clock-directed"] if directed else []) + list(args)
        self.env = dict(env or {})
        self.start_timeout = start_timeout
        self.stop_timeout = stop_timeout
        self.fixed_workdir = workdir
        self.stdout_to = stdout
        self.workdir = None
        self.proc = None
        self.port = None
        # The CAN port's (socketcand's protocol), None without one; the same
        # across the ECU's resets, which its clients' connections live through.
        self.can_port = None
        self.link = None
        self.killed = False
        self.returncode = None
        # The process that started the ECU (and made its folder): a forked
        # child's copy of this object is its parent's ECU, not the child's.
        self._owner = None
        self._started_at = None  # when its process started, in the kernel's ticks (_parents_runs())
        # The CAN bridges open on this ECU, in the order they were opened
        # (canbridge.CanBridge adds itself, and leaves once closed): they
        # close when the ECU ends (_close_bridges()).
        self._bridges = []
        self._reset_flags()

    def _reset_flags(self):
        # A reset announced by expect_restart() and not yet followed.
        self._restart_expected = False
        # The script has ended the process or waited for its end (stop(),
        # kill(), wait()): an end it knows of.
        self._end_asked = False
        # An end the script did not ask for has been named to it (one line,
        # or a bridge's failure, or start()'s error): named once.
        self._end_told = False
        # How: said in a line (to everyone), or raised to these threads
        # (_end_raised()): the end of a `with` block in another thread
        # raises it all the same (_told_here()).
        self._end_said = False
        self._end_raised_to = set()
        # The end of the `with` block holds that line back, to raise it
        # there instead (_end_block()); what it holds.
        self._holding_end = False
        self._held_end = None

    def __enter__(self):
        __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
        self.start()
        return self

    def __exit__(self, kind, value, tb):
        # The script's own exception goes on, and an unasked end is said in
        # its line; so it is at pytest's end of a run a Ctrl-C stopped.
        if not self._ours():
            return  # a forked child leaves its parent's ECU alone
        try:
            if kind is None and not self._outside_its_test():
                self._end_block()
            else:
                self.stop()
        finally:
            self.cleanup()

    def _outside_its_test(self):
        """Whether the `with` block of an ECU that a pytest fixture started
        ends outside a test's teardown: pytest's end of the session after a
        Ctrl-C, where an error raised would be no test's failure but
        pytest's own. The crash is said in a line there. (pytest names the
        test and its phase in PYTEST_CURRENT_TEST: a fixture starts in a
        test's "(setup)" and ends in one's "(teardown)".)"""
        started = getattr(self, "_test", None) or ""
        return started.endswith("(setup)") and not (lifetime.pytest_test() or "").endswith("(teardown)")

    def _end_block(self):
        """The end of the `with` block that nothing else ends: the ECU
        stops, and an end of it the script did not ask for (a crash, a
        kill from elsewhere), not named to it before, is raised here as
        AssertionError, as a bridge's close() raises it, rather than said
        in a line: a test whose fixture's ECU crashed fails."""
        self._holding_end, self._held_end = True, None
        try:
            self.stop()
        except BaseException:
            self._holding_end = False
            if self._held_end is not None:  # stop() failed on something else (a sanitizer finding)
                self._say_end(self._held_end)
            raise
        finally:
            self._holding_end = False
        held, self._held_end = self._held_end, None
        if held is not None:
            self._end_raised()
            crash = AssertionError(held)
            crash.vecuclient_crash = True  # named should a stop's SystemExit hide it (lifetime)
            raise crash from None

    @property
    def stdout_path(self):
        return os.path.join(self.workdir, "stdout.txt")

    @property
    def stderr_path(self):
        return os.path.join(self.workdir, "stderr.txt")

    def stdout(self):
        with open(self.stdout_path, "r", encoding="utf-8", errors="replace") as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path, "r", encoding="utf-8", errors="replace") as f:
            return f.read()

    def start(self):
        __tracebackhide__ = lifetime.hidden_from_a_signal  # ... and is cut here
        with lifetime.cut_at_the_call():
            lifetime.raise_if_stopped()
            lifetime.install()
            self._owner = os.getpid()
            self._test = lifetime.pytest_test()  # pytest's test that starts it, if any
            self._sanitizers_checked = False
            self._reset_flags()
            lifetime.on_cleanup(self._tell_at_signals_kill)
            if self.fixed_workdir is None:
                self.workdir = lifetime.make_folder("vecu-")
            else:
                self.workdir = self.fixed_workdir
                for name in ("port", "can-port", "stdout.txt", "stderr.txt"):
                    with contextlib.suppress(FileNotFoundError):
                        os.unlink(os.path.join(self.workdir, name))
            port_file = os.path.join(self.workdir, "port")
            cmd = [os.path.join(bin_dir(), "vecu"), "--vm-port=0", f"--vm-port-file={port_file}",
                   "--vm-can-port=0", f"--vm-can-port-file={os.path.join(self.workdir, 'can-port')}",
                   "--vm-stop-grace-ms=200", "--cosim-port=0"] + self.args
            env = dict(os.environ)
            env.update(self.env)
            try:
                with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
                    # Started by the package's starting thread: the process ends
                    # with this one, not with the thread that asked for it.
                    self.proc = lifetime.start_process(
                        cmd, cwd=self.workdir, env=env, stdin=subprocess.DEVNULL,
                        stdout=out if self.stdout_to is None else self.stdout_to, stderr=err, process_group=0)
            except FileNotFoundError as e:
                if e.filename != cmd[0] or not os.environ.get("VECU_BIN"):
                    raise
                self.cleanup()
                raise RuntimeError(_wrong_vecu_bin(os.environ["VECU_BIN"])) from None
            self._started_at = _started_at(self.proc.pid)
            deadline = time.monotonic() + self.start_timeout
            try:
                self._wait_for_port(port_file, deadline, "before listening", "did not write its port file")
            except RuntimeError:
                self.kill()
                raise
            self.link = self.connect()
            self._wait_for_os(deadline)
            return self

    def _wait_for_port(self, port_file, deadline, exited, late):
        """Waits until the port file of this start is complete; raises when
        the process ends first (`exited`) or the deadline passes (`late`)."""
        while True:
            text = ""
            with contextlib.suppress(FileNotFoundError):
                with open(port_file, "r", encoding="ascii") as f:
                    text = f.read()
            if text.endswith("\n"):
                self.port = int(text)
                # Written before the tool server's (none when the CAN port is off).
                self.can_port = None
                with contextlib.suppress(FileNotFoundError, ValueError):
                    with open(os.path.join(self.workdir, "can-port"), "r", encoding="ascii") as f:
                        self.can_port = int(f.read())
                return
            if self.proc.poll() is not None:
                self._end_raised()  # by this error
                raise RuntimeError(f"vecu exited with {self.proc.returncode} {exited}:\n" + self.stderr())
            if time.monotonic() > deadline:
                raise RuntimeError(f"vecu {late} in time:\n" + self.stderr())
            time.sleep(0.02)

    def expect_restart(self):
        """Before a request that makes the ECU reset itself: the port file of
        this start goes, so that follow_restart() waits for the next one."""
        for name in ("port", "can-port"):
            with contextlib.suppress(FileNotFoundError):
                os.unlink(os.path.join(self.workdir, name))
        self._restart_expected = True

    def follow_restart(self, timeout=None):
        """After the ECU has reset itself (the process re-executes itself with
        its arguments, same process id): the tool link of the new start, once
        it listens and its OS runs; the old link is closed. Call
        expect_restart() before the request that causes the reset. An ECU
        that ends instead of restarting is RuntimeError, naming the end
        (_end_while_restarting())."""
        self._close_link()
        port_file = os.path.join(self.workdir, "port")
        deadline = time.monotonic() + (self.start_timeout if timeout is None else timeout)
        pid = self.proc.pid
        try:
            self._wait_for_port(port_file, deadline, "instead of restarting", "did not restart")
        except (RuntimeError, OSError):  # OSError: its folder removed meanwhile (the script's end)
            if self.proc.poll() is None:
                raise  # not restarted in time
            raise RuntimeError(self._end_while_restarting()) from None
        if self.proc.pid != pid:
            raise RuntimeError("the restarted ECU runs in another process")
        try:
            self.link = self.connect()
            self._restart_expected = False
            self._wait_for_os(deadline)
        except (OSError, LinkError):  # the new start's link refused or broken: ended meanwhile?
            why = self._end_while_restarting(self._END_SEEN_S)
            if why is None:
                raise
            raise RuntimeError(why) from None
        return self

    # How long a failure of the tool link waits to see the process ended
    # (the kernel closes its connections before it reports it ended).
    _END_SEEN_S = 2.0

    def _end_while_restarting(self, wait_s=0.0):
        """How the process ended during a restart, in words, as any end is
        named: one the script did not ask for as a crash is
        (_unasked_end(), named to the script by this), one the script
        asked for (stop(), kill(), the script's end, from another thread)
        or the package's kill on a signal as that; None while it runs."""
        if self.proc.poll() is None and wait_s > 0:
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.proc.wait(wait_s)
        ended = self._unasked_end()
        if ended is not None:
            self._end_raised()  # by the caller's error
            try:
                tail = self.stderr().strip()
            except OSError:  # its folder removed meanwhile
                tail = ""
            return f"{ended}, during its reset" + (f"; its standard error:\n{tail}" if tail else "")
        if self.proc.poll() is None:
            return None
        why = self._killed_why()
        if why is not None:
            return f"{why}, during its reset"
        return (f"the ECU (process {self.proc.pid}) was ended by the script (stop(), kill(), wait() or the "
                f"script's end) during its reset")

    # The OS monitor's schedule-table event: (state, next expiry, counter);
    # state 3 is running, started by the OS's initialisation task.
    OS_MONITOR_TABLE = 24
    TABLE_RUNNING = 3

    def _wait_for_os(self, deadline):
        """The tool server answers before the ECU has started its OS: wait,
        within the start time-out, until the schedule table runs, so that every
        test begins with the ECU started."""
        names = self.link.devices()
        if "OsMonitor" not in names:
            return
        monitor = names.index("OsMonitor")
        while True:
            err, data = self.link.read_state(monitor, self.OS_MONITOR_TABLE)
            if err == 0 and len(data) >= 4 and struct.unpack_from("<I", data)[0] == self.TABLE_RUNNING:
                return
            if time.monotonic() > deadline:
                self.kill()
                raise RuntimeError("the ECU did not start its OS in time:\n" + self.stderr())
            time.sleep(0.01)

    def connect(self, timeout=20.0):
        """Another tool connection. Once the package has killed the ECU as
        a signal ended the script, its failures say so; once the ECU has
        ended by no act of the script (a crash), they name that end."""
        link = EcuLink(self.port, timeout=timeout)
        link.ended_why = functools.partial(self._link_ended_why, link)
        link.before_request = lifetime.raise_if_stopped
        return link

    def _own_link(self, timeout=20.0):
        """A tool connection for the package's own threads (a CAN bridge's):
        its failures name the package's kill on a signal alone. An end the
        script did not ask for is named by what reaches the script (the
        bridge's failure), not by an error that a thread of the package's
        meets first."""
        link = EcuLink(self.port, timeout=timeout)
        link.ended_why = self._killed_why
        return link

    def _link_ended_why(self, link):
        """A link's `ended_why`: the package's kill on a signal
        (_killed_why()), or an end the script did not ask for (a crash,
        named to the caller by the link's error: _unasked_end()), once the
        server has closed the link's connection; else None."""
        why = self._killed_why()
        if why is None and link.ended and self._ours():
            why = self._unasked_end(self._END_SEEN_S)
            if why is not None:
                self._end_raised()
        return why

    def _killed_why(self):
        """Why the ECU has ended, when the package killed it on a signal
        (SIGTERM or SIGHUP in the script's code), else None."""
        sig = lifetime.stopped()
        if not sig or self.proc is None:
            return None
        # Known once the kill is sent: a link that the dying process reset
        # may look before the process can be waited for.
        if lifetime.own_kill(self.proc) != 0:
            return None  # not the package's kill: an end of its own (_unasked_end())
        return (f"the ECU (process {self.proc.pid}) was killed by the package as the script ended on "
                f"{lifetime.signal_name(sig)}")

    def running(self):
        """Whether the ECU's process runs. In a forked child, whether the
        parent's ECU runs (_parents_runs())."""
        if self.proc is None:
            return False
        if not self._ours():
            return self._parents_runs()
        return self.proc.poll() is None

    def _parents_runs(self):
        """In a forked child: whether its parent's ECU runs, as /proc shows
        it (the process of that id started when the ECU did, and not yet
        ended). The child cannot wait for it: it is not the child's child."""
        return self._started_at is not None and _started_at(self.proc.pid) == self._started_at

    def wait(self, timeout=None):
        """The exit code once the process has ended on its own; kills it on
        timeout. The bridges still open on it close once it has ended. The
        script waits for the end: the exit code tells it how the ECU ended.
        In a forked child, the parent's ECU is not the child's to wait for
        (no exit code reaches the child): ChildProcessError, at once."""
        if self.proc is not None and not self._ours():
            __tracebackhide__ = True
            raise ChildProcessError(errno.ECHILD, self._parents_what("waited for by its parent alone, which reads "
                                                                     "its exit code"))
        self._end_asked = True
        lifetime.forget(self._tell_at_signals_kill)
        try:
            with lifetime.cut_at_the_call():  # a signal's traceback ends at the script's line, not in subprocess's
                self.returncode = self.proc.wait(self.stop_timeout if timeout is None else timeout)
        except subprocess.TimeoutExpired:
            self.kill()
        lifetime.process_ended(self.proc)
        self._close_link()
        self._close_bridges()
        self._check_sanitizers()
        return self.returncode

    # What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
    # write on standard error when they find something.
    SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "AddressSanitizer:DEADLYSIGNAL",
                       "runtime error:")

    def sanitizer_findings(self):
        """The lines of standard error in which a sanitizer reports a finding."""
        try:
            text = self.stderr()
        except (TypeError, OSError):  # not started, or its folder removed
            return []
        return [line for line in text.splitlines() if any(m in line for m in self.SANITIZER_MARKS)]

    def _check_sanitizers(self):
        """Fails (once) when the ended process reported a sanitizer finding,
        so that a sanitizer build's finding fails the test that caused it."""
        if getattr(self, "_sanitizers_checked", False):
            return
        self._sanitizers_checked = True
        if self.sanitizer_findings():
            raise AssertionError("the ECU process reported a sanitizer finding:\n" + self.stderr())

    def stop(self, timeout=None):
        """SIGTERM, then a bounded wait; the exit code (or the kill's, when it
        had to be killed). The bridges still open on it close first, while
        it runs. An ECU that had ended before (a crash, a kill from
        elsewhere) is named in one line (_tell_unasked_end()). In a forked
        child, the parent's ECU is the parent's to end: ChildProcessError."""
        if self.proc is None:
            return None
        if not self._ours():
            __tracebackhide__ = True
            raise ChildProcessError(errno.ECHILD, self._parents_what("stopped by its parent alone"))
        with lifetime.cut_at_the_call():  # a signal's traceback ends at the script's line
            self._close_bridges()
            self._close_link()
            self._tell_unasked_end()
            self._end_asked = True
            lifetime.forget(self._tell_at_signals_kill)
            if self.proc.poll() is None:
                try:
                    self.proc.send_signal(signal.SIGTERM)
                except ProcessLookupError:
                    pass
            return self.wait(timeout)

    def kill(self):
        """SIGKILL, at once (the ECU may hang): the bridges still open on it
        close once it has ended. An ECU that had ended before is named in
        one line, as by stop(). In a forked child, the parent's ECU is the
        parent's to end: ChildProcessError."""
        if self.proc is not None and not self._ours():
            __tracebackhide__ = True
            raise ChildProcessError(errno.ECHILD, self._parents_what("killed by its parent alone"))
        self._tell_unasked_end()
        self._end_asked = True
        lifetime.forget(self._tell_at_signals_kill)
        if self.proc.poll() is None:
            self.killed = True
            self.proc.kill()
        with lifetime.cut_at_the_call():  # a signal's traceback ends at the script's line, not in subprocess's
            self.returncode = self.proc.wait(60)  # a loaded disk can hold an ending process
        lifetime.process_ended(self.proc)
        self._close_link()
        self._close_bridges()
        self._check_sanitizers()

    def cleanup(self):
        if self.workdir and self.fixed_workdir is None and self._ours():
            lifetime.remove_folder(self.workdir)

    def _parents_what(self, what):
        """For a forked child's call on its parent's ECU: the ECU is the
        parent's, and `what`."""
        return (f"the ECU (process {self.proc.pid}, {'running' if self._parents_runs() else 'ended'}) was started "
                f"by process {self._owner}, of which this is a forked child (process {os.getpid()}): it is "
                f"{what}; running() tells whether it runs")

    def _ours(self):
        """Whether this process started the ECU. A forked child's copy is
        its parent's: the child cannot wait for that ECU's end (it is not
        the child's child: a wait gets ECHILD, which subprocess reads as an
        exit with 0, so the child never asks its Popen), and neither stops
        nor kills it nor removes its folder."""
        return self._owner in (None, os.getpid())

    def _close_link(self):
        if self.link:
            self.link.close()
            self.link = None

    def _unasked_end(self, wait_s=0.0):
        """How the process ended, in words ("the ECU (process 4242) ended
        without the script ending it: killed by SIGSEGV"), when it has ended
        by no act of the script: not by stop(), kill() or a wait() for its
        end, nor by the package's kill on a signal (a crash, a kill from
        elsewhere); else None. Only the kill the package sent itself is its
        own (lifetime.own_kill()): an end that came before it, or was under
        way as it came (a SIGKILL from elsewhere, a SIGSEGV not yet taken),
        is named all the same, by the signal that ended it. `wait_s`: how
        long to wait for a process that closed its connections to be seen
        ended (the kernel closes them before it reports the process ended)."""
        if self.proc is None or self._end_asked:
            return None
        code = self.proc.poll()
        if code is None and wait_s > 0:
            with contextlib.suppress(subprocess.TimeoutExpired):
                code = self.proc.wait(wait_s)
        if code is None or self._end_asked:
            return None
        found = lifetime.own_kill(self.proc)
        if code == -signal.SIGKILL and found == 0:
            return None  # the package's own kill
        if code == -signal.SIGKILL and found is not None and found > 0:
            how = f"killed by {lifetime.signal_name(found)}"
        elif code < 0:
            how = f"killed by {lifetime.signal_name(-code)}"
        else:
            how = f"exited with {code}"
        return f"the ECU (process {self.proc.pid}) ended without the script ending it: {how}"

    def _tell_unasked_end(self):
        """Names an end the script did not ask for (_unasked_end()) once:
        in one line on standard error, or raised at the end of the `with`
        block (_end_block()), also when only another thread's call met it
        before (a thread's failure does not fail the script or the pytest
        run). A forked child tells no end of its parent's ECU."""
        if not self._ours():
            return
        how = self._unasked_end()
        if how is None:
            return
        if not self._end_told or (self._holding_end and not self._told_here()):
            self._end_told = True
            self._say_end(how)

    def _end_raised(self):
        """An end the script did not ask for is named by the error a call
        of this thread raises (a bridge's failure, a link's, a reset's)."""
        self._end_told = True
        self._end_raised_to.add(threading.get_ident())

    def _told_here(self):
        """Whether the end the script did not ask for has been named to
        this thread: in a line, or by an error raised to it. A thread's
        failure fails neither the script nor a pytest run: the end of a
        `with` block in another thread (the main thread's) names it again."""
        return self._end_said or threading.get_ident() in self._end_raised_to

    def _say_end(self, how):
        """The line that names an end the script did not ask for, or held
        for the end of the `with` block that raises it."""
        if self._holding_end:
            self._held_end = how
            return
        self._end_said = True
        print(f"vecuclient: {how}", file=sys.stderr, flush=True)

    def _tell_at_signals_kill(self):
        """A clean-up call: when the package kills its processes on a
        stop, an ECU that had ended before by no act of the script is named
        then, in one line. Not at the exit's clean-up, whose kill is the
        script's end."""
        if not lifetime.stopped():
            lifetime.on_cleanup(self._tell_at_signals_kill)  # for a signal's kill still to come
            return
        how = self._unasked_end()
        if how is not None and not self._end_told:
            self._end_told = self._end_said = True
            lifetime.say_uncaptured(how)

    def _bridge_opened(self, bridge):
        self._bridges.append(bridge)

    def _bridge_closed(self, bridge):
        with contextlib.suppress(ValueError):
            self._bridges.remove(bridge)

    def _close_bridges(self):
        """Closes the bridges still open on this ECU, the last opened first
        (their testers with them, their pcap files written): before it
        stops, or once it has ended. The ECU's end fails on none
        of them: a bridge that had failed says so in one line (see
        CanBridge._close_with_ecu()). Each is taken off the list before it
        is closed, so that two threads never close one. A forked child's
        copies of its parent's bridges are the parent's: the child leaves
        them alone."""
        while True:
            try:
                bridge = self._bridges.pop()
            except IndexError:
                return
            if bridge._pid == os.getpid():
                bridge._close_with_ecu()


def _started_at(pid):
    """When process `pid` started (/proc/PID/stat's start time, in clock
    ticks since boot), while it runs: None once it has ended (a zombie) or
    is gone. A process id taken again by another process has another."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            fields = f.read().rpartition(b")")[2].split()
    except OSError:
        return None
    if len(fields) < 20 or fields[0] in (b"Z", b"X"):
        return None
    return int(fields[19])


def start_vecu(owner=None, *args, **kwargs):
    """A started Vecu (Vecu's arguments) that is stopped and removed when `owner`
    ends: a TestCase instance (after the test) or a TestCase class (after the
    class's tests); without an owner (a script, a Python prompt), when the
    script ends, or earlier by its stop() and cleanup(). Another owner (a
    plain pytest class's instance) is refused with TypeError before anything
    starts: under pytest, a fixture's `with Vecu(...)` block ends the ECU.
    The script ends once its main thread and then its other threads have
    finished. The whole rule is in client/README.md, "How a script ends";
    vecuclient.lifetime keeps it."""
    if isinstance(owner, type):
        ends = issubclass(owner, unittest.TestCase)
    else:
        ends = owner is None or callable(getattr(owner, "addCleanup", None))
    if not ends:
        # Refused before anything starts: such an owner would leave the ECU
        # running (a plain pytest class's instance has no addCleanup()).
        raise TypeError(f"start_vecu(): {owner!r} cannot end the ECU; its owner is a unittest TestCase "
                        f"(the ECU ends after the test), a TestCase class (after the class's tests) or "
                        f"None (at the script's end); under pytest, start it in a fixture: "
                        f"`with Vecu(...) as ecu: yield ecu`")
    ecu = Vecu(*args, **kwargs)
    if owner is None:
        lifetime.end_with_script(ecu)
    elif isinstance(owner, type):
        owner.addClassCleanup(ecu.cleanup)
        owner.addClassCleanup(ecu.stop)
    else:
        owner.addCleanup(ecu.cleanup)
        owner.addCleanup(ecu.stop)
    __tracebackhide__ = lifetime.hidden_from_a_signal  # a signal's traceback ends at the script's line
    return ecu.start()


class DirectedClock:
    """The "SystemClock" device driven by the tool. The first directed tick
    leaves automatic mode; from then on time moves only with directed ticks.

    ticks(n) returns once the ECU has done the work of the n ticks: the
    "EventedDirectTick" poll answers only when the request is settled, that is
    when every tick was delivered and the tasks they activated have run
    (docs/runtime.md, "When the ECU has done the work of directed ticks"). A
    test reads the ECU's state right after it, without sleeping or polling."""

    NAME = "SystemClock"
    EVENTED_DIRECT_TICK = 7  # state: ticks n times from the idle loop, answers once their work is done
    DIRECT_TICK_YIELD = 8    # action: whether the idle loop hands idle time to the library between requests

    def __init__(self, link):
        self.link = link
        self.dev = link.device_id(self.NAME)

    def set_yield(self, on):
        """With yield off, directed ticks are served as fast as the ECU takes them."""
        err = self.link.send_action(self.dev, self.DIRECT_TICK_YIELD, struct.pack("<I", 1 if on else 0))
        if err != 0:
            raise AssertionError(f"DirectTickYield {int(on)} answered {err}")

    # Ticks per request: a long run is asked for in pieces, so each answer
    # comes within the link's time-out however slowly a loaded host lets the
    # ECU run (a request that times out fails the run, although the ECU still
    # does its ticks). The ticks and their work are the same.
    MAX_TICKS_PER_REQUEST = 250

    def ticks(self, n):
        """Ticks n times; returns once the ECU has done the work of the ticks."""
        while True:
            step = min(n, self.MAX_TICKS_PER_REQUEST)
            err, data = self.link.read_state(self.dev, self.EVENTED_DIRECT_TICK, struct.pack("<I", step))
            if err != 0 or len(data) < 4 or struct.unpack_from("<I", data)[0] != step:
                raise AssertionError(f"EventedDirectTick {step} answered {err}, {data!r}")
            n -= step
            if n <= 0:
                return


@functools.lru_cache(maxsize=None)
def can_receive_frame(msg_id, dlc, data=b"", wait=False):
    """Payload of a CAN controller device's "ReceiveCanFrame" action: the
    identifier, the length, 8 data bytes and the wait byte (set: the frame
    waits while its receive object holds a frame the driver has not read,
    as the frames of the CAN port's clients do; unset: it overruns it)."""
    return struct.pack("<IB8sB2x", msg_id, dlc, bytes(data), 1 if wait else 0)


def _nm(path):
    nm = shutil.which("nm")
    if nm is None:
        raise RuntimeError("nm (binutils) is needed to find the variables' addresses")
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            table[parts[2]] = int(parts[0], 16)
    return table


def symbol_addresses(path=None):
    """Defined symbols of an executable (default: the vecu under test) -> address."""
    return dict(_nm(path or os.path.join(bin_dir(), "vecu")))


def symbols():
    """Defined symbols of the vecu under test -> address."""
    return symbol_addresses()


def symbol_address(name, path=None):
    address = _nm(path or os.path.join(bin_dir(), "vecu")).get(name)
    if address is None:
        raise RuntimeError(f"symbol {name} not found")
    return address


class ProcessMemory:
    """The memory of a running process through /proc/<pid>/mem. A place is a
    symbol name (looked up in `addresses`, by default the vecu's symbols) or an
    address, plus an offset."""

    def __init__(self, pid, addresses=None, writable=False):
        self.addresses = symbols() if addresses is None else addresses
        self.fd = os.open(f"/proc/{pid}/mem", os.O_RDWR if writable else os.O_RDONLY)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def address(self, where, offset=0):
        return (self.addresses[where] if isinstance(where, str) else where) + offset

    def read_bytes(self, where, size, offset=0):
        data = os.pread(self.fd, size, self.address(where, offset))
        if len(data) != size:
            raise OSError(f"read {len(data)} of {size} bytes at {where!r}+{offset}")
        return data

    def unpack(self, where, fmt, offset=0):
        """All values of `fmt` (a format text or a struct.Struct) at the place."""
        layout = fmt if isinstance(fmt, struct.Struct) else struct.Struct(fmt)
        return layout.unpack(self.read_bytes(where, layout.size, offset))

    def read(self, where, fmt, offset=0):
        """The first value of `fmt` at the place."""
        return self.unpack(where, fmt, offset)[0]

    def write(self, where, data, offset=0):
        data = bytes(data)
        if os.pwrite(self.fd, data, self.address(where, offset)) != len(data):
            raise OSError(f"short write at {where!r}+{offset}")

    @contextlib.contextmanager
    def patched(self, where, data, offset=0):
        """`data` written over the place for the duration; the original bytes back afterwards."""
        original = self.read_bytes(where, len(data), offset)
        self.write(where, data, offset)
        try:
            yield original
        finally:
            self.write(where, original, offset)
