"""How what the package starts ends: the one place that keeps the rule
client/README.md states ("How an ECU started from Python ends"). In short:
an ECU with an owner ends with its owner; one without ends with the
script, once its main thread and then its other threads have finished;
SIGTERM or SIGHUP in the script's code kill the ECUs, remove what the
package made and raise SystemExit(128 + the signal), and the script has
5 s for its own clean-up; Ctrl-C there is the script's KeyboardInterrupt;
once the main thread has left the script's code, a signal ends it all at
once. How this module, with the two beside it that it imports, keeps it:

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

vecuclient.signals and vecuclient.forks are parts of this module, which
imports them once it has defined what they take of it and then sets them
up: they are not imported by themselves.

Other modules of the package register what they made (on_script_end(),
on_cleanup(), forget(), track_folder(), ...) instead of keeping lists here.

What this relies on of the interpreter, of scapy and of Linux, each
beside the test of tests/system that fails should it change (a row of
test_script_end_table.py is named "way | where | started"):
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
- Python's teardown ends a daemon thread as it next takes the
  interpreter's lock, leaving held what it holds (the import lock), and
  showing a warning there imports (test_script_end.py's
  test_a_thread_left_in_an_import_does_not_hold_up_pythons_teardown).
- Linux closes a process's descriptors however it ends, so its clean-up
  process reads the end of their socket pair; a pidfd names one process,
  not a process id that another may take (tests/system/test_cleaner.py,
  and the SIGKILL rows of test_script_end_table.py).
"""

import atexit
import base64
import contextlib
import ctypes
import fcntl
import functools
import gc
import os
import queue
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from . import cleaner

# The signals that end the script.
_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

# How long the end waits for a thread it expects to end by itself (scapy's
# timer thread, once its sockets are closed) before it says which one keeps
# the script alive; the wait goes on after the line.
_LEFT_THREAD_S = 5.0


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


_say_fd = 2  # where _say() writes; an end at once sets it (signals._uncaptured_stderr())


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
            if not signals._ending_now:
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
    forks._own_state()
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
            if not signals._ending_now:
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
        _clean_up()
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
    signals._let_watcher_go()
    _cleaner.close(wait=cleaner._TOTAL_S + _LET_GO_S)  # it removes what is still recorded: normally nothing


def _after_fork_in_child():
    """In a forked child (forks._after_fork_in_child()): what the parent
    made is the parent's to end, and its threads are not the child's."""
    global _starter, _end_lock, _end_thread, _end_failed, _end_done, _child_end_registered, _lock
    global _calls_done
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


# The package's signal handling and its fork hooks, each in a module of its
# own; each takes this module's helpers, defined above.
from . import forks, signals  # noqa: E402
from .signals import interrupt_count, killed_on_signal  # noqa: E402,F401 (the package's modules ask this one)

os.register_at_fork(before=forks._before_fork, after_in_parent=forks._after_fork_in_parent,
                    after_in_child=forks._in_forked_child)
signals._wrap_threading_shutdown()
signals._install_signal_handlers()
