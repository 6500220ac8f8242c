#!/usr/bin/env python3
"""docs/architecture.md's module table names every module folder once, and
each row's cells are the module's own.

The module folders are the leaf folders with a CMakeLists.txt under vm/,
runtime/, mcal/, bsw/, lib/, ecu/ and client/. Each row's configuration
and unit-test folders exist (or say "none"). Beyond that a row must not
borrow another module's cells:

- prefix: every prefix names code in the row's folder (an identifier that
  begins with it, outside comments);
- unit test: the folder mirrors the module's (`tests/unit/<folder>` or a
  folder above it), or belongs to no other module, or holds a test suite
  named for this module (a suite name whose longest matching prefix in the
  table is this row's);
- documentation: a section whose heading names folders, configuration
  folders or prefixes of modules (or is word for word a module's "what it
  does") is those modules'; a row may link it only when it is among them or
  the section names the row's folder.
"""
import collections
import functools
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links  # noqa: E402  (the anchors as the web view makes them)

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOPS = ("vm", "runtime", "mcal", "bsw", "lib", "ecu", "client")
CODE = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".py")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
SUITE = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)", re.M)

Row = collections.namedtuple("Row", "folder prefixes what config units doc")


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


def rows():
    out = []
    for folder, prefix, what, config, unit, doc in table_rows():
        link = LINK.search(doc)
        out.append(Row(paths(folder)[0], paths(prefix), what, paths(config), paths(unit),
                       link.group(1) if link else None))
    return out


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def starts_identifier(prefix):
    return re.compile(r"(?<![A-Za-z0-9_])" + re.escape(prefix))


@functools.lru_cache(maxsize=None)
def code_of(folder):
    """The folder's source text with comments dropped."""
    parts = []
    for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in sorted(files):
            if not name.endswith(CODE):
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if name.endswith(".py"):
                text = re.sub(r"#[^\n]*", "", text)
            else:
                text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
            parts.append(text)
    return "\n".join(parts)


@functools.lru_cache(maxsize=None)
def suites_in(folder):
    names = set()
    for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            if name.endswith(CODE):
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    names.update(SUITE.findall(f.read()))
    return names


def suite_owner(table, suite):
    """The row whose prefix is the longest that the suite name begins with."""
    best, owner = 0, None
    for row in table:
        for p in row.prefixes:
            if suite.startswith(p) and len(p) > best:
                best, owner = len(p), row
    return owner


@functools.lru_cache(maxsize=None)
def sections(page):
    """Anchor -> (heading, text up to the next heading of its level or above);
    "" -> the page's first heading and the whole page."""
    lines = [line for _, line in check_links.lines_outside_code(page)]
    heads, seen = [], {}
    for i, line in enumerate(lines):
        m = check_links.HEADING.match(line)
        if m:
            base = check_links.slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            heads.append((i, len(m.group(1)), m.group(2), base if n == 0 else f"{base}-{n}"))
    out = {"": (heads[0][2] if heads else "", "".join(lines))}
    for k, (i, level, text, anchor) in enumerate(heads):
        end = next((j for j, lv, _, _ in heads[k + 1:] if lv <= level), len(lines))
        out[anchor] = (text, "".join(lines[i:end]))
    return out


def plain(text):
    text = re.sub(r"\([^)]*\)|`[^`]*`|\"", "", text).split(":")[0]
    text = re.sub(r"^the ", "", text.strip().lower())
    return re.sub(r"\s+", " ", text).strip()


def heading_owners(table, heading):
    """The rows whose section a heading announces."""
    owners = set()
    for token in paths(heading):
        for row in table:
            if "/" in token and token.split("/")[0] in TOPS:
                if within(row.folder, token) or within(token, row.folder):
                    owners.add(row.folder)
            elif token.startswith("config/"):
                if any(within(token, c) for c in row.config):
                    owners.add(row.folder)
            elif token in row.prefixes:
                owners.add(row.folder)
    name = plain(heading)
    owners.update(row.folder for row in table if name and plain(row.what) == name)
    return owners


