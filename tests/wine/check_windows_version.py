#!/usr/bin/env python3
"""A Windows program states the oldest Windows it runs on, and its imports
agree: the PE header's operating-system and subsystem versions are the
minimum, and every function it imports is in the table of Windows
functions with the first version that has it, no later than the minimum.

    python3 check_windows_version.py --objdump OBJDUMP --table TABLE --minimum 6.0 PROGRAM...
"""

import argparse
import re
import subprocess
import sys


def read_table(path):
    """(dll, function) -> version, from lines "DLL FUNCTION VERSION ..."."""
    table = {}
    with open(path) as lines:
        for line in lines:
            line = line.split("#", 1)[0].split()
            if line:
                table[(line[0].lower(), line[1])] = tuple(int(n) for n in line[2].split("."))
    return table


def imports_and_versions(objdump, program):
    headers = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
    versions = {name: int(re.search(rf"^{name}\s+(\d+)", headers, re.M).group(1))
                for name in ("MajorOSystemVersion", "MinorOSystemVersion", "MajorSubsystemVersion",
                             "MinorSubsystemVersion")}
    imports, dll = [], None
    for line in headers.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        entry = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)
        if dll and entry:
            imports.append((dll, entry.group(1)))
        elif not line.strip():
            dll = None
    return imports, versions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--minimum", required=True)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    minimum = tuple(int(n) for n in args.minimum.split("."))
    table = read_table(args.table)
    problems = []
    for program in args.programs:
        found_before = len(problems)
        imports, versions = imports_and_versions(args.objdump, program)
        stated = {"operating system": (versions["MajorOSystemVersion"], versions["MinorOSystemVersion"]),
                  "subsystem": (versions["MajorSubsystemVersion"], versions["MinorSubsystemVersion"])}
        for what, version in stated.items():
            if version != minimum:
                problems.append(f"{program}: the header's {what} version is {version}, not {minimum}")
        if not imports:
            problems.append(f"{program}: no imports found")
        for dll, function in imports:
            first = table.get((dll, function))
            if first is None:
                problems.append(f"{program}: {dll} {function} is not in the table")
            elif first > minimum:
                problems.append(f"{program}: {dll} {function} needs Windows {first}, newer than {minimum}")
        if len(problems) == found_before:
            print(f"{program}: states Windows {args.minimum}; its {len(imports)} imports are all in it")
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
