"""The package's signal handling: how a Ctrl-C, SIGTERM or SIGHUP keeps
the rule of vecuclient.lifetime (in the script's code, Ctrl-C is the
script's KeyboardInterrupt, and SIGTERM or SIGHUP kill the ECUs, remove
what the package made and raise SystemExit(128 + the signal), with 5 s
for the script's own clean-up; once the main thread has left the script's
code, a signal ends it all at once). It stands on vecuclient.made (what
the package made, and its clean-up) and vecuclient.forks (the instants of
a fork); vecuclient.lifetime, above it, sets it up. Imported by itself it
sets nothing.

- Handlers for SIGINT, SIGTERM and SIGHUP are set from the main thread
  (Python allows no other), only where a signal has Python's default.
  Python runs a handler only in its main thread, between two steps of its
  code, so a signal that lands as the main thread enters Python's wait for
  the threads, or that another thread took while the main thread waits
  there, would wait as long: the signal thread (vecuclient-signals) reads
  the numbers Python's C-level handler writes to the wakeup descriptor
  (signal.set_wakeup_fd), whichever thread took the signal, and acts only
  on a signal whose handler is still the package's. Once the main thread
  has left the script's code it ends it all at once itself. In the script's
  code it brings the signal to the main thread with SIGRTMIN+7 (whose
  handler does nothing: a blocking call returns and Python runs the pending
  handler), counts a second Ctrl-C within 5 s and a second signal, and
  keeps the bounds of a SIGTERM or SIGHUP: 5 s for the script's own code,
  counted once the package's own part of the end is done, and 30 s for
  that part.
- SIGINT's handler and the nudge's are plain functions: looking at them
  (inspect, help(), a mock, a debugger) runs nothing. A Ctrl-C that is the
  script's KeyboardInterrupt is raised by Python's own handler, which
  SIGINT's handler calls last once its own work has returned; so does the
  nudge that takes a Ctrl-C left for after a fork's hooks. Their frame
  hides itself from the traceback (a true __tracebackhide__): pytest leaves
  it out, and so does the sys.excepthook that the first such Ctrl-C sets
  where Python's own is (_interrupt_shown()), so that the traceback Python
  shows ends in the code the Ctrl-C interrupted, as without the package (a
  traceback the script formats itself shows that frame last, as asyncio's
  runner shows its handler's). The bridge's tester raises the
  KeyboardInterrupt of a Ctrl-C that scapy caught once scapy's wait has
  returned, in frames that hide themselves in the same way.
- A Ctrl-C that a prompt takes is the prompt's, and counts for no second
  Ctrl-C: one at Python's own prompt, and one that lands while the main
  thread waits in input() for a line, whoever reads it (a debugger's
  prompt, pdb's at a breakpoint or post mortem, cmd's, the script's own).
  The package's audit hook notes where input() was called
  (_waits_for_a_line()). The signal thread leaves that count to the main
  thread's handler while the handler takes each Ctrl-C, and counts itself
  only for a main thread that does not take them.
- A SIGTERM or SIGHUP whose handler runs where Python would drop its
  SystemExit ("Exception ignored in: ..."), in a finalizer it knows (a
  __del__, a weakref's callback of multiprocessing's Finalize or of
  weakref.finalize) or in a fork hook, ends the script all the same: its
  clean-up runs there (in a fork hook once the fork is done,
  vecuclient.forks) and the SystemExit is left for the nudge (SIGRTMIN+7)
  that finds the main thread past that point, which the signal thread
  sends until it has been raised (the 5 s bound holds). Anywhere else the
  SystemExit is raised, and should Python drop it all the same (a
  generator's `finally` or a plain weakref's callback run by a collection,
  an io object's close() whose error Python clears without a word), the
  exception learns so as it ends (_DropWatch) and is left for the nudge in
  the same way; Python's report of it is not shown. A nudge raises it only
  where the main thread runs no `finally` block and no context manager's
  exit (_in_clean_up()): a drop on a `try`'s last line must not cut the
  script's clean-up, which then runs whole before the exit. Should the script's
  code end first, the wrapper of threading._shutdown() runs every exit
  handler and ends the process with its code (_exit_with_the_left_code()).
  The handlers' frames hide themselves from pytest's traceback (a true
  __tracebackhide__), so that pytest names the script's line where a
  SIGTERM stopped a test.
- While an asyncio loop has signal handlers of its own
  (loop.add_signal_handler), they and the descriptor are the loop's;
  asyncio sets a signal back to Python's default when its loop removes the
  handler (its close ends asyncio.run()), so where the handler was the
  package's the package sets its handler and its descriptor again. A
  descriptor taken before the package was imported (by a toolkit, say)
  stays its owner's: the bounds hold all the same, but a signal another
  thread takes waits for the main thread.

What this relies on of the interpreter, of asyncio and of pytest, each
beside the test of tests/system that fails should it change (a row of
test_script_end_table.py is named "way | where | started"):
- The interpreter calls threading._shutdown() once the main thread's code
  has finished, before it waits for the script's threads and runs the exit
  handlers (multiprocessing calls it in a child before os._exit): the
  package wraps it to learn that the main thread has left the script's
  code (rows "Ctrl-C | pool-hook | ecu" and "SIGTERM | pool-hook | bridge").
- Python's C-level handler writes each signal's number to the descriptor
  of signal.set_wakeup_fd(), whichever thread took the signal
  (test_script_end_signals.py's
  test_a_signal_at_the_main_threads_last_instant_ends_the_script; rows
  "SIGTERM | long-sleep | ecu" and "Ctrl-C | long-sleep | ecu"); Linux tells
  the sender's process id with each datagram of a Unix socket (SO_PASSCRED;
  test_script_end_forks.py's
  test_a_signal_in_a_forks_first_instants_ends_the_child_at_once_and_the_parent_after_it,
  "earlier").
- sys.excepthook sees the KeyboardInterrupt that ends the main thread, and
  the one a prompt shows (test_script_end_ctrl_c.py's
  test_ctrl_c_at_a_prompt_is_shown_and_the_prompt_goes_on;
  row "Ctrl-C | code | ecu").
- A frame stays at the step of a call (its f_lasti) until the call has
  returned; an exception that Python drops inside that call (a finalizer's
  that it reports or clears) ends there, with that frame the one running,
  and one the script catches ends only after a step of its handler
  (test_script_end_signals.py's
  test_a_sigterm_where_python_drops_the_exception_still_ends_the_script_by_its_systemexit,
  rows "generator", "weakref", "raw-io"). atexit._run_exitfuncs() runs
  the exit handlers in Python's order and clears them (row "del-last").
- input() raises the audit event builtins.input in the thread that calls
  it, before it reads, its caller's frame at the step of the call, and
  builtins.input/result once it has its line; a handler that runs while it
  reads gets that frame (test_script_end_ctrl_c.py's
  test_ctrl_c_at_a_debuggers_prompt_is_the_prompts_own, test_pytest_users.py's
  test_ctrl_c_at_a_post_mortem_prompt_is_the_prompts_own_and_the_run_goes_on).
- A frame's f_lineno, and its code's co_lines() against the source that
  linecache reads, tell whether it runs a `finally` block
  (test_script_end_signals.py's
  test_a_sigterm_dropped_on_a_trys_last_line_leaves_its_finally_whole).
  Python's excepthook shows the traceback the exception holds, which may
  be cut (test_script_end_ctrl_c.py's test_a_ctrl_c_traceback_ends_in_the_scripts_code,
  test_a_ctrl_c_at_a_prompts_line_is_shown_as_python_shows_it,
  test_tester_ctrl_c.py's
  test_a_ctrl_c_shown_at_a_prompt_ends_its_traceback_in_the_scripts_code).
- Python drops an exception raised in a __del__ or in a weakref's
  callback; multiprocessing's Finalize is that callback with the weakref
  as its `wr`, weakref.finalize with it as its `_` (test_script_end_signals.py's
  test_a_sigterm_where_python_drops_the_exception_still_ends_the_script_by_its_systemexit).
- The bridge's tester (vecuclient.testers) relies on scapy's waits
  selecting on the socket's class (its `select`), to end a wait that has
  taken a Ctrl-C
  (test_tester_ctrl_c.py's
  test_ctrl_c_while_the_tester_waits_is_the_scripts_keyboard_interrupt).
  A library may swallow a SystemExit (scapy's send in sr1() does): a
  tester's request ends by the stop signal it took all the same
  (ended_by_a_stop_signal(); test_tester_ctrl_c.py's
  test_a_stop_signal_that_scapy_swallows_in_a_request_still_ends_the_script_by_it).
- asyncio's loop on Linux is asyncio.unix_events._UnixSelectorEventLoop,
  a module the path finder finds with a loader that has exec_module(); its
  remove_signal_handler(), which the package wraps, sets the signal to
  Python's default (SIGINT to default_int_handler) and, with the last one,
  the wakeup descriptor to -1 (the rows "SIGTERM | asyncio-after |
  loop-handlers" and "SIGHUP | ...").
- pytest, capturing descriptor 2 (its default), keeps the original open
  as targetfd_save of its CaptureManager's _global_capturing.err while
  that capture is started or suspended: an end at once says its lines
  there (test_pytest_users.py's
  test_a_sigterm_in_a_test_ends_the_run_and_its_line_reaches_standard_error).
- pytest's line of where a test stopped on a KeyboardInterrupt names the
  last frame of its traceback that has no true __tracebackhide__
  (test_pytest_users.py's
  test_pytests_line_for_a_ctrl_c_or_a_sigterm_names_the_tests_own_line).
"""

