"""How what the package starts ends: the one place that keeps the rule
client/README.md states ("How an ECU started from Python ends"). In short:
an ECU with an owner ends with its owner; one without ends with the
script, once its main thread and then its other threads have finished;
SIGTERM or SIGHUP in the script's code kill the ECUs, remove what the
package made and raise SystemExit(128 + the signal), and the script has
5 s for its own clean-up, in which nothing new starts
(refuse_if_ending()); Ctrl-C there is the script's KeyboardInterrupt;
once the main thread has left the script's code, a signal ends it all at
once. How this module, with the three below it that it imports, keeps it:

- The end of the script runs in a thread of its own (vecuclient-end), so
  that Python's exit handlers are not held up: it waits for the main thread
  and then for every thread Python waits for, but scapy's ISO-TP timer,
  which runs until its sockets close. It makes the calls of
  on_script_end() (the CAN bridges close, with their testers), closes every
  scapy ISO-TP socket still open on any channel (the timer then ends), and
  stops the ECUs, the last started first. What still keeps the script alive
  it names in one line. _at_exit() waits for the end and removes what is
  left. A process that multiprocessing started ends with os._exit once its
  finalizers have run: there the end is the last of them, in the main
  thread. A forked child starts with none of its parent's state.
- The signals: vecuclient.signals sets the package's handlers for
  SIGINT, SIGTERM and SIGHUP and runs its signal thread (vecuclient-signals),
  which acts on a signal whichever thread took it; its text tells how. The
  fork hooks (vecuclient.forks) give a forked child a start of its own and
  tell a signal in a fork's instants from one in the script's code.
- Whatever the process leaves, however it ends (its last line, os._exit, a
  signal left at its default, SIGKILL, a crash), its clean-up process
  removes once it has ended (vecuclient.cleaner): it kills the ECUs still
  running, removes their folders, deletes the namespaces and veth pair of a
  test network and ends its relays. The package tells it of each thing it
  makes and of each that the process's own end removed: after any end but
  SIGKILL and os._exit it finds nothing to remove.
- Every process is started by one thread of the package (vecuclient-starter)
  that lives as long as the Python process: Linux's parent-death signal
  (SIGKILL) follows the thread that started the child, so every ECU also
  dies with the process, whichever thread asked for it (where Python
  refuses a preexec_fn, 3.12.0 to 3.12.2 once the main thread has ended,
  the ECU starts without it, and the clean-up process is what ends it).
  The child runs in the network namespace of the thread that asked for it
  (a namespace joined with setns() is the joining thread's).
- Python's teardown, after the exit handlers, ends a daemon thread where it
  next takes the interpreter's lock, and whatever that thread holds stays
  held (the import lock, inside an import or a collection of garbage); it
  frees what is left, and a socket or process still open is then a
  ResourceWarning, whose showing imports. So the package's exit handler
  ends with nothing of the package's running or open (_let_go()): the
  end's thread has ended, the signal thread has let go of its socket pair,
  which is closed, and has ended (after a SIGTERM or SIGHUP it keeps the
  script's bound, in a wait that holds nothing), the wakeup descriptor is
  Python's again, and the clean-up process has been told that all is done
  and has ended. The starting thread stays in its wait, which holds
  nothing. A signal in an exit handler registered before the package is
  the main thread's handler's.

Importing works in any thread at any time. Imported by the main thread,
this module (and with it vecuclient.ecu and canbridge; netns once it makes
a test network; not vecuclient.link) sets the handlers of SIGINT, SIGTERM,
SIGHUP and SIGRTMIN+7, takes the wakeup descriptor, starts the signal
thread, wraps threading._shutdown(), registers an exit handler, a fork
hook and an audit hook (signals._audit()), and has asyncio's loop wrapped (now, or by a finder first in
sys.meta_path once asyncio is imported); client/README.md lists what else
an ECU's start and a signal set.
Handlers for signals are set only from the main thread (Python allows no
other), and only where the signal has Python's default: imported first by
another thread (one started once the main thread had ended, say), the
package sets none until the main thread starts an ECU, and Ctrl-C, SIGTERM
and SIGHUP stay Python's own (the ECUs die with the process, the clean-up
process removes their folders). A thread of the package that cannot start
(some Python versions refuse new threads once the main thread has ended) is
named in one line: ECUs are then started by the thread that asks (and end
with it where they get its parent-death signal), and the end runs at exit.

The package's end is four modules, each standing on those below it (none
imports one that imports it back, and each imports by itself):
vecuclient.made at the bottom, what the package made and the functions
everything needs (its registers, the clean-up, the starting thread, one
line on standard error); vecuclient.forks, the fork hooks and a fork's
instants, on it; vecuclient.signals, the handlers and the signal thread,
on both; and this module on top, the end of the script and the exit, and
the one place that installs the others (the fork hooks, the wrapper of
threading._shutdown(), the handlers, in that order) and tells the lower
ones what they take of the higher (which handlers are the package's, what
a forked child drops). Imported by themselves, the lower three set
nothing.

Other modules of the package register what they made (on_script_end(),
on_cleanup(), forget(), track_folder(), ...; defined in vecuclient.made,
and reached from here) instead of keeping lists here.

What this relies on of the interpreter, of scapy and of Linux, each
beside the test of tests/system that fails should it change (a row of
test_script_end_table.py is named "way | where | started"):
- multiprocessing runs its util.Finalize callbacks in a child
  (util._exit_function) before it ends the child with os._exit (rows
  "last line | code | process" and "last line | code | closed-pool").
- scapy keeps its ISO-TP timer thread as TimeoutScheduler._thread of
  scapy.contrib.isotp.isotp_soft_socket, from before it starts it
  (test_script_end_bridge.py's test_a_thread_that_waits_in_scapys_sniff_is_waited_for,
  test_what_the_end_cannot_close_is_named_in_one_line).
- gc.get_objects() finds scapy's ISO-TP sockets, and their `closed` tells
  an open one from a closed one
  (test_script_end_bridge.py's
  test_a_script_that_leaves_iso_tp_sockets_open_ends_and_its_ecu_with_it).
- scapy's TimeoutScheduler keeps the timers it waits for in _handles
  (under _mutex), each with its callback in _cb, a method of the ISO-TP
  implementation it serves (test_tester_ctrl_c.py's
  test_an_answer_in_reassembly_does_not_hold_up_the_scripts_end).
- Python's teardown ends a daemon thread as it next takes the
  interpreter's lock, leaving held what it holds (the import lock), and
  showing a warning there imports (test_script_end_threads.py's
  test_a_thread_left_in_an_import_does_not_hold_up_pythons_teardown).
- Linux closes a process's descriptors however it ends, so its clean-up
  process reads the end of their socket pair; a pidfd names one process,
  not a process id that another may take (tests/system/test_cleaner.py,
  and the SIGKILL rows of test_script_end_table.py).
"""


