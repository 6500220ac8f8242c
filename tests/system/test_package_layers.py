"""The Python package's modules stand each on those below it: each imports
by itself, in a fresh interpreter, as a script's first import would, without
a word on standard error (an exit handler that fails says so there), and no
module imports, at its top or inside a function, one that imports it back."""

import ast
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.normpath(os.path.join(HERE, "..", "..", "client", "python"))
NAME = "vecuclient"
FOLDER = os.path.join(PACKAGE, NAME)

# A guard against a hang, not a measured bound.
GUARD_S = 120


def modules():
    return sorted(f[:-3] for f in os.listdir(FOLDER) if f.endswith(".py") and f != "__init__.py")


def imported_modules(module, known):
    """The package's modules that `module` imports anywhere in its code."""
    with open(os.path.join(FOLDER, module + ".py"), encoding="utf-8") as f:
        tree = ast.parse(f.read(), module + ".py")
    found = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                parts = alias.name.split(".")
                if parts[0] == NAME and len(parts) > 1:
                    found.add(parts[1])
        elif isinstance(node, ast.ImportFrom):
            if node.level == 1 or (node.level == 0 and node.module and node.module.split(".")[0] == NAME):
                parts = (node.module or "").split(".")[0 if node.level else 1:]
                if parts and parts[0]:
                    found.add(parts[0])  # from .x import ..., from vecuclient.x import ...
                else:
                    found.update(alias.name for alias in node.names)  # from . import x, from vecuclient import x
    return found & known


def reached(graph, start):
    """The modules that `start` imports, directly or through others."""
    seen, stack = set(), [start]
    while stack:
        for nxt in graph[stack.pop()]:
            if nxt not in seen:
                seen.add(nxt)
                stack.append(nxt)
    return seen


class ModulesStandAlone(unittest.TestCase):
    maxDiff = None

    def test_each_module_imports_by_itself_in_a_fresh_interpreter(self):
        env = dict(os.environ, PYTHONPATH=PACKAGE)
        with tempfile.TemporaryDirectory() as cwd:
            for module in modules():
                with self.subTest(module=module):
                    run = subprocess.run([sys.executable, "-c", f"import {NAME}.{module}"], cwd=cwd, env=env,
                                         stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                         timeout=GUARD_S)
                    self.assertEqual((run.returncode, run.stderr), (0, ""))

    def test_no_module_imports_one_that_imports_it_back(self):
        known = set(modules())
        graph = {m: imported_modules(m, known) for m in known}
        self.assertIn("lifetime", graph["ecu"])  # the walk sees the package's imports
        self.assertIn("lifetime", graph["netns"])  # also one inside a function
        # The CAN bridge's rooms stand below it: it imports them, and nothing
        # they reach imports it.
        self.assertLessEqual({"testers", "resets"}, graph["canbridge"])
        for room in ("testers", "resets"):
            with self.subTest(room=room):
                self.assertNotIn("canbridge", reached(graph, room))
        circles = []
        for start in sorted(known):
            # Every module reached from `start`, depth first, with the path to it.
            stack = [(start, [start])]
            seen = set()
            while stack:
                module, path = stack.pop()
                for nxt in sorted(graph[module]):
                    if nxt == start:
                        circles.append(" -> ".join(path + [nxt]))
                    elif nxt not in seen:
                        seen.add(nxt)
                        stack.append((nxt, path + [nxt]))
        self.assertEqual(circles, [])

    def test_no_module_reads_a_private_name_of_python_pytest_or_scapy(self):
        """What a new version of CPython, pytest or scapy may move without a
        word: the package's end relies on none of it."""
        private = ["threading._shutdown", "f_locals", "_current_frames", "f_lasti", "linecache", "import ast",
                   "addaudithook", "meta_path", "_global_capturing", "_ObjectPipe__queue", "_pytest.",
                   "TimeoutScheduler._thread", "_mutex", "_handles", "_exit_function", "_run_exitfuncs"]
        for module in modules():
            with open(os.path.join(FOLDER, module + ".py"), encoding="utf-8") as f:
                text = f.read()
            with self.subTest(module=module):
                self.assertEqual([name for name in private if name in text], [])

    def test_importing_the_package_sets_no_signal_handler_and_starts_no_thread(self):
        # Threads as the kernel counts them: one of C code is one too.
        code = ("import os, signal\nimport vecuclient.canbridge, vecuclient.netns, vecuclient.ecu\n"
                "print([signal.getsignal(s) for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)] == "
                "[signal.default_int_handler, signal.SIG_DFL, signal.SIG_DFL], len(os.listdir('/proc/self/task')))")
        run = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, PYTHONPATH=PACKAGE),
                             capture_output=True, text=True, timeout=GUARD_S)
        self.assertEqual(run.stdout, "True 1\n", run.stderr)


if __name__ == "__main__":
    unittest.main()
