"""How what the package starts ends: the one place that keeps the rule
client/README.md states ("How an ECU started from Python ends"). In short:
an ECU with an owner ends with its owner; one without ends with the
script, once its main thread and then its other threads have finished;
SIGTERM or SIGHUP in the script's code kill the ECUs, remove what the
package made and raise SystemExit(128 + the signal), and the script has
5 s for its own clean-up; Ctrl-C there is the script's KeyboardInterrupt;
once the main thread has left the script's code, a signal ends it all at
once. How this module keeps it:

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
- Handlers for SIGINT, SIGTERM and SIGHUP are set from the main thread
  (Python allows no other), only where a signal has Python's default.
  Python runs a handler only in its main thread, between two steps of its
  code, so a signal that lands as the main thread enters Python's wait for
  the threads, or that another thread took while the main thread waits
  there, would wait as long: the signal thread (vecuclient-signals) reads
  the numbers Python's C-level handler writes to the wakeup descriptor
  (signal.set_wakeup_fd), whichever thread took the signal, and acts only
  on a signal whose handler is still the package's. A forked child has a
  signal thread and socket pair of its own, which the fork hook starts
  where the package's handlers are set (not in the child of a program's
  start: subprocess runs the hooks there for its preexec_fn, and then the
  program). The fork hooks block the package's signals in the forking
  thread from before the fork until the hooks have run, and the child
  inherits the mask: a signal that reaches a child before its own code
  runs ends it at once, by the signal's default action (it has nothing of
  its own to end), and one that the forking process's handler takes inside
  a fork hook, where Python would drop the exception, is taken at the next
  nudge (below) once os.fork() has returned. Once the main thread
  has left the script's code it ends it all at once itself. In the script's
  code it brings the signal to the main thread with SIGRTMIN+7 (whose
  handler does nothing: a blocking call returns and Python runs the pending
  handler), counts a second Ctrl-C within 5 s and a second signal, and
  keeps the bounds of a SIGTERM or SIGHUP: 5 s for the script's own code,
  counted once the package's own part of the end is done, and 30 s for
  that part. While an asyncio loop has signal handlers of its own
  (loop.add_signal_handler), they and the descriptor are the loop's;
  asyncio sets a signal back to Python's default when its loop removes the
  handler (its close ends asyncio.run()), so where the handler was the
  package's the package sets its handler and its descriptor again. A
  descriptor taken before the package was imported (by a toolkit, say)
  stays its owner's: the bounds hold all the same, but a signal another
  thread takes waits for the main thread.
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
thread, wraps threading._shutdown(), registers an exit handler and a fork
hook, and has asyncio's loop wrapped (now, or by a finder first in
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

Other modules of the package register what they made (on_script_end(),
on_cleanup(), forget(), track_folder(), ...) instead of keeping lists here.

What this relies on of the interpreter, of scapy and of pytest, each
beside the test of tests/system that fails should it change (a row of
test_script_end_table.py is named "way | where | started"):
- The interpreter calls threading._shutdown() once the main thread's code
  has finished, before it waits for the script's threads and runs the exit
  handlers (multiprocessing calls it in a child before os._exit): the
  package wraps it to learn that the main thread has left the script's
  code (rows "Ctrl-C | pool-hook | ecu" and "SIGTERM | pool-hook | bridge").
- Python's C-level handler writes each signal's number to the descriptor
  of signal.set_wakeup_fd(), whichever thread took the signal
  (test_script_end.py's
  test_a_signal_at_the_main_threads_last_instant_ends_the_script; rows
  "SIGTERM | long-sleep | ecu" and "Ctrl-C | long-sleep | ecu"); Linux tells
  the sender's process id with each datagram of a Unix socket (SO_PASSCRED;
  test_a_signal_in_a_forks_first_instants_ends_the_child_at_once_and_the_parent_after_it,
  "earlier").
- The interpreter runs the fork hooks (os.register_at_fork) in the child of
  os.fork() and of multiprocessing's fork, and in subprocess's child only
  for a preexec_fn, called there from subprocess.Popen._execute_child
  (test_a_forked_childs_signal_that_its_own_thread_takes_ends_it,
  test_a_programs_start_runs_no_thread_of_the_package_before_the_program).
  It calls a hook in the frame that called os.fork(), whose f_lasti stays
  at that call until it has returned, also in the child, and runs a
  pending handler after a call returns
  (test_a_signal_in_a_forks_first_instants_ends_the_child_at_once_and_the_parent_after_it).
- multiprocessing runs its util.Finalize callbacks in a child
  (util._exit_function) before it ends the child with os._exit (rows
  "last line | code | process" and "last line | code | closed-pool").
- scapy keeps its ISO-TP timer thread as TimeoutScheduler._thread of
  scapy.contrib.isotp.isotp_soft_socket, from before it starts it
  (test_a_thread_that_waits_in_scapys_sniff_is_waited_for,
  test_what_the_end_cannot_close_is_named_in_one_line).
- gc.get_objects() finds scapy's ISO-TP sockets, and their `closed` tells
  an open one from a closed one
  (test_a_script_that_leaves_iso_tp_sockets_open_ends_and_its_ecu_with_it).
- scapy's TimeoutScheduler keeps the timers it waits for in _handles
  (under _mutex), each with its callback in _cb, a method of the ISO-TP
  implementation it serves (test_tester_ctrl_c.py's
  test_an_answer_in_reassembly_does_not_hold_up_the_scripts_end).
- sys.excepthook sees the KeyboardInterrupt that ends the main thread, and
  the one a prompt shows (test_ctrl_c_at_a_prompt_is_shown_and_the_prompt_goes_on;
  row "Ctrl-C | code | ecu").
- The bridge's tester (canbridge) relies on scapy's waits selecting on the
  socket's class (its `select`), to end a wait that has taken a Ctrl-C
  (test_tester_ctrl_c.py's
  test_ctrl_c_while_the_tester_waits_is_the_scripts_keyboard_interrupt).
- asyncio's loop on Linux is asyncio.unix_events._UnixSelectorEventLoop,
  a module the path finder finds with a loader that has exec_module(); its
  remove_signal_handler(), which the package wraps, sets the signal to
  Python's default (SIGINT to default_int_handler) and, with the last one,
  the wakeup descriptor to -1 (the rows "SIGTERM | asyncio-after |
  loop-handlers" and "SIGHUP | ...").
- Python's teardown ends a daemon thread as it next takes the
  interpreter's lock, leaving held what it holds (the import lock), and
  showing a warning there imports (test_script_end.py's
  test_a_thread_left_in_an_import_does_not_hold_up_pythons_teardown).
- pytest, capturing descriptor 2 (its default), keeps the original open
  as targetfd_save of its CaptureManager's _global_capturing.err while
  that capture is started or suspended: an end at once says its lines
  there (test_pytest_users.py's
  test_a_sigterm_in_a_test_ends_the_run_and_its_line_reaches_standard_error).
- Linux closes a process's descriptors however it ends, so its clean-up
  process reads the end of their socket pair; a pidfd names one process,
  not a process id that another may take (tests/system/test_cleaner.py,
  and the SIGKILL rows of test_script_end_table.py).
"""