import atexit
import contextlib
import gc
import os
import sys
import threading
import time

from . import cleaner, forks, made, signals
from .link import hidden_from_reports
# What the package's other modules (and scripts) ask of this module.
from .made import (forget, in_child, keep_tmp, make_folder, on_cleanup, on_script_end, own_kill,  # noqa: F401
                   process_ended, remove_folder, signal_name, signals_elsewhere, start_process, track, track_folder,
                   track_process, untrack, untrack_process)
from .made import EndingOnSignal  # noqa: F401 (raised by the package's modules above this one)
from .made import _cleaner, _say  # noqa: F401 (_cleaner: what tests ask of this module)
from .signals import (interrupt_count, killed_on_signal, cut_at_the_call, ended_by_a_stop_signal,  # noqa: F401
                      hidden_from_a_signal, raise_held_exit)

# pytest leaves this module's frames out of the report of a failure it
# raises (EndingOnSignal), or of a signal's exception.
__tracebackhide__ = hidden_from_reports

# How long the end waits for a thread it expects to end by itself (scapy's
# timer thread, once its sockets are closed) before it says which one keeps
# the script alive; the wait goes on after the line.
_LEFT_THREAD_S = 5.0


def say_uncaptured(text):
    """One line on standard error, as _say() writes it, that reaches the
    terminal or log under pytest's capture of descriptor 2 too, after what
    sys.stderr holds."""
    with contextlib.suppress(Exception):
        sys.stderr.flush()
    data = f"vecuclient: {text}\n".encode(errors="backslashreplace")
    fd = signals._uncaptured_stderr()
    with contextlib.suppress(OSError):
        while data:
            data = data[os.write(fd, data):]


