"""How what the package started ends: the rule client/README.md states in
"How a script ends", kept here. It stands on vecuclient.made (what the
package made, its clean-up, the starting thread) and imports nothing that
imports it.

- An ECU with an owner ends with it; one without ends with the script:
  the end's thread (vecuclient-end) waits for the main thread and then for
  the threads Python waits for (not scapy's ISO-TP timer, which runs until
  its sockets close), makes the calls of on_script_end() (the bridges
  close, their testers with them), closes the scapy ISO-TP sockets left
  open and stops the ECUs, the last started first. The exit handler
  (_at_exit(), registered at import) waits for it and removes what is
  left. In a multiprocessing child, which ends by os._exit, the end is the
  child's last finalizer.
- SIGTERM and SIGHUP: from the first ECU's start in the main thread, where
  the script left them at their default action, the handler kills what
  the package made and raises SystemExit(128 + the signal). Another one
  while the script ends is the same stop. Every later call that needs a
  killed ECU raises that SystemExit again (raise_if_stopped()); the calls
  that end or read what is left do not. A script that took a stop never
  ends with 0: the exit handler ends one that would end otherwise (its
  SystemExit caught or dropped) with the stop's code (not under pytest,
  whose code stands); one that comes while the exit handler runs is
  noted, not raised, and ends the process there; after it, the signals
  are back at their default action, which ends the process by the signal.
- A stop ends the process: whatever the script or its libraries wait on
  after it, a thread of the package's (vecuclient-stop-bound, started
  with the handlers, so that the handler starts no thread) ends it with
  the stop's code once the stop's bound has passed (stop_end_s():
  VECU_STOP_END_S, else 30 s; later where hold_off_stop_end() or
  stop_end_held() asks for it), its ECUs killed, its folders removed.
  Its pipe is signal's wakeup fd where none is set: a stop that the
  kernel handed to a thread of the script's (a fork pool's), which
  Python leaves to a main thread that may wait on a lock for good, is
  sent to the main thread again.
- Ctrl-C is Python's own KeyboardInterrupt: the package sets no handler
  for SIGINT but while the main thread is in a tester's call that waits
  (vecuclient.testers), where Python's own is wrapped to note the Ctrl-C
  that scapy takes for "stop", and while the exit handler runs, where it
  is noted as a stop is. One that Python drops as the script ends (in
  its wait for the script's threads, in an exit handler: seen by
  sys.unraisablehook, wrapped from the first ECU's start) ends the process
  by SIGINT at the exit handler, as an uncaught one ends it.
- A wait of the main thread's for a thread of the package's that cannot
  end before the main thread takes the signal (a tester's build) ends on
  every signal Python takes, whatever its instant (wait_in_main()): not
  a lock's wait, which sleeps on after a signal that came between
  Python's last look and its sleep.
- A forked child starts with none of its parent's state (the fork hook),
  and with SIGTERM and SIGHUP at their default action where the package
  had set its handlers (blocked across the fork, so that none is taken by
  the inherited handler), until it starts an ECU of its own; the parent's
  objects refuse in the child themselves (each keeps the process id of
  its owner).
- Whatever the process leaves, however it ends, its clean-up process
  removes once it has ended (vecuclient.cleaner).

What this relies on, beside the test of tests/system that fails should it
change:
- scapy names its ISO-TP timer thread "TimeoutScheduler._task" (the
  first tester fails naming it otherwise; with sockets of the script's
  own, the end names it before it waits: test_script_end_bridge.py's
  test_what_the_package_relies_on_of_scapy_fails_naming_it_once_renamed),
  and gc.get_objects() finds its ISO-TP sockets, whose `closed` tells an
  open one (test_script_end_bridge.py's
  test_a_script_that_leaves_iso_tp_sockets_open_ends_and_its_ecu_with_it);
  a socket's implementation keeps its armed time-outs as
  `rx_timeout_handle` and `tx_timeout_handle`, as the testers' ECU time
  needs (checked as each tester is built, the same test's; and
  test_tester_ctrl_c.py's
  test_an_answer_in_reassembly_does_not_hold_up_the_scripts_end).
- Python's end by an uncaught SystemExit reads its `code` attribute for
  the exit status, from no Python frame (test_tester_ctrl_c.py's
  test_an_answer_in_reassembly_does_not_hold_up_the_scripts_end: an exit
  handler registered before the package's import runs;
  test_script_end_table.py's
  test_a_stop_or_ctrl_c_where_python_would_drop_its_exception_ends_the_script_by_it:
  one the script reads does not count).
- Python runs a signal's handler in the main thread, with the exception
  it handles (a `finally` after an error) as sys.exception()
  (test_script_end_table.py, row "crash, then SIGTERM in finally").
- Python writes the number of each signal it takes, in any thread, to
  signal's wakeup fd, and runs the handler in the main thread only (no
  test places a stop in another thread: the kernel picks the thread); a
  Ctrl-C that a thread of the script's own takes while the main thread
  waits in wait_in_main() ends the wait (test_pytest_users.py's
  test_pytests_line_for_a_ctrl_c_or_a_sigterm_names_the_tests_own_line,
  row test_tester_built_ctrl_c_in_a_thread).
- Python's wait for the script's threads as it ends is the threading
  module's: what it drops there (with that module as the object), or in
  an exit handler ("Exception ignored in atexit callback"), it hands to
  sys.unraisablehook in the main thread
  (test_script_end_table.py's
  test_a_stop_or_ctrl_c_where_python_would_drop_its_exception_ends_the_script_by_it,
  instants "shutdown" and "atexit").
- pytest sets PYTEST_CURRENT_TEST while it runs a test's setup, call and
  teardown (test_script_end_table.py's
  test_two_sigterms_in_a_pytest_run_are_one_stop; test_pytest_users.py's
  test_a_ctrl_c_or_sigterm_after_a_crash_is_the_runs_end_and_the_crash_is_named_beside_it).
"""