import _thread
import atexit
import base64
import contextlib
import ctypes
import fcntl
import functools
import gc
import importlib.machinery
import os
import queue
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from . import cleaner
from .link import LinkError

# The signals that end the script.
_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

# A second Ctrl-C within this time ends it all at once, whatever caught the first.
_AGAIN_S = 5.0
# How long after a SIGTERM or SIGHUP taken in the script's code the script may take to end
# (its own code: the time the package's part of the end takes is not counted).
_GRACE_S = 5.0
# How long the package's own part of that end may take before it all ends at
# once (a guard against a hang: it kills, closes and removes, and is done in
# well under a second).
_OWN_PART_S = 30.0
# How long the end waits for a thread it expects to end by itself (scapy's
# timer thread, once its sockets are closed) before it says which one keeps
# the script alive; the wait goes on after the line.
_LEFT_THREAD_S = 5.0

_interrupts = 0


def interrupt_count():
    """How many Ctrl-Cs (SIGINT) the package's handler has taken in this process."""
    return _interrupts


def signals_elsewhere():
    """Called first in each thread of the package: the kernel hands a signal
    sent to the process to a thread that does not block it, and Python runs
    the handler only once its main thread runs again, so a signal taken by
    a package thread while the main thread sleeps would wait as long."""
    signal.pthread_sigmask(signal.SIG_BLOCK, _SIGNALS)


def _say(text):
    """One line on standard error, in one write to its descriptor: a
    signal's handler says its lines in whatever thread it interrupted, and
    one that interrupted the script's own print to sys.stderr could not
    print there (Python raises "reentrant call")."""
    data = f"vecuclient: {text}\n".encode(errors="backslashreplace")
    with contextlib.suppress(Exception):
        while data:
            data = data[os.write(_say_fd, data):]


_say_fd = 2  # where _say() writes; an end at once sets it (_uncaptured_stderr())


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


# ---- what the package made ------------------------------------------------------

_lock = threading.RLock()  # the registers below (a handler may run in a thread that holds it)
_processes = {}      # subprocess.Popen started and not known to have ended -> its clean-up process key
_folders = {}        # temporary folders not yet removed -> their clean-up process keys
_process_keys = {}   # other processes the clean-up process ends (track_process()) -> their keys
_ownerless = []      # Vecu started without an owner, in the order of their starts
# Calls (as keys, in the order registered): at the script's end, before its
# ECUs stop; and when what the package made is removed (see on_cleanup()).
_script_end_calls = {}
_cleanup_calls = {}
_calls_running = {}  # call -> the thread that makes it (_make_calls())
_calls_done = threading.Condition(_lock)

