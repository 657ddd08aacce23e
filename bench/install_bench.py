#!/usr/bin/env python3
"""Installs a generated product of many files from a diskette folder inside the virtual PC
(the setup program, unattended with an answers file) and compares the time with `cp -r` of the
same plain files, and the packed installation with the codec's expand time for the same bytes.

    install_bench.py --setup BIN --tool BIN --library SO --corpus DIR --work DIR
                     [--files 2000] [--bytes 100000000] [--runs 3]

Prints a Markdown table. Times are wall-clock seconds (the work is file input and output), the
median of --runs runs each, with the page cache warm (one run of each before the measured ones).
"""
import argparse
import filecmp
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import time


def product(corpus, files, total):
    """Yields (name, bytes) of the product: slices of the corpus files, different in each file."""
    data = b"".join(p.read_bytes() for p in sorted(pathlib.Path(corpus).iterdir()) if p.is_file())
    size = total // files
    for i in range(files):
        start = (i * 7919 * 131) % (len(data) - size)
        yield f"FILE{i:04d}.DAT", data[start:start + size]


def make_disk(disk, names, library, packed, total):
    lines = ["[Requirements]", "Caption=Benchmark Product", "DefaultPath=C:\\PRODUCT",
             f"TotalSize={total}", "NumGroups=1", f"NumFiles={len(names) + 1}", "NumINI=0", "",
             "[Group1]", "GroupCaption=Benchmark", "GroupFile=BENCH.GRP", "NumIcons=1", "",
             "[Icon1]", "Caption=First file", f"CommandLine=%PROG%{names[0]}", "", "[Files]",
             "File1=MOPAK2.DLL", "Path1=%SYS%MOPAK2.DLL", "Disk1=1"]
    for n, name in enumerate(names, start=2):
        on_disk = name[:-1] + "_" if packed else name
        lines += [f"File{n}={on_disk}", f"Path{n}=%PROG%{name}", f"Disk{n}=1"]
    (disk / "SETUP.INI").write_bytes(("\r\n".join(lines) + "\r\n").encode("ascii"))
    shutil.copyfile(library, disk / "MOPAK2.DLL")


def run_setup(setup, disk, machine, answers):
    """One unattended installation into a fresh drive C:; gives its wall time."""
    shutil.rmtree(machine, ignore_errors=True)
    (machine / "WINDOWS" / "SYSTEM").mkdir(parents=True)
    start = time.monotonic()
    result = subprocess.run([setup, "--diskette", str(disk), "--drive", f"C={machine}",
                             "--front-end", f"answers:{answers}"], cwd=disk,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    elapsed = time.monotonic() - start
    if result.returncode != 0:
        sys.exit(f"install_bench: setup failed ({result.returncode}): {result.stdout}{result.stderr}")
    return elapsed


def run_copy(source, target):
    shutil.rmtree(target, ignore_errors=True)
    start = time.monotonic()
    subprocess.run(["cp", "-r", str(source), str(target)], check=True)
    return time.monotonic() - start


def median_time(runs, measure):
    measure()  # warm-up
    return statistics.median(measure() for _ in range(runs))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--setup", "--tool", "--library", "--corpus", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--bytes", type=int, default=100_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    for option in ("setup", "tool", "library", "corpus"):
        setattr(args, option, os.path.abspath(getattr(args, option)))
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    plain, packed, source = work / "plain" / "DISK1", work / "packed" / "DISK1", work / "source"
    for folder in (plain, packed, source):
        folder.mkdir(parents=True)
    names = []
    total = 0
    for name, data in product(args.corpus, args.files, args.bytes):
        for folder in (source, plain, packed):
            (folder / name).write_bytes(data)
        names.append(name)
        total += len(data)
    # The packed diskette: every file packed by the tool in place (the plain one goes).
    for first in range(0, len(names), 200):
        subprocess.run([args.tool, "pack"] + [str(packed / n) for n in names[first:first + 200]],
                       check=True, capture_output=True)
    library_size = os.path.getsize(args.library)
    make_disk(plain, names, args.library, False, total + library_size)
    make_disk(packed, names, args.library, True, total + library_size)
    answers = work / "answers.txt"
    answers.write_text("key enter\nanswer ok\n")
    machine = work / "C"

    def installed_alike():
        return all(filecmp.cmp(source / n, machine / "PRODUCT" / n, shallow=False) for n in names)

    copy_time = median_time(args.runs, lambda: run_copy(source, work / "copy"))
    plain_time = median_time(args.runs, lambda: run_setup(args.setup, plain, machine, answers))
    if not installed_alike():
        sys.exit("install_bench: the plain installation differs from the product")
    packed_time = median_time(args.runs, lambda: run_setup(args.setup, packed, machine, answers))
    if not installed_alike():
        sys.exit("install_bench: the packed installation differs from the product")
    # The codec alone on the same bytes: all files packed as one, expanded by the tool.
    whole = work / "whole.dat"
    with open(whole, "wb") as out:
        for name in names:
            out.write((source / name).read_bytes())
    subprocess.run([args.tool, "pack", str(whole), "-o", str(work / "whole.pk")], check=True,
                   capture_output=True)

    def expand_whole():
        target = work / "whole.out"
        if target.exists():
            target.unlink()
        start = time.monotonic()
        subprocess.run([args.tool, "expand", "-k", str(work / "whole.pk"), "-o", str(target)],
                       check=True, capture_output=True)
        return time.monotonic() - start

    expand_time = median_time(args.runs, expand_whole)
    mb = total / 1e6
    print(f"| Installation of {args.files} files, {mb:.0f} MB | Time (s) | MB/s | Measure |")
    print("|---|---:|---:|---|")
    print(f"| `cp -r` of the plain files | {copy_time:.2f} | {mb / copy_time:.0f} | |")
    print(f"| setup, plain files | {plain_time:.2f} | {mb / plain_time:.0f} | "
          f"{plain_time / copy_time:.2f} times the copy (goal: at most 1.3) |")
    print(f"| `mopak2 expand` of the same bytes as one file | {expand_time:.2f} | "
          f"{mb / expand_time:.0f} | |")
    print(f"| setup, packed files | {packed_time:.2f} | {mb / packed_time:.0f} | "
          f"{packed_time / expand_time:.2f} times the expand time alone |")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
