#!/usr/bin/env python3
"""docs/architecture.md's module table names every module folder once.

The module folders are the leaf folders with a CMakeLists.txt under vm/,
runtime/, mcal/, bsw/, lib/, ecu/ and client/. Each row's configuration
and unit-test folders exist (or say "none").
"""
import os
import re
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOPS = ("vm", "runtime", "mcal", "bsw", "lib", "ecu", "client")


def module_folders():
    found = set()
    for top in TOPS:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            if "CMakeLists.txt" not in files:
                continue
            below = any(
                "CMakeLists.txt" in f
                for d, _, f in os.walk(dirpath)
                if d != dirpath
            )
            if not below:
                found.add(os.path.relpath(dirpath, ROOT))
    return found


def table_rows():
    rows = []
    with open(os.path.join(ROOT, "docs", "architecture.md"), encoding="utf-8") as f:
        in_table = False
        for line in f:
            if line.startswith("| folder |"):
                in_table = True
                continue
            if in_table:
                if not line.startswith("|"):
                    break
                cells = [c.strip() for c in line.strip().strip("|").split("|")]
                if set(cells[0]) <= set("-"):
                    continue
                rows.append(cells)
    return rows


def paths(cell):
    return re.findall(r"`([^`]+)`", cell)


class ArchitectureTable(unittest.TestCase):
    def test_the_table_names_every_module_folder_once(self):
        rows = table_rows()
        named = [paths(r[0])[0] for r in rows]
        self.assertEqual(sorted(set(named)), sorted(named), "a folder named twice")
        self.assertEqual(sorted(module_folders()), sorted(named))

    def test_every_row_is_complete_and_its_folders_exist(self):
        for cells in table_rows():
            self.assertEqual(6, len(cells), cells)
            folder, _, what, config, unit, doc = cells
            self.assertTrue(what, folder)
            self.assertTrue(doc, folder)
            for cell in (config, unit):
                if cell == "none":
                    continue
                self.assertTrue(paths(cell), f"{folder}: {cell}")
                for p in paths(cell):
                    self.assertTrue(os.path.isdir(os.path.join(ROOT, p)), f"{folder}: {p}")


if __name__ == "__main__":
    sys.exit(unittest.main())
