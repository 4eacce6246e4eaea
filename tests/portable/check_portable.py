#!/usr/bin/env python3
"""Checks that each portable Linux program needs nothing of the machine it
runs on, and carries the protections a static program can carry.

    python3 check_portable.py --readelf READELF --nm NM --static-pie yes|no
                              --objects LIB... -- PROGRAM...

For each program: no PT_INTERP segment and no DT_NEEDED entry; a position-
independent executable (so loaded at a random address) where the toolchain
can link a static PIE, and a plain one where it cannot; read-only
relocations after start (PT_GNU_RELRO), bound at once where there is a
dynamic section at all; a stack that cannot be executed. And for the code
of ours it is linked from: every object built with the stack protector
(a reference to __stack_chk_fail in each library), and FORTIFY in force (a
reference to a checked __*_chk function).
"""

import argparse
import re
import subprocess
import sys


def output(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def problems_of_program(args, program):
    problems = []
    segments = output([args.readelf, "-lW", program])
    dynamic = output([args.readelf, "-dW", program])
    header = output([args.readelf, "-hW", program])
    if re.search(r"^\s*INTERP\b", segments, re.M):
        problems.append("has a PT_INTERP segment: it needs a dynamic loader")
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*?)\]", dynamic)
    if needed:
        problems.append(f"needs shared libraries {needed}")
    pie = "DYN (Position-Independent Executable" in header
    if args.static_pie == "yes" and not (pie and re.search(r"FLAGS_1\).*\bPIE\b", dynamic)):
        problems.append("is not a static PIE")
    if args.static_pie == "no" and "EXEC (Executable file)" not in header:
        problems.append("is not a plain static executable")
    if not re.search(r"^\s*GNU_RELRO\b", segments, re.M):
        problems.append("has no PT_GNU_RELRO segment")
    if "There is no dynamic section" not in dynamic and not re.search(r"\bBIND_NOW\b|FLAGS_1\).*\bNOW\b", dynamic):
        problems.append("is not bound at once (no BIND_NOW)")
    stack = re.search(r"^\s*GNU_STACK\b.*\s(R?W?E?)\s+0x\w+$", segments, re.M)
    if not stack or "E" in stack.group(1):
        problems.append("has no PT_GNU_STACK segment, or an executable stack")
    return problems


def problems_of_objects(args):
    problems = []
    for library in args.objects:
        undefined = output([args.nm, "-u", library])
        if "__stack_chk_fail" not in undefined:
            problems.append(f"{library}: nothing built with the stack protector")
        if not re.search(r"\b__\w+_chk\b", undefined) and library.endswith("libruntime.a"):
            problems.append(f"{library}: no checked (FORTIFY) function called")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--readelf", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--static-pie", choices=("yes", "no"), required=True)
    parser.add_argument("--objects", nargs="+", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    problems = problems_of_objects(args)
    for program in args.programs:
        problems += [f"{program}: {problem}" for problem in problems_of_program(args, program)]
        print(f"{program}: checked")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