import _thread
import ast
import atexit
import contextlib
import errno
import functools
import gc
import importlib.machinery
import linecache
import os
import select
import signal
import socket
import struct
import sys
import threading
import time
import weakref

from . import forks, made
from .made import _SIG_DFL, _SIG_IGN, _SIGNALS, _c_signal, _clean_up, _say, _start_thread, signals_elsewhere
from .made import signal_name as _signal_name
from .link import LinkError

# A second Ctrl-C within this time ends it all at once, whatever caught the first.
_AGAIN_S = 5.0
# How long after a SIGTERM or SIGHUP taken in the script's code the script may take to end
# (its own code: the time the package's part of the end takes is not counted).
_GRACE_S = 5.0
# How long the package's own part of that end may take before it all ends at
# once (a guard against a hang: it kills, closes and removes, and is done in
# well under a second).
_OWN_PART_S = 30.0

_interrupts = 0


def interrupt_count():
    """How many Ctrl-Cs (SIGINT) the package's handler has taken in this process."""
    return _interrupts


def _uncaptured_stderr():
    """The descriptor that reaches the terminal or log when the process ends
    at once: 2, but under pytest capturing descriptor 2 (its default), the
    copy of the original that pytest keeps. pytest puts a file of its own
    on descriptor 2 and shows what it holds only later, which an end at once
    does not let it do."""
    try:
        kind = getattr(sys.modules.get("_pytest.capture"), "CaptureManager", None)
        if isinstance(kind, type):
            for obj in gc.get_objects():
                if isinstance(obj, kind):
                    err = getattr(getattr(obj, "_global_capturing", None), "err", None)
                    saved = getattr(err, "targetfd_save", None)
                    if (getattr(err, "targetfd", None) == 2 and isinstance(saved, int)
                            and getattr(err, "_state", None) in ("started", "suspended")):
                        return saved
    except Exception:
        pass
    return 2


def _is_prompt(frame=None):
    """Whether a Ctrl-C comes at a prompt, where it only ends what the
    prompt runs: Python's own, or a wait for a line in input() (a
    debugger's prompt, pdb's at a breakpoint or post mortem, cmd's, the
    script's own; _waits_for_a_line(); `frame`: the one a handler
    interrupted in the main thread, else the main thread's own is looked
    at)."""
    if sys.flags.interactive or hasattr(sys, "ps1"):
        return True
    if frame is None:
        frame = sys._current_frames().get(threading.main_thread().ident)
    return _waits_for_a_line(frame)


# The main thread's call of input() under way, as its caller's frame (by
# its id), code and step (f_lasti) when input() began; None once it has
# returned its line (one that raised leaves it: the caller has gone past
# that step by then, or its frame has ended).
_line_wait = None


def _audit(event, args, __tracebackhide__=True):
    """The package's audit hook (sys.addaudithook()): notes where the main
    thread waits in input() for a line. It runs at every audited event of
    the script's (each time.sleep() among them), and a signal's handler may
    run at its first step, raising there: its frame hides itself from a
    traceback from that first step on, as a parameter's default (a line in
    its body would come too late)."""
    global _line_wait
    if event == "builtins.input":
        if threading.get_ident() == threading.main_thread().ident:
            caller = sys._getframe(1)
            _line_wait = (id(caller), caller.f_code, caller.f_lasti)
    elif event == "builtins.input/result":
        if threading.get_ident() == threading.main_thread().ident:
            _line_wait = None


def _waits_for_a_line(frame):
    """Whether the main thread, at `frame` (or a handler's frame above it),
    waits in input() for a line: the caller of input() is on its stack at
    the very step of that call. A Ctrl-C there is the prompt's that reads
    the line, whichever prompt it is; it counts for no second Ctrl-C."""
    wait = _line_wait
    if wait is None:
        return False
    while frame is not None:
        if id(frame) == wait[0] and frame.f_code is wait[1] and frame.f_lasti == wait[2]:
            return True
        frame = frame.f_back
    return False


_audit_hooked = False


def _hook_audit():
    global _audit_hooked
    if not _audit_hooked:
        _audit_hooked = True
        sys.addaudithook(_audit)


