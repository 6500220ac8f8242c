#!/usr/bin/python3
"""vecuclient.netns (client/python) under the name scripts and tests have
imported it by; run as a script, its command line (`cleanup`)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "client", "python"))

import vecuclient.netns  # noqa: E402

if __name__ == "__main__":
    sys.exit(vecuclient.netns.main(sys.argv))
sys.modules[__name__] = vecuclient.netns
