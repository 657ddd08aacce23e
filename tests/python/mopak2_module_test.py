#!/usr/bin/env python3
"""The Python module python/mopak2.py on the built library: packing and expanding on paths and
on bytes, the file services with Python types, and errors as exceptions with their status.

usage: mopak2_module_test.py PATH-OF-libmopak2.so [unittest options]
(python/ must be on PYTHONPATH)
"""
import datetime
import os
import pathlib
import sys
import tempfile
import unittest

import mopak2


def sample(size):
    line = b"The quick brown fox jumps over the lazy dog, %d times.\r\n"
    data = b"".join(line % i for i in range(size // 40 + 1))
    return data[:size]


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="mopak2-module-")
        self.root = os.path.realpath(self.folder.name)

    def tearDown(self):
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in filenames + dirnames:
                os.chmod(os.path.join(dirpath, name), 0o755)
        self.folder.cleanup()

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class Codec(Scratch):
    def test_paths_round_trip_with_sizes(self):
        data = sample(25000)  # more than two of the library's 10240-byte blocks
        source = self.write("a.txt", data)
        for kind, target in (("str", self.path("a.tx_")), ("path", pathlib.Path(self.path("b.tx_"))),
                             ("bytes", os.fsencode(self.path("c.tx_")))):
            with self.subTest(kind):
                self.assertEqual(mopak2.pack(source, target)[0], 25000)
                packed_size = os.path.getsize(target)
                out = self.path(f"{kind}.out")
                self.assertEqual(mopak2.expand(target, out), (packed_size, 25000))
                self.assertEqual(self.read(f"{kind}.out"), data)
        self.assertEqual(sorted(os.listdir(self.root)),
                         ["a.tx_", "a.txt", "b.tx_", "bytes.out", "c.tx_", "path.out", "str.out"])

    def test_bytes_round_trip_matches_the_file_form(self):
        data = sample(12345)
        packed = mopak2.pack_bytes(data)
        self.assertEqual(int.from_bytes(packed[:4], "little"), 12345, "the header holds the size")
        self.assertLess(len(packed), len(data))
        self.assertEqual(mopak2.expand_bytes(packed), data)
        mopak2.pack(self.write("a.txt", data), self.path("a.tx_"))
        self.assertEqual(self.read("a.tx_"), packed)
        self.assertEqual(mopak2.expand_bytes(mopak2.pack_bytes(b"x")), b"x")

    def test_failures_raise_with_their_status_and_leave_the_target(self):
        self.write("keep.dat", b"precious")
        self.write("empty.txt", b"")
        self.write("not-packed.txt", b"plain text, not packed at all\r\n" * 1000)
        whole = mopak2.pack_bytes(sample(30000))
        damaged = whole[: len(whole) // 2]
        self.write("damaged.tx_", damaged)
        cases = [
            ("missing source", lambda: mopak2.pack(self.path("missing"), self.path("keep.dat")), 3),
            ("source differing in case", lambda: mopak2.pack(self.path("KEEP.DAT"),
                                                             self.path("keep.dat")), 3),
            ("empty source", lambda: mopak2.pack(self.path("empty.txt"), self.path("keep.dat")), 8),
            ("not packed", lambda: mopak2.expand(self.path("not-packed.txt"),
                                                 self.path("keep.dat")), 6),
            ("damaged", lambda: mopak2.expand(self.path("damaged.tx_"), self.path("keep.dat")), 6),
            ("folder missing", lambda: mopak2.pack(self.path("keep.dat"),
                                                   self.path("nowhere", "x")), 4),
            ("target a folder", lambda: mopak2.pack(self.path("keep.dat"), self.root), 4),
            ("empty bytes", lambda: mopak2.pack_bytes(b""), 8),
            ("damaged bytes", lambda: mopak2.expand_bytes(damaged), 6),
        ]
        before = sorted(os.listdir(self.root))
        for name, call, status in cases:
            with self.subTest(name):
                with self.assertRaises(mopak2.LzhError) as raised:
                    call()
                self.assertEqual(raised.exception.status, status)
                self.assertIsInstance(raised.exception, mopak2.Mopak2Error)
                self.assertIn(f"(status {status})", str(raised.exception))
                self.assertEqual(self.read("keep.dat"), b"precious")
                self.assertEqual(sorted(os.listdir(self.root)), before, "nothing left behind")

    def test_a_name_outside_the_windows_character_set(self):
        with self.assertRaises(ValueError):
            mopak2.exists("\u4e2d.txt")


class FileServices(Scratch):
    def test_types_of_the_results(self):
        notes = self.write("notes.txt", b"some notes\r\n")
        os.utime(notes, (0, datetime.datetime(1995, 6, 15, 23, 58).timestamp()))
        self.assertIs(mopak2.exists(notes), True)
        self.assertIs(mopak2.exists(self.path("missing")), False)
        self.assertEqual(mopak2.file_size(notes), 12)
        self.assertIsNone(mopak2.file_size(self.path("missing")))
        self.assertEqual(mopak2.file_date(notes), datetime.date(1995, 6, 15))
        self.assertIsNone(mopak2.file_date(self.path("missing")))
        self.assertEqual(mopak2.file_name("C:\\DIR\\FILE.TXT"), "FILE.TXT")
        self.assertEqual(mopak2.file_path("C:\\DIR\\FILE.TXT"), "C:\\DIR\\")
        self.assertEqual(mopak2.file_extension("C:\\DIR.OLD\\FILE"), "")
        self.assertEqual(mopak2.file_name("C:\\caf\u00e9.txt"), "caf\u00e9.txt")

    def test_attributes_and_their_errors(self):
        notes = self.write("notes.txt", b"x")
        self.assertEqual(mopak2.attributes(notes), 0)
        self.assertEqual(mopak2.attribute_description(notes), "Normal")
        mopak2.set_attributes(notes, 0x21)
        self.assertEqual(mopak2.attributes(notes), 0x21)
        self.assertEqual(mopak2.attribute_description(notes), "Read-only/Archive")
        for call, status in ((lambda: mopak2.attributes(self.path("missing")), 2),
                             (lambda: mopak2.attributes(self.path("no", "missing")), 3),
                             (lambda: mopak2.attribute_description(self.path("missing")), 2),
                             (lambda: mopak2.set_attributes(self.path("missing"), 0x20), 2)):
            with self.assertRaises(mopak2.DosError) as raised:
                call()
            self.assertEqual(raised.exception.status, status)

    def test_copy_rename_delete_search_and_disks(self):
        source = self.write("a.bin", bytes(range(256)) * 50)
        self.assertIs(mopak2.copy_file(source, self.path("b.bin")), True)
        self.assertIs(mopak2.copy_file(source, self.path("b.bin")), False, "never overwrites")
        self.assertIs(mopak2.rename_file(self.path("b.bin"), self.path("c.bin")), True)
        self.assertEqual(self.read("c.bin"), self.read("a.bin"))
        self.assertIs(mopak2.delete_file(self.path("c.bin")), True)
        self.assertIs(mopak2.delete_file(self.path("c.bin")), False)
        os.mkdir(self.path("one"))
        os.mkdir(self.path("two"))
        self.write(os.path.join("two", "x.dll"), b"dll")
        self.assertEqual(mopak2.search_path("X.DLL", [self.path("one"), self.path("two")]),
                         self.path("two") + "\\X.DLL")
        self.assertIsNone(mopak2.search_path("NONE.DLL", self.path("one")))
        total = mopak2.disk_space("Z")
        self.assertIsInstance(total, int)
        self.assertTrue(0 <= mopak2.disk_free_space("z:") <= total)
        self.assertIsNone(mopak2.disk_space("1"))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    mopak2.load(sys.argv.pop(1))
    unittest.main(verbosity=2)