_at_once_lock = threading.RLock()
_ending_thread = None     # the thread that ends it
_terminating = None       # the SIGTERM or SIGHUP the main thread's handler took in the script's code
_seen_termination = None  # the first SIGTERM or SIGHUP the signal thread saw in the script's code
_deadline = None          # by then (time.monotonic()) the script has ended after it, or ends at once
_last_interrupt = None    # when the handler took the last Ctrl-C (None: none, or the prompt showed it)
_code_finished = False    # the main thread has left the script's code (threading._shutdown() called)
_killed_on_signal = False  # the signal that made the package kill its processes, if one did
_own_lock = threading.RLock()  # _own_parts and _own_since (a handler may run in a thread that holds it)
_own_parts = 0            # the parts of the package's own end running now (_own_part())
_own_since = None         # since when (time.monotonic()) one has been running
_forked = False           # this process is a forked child of the one that imported the package
_exit_left = None         # the SystemExit code of a SIGTERM or SIGHUP taken where Python drops it (_raise_exit())
_at_once_signal = None    # the signal it all ends at once on (end_at_once())

# The signal thread and the socket pair Python writes the signal numbers to,
# one datagram each (a 0 only wakes the thread). A forked child writes its
# signals there until it has let go of the descriptor (a signal may come
# before that): each datagram carries its sender's process id.
_pipe_lock = threading.Lock()
_wake_r = None
_wake_w = None
_watcher = None
_watcher_let_go = None  # (let go, released) of the signal thread that runs (see _watch())
_CREDENTIALS = struct.Struct("iII")  # pid, uid, gid


def _main_code_finished(frame=None):
    """Whether the main thread has left the script's code. `frame`: the
    frame a handler interrupted, in the main thread (within the wrapper of
    threading._shutdown() from the wrapper's first step on)."""
    if _code_finished or not threading.main_thread().is_alive():
        return True
    while frame is not None:
        if frame.f_code is _shutdown_wrapper_code:
            return True
        frame = frame.f_back
    return False


def _who():
    """What ends, as the package's lines name it: the script, or a child
    of it (a multiprocessing worker by its name) with its process id."""
    mp = sys.modules.get("multiprocessing")
    if mp is not None and mp.parent_process() is not None:
        return f"{mp.current_process().name} (process {os.getpid()})"
    if _forked:
        return f"the forked child (process {os.getpid()})"
    return "the script"


def _wait_while_ending():
    """Where Python's exit would go on (the main thread's code finished, the
    exit handlers), and another thread ends it all at once: waits for that
    thread to end the process. Only there: a signal handler that waited
    might keep a lock the end needs."""
    with _at_once_lock:  # decided together with end_at_once(): no exit handler runs once it has begun
        other = made._ending_now and threading.get_ident() != _ending_thread
    if other:
        while True:
            time.sleep(60)


def end_at_once(signum, why=None):
    """Kills every process of the package, makes the clean-up calls, removes
    the folders and ends the process without a traceback: as Python's Ctrl-C
    ends it for SIGINT, else with 128 + signum. `why`, when given, is said
    in one line first. A second call does nothing (returns)."""
    global _ending_thread, _killed_on_signal, _at_once_signal
    with _at_once_lock:
        busy = made._ending_now
        if not busy:
            _at_once_signal = signum
            made._ending_now = True
            _ending_thread = threading.get_ident()
    if busy:
        return
    _killed_on_signal = signum
    for sig in _SIGNALS:  # a further signal changes nothing
        with contextlib.suppress(Exception):
            if signal.getsignal(sig) in _OURS:
                _c_signal(sig, _SIG_IGN)
    # The script's threads that still use the ECUs fail once they are
    # killed: the process ends, and they say nothing. So does its main
    # thread, when this runs in another (the signal thread): its handler no
    # longer raises, and its code goes on to fail on the killed ECU; and so
    # does a finalizer that fails on it.
    threading.excepthook = lambda args: None
    sys.excepthook = lambda kind, value, tb: None
    sys.unraisablehook = lambda unraisable: None
    try:
        made._say_fd = _uncaptured_stderr()  # what is said from here on reaches the terminal or log
        if why:
            _say(why)
        _clean_up()
        _flush_streams()
    finally:
        if signum == signal.SIGINT:
            # As Python ends on a Ctrl-C it was not told to catch.
            _c_signal(signal.SIGINT, _SIG_DFL)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGINT])
            signal.pthread_kill(threading.get_ident(), signal.SIGINT)
        os._exit(128 + signum)


# How long an end at once waits for the script's standard output and error
# to be flushed.
_FLUSH_S = 1.0


def _flush_streams():
    """Flushes what sys.stdout and sys.stderr hold, where that can be done,
    before the process ends at once. In a thread of its own, waited for at
    most _FLUSH_S: a flush waits for a write another thread of the script's
    is making to the same stream, which may never end (a pipe nobody
    reads). A stream whose write the very thread that ends it was making
    when a signal's handler interrupted it cannot be flushed (Python raises
    "reentrant call"): what it holds is lost. The thread is started with
    _thread, which takes none of threading's locks: the handler may have
    interrupted the thread that holds one."""
    def flush():
        for stream in (sys.stdout, sys.stderr):
            with contextlib.suppress(Exception):
                stream.flush()

    def flush_in_thread():
        try:
            signals_elsewhere()
            flush()
        finally:
            done.release()

    done = _thread.allocate_lock()
    done.acquire()
    try:
        _thread.start_new_thread(flush_in_thread, ())
    except RuntimeError:  # Python starts no more threads: flushed here
        flush()
        return
    done.acquire(timeout=_FLUSH_S)


def _end_after(signum):
    """It all ends at once on `signum`: after a SIGTERM or SIGHUP, with
    that one's exit code and a line."""
    first = _terminating or _seen_termination
    # The signal thread may have read this very signal while the main thread
    # was on its way out of the script's code: the same kind is said once.
    if first is None or (first == signum and _terminating is None):
        end_at_once(signum)
    else:
        end_at_once(first, f"{_signal_name(signum)} while {_who()} ends on {_signal_name(first)}: "
                           f"it ends now")


def _arm_deadline():
    global _deadline
    deadline = time.monotonic() + _GRACE_S
    if _deadline is None or deadline < _deadline:
        _deadline = deadline


@contextlib.contextmanager
def _own_part():
    """A part of the package's own end (killing, closing, stopping,
    removing): the script's time after a SIGTERM or SIGHUP stands still
    while one runs, in any thread, and goes on from where it stood."""
    global _own_parts, _own_since, _deadline
    with _own_lock:
        _own_parts += 1
        if _own_parts == 1:
            _own_since = time.monotonic()
    _wake_watcher()  # for the bound of this part
    try:
        yield
    finally:
        with _own_lock:
            _own_parts -= 1
            if _own_parts == 0:
                if _deadline is not None:
                    _deadline += time.monotonic() - _own_since
                _own_since = None
        _wake_watcher()


