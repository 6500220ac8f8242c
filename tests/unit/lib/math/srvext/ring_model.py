#!/usr/bin/python3
"""Model of the message ring buffer: a queue of messages, a message of L
bytes taking L + 1 bytes of the storage, a write needing L + 2 free bytes.
Usage: ring_model.py SEED STEPS. Prints for sizes 3 to 300 a line
"S <size>" and then one line per operation with the expected answer:
  W <message hex> <1|0>          write
  R <buffer size> <hex|->         read ('-': refused)
  X <length>                      remove (0: refused)
  P <buffer size> <hex|->         peek
  B <buffer size> <from> <n> <hex|->  peek bytes"""
import collections
import random
import sys


def main():
    rng = random.Random(int(sys.argv[1]))
    steps = int(sys.argv[2])
    for size in [3, 4, 5, 10, 17, 64, 255, 256, 257, 300]:
        print("S", size)
        q = collections.deque()
        used = 0
        for _ in range(steps):
            op = rng.choice("WWRXPB")
            buf = rng.randint(1, 255)
            if op == "W":
                msg = bytes(rng.randrange(256) for _ in range(rng.randint(1, min(255, size + 2))))
                ok = len(msg) <= size - 1 and size - used >= len(msg) + 2
                if ok:
                    q.append(msg)
                    used += len(msg) + 1
                print("W", msg.hex(), int(ok))
            elif op == "R":
                if q and len(q[0]) <= buf:
                    m = q.popleft()
                    used -= len(m) + 1
                    print("R", buf, m.hex())
                else:
                    print("R", buf, "-")
            elif op == "X":
                if q:
                    m = q.popleft()
                    used -= len(m) + 1
                    print("X", len(m))
                else:
                    print("X", 0)
            elif op == "P":
                print("P", buf, q[0].hex() if q and len(q[0]) <= buf else "-")
            else:
                frm, n = rng.randint(0, 12), rng.randint(0, 12)
                ok = q and 0 < n <= buf and frm + n <= len(q[0])
                print("B", buf, frm, n, q[0][frm:frm + n].hex() if ok else "-")


main()
