#!/usr/bin/env python3
"""The mopak2 command as a user runs it: options, exit codes and messages, what a failed run
leaves (nothing new, nothing changed), pipes in both directions, the progress bar on a terminal,
and sets of setup diskettes as images and folders: listed, tested and extracted.

usage: mopak2_cli_test.py PATH-OF-mopak2 PROJECT-VERSION [unittest options]
"""
import atexit
import json
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import weakref

TOOL = None
VERSION = None  # the project's, which --version tells
# The tool's own temporary folder ($TMPDIR), private to this run, so that a test can see that the
# tool leaves nothing there.
SPOOL = tempfile.mkdtemp(prefix="mopak2-spool-")
atexit.register(shutil.rmtree, SPOOL, ignore_errors=True)
ENV = dict(os.environ, TMPDIR=SPOOL)


def sample_text(size, seed=1):
    """Text-like bytes that pack to about half their size, made the same way on every run."""
    rng = random.Random(seed)
    words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(3000)]
    chunks = []
    total = 0
    while total < size:
        line = b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + b"\r\n"
        chunks.append(line)
        total += len(line)
    return b"".join(chunks)[:size]


class Folder:
    """A scratch folder and what it holds: names, and bytes and stamp of each file."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="mopak2-cli-")
        weakref.finalize(self, shutil.rmtree, self.path, ignore_errors=True)

    def write(self, name, data):
        full = os.path.join(self.path, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
        return full

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()

    def snapshot(self):
        state = {}
        for root, dirs, files in os.walk(self.path):
            for d in dirs:
                state[os.path.relpath(os.path.join(root, d), self.path) + "/"] = None
            for name in files:
                full = os.path.join(root, name)
                info = os.stat(full)
                with open(full, "rb") as f:
                    state[os.path.relpath(full, self.path)] = (f.read(), info.st_mtime_ns)
        return state

    def names(self):
        return sorted(k for k in self.snapshot())


def run(folder, *args, stdin=None, input_bytes=None, user=None):
    return subprocess.run([TOOL, *args], cwd=folder.path, stdin=stdin, input=input_bytes,
                          capture_output=True, env=ENV, user=user, group=user)


# A user whose permissions the tool meets as any user's: root passes every permission.
OTHER_USER = 65534 if os.geteuid() == 0 else None


def spool_left():
    """What the tool left in its temporary folder."""
    return os.listdir(SPOOL)


# What the files of a case are made of, before and after a run.
PACKED_TEXT = b"packed content\r\n" * 50  # what a packed file of a case holds (None below)
SAME = "same"  # afterwards: every file as it was, and nothing new
STAMP = 1_700_000_000  # the modification time of every file a case starts with


class Link(str):
    """A symbolic link to the file named."""


class Packed(bytes):
    """Afterwards: a packed file that expands to these bytes."""


def garbage(size, first4):
    """size bytes of noise, made the same way on every run, behind a chosen size field."""
    return first4 + random.Random(size).randbytes(size - 4)


class Case:
    """One row of the command table: the files there before (name -> bytes; None: a packed file
    of PACKED_TEXT; "cut": one cut in half; a trailing / makes a folder; a Link), the arguments,
    the exit code, a text of standard error (or several), the files afterwards (SAME, or
    name -> SAME, bytes or Packed for every file and folder there) and, when given, all of
    standard output (or a function of the folder giving it). modes: permissions set after the
    files are made; such a case runs the tool as another user, so that root meets them too."""

    def __init__(self, name, files, args, code, message, after=SAME, stdout=None, modes=None):
        self.name, self.files, self.args, self.code = name, files, args, code
        self.messages = [message] if isinstance(message, str) else message
        self.after, self.stdout, self.modes = after, stdout, modes


class CommandTable(unittest.TestCase):
    """Each command line: its exit code, what it leaves of the files, its message. A failure
    leaves no new file and every existing one unchanged."""

    CASES = [
        # Failures of the work on a file.
        Case("missing source does not empty the target", {"keep.dat": b"precious"},
             ["pack", "no-such-file", "-o", "keep.dat"], 3, "no-such-file: cannot be opened"),
        Case("a file that is not packed leaves no output", {"garbage.txt": b"x" * 30000},
             ["expand", "garbage.txt", "-o", "garbage.out"], 6, "garbage.txt: is damaged"),
        Case("a directory is refused", {"dir/": None}, ["pack", "dir"], 12, "dir: is a directory"),
        Case("an existing target needs -f", {"data.txt": b"new text", "data.tx_": b"old packed"},
             ["pack", "data.txt"], 10, "data.tx_: already exists (give -f to replace it)"),
        Case("an existing expand target needs -f", {"a.tx_": None, "a.txt": b"mine"},
             ["expand", "a.tx_", "-o", "a.txt"], 10, "a.txt: already exists"),
        Case("a source differing in case is another file", {"data.txt": b"text"},
             ["pack", "Data.txt"], 3, "data.txt differs only in case"),
        Case("the target is the source itself", {"x.tx_": b"some bytes"},
             ["pack", "-f", "x.tx_"], 4, "x.tx_: cannot be created (it is the source file itself)"),
        Case("a target folder that does not exist", {"a.txt": b"text"},
             ["pack", "a.txt", "-o", "nowhere/a.tx_"], 4, "nowhere/a.tx_: cannot be created"),
        Case("a damaged packed file fails its test", {"cut.tx_": "cut"}, ["test", "cut.tx_"], 6,
             "cut.tx_: is damaged or cut short"),
        Case("a name with a backslash", {"a\\b": b"1"}, ["pack", "a\\b"], 64, "backslash"),
        # Mistakes of the command line: refused before any work.
        Case("a level of packing", {"s.txt": b"text"}, ["pack", "-9", "s.txt"], 64,
             "-1 to -9 (--fast, --best) choose a level of packing, but the packed format has only "
             "one: leave the option out"),
        Case("a level without a command word", {"s.txt": b"text"}, ["s.txt", "--best"], 64,
             "choose a level of packing"),
        Case("a level after the files of test", {"s.tx_": None}, ["test", "s.tx_", "-1"], 64,
             "choose a level of packing"),
        Case("an unknown option of a command", {"s.txt": b"text"}, ["pack", "-kx", "s.txt"], 64,
             "-x: is no option of pack (mopak2 pack --help tells them)"),
        Case("an unknown option after the files", {"s.txt": b"text"}, ["s.txt", "--frob"], 64,
             "--frob: is no option (mopak2 --help tells them)"),
        Case("an option of another command", {"s.tx_": None}, ["-t", "-k", "s.tx_"], 64,
             "-k: is no option of -t"),
        Case("two commands as options", {"s.tx_": None}, ["-dt", "s.tx_"], 64,
             "-d and -t exclude each other: give one"),
        Case("a command as option and as word", {"s.tx_": None}, ["-d", "list", "s.tx_"], 64,
             "-d and the command list exclude each other"),
        Case("an unknown command", {}, ["unpack", "a"], 64,
             "unpack: is no command (pack, expand, test, list, extract, build) and no file"),
        Case("an unknown command before files", {"s.txt": b"text"}, ["frobnicate", "s.txt"], 64,
             "frobnicate: is no command"),
        Case("nothing named", {}, [], 64,
             "name the FILEs to pack, or a command (pack, expand, test, list, extract, build)"),
        Case("a command without files", {}, ["pack", "-k"], 64, "pack: name the FILEs"),
        Case("a value missing", {"s.txt": b"text"}, ["-k", "s.txt", "-o"], 64, "--output"),
        Case("-o with several files", {"a": b"1", "b": b"2"}, ["pack", "a", "b", "-o", "c"], 64,
             "-o names the result of one file"),
        Case("-c with -o", {"a": b"1"}, ["pack", "-c", "-o", "c", "a"], 64, "exclude each other"),
        Case("expand cannot guess the original name", {"a.tx_": None, "b.tx_": None},
             ["expand", "-k", "-", "b.tx_"], 64,
             "b.tx_: a packed file does not keep its original name"),
        Case("extract with one operand", {}, ["extract", "out"], 64, "extract needs SET and DEST"),
        Case("extract with three", {}, ["extract", "a", "b", "c"], 64,
             "c: one operand too many for extract"),
        # The gzip-style forms.
        Case("FILE... packs", {"s.txt": PACKED_TEXT}, ["s.txt"], 0, [],
             after={"s.tx_": Packed(PACKED_TEXT)}),
        Case("options after the files", {"s.txt": PACKED_TEXT, "t.txt": b"t"},
             ["s.txt", "t.txt", "-k"], 0, [],
             after={"s.txt": SAME, "s.tx_": Packed(PACKED_TEXT), "t.txt": SAME,
                    "t.tx_": Packed(b"t")}),
        Case("-T 4 packs on four threads", {"s.txt": PACKED_TEXT * 40},
             ["pack", "-T", "4", "s.txt"], 0, [], after={"s.tx_": Packed(PACKED_TEXT * 40)}),
        Case("-T0 takes a thread per processor", {"s.txt": PACKED_TEXT, "t.txt": b"t"},
             ["-kT0", "s.txt", "t.txt"], 0, [],
             after={"s.txt": SAME, "s.tx_": Packed(PACKED_TEXT), "t.txt": SAME,
                    "t.tx_": Packed(b"t")}),
        Case("-T beyond its range", {"s.txt": b"text"}, ["pack", "-T", "66", "s.txt"], 64,
             "--threads"),
        Case("-T of no number", {"s.txt": b"text"}, ["pack", "-T", "many", "s.txt"], 64,
             "--threads"),
        Case("-T given twice", {"s.txt": b"text"}, ["pack", "-T", "2", "--threads=3", "s.txt"],
             64, "--threads"),
        Case("-T is no option of expand", {"s.tx_": None}, ["-d", "-T", "2", "s.tx_"], 64,
             "-T: is no option of -d"),
        Case("-- ends the options", {"-k": b"a file", "s.txt": b"text"}, ["-k", "--", "-k"], 0,
             [], after={"-k": SAME, "-_": Packed(b"a file"), "s.txt": SAME}),
        Case("a file named like a command", {"list": b"a file"}, ["./list"], 0, [],
             after={"lis_": Packed(b"a file")}),
        Case("-dc to standard output", {"s.tx_": None}, ["-dc", "s.tx_"], 0, [],
             stdout=PACKED_TEXT),
        Case("-kd with -o", {"s.tx_": None}, ["-kd", "s.tx_", "-o", "x"], 0, [],
             after={"s.tx_": SAME, "x": PACKED_TEXT}),
        Case("-k -d with -o after the file", {"s.tx_": None}, ["-k", "-d", "s.tx_", "-o", "x"], 0,
             [], after={"s.tx_": SAME, "x": PACKED_TEXT}),
        Case("-d removes the source", {"s.tx_": None}, ["-d", "s.tx_", "-o", "x"], 0, [],
             after={"x": PACKED_TEXT}),
        Case("-tv", {"s.tx_": None}, ["-tv", "s.tx_"], 0, ["s.tx_: OK (", "expand to 800)"],
             stdout=b""),
        Case("-lv adds the time stamp", {"s.tx_": None}, ["-lv", "s.tx_"], 0, [],
             stdout=lambda folder: (
                 "      packed     unpacked   saved  time                 name\n"
                 "%12d          800 %6.1f%%  %s  s.tx_\n" % (
                     len(folder.read("s.tx_")), 100 * (1 - len(folder.read("s.tx_")) / 800),
                     time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(STAMP)))).encode()),
        # Empty files, and files that are no packed file.
        Case("an empty file packs to a header of size 0", {"e.txt": b"", "s.txt": b"text"},
             ["pack", "-k", "e.txt", "s.txt"], 0, [],
             after={"e.txt": SAME, "e.tx_": b"\0\0\0\0", "s.txt": SAME, "s.tx_": Packed(b"text")}),
        Case("an empty file through a pipe", {}, ["pack", "-"], 0, [], stdout=b"\0\0\0\0"),
        Case("the packed empty file expands", {"e.tx_": b"\0\0\0\0"}, ["-dc", "e.tx_"], 0, [],
             stdout=b""),
        Case("the packed empty file is whole", {"e.tx_": b"\0\0\0\0"}, ["-tv", "e.tx_"], 0,
             "e.tx_: OK (4 bytes expand to 0)"),
        Case("the packed empty file is listed", {"e.tx_": b"\0\0\0\0"}, ["-l", "e.tx_"], 0, [],
             stdout=b"      packed     unpacked   saved  name\n"
                    b"           4            0    0.0%  e.tx_\n"),
        Case("an empty file is no packed file", {"e.tx_": b""}, ["-t", "e.tx_"], 8,
             "e.tx_: is empty, and no packed file"),
        Case("a listing of a file shorter than a header", {"tiny": b"ab"}, ["-l", "tiny"], 6,
             "tiny: is no packed file (2 bytes, shorter than its 4-byte header)"),
        Case("a negative size is not tested whole",
             {"g.bin": garbage(1474560, b"\x00\x00\x00\xf0")}, ["-tv", "g.bin"], 6,
             "g.bin: is no packed file (its size field holds -268435456, below 0)"),
        Case("a negative size is not listed", {"g.bin": garbage(1474560, b"\xff\xff\xff\xff")},
             ["-l", "g.bin"], 6, "g.bin: is no packed file (its size field holds -1, below 0)"),
        Case("a negative size is not expanded", {"g.bin": garbage(5000, b"\x9c\xff\xff\xff")},
             ["expand", "g.bin", "-o", "g.out"], 6, "its size field holds -100, below 0"),
        Case("a size of 0 with data behind", {"z.tx_": b"\0\0\0\0data"}, ["-t", "z.tx_"], 6,
             "z.tx_: is no packed file (its size field holds 0, but it is 8 bytes long, not 4)"),
        Case("data that end before the size are not listed", {"cut.tx_": "cut"},
             ["-l", "cut.tx_"], 6, "cut.tx_: is damaged or cut short"),
        Case("a size beyond the data is not listed",
             {"g.bin": garbage(1474560, b"\x00\x00\x00\x70")}, ["-l", "g.bin"], 6,
             "g.bin: is damaged or cut short"),
        # Symbolic links as sources.
        Case("a symbolic link is refused", {"s.txt": b"text", "l.txt": Link("s.txt")},
             ["l.txt"], 12, "l.txt: is a symbolic link (give -f to pack the file it names; the "
             "link is then removed unless -k)"),
        Case("a symbolic link is refused with -k", {"s.tx_": None, "l.tx_": Link("s.tx_")},
             ["-kd", "l.tx_", "-o", "x"], 12, "l.tx_: is a symbolic link (give -f to expand"),
        Case("-f packs the file a link names", {"s.txt": b"text", "l.txt": Link("s.txt")},
             ["-f", "l.txt"], 0, [], after={"s.txt": SAME, "l.tx_": Packed(b"text")}),
        Case("-c reads through a link", {"s.tx_": None, "l.tx_": Link("s.tx_")},
             ["-dc", "l.tx_"], 0, [], stdout=PACKED_TEXT),
        # Permissions.
        Case("a source that cannot be read", {"secret.txt": b"text"},
             ["pack", "-k", "secret.txt"], 3, "secret.txt: cannot be opened (Permission denied)",
             modes={"secret.txt": 0}),
        Case("a source in a read-only folder stays", {"ro/a.txt": PACKED_TEXT},
             ["pack", "ro/a.txt", "-o", "a.tx_"], 17,
             "mopak2: warning: ro/a.txt: cannot be removed (Permission denied); it stays beside "
             "a.tx_", after={"ro/": SAME, "ro/a.txt": SAME, "a.tx_": Packed(PACKED_TEXT)},
             modes={"ro": 0o555}),
        Case("a source of another user stays, also with -q", {"st/a.tx_": None},
             ["-dq", "st/a.tx_", "-o", "st/a.txt"], 17,
             "warning: st/a.tx_: cannot be removed (Operation not permitted); it stays beside "
             "st/a.txt", after={"st/": SAME, "st/a.tx_": SAME, "st/a.txt": PACKED_TEXT},
             modes={"st": 0o1777}),
        Case("a failure outweighs the warning", {"st/a.txt": PACKED_TEXT},
             ["pack", "st/a.txt", "st/missing.txt"], 3,
             ["warning: st/a.txt: cannot be removed", "st/missing.txt: cannot be opened"],
             after={"st/": SAME, "st/a.txt": SAME, "st/a.tx_": Packed(PACKED_TEXT)},
             modes={"st": 0o1777}),
        Case("--version", {}, ["--version"], 0, [],
             stdout=lambda folder: b"mopak2 %s\n" % VERSION.encode()),
    ]

    def make(self, folder, files):
        for name, data in files.items():
            if name.endswith("/"):
                os.makedirs(os.path.join(folder.path, name), exist_ok=True)
            elif isinstance(data, Link):
                os.symlink(data, os.path.join(folder.path, name))
            elif data is None:  # a real packed file of some text
                os.makedirs(os.path.dirname(os.path.join(folder.path, name)), exist_ok=True)
                folder.write("src.tmp", PACKED_TEXT)
                subprocess.run([TOOL, "pack", "src.tmp", "-o", name], cwd=folder.path, check=True)
            elif data == "cut":
                folder.write("src.tmp", sample_text(20000))
                subprocess.run([TOOL, "pack", "src.tmp", "-o", name], cwd=folder.path, check=True)
                whole = folder.read(name)
                folder.write(name, whole[: len(whole) // 2])
            else:
                folder.write(name, data)
            if os.path.exists(os.path.join(folder.path, "src.tmp")):
                os.remove(os.path.join(folder.path, "src.tmp"))
            if not isinstance(data, Link):
                os.utime(os.path.join(folder.path, name), (STAMP, STAMP))

    def check_after(self, folder, before, after):
        if after == SAME:
            self.assertEqual(folder.snapshot(), before, "a file was changed or left behind")
            return
        now = folder.snapshot()
        self.assertEqual(sorted(now), sorted(after))
        for name, expected in after.items():
            if expected == SAME:
                self.assertEqual(now[name], before[name], name)
            elif isinstance(expected, Packed):
                expanded = subprocess.run([TOOL, "expand", "-c", "--", name], cwd=folder.path,
                                          capture_output=True, env=ENV)
                self.assertEqual((expanded.returncode, expanded.stdout), (0, expected), name)
            else:
                self.assertEqual(folder.read(name), expected, name)

    def test_command_table(self):
        for case in self.CASES:
            with self.subTest(case.name):
                folder = Folder()
                self.make(folder, case.files)
                user = None
                if case.modes:
                    if OTHER_USER is None and any(m & 0o1000 for m in case.modes.values()):
                        self.skipTest("only root can give the tool a file of another user")
                    if OTHER_USER is not None:
                        user = OTHER_USER
                        os.chmod(folder.path, 0o777)
                        os.chmod(SPOOL, 0o1777)
                    for name, mode in case.modes.items():
                        os.chmod(os.path.join(folder.path, name), mode)
                before = folder.snapshot()
                result = run(folder, *case.args, input_bytes=b"", user=user)
                self.assertEqual(result.returncode, case.code, result.stderr.decode())
                for message in case.messages:
                    self.assertIn(message, result.stderr.decode())
                if not case.messages:
                    self.assertEqual(result.stderr, b"")
                if callable(case.stdout):
                    self.assertEqual(result.stdout, case.stdout(folder))
                elif case.stdout is not None:
                    self.assertEqual(result.stdout, case.stdout)
                self.check_after(folder, before, case.after)
                self.assertEqual(spool_left(), [], "a temporary file was left behind")
                for name in case.modes or {}:
                    os.chmod(os.path.join(folder.path, name), 0o755)

    def test_threads_pack_to_the_same_bytes(self):
        # Text of repeated words, random bytes and runs, larger than the parallel packer's
        # 1 MiB ring: every -T gives the bytes of the single-threaded export, from a file and
        # from standard input.
        rng = random.Random(5)
        words = [bytes(rng.choice(b"abcdefghij ") for _ in range(rng.randint(2, 9)))
                 for _ in range(300)]
        data = b" ".join(rng.choice(words) for _ in range(250_000))
        data += rng.randbytes(200_000) + b"\0" * 70_000 + data[:100_000]
        folder = Folder()
        self.make(folder, {"s.txt": data})
        self.assertEqual(run(folder, "pack", "-k", "-o", "one.pak", "s.txt").returncode, 0)
        single = folder.read("one.pak")
        for threads in ("2", "3", "4", "8", "0"):
            with self.subTest(threads=threads):
                result = run(folder, "pack", "-k", "-f", "-T", threads, "-o", "t.pak", "s.txt")
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(folder.read("t.pak"), single)
        piped = run(folder, "pack", "-T", "4", "-", input_bytes=data)
        self.assertEqual(piped.returncode, 0, piped.stderr.decode())
        self.assertEqual(piped.stdout, single)

    def test_two_gib_source_names_the_limit(self):
        folder = Folder()
        with open(os.path.join(folder.path, "huge.bin"), "wb") as f:
            f.truncate(2 ** 31)  # sparse: no disk space is used
        for args in (["pack", "-k", "huge.bin"], ["expand", "huge.bin", "-o", "huge.out"],
                     ["test", "huge.bin"]):
            with self.subTest(args[0]):
                before = folder.names()
                result = run(folder, *args)
                self.assertEqual(result.returncode, 11, result.stderr.decode())
                self.assertIn("huge.bin: is 2147483648 bytes", result.stderr.decode())
                self.assertIn("at most 2147483647 bytes", result.stderr.decode())
                self.assertEqual(folder.names(), before)

    def test_interrupted_run_leaves_nothing(self):
        folder = Folder()
        folder.write("big.txt", sample_text(12 * 1024 * 1024))
        folder.write("big.tx_", b"an older packed file")
        before = folder.snapshot()
        process = subprocess.Popen(env=ENV, args=[TOOL, "pack", "-f", "big.txt"], cwd=folder.path,
                                   stderr=subprocess.PIPE)
        # Wait until the new file beside the target exists, then interrupt as Ctrl-C would.
        deadline = time.time() + 30
        while time.time() < deadline and len(os.listdir(folder.path)) == 2:
            time.sleep(0.01)
        time.sleep(0.2)
        process.send_signal(signal.SIGINT)
        process.wait(timeout=30)
        process.stderr.close()
        self.assertEqual(process.returncode, -signal.SIGINT)
        self.assertEqual(folder.snapshot(), before)

    def test_interrupted_pipe_leaves_nothing(self):
        folder = Folder()
        source = folder.write("big.txt", sample_text(12 * 1024 * 1024))
        with open(source, "rb") as stdin:
            process = subprocess.Popen(env=ENV, args=[TOOL, "pack", "-"], stdin=stdin,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            deadline = time.time() + 30
            while time.time() < deadline and len(spool_left()) < 2:  # the input's copy, the result
                time.sleep(0.01)
            time.sleep(0.2)
            process.send_signal(signal.SIGINT)
            process.wait(timeout=30)
            process.stderr.close()
        self.assertEqual(process.returncode, -signal.SIGINT)
        self.assertEqual(spool_left(), [])


class Options(unittest.TestCase):
    def setUp(self):
        self.folder = Folder()
        self.text = sample_text(50000)
        self.folder.write("a.txt", self.text)

    def pack(self, *args):
        result = run(self.folder, "pack", *args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result

    def expanded(self, name):
        result = run(self.folder, "expand", "-c", name)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return result.stdout

    def test_pack_replaces_the_source_by_its_packed_name(self):
        result = self.pack("a.txt")
        self.assertEqual(self.folder.names(), ["a.tx_"])
        self.assertEqual(result.stdout + result.stderr, b"", "quiet unless -v")
        self.assertEqual(self.expanded("a.tx_"), self.text)

    def test_keep_output_and_stamp(self):
        os.utime(os.path.join(self.folder.path, "a.txt"), ns=(1_000_000_000, 800_000_000_000_000_000))
        os.chmod(os.path.join(self.folder.path, "a.txt"), 0o640)
        self.pack("-k", "a.txt", "-o", "other.pak")
        self.assertEqual(self.folder.names(), ["a.txt", "other.pak"])
        info = os.stat(os.path.join(self.folder.path, "other.pak"))
        self.assertEqual(info.st_mtime_ns, 800_000_000_000_000_000, "the source's stamp is kept")
        self.assertEqual(info.st_mode & 0o777, 0o640, "the source's permissions are kept")
        result = run(self.folder, "expand", "other.pak", "-o", "back.txt")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.folder.names(), ["a.txt", "back.txt"])
        self.assertEqual(self.folder.read("back.txt"), self.text)

    def test_stdout_keeps_the_source(self):
        result = run(self.folder, "pack", "-c", "a.txt")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(self.folder.names(), ["a.txt"])
        self.assertEqual(run(self.folder, "-d", "-", input_bytes=result.stdout).stdout, self.text)
        self.assertEqual(spool_left(), [])

    def test_force_replaces(self):
        self.folder.write("a.tx_", b"old")
        self.pack("-f", "-k", "a.txt")
        self.assertEqual(self.expanded("a.tx_"), self.text)

    def test_names_are_used_as_given(self):
        self.folder.write("A.TX_", b"not mine")
        self.folder.write("T.TXT", b"also not mine")
        self.pack("-k", "a.txt")
        result = run(self.folder, "expand", "-k", "a.tx_", "-o", "./t.txt")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(self.folder.read("A.TX_"), b"not mine")
        self.assertEqual(self.folder.read("T.TXT"), b"also not mine")
        self.assertEqual(self.folder.read("t.txt"), self.text)

    def test_several_files_go_on_after_a_failure(self):
        self.folder.write("b.txt", b"second file\r\n" * 100)
        result = run(self.folder, "pack", "-k", "a.txt", "missing.txt", "b.txt")
        self.assertEqual(result.returncode, 3, "the exit code of the first failure")
        self.assertIn("missing.txt: cannot be opened", result.stderr.decode())
        self.assertEqual(self.folder.names(), ["a.tx_", "a.txt", "b.tx_", "b.txt"])

    def test_verbose_quiet_test_and_list(self):
        result = self.pack("-v", "-k", "a.txt")
        packed = os.path.getsize(os.path.join(self.folder.path, "a.tx_"))
        self.assertIn(f"a.txt: 50000 -> {packed} bytes".encode(), result.stderr)
        self.assertIn(b"% saved -> a.tx_", result.stderr)
        result = run(self.folder, "-t", "-v", "a.tx_")
        self.assertEqual(result.returncode, 0)
        self.assertIn(f"a.tx_: OK ({packed} bytes expand to 50000)".encode(), result.stderr)
        self.assertEqual(run(self.folder, "test", "-q", "a.tx_").stderr, b"")
        listing = run(self.folder, "-l", "a.tx_", "a.tx_")
        self.assertEqual(listing.returncode, 0)
        lines = listing.stdout.decode().splitlines()
        saved = 100.0 * (1 - packed / 50000)
        self.assertEqual(lines[1].split(), [str(packed), "50000", f"{saved:.1f}%", "a.tx_"])
        self.assertEqual(lines[3].split()[:2], [str(2 * packed), "100000"], "the totals")

    def test_help_lists_the_exit_codes(self):
        result = run(self.folder, "--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"An empty FILE packs to the 4 bytes of a header whose size is 0", result.stdout)
        self.assertIn(b"-1 to -9\nare refused", result.stdout)
        for line in (b"10  the target exists", b"11  the source holds 2 GiB", b"64  command-line",
                     b"13  a set: no usable setup script", b"14  a set: a diskette image",
                     b"15  a set: a diskette is missing", b"16  a set: a file the script lists",
                     b"17  a warning: the result is whole, but its source cannot be removed",
                     b"12  the source is a directory, no regular file, or (pack, expand) a "
                     b"symbolic", b"6   no whole packed file"):
            self.assertIn(line, result.stdout)

    def test_help_lists_every_command_and_option(self):
        # The parsers are built only for what the command line names, except for the help.
        result = run(self.folder, "--help")
        self.assertEqual(result.returncode, 0)
        commands = result.stdout.split(b"Subcommands:\n")[-1].split(b"\n\n")[0]
        self.assertEqual([line.split()[0] for line in commands.splitlines()],
                         [b"pack", b"expand", b"test", b"list", b"extract", b"build"])
        for word in (b"-d,--decompress", b"-t,--test", b"-l,--list", b"-k,--keep",
                     b"-T,--threads", b"-c,--stdout", b"--json", b"-0,-1,-2"):
            self.assertIn(word, result.stdout)
        for words, shown in ((["build", "--help"], (b"--from-set", b"--capacity", b"--dry-run",
                                                    b"--diskette", b"-f,--force")),
                             (["list", "--help"], (b"--json", b"--include", b"--dest")),
                             (["-th"], (b"-T,--threads", b"\n  extract "))):
            result = run(self.folder, *words)
            self.assertEqual(result.returncode, 0, words)
            for word in shown:
                self.assertIn(word, result.stdout, words)


class Pipes(unittest.TestCase):
    SIZE = 21 * 1024 * 1024

    def test_pack_and_expand_through_pipes(self):
        folder = Folder()
        data = sample_text(self.SIZE, seed=7)
        source = folder.write("big.txt", data)
        with open(source, "rb") as stdin, open(os.path.join(folder.path, "out.txt"), "wb") as out:
            packer = subprocess.Popen(env=ENV, args=[TOOL, "pack", "-"], stdin=stdin, stdout=subprocess.PIPE)
            expander = subprocess.Popen(env=ENV, args=[TOOL, "expand", "-"], stdin=packer.stdout, stdout=out)
            packer.stdout.close()
            self.assertEqual(expander.wait(), 0)
            self.assertEqual(packer.wait(), 0)
        self.assertEqual(folder.read("out.txt"), data)
        # The stream is the same packed file as the one made from the file itself.
        piped = subprocess.run([TOOL, "pack", "-"], input=data, capture_output=True, check=True,
                               env=ENV)
        self.assertEqual(run(folder, "pack", "-k", "big.txt").returncode, 0)
        self.assertEqual(piped.stdout, folder.read("big.tx_"))
        # From a pipe into a named file.
        expanded = run(folder, "expand", "-", "-o", "named.txt", input_bytes=piped.stdout)
        self.assertEqual(expanded.returncode, 0, expanded.stderr.decode())
        self.assertEqual(folder.read("named.txt"), data)
        self.assertEqual(sorted(os.listdir(folder.path)),
                         ["big.tx_", "big.txt", "named.txt", "out.txt"])
        self.assertEqual(spool_left(), [], "the copies of the pipes are removed")

    def test_closed_pipe_is_a_write_failure(self):
        folder = Folder()
        folder.write("a.txt", sample_text(300000))
        packer = subprocess.Popen(env=ENV, args=[TOOL, "pack", "-c", "a.txt"], cwd=folder.path,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        packer.stdout.close()
        _, err = packer.communicate()
        self.assertEqual(packer.returncode, 2)
        self.assertIn(b"standard output: writing failed", err)
        self.assertEqual(spool_left(), [])


class OnATerminal(unittest.TestCase):
    def run_on_terminal(self, *args, cwd, stdout=None):
        controller, terminal = pty.openpty()
        process = subprocess.Popen(env=ENV, args=[TOOL, *args], cwd=cwd, stderr=terminal,
                                   stdin=subprocess.DEVNULL,
                                   stdout=terminal if stdout == "terminal" else stdout)
        os.close(terminal)
        seen = b""
        while True:
            ready, _, _ = select.select([controller], [], [], 60)
            if not ready:
                break
            try:
                chunk = os.read(controller, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
        os.close(controller)
        return process.wait(), seen

    def test_bar_on_a_terminal_for_a_large_input_only(self):
        folder = Folder()
        folder.write("big.txt", sample_text(6 * 1024 * 1024, seed=3))
        folder.write("small.txt", sample_text(100000))
        code, seen = self.run_on_terminal("pack", "-k", "big.txt", cwd=folder.path)
        self.assertEqual(code, 0)
        self.assertRegex(seen, rb"big\.txt \[#*\.*\] +\d+%")
        code, seen = self.run_on_terminal("pack", "-k", "-q", "big.txt", "-o", "q.tx_",
                                          cwd=folder.path)
        self.assertEqual((code, seen), (0, b""), "-q shows no bar")
        code, seen = self.run_on_terminal("pack", "-k", "small.txt", cwd=folder.path)
        self.assertEqual((code, seen), (0, b""), "no bar for a small input")

    def test_packed_data_is_not_written_to_a_terminal(self):
        folder = Folder()
        folder.write("a.txt", b"text\r\n" * 100)
        code, seen = self.run_on_terminal("pack", "-c", "a.txt", cwd=folder.path, stdout="terminal")
        self.assertEqual(code, 64)
        self.assertIn(b"packed data is not written to a terminal", seen)
        code, seen = self.run_on_terminal("expand", "-", cwd=folder.path, stdout="terminal")
        self.assertEqual(code, 8, "expanded data may go to a terminal; here the input is empty")


def have_mtools():
    return all(shutil.which(tool) for tool in ("mformat", "mcopy", "mdir", "mattrib"))


def make_image(path, files):
    """A 1.44 MB FAT12 image holding the files (name -> host path), made with mtools."""
    subprocess.run(["mformat", "-f", "1440", "-C", "-i", path, "::"], check=True)
    for name, source in files.items():
        subprocess.run(["mcopy", "-m", "-i", path, source, "::" + name], check=True)


def package_list(packages):
    """The bytes of a package list: header, then each package's record and its pairs."""
    def entry(kind, name):
        return bytes([kind, len(name)]) + name.ljust(128, b"\0")
    data = b"TINY01\0" + bytes([len(packages)])
    for title, pairs in packages:
        data += b"P\x0f\0\0\0\0" + bytes([len(title)]) + title.ljust(20, b" ") + bytes([pairs])
        for k in range(pairs):
            data += entry(ord("G"), b"A:PIC%d.BMP" % k) + entry(ord("S"), b"A:SND%d.WAV" % k)
    return data