def _ending_on():
    """The signal the script (or a child) is ending on: a SIGTERM or SIGHUP
    taken in its code, or the signal it all ends at once on; else None (a
    Ctrl-C is the script's KeyboardInterrupt, which it may catch)."""
    if made._ending_now:
        return _at_once_signal
    return _terminating or _seen_termination


def killed_on_signal():
    """Whether a signal has made the package kill its processes (from the
    moment it set out to): what fails from then on failed by that end. The
    number of the signal, else False."""
    return _killed_on_signal


def _code_dirs():
    """The folders of the code whose OSErrors are taken for the kill's: the
    package's own, and python-can's and scapy's once imported (a bus or
    socket on a bridge's channel or in a test network fails on the kill,
    whoever opened it: the bridge or the script)."""
    dirs = [os.path.dirname(os.path.abspath(__file__))]
    for name in ("can", "scapy"):
        path = getattr(sys.modules.get(name), "__file__", None)
        if path:
            dirs.append(os.path.dirname(os.path.abspath(path)))
    return tuple(os.path.join(d, "") for d in dirs)


def _raised_in(error, dirs):
    """Whether the traceback of `error` passes through code in `dirs`."""
    tb = error.__traceback__
    while tb is not None:
        if os.path.abspath(tb.tb_frame.f_code.co_filename).startswith(dirs):
            return True
        tb = tb.tb_next
    return False


def _caused_by_the_end(error):
    """Whether `error` is a failure that a killed ECU causes in a thread
    still using it: it, or an exception it was raised from or while handling,
    is a LinkError (the package's link to an ECU), the package's
    EndingOnSignal (a call its kill cut short), or an OSError raised
    within the package's, python-can's or scapy's code (a connection to the
    ECU, a bus or socket, the bridge's or the script's own, the ECU's
    folder). An OSError raised in the script's own code (a file it cannot
    open, a socket of Python's socket module it reads itself) is not."""
    dirs = None
    seen = set()
    while error is not None and id(error) not in seen:
        if isinstance(error, (LinkError, made.EndingOnSignal)):
            return True
        if isinstance(error, OSError):
            dirs = dirs or _code_dirs()
            if _raised_in(error, dirs):
                return True
        seen.add(id(error))
        error = error.__cause__ or error.__context__
    return False


def _quiet_threads():
    """Once a signal has killed the ECUs in the script's code: a script's
    thread that fails on it (_caused_by_the_end()) ends without a
    traceback, as the at-once end's threads do. Any other failure of a
    thread is shown as before."""
    hook = threading.excepthook
    if getattr(hook, "vecuclient_quiet", False):
        return

    def excepthook(args):
        if not _caused_by_the_end(args.exc_value):
            hook(args)

    excepthook.vecuclient_quiet = True
    threading.excepthook = excepthook


def _on_interrupt(signum, frame):
    """The work of SIGINT's handler (_interrupt()): Python's own handler when
    the Ctrl-C is the script's KeyboardInterrupt, for the handler to call
    last, else None."""
    global _interrupts, _last_interrupt
    if forks._taken_at_a_fork(signum, frame):
        return
    _interrupts += 1
    made._own_state()
    if made._ending_now:
        return
    _reclaim_wakeup_fd()
    if _main_code_finished(frame) or _terminating is not None:
        _end_after(signum)  # while Python waits for the script's threads, or the end runs
        return  # another thread ends it
    now = time.monotonic()
    at_prompt = _waits_for_a_line(frame)  # a Ctrl-C there is the prompt's, and counts for nothing else
    if _last_interrupt is not None and now - _last_interrupt < _AGAIN_S and not at_prompt:
        end_at_once(signum, f"a second Ctrl-C within {_AGAIN_S:g} s: {_who()} ends now")
        return
    _last_interrupt = None if at_prompt else now
    return signal.default_int_handler  # KeyboardInterrupt, for the script to catch or not


def _interrupt(signum, frame):
    """SIGINT's handler, a plain function (so that looking at it, with
    inspect, a debugger or a mock, never runs it). Where the Ctrl-C is the
    script's KeyboardInterrupt it raises it, with Python's own handler:
    the traceback then ends in this frame, which hides itself from it (a
    true __tracebackhide__: pytest leaves it out, and so does the package's
    sys.excepthook, _interrupt_shown())."""
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    last = _on_interrupt(signum, frame)
    if last is not None:
        _show_interrupts_up_to_the_script()
        last(signum, frame)


def _on_termination(signum, frame):
    global _terminating, _deadline, _killed_on_signal
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    if forks._taken_at_a_fork(signum, frame):
        return
    made._own_state()
    if made._ending_now:
        return
    _reclaim_wakeup_fd()
    if _main_code_finished(frame) or _terminating is not None:
        _end_after(signum)
        return
    _terminating = signum
    _killed_on_signal = signum
    _arm_deadline()
    _quiet_threads()
    with _own_part():  # bounded by _OWN_PART_S should it hang
        _clean_up()
    _deadline = time.monotonic() + _GRACE_S  # the script's own clean-up has its time from here
    _raise_exit(128 + signum, frame)


def _raise_exit(code, frame):
    """SystemExit(code), for the script's finally blocks, with exits and
    exit handlers to run: raised here, in the frame the handler
    interrupted, unless Python would drop it there (_dropped_at()); then
    it is left for a nudge once the main thread is past that point
    (_on_nudge()), and the signal thread nudges until it has been raised.
    Whatever else drops it, a collection's finalizer that this does not
    know or one that clears it silently, it is left for a nudge all the
    same once dropped (_DropWatch)."""
    global _exit_left
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    if _dropped_at(frame) or forks._fork_instant(frame) == "hook":
        _exit_left = code
        _wake_watcher()
        return
    _exit_left = None  # raised: the nudges stop, and none raises it again in the script's clean-up
    _quiet_dropped_exits()
    raise _watched_exit(code, frame)


def _watched_exit(code, frame):
    exit = SystemExit(code)
    exit.vecuclient_drop_watch = _DropWatch(code, frame)
    return exit


class _DropWatch:
    """Held by a SystemExit that a SIGTERM or SIGHUP raised, it learns when
    that exception ends whether Python dropped it: where the exception
    ends while a frame that ran when it was raised is still at the very
    step it was at then, it ended inside that step, in the C code the
    step called (a finalizer Python ran there, whose error it reports or
    clears silently), on its way out of the frames above it; one the
    script caught ends once its handler has taken a step (or where no
    frame runs: at the top of the script, where Python ends by it). A
    dropped one is left for a nudge (_on_nudge()), or, once the script's
    code has finished, is the exit's code (_exit_with_the_left_code())."""

    def __init__(self, code, frame):
        self.code = code
        self.steps = []  # (frame, its step) from the one the signal interrupted out
        while frame is not None:
            self.steps.append((frame, frame.f_lasti))
            frame = frame.f_back

    def __del__(self):
        global _exit_left
        try:
            running = sys._getframe(1)
            for frame, step in self.steps:
                if frame is running:
                    if frame.f_lasti == step and _exit_left is None and not made._ending_now:
                        _exit_left = self.code
                        _wake_watcher()
                    return
        except Exception:  # ValueError: no frame runs (Python's exit by the exception)
            pass


