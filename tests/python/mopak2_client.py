#!/usr/bin/env python3
"""A host application's use of libmopak2.so through ctypes.

Loads the library named on the command line, registers a string factory written in Python
(the library hands every text result to it and returns the handle it gives back), and calls
each export with ANSI texts, on host paths (no virtual PC: the host file system is drive Z:).
"""
import ctypes
import datetime
import os
import sys
import tempfile
import unittest

LIBRARY_PATH = None


class HostStrings:
    """The host's side of text results: strings kept by handle, as a Visual Basic host would."""

    def __init__(self):
        self.strings = {}
        self.next_handle = 1

    def make(self, chars, length):
        text = ctypes.string_at(chars, length) if length else b""
        handle = self.next_handle
        self.next_handle += 1
        self.strings[handle] = text
        return handle

    def text(self, handle):
        if handle == 0:
            return None
        return self.strings[handle].decode("cp1252")


FACTORY = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.POINTER(ctypes.c_char), ctypes.c_uint16)


def declare(library):
    text = ctypes.c_char_p
    signatures = {
        "DELFILE": (ctypes.c_int16, [text]),
        "RENFILE": (ctypes.c_int16, [text, text]),
        "GETFILESIZE": (ctypes.c_int32, [text]),
        "FILEEXIST": (ctypes.c_int16, [text]),
        "COPYFILE": (ctypes.c_int32, [text, text]),
        "RETRIEVEFILENAME": (ctypes.c_uint32, [text]),
        "RETRIEVEFILEPATH": (ctypes.c_uint32, [text]),
        "FILEDATE": (ctypes.c_int32, [text]),
        "FILEEXTENSION": (ctypes.c_uint32, [text]),
        "FSEARCH": (ctypes.c_uint32, [text, text]),
        "FATTRIBDESCR": (ctypes.c_uint32, [text]),
        "FATTRIBVAL": (ctypes.c_int16, [text]),
        "FILESETATTRIB": (ctypes.c_int16, [text, ctypes.c_int16]),
        "DISKFREESPACE": (ctypes.c_int32, [text]),
        "DISKSPACE": (ctypes.c_int32, [text]),
        "MOPAK2_SetHostStringFactory": (ctypes.c_void_p, [FACTORY]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments


def ansi(text):
    return text.encode("cp1252")


class Mopak2Client(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lib = ctypes.CDLL(LIBRARY_PATH)
        declare(cls.lib)
        cls.host = HostStrings()
        cls.factory = FACTORY(cls.host.make)  # kept alive as long as the library may call it
        cls.lib.MOPAK2_SetHostStringFactory(cls.factory)

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="mopak2-client-")
        self.root = os.path.realpath(self.folder.name)
        self.write("notes.txt", b"some notes\r\n")

    def tearDown(self):
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in filenames + dirnames:
                os.chmod(os.path.join(dirpath, name), 0o755)
        self.folder.cleanup()

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)

    def text(self, handle):
        return self.host.text(handle)

    def test_name_parts_work_on_the_text(self):
        lib = self.lib
        cases = [
            ("C:\\DIR\\FILE.TXT", "C:\\DIR\\", "FILE.TXT", ".TXT"),
            ("C:FILE", "C:", "FILE", ""),
            ("C:\\DIR.OLD\\FILE", "C:\\DIR.OLD\\", "FILE", ""),
            ("FILE.", "", "FILE.", "."),
            ("README", "", "README", ""),
        ]
        for path, directory, name, extension in cases:
            with self.subTest(path=path):
                self.assertEqual(self.text(lib.RETRIEVEFILEPATH(ansi(path))), directory)
                self.assertEqual(self.text(lib.RETRIEVEFILENAME(ansi(path))), name)
                self.assertEqual(self.text(lib.FILEEXTENSION(ansi(path))), extension)
        long_path = "C:\\" + "D" * 200 + "\\FILE.TXT"
        self.assertEqual(self.text(lib.RETRIEVEFILEPATH(ansi(long_path))), "C:\\" + "D" * 200 + "\\")

    def test_existence_size_date_and_case(self):
        lib = self.lib
        notes = self.path("notes.txt")
        self.assertEqual(lib.FILEEXIST(ansi(notes)), -1)
        self.assertEqual(lib.FILEEXIST(ansi(self.path("NOTES.TXT"))), -1)
        self.assertEqual(lib.FILEEXIST(ansi(self.path("*.TXT"))), -1)
        self.assertEqual(lib.FILEEXIST(ansi(self.path("missing.txt"))), 0)
        self.assertEqual(lib.FILEEXIST(ansi(self.root)), 0)
        self.assertEqual(lib.GETFILESIZE(ansi(notes)), 12)
        self.assertEqual(lib.GETFILESIZE(ansi(self.path("missing.txt"))), -1)
        today = (datetime.date.today() - datetime.date(1899, 12, 30)).days
        self.assertIn(lib.FILEDATE(ansi(notes)), (today - 1, today))
        self.assertEqual(lib.FILEDATE(ansi(self.path("missing.txt"))), -999999)
        previous = os.getcwd()
        os.chdir(self.root)
        try:
            self.assertEqual(lib.FILEEXIST(b"Notes.Txt"), -1)  # relative to the current directory
        finally:
            os.chdir(previous)

    def test_copy_rename_delete(self):
        lib = self.lib
        data = bytes(range(256)) * 81  # 20736 bytes: two blocks and a rest
        self.write("source.bin", data)
        source, target = ansi(self.path("source.bin")), ansi(self.path("target.bin"))
        self.assertEqual(lib.COPYFILE(source, target), -1)
        with open(self.path("target.bin"), "rb") as copy:
            self.assertEqual(copy.read(), data)
        self.assertEqual(lib.COPYFILE(source, target), 0)  # never overwrites
        self.assertEqual(lib.COPYFILE(ansi(self.path("missing")), ansi(self.path("new"))), 0)
        self.assertFalse(os.path.exists(self.path("new")))
        self.assertEqual(lib.RENFILE(target, ansi(self.path("renamed.bin"))), -1)
        self.assertEqual(lib.RENFILE(source, ansi(self.path("renamed.bin"))), 0)
        self.assertEqual(lib.DELFILE(ansi(self.path("renamed.bin"))), -1)
        self.assertEqual(lib.DELFILE(ansi(self.path("renamed.bin"))), 0)
        self.assertFalse(os.path.exists(self.path("renamed.bin")))
        # A Windows character becomes UTF-8 in the host name.
        self.assertEqual(lib.COPYFILE(ansi(self.path("notes.txt")), ansi(self.path("café.txt"))), -1)
        self.assertTrue(os.path.exists(self.path("café.txt")))

    def test_attributes(self):
        lib = self.lib
        notes = ansi(self.path("notes.txt"))
        self.assertEqual(lib.FATTRIBVAL(notes), 0)
        self.assertEqual(self.text(lib.FATTRIBDESCR(notes)), "Normal")
        self.assertEqual(lib.FATTRIBVAL(ansi(self.path("missing.txt"))), -2)
        self.assertEqual(lib.FATTRIBVAL(ansi(self.path("nodir", "missing.txt"))), -3)
        self.assertEqual(self.text(lib.FATTRIBDESCR(ansi(self.path("missing.txt")))), "error")
        self.assertEqual(lib.FATTRIBVAL(ansi(self.root)), 0x10)
        self.assertEqual(lib.FILESETATTRIB(notes, 0x22), 0)
        self.assertEqual(lib.FATTRIBVAL(notes), 0x22)
        self.assertEqual(self.text(lib.FATTRIBDESCR(notes)), "Hidden/Archive")
        self.assertEqual(lib.FILEEXIST(notes), 0)  # hidden files are no normal files
        self.assertEqual(lib.GETFILESIZE(notes), 12)
        self.assertEqual(lib.FILESETATTRIB(ansi(self.path("missing.txt")), 0x20), -2)

    def test_search_along_a_directory_list(self):
        lib = self.lib
        os.mkdir(self.path("one"))
        os.mkdir(self.path("two"))
        self.write(os.path.join("two", "a.dll"), b"dll")
        found = lib.FSEARCH(b"A.DLL", ansi(self.path("one") + ";" + self.path("two")))
        self.assertEqual(self.text(found), self.path("two") + "\\A.DLL")
        self.assertEqual(self.text(lib.FSEARCH(b"NONE.DLL", ansi(self.path("one")))), "")

    def test_disk_space(self):
        lib = self.lib
        total = lib.DISKSPACE(b"Z")
        free = lib.DISKFREESPACE(b"z:\\")
        self.assertGreater(total, 0)
        self.assertTrue(0 <= free <= total <= 2147483647)
        statistics = os.statvfs("/")
        self.assertEqual(total, min(statistics.f_blocks * statistics.f_frsize, 2147483647))
        self.assertEqual(lib.DISKSPACE(b""), -1)
        self.assertEqual(lib.DISKSPACE(b"1"), -1)
        self.assertEqual(lib.DISKFREESPACE(b"c"), -1)  # no drive C: without a virtual PC

    def test_without_a_factory_text_results_are_no_string(self):
        lib = self.lib
        lib.MOPAK2_SetHostStringFactory(FACTORY())
        try:
            self.assertEqual(lib.RETRIEVEFILENAME(b"C:\\A.TXT"), 0)
        finally:
            lib.MOPAK2_SetHostStringFactory(self.factory)
        self.assertEqual(self.text(lib.RETRIEVEFILENAME(b"C:\\A.TXT")), "A.TXT")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: mopak2_client.py PATH-OF-libmopak2.so")
    LIBRARY_PATH = sys.argv.pop(1)
    unittest.main(verbosity=2)