# Asks a socket for a descriptor of its network namespace (Linux's SIOCGSKNS).
_SIOCGSKNS = 0x894C


def _open_thread_netns():
    """A descriptor of the calling thread's network namespace (a namespace
    joined with setns() is the joining thread's, not the process's).

    Asked of a socket the thread makes, where the process may (CAP_NET_ADMIN),
    rather than opened under /proc/thread-self: that lookup leaves entries of
    the thread in the kernel's cache of /proc, which the kernel invalidates
    when the thread ends; when that happens as the process ends, while its
    parent reaps it on processors that are all busy, the parent's wait can
    spin in the kernel for minutes (seen with a forked child whose thread
    had started an ECU)."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as sock:
            return fcntl.ioctl(sock.fileno(), _SIOCGSKNS)
    except OSError:
        return os.open("/proc/thread-self/ns/net", os.O_RDONLY)


# The network namespace this process had when the package was imported:
# where its clean-up process runs.
_home_netns = _open_thread_netns()
# Removes what this process made once it has ended, however it ends (see
# vecuclient.cleaner); told of each thing made and removed.
_cleaner = cleaner.Link(_home_netns)


def keep_tmp():
    return bool(os.environ.get("VECU_KEEP_TMP"))


def make_folder(prefix):
    """A new folder in the temporary folder ($TMPDIR, else /tmp), named
    `prefix` and 8 random letters and digits, with mode 0700 (as
    tempfile.mkdtemp() makes one): its path. The clean-up process is told
    of it before it is made, so that no instant of the process's end
    leaves it; removed when the process ends (unless VECU_KEEP_TMP is set),
    or earlier by remove_folder()."""
    parent = tempfile.gettempdir()
    for _ in range(100):
        path = os.path.join(parent, prefix + base64.b32encode(os.urandom(5)).decode("ascii").lower())
        if os.path.lexists(path):
            continue  # another's: never told
        key = None if keep_tmp() else _cleaner.add("folder", path)
        try:
            os.mkdir(path, 0o700)
        except OSError as e:
            _cleaner.drop(key)
            if isinstance(e, FileExistsError):
                continue  # made by another since
            raise
        with _lock:
            _folders[path] = key
        return path
    raise FileExistsError(f"no free name {prefix}... in {parent}")


def track_folder(path):
    """A temporary folder the package made otherwise: removed when the
    process ends (unless VECU_KEEP_TMP is set), or earlier by
    remove_folder(). (Made before it is told, it is left should the process
    end in between: make_folder() leaves nothing.)"""
    key = None if keep_tmp() else _cleaner.add("folder", path)
    with _lock:
        _folders[path] = key


def remove_folder(path):
    """Removes a folder of make_folder() or track_folder() (unless
    VECU_KEEP_TMP is set) and forgets it."""
    if keep_tmp():
        return
    shutil.rmtree(path, ignore_errors=True)
    if os.path.lexists(path):
        return  # still there: removed at the end, or by the clean-up process
    with _lock:
        key = _folders.pop(path, None)
    _cleaner.drop(key)


def process_ended(proc):
    """A process of start_process() has ended (and been waited for): forgotten."""
    with _lock:
        key = _processes.pop(proc, None)
    _cleaner.drop(key)


def track(kind, *args):
    """Tells the clean-up process of a thing made, or about to be made
    (vecuclient.cleaner: "netns" name, "veth" namespace name): its key for
    untrack(), once the thing is gone."""
    return _cleaner.add(kind, *args)


def untrack(key):
    _cleaner.drop(key)


def track_process(proc):
    """A process started (and not yet waited for) that the clean-up process
    kills should this process end first; untrack_process() once it has ended."""
    key = _cleaner.add_process(proc.pid)
    with _lock:
        _process_keys[proc] = key


def untrack_process(proc):
    with _lock:
        key = _process_keys.pop(proc, None)
    _cleaner.drop(key)


def on_script_end(call):
    """call() once the script's threads have finished, before its ECUs stop
    (when there are ECUs without an owner, or end_runs_at_script_end() was
    called). Made once; forget(call) withdraws it."""
    with _lock:
        _script_end_calls[call] = object()  # this registration (see _make_calls())


def on_cleanup(call):
    """call() when what the package made is removed: after its processes were
    killed by a signal (whether the script then goes on to its own clean-up
    or ends at once), and at the process's exit; before the folders go. Made
    once; forget(call) withdraws it. A call that registers itself again
    while it is made (it could not finish its work) is made again at the
    next clean-up."""
    with _lock:
        _cleanup_calls[call] = object()  # this registration (see _make_calls())


def forget(call):
    """Withdraws a call of on_script_end() or on_cleanup()."""
    with _lock:
        _script_end_calls.pop(call, None)
        _cleanup_calls.pop(call, None)


# How long _make_calls() waits for a call another thread makes.
_OTHER_CALL_S = 15.0


def _make_calls(calls):
    """Makes each registered call once, in the order registered; a failure
    is one line. A call is dropped once it has been made (one cut short by
    an exception of a signal stays, for the clean-up that follows, and so
    does one that registered itself again while it was made). One that
    another thread makes is waited for (bounded), not made again; one this
    thread makes already (a signal's handler interrupted it) is made again
    here, as the one interrupted will not finish."""
    tried = set()
    me = threading.get_ident()
    deadline = None
    while True:
        with _lock:
            pending = [c for c in calls if c not in tried]
            if not pending:
                return
            mine = [c for c in pending if _calls_running.get(c) in (None, me)]
            if not mine:
                deadline = deadline or time.monotonic() + _OTHER_CALL_S
                left = deadline - time.monotonic()
                if left <= 0:
                    return
                _calls_done.wait(left)
                continue
            call = mine[0]
            registration = calls[call]
            tried.add(call)
            nested = call in _calls_running
            _calls_running[call] = me
        made = False
        try:
            call()
            made = True
        except Exception as e:
            made = True
            if not _ending_now:
                _say(e)
        finally:
            with _lock:
                if not nested:
                    _calls_running.pop(call, None)
                if made and calls.get(call) is registration:
                    calls.pop(call)
                _calls_done.notify_all()


def _kill_processes():
    with _lock:
        procs = list(_processes)
    for proc in procs:
        if proc.poll() is None:
            with contextlib.suppress(OSError):
                proc.kill()
            _wait_ended(proc, 60)  # a loaded disk can hold an ending process
        process_ended(proc)


def _wait_ended(proc, timeout):
    """Until the process `proc` has ended, at most `timeout` seconds. Not
    with proc.wait(): a signal's handler runs this in the thread it
    interrupted, which may be inside a wait for that very process (the
    script's own, or the package's stop of an ECU) and hold the lock that
    proc.wait() takes; that wait reaps the process once the handler is done."""
    try:
        fd = os.pidfd_open(proc.pid)
    except OSError:  # reaped already
        return
    try:
        select.select([fd], [], [], timeout)
    finally:
        os.close(fd)
    with contextlib.suppress(Exception):
        proc.poll()


def _remove_folders():
    if keep_tmp():
        return
    with _lock:
        folders = list(_folders)
    for path in folders:
        remove_folder(path)


def _clean_up():
    """Kills the processes, makes the clean-up calls, removes the folders."""
    _own_state()
    _kill_processes()
    _make_calls(_cleanup_calls)
    _remove_folders()


# ---- one thread starts every process -------------------------------------------


def _start_thread(target, name, what):
    """A started daemon thread of the package, or None (said in one line)
    when Python refuses to start one."""
    thread = threading.Thread(target=target, name=name, daemon=True)
    try:
        thread.start()
    except RuntimeError as e:
        _say(f"cannot start the thread that {what} ({e})")
        return None
    return thread


class _Starter:
    """Runs the calls that start processes in one daemon thread, which lives
    as long as the Python process: a child's parent-death signal is tied to
    the thread that forked it, so a child started by a thread that then ends
    would be killed with it. When that thread cannot be started, or no
    longer serves, each call runs in the thread that makes it."""

    # How often a caller that waits for its call looks whether the thread still serves.
    _LOOK_S = 1.0

    def __init__(self):
        self._lock = threading.Lock()
        self._requests = queue.SimpleQueue()
        self._thread = None
        self._failed = False

    def call(self, start):
        with self._lock:
            if self._thread is None and not self._failed:
                self._thread = _start_thread(self._serve, "vecuclient-starter",
                                             "starts ECUs: each ECU is started by the thread that asks for it")
                self._failed = self._thread is None
            thread = self._thread
        if thread is None or threading.current_thread() is thread:
            return start()
        done = threading.Event()
        box = []
        taken = []  # "taken" by the thread, or "given up" by the caller, whichever comes first

        def served():
            with self._lock:
                if taken:
                    return None  # the caller makes it itself
                taken.append("taken")
            return start()

        self._requests.put((served, box, done))
        # A call returns: Popen once the child runs its program (or has failed
        # to); a clean-up process's start does not wait for it to run. What could
        # leave the caller waiting for good is a thread that serves no more:
        # one that has ended, or that Python's end has stopped (as it stops
        # every daemon thread once the exit handlers have run; a finalizer may
        # still start a process). Then a call it has not taken is made here,
        # and one cut off in it raises.
        while not done.wait(self._LOOK_S):
            if thread.is_alive() and not sys.is_finalizing():
                continue
            with self._lock:
                was_taken = bool(taken)
                taken.append("given up")
                if self._thread is thread:  # each later call runs in the thread that makes it
                    self._thread = None
                    self._failed = True
            if done.is_set():
                break
            if was_taken:
                raise RuntimeError("the package's thread that starts processes stopped while it started one")
            return start()
        ok, value = box[0]
        if not ok:
            raise value
        return value

    def _serve(self):
        signals_elsewhere()
        while True:
            start, box, done = self._requests.get()
            try:
                box.append((True, start()))
            except BaseException as e:  # raised again in the caller's thread
                box.append((False, e))
            finally:
                del start
                done.set()


_starter = _Starter()

_PR_SET_PDEATHSIG = 1
_CLONE_NEWNET = 0x40000000
# Looked up here: the child of a fork should do as little as it can.
_libc = ctypes.CDLL(None, use_errno=True)
_prctl = _libc.prctl
_setns = _libc.setns
_c_signal = _libc.signal  # sets a disposition from any thread (Python's signal.signal() only in the main one)
_c_signal.restype = ctypes.c_void_p
_c_signal.argtypes = (ctypes.c_int, ctypes.c_void_p)
_SIG_DFL = 0
_SIG_IGN = 1


def in_child(parent, netns_fd=None):
    """For Popen's preexec_fn, in the child before it runs its program: it
    joins the network namespace `netns_fd` when given, gets SIGKILL when the
    thread that started it ends, and kills itself at once when its parent
    `parent` has ended before that."""
    signal.pthread_sigmask(signal.SIG_UNBLOCK, _SIGNALS)  # the starting thread blocks them
    if netns_fd is not None and _setns(netns_fd, _CLONE_NEWNET) != 0:
        err = ctypes.get_errno()
        raise OSError(err, f"joining the caller's network namespace: {os.strerror(err)}")
    _prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)
    if os.getppid() != parent:
        os.kill(os.getpid(), signal.SIGKILL)


def _namespace(path_or_fd):
    st = os.stat(path_or_fd)
    return st.st_dev, st.st_ino


def start_process(args, **popen):
    """subprocess.Popen(args, **popen) made by the package's starting thread,
    the child in the network namespace of the calling thread (a namespace
    joined with setns() is the joining thread's, not the process's), with
    in_child() as its preexec_fn; the process is killed when the package
    cleans up, unless process_ended() was told first, and by the clean-up
    process should this one end first.

    Where Python refuses a preexec_fn (3.12.0 to 3.12.2 do once the main
    thread has ended), the calling thread starts it without one, with the
    ending signals unblocked: in the caller's namespace, without the
    parent-death signal (the clean-up process is then what ends it)."""
    caller_netns = _open_thread_netns()
    try:
        def started():
            own = _open_thread_netns()
            try:
                same = _namespace(caller_netns) == _namespace(own)
            finally:
                os.close(own)
            try:
                proc = subprocess.Popen(args, preexec_fn=functools.partial(
                    in_child, os.getpid(), None if same else caller_netns), **popen)
            except RuntimeError as e:
                if "preexec_fn" not in str(e):
                    raise
                return None
            _record_process(proc)
            return proc

        proc = _starter.call(started)
    finally:
        os.close(caller_netns)
    if proc is None:
        mask = signal.pthread_sigmask(signal.SIG_UNBLOCK, _SIGNALS)
        try:
            proc = subprocess.Popen(args, **popen)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mask)
        _record_process(proc)
    return proc


def _record_process(proc):
    key = _cleaner.add_process(proc.pid)
    with _lock:
        _processes[proc] = key


# ---- the end of the script ------------------------------------------------------

_end_lock = threading.Lock()
_end_thread = None
_end_failed = False          # the end's thread could not start: the end runs at exit
_end_done = threading.Event()
_child_end_registered = False


def end_with_script(ecu):
    """`ecu` (a started Vecu without an owner) is stopped and removed at the script's end."""
    with _lock:
        _ownerless.append(ecu)
    end_runs_at_script_end()
    if sys.excepthook is sys.__excepthook__:
        sys.excepthook = _interrupt_ends_script
    _install_signal_handlers()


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
            _end_thread = _start_thread(_end_of_script, "vecuclient-end",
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
    _clean_up()


def _is_prompt():
    return bool(sys.flags.interactive) or hasattr(sys, "ps1")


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
    _make_calls(_script_end_calls)
    _close_scapy_sockets()
    while True:
        with _lock:
            if not _ownerless:
                return
            ecu = _ownerless.pop()
        try:
            ecu.stop()
        except Exception as e:  # a sanitizer finding of a sanitizer build
            if not _ending_now:
                _say(e)
        finally:
            ecu.cleanup()


def _end_of_script():
    signals_elsewhere()
    try:
        threading.main_thread().join()
        _wait_for_script_threads()
        with _own_part():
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
    _wait_while_ending()
    if _end_thread is not None and not threading.main_thread().is_alive():
        _end_done.wait()
    with _own_part():
        if _end_failed:
            _end_ownerless()
        _clean_up()
    # A signal taken while this ran may be ending it all in another thread
    # (the main thread's handler then left it to that one, or a signal's end
    # at once waited for a clean-up call made here): Python's exit goes no
    # further, it would end that thread half-way.
    _wait_while_ending()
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
    global _wake_r, _wake_w, _watcher
    me = threading.current_thread()
    end = _end_thread
    if end is not None and end is not me and _end_done.is_set():
        end.join(_LET_GO_S)  # its last step: the line that names a thread left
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
        if released.wait(_LET_GO_S):
            r.close()
            w.close()
            if _next_bound() is None:
                watcher.join(_LET_GO_S)
    _cleaner.close(wait=cleaner._TOTAL_S + _LET_GO_S)  # it removes what is still recorded: normally nothing


# ---- signals ----------------------------------------------------------------------

_at_once_lock = threading.RLock()
_ending_now = False       # it all ends at once
_ending_thread = None     # the thread that ends it
_terminating = None       # the SIGTERM or SIGHUP the main thread's handler took in the script's code
_seen_termination = None  # the first SIGTERM or SIGHUP the signal thread saw in the script's code
_deadline = None          # by then (time.monotonic()) the script has ended after it, or ends at once
_last_interrupt = None    # when the handler took the last Ctrl-C (None: none, or the prompt showed it)
_code_finished = False    # the main thread has left the script's code (threading._shutdown() called)
_killed_on_signal = False  # a signal has made the package kill its processes
_own_lock = threading.RLock()  # _own_parts and _own_since (a handler may run in a thread that holds it)
_own_parts = 0            # the parts of the package's own end running now (_own_part())
_own_since = None         # since when (time.monotonic()) one has been running
_forked = False           # this process is a forked child of the one that imported the package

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


def _signal_name(signum):
    with contextlib.suppress(ValueError):
        return signal.Signals(signum).name
    return str(signum)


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
        other = _ending_now and threading.get_ident() != _ending_thread
    if other:
        while True:
            time.sleep(60)


def end_at_once(signum, why=None):
    """Kills every process of the package, makes the clean-up calls, removes
    the folders and ends the process without a traceback: as Python's Ctrl-C
    ends it for SIGINT, else with 128 + signum. `why`, when given, is said
    in one line first. A second call does nothing (returns)."""
    global _ending_now, _ending_thread, _killed_on_signal, _say_fd
    with _at_once_lock:
        busy = _ending_now
        if not busy:
            _ending_now = True
            _ending_thread = threading.get_ident()
    if busy:
        return
    _killed_on_signal = True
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
        _say_fd = _uncaptured_stderr()  # what is said from here on reaches the terminal or log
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


def killed_on_signal():
    """Whether a signal has made the package kill its processes (from the
    moment it set out to): what fails from then on failed by that end."""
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
    is a LinkError (the package's link to an ECU), or an OSError raised
    within the package's, python-can's or scapy's code (a connection to the
    ECU, a bus or socket, the bridge's or the script's own, the ECU's
    folder). An OSError raised in the script's own code (a file it cannot
    open, a socket of Python's socket module it reads itself) is not."""
    dirs = None
    seen = set()
    while error is not None and id(error) not in seen:
        if isinstance(error, LinkError):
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
    global _interrupts, _last_interrupt
    if _taken_at_a_fork(signum, frame):
        return
    _interrupts += 1
    _own_state()
    if _ending_now:
        return
    _reclaim_wakeup_fd()
    if _main_code_finished(frame) or _terminating is not None:
        _end_after(signum)  # while Python waits for the script's threads, or the end runs
        return  # another thread ends it
    now = time.monotonic()
    if _last_interrupt is not None and now - _last_interrupt < _AGAIN_S:
        end_at_once(signum, f"a second Ctrl-C within {_AGAIN_S:g} s: {_who()} ends now")
        return
    _last_interrupt = now
    signal.default_int_handler(signum, frame)  # KeyboardInterrupt, for the script to catch or not


def _on_termination(signum, frame):
    global _terminating, _deadline, _killed_on_signal
    if _taken_at_a_fork(signum, frame):
        return
    _own_state()
    if _ending_now:
        return
    _reclaim_wakeup_fd()
    if _main_code_finished(frame) or _terminating is not None:
        _end_after(signum)
        return
    _terminating = signum
    _killed_on_signal = True
    _arm_deadline()
    _quiet_threads()
    with _own_part():  # bounded by _OWN_PART_S should it hang
        _clean_up()
    _deadline = time.monotonic() + _GRACE_S  # the script's own clean-up has its time from here
    raise SystemExit(128 + signum)  # the script's finally blocks, with exits and exit handlers run


def _interrupt_ends_script(kind, value, tb):
    """A script's Ctrl-C that ends its main thread ends it all at once,
    without a traceback; every other exception, and everything at a
    prompt, is shown as before."""
    global _last_interrupt
    if issubclass(kind, KeyboardInterrupt):
        if not _is_prompt():
            end_at_once(signal.SIGINT)
            return  # another thread ends it at once
        _last_interrupt = None  # shown: the next Ctrl-C is a first one again
    sys.__excepthook__(kind, value, tb)


_OURS = (_on_interrupt, _on_termination)
_ours_set = set()  # the signals the package has set its handler for


def _install_signal_handlers():
    if threading.current_thread() is not threading.main_thread():
        return
    with contextlib.suppress(ValueError, OSError):
        if signal.getsignal(signal.SIGINT) is signal.default_int_handler:
            signal.signal(signal.SIGINT, _on_interrupt)
            _ours_set.add(signal.SIGINT)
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
    with _lock:
        remove = loop_class.remove_signal_handler
        if getattr(remove, "vecuclient_wrapped", False):
            return

        @functools.wraps(remove)
        def remove_signal_handler(self, sig):
            removed = remove(self, sig)
            if sig in _ours_set and signal.getsignal(sig) in (signal.SIG_DFL, signal.default_int_handler):
                signal.signal(sig, _on_interrupt if sig == signal.SIGINT else _on_termination)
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
                if signum not in _SIGNALS or _ending_now or signal.getsignal(signum) not in _OURS:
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
                elif last_interrupt is not None and now - last_interrupt < _AGAIN_S and not _is_prompt():
                    end_at_once(signum, f"a second Ctrl-C within {_AGAIN_S:g} s: {_who()} ends now")
                else:
                    last_interrupt = now
                    _nudge_main()
                if signum == signal.SIGINT:
                    taken += 1
                nudge_until = time.monotonic() + _AGAIN_S
            # A nudge that landed just before the main thread entered a
            # blocking call waits with the signal: until the main thread's
            # handler has run, it is nudged again (a SIGTERM's or SIGHUP's
            # deadline ends it all the same).
            if nudge_until is not None:
                handled = (_interrupts - base >= taken
                           and (_seen_termination is None or _terminating is not None))
                if handled or _ending_now or _main_code_finished() or time.monotonic() >= nudge_until:
                    nudge_until = None
                else:
                    _nudge_main()
            when = _next_bound()
            if when is not None and time.monotonic() >= when[0] and not _ending_now:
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


# A signal of the package's own, sent to the main thread by the signal
# thread after a signal in the script's code: Python's handler for a signal
# another thread took, or that landed just before the main thread entered a
# blocking call, runs only once that call returns; interrupted by this one,
# the call runs the pending handlers (its own handler does nothing).
_NUDGE = signal.SIGRTMIN + 7


# How often the signal thread nudges the main thread again while a signal's
# handler has not run there.
_NUDGE_AGAIN_S = 0.05


# Signals whose handler ran inside a fork hook of this process, for the
# next nudge once the main thread is past the hooks (see _taken_at_a_fork()).
_after_the_fork = []


def _nudged(signum, frame):
    """Its handler's part is done once it has run: a blocking call returned
    and Python ran the pending handlers. It takes a signal left for after a
    fork's hooks (the signal thread nudges while the signal waits)."""
    while _after_the_fork and _fork_instant(frame) != "hook":
        left = _after_the_fork.pop(0)
        handler = signal.getsignal(left)
        if handler in _OURS:
            handler(left, frame)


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
            return shutdown()
        finally:
            if main:  # a signal during the wait: the script's exit handlers do not run
                _wait_while_ending()

    _shutdown.vecuclient_wrapped = True
    _shutdown_wrapper_code = _shutdown.__code__
    threading._shutdown = _shutdown


def _own_state():
    """In a forked child whose handler runs before the fork hook below (in
    an earlier hook of another module), the state is still the parent's."""
    if _state_pid != os.getpid():
        _after_fork_in_child()


def _after_fork_in_child():
    """A forked child has none of the parent's threads, and what the parent
    made is the parent's to end: it starts afresh (run in every fork of the
    process, a process's start too, so it only drops state and descriptors)."""
    global _state_pid, _starter, _end_lock, _end_thread, _end_failed, _end_done, _child_end_registered, _lock
    global _calls_done
    global _at_once_lock, _ending_now, _ending_thread, _terminating, _seen_termination, _deadline
    global _last_interrupt, _code_finished, _interrupts, _pipe_lock, _wake_r, _wake_w, _watcher
    global _killed_on_signal, _own_lock, _own_parts, _own_since, _forked
    _state_pid = os.getpid()
    _forked = True
    _starter = _Starter()
    _end_lock = threading.Lock()
    _end_thread = None
    _end_failed = False
    _end_done = threading.Event()
    _child_end_registered = False
    _lock = threading.RLock()
    _processes.clear()
    _folders.clear()
    _process_keys.clear()
    _calls_running.clear()
    _calls_done = threading.Condition(_lock)
    _cleaner.forget_all()
    _ownerless.clear()
    _script_end_calls.clear()
    _cleanup_calls.clear()
    _at_once_lock = threading.RLock()
    _ending_now = False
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
    _after_the_fork.clear()
    if _wake_w is not None:
        # The parent's signal thread reads this pipe: the child writes none
        # of its signals there (the fork hook starts the child's own thread
        # and pair, _in_forked_child()).
        with contextlib.suppress(ValueError, OSError):
            old = signal.set_wakeup_fd(-1)
            if old not in (-1, _wake_w.fileno()):
                signal.set_wakeup_fd(old)
        for sock in (_wake_r, _wake_w):
            with contextlib.suppress(OSError):
                sock.close()
    _wake_r = _wake_w = _watcher = None


# The frame of subprocess's start of a program: Python runs the fork hooks in
# its child when it has a preexec_fn, which runs next, and then the program.
_EXECUTE_CHILD = getattr(getattr(subprocess.Popen, "_execute_child", None), "__code__", None)


def _starting_a_program():
    """Whether this fork hook runs in subprocess's child (for its preexec_fn)."""
    frame = sys._getframe(1)
    while frame is not None:
        if frame.f_code is _EXECUTE_CHILD:
            return True
        frame = frame.f_back
    return False


def _in_forked_child():
    """The fork hook in the child: the signals blocked for the fork are
    unblocked first (one that came since the fork ends the child here, see
    _taken_at_a_fork()); the child drops its parent's state and, where the
    package's handlers are set, starts a signal thread and socket pair of
    its own, as the parent has them: Python runs a handler only in the main
    thread, so without it a signal that another thread of the child took,
    or that landed just before the main thread entered a blocking call,
    would wait as long as that call. Not in the child of a program's start
    (subprocess), which runs its program next."""
    me = threading.get_ident()
    mask = _fork_masks.pop(me, None)
    _fork_masks.clear()  # other threads' forks under way: the parent's
    fork = _fork_calls.pop(me, None)
    _fork_calls.clear()
    if fork is not None:
        _fork_calls[me] = fork
    if mask is not None:
        signal.pthread_sigmask(signal.SIG_SETMASK, mask)
    _own_state()
    if _ours_set and not _starting_a_program():
        _start_watcher()


# The fork under way in a thread, or the last one it made: the thread's
# ident -> (id of the frame that called os.fork(), its code, its f_lasti
# there, the process id of the forking process); and the thread's signal
# mask from before that fork, until the fork's hooks give it back.
_fork_calls = {}
_fork_masks = {}


def _before_fork():
    """The fork hook in the forking thread, before the fork: the package's
    signals are blocked in it until the fork's hooks have run. The child
    inherits the mask: Python's own step after the fork drops a signal that
    landed before it, and runs the hooks of other modules (threading's)
    before the package's. The call of os.fork() is noted, to tell the
    fork's instants from the code's (_fork_instant())."""
    ours = [sig for sig in _SIGNALS if signal.getsignal(sig) in _OURS]
    if not ours:
        return
    try:
        caller = sys._getframe(1)  # a hook is called in the frame of the call of os.fork()
    except ValueError:
        return
    me = threading.get_ident()
    _fork_calls[me] = (id(caller), caller.f_code, caller.f_lasti, os.getpid())
    _fork_masks[me] = signal.pthread_sigmask(signal.SIG_BLOCK, ours)


def _after_fork_in_parent():
    mask = _fork_masks.pop(threading.get_ident(), None)
    if mask is not None:
        signal.pthread_sigmask(signal.SIG_SETMASK, mask)  # a signal that came meanwhile: _taken_at_a_fork()


def _fork_instant(frame):
    """Where the main thread is in a fork it makes, at `frame` (the one a
    handler interrupted): "child" in the child before its own code runs
    (in a fork hook, or as os.fork() returns there), "hook" in the forking
    process inside a fork hook, else None. The frame that called os.fork()
    stays at that call until it has returned; a hook runs above it."""
    fork = _fork_calls.get(threading.get_ident())
    if fork is None:
        return None
    caller, code, lasti, pid = fork
    f = frame
    while f is not None:
        if id(f) == caller and f.f_code is code:
            if f.f_lasti != lasti:
                return None  # past the call
            if pid != os.getpid():
                return "child"
            return None if f is frame else "hook"
        f = f.f_back
    return None


def _taken_at_a_fork(signum, frame):
    """A handler's first step: whether the signal came in a fork's instants
    and is dealt with here. In the child before its own code runs, it ends
    the child at once, by the signal's default action: the child has
    nothing of its own to end yet, an exception raised in a fork hook Python
    drops (the child would go on as if no signal had come), and one raised
    as os.fork() returns would run the parent's code on in the child. In the
    forking process inside a fork hook, for the same reason, it is left to
    the nudge that follows it (_nudged()), once the main thread is past the
    hooks."""
    instant = _fork_instant(frame)
    if instant == "child":
        _c_signal(signum, _SIG_DFL)
        signal.pthread_sigmask(signal.SIG_UNBLOCK, [signum])
        signal.raise_signal(signum)
        os._exit(128 + signum)
    if instant == "hook":
        _after_the_fork.append(signum)
        return True
    return False


_state_pid = os.getpid()  # the process whose state this is
os.register_at_fork(before=_before_fork, after_in_parent=_after_fork_in_parent, after_in_child=_in_forked_child)
_wrap_threading_shutdown()
_install_signal_handlers()