def _quiet_dropped_exits():
    """Python's report of a SystemExit it drops ("Exception ignored in:
    ..."), once a SIGTERM or SIGHUP has raised one, is not shown for the
    package's own: the exit is left for a nudge (_DropWatch). Any other
    report goes to the hook that was there."""
    hook = sys.unraisablehook
    if getattr(hook, "vecuclient_quiet", False):
        return

    def unraisablehook(unraisable):
        if getattr(unraisable.exc_value, "vecuclient_drop_watch", None) is None:
            hook(unraisable)

    unraisablehook.vecuclient_quiet = True
    sys.unraisablehook = unraisablehook


def _in_clean_up(frame):
    """Whether the main thread, at `frame`, runs a clean-up of the script's
    (or of a library's) that a SystemExit left for a nudge must not cut: a
    `finally` block, or a context manager's exit, on its stack. The exit
    then comes once that has ended (the signal thread nudges on; the 5 s
    bound holds). A frame whose source cannot be read is taken as no
    `finally`."""
    while frame is not None:
        code = frame.f_code
        if code.co_name in ("__exit__", "__aexit__"):
            return True
        lineno = frame.f_lineno
        if lineno is not None and any(first <= lineno <= last for first, last in _finally_lines(code)):
            return True
        frame = frame.f_back
    return False


@functools.lru_cache(maxsize=512)
def _finally_lines(code):
    """The lines (first, last) of each `finally` block that `code` runs
    itself (not one of a function defined in it), from its source."""
    with contextlib.suppress(Exception):
        own = {line for _, _, line in code.co_lines() if line is not None}
        if own:
            return tuple((first, last) for try_line, first, last in _finally_blocks("".join(
                linecache.getlines(code.co_filename))) if try_line >= min(own) and first in own)
    return ()


@functools.lru_cache(maxsize=32)
def _finally_blocks(source):
    """(the `try` line, the first and the last line of its `finally`) of
    each `finally` block in `source`."""
    with contextlib.suppress(Exception):
        return tuple((node.lineno, node.finalbody[0].lineno, node.finalbody[-1].end_lineno)
                     for node in ast.walk(ast.parse(source)) if getattr(node, "finalbody", None))
    return ()


def raise_held_exit():
    """At a call of the script's into the package that would fail on what
    the package killed on a SIGTERM or SIGHUP, in the main thread: the
    SystemExit of that signal, when its handler ran where Python drops the
    exception and it is still left for a nudge (_raise_exit()), is raised
    here instead of the failure, which comes only from the package's own
    kill. Else nothing."""
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    if (_exit_left is None or made._ending_now or threading.current_thread() is not threading.main_thread()
            or _main_code_finished()):
        return
    _raise_exit(_exit_left, sys._getframe(1))


def _dropped_at(frame):
    """Whether Python drops an exception raised at `frame` (the one a
    handler interrupted) before it reaches the script's code, printing
    "Exception ignored in: ...": in a finalizer, a __del__ or a weakref's
    callback of multiprocessing's Finalize or of weakref.finalize, called
    by the collection of its object (called by name, as Pool.terminate()
    calls its Finalize, it raises to its caller)."""
    mp_util = sys.modules.get("multiprocessing.util")
    mp_finalize = getattr(getattr(getattr(mp_util, "Finalize", None), "__call__", None), "__code__", None)
    finalize = weakref.finalize.__call__.__code__
    f = frame
    while f is not None:
        code = f.f_code
        if code.co_name == "__del__":
            return True
        with contextlib.suppress(Exception):
            if code is mp_finalize and f.f_locals.get("wr") is not None:
                return True
            if code is finalize and f.f_locals.get("_") is not None:
                return True
        f = f.f_back
    return False


def hidden_from_a_signal(excinfo):
    """A frame's __tracebackhide__ for pytest (which calls it with the
    exception's info): the frame is left out of the traceback of a
    KeyboardInterrupt or SystemExit, and shown in any other."""
    return excinfo is None or excinfo.errisinstance((KeyboardInterrupt, SystemExit))


class cut_at_the_call:
    """`with cut_at_the_call():` around the body of a call of the package's
    that a script makes (an ECU's start), in a frame that hides itself from
    a signal's traceback (__tracebackhide__ = hidden_from_a_signal, as do
    the package's frames above it): the
    KeyboardInterrupt of a Ctrl-C, or the SystemExit of a SIGTERM or
    SIGHUP, that comes out of the body has its traceback cut at that frame,
    so pytest names the script's line that made the call as where the test
    stopped, not the wait of the package's, of threading or of selectors
    that the signal interrupted. It adds no frame of its own to a
    traceback."""

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        if isinstance(value, (KeyboardInterrupt, SystemExit)) and tb is not None:
            tb.tb_next = None  # the entry of the frame of the `with` is the last
        return False


class ended_by_a_stop_signal:
    """`with ended_by_a_stop_signal(what):` around a call of the script's
    into the package that runs a library's code (a tester's request, in
    which scapy sends and waits), in a frame that hides itself from a
    signal's traceback (as for cut_at_the_call, whose cut it makes too): a
    SIGTERM or SIGHUP taken while the call runs ends it, whatever the
    library did with the signal's SystemExit (scapy's send swallows it, and
    its wait then ends unanswered as the ECU is killed). In the main thread
    the call raises that SystemExit once it has returned or failed
    (left for a nudge where Python would drop it, _raise_exit()); in another
    thread it raises an OSError that says the script is ending on the
    signal, after `what` (the call, as "the request on ..."), which ends
    that thread without a traceback (_quiet_threads()). A call begun once
    the script was ending is left as it is (a call in the script's clean-up
    fails on the kill as any other, raise_held_exit())."""

    def __init__(self, what):
        self.what = what

    def __enter__(self):
        self.main = threading.current_thread() is threading.main_thread()
        self.before = _terminating if self.main else _ending_on()
        return self

    def __exit__(self, kind, value, tb):
        __tracebackhide__ = True  # pytest names the script's line, not the package's
        if isinstance(value, (KeyboardInterrupt, SystemExit)) and tb is not None:
            tb.tb_next = None  # the entry of the frame of the `with` is the last
        if isinstance(value, SystemExit) or self.before is not None or made._ending_now:
            return False
        if self.main:
            if _terminating is not None:
                try:
                    _raise_exit(128 + _terminating, sys._getframe(1))
                except SystemExit as exit:
                    exit.__suppress_context__ = True  # the call's failure came of the kill: not shown
                    raise
            return False
        signum = _ending_on()
        if signum is not None:
            raise OSError(errno.ECANCELED, f"{self.what} ended: {_who()} is ending on {_signal_name(signum)}") from None
        return False