import atexit
import contextlib
import functools
import gc
import os
import select
import signal
import sys
import threading
import time

from . import made
from .link import hidden_from_reports
# What the package's other modules (and scripts) ask of this module.
from .made import (forget, in_child, keep_tmp, make_folder, on_cleanup, on_script_end, own_kill,  # noqa: F401
                   process_ended, remove_folder, signal_name, signals_elsewhere, start_process, track, track_folder,
                   track_process, untrack, untrack_process)
from .made import EndingOnSignal, _cleaner, _say  # noqa: F401

# pytest leaves this module's frames out of the report of a failure it
# raises, or of a signal's exception.
__tracebackhide__ = hidden_from_reports

# How long the end waits for a thread it expects to end by itself (scapy's
# timer thread, once its sockets are closed) before it names it; the wait
# goes on after the line.
_LEFT_THREAD_S = 5.0

_STOPS = (signal.SIGTERM, signal.SIGHUP)
_stop = None            # the stop signal this process took
_in_a_test = False   # it came while pytest ran a test
_installed = False      # the stop handlers' look at SIGTERM and SIGHUP has been made (reset in a forked child)
_handlers_pid = None    # the process that set them (a forked child inherits them until its fork hook)
_hook_installed = False  # threading.excepthook wrapped (kept in a forked child, as the hook is)
_code_read = False      # a stop's SystemExit has had its exit status read (at Python's top, say)


# ---- the stop ---------------------------------------------------------------------

class _Stop(SystemExit):
    """A stop's SystemExit in the main thread, shown as SystemExit. Python's
    end by a SystemExit reads its `code` for the exit status, from no
    Python frame: once read so, the exit code is the stop's, and the
    package's exit handler leaves Python's exit to run whole. A read by
    the script's code (a handler that logs it) is no end: a script that
    then goes on ends with the stop's code all the same. (In another
    thread a plain SystemExit: threading ends a thread quietly on exactly
    that class.)"""

    @property
    def code(self):
        global _code_read
        if sys._getframe().f_back is None:
            _code_read = True
        return self.args[0] if self.args else None


_Stop.__module__, _Stop.__name__, _Stop.__qualname__ = "builtins", "SystemExit", "SystemExit"


def _stop_exit(code):
    if threading.current_thread() is threading.main_thread():
        return _Stop(code)
    error = SystemExit(code)
    error.vecuclient_quiet = True  # as quiet under pytest, whose threading.excepthook reports a SystemExit
    return error


def stopped():
    """The stop signal (SIGTERM, SIGHUP) this process has taken, else None."""
    return _stop


def raise_if_stopped(what=None):
    """At a call that needs an ECU the package killed on a stop: that
    stop's SystemExit again, in any thread (in another than the main
    thread it ends the thread quietly, as Python ends one on SystemExit)."""
    __tracebackhide__ = True
    if _stop is not None:
        raise _stop_exit(128 + _stop)


# The old name, kept for the callers that start something.
refuse_if_ending = raise_if_stopped