SCRIPT = """[Requirements]
Caption=Tiny Setup
DefaultPath=C:\\APP
TotalSize={total}
NumGroups=1
NumFiles=7
NumINI=2

[Files]
File1=A.TXT
Path1=%PROG%A.TXT
Disk1=1
File2=P.TX_
Path2=%PROG%DOCS\\P.TXT
Disk2=1
File3=KIVO.CF_
Path3=%WIN%KIVO.CFG
Disk3=1
File4=B.TXT
Path4=%SYS%B.TXT
Disk4=2
File5=Q.BM_
Path5=%PROG%Q.BMP
Disk5=2
Path6=%PROG%NONAME.TXT
Disk6=1
File7=A.TXT
Path7=%PROG%Z.TXT
Disk7=0

[Group1]
GroupCaption=Tiny
GroupFile=TINY.GRP
NumIcons=2

[Icon1]
Caption=Tiny
CommandLine=%PROG%\\A.TXT
IconFile=%SYS%\\B.TXT
IconNum=1

[Icon2]
CommandLine=%PROG%NOCAPTION.EXE

[INI1]
INIFile=WIN.INI
AppName=windows
KeyName=ScreenSaveTimeOut
Entry=60

[INI2]
INIFile=%PROG%TINY.INI
AppName=Paths
KeyName=Home
Entry=%PROG%
"""