def _interrupt_ends_script(kind, value, tb):
    """A script's Ctrl-C that ends its main thread ends it without a
    traceback (_end_on_interrupt()); every other exception, and everything
    at a prompt, is shown as before, a Ctrl-C's traceback up to the caller
    of the frames that hide themselves from it (_shown_up_to_the_caller())."""
    global _last_interrupt
    if issubclass(kind, KeyboardInterrupt):
        if not _is_prompt():
            _end_on_interrupt()
            return
        _last_interrupt = None  # shown: the next Ctrl-C is a first one again
        tb = _shown_up_to_the_caller(value)
    sys.__excepthook__(kind, value, tb)


def _end_on_interrupt():
    """A Ctrl-C has ended the script's main thread (sys.excepthook, once
    an ECU without an owner runs): the ECUs are killed and what the
    package made is removed now, as on a SIGTERM, and Python's exit goes on
    as on a Ctrl-C without the package: it waits for the script's threads
    (one that fails on the kill ends quietly), runs every exit handler and
    ends by SIGINT. A signal from here on ends it all at once (the main
    thread has left the script's code)."""
    global _killed_on_signal
    if made._ending_now:
        return
    _killed_on_signal = signal.SIGINT
    _quiet_threads()
    with _own_part():
        _clean_up()
    # Python ends by SIGINT once its exit is done: in the main thread, whose
    # mask the script may have made block it (Python would then exit 130).
    with contextlib.suppress(Exception):
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGINT])


def _interrupt_shown(kind, value, tb):
    """sys.excepthook once a Ctrl-C has been the script's KeyboardInterrupt
    (where it was Python's own): a KeyboardInterrupt's traceback is shown up
    to the caller of the frames that hide themselves from it (SIGINT's
    handler, the bridge's tester), so that it ends in the code the Ctrl-C
    interrupted, as with Python's own handler; at a prompt that waited for
    its line, "KeyboardInterrupt" alone. Everything else as before."""
    if issubclass(kind, KeyboardInterrupt) and value is not None:
        tb = _shown_up_to_the_caller(value)
    sys.__excepthook__(kind, value, tb)


def _show_interrupts_up_to_the_script():
    if sys.excepthook is sys.__excepthook__:
        sys.excepthook = _interrupt_shown


def _shown_up_to_the_caller(error):
    """Cuts the last entries off the traceback of `error` whose frames hide
    themselves from it, as pytest takes them (a true __tracebackhide__ among
    their names): SIGINT's handler, and the bridge's tester where it raises
    the KeyboardInterrupt of a Ctrl-C that scapy had caught, so that the
    traceback ends in the code that called them. Python shows the traceback
    the exception holds; returns it (None where every entry hides itself)."""
    entries = []
    tb = error.__traceback__
    while tb is not None:
        entries.append(tb)
        tb = tb.tb_next
    kept = len(entries)
    while kept > 0 and _hides_itself(entries[kept - 1].tb_frame):
        kept -= 1
    if kept == 0:
        error.__traceback__ = None
    elif kept < len(entries):
        entries[kept - 1].tb_next = None
    return error.__traceback__


def _hides_itself(frame):
    with contextlib.suppress(Exception):
        return bool(frame.f_locals.get("__tracebackhide__"))
    return False


_OURS = (_interrupt, _on_termination)
_ours_set = set()  # the signals the package has set its handler for


def _install_signal_handlers():
    if threading.current_thread() is not threading.main_thread():
        return
    with contextlib.suppress(ValueError, OSError):
        if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
            signal.signal(signal.SIGINT, _interrupt)
            _ours_set.add(signal.SIGINT)
            _hook_audit()
        for sig in (signal.SIGTERM, signal.SIGHUP):
            if signal.getsignal(sig) in (signal.SIG_DFL, None):
                signal.signal(sig, _on_termination)
                _ours_set.add(sig)
        if signal.getsignal(_NUDGE) in (signal.SIG_DFL, None):
            signal.signal(_NUDGE, _nudged)
    if _ours_set:
        _follow_asyncio()
    _start_watcher()


def _keep_handlers_through_asyncio(unix_events=None):
    """asyncio's loop sets a signal back to Python's default when it removes
    its handler for it (loop.remove_signal_handler(), and its close()), and
    lets go of the wakeup descriptor with the last one, whatever was there
    before: where the package had set its handler, the package's handler
    and descriptor are set again. Its loop is wrapped so once asyncio is
    imported, before or after the package (_AsyncioImport)."""
    unix_events = unix_events or sys.modules.get("asyncio.unix_events")
    loop_class = getattr(unix_events, "_UnixSelectorEventLoop", None)
    if loop_class is None:
        return
    with made._lock:
        remove = loop_class.remove_signal_handler
        if getattr(remove, "vecuclient_wrapped", False):
            return

        @functools.wraps(remove)
        def remove_signal_handler(self, sig):
            removed = remove(self, sig)
            if sig in _ours_set and signal.getsignal(sig) in (signal.SIG_DFL, signal.default_int_handler):
                signal.signal(sig, _interrupt if sig == signal.SIGINT else _on_termination)
                _reclaim_wakeup_fd()
            return removed

        remove_signal_handler.vecuclient_wrapped = True
        loop_class.remove_signal_handler = remove_signal_handler


class _AsyncioImport:
    """A finder first in sys.meta_path until asyncio is imported: it finds
    nothing itself, and has the loop wrapped once the module that defines
    it has run."""

    @staticmethod
    def find_spec(name, path=None, target=None):
        if name != "asyncio.unix_events":
            return None
        with contextlib.suppress(ValueError):
            sys.meta_path.remove(_AsyncioImport)
        spec = importlib.machinery.PathFinder.find_spec(name, path, target)
        loader = getattr(spec, "loader", None)
        run = getattr(loader, "exec_module", None)
        if run is not None:
            def exec_module(module):
                run(module)
                _keep_handlers_through_asyncio(module)

            loader.exec_module = exec_module  # this spec's loader, made for this import
        return spec


def _follow_asyncio():
    """The loop wrapped now, or once asyncio is imported."""
    if "asyncio.unix_events" in sys.modules:
        _keep_handlers_through_asyncio()
    elif _AsyncioImport not in sys.meta_path:
        sys.meta_path.insert(0, _AsyncioImport)


def _start_watcher():
    """The signal thread, and its socket as Python's wakeup descriptor (main
    thread only) unless the descriptor is someone else's already (an event
    loop's, a toolkit's): the thread keeps the bound after a SIGTERM or
    SIGHUP all the same, and the descriptor is taken when it is free (see
    _reclaim_wakeup_fd())."""
    global _wake_r, _wake_w, _watcher, _watcher_let_go
    if _watcher is not None:
        return
    r, w = socket.socketpair(socket.AF_UNIX, socket.SOCK_DGRAM)
    r.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
    r.setblocking(False)
    w.setblocking(False)
    let_go = (threading.Event(), threading.Event())
    # Known before the thread runs: a handler that arms a bound from then
    # on wakes it up (_wake_watcher()).
    _wake_r, _wake_w, _watcher_let_go = r, w, let_go
    _watcher = _start_thread(functools.partial(_watch, r, *let_go), "vecuclient-signals",
                             "acts on signals Python's main thread cannot take")
    if _watcher is None:
        _wake_r = _wake_w = _watcher_let_go = None
        r.close()
        w.close()
        return
    _reclaim_wakeup_fd()


