"""Python tools for the virtual ECU: start the process, speak to its tool
server, join its CAN controllers to python-can's virtual bus, run it on a
test network, send on-board test requests.

    ecu        Vecu and start_vecu (the process in a working folder of its
               own, ended with the script or the test), DirectedClock, the
               process's symbols and memory; the link's names as well
    link       EcuLink (the tool server's messages), EventReceiver, the
               message builders
    lifetime   how what the package started ends: with its owner, after
               the script's threads, on SIGTERM or SIGHUP, and always with
               the process (client/README.md, "How a script ends")
    made       what the package made in this process, and its clean-up
    cleaner    the clean-up process: removes what a process made once it
               has ended, however it ended (SIGKILL too)
    canbridge  the CAN controllers on python-can's virtual bus (start())
    testers    the bridge's testers (scapy's ISO-TP socket), below canbridge;
               Uds, a tester with ask() and unlock() for tests
    resets     the bridge's following of an ECU reset, below canbridge
    netns      two network namespaces joined by a veth pair (run as root)
    veth       the executable beside a mapping file for the veth end
    obt        the on-board test requests through "kvo_CObt_Device_0"
    pytest_plugin  fixtures for pytest suites (vecu_bridge, uds, vecu_key,
               test_network) and their options; loaded with
               -p vecuclient.pytest_plugin, or by itself once installed

Python 3.11 or newer (Debian 12's python3). Standard library only, but for
canbridge (python3-can, and scapy for its testers). Put this folder's
parent on the path (`PYTHONPATH=client/python`, or `sys.path.insert(0,
"client/python")` from the repository root), or install it
(pyproject.toml beside it: `pip install --no-index --no-build-isolation
client/python` in a venv made with --system-site-packages). The build is
found in the folder VECU_BIN names, or, run from the source tree, as its
build/default/bin (or build/asan/bin).
"""

import sys

if sys.version_info < (3, 11):
    raise ImportError(f"vecuclient needs Python 3.11 or newer (Debian 12's python3); "
                      f"this is Python {sys.version.split()[0]}")