def install():
    """At an ECU's start: the handlers of SIGTERM and SIGHUP where the
    script left them at their default action (main thread only: Python
    sets handlers there alone), and the quiet end of a thread whose ECU
    the script or a stop ended. Nothing at import."""
    global _installed, _hook_installed
    if _installed or threading.current_thread() is not threading.main_thread():
        return
    global _handlers_pid
    _installed = True
    _handlers_pid = os.getpid()
    for sig in _STOPS:
        with contextlib.suppress(ValueError, OSError):
            if signal.getsignal(sig) == signal.SIG_DFL:
                signal.signal(sig, _on_stop)
    _watch_the_bound()
    if _hook_installed:
        return
    _hook_installed = True
    threading.excepthook = quieted(threading.excepthook)
    unraisable = sys.unraisablehook

    def unraisablehook(args):
        unraisable(args)
        _note_dropped_ctrl_c(args)
    sys.unraisablehook = unraisablehook


def quieted(hook):
    """threading.excepthook `hook`, but for the errors that end a thread
    quietly (the package's `vecuclient_quiet`): also wrapped around
    pytest's own while it runs a test (vecuclient.pytest_plugin)."""
    def excepthook(args):
        if not getattr(args.exc_value, "vecuclient_quiet", False):
            hook(args)
    return excepthook


def _on_stop(signum, frame):
    global _stop, _in_a_test
    __tracebackhide__ = True  # pytest names the script's line
    if _handlers_pid != os.getpid():
        # A forked child's, inherited, taken before its fork hook has set
        # the default action back: the default's end all the same.
        signal.signal(signum, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [signum])
        os.kill(os.getpid(), signum)
        return
    if _stop is not None:
        return  # the same stop
    _stop = signum
    _in_a_test = pytest_test() is not None
    _start_the_bound()
    made._clean_up()
    if _in_exit_handler(frame):
        # Raised there, the SystemExit would end the exit handler and be
        # dropped by Python ("Exception ignored in atexit callback"), and
        # the script would end with 0: the handler goes on, and ends the
        # process with the stop's code.
        return
    # A crash raised out of a `with` block, and this signal in a `finally`
    # after it: its SystemExit would hide the crash at the top.
    error, seen = sys.exception(), set()
    while error is not None and id(error) not in seen:
        seen.add(id(error))
        if getattr(error, "vecuclient_crash", False):
            _say(error)
            break
        error = error.__context__
    raise _Stop(128 + signum)


def _in_exit_handler(frame):
    """Whether the signal's handler interrupted the package's exit handler
    (_at_exit()) or a call it makes."""
    while frame is not None:
        if frame.f_code is _at_exit.__code__:
            return True
        frame = frame.f_back
    return False


# ---- the stop's bound -------------------------------------------------------------

# A stopped process ends at the latest this many seconds after its stop,
# whatever its own clean-up or a library it waits on would take; the
# environment variable STOP_END_ENV (read at the stop) sets another bound.
STOP_END_S = 30.0
STOP_END_ENV = "VECU_STOP_END_S"
# How long the end at the bound gives the package's last clean-up and the
# flush of standard output and error before it ends the process all the same.
_LAST_S = 10.0

_bound = threading.Condition()  # the fields below but _stop_at; told of each change
_stop_at = None          # time.monotonic() of the stop (set by its handler)
_not_before = 0.0        # hold_off_stop_end(): the end by the bound comes no sooner
_holds = 0               # stop_end_held() blocks that run
_bound_pipe = None       # (read, write): the stop's handler writes a 0, Python the signals it takes (wakeup fd)
_bound_thread = None     # the thread that keeps the bound (vecuclient-stop-bound)


def stop_end_s():
    """The stop's bound in seconds: the environment's VECU_STOP_END_S (a
    number above 0, `inf` for none), else STOP_END_S (30)."""
    value = os.environ.get(STOP_END_ENV)
    if value:
        with contextlib.suppress(ValueError):
            seconds = float(value)
            if seconds > 0:  # not nan
                return seconds
        _say(f"{STOP_END_ENV}={value!r} is no number of seconds above 0: a stop's bound is {STOP_END_S:g} s")
    return STOP_END_S