def _read_signals(r):
    """The signal numbers written to the socket by this process, unread so far."""
    numbers = bytearray()
    while True:
        try:
            data, ancdata, _, _ = r.recvmsg(16, socket.CMSG_SPACE(_CREDENTIALS.size))
        except (BlockingIOError, InterruptedError):
            return bytes(numbers)
        pid = None
        for level, kind, value in ancdata:
            if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS and len(value) >= _CREDENTIALS.size:
                pid = _CREDENTIALS.unpack_from(value)[0]
        if pid == os.getpid():
            numbers += data


def _reclaim_wakeup_fd():
    """In the main thread: the wakeup descriptor is the package's again,
    unless someone else's (an asyncio loop's) holds it."""
    if _wake_w is None or threading.current_thread() is not threading.main_thread():
        return
    with contextlib.suppress(ValueError, OSError):
        old = signal.set_wakeup_fd(_wake_w.fileno(), warn_on_full_buffer=False)
        if old not in (-1, _wake_w.fileno()):
            signal.set_wakeup_fd(old)


def _wake_watcher():
    if _wake_w is not None:
        with contextlib.suppress(OSError):
            _wake_w.send(b"\0")


def _watch(r, let_go, released):
    """The signal thread: reads the numbers of the signals Python's handler
    took, in any thread. One that comes once the main thread has left the
    script's code ends it all at once here (the main thread may be past the
    last point where it runs a handler). In the script's code the main
    thread acts, and this thread only counts: a second Ctrl-C within
    _AGAIN_S, a signal after a SIGTERM or SIGHUP, and the SIGTERM's or
    SIGHUP's deadline end it at once, should the main thread be stuck.
    Once it finds `let_go` set (the exit, _let_go()) it no longer acts on
    the socket, says so with `released`, and ends, or keeps only the bound
    of a SIGTERM or SIGHUP until it comes (the main thread's handler takes
    the signals from then on)."""
    global _seen_termination
    signals_elsewhere()
    last_interrupt = None
    base, taken = _interrupts, 0  # Ctrl-Cs the handler had taken, and those this thread has read since
    nudge_until = None  # until when the main thread is nudged again while its handler has not run
    watched = [r]
    try:
        while True:
            when = _next_bound()
            timeout = None if when is None else max(when[0] - time.monotonic(), 0)
            if nudge_until is not None:
                timeout = _NUDGE_AGAIN_S if timeout is None else min(timeout, _NUDGE_AGAIN_S)
            if not watched and timeout is None:
                return
            select.select(watched, [], [], timeout)
            with _pipe_lock:
                data = _read_signals(r) if watched else b""
                finished = _main_code_finished()
            # Looked at once read: the byte _let_go() sends after setting
            # `let_go` may be read here with those that woke this thread up.
            # The signals read with it are left to the main thread's handler,
            # as all from then on.
            if watched and let_go.is_set():
                watched = []
                data = b""
                released.set()
            for signum in data:
                if signum not in _SIGNALS or made._ending_now or signal.getsignal(signum) not in _OURS:
                    continue
                now = time.monotonic()
                if finished:
                    _end_after(signum)
                elif _seen_termination is not None:
                    end_at_once(_seen_termination, f"{_signal_name(signum)} while {_who()} ends on "
                                                   f"{_signal_name(_seen_termination)}: it ends now")
                elif signum != signal.SIGINT:
                    _seen_termination = signum
                    _arm_deadline()
                    _nudge_main()
                elif _interrupts - base > taken:
                    pass  # the main thread's handler has taken this one already, and decided
                elif _interrupts - base == taken:
                    # The main thread's handler took each one before: its
                    # count decides (it knows whether a prompt took them).
                    if _last_interrupt is not None and now - _last_interrupt < _AGAIN_S and not _is_prompt():
                        end_at_once(signum, f"a second Ctrl-C within {_AGAIN_S:g} s: {_who()} ends now")
                    last_interrupt = None if _is_prompt() else now
                    _nudge_main()
                elif last_interrupt is not None and now - last_interrupt < _AGAIN_S and not _is_prompt():
                    end_at_once(signum, f"a second Ctrl-C within {_AGAIN_S:g} s: {_who()} ends now")
                else:
                    last_interrupt = None if _is_prompt() else now
                    _nudge_main()
                if signum == signal.SIGINT:
                    taken += 1
                nudge_until = time.monotonic() + _AGAIN_S
            # A nudge that landed just before the main thread entered a
            # blocking call waits with the signal: until the main thread's
            # handler has run, it is nudged again (a SIGTERM's or SIGHUP's
            # deadline ends it all the same); and so it is while a signal,
            # or a SystemExit, is left for a nudge (_on_nudge()).
            left = _exit_left is not None or bool(forks._after_the_fork)
            if left and nudge_until is None:
                nudge_until = time.monotonic() + _AGAIN_S
            if nudge_until is not None:
                handled = (_interrupts - base >= taken and not left
                           and (_seen_termination is None or _terminating is not None))
                if (handled or made._ending_now or _main_code_finished()
                        or (time.monotonic() >= nudge_until and not left)):
                    nudge_until = None
                else:
                    _nudge_main()
            when = _next_bound()
            if when is not None and time.monotonic() >= when[0] and not made._ending_now:
                first = _terminating or _seen_termination
                if when[1]:
                    end_at_once(first, f"the package's own clean-up after {_signal_name(first)} has not ended in "
                                       f"{_OWN_PART_S:g} s: it ends now")
                else:
                    end_at_once(first, f"{_who()} has not ended {_GRACE_S:g} s after {_signal_name(first)}: "
                                       f"it ends now")
    except Exception as e:
        _say(f"the signal thread failed: {e!r}")
    finally:
        released.set()


def _next_bound():
    """(when, whether it bounds the package's own part) of the next bound
    after a SIGTERM or SIGHUP, or None: the script's deadline, or, while a
    part of the package's own end runs, that part's."""
    with _own_lock:
        deadline, since = _deadline, _own_since
    if deadline is None:
        return None
    if since is not None:
        return since + _OWN_PART_S, True
    return deadline, False


