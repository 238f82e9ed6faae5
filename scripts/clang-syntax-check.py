#!/usr/bin/env python3
"""Compiles every source file of the suite with clang, syntax only, so code that only GCC accepts
cannot land.

Reads the build's compile_commands.json and runs `clang++ -fsyntax-only` on each of our own source
files with the flags the build gives it (files that moc generated are left out), several files at
a time; exits non-zero when any file does not compile, listing those files with clang's first
errors. The build must have run: files include what it generates. The Qt and standard headers
are parsed once per set of flags into a precompiled header in the build folder, which halves the
time; clang's own warnings are not asked for (the build's compiler has the last word on those).

usage: clang-syntax-check.py [--build DIR] [--jobs N] [--clang PATH]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import time

TOP = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
QT_INCLUDE = "/usr/include/x86_64-linux-gnu/qt6/"
STD_HEADERS = ["algorithm", "array", "atomic", "chrono", "cmath", "functional", "map", "memory",
               "optional", "set", "string", "utility", "vector"]


def find_clang(given):
    for name in [given, "clang++", "clang++-14"]:
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def flags_of(entry, path):
    """The entry's compiler flags without the compiler, the output and the source file."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a == "-c" or os.path.realpath(os.path.join(entry["directory"], a)) == path:
            pass
        else:
            out.append(a)
    return out


class Prefix:
    """One precompiled header for every file compiled with the same flags."""

    def __init__(self, flags, folder, tests):
        self.flags = flags
        key = hashlib.sha1(("\n".join(flags) + str(tests)).encode()).hexdigest()[:16]
        self.header = os.path.join(folder, key + ".h")
        self.pch = self.header + ".pch"
        modules = [f[len(QT_INCLUDE):] for f in flags if f.startswith(QT_INCLUDE + "Qt")]
        lines = [f"#include <{m}/{m}>" for m in modules if "/" not in m]
        lines += [f"#include <{h}>" for h in STD_HEADERS]
        if tests:
            lines += ["#include <gtest/gtest.h>", "#include <gmock/gmock.h>"]
        self.text = "\n".join(lines) + "\n"
        self.usable = False

    def build(self, clang, directory):
        old = None
        if os.path.exists(self.header):
            with open(self.header, encoding="utf-8") as f:
                old = f.read()
        if old != self.text or not os.path.exists(self.pch):
            with open(self.header, "w", encoding="utf-8") as f:
                f.write(self.text)
            proc = subprocess.run([clang] + self.flags + ["-w", "-x", "c++-header", self.header, "-o",
                                                         self.pch], cwd=directory,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if proc.returncode != 0:
                # Without it each file parses the headers itself: slower, same verdict.
                return
        self.usable = True


def check(entry, clang, prefix):
    args = [clang, "-fsyntax-only", "-w"] + entry["flags"]

    def run(extra):
        return subprocess.run(args + extra + [entry["path"]], cwd=entry["directory"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    proc = run(["-include-pch", prefix.pch] if prefix.usable else [])
    if proc.returncode != 0 and prefix.usable:
        # The verdict is the file's own: the headers the prefix adds may be what clang tripped on.
        proc = run([])
    return entry["path"], proc.returncode, proc.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--clang", default=None)
    parser.add_argument("--all", action="store_true", help="the tests and benchmarks too")
    options = parser.parse_args()

    clang = find_clang(options.clang)
    if not clang:
        print("clang++ is not installed (Debian package clang)", file=sys.stderr)
        return 2
    database = os.path.join(options.build, "compile_commands.json")
    if not os.path.exists(database):
        print(f"{database} is missing: configure and build first", file=sys.stderr)
        return 2
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    build = os.path.realpath(options.build) + os.sep
    folder = os.path.join(build, "clang-syntax-check")
    os.makedirs(folder, exist_ok=True)

    seen = set()
    files = []
    prefixes = {}
    for e in entries:
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        # Only our own sources: the build folder holds what moc generated.
        if not path.startswith(TOP + os.sep) or path.startswith(build) or path in seen:
            continue
        seen.add(path)
        flags = flags_of(e, path)
        tests = os.path.relpath(path, TOP).split(os.sep)[0] in ("tests", "bench")
        if tests and not options.all:
            continue
        # Include folders of generated files do not change what the prefix header means.
        key = (tuple(f for f in flags if "_autogen" not in f), tests)
        if key not in prefixes:
            prefixes[key] = (Prefix(list(key[0]), folder, tests), e["directory"])
        files.append({"path": path, "directory": e["directory"], "flags": flags, "prefix": key})

    started = time.monotonic()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        list(pool.map(lambda p: p[0].build(clang, p[1]), prefixes.values()))
        for path, code, output in pool.map(lambda e: check(e, clang, prefixes[e["prefix"]][0]), files):
            if code != 0:
                failed.append((path, output))
    wall = time.monotonic() - started
    for path, output in failed:
        lines = [l for l in output.splitlines() if l.strip()]
        print(f"clang cannot compile {os.path.relpath(path, TOP)}:")
        for line in [l for l in lines if ": error:" in l][:10] or lines[:10]:
            print("  " + line)
    print(f"clang syntax check: {len(files)} files, {len(failed)} failed, {wall:.0f} s on {options.jobs} jobs")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