def hold_off_stop_end(seconds=None):
    """The end a stop's bound brings comes no sooner than `seconds` (by
    default the bound, stop_end_s()) from now: called before the stop or
    after it, in any thread. For a clean-up that needs longer than the
    bound, and for a test runner that goes on after a stop (each test after
    it and the run's report have a bound of their own)."""
    global _not_before
    with _bound:
        _not_before = max(_not_before, time.monotonic() + (stop_end_s() if seconds is None else seconds))
        _bound.notify_all()


@contextlib.contextmanager
def stop_end_held():
    """`with stop_end_held():` no end by a stop's bound while the block runs
    (a test runner's summary and report files after a stop: pytest's);
    after it, the bound again from the block's end (hold_off_stop_end())."""
    global _holds
    with _bound:
        _holds += 1
    try:
        yield
    finally:
        with _bound:
            _holds -= 1
        hold_off_stop_end()


def _watch_the_bound():
    """At install(): the thread that keeps a stop's bound, started before
    the stop (a handler that starts a thread could wait for good on a lock
    of threading's that the code it interrupted holds). Where no wakeup fd
    of signal's is set (asyncio's loop sets its own), the thread's pipe is
    it: Python writes there each signal it takes."""
    global _bound_pipe, _bound_thread
    if _bound_thread is not None:
        return
    read, write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
    os.set_blocking(read, True)
    _bound_pipe = read, write
    with contextlib.suppress(ValueError, OSError):
        before = signal.set_wakeup_fd(-1)
        if before == -1:
            signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        else:
            signal.set_wakeup_fd(before)  # the script's (asyncio's), as it was
    _bound_thread = made._start_thread(lambda: _keep_the_bound(read), "vecuclient-stop-bound",
                                       "ends a stopped script at its bound (VECU_STOP_END_S)")


def _start_the_bound():
    """In the stop's handler: the bound counts from now (no lock taken)."""
    global _stop_at
    _stop_at = time.monotonic()
    if _bound_pipe is not None:
        with contextlib.suppress(OSError):
            os.write(_bound_pipe[1], b"\0")


def _the_stop(read):
    """Until a stop: its signal and when it came. A SIGTERM or SIGHUP with
    the package's handler that Python took in another thread than the main
    thread (the kernel hands it to any thread that does not block it: a
    fork pool's, say) waits for the main thread to run its handler, which
    a main thread that waits on a lock never does: it is sent to the main
    thread again, and the bound counts from its first coming."""
    main = threading.main_thread()
    while True:
        for byte in os.read(read, 256):
            if byte == 0:
                return _stop, _stop_at
            if byte in _STOPS and _stop is None and signal.getsignal(byte) is _on_stop:
                with contextlib.suppress(OSError, ValueError):
                    signal.pthread_kill(main.ident, byte)
                return byte, time.monotonic()


def _keep_the_bound(read):
    """Waits for the stop, then until its bound has passed (stop_end_s()
    from the stop, later where hold_off_stop_end() or stop_end_held() says
    so), and ends the process. The thread needs no more of the main thread
    than that it lets Python's other threads run: a wait on a lock, a
    pipe, a process, a sleep does."""
    made.signals_elsewhere()
    sig, stop_at = _the_stop(read)
    bound = stop_end_s()
    with _bound:
        while True:
            left = max(stop_at + bound, _not_before) - time.monotonic()
            if not _holds and left <= 0:
                break
            _bound.wait(None if _holds else left)
    last = made._start_thread(_last_clean_up, "vecuclient-last", "cleans up before a stopped script's end")
    if last is not None:
        last.join(_LAST_S)
    sig = _stop or sig
    code = 128 + sig
    _say(f"the script had not ended within its {signal_name(sig)}'s bound ({bound:g} s): the package ends it "
         f"with {code} ({STOP_END_ENV} gives it longer)")
    os._exit(code)


def _last_clean_up():
    """What the process's end would still do, where the main thread is held:
    the package's clean-up (its ECUs killed, its folders removed), the
    script's daemonic multiprocessing children ended as multiprocessing's
    exit handler ends them (a pool's workers forked since the stop, which a
    SIGTERM to the process group did not reach), stdout and stderr flushed."""
    made.signals_elsewhere()
    with contextlib.suppress(Exception):
        made._clean_up()
    mp = sys.modules.get("multiprocessing")
    if mp is not None:
        with contextlib.suppress(Exception):  # the set of children changing meanwhile
            for child in mp.active_children():
                if child.daemon:
                    child.terminate()
    for stream in (sys.stdout, sys.stderr):
        with contextlib.suppress(Exception):
            stream.flush()


# ---- the main thread's wait -----------------------------------------------------