def _let_watcher_go(wait_s):
    """The exit's last step for the signal thread (lifetime._let_go()), in
    the main thread: the thread lets go of its socket pair, which is
    closed, and ends (after a SIGTERM or SIGHUP it keeps the script's bound,
    in a wait that holds nothing), and the wakeup descriptor is Python's
    again; each of its steps is waited for at most `wait_s`. A signal from
    here on is the main thread's handler's."""
    global _wake_r, _wake_w, _watcher
    me = threading.current_thread()
    watcher = _watcher
    if watcher is not None and me is threading.main_thread():
        r, w = _wake_r, _wake_w
        let_go, released = _watcher_let_go
        with contextlib.suppress(ValueError, OSError):
            old = signal.set_wakeup_fd(-1)
            if old not in (-1, w.fileno()):
                signal.set_wakeup_fd(old)  # someone else's: it stays theirs
        with _pipe_lock:
            _wake_r = _wake_w = _watcher = None
        let_go.set()
        with contextlib.suppress(OSError):
            w.send(b"\0")
        if released.wait(wait_s):
            r.close()
            w.close()
            if _next_bound() is None:
                watcher.join(wait_s)


# A signal of the package's own, sent to the main thread by the signal
# thread after a signal in the script's code: Python's handler for a signal
# another thread took, or that landed just before the main thread entered a
# blocking call, runs only once that call returns; interrupted by this one,
# the call runs the pending handlers (its own handler does nothing).
_NUDGE = signal.SIGRTMIN + 7


# How often the signal thread nudges the main thread again while a signal's
# handler has not run there.
_NUDGE_AGAIN_S = 0.05

def _on_nudge(frame):
    """The work of the nudge's handler (_nudged()), whose part is done once it
    has run: a blocking call returned and Python ran the pending handlers.
    It raises the SystemExit of a SIGTERM or SIGHUP taken where Python would
    have dropped it (_raise_exit()), and takes a signal left for after a
    fork's hooks (the signal thread nudges while either waits); a Ctrl-C's
    KeyboardInterrupt is raised by the nudge's handler as SIGINT's handler
    raises it (it returns Python's own handler for that)."""
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    if (_exit_left is not None and not made._ending_now and not _main_code_finished(frame)
            and not _in_clean_up(frame)):
        _raise_exit(_exit_left, frame)
    while forks._after_the_fork and forks._fork_instant(frame) != "hook":
        left = forks._after_the_fork.pop(0)
        handler = signal.getsignal(left)
        if handler is _interrupt:  # its work with the frame the nudge interrupted
            last = _on_interrupt(left, frame)
            if last is not None:
                return last
        elif handler in _OURS:
            handler(left, frame)
    return None


_nudge_runs = False  # the nudge's handler runs in the main thread (a nudge within it does nothing)


def _nudged(signum, frame):
    """The nudge's handler (_on_nudge()), a plain function as SIGINT's. A
    nudge that lands while the handler of an earlier one runs does
    nothing: that one goes on (its look at the main thread's stack, say,
    which a nudge every _NUDGE_AGAIN_S would otherwise begin anew)."""
    global _nudge_runs
    __tracebackhide__ = True  # pytest names the script's line, not the package's
    if _nudge_runs:
        return
    _nudge_runs = True
    try:
        last = _on_nudge(frame)
    finally:
        _nudge_runs = False
    if last is not None:
        _show_interrupts_up_to_the_script()
        last(signum, frame)


def _nudge_main():
    if signal.getsignal(_NUDGE) is _nudged:
        with contextlib.suppress(Exception):
            signal.pthread_kill(threading.main_thread().ident, _NUDGE)


def _main_code_ended():
    """In the main thread, once it has finished the script's code: from here
    on the signal thread ends it at once on a signal. The numbers still
    unread are of signals the main thread has taken already, or takes at
    its next step (where it ends it at once itself)."""
    global _code_finished
    _wait_while_ending()
    with _pipe_lock:
        if _wake_r is not None:
            with contextlib.suppress(OSError):
                _read_signals(_wake_r)
        _code_finished = True
    _reclaim_wakeup_fd()
    _wake_watcher()  # for a deadline whose wake-up byte went with the rest


_shutdown_wrapper_code = None


def _wrap_threading_shutdown():
    """threading._shutdown(), which the interpreter calls once the main
    thread's code has finished, tells _main_code_ended() first."""
    global _shutdown_wrapper_code
    shutdown = getattr(threading, "_shutdown", None)
    if shutdown is None or getattr(shutdown, "vecuclient_wrapped", False):
        return

    @functools.wraps(shutdown)
    def _shutdown():
        main = threading.current_thread() is threading.main_thread()
        if main:
            _main_code_ended()
        try:
            done = shutdown()
        finally:
            if main:  # a signal during the wait: the script's exit handlers do not run
                _wait_while_ending()
        if main:
            _exit_with_the_left_code()
        return done

    _shutdown.vecuclient_wrapped = True
    _shutdown_wrapper_code = _shutdown.__code__
    threading._shutdown = _shutdown


def _exit_with_the_left_code():
    """Once the script's code has finished and Python has waited for its
    threads: a SystemExit of a SIGTERM or SIGHUP that Python dropped, and
    that no nudge raised before the script's code had finished, is the
    process's exit code all the same. Python decides its exit code before
    its exit handlers run: they are run here, all of them, in Python's own
    order (those registered before the package's import as well), and the
    process then ends with the code. Not in a child that multiprocessing
    started, which ends by os._exit with its own code."""
    code = _exit_left
    mp = sys.modules.get("multiprocessing")
    if code is None or made._ending_now or (mp is not None and mp.parent_process() is not None):
        return
    atexit._run_exitfuncs()
    _wait_while_ending()
    _flush_streams()
    os._exit(code)


def _after_fork_in_child():
    """In a forked child (made._after_fork_in_child()): the parent's signals
    are the parent's, and its signal thread is not the child's."""
    global _at_once_lock, _ending_thread, _terminating, _seen_termination, _deadline
    global _last_interrupt, _code_finished, _interrupts, _pipe_lock, _wake_r, _wake_w, _watcher
    global _killed_on_signal, _own_lock, _own_parts, _own_since, _forked, _exit_left, _at_once_signal, _nudge_runs
    _forked = True
    _exit_left = None
    _nudge_runs = False
    _at_once_signal = None
    _at_once_lock = threading.RLock()
    _ending_thread = None
    _terminating = None
    _seen_termination = None
    _deadline = None
    _last_interrupt = None
    _code_finished = False
    _interrupts = 0
    _killed_on_signal = False
    _own_lock = threading.RLock()
    _own_parts = 0
    _own_since = None
    _pipe_lock = threading.Lock()
    if _wake_w is not None:
        # The parent's signal thread reads this pipe: the child writes none
        # of its signals there (the fork hook starts the child's own thread
        # and pair, forks._in_forked_child()).
        with contextlib.suppress(ValueError, OSError):
            old = signal.set_wakeup_fd(-1)
            if old not in (-1, _wake_w.fileno()):
                signal.set_wakeup_fd(old)
        for sock in (_wake_r, _wake_w):
            with contextlib.suppress(OSError):
                sock.close()
    _wake_r = _wake_w = _watcher = None
