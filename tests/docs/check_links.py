#!/usr/bin/env python3
"""Every relative link in the README, client/README.md and docs/ resolves.

A link to a file must name an existing file or folder of the checkout; a
link with an anchor (#section) must name a heading of the linked Markdown
page, with the anchor made from the heading as the repository's web view
makes it (lower case, punctuation dropped, spaces to hyphens).
"""
import os
import re
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LINK = re.compile(r"(?<!!)\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def pages():
    yield os.path.join(ROOT, "README.md")
    yield os.path.join(ROOT, "client", "README.md")
    docs = os.path.join(ROOT, "docs")
    for name in sorted(os.listdir(docs)):
        if name.endswith(".md"):
            yield os.path.join(docs, name)


def lines_outside_code(path):
    inside = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield number, line


def slug(heading):
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    seen = {}
    out = set()
    for _, line in lines_outside_code(path):
        m = HEADING.match(line)
        if not m:
            continue
        base = slug(m.group(2))
        n = seen.get(base, 0)
        seen[base] = n + 1
        out.add(base if n == 0 else f"{base}-{n}")
    return out


def broken_links():
    cache = {}
    for page in pages():
        for number, line in lines_outside_code(page):
            line = re.sub(r"`[^`]*`", "", line)
            for target in LINK.findall(line):
                if re.match(r"[a-z][a-z0-9+.-]*:", target):
                    continue  # an address outside the checkout
                path, _, anchor = target.partition("#")
                full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                where = f"{os.path.relpath(page, ROOT)}:{number}: {target}"
                if not os.path.exists(full):
                    yield where + " (no such file)"
                    continue
                if anchor and full.endswith(".md"):
                    if full not in cache:
                        cache[full] = anchors(full)
                    if anchor not in cache[full]:
                        yield where + " (no such heading)"


class Links(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        self.assertEqual([], list(broken_links()))

    def test_slugs_follow_the_web_view(self):
        for heading, expected in [
            ("Master clock and \"SystemClock\"", "master-clock-and-systemclock"),
            ("Co-simulation link (`runtime/cosim`)", "co-simulation-link-runtimecosim"),
            ("Orderly shutdown (`ecu/startup/Ecu_Shutdown`)", "orderly-shutdown-ecustartupecu_shutdown"),
            ("Data identifiers (0x22, 0x2E, the VIN)", "data-identifiers-0x22-0x2e-the-vin"),
        ]:
            self.assertEqual(expected, slug(heading))


if __name__ == "__main__":
    sys.exit(unittest.main())