def refuse_if_ending(what):
    """Called first by each start of `what` (an ECU, a CAN bridge, a test
    network): raises EndingOnSignal, naming the signal, once the script is
    ending on one."""
    signum = signals._ending_on()
    if signum is not None:
        raise EndingOnSignal(f"{what} is not started: {signals._who()} is ending on {signals._signal_name(signum)}")


# ---- the end of the script ------------------------------------------------------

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
    if sys.excepthook in (sys.__excepthook__, signals._interrupt_shown):
        sys.excepthook = signals._interrupt_ends_script
    signals._install_signal_handlers()


def end_runs_at_script_end():
    """The script's end runs (its calls of on_script_end(), the ISO-TP
    sockets left open closed, the ECUs without an owner stopped), also
    where every ECU has an owner: a CAN bridge asks for it, so that a bridge
    or tester left open on an owned ECU never keeps the script from ending."""
    if _in_multiprocessing_child():
        _end_with_child()
    else:
        _start_end_thread()


def _start_end_thread():
    global _end_thread, _end_failed
    with _end_lock:
        if _end_thread is None and not _end_failed:
            _end_thread = made._start_thread(_end_of_script, "vecuclient-end",
                                        "ends the script's ECUs after its threads: they are stopped at exit")
            _end_failed = _end_thread is None


def _in_multiprocessing_child():
    mp = sys.modules.get("multiprocessing")
    return mp is not None and mp.parent_process() is not None


def _end_with_child():
    """A process that multiprocessing started ends with os._exit once its
    finalizers have run, without Python's exit: the end is one of them, the
    last (it runs in the process's main thread once its target has returned)."""
    global _child_end_registered
    with _end_lock:
        if _child_end_registered:
            return
        _child_end_registered = True
    from multiprocessing import util
    util.Finalize(None, _end_of_child, exitpriority=-100)


def _end_of_child():
    _wait_for_script_threads()
    _end_ownerless()
    made._clean_up()




def _scapy_timer():
    """The thread scapy runs for the timers of its ISO-TP sockets (it keeps
    it as TimeoutScheduler._thread while it runs), or None."""
    module = sys.modules.get("scapy.contrib.isotp.isotp_soft_socket")
    thread = getattr(getattr(module, "TimeoutScheduler", None), "_thread", None)
    return thread if isinstance(thread, threading.Thread) else None


def _other_threads():
    """The threads Python waits for before it exits, but for this one."""
    me = threading.current_thread()
    main = threading.main_thread()
    return [t for t in threading.enumerate() if t is not me and t is not main and not t.daemon]


def _wait_for_script_threads():
    """Until every thread Python waits for has ended, but scapy's timer
    (scapy names its thread before it starts it, so it is known as soon as
    it runs)."""
    while True:
        timer = _scapy_timer()
        waiting = [t for t in _other_threads() if t is not timer]
        if not waiting:
            return
        try:
            waiting[0].join()
        except RuntimeError:  # listed while it is being started, and not yet joinable
            time.sleep(0.01)


def _close_scapy_sockets():
    """Closes the scapy ISO-TP sockets still open, on any channel: each keeps
    scapy's timer thread running, and Python waits for that thread. Only
    while the timer runs in this process: a forked child's copies of its
    parent's sockets are the parent's."""
    timer = _scapy_timer()
    if timer is None or not timer.is_alive():
        return
    isotp = sys.modules.get("scapy.contrib.isotp")
    kind = getattr(isotp, "ISOTPSoftSocket", None)
    if not isinstance(kind, type):
        return
    for obj in gc.get_objects():
        try:
            if not isinstance(obj, kind) or obj.closed:
                continue
            obj.close()
        except Exception as e:
            _say(f"an ISO-TP socket left open could not be closed: {e}")