_waking = None  # (read, write): the wakeup fd of the main thread's waits (wait_in_main()), kept once made
_WAKE = 0xFF    # the byte of wake_main(): no signal's number
# signal.set_wakeup_fd() as wait_in_main() sets it: called from C, so that
# no signal's handler runs between the swap and the note of the fd before.
_set_waking_fd = functools.partial(signal.set_wakeup_fd, warn_on_full_buffer=False)


def wait_in_main(until):
    """In the main thread: waits until `until()` holds, looked at again
    after each wake_main() (from any thread), and a signal Python takes
    meanwhile runs its handler there at once (a Ctrl-C's KeyboardInterrupt
    ends the wait), whatever its instant. A wait on a lock (Thread.join())
    does not: Python runs a handler only between the main thread's steps
    of Python code, and its C handler, run after the lock's wait has
    looked for one and before it sleeps (in the main thread, whose sleep
    then has no signal to interrupt it, or in a thread that does not block
    the signal), leaves it asleep until the lock is released. Python
    writes each signal it takes, in any thread, to signal's wakeup fd:
    here a pipe of the waits', which the wait watches; what it reads there
    goes on to the wakeup fd set before (the stop's bound's, an asyncio
    loop's)."""
    global _waking
    if _waking is None:
        _waking = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
    read, write = _waking
    before = []
    try:
        before.extend(map(_set_waking_fd, (write,)))
        _wait_woken(until, read, before[0])  # a Python call: a signal taken before the swap runs its handler at its start
    finally:
        if before:  # the swap was made: undone first (no call before it, so no handler runs ahead of it)
            signal.set_wakeup_fd(before[0], warn_on_full_buffer=not (_bound_pipe and before[0] == _bound_pipe[1]))
            _pass_on(read, before[0])


def wake_main():
    """From any thread: the main thread's wait_in_main() looks at its `until` again."""
    pipe = _waking
    if pipe is not None:
        with contextlib.suppress(OSError):  # full: a wake is pending already
            os.write(pipe[1], bytes([_WAKE]))


def _wait_woken(until, read, before):
    poll = select.poll()
    poll.register(read, select.POLLIN)
    while not until():
        poll.poll()
        # A signal's handler runs before the next look (one that does not
        # raise, and the wait goes on).
        _pass_on(read, before)


def _pass_on(read, to):
    """The signals' numbers in the waits' pipe, written to the wakeup fd
    `to` (-1: none); wake_main()'s bytes are dropped."""
    with contextlib.suppress(OSError):  # nothing left to read (BlockingIOError); `to` closed meanwhile
        while True:
            data = os.read(read, 256).replace(bytes([_WAKE]), b"")
            if to >= 0 and data:
                os.write(to, data)


def pytest_test():
    """The test (and its phase) pytest runs in this process, as it names
    them in PYTEST_CURRENT_TEST; None outside pytest (a script that a test
    runs inherits the variable, and imports no pytest)."""
    return os.environ.get("PYTEST_CURRENT_TEST") if "pytest" in sys.modules else None


class stop_ends_the_call:
    """`with stop_ends_the_call():` around a call into a library that may
    swallow a SystemExit (scapy's send in sr1()): a stop taken during the
    call ends it with the stop's SystemExit all the same, once it has
    returned or failed."""

    def __enter__(self):
        self.before = _stop
        return self

    def __exit__(self, kind, value, tb):
        __tracebackhide__ = True
        if _stop is not None and self.before is None and not isinstance(value, SystemExit):
            raise _stop_exit(128 + _stop) from None
        return False


# ---- what pytest shows ------------------------------------------------------------

def hidden_from_a_signal(excinfo):
    """A frame's __tracebackhide__ for pytest: left out of the report of a
    KeyboardInterrupt or SystemExit, shown in any other."""
    return excinfo is None or excinfo.errisinstance((KeyboardInterrupt, SystemExit))


class cut_at_the_call:
    """`with cut_at_the_call():` in a frame of the package's that hides
    itself from a signal's report: a KeyboardInterrupt or SystemExit that
    comes out of a wait below it (threading's, subprocess's, scapy's) has
    its traceback end at this frame, so pytest names the script's line."""

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if isinstance(value, (KeyboardInterrupt, SystemExit)) and tb is not None:
            tb.tb_next = None
        return False


def say_uncaptured(text):
    """One line on standard error, after what sys.stderr holds."""
    with contextlib.suppress(Exception):
        sys.stderr.flush()
    _say(text)


