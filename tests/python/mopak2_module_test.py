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
                if not os.path.islink(os.path.join(dirpath, name)):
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

    def snapshot(self):
        """Each entry of the scratch folder with what a link leads to or a file holds."""
        def content(path):
            if os.path.islink(path):
                return "link to " + os.readlink(path)
            return "folder" if os.path.isdir(path) else self.read(path)
        return {name: content(self.path(name)) for name in os.listdir(self.root)}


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
        keep = self.path("keep.dat")
        # Each codec failure with replace=True on an existing target: the target stays whole.
        cases = [
            ("missing source", lambda: mopak2.pack(self.path("missing"), keep), 3),
            ("source differing in case", lambda: mopak2.pack(self.path("KEEP.DAT"), keep), 3),
            ("empty source", lambda: mopak2.pack(self.path("empty.txt"), keep, replace=True), 8),
            ("not packed", lambda: mopak2.expand(self.path("not-packed.txt"), keep,
                                                 replace=True), 6),
            ("damaged", lambda: mopak2.expand(self.path("damaged.tx_"), keep, replace=True), 6),
            ("the source itself", lambda: mopak2.pack(keep, keep, replace=True), 4),
            ("folder missing", lambda: mopak2.pack(keep, self.path("nowhere", "x")), 4),
            ("target a folder", lambda: mopak2.pack(keep, self.root, replace=True), 4),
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

    def test_an_existing_target_is_replaced_only_when_asked(self):
        data = sample(5000)
        packed = mopak2.pack_bytes(data)
        self.write("a.txt", data)
        self.write("a.tx_", packed)
        os.symlink("nowhere", self.path("dangling"))
        cases = [  # (what, the call with its replace argument, target, what it holds then)
            ("pack", lambda **kw: mopak2.pack(self.path("a.txt"), self.path("t"), **kw), "t",
             packed),
            ("expand", lambda **kw: mopak2.expand(self.path("a.tx_"), self.path("t"), **kw), "t",
             data),
            ("a dangling link", lambda **kw: mopak2.pack(self.path("a.txt"),
                                                          self.path("dangling"), **kw),
             "dangling", packed),
        ]
        for what, call, target, result in cases:
            with self.subTest(what):
                if target == "t":
                    self.write("t", b"precious")
                before = self.snapshot()
                with self.assertRaises(FileExistsError) as raised:
                    call()
                self.assertIn("already exists (pass replace=True to replace it)",
                              str(raised.exception))
                self.assertEqual(self.snapshot(), before, "nothing changed, nothing left behind")
                call(replace=True)
                self.assertFalse(os.path.islink(self.path(target)))
                self.assertEqual(self.read(target), result)
                self.assertEqual(sorted(self.snapshot()), sorted(before), "nothing left behind")

    def test_a_target_that_appears_during_the_work_stays(self):
        self.write("a.txt", sample(3000))
        real_lzh = mopak2._lzh
        real_renameat2 = mopak2._renameat2

        def lzh_then_another_writes_the_target(*arguments):
            sizes = real_lzh(*arguments)
            self.write("t", b"written meanwhile")
            return sizes

        mopak2._lzh = lzh_then_another_writes_the_target
        try:
            for move in ("exclusive rename", "new link"):
                with self.subTest(move):
                    mopak2._renameat2 = real_renameat2 if move == "exclusive rename" else None
                    if os.path.exists(self.path("t")):
                        os.unlink(self.path("t"))
                    with self.assertRaises(FileExistsError) as raised:
                        mopak2.pack(self.path("a.txt"), self.path("t"))
                    self.assertIn("pass replace=True", str(raised.exception))
                    self.assertEqual(self.read("t"), b"written meanwhile")
                    self.assertEqual(sorted(os.listdir(self.root)), ["a.txt", "t"])
        finally:
            mopak2._lzh = real_lzh
            mopak2._renameat2 = real_renameat2
        self.assertIsNotNone(real_renameat2, "the C library has an exclusive rename")

    def test_the_result_has_the_sources_permissions_and_times(self):
        source = self.write("a.txt", sample(2000))
        os.chmod(source, 0o640)
        os.utime(source, ns=(1_000_000_000, 800_000_000_000_000_000))
        mopak2.pack(source, self.path("a.tx_"))
        info = os.stat(self.path("a.tx_"))
        self.assertEqual(info.st_mode & 0o777, 0o640)
        self.assertEqual(info.st_mtime_ns, 800_000_000_000_000_000)

    def test_what_is_not_bytes_or_not_a_whole_name_is_refused(self):
        victim = self.write("victim", b"stays")
        # A name of 256 bytes whose first 255 name the victim: cut, it would reach that file.
        padding = 255 - len(victim)
        reaching = self.root + "/" * (1 + padding % 2) + "./" * (padding // 2) + "victim"
        self.assertEqual((len(reaching), os.path.samefile(reaching, victim)), (255, True))
        cases = [  # (what, call, exception, words of its message)
            ("str to pack_bytes", lambda: mopak2.pack_bytes("text"), TypeError, "encode"),
            ("str to expand_bytes", lambda: mopak2.expand_bytes("text"), TypeError, "encode"),
            ("an int to pack_bytes", lambda: mopak2.pack_bytes(5), TypeError, "not int"),
            ("a zero byte in a name", lambda: mopak2.delete_file(victim + "\0junk"), ValueError,
             "zero byte"),
            ("a name over 255 bytes", lambda: mopak2.delete_file(reaching + "x"), ValueError,
             "at most 255"),
            ("a source over 255 bytes", lambda: mopak2.pack(self.root + "/." + reaching[len(self.root):],
                                                                 self.path("t")),
             ValueError, "at most 255"),
            ("a backslash in a target", lambda: mopak2.pack(victim, self.path("a\\b")),
             ValueError, "host path"),
            ("attributes beyond 16 bits", lambda: mopak2.set_attributes(victim, 0x10021),
             ValueError, "16-bit"),
        ]
        for what, call, exception, words in cases:
            with self.subTest(what):
                with self.assertRaises(exception) as raised:
                    call()
                self.assertIn(words, str(raised.exception))
                self.assertEqual(self.read("victim"), b"stays")
                self.assertEqual(mopak2.attributes(victim), 0)
                self.assertEqual(os.listdir(self.root), ["victim"])
        self.assertEqual(mopak2.expand_bytes(mopak2.pack_bytes(bytearray(b"abc" * 50))),
                         b"abc" * 50)
        self.assertEqual(mopak2.pack_bytes(memoryview(b"abc" * 50)), mopak2.pack_bytes(b"abc" * 50))
        # A target's name reaches the library only as that of its work file, which is short.
        long_target = self.path("x" * 250)
        self.assertEqual(mopak2.pack(victim, long_target), (5, os.path.getsize(long_target)))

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

    def test_copy_file_never_replaces_and_leaves_nothing_on_failure(self):
        source = self.write("a.bin", bytes(range(256)) * 50)
        os.mkdir(self.path("folder"))
        self.write("hidden.bin", b"hidden, precious")
        mopak2.set_attributes(self.path("hidden.bin"), 0x02)
        self.write("system.bin", b"system, precious")
        mopak2.set_attributes(self.path("system.bin"), 0x04)
        self.write("lower.bin", b"lower, precious")
        os.symlink("nowhere", self.path("dangling"))
        cases = [  # (what, source, target)
            ("a hidden target", source, self.path("hidden.bin")),
            ("a system target", source, self.path("system.bin")),
            ("a target differing in case", source, self.path("LOWER.BIN")),
            ("a dangling link", source, self.path("dangling")),
            ("no such source", self.path("missing"), self.path("new.bin")),
            ("a folder as source", self.path("folder"), self.path("new.bin")),
            ("a hidden source", self.path("hidden.bin"), self.path("new.bin")),
            ("folder missing", source, self.path("nowhere", "new.bin")),
        ]
        before = self.snapshot()
        for what, source_name, target in cases:
            with self.subTest(what):
                self.assertIs(mopak2.copy_file(source_name, target), False)
                self.assertEqual(self.snapshot(), before, "nothing changed, nothing left behind")
        self.assertEqual(mopak2.attributes(self.path("hidden.bin")), 0x02)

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
