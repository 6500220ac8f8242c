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
    testers    the bridge's testers (scapy's ISO-TP socket), below canbridge
    resets     the bridge's following of an ECU reset, below canbridge
    netns      two network namespaces joined by a veth pair (run as root)
    veth       the executable beside a mapping file for the veth end
    obt        the on-board test requests through "kvo_CObt_Device_0"

Python 3.11 or newer (Debian 12's python3). Standard library only, but for
canbridge (python3-can, and scapy for its testers). Nothing to install:
put this folder's parent on the path (`PYTHONPATH=client/python`, or
`sys.path.insert(0, "client/python")` from the repository root). The build
is found as build/default/bin (or build/asan/bin) of the repository, or in
the folder VECU_BIN names.
"""

import sys

if sys.version_info < (3, 11):
    raise ImportError(f"vecuclient needs Python 3.11 or newer (Debian 12's python3); "
                      f"this is Python {sys.version.split()[0]}")