# ---- the end of the script --------------------------------------------------------

_end_lock = threading.Lock()
_end_thread = None
_end_failed = False          # the end's thread could not start: the end runs at exit
_end_done = threading.Event()
_child_end_registered = False


def end_with_script(ecu):
    """`ecu` (a started Vecu without an owner) is stopped and removed at the script's end."""
    with made._lock:
        made._ownerless.append(ecu)
    end_runs_at_script_end()
    install()


def end_runs_at_script_end():
    """The script's end runs, also where every ECU has an owner: a CAN
    bridge asks for it, so that a bridge or tester left open never keeps
    the script from ending."""
    global _end_thread, _end_failed, _child_end_registered
    mp = sys.modules.get("multiprocessing")
    if mp is not None and mp.parent_process() is not None:
        # multiprocessing ends a child by os._exit once its finalizers have run.
        with _end_lock:
            if _child_end_registered:
                return
            _child_end_registered = True
        from multiprocessing import util
        util.Finalize(None, _end_of_child, exitpriority=-100)
        return
    with _end_lock:
        if _end_thread is None and not _end_failed:
            _end_thread = made._start_thread(_end_of_script, "vecuclient-end",
                                             "ends the script's ECUs after its threads: they are stopped at exit")
            _end_failed = _end_thread is None


def _end_of_child():
    _wait_for_script_threads()
    _end_ownerless()
    made._clean_up()


# The name scapy gives the thread that runs its ISO-TP sockets' timers.
SCAPY_TIMER = "TimeoutScheduler._task"


def _scapy_timer():
    """The thread scapy runs for the timers of its ISO-TP sockets, by its name."""
    for t in threading.enumerate():
        if t.name == SCAPY_TIMER:
            return t
    return None


def _other_threads():
    """The threads Python waits for before it exits, but for this one."""
    me, main = threading.current_thread(), threading.main_thread()
    return [t for t in threading.enumerate() if t is not me and t is not main and not t.daemon]


def _wait_for_script_threads():
    _tell_timer_unnamed()
    while True:
        timer = _scapy_timer()
        waiting = [t for t in _other_threads() if t is not timer]
        if not waiting:
            return
        try:
            waiting[0].join()
        except RuntimeError:  # listed while it is being started, and not yet joinable
            time.sleep(0.01)


def _open_scapy_sockets():
    """The scapy ISO-TP sockets still open, on any channel."""
    kind = getattr(sys.modules.get("scapy.contrib.isotp"), "ISOTPSoftSocket", None)
    if not isinstance(kind, type):
        return []
    found = []
    for obj in gc.get_objects():
        with contextlib.suppress(Exception):  # an object that fails a look (a proxy's)
            if isinstance(obj, kind) and not getattr(obj, "closed", False):
                found.append(obj)
    return found


def _tell_timer_unnamed():
    """Before the end waits for the script's threads: with scapy's ISO-TP
    sockets open and no thread of scapy's timer's name, the timer is taken
    for one of the script's threads, and waited for while it serves them
    (for good): said in one line."""
    if "scapy.contrib.isotp" not in sys.modules or _scapy_timer() is not None or not _open_scapy_sockets():
        return
    _say(f"no thread is named {SCAPY_TIMER!r}, the name by which the package tells scapy's ISO-TP timer thread "
         f"from the script's threads: the script's end waits for it while ISO-TP sockets are open")


def _close_scapy_sockets():
    """Closes the scapy ISO-TP sockets still open, on any channel: each keeps
    scapy's timer thread running, which Python waits for."""
    if _scapy_timer() is None:
        return
    for obj in _open_scapy_sockets():
        try:
            obj.close()
            # scapy's close leaves the implementation's time-outs armed,
            # and its timer thread runs until they are due.
            for name in ("rx_timeout_handle", "tx_timeout_handle"):
                handle = getattr(getattr(obj, "impl", None), name, None)
                if handle is not None:
                    with contextlib.suppress(Exception):  # it has run, or was cancelled
                        handle.cancel()
        except Exception as e:
            _say(f"an ISO-TP socket left open could not be closed: {e}")


def _tell_threads_left():
    deadline = time.monotonic() + _LEFT_THREAD_S
    for t in _other_threads():
        with contextlib.suppress(RuntimeError):
            t.join(max(deadline - time.monotonic(), 0))
    left = [t for t in _other_threads() if t.is_alive()]
    if left:
        timer = _scapy_timer()
        names = ", ".join(f"{t.name!r}" + (" (scapy)" if t is timer else "") for t in left)
        _say(f"the script's ECUs have ended, but the script cannot end while thread {names} runs: "
             f"close the sockets it serves (scapy's timer thread runs until every scapy socket is closed)")