def prefix_problems(table, row):
    code = code_of(row.folder)
    for p in row.prefixes:
        if not starts_identifier(p).search(code):
            yield f"{row.folder}: prefix `{p}` names no code in the folder"


def unit_test_problems(table, row):
    for unit in row.units:
        mirrored = unit[len("tests/unit/"):] if unit.startswith("tests/unit/") else unit
        if within(row.folder, mirrored):
            continue
        others = sorted(o.folder for o in table
                        if o.folder != row.folder and (within(mirrored, o.folder) or within(o.folder, mirrored)))
        if not others:
            continue
        owners = (suite_owner(table, s) for s in suites_in(unit))
        if any(o is not None and o.folder == row.folder for o in owners):
            continue
        yield (f"{row.folder}: unit test `{unit}` is the test folder of {', '.join(others)}"
               " and holds no test suite named for this module")


def section_problems(table, row):
    if row.doc is None or re.match(r"[a-z][a-z0-9+.-]*:", row.doc):
        return
    path, _, anchor = row.doc.partition("#")
    page = os.path.normpath(os.path.join(ROOT, "docs", path))
    if not page.endswith(".md") or not os.path.isfile(page) or anchor not in sections(page):
        return  # check_links reports a link that does not resolve
    heading, text = sections(page)[anchor]
    owners = heading_owners(table, heading)
    names_folder = re.search(r"(?<![\w/])" + re.escape(row.folder) + r"(?![\w/])", text)
    if owners and row.folder not in owners and not names_folder:
        yield (f"{row.folder}: section \"{heading}\" of {path} is that of "
               f"{', '.join(sorted(owners))} and does not name `{row.folder}`")


def problems(table):
    found = []
    for row in table:
        for check in (prefix_problems, unit_test_problems, section_problems):
            found.extend(check(table, row))
    return found


class ArchitectureTable(unittest.TestCase):
    def test_the_table_names_every_module_folder_once(self):
        named = [r.folder for r in rows()]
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

    def test_every_row_names_its_own_prefixes_tests_and_section(self):
        self.assertEqual([], problems(rows()))

    def test_a_row_that_borrows_another_modules_cell_is_caught(self):
        # Each case: a row of the real table with one cell changed, and the
        # complaint it must draw.
        cases = [
            ("lib/math/srvext", "prefixes", ["SrvExt"], "prefix `SrvExt` names no code"),
            ("bsw/can/canif", "prefixes", ["CanIf", "CanIfx"], "prefix `CanIfx` names no code"),
            ("bsw/can/cansm", "units", ["tests/unit/bsw/can/canif"], "is the test folder of bsw/can/canif"),
            ("bsw/mem/nvm", "units", ["tests/unit/bsw/mem/fee"], "is the test folder of bsw/mem/fee"),
            ("ecu/rte", "units", ["tests/unit/bsw/lin"], "is the test folder of bsw/lin/linif, bsw/lin/linsm"),
            ("bsw/com/crc", "doc", "libraries.md#math-libraries-libmath", "is that of lib/math/bfx"),
            ("runtime/bswsrv", "doc", "libraries.md#math-libraries-libmath", "is that of lib/math/bfx"),
            ("bsw/can/cansm", "doc", "can.md#can-network-management-bswcancannm-configcannm",
             "is that of bsw/can/cannm"),
            ("bsw/can/cansm", "doc", "can.md#can-transport-protocol", "is that of bsw/can/cantp"),
            ("lib/crypto/vtq", "doc", "crypto.md#crypto-services-cal-over-cpl", "is that of lib/crypto/cal"),
        ]
        table = rows()
        for folder, field, value, complaint in cases:
            with self.subTest(folder=folder, field=field, value=value):
                seeded = [r._replace(**{field: value}) if r.folder == folder else r for r in table]
                found = problems(seeded)
                self.assertEqual(1, len(found), found)
                self.assertTrue(found[0].startswith(folder + ": ") and complaint in found[0], found[0])


if __name__ == "__main__":
    sys.exit(unittest.main())
