#!/usr/bin/env python3
"""mopak2 build as a user runs it: the rules of a build description and of the diskettes, each
broken once (exit code, message naming the file and the rule, nothing written), packed files the
same bytes as mopak2 pack makes, and the room of each diskette capacity as mformat leaves it.

usage: mopak2_build_test.py PATH-OF-mopak2 [unittest options]
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = None

REQUIREMENTS = "[Requirements]\nCaption=Test\nDefaultPath=C:\\KIVO\n"


def description(files, more=""):
    return REQUIREMENTS + "[Files]\n" + files + more


class Folder:
    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="mopak2-build-")

    def write(self, name, data):
        full = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        return full

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()

    def names(self):
        found = []
        for root, dirs, files in os.walk(self.path):
            for name in dirs + files:
                found.append(os.path.relpath(os.path.join(root, name), self.path))
        return sorted(found)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


def run(folder, *args):
    return subprocess.run([TOOL, *args], cwd=folder.path, capture_output=True)


def noise(size, seed):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


class Rules(unittest.TestCase):
    """Each rule broken once: its exit code, a message that names the file and the rule, and
    nothing written into the output folder."""

    # name, description, other files, extra arguments, exit code, text of the message
    CASES = [
        ("a source name that is no 8.3 name",
         description("Source1=src/LONGNAME1.TXT\nPath1=%PROG%A.TXT\n"),
         {"src/LONGNAME1.TXT": b"x"}, [], 18,
         "set.build:5: src/LONGNAME1.TXT: LONGNAME1.TXT is no DOS 8.3 name for the diskette"),
        ("a diskette name longer than 8.3",
         description("Source1=a.txt\nName1=ABCDEFGHI.TXT\nPath1=%PROG%A.TXT\n"),
         {"a.txt": b"x"}, [], 18, "ABCDEFGHI.TXT is no DOS 8.3 name for the diskette"),
        ("a target longer than the script's 254",
         description("Source1=a.txt\nPath1=C:\\" + "A" * 260 + "\n"),
         {"a.txt": b"x"}, [], 18, "the installer reads at most 254 of a Path"),
        ("a caption longer than 127",
         "[Requirements]\nCaption=" + "c" * 128 + "\nDefaultPath=C:\\KIVO\n[Files]\n"
         "Source1=a.txt\nPath1=%PROG%\n", {"a.txt": b"x"}, [], 18,
         "set.build:2: Caption: holds 128 characters, but the installer reads at most 127"),
        ("an IconNum longer than 4",
         description("Source1=a.txt\nPath1=%PROG%\n",
                     "[Group1]\nGroupCaption=G\nGroupFile=G.GRP\nNumIcons=1\n"
                     "[Icon1]\nCaption=A\nCommandLine=A.EXE\nIconNum=12345\n"),
         {"a.txt": b"x"}, [], 18, "IconNum: holds 5 characters, but the installer reads at "
                                  "most 4"),
        ("a file larger than a diskette",
         description("Source1=big.dat\nPath1=%PROG%\n"), {"big.dat": "noise:400000"},
         ["--capacity", "360K"], 19,
         "big.dat: 400000 bytes as BIG.DAT do not fit on one diskette of 360K"),
        ("a file that does not fit where Disk puts it",
         description("Source1=a.dat\nPath1=%PROG%\nSource2=b.dat\nPath2=%PROG%\nDisk2=1\n"),
         {"a.dat": "noise:200000", "b.dat": "noise:200000"}, ["--capacity", "360K"], 19,
         "Disk2: B.DAT (200000 bytes) does not fit on diskette 1"),
        ("a Disk below the diskettes already filled",
         description("Source1=a.txt\nPath1=%PROG%\nDisk1=2\nSource2=b.txt\nPath2=%PROG%\n"
                     "Disk2=1\n"), {"a.txt": b"a", "b.txt": b"b"}, [], 18,
         "Disk2: puts B.TXT on diskette 1, but the files before it fill diskettes up to 2"),
        ("an unknown key", description("Source1=a.txt\nPath1=%PROG%\nPackd1=yes\n"),
         {"a.txt": b"x"}, [], 18, "set.build:7: Packd1: no key of [Files]"),
        ("a key the builder counts",
         "[Requirements]\nCaption=T\nDefaultPath=C:\\KIVO\nTotalSize=5\n[Files]\n"
         "Source1=a.txt\nPath1=%PROG%\n", {"a.txt": b"x"}, [], 18,
         "set.build:4: TotalSize: is counted by the builder"),
        ("a path macro further on",
         description("Source1=a.txt\nPath1=C:\\%PROG%A.TXT\n"), {"a.txt": b"x"}, [], 18,
         "a path macro stands only at the start of a target"),
        ("a target in a folder the installer does not make",
         description("Source1=a.txt\nPath1=%PROG%SUB\\A.TXT\n"), {"a.txt": b"x"}, [], 18,
         "the installer makes no folder but the destination"),
        ("a plain file named like a packed one",
         description("Source1=a.txt\nName1=A.TX_\nPath1=%PROG%A.TXT\n"), {"a.txt": b"x"}, [],
         18, "is plain, but its name on the diskette ends in _"),
        ("two files of one name",
         description("Source1=a.txt\nPath1=%PROG%\nSource2=b/a.txt\nPath2=%WIN%\n"),
         {"a.txt": b"1", "b/a.txt": b"2"}, [], 18, "is named A.TXT on diskette"),
        ("a name the builder gives itself",
         description("Source1=setup.ini\nPath1=%PROG%\n"), {"setup.ini": b"x"}, [], 18,
         "SETUP.INI is a name the builder gives the first diskette itself"),
        ("a missing source", description("Source1=gone.txt\nPath1=%PROG%\n"), {}, [], 3,
         "set.build:5: Source1: "),
        ("a wildcard that matches nothing",
         description("Source1=src/*.BMP\nPath1=%PROG%\n"), {"src/a.txt": b"x"}, [], 18,
         "Source1: src/*.BMP matches no file"),
        ("a wildcard whose target is one file",
         description("Source1=*.txt\nPath1=%PROG%A.TXT\n"), {"a.txt": b"x"}, [], 18,
         "Path1: the target of a wildcard is a folder"),
        ("an empty file is never packed",
         description("Source1=empty.txt\nPath1=%PROG%\nPacked1=yes\n"), {"empty.txt": b""}, [],
         8, "empty.txt: is empty; ship it plain (Packed1=no)"),
        ("a gap in the entries",
         description("Source1=a.txt\nPath1=%PROG%\nSource3=a.txt\nPath3=%WIN%\n"),
         {"a.txt": b"x"}, [], 18, "entry 3 of [Files] follows no entry 2"),
        ("a section given twice",
         description("Source1=a.txt\nPath1=%PROG%\n", "[Files]\nSource2=a.txt\n"),
         {"a.txt": b"x"}, [], 18, "[Files] is given twice (first on line 4)"),
        ("a group with more items than there are",
         description("Source1=a.txt\nPath1=%PROG%\n",
                     "[Group1]\nGroupCaption=G\nGroupFile=G.GRP\nNumIcons=2\n"
                     "[Icon1]\nCaption=A\nCommandLine=A.EXE\n"),
         {"a.txt": b"x"}, [], 18, "NumIcons: is a number from 1 to the 1 [Icon<j>]"),
        ("a package title longer than 20",
         description("Source1=a.txt\nPath1=%PROG%\nPackages2=KIVO.CFG\nPath2=%WIN%KIVO.CFG\n",
                     "[Packages]\n[Package1]\nTitle=" + "t" * 21 + "\nPair1=A.BMP A.WAV\n"),
         {"a.txt": b"x"}, [], 18, "Title: a package's title holds at most 20 characters"),
        ("no such description", None, {}, [], 18,
         "set.build: the build description cannot be opened"),
        ("the diskettes are there already (no -f)",
         description("Source1=a.txt\nPath1=%PROG%\n"), {"a.txt": b"x", "out/DISK1/OLD": b"o"},
         [], 10, "out/DISK1: already exists (give -f to replace the diskettes)"),
        ("an unknown capacity", description("Source1=a.txt\nPath1=%PROG%\n"), {"a.txt": b"x"},
         ["--capacity", "1.3M"], 64, "--capacity 1.3M: is 360K, 720K, 1.2M, 1.44M, 2.88M"),
        ("an image of a size in bytes", description("Source1=a.txt\nPath1=%PROG%\n"),
         {"a.txt": b"x"}, ["--capacity", "100000", "--images"], 64,
         "an image has the size of a diskette"),
        ("a serial that is no hexadecimal number", description("Source1=a.txt\nPath1=%PROG%\n"),
         {"a.txt": b"x"}, ["--serial", "xyz", "--images"], 64, "--serial xyz: is a volume"),
    ]

    def test_rules(self):
        for name, text, files, args, code, message in self.CASES:
            with self.subTest(name):
                folder = Folder()
                try:
                    if text is not None:
                        folder.write("set.build", text)
                    for path, data in files.items():
                        if isinstance(data, str) and data.startswith("noise:"):
                            data = noise(int(data[6:]), 7)
                        folder.write(path, data)
                    folder.write("lib", b"a small stand-in for the library")
                    before = folder.names()
                    result = run(folder, "build", "--library", "lib", *args, "set.build", "out")
                    stderr = result.stderr.decode()
                    self.assertEqual(result.returncode, code, stderr)
                    self.assertIn(message, stderr)
                    self.assertTrue(stderr.startswith("mopak2: "), stderr)
                    self.assertEqual(folder.names(), before, "nothing new, nothing left behind")
                finally:
                    folder.remove()


class Diskettes(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.addCleanup(self.folder.remove)

    def test_packed_files_are_what_pack_makes(self):
        text = b"".join(b"line %d of the readme\r\n" % (i % 37) for i in range(3000))
        self.folder.write("src/README.TXT", text)
        self.folder.write("src/A.BM", noise(5000, 3) + text)
        self.folder.write("set.build", description(
            "Source1=src/README.TXT\nPath1=%PROG%\nPacked1=yes\n"
            "Source2=src/A.BM\nPath2=%PROG%A.BM\nPacked2=yes\n"))
        # The libmopak2.so of the tool's build is shipped when none is named; a sanitizer build's is
        # larger than any diskette, so the capacity is given in bytes.
        result = run(self.folder, "build", "-q", "--capacity", "100000000", "set.build", "out")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        for source, packed in (("src/README.TXT", "README.TX_"), ("src/A.BM", "A.BM_")):
            made = run(self.folder, "pack", "-k", source, "-o", "p")
            self.assertEqual(made.returncode, 0)
            self.assertEqual(self.folder.read("out/DISK1/" + packed), self.folder.read("p"))
            os.unlink(os.path.join(self.folder.path, "p"))
            self.assertEqual(os.stat(os.path.join(self.folder.path, "out/DISK1", packed)).st_mtime,
                             os.stat(os.path.join(self.folder.path, source)).st_mtime)
        script = self.folder.read("out/DISK1/SETUP.INI").decode()
        self.assertIn("File2=README.TX_\r\nPath2=%PROG%README.TXT\r\nDisk2=1\r\n", script)
        self.assertIn("File3=A.BM_\r\nPath3=%PROG%A.BM\r\nDisk3=1\r\n", script)
        self.assertIn("File1=MOPAK2.DLL\r\nPath1=%SYS%MOPAK2.DLL\r\nDisk1=1\r\n", script)
        total = int(re.search(r"TotalSize=(\d+)", script).group(1))
        library = os.path.getsize(os.path.join(self.folder.path, "out/DISK1/MOPAK2.DLL"))
        self.assertEqual(total, library + 2 * len(text) + 5000 + len(script.encode()))

    def test_the_root_folder_limits_a_diskette(self):
        # 360K: 112 root entries, one of them the volume label; the script and the library take
        # two, so 109 of the 1-byte files go on the first diskette, the others on the second;
        # each takes a whole cluster of 1024 bytes (the script of 6043 bytes six).
        for i in range(1, 121):
            self.folder.write("src/F%d.TXT" % i, b"x")
        self.folder.write("set.build", description("Source1=src/F*.TXT\nPath1=%PROG%\n"))
        lib = os.path.join(self.folder.path, "lib")
        self.folder.write("lib", b"small library stand-in")
        result = run(self.folder, "build", "--dry-run", "--capacity", "360K", "--library", lib,
                     "set.build", "out")
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("onto 2 diskettes of 360K", out)
        self.assertIn("    111 files, 118784 bytes taken, 243712 bytes left", out)
        self.assertIn("    11 files, 11264 bytes taken, 351232 bytes left", out)
        self.assertFalse(os.path.exists(os.path.join(self.folder.path, "out")))

    @unittest.skipUnless(shutil.which("mformat"), "mtools is not installed")
    def test_the_room_left_is_what_mformat_leaves(self):
        self.folder.write("a.txt", b"x" * 3000)
        self.folder.write("set.build", description("Source1=a.txt\nPath1=%PROG%\n"))
        lib = self.folder.write("lib", b"library stand-in" * 100)
        for capacity in ("360K", "720K", "1.2M", "1.44M", "2.88M"):
            with self.subTest(capacity):
                out = "out-" + capacity
                result = run(self.folder, "build", "-v", "--images", "--capacity", capacity,
                             "--library", lib, "--serial", "1234-ABCD", "set.build", out)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                left = int(re.search(r"(\d+) bytes left", result.stdout.decode()).group(1))
                image = os.path.join(self.folder.path, out, "disk1.img")
                listing = subprocess.run(["mdir", "-i", image, "::"], capture_output=True,
                                         check=True).stdout.decode()
                free = int(re.search(r"([\d ]+) bytes free", listing).group(1).replace(" ", ""))
                self.assertEqual(left, free, listing)
                self.assertIn("Volume in drive : is DISK1", listing)
                self.assertIn("Serial Number is 1234-ABCD", listing)

    def test_force_replaces_the_diskettes(self):
        self.folder.write("a.txt", b"x")
        self.folder.write("set.build", description("Source1=a.txt\nPath1=%PROG%\n"))
        self.folder.write("out/DISK1/OLD.TXT", b"old")
        self.folder.write("out/DISK3/OLD.TXT", b"old")
        self.folder.write("out/keep.txt", b"mine")
        lib = self.folder.write("lib", b"library stand-in")
        result = run(self.folder, "build", "-f", "-q", "--library", lib, "set.build", "out")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder.path, "out"))),
                         ["DISK1", "keep.txt"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.folder.path, "out/DISK1"))),
                         ["A.TXT", "MOPAK2.DLL", "SETUP.INI"])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