def _cancel_timers_of_closed_sockets():
    """Cancels the time-outs scapy's timer still holds for ISO-TP sockets
    that are closed: scapy's close() leaves them pending (as long as a
    socket's fc_timeout or cf_timeout), and its timer thread, which Python
    waits for, runs until they are due. They serve nothing of the script's."""
    module = sys.modules.get("scapy.contrib.isotp.isotp_soft_socket")
    scheduler = getattr(module, "TimeoutScheduler", None)
    kind = getattr(module, "ISOTPSocketImplementation", None)
    if scheduler is None or not isinstance(kind, type):
        return
    with scheduler._mutex:
        closed = [h for h in scheduler._handles
                  if isinstance(getattr(h._cb, "__self__", None), kind) and h._cb.__self__.closed]
    for handle in closed:
        with contextlib.suppress(Exception):  # it has run meanwhile
            handle.cancel()


def _tell_threads_left():
    """Names, in one line, the threads that keep the script from ending:
    not scapy's timer for the sockets that are closed."""
    _cancel_timers_of_closed_sockets()
    deadline = time.monotonic() + _LEFT_THREAD_S
    for t in _other_threads():
        with contextlib.suppress(RuntimeError):  # one being started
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
            if not made._ending_now:
                _say(e)
        finally:
            ecu.cleanup()


def _end_of_script():
    signals_elsewhere()
    try:
        threading.main_thread().join()
        _wait_for_script_threads()
        with signals._own_part():
            _end_ownerless()
    finally:
        _end_done.set()  # the exit's wait is over; the line below may take its while
    _tell_threads_left()


@atexit.register
def _at_exit():
    """After Python has waited for the script's threads: the end has run
    (it is waited for, should it still run; run here when its thread could
    not start), and nothing of the package's is left: processes still
    running are killed, the clean-up calls made, the folders removed."""
    signals._wait_while_ending()
    if _end_thread is not None and not threading.main_thread().is_alive():
        _end_done.wait()
    with signals._own_part():
        if _end_failed:
            _end_ownerless()
        made._clean_up()
    # A signal taken while this ran may be ending it all in another thread
    # (the main thread's handler then left it to that one, or a signal's end
    # at once waited for a clean-up call made here): Python's exit goes no
    # further, it would end that thread half-way.
    signals._wait_while_ending()
    _let_go()


# How long the exit waits for a thread of the package to finish its last
# step (a guard against a hang: each is done in a moment).
_LET_GO_S = 10.0


def _let_go():
    """The last of the exit: nothing of the package's runs or is open when
    Python tears itself down (see the module's text). The starting thread
    stays in its wait: it holds nothing, and its children's parent-death
    signal is tied to it. A signal from here on is the main thread's
    handler's."""
    me = threading.current_thread()
    end = _end_thread
    if end is not None and end is not me and _end_done.is_set():
        end.join(_LET_GO_S)  # its last step: the line that names a thread left
    signals._let_watcher_go(_LET_GO_S)
    made._cleaner.close(wait=cleaner._TOTAL_S + _LET_GO_S)  # it removes what is still recorded: normally nothing


def _after_fork_in_child():
    """In a forked child (made._after_fork_in_child()): the parent's end is
    not the child's."""
    global _end_lock, _end_thread, _end_failed, _end_done, _child_end_registered
    _end_lock = threading.Lock()
    _end_thread = None
    _end_failed = False
    _end_done = threading.Event()
    _child_end_registered = False


def _in_forked_child():
    """The fork hook in the child (forks._in_forked_child()); where the
    package's handlers are set, the child starts a signal thread and socket
    pair of its own, as the parent has them: Python runs a handler only in
    the main thread, so without it a signal that another thread of the
    child took, or that landed just before the main thread entered a
    blocking call, would wait as long as that call. Not in the child of a
    program's start (subprocess), which runs its program next."""
    forks._in_forked_child()
    if signals._ours_set and not forks._starting_a_program():
        signals._start_watcher()


# The package's fork hooks and signal handling, set up in this order.
made._child_resets[:] = [_after_fork_in_child, signals._after_fork_in_child, forks._after_fork_in_child]
forks._handlers = signals._OURS
os.register_at_fork(before=forks._before_fork, after_in_parent=forks._after_fork_in_parent,
                    after_in_child=_in_forked_child)
signals._wrap_threading_shutdown()
signals._install_signal_handlers()