def _end_ownerless():
    made._make_calls(made._script_end_calls)
    _close_scapy_sockets()
    while True:
        with made._lock:
            if not made._ownerless:
                return
            ecu = made._ownerless.pop()
        try:
            ecu.stop()
        except Exception as e:  # a sanitizer finding of a sanitizer build
            _say(e)
        finally:
            ecu.cleanup()


def _end_of_script():
    signals_elsewhere()
    try:
        threading.main_thread().join()
        _wait_for_script_threads()
        _end_ownerless()
    finally:
        _end_done.set()
    _tell_threads_left()


@atexit.register
def _at_exit():
    """After Python has waited for the script's threads: the end has run,
    and nothing of the package's is left. A script that took a stop ends
    with its code here (under pytest, pytest's code stands), also one that
    takes it while this handler runs. A Ctrl-C the script did not catch
    ends it by SIGINT here, as Python ends one, where Python would drop
    it: one that comes while this handler runs (noted, not raised, as a
    stop is), and one that came while Python waited for the script's
    threads or in an exit handler that ran before this one
    (_note_dropped_ctrl_c()); the wait for the script's threads is then
    over. After it, SIGTERM and SIGHUP have their default action again
    where the package had set its handler, and so has SIGINT where it has
    Python's own: one that comes in the rest of Python's teardown ends
    the process by the signal, as it ends a script that set no handler
    (Python runs no handler that late, and would drop its exception)."""
    if os.getpid() != made._state_pid:
        return
    global _ctrl_c
    try:
        with contextlib.suppress(ValueError, OSError):  # not the main thread (a script's own call)
            if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
                signal.signal(signal.SIGINT, _on_ctrl_c_at_exit)
        if _end_thread is not None and not threading.main_thread().is_alive() and not _ctrl_c:
            _end_done.wait()
        if _end_failed:
            _end_ownerless()
        made._clean_up()
        end = _end_thread
        if end is not None and end is not threading.current_thread() and _end_done.is_set():
            end.join(10)
        made._cleaner.close(wait=40)
    except KeyboardInterrupt:  # a handler of the script's own, or Python's before the package's was set
        _ctrl_c = True
    finally:
        _end_of_exit_handler()


def _end_of_exit_handler():
    """The stop signals back at their default action, and the end by the
    stop's code or by the Ctrl-C, where the script took one."""
    _default_stop_actions()
    if _stop is not None and not _in_a_test and not _code_read:
        _flush()
        os._exit(128 + _stop)
    if _ctrl_c and _stop is None:
        _end_by_ctrl_c()


def _end_by_ctrl_c():
    """Ends the process by SIGINT, as Python ends a script on a Ctrl-C it
    did not catch, once what the package made is killed (a Ctrl-C meanwhile
    ends it at once, by SIGINT all the same)."""
    with contextlib.suppress(ValueError, OSError):
        signal.signal(signal.SIGINT, signal.SIG_DFL)
    made._clean_up()
    _flush()
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGINT])
    signal.raise_signal(signal.SIGINT)
    os._exit(128 + signal.SIGINT)  # not reached


def _flush():
    for stream in (sys.stdout, sys.stderr):
        with contextlib.suppress(Exception):
            stream.flush()


# ---- a Ctrl-C as the script ends ------------------------------------------------------

_ctrl_c = False  # a Ctrl-C that Python would drop as the script ends (_at_exit())


def _on_ctrl_c_at_exit(signum, frame):
    """SIGINT's handler while the package's exit handler runs, where Python's
    own was set: the Ctrl-C is noted, what the package made killed, and the
    handler goes on (raised there, the KeyboardInterrupt would be dropped)."""
    global _ctrl_c
    _ctrl_c = True
    made._clean_up()


def _note_dropped_ctrl_c(args):
    """sys.unraisablehook's look (from install() on) at what Python drops: a
    KeyboardInterrupt in the main thread while Python waits for the
    script's threads (dropped with the threading module as its object)
    or in an exit handler is a Ctrl-C that the script did not catch."""
    global _ctrl_c
    if not isinstance(args.exc_value, KeyboardInterrupt) or threading.current_thread() is not threading.main_thread():
        return
    codes, tb = set(), args.exc_traceback
    while tb is not None:
        codes.add(tb.tb_frame.f_code)
        tb = tb.tb_next
    if args.object is threading or (args.err_msg or "").startswith("Exception ignored in atexit callback"):
        _ctrl_c = True
    if _at_exit.__code__ in codes:  # raised as the package's exit handler began, before its handler was set
        _end_of_exit_handler()


