"""The package's fork hooks: what a fork of the process does to the rule
of vecuclient.lifetime, and the instants of a fork, where a signal must be
told from one in the script's code. It stands on vecuclient.made (what
the package made, dropped in a forked child); vecuclient.signals, above
it, has its handlers ask it first whether a signal came in a fork's
instants, and vecuclient.lifetime registers its hooks and tells it which
handlers are the package's. Imported by itself it sets nothing.

- A forked child starts with none of its parent's state: it has none of the
  parent's threads, and what the parent made is the parent's to end (its
  ECUs, bridges, folders and test networks; the clean-up process is told
  of nothing of the parent's).
- A forked child has a signal thread and socket pair of its own, which the
  fork hook starts where the package's handlers are set (not in the child
  of a program's start: subprocess runs the hooks there for its
  preexec_fn, and then the program).
- The fork hooks block the package's signals in the forking thread from
  before the fork until the hooks have run, and the child inherits the
  mask: a signal that reaches a child before its own code runs ends it at
  once, by the signal's default action (it has nothing of its own to end),
  and one that the forking process's handler takes inside a fork hook,
  where Python would drop the exception, is taken at the next nudge
  (vecuclient.signals) once os.fork() has returned: also one that lands in
  the package's hook before the fork, before it blocks the signals.

What is not covered: Python runs the before-fork hooks last registered
first, so a before-fork hook registered after the package was imported runs
before the package's, while the signals are not yet blocked. A signal that
lands there is taken by the package's handler in that hook, and Python drops
the exception it raises ("Exception ignored in: ..." on standard error): a
Ctrl-C is lost (the SystemExit of a SIGTERM or SIGHUP is raised again once
dropped, as anywhere, vecuclient.signals).

What this relies on of the interpreter, beside the test of tests/system
that fails should it change:
- The interpreter runs the fork hooks (os.register_at_fork) in the child of
  os.fork() and of multiprocessing's fork, and in subprocess's child only
  for a preexec_fn, called there from subprocess.Popen._execute_child
  (test_script_end_forks.py's test_a_forked_childs_signal_that_its_own_thread_takes_ends_it,
  test_a_programs_start_runs_no_thread_of_the_package_before_the_program).
  It calls a hook in the frame that called os.fork(), whose f_lasti stays
  at that call until it has returned, also in the child, and runs a
  pending handler after a call returns
  (test_a_signal_in_a_forks_first_instants_ends_the_child_at_once_and_the_parent_after_it).
"""

import os
import signal
import subprocess
import sys
import threading

from . import made
from .made import _SIG_DFL, _SIGNALS, _c_signal

# The package's handlers of the ending signals (vecuclient.signals's:
# vecuclient.lifetime sets them here). A fork blocks the signals whose
# handler is one of them.
_handlers = ()

# Signals whose handler ran inside a fork hook of this process, for the
# next nudge once the main thread is past the hooks (see _taken_at_a_fork()).
_after_the_fork = []


def _after_fork_in_child():
    """In a forked child (made._after_fork_in_child()): the signals left
    for after a fork are the parent's."""
    _after_the_fork.clear()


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
    _taken_at_a_fork()); the child drops its parent's state
    (made._own_state()). vecuclient.lifetime's hook, which calls this one,
    then starts the child's signal thread."""
    me = threading.get_ident()
    mask = _fork_masks.pop(me, None)
    _fork_masks.clear()  # other threads' forks under way: the parent's
    fork = _fork_calls.pop(me, None)
    _fork_calls.clear()
    if fork is not None:
        _fork_calls[me] = fork
    if mask is not None:
        signal.pthread_sigmask(signal.SIG_SETMASK, mask)
    made._own_state()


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
    ours = [sig for sig in _SIGNALS if signal.getsignal(sig) in _handlers]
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
    stays at that call until it has returned; a hook runs above it. The
    package's hook before the fork is one from its first line, before it
    has noted the call."""
    f = frame
    while f is not None:
        if f.f_code is _before_fork.__code__:
            return "hook"
        f = f.f_back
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
    the nudge that follows it (signals._nudged()), once the main thread is
    past the hooks."""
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

