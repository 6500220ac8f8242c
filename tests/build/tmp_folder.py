"""The temporary folder every test of a build runs with (TMPDIR,
cmake/Testing.cmake), as ctest's fixture vecu_tmp uses it:

    tmp_folder.py fresh DIR   empties DIR (made when missing) before a run
    tmp_folder.py check DIR   exit code 1, naming each entry, when a test
                              of the run left anything in DIR

What a check finds stays for a look; the next run's `fresh` removes it.
"""

import os
import shutil
import sys


def fresh(folder):
    os.makedirs(folder, exist_ok=True)
    for entry in os.scandir(folder):
        if entry.is_dir(follow_symlinks=False):
            shutil.rmtree(entry.path)
        else:
            os.unlink(entry.path)


def check(folder):
    left = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if not left:
        return 0
    print(f"the tests left these in their temporary folder {folder}:")
    for name in left:
        kind = "folder" if os.path.isdir(os.path.join(folder, name)) else "file"
        print(f"  {name} ({kind})")
    print("a test removes what it creates, also when it fails")
    return 1


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("fresh", "check"):
        sys.exit("usage: tmp_folder.py fresh|check DIR")
    if sys.argv[1] == "fresh":
        fresh(sys.argv[2])
        return 0
    return check(sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