def _default_stop_actions():
    """SIGTERM and SIGHUP back at their default action, where the package's
    handler is set, and SIGINT where Python's own or the package's at exit
    is. Blocked meanwhile: one taken before is handled by the handler set
    (signal.signal() runs what is pending first), one that comes during
    the change by the default action, once unblocked."""
    ours = [sig for sig in _STOPS if signal.getsignal(sig) is _on_stop]
    with contextlib.suppress(ValueError):
        if signal.getsignal(signal.SIGINT) in (signal.default_int_handler, _on_ctrl_c_at_exit):
            ours.append(signal.SIGINT)
    if not ours:
        return
    mask = signal.pthread_sigmask(signal.SIG_BLOCK, ours)
    try:
        for sig in ours:
            with contextlib.suppress(ValueError, OSError):  # not the main thread
                signal.signal(sig, signal.SIG_DFL)
    finally:
        signal.pthread_sigmask(signal.SIG_SETMASK, mask)


def _after_fork_in_child():
    """A forked child starts without the parent's end (and its stop
    handlers: _stops_in_child())."""
    global _end_lock, _end_thread, _end_failed, _end_done, _child_end_registered, _stop, _in_a_test, _code_read
    global _installed, _bound, _stop_at, _not_before, _holds, _bound_pipe, _bound_thread, _ctrl_c, _waking
    parents = [pipe for pipe in (_bound_pipe, _waking) if pipe is not None]
    if parents:  # the parent's: Python would write this process's signals to them
        with contextlib.suppress(ValueError, OSError):
            before = signal.set_wakeup_fd(-1)
            if before != -1 and all(before != pipe[1] for pipe in parents):
                signal.set_wakeup_fd(before)  # the script's
        for pipe in parents:
            for fd in pipe:
                with contextlib.suppress(OSError):
                    os.close(fd)
    _installed = False
    _bound = threading.Condition()
    _stop_at = None
    _not_before = 0.0
    _holds = 0
    _bound_pipe = None
    _bound_thread = None
    _waking = None
    _ctrl_c = False
    _end_lock = threading.Lock()
    _end_thread = None
    _end_failed = False
    _end_done = threading.Event()
    _child_end_registered = False
    _stop = None
    _in_a_test = False
    _code_read = False


# The stop signals a fork blocks in the forking thread (_before_fork()).
_fork_blocked = []


def _before_fork():
    """Where the package's stop handlers are set, SIGTERM and SIGHUP are
    blocked across the fork: one sent to the child before its hook has set
    their default action waits in the kernel, rather than be taken by the
    inherited handler (which Python may drop in the child's first
    instants), and ends the child once unblocked (_stops_in_child())."""
    global _fork_blocked
    ours = [sig for sig in _STOPS if signal.getsignal(sig) is _on_stop]
    blocked = signal.pthread_sigmask(signal.SIG_BLOCK, [])
    _fork_blocked = [sig for sig in ours if sig not in blocked]
    if _fork_blocked:
        signal.pthread_sigmask(signal.SIG_BLOCK, _fork_blocked)


def _after_fork_in_parent():
    if _fork_blocked:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, _fork_blocked)


def _stops_in_child():
    """A forked child has SIGTERM and SIGHUP at their default action where
    the package had set its handlers: it ends by them as Python's default
    does (a pool's terminate() ends its workers so, whatever they wait on),
    until it starts an ECU of its own. A handler of the script's own is
    left to the child."""
    try:
        for sig in _STOPS:
            with contextlib.suppress(ValueError, OSError):
                if signal.getsignal(sig) is _on_stop:
                    signal.signal(sig, signal.SIG_DFL)
    finally:
        if _fork_blocked:
            signal.pthread_sigmask(signal.SIG_UNBLOCK, _fork_blocked)


made._child_resets[:] = [_after_fork_in_child]
os.register_at_fork(after_in_child=made._after_fork_in_child)
# After the hook above in a child (the hooks after a fork run in the order registered).
os.register_at_fork(before=_before_fork, after_in_parent=_after_fork_in_parent, after_in_child=_stops_in_child)
