"""The ECU's executable bound to a host interface: a folder with copies of
`vecu` and its library and the mapping file "EthCtrl_PhyAddrMap.txt" beside
them, which binds the Ethernet controller (hardware id 0) to the ECU's end
of a test network's veth pair (vecuclient.netns, its MAC 02:00:00:00:2a:10).
The starter runs the executable of the folder that VECU_BIN names.

    os.environ["VECU_BIN"] = veth_bin_folder()
    ecu = start_vecu()
    ...

The folder is the package's, as an ECU's is: removed when the process ends,
however it ends (vecuclient.lifetime), or earlier by
remove_veth_bin_folder(folder). veth_bin() is the block that makes one, sets
VECU_BIN to it for its time and removes it at its end.
"""

import contextlib
import os
import shutil

from . import lifetime
from .ecu import bin_dir

MAPPING = "# the ECU's end of the test's veth pair\nEthCtrl0 = 02-00-00-00-2a-10\n"


def veth_bin_folder(prefix="vecu-eth-"):
    """A new temporary folder with copies of the executable and its library
    (from VECU_BIN) and the mapping file beside them that binds hardware id 0
    to the ECU's veth end. Removed when the process ends (unless
    VECU_KEEP_TMP is set), or earlier by remove_veth_bin_folder(folder)."""
    source = bin_dir()
    folder = lifetime.make_folder(prefix)
    try:
        for name in ("vecu", "libwoboVM.so"):
            shutil.copy2(os.path.join(source, name), folder)
        with open(os.path.join(folder, "EthCtrl_PhyAddrMap.txt"), "w", encoding="ascii") as f:
            f.write(MAPPING)
    except BaseException:
        lifetime.remove_folder(folder)
        raise
    return folder


def remove_veth_bin_folder(folder):
    """Removes a folder of veth_bin_folder() (unless VECU_KEEP_TMP is set)."""
    lifetime.remove_folder(folder)


@contextlib.contextmanager
def vecu_bin(folder):
    """VECU_BIN set to folder for the time of the block."""
    saved = os.environ.get("VECU_BIN")
    os.environ["VECU_BIN"] = folder
    try:
        yield folder
    finally:
        if saved is None:
            del os.environ["VECU_BIN"]
        else:
            os.environ["VECU_BIN"] = saved


@contextlib.contextmanager
def veth_bin(prefix="vecu-eth-"):
    """VECU_BIN set to a veth_bin_folder for the time of the block, which
    removes the folder at its end (for processes started and ended within)."""
    folder = veth_bin_folder(prefix)
    try:
        with vecu_bin(folder):
            yield folder
    finally:
        remove_veth_bin_folder(folder)