class DisketteSets(unittest.TestCase):
    """A set of two diskettes, the first an image and the second a folder found beside it by its
    name: listed, tested and extracted as an installation would install it."""

    PLAIN = {"A.TXT": b"plain text\r\n" * 40, "B.TXT": b"system file\r\n" * 7}
    PACKED = {"P.TX_": sample_text(30000, seed=5), "Q.BM_": sample_text(9000, seed=6),
              "KIVO.CF_": package_list([(b"Sun", 1), (b"Sea", 2)])}
    ON_DISK = {"A.TXT": 1, "P.TX_": 1, "KIVO.CF_": 1, "B.TXT": 2, "Q.BM_": 2}

    def setUp(self):
        if not have_mtools():
            self.skipTest("mtools is not installed")
        self.folder = Folder()
        self.unpacked = dict(self.PLAIN)
        for name, data in self.PACKED.items():
            self.unpacked[name] = data
            self.folder.write("src/" + name, data)
            subprocess.run([TOOL, "pack", "src/" + name, "-o", "src/" + name + ".packed"],
                           cwd=self.folder.path, check=True)
        # The total: every file's unpacked size and the script's own, whose digits count too.
        files_total = sum(len(data) for data in self.unpacked.values())
        total = files_total
        for _ in range(3):
            script = SCRIPT.format(total=total).replace("\n", "\r\n").encode()
            total = files_total + len(script)
        self.script = SCRIPT.format(total=total).replace("\n", "\r\n").encode()
        self.total = total
        self.build()

    def source(self, name):
        if name in self.PACKED:
            return os.path.join(self.folder.path, "src", name + ".packed")
        return self.folder.write("src/" + name, self.PLAIN[name])

    def build(self, leave_out=(), script=None):
        """disk1.img and the folder DISK2 (its names in small letters) from the set's files."""
        self.folder.write("src/SETUP.INI", script if script is not None else self.script)
        first = {"SETUP.INI": os.path.join(self.folder.path, "src", "SETUP.INI")}
        image = os.path.join(self.folder.path, "disk1.img")
        if os.path.exists(image):
            os.remove(image)
        shutil.rmtree(os.path.join(self.folder.path, "DISK2"), ignore_errors=True)
        os.makedirs(os.path.join(self.folder.path, "DISK2"))
        for name, disk in self.ON_DISK.items():
            if name in leave_out:
                continue
            if disk == 1:
                first[name] = self.source(name)
            else:
                shutil.copyfile(self.source(name),
                                os.path.join(self.folder.path, "DISK2", name.lower()))
        make_image(image, first)

    def list_json(self, *args):
        result = run(self.folder, "list", "--json", *args, "disk1.img")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return json.loads(result.stdout)

    def test_json_listing(self):
        listing = self.list_json()
        self.assertEqual(listing["format"], 1)
        self.assertEqual(sorted(listing), sorted(
            ["format", "script", "caption", "destination", "windowsDirectory", "systemDirectory",
             "diskettes", "files", "skippedEntries", "groups", "iniEntries", "packageList",
             "totals"]))
        self.assertEqual(listing["caption"], "Tiny Setup")
        self.assertEqual(listing["destination"], "C:\\APP\\")
        self.assertEqual([(d["number"], d["path"], d["kind"]) for d in listing["diskettes"]],
                         [(1, "disk1.img", "image"), (2, "DISK2", "folder")])
        expected = [  # entry, diskette, name, target, extract path
            (1, 1, "A.TXT", "C:\\APP\\A.TXT", "PROG/A.TXT"),
            (2, 1, "P.TX_", "C:\\APP\\DOCS\\P.TXT", "PROG/DOCS/P.TXT"),
            (3, 1, "KIVO.CF_", "C:\\WINDOWS\\KIVO.CFG", "WINDOWS/KIVO.CFG"),
            (4, 2, "B.TXT", "C:\\WINDOWS\\SYSTEM\\B.TXT", "WINDOWS/SYSTEM/B.TXT"),
            (5, 2, "Q.BM_", "C:\\APP\\Q.BMP", "PROG/Q.BMP"),
        ]
        files = listing["files"]
        self.assertEqual([(f["entry"], f["diskette"], f["name"], f["target"], f["extractPath"])
                          for f in files], expected)
        for f in files:
            with self.subTest(f["name"]):
                self.assertEqual(sorted(f), sorted(
                    ["entry", "diskette", "name", "packed", "size", "unpackedSize", "time",
                     "target", "extractPath", "problem"]))
                self.assertEqual(f["packed"], f["name"] in self.PACKED)
                self.assertEqual(f["size"], os.path.getsize(self.source(f["name"])))
                self.assertEqual(f["unpackedSize"], len(self.unpacked[f["name"]]))
                self.assertRegex(f["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
                self.assertIsNone(f["problem"])
        self.assertEqual(listing["skippedEntries"],
                         [{"entry": 6, "reason": "no File name"},
                          {"entry": 7, "reason": "no Disk number above 0"}])
        self.assertEqual(listing["groups"], [{
            "number": 1, "caption": "Tiny", "file": "TINY.GRP",
            "items": [{"number": 1, "caption": "Tiny", "commandLine": "C:\\APP\\A.TXT",
                       "iconFile": "C:\\WINDOWS\\SYSTEM\\B.TXT", "iconIndex": "1"}]}])
        self.assertEqual(listing["iniEntries"], [
            {"number": 1, "file": "WIN.INI", "section": "windows", "key": "ScreenSaveTimeOut",
             "value": "60", "kind": "screen-saver-timeout"},
            {"number": 2, "file": "C:\\APP\\TINY.INI", "section": "Paths", "key": "Home",
             "value": "C:\\APP\\", "kind": "file"}])
        packages = listing["packageList"]
        self.assertEqual((packages["entry"], packages["target"], packages["whole"]),
                         (3, "C:\\WINDOWS\\KIVO.CFG", True))
        self.assertEqual(packages["packages"], [{"title": "Sun", "pairs": 1},
                                                {"title": "Sea", "pairs": 2}])
        totals = listing["totals"]
        self.assertEqual((totals["files"], totals["packedFiles"]), (5, 3))
        self.assertEqual(totals["unpackedSize"], sum(len(d) for d in self.unpacked.values()))
        self.assertEqual(totals["scriptSize"], len(self.script))
        self.assertEqual((totals["installedSize"], totals["totalSize"], totals["difference"]),
                         (self.total, self.total, 0))
        self.assertEqual(spool_left(), [], "the image's copy is removed")

    def test_destination_and_include(self):
        # name, options, the targets listed
        cases = [
            ("another destination", ["--dest", "D:\\PROGS\\TINY"],
             ["D:\\PROGS\\TINY\\A.TXT", "D:\\PROGS\\TINY\\DOCS\\P.TXT", "C:\\WINDOWS\\KIVO.CFG",
              "C:\\WINDOWS\\SYSTEM\\B.TXT", "D:\\PROGS\\TINY\\Q.BMP"]),
            ("a file name anywhere", ["--include", "*\\P.TXT"], ["C:\\APP\\DOCS\\P.TXT"]),
            ("small letters, one folder's files", ["--include", "c:\\app\\*.t?t"],
             ["C:\\APP\\A.TXT", "C:\\APP\\DOCS\\P.TXT"]),
            ("two patterns", ["--include", "*.BMP", "--include", "C:\\WINDOWS\\*"],
             ["C:\\WINDOWS\\KIVO.CFG", "C:\\WINDOWS\\SYSTEM\\B.TXT", "C:\\APP\\Q.BMP"]),
            ("? is one character", ["--include", "C:\\APP\\?.BMP"], ["C:\\APP\\Q.BMP"]),
        ]
        for number, (name, options, targets) in enumerate(cases):
            with self.subTest(name):
                listing = self.list_json(*options)
                self.assertEqual([f["target"] for f in listing["files"]], targets)
                out = "out%d" % number
                result = run(self.folder, "extract", *options, "disk1.img", out)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                written = sorted(os.path.relpath(os.path.join(root, f), os.path.join(
                    self.folder.path, out)) for root, _, names in os.walk(
                        os.path.join(self.folder.path, out)) for f in names)
                self.assertEqual(written, sorted(f["extractPath"] for f in listing["files"]))
                for f in listing["files"]:
                    self.assertEqual(self.folder.read(out + "/" + f["extractPath"]),
                                     self.unpacked[f["name"]])
        listing = self.list_json("--dest", "D:\\PROGS\\TINY")
        self.assertEqual(listing["groups"][0]["items"][0]["commandLine"], "D:\\PROGS\\TINY\\A.TXT")
        self.assertEqual(listing["iniEntries"][1]["value"], "D:\\PROGS\\TINY\\")
        partial = self.list_json("--include", "*.BMP")["totals"]
        self.assertEqual((partial["files"], partial["installedSize"], partial["difference"]),
                         (1, None, None), "no total to compare for part of the set")

    def test_text_listing(self):
        result = run(self.folder, "list", "disk1.img")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        lines = [line.split() for line in result.stdout.decode().splitlines()]
        packed = os.path.getsize(self.source("P.TX_"))
        row = next(line for line in lines if line[1:2] == ["P.TX_"])
        self.assertEqual(row[:5], ["1", "P.TX_", "packed", str(packed), "30000"])
        self.assertEqual(row[7:], ["C:\\APP\\DOCS\\P.TXT", "PROG/DOCS/P.TXT"])
        text = result.stdout.decode()
        self.assertIn("  Tiny: C:\\APP\\A.TXT (icon 1 of C:\\WINDOWS\\SYSTEM\\B.TXT)", text)
        self.assertIn("  WIN.INI [windows] ScreenSaveTimeOut=60 (screen saver time-out)", text)
        self.assertIn("File6 is skipped: no File name", text)
        self.assertIn("Package list C:\\WINDOWS\\KIVO.CFG (File3, KIVO.CF_ on diskette 1): "
                      "2 packages, complete", text)
        self.assertIn(f"An installation writes {self.total} bytes with the script's "
                      f"{len(self.script)}; TotalSize {self.total}, the same", text)

    def test_a_whole_set(self):
        for args in (["disk1.img"], ["--diskette", "disk1.img", "--diskette", "DISK2"],
                     ["DISK2/../disk1.img"]):
            with self.subTest(args):
                result = run(self.folder, "test", "-v", *args)
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                out = result.stdout.decode()
                self.assertIn("is whole: 5 files on 2 diskettes (3 packed", out)
                self.assertIn(": Q.BM_: OK (packed, 9000 bytes expanded)\n", out)
                self.assertEqual(result.stderr, b"")
        self.assertEqual(spool_left(), [])
        # A TotalSize that does not add up only warns.
        script = self.script.replace(b"TotalSize=%d" % self.total, b"TotalSize=1000")
        self.build(script=script)
        writes = self.total - len(self.script) + len(script)
        result = run(self.folder, "test", "disk1.img")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn(b"warning: disk1.img: SETUP.INI: TotalSize is 1000, but an installation "
                      b"writes %d bytes" % writes, result.stderr)

    def test_broken_sets(self):
        def cut(name):
            def change(test):
                path = os.path.join(test.folder.path, "DISK2", name.lower())
                os.truncate(path, os.path.getsize(path) // 2)
            return change

        def damage(test):
            with open(os.path.join(test.folder.path, "disk1.img"), "r+b") as f:
                f.write(b"\0" * 512)

        def remove_second(test):
            shutil.rmtree(os.path.join(test.folder.path, "DISK2"))

        # name, change, exit code, what test and extract report, files extract writes
        cases = [
            ("a missing diskette", remove_second, 15,
             "diskette 2: Q.BM_: the diskette is missing: no disk2, disk2.img or disk2.ima "
             "beside disk1.img", 3),
            ("a missing file", lambda t: t.build(leave_out=("P.TX_",)), 16,
             "diskette 1 (disk1.img): P.TX_: is not on the diskette", 4),
            ("a cut packed file", cut("Q.BM_"), 6,
             "diskette 2 (DISK2): Q.BM_: is damaged or cut short", 4),
            ("a damaged image", damage, 14,
             "disk1.img: the image cannot be read (no FAT12 diskette image, or a damaged one)", 0),
            ("a script without [Requirements]",
             lambda t: t.build(script=t.script.replace(b"[Requirements]", b"[Other]")), 13,
             "disk1.img: SETUP.INI: is no usable setup script: it has no [Requirements] section",
             0),
            ("a script with no file",
             lambda t: t.build(script=t.script.replace(b"NumFiles=7", b"NumFiles=0")), 13,
             "disk1.img: SETUP.INI: lists no file (NumFiles of [Requirements] is missing or 0)",
             0),
        ]
        for name, change, code, message, extracted in cases:
            with self.subTest(name):
                self.build()
                change(self)
                before = self.folder.snapshot()
                tested = run(self.folder, "test", "disk1.img")
                self.assertEqual(tested.returncode, code, tested.stderr.decode())
                self.assertIn(message, tested.stderr.decode())
                listed = run(self.folder, "list", "--json", "disk1.img")
                if code in (13, 14):
                    self.assertEqual(listed.returncode, code)
                else:
                    # A file that cannot be had is named, and listed with what is known.
                    self.assertEqual(listed.returncode, code if code != 6 else 0,
                                     listed.stderr.decode())
                    self.assertEqual(len(json.loads(listed.stdout)["files"]), 5)
                self.assertEqual(self.folder.snapshot(), before, "test and list write nothing")
                result = run(self.folder, "extract", "disk1.img", "out")
                self.assertEqual(result.returncode, code, result.stderr.decode())
                self.assertIn(message, result.stderr.decode())
                out = os.path.join(self.folder.path, "out")
                written = [f for _, _, names in os.walk(out) for f in names]
                self.assertEqual(len(written), extracted, "every other file is written")
                self.assertEqual([f for f in written if f.startswith(".")], [])
                shutil.rmtree(out, ignore_errors=True)
                self.assertEqual(spool_left(), [])

    def test_a_set_is_told_from_packed_files(self):
        # A folder, SETUP.INI in any case, and an image are sets; other names are packed files.
        os.rename(os.path.join(self.folder.path, "src", "SETUP.INI"),
                  os.path.join(self.folder.path, "src", "setup.ini"))
        for operand in ("src/setup.ini", "disk1.img", "src"):
            with self.subTest(operand):
                result = run(self.folder, "list", operand)
                self.assertIn(b"Tiny Setup", result.stdout, result.stderr.decode())
        result = run(self.folder, "list", "src/P.TX_.packed")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"30000", result.stdout)
        for args, message in (
                (["list", "disk1.img", "src/P.TX_.packed"], "a set is listed or tested alone"),
                (["list", "--json", "src/P.TX_.packed"], "belong to the listing of a SET"),
                (["list", "--dest", "here", "disk1.img"], "--dest here: is no DOS path"),
                (["list", "--include", "*.EXE", "disk1.img"],
                 "--include *.EXE: matches no file the set installs into C:\\APP\\"),
                (["extract", "--include", "*.EXE", "disk1.img", "out"], "matches no file")):
            with self.subTest(args):
                result = run(self.folder, *args)
                self.assertEqual(result.returncode, 64, result.stderr.decode())
                self.assertIn(message, result.stderr.decode())
        self.assertFalse(os.path.exists(os.path.join(self.folder.path, "out")))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
