#!/usr/bin/env python3
"""The mopak2 command as a user runs it: options, exit codes and messages, what a failed run
leaves (nothing new, nothing changed), pipes in both directions, the progress bar on a terminal.

usage: mopak2_cli_test.py PATH-OF-mopak2 [unittest options]
"""
import atexit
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


def run(folder, *args, stdin=None, input_bytes=None):
    return subprocess.run([TOOL, *args], cwd=folder.path, stdin=stdin, input=input_bytes,
                          capture_output=True, env=ENV)


def spool_left():
    """What the tool left in its temporary folder."""
    return os.listdir(SPOOL)


class FailedRunsLeaveEverythingAsItWas(unittest.TestCase):
    """Each failure: its exit code and message, no new file, every existing file unchanged."""

    # name, files present before (name -> bytes, a trailing / makes a folder), arguments,
    # exit code, a text the message holds.
    CASES = [
        ("missing source does not empty the target", {"keep.dat": b"precious"},
         ["pack", "no-such-file", "-o", "keep.dat"], 3, "no-such-file: cannot be opened"),
        ("a file that is not packed leaves no output", {"garbage.txt": b"x" * 30000},
         ["expand", "garbage.txt", "-o", "garbage.out"], 6, "garbage.txt: is damaged"),
        ("a directory is refused", {"dir/": None}, ["pack", "dir"], 12, "dir: is a directory"),
        ("an existing target needs -f", {"data.txt": b"new text", "data.tx_": b"old packed"},
         ["pack", "data.txt"], 10, "data.tx_: already exists (give -f to replace it)"),
        ("an existing expand target needs -f", {"a.tx_": None, "a.txt": b"mine"},
         ["expand", "a.tx_", "-o", "a.txt"], 10, "a.txt: already exists"),
        ("a source differing in case is another file", {"data.txt": b"text"},
         ["pack", "Data.txt"], 3, "data.txt differs only in case"),
        ("an empty file is never packed", {"empty.txt": b""}, ["pack", "empty.txt"], 8,
         "empty.txt: is empty"),
        ("the target is the source itself", {"x.tx_": b"some bytes"}, ["pack", "-f", "x.tx_"], 4,
         "x.tx_: cannot be created (it is the source file itself)"),
        ("a target folder that does not exist", {"a.txt": b"text"},
         ["pack", "a.txt", "-o", "nowhere/a.tx_"], 4, "nowhere/a.tx_: cannot be created"),
        ("a damaged packed file fails its test", {"cut.tx_": "cut"}, ["test", "cut.tx_"], 6,
         "cut.tx_: is damaged or cut short"),
        ("a listing of a file shorter than a header", {"tiny": b"ab"}, ["-l", "tiny"], 6,
         "tiny: is no packed file"),
        ("an unknown command", {}, ["unpack", "a"], 64, ""),
        ("-o with several files", {"a": b"1", "b": b"2"}, ["pack", "a", "b", "-o", "c"], 64,
         "-o names the result of one file"),
        ("-c with -o", {"a": b"1"}, ["pack", "-c", "-o", "c", "a"], 64, "exclude each other"),
        ("expand cannot guess the original name", {"a.tx_": None}, ["expand", "a.tx_"], 64,
         "does not keep its original name"),
        ("a name with a backslash", {"a\\b": b"1"}, ["pack", "a\\b"], 64, "backslash"),
    ]

    def make(self, folder, files):
        for name, data in files.items():
            if name.endswith("/"):
                os.makedirs(os.path.join(folder.path, name), exist_ok=True)
            elif data is None:  # a real packed file of some text
                folder.write("src.tmp", b"packed content\r\n" * 50)
                subprocess.run([TOOL, "pack", "src.tmp", "-o", name], cwd=folder.path, check=True)
            elif data == "cut":
                folder.write("src.tmp", sample_text(20000))
                subprocess.run([TOOL, "pack", "src.tmp", "-o", name], cwd=folder.path, check=True)
                whole = folder.read(name)
                folder.write(name, whole[: len(whole) // 2])
            else:
                folder.write(name, data)

    def test_failure_table(self):
        for name, files, args, code, message in self.CASES:
            with self.subTest(name):
                folder = Folder()
                self.make(folder, files)
                before = folder.snapshot()
                result = run(folder, *args)
                self.assertEqual(result.returncode, code, result.stderr.decode())
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(folder.snapshot(), before, "a file was changed or left behind")
                self.assertEqual(spool_left(), [], "a temporary file was left behind")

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
        for line in (b"10  the target exists", b"11  the source holds 2 GiB", b"64  command-line"):
            self.assertIn(line, result.stdout)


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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
