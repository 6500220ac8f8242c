"""Python tools for the virtual ECU: start the process, speak to its tool
server, join its CAN controllers to python-can's virtual bus, run it on a
test network, send on-board test requests.

    ecu        Vecu and start_vecu (the process in a working folder of its
               own, ended with the script or the test), EcuLink (the tool
               server's messages), EventReceiver, DirectedClock, the
               process's symbols and memory
    canbridge  the CAN controllers on python-can's virtual bus (start())
    netns      two network namespaces joined by a veth pair (run as root)
    veth       the executable beside a mapping file for the veth end
    obt        the on-board test requests through "kvo_CObt_Device_0"

Standard library only, but for canbridge (python3-can). Nothing to install:
put this folder's parent on the path (`PYTHONPATH=client/python`, or
`sys.path.insert(0, "client/python")` from the repository root). The build
is found as build/default/bin (or build/asan/bin) of the repository, or in
the folder VECU_BIN names.
"""
