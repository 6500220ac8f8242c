"""vecuclient.canbridge under the name tests have imported it by."""

import sys

import vecu  # noqa: F401  (the test side first: it finds the package)
import vecuclient.canbridge

sys.modules[__name__] = vecuclient.canbridge
