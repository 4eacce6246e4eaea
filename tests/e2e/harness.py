#!/usr/bin/env python3
"""What the end-to-end tests share.

Each test file moves its whole process into network and host-name
namespaces of its own before any test runs, so that it can take the real
port 514 on 127.0.0.1, change the network freely and know the machine name.
Needs root. Run a file as

    python3 test_X.py --program build/test/src/syslogtest [unittest options]
    python3 test_X.py --program build/windows/src/syslogtest.exe --wine
    python3 test_X.py --program installed/usr/bin/syslogtest --stripped
    python3 test_X.py --program build/arm64/src/syslogtest --emulator "qemu-aarch64-static -L /usr/aarch64-linux-gnu"
    python3 test_X.py --program ... --other-collector build/test/syslogtest-other-collector 127.4.3.2:1514

With --emulator a program built for another machine runs under that
command (qemu-user); one built for a big-endian machine is checked in the
C locale only, as its C library cannot read the host's little-endian
locale archive. With --wine the Windows program runs under Wine, in the prefix that
WINEPREFIX names, with one Wine server started inside the namespace for the
whole run (sockets are made by the server, so it must live there too).
"""

import argparse
import atexit
import ctypes
import os
import re
import socket
import subprocess
import sys
import time
import unittest

PROGRAM = None
WINE = "--wine" in sys.argv  # known before the test classes are made
STRIPPED = "--stripped" in sys.argv  # a program without symbols, as packaged


def _option(name):
    """An option's value, read before the tests are defined."""
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv[:-1] else ""


EMULATOR = _option("--emulator").split()  # the command that runs a program built for another machine
STAMP = os.path.abspath(_option("--stamp")) if _option("--stamp") else None  # syslogtest-stamp, where given
CHECK = os.path.abspath(_option("--check")) if _option("--check") else None  # syslogtest-check, where given
# A test build of the program for another collector, and that collector's
# (address, port), where given.
_OTHER = sys.argv[sys.argv.index("--other-collector") + 1:][:2] if "--other-collector" in sys.argv else []
OTHER_COLLECTOR_PROGRAM = os.path.abspath(_OTHER[0]) if _OTHER else None
OTHER_COLLECTOR = (_OTHER[1].split(":")[0], int(_OTHER[1].split(":")[1])) if _OTHER else None
HOST_NAME = "e2e-collector-check"
RUN_TIMEOUT = 20  # seconds; a run normally takes milliseconds

CLONE_NEWUTS = 0x04000000
CLONE_NEWNET = 0x40000000

ENGLISH_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

# LC_ALL value: month names, date separator, time separator, as Linux
# gives them in UTF-8.
LOCALES = {
    "C": (ENGLISH_MONTHS, "/", ":"),
    "de_DE.UTF-8": (["Jan", "Feb", "M\u00e4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"],
                    ".", ":"),
    "fi_FI.UTF-8": (["tammi", "helmi", "maalis", "huhti", "touko", "kes\u00e4", "hein\u00e4", "elo", "syys",
                     "loka", "marras", "joulu"], ".", "."),
    "ja_JP.UTF-8": ([f"{m:2d}\u6708" for m in range(1, 13)], "/", ":"),
    "xx_YY.UTF-8": (ENGLISH_MONTHS, "/", ":"),  # unknown: the defaults
}

# The same under Wine: the system's ANSI code page, where the locale has one
# that Wine's own locale data agrees on.
WINE_LOCALES = {
    "C": (ENGLISH_MONTHS, "/", ":"),
    "de_DE.UTF-8": LOCALES["de_DE.UTF-8"],
    # Its date separator is ". ", longer than the one character the
    # setting is asked for in, so "/" holds. Code page 1250 has the
    # accented letters at the bytes 1252 has them.
    "hu_HU.UTF-8": (["jan.", "febr.", "m\u00e1rc.", "\u00e1pr.", "m\u00e1j.", "j\u00fan.", "j\u00fal.", "aug.",
                     "szept.", "okt.", "nov.", "dec."], "/", ":"),
    "xx_YY.UTF-8": (ENGLISH_MONTHS, "/", ":"),
}

REPORT = re.compile(rb"Exception (\w+) in module (\S+) at ([0-9A-F]{8})\.\r\n(.*)\r\n\r\n\Z", re.S)


def enter_private_namespaces():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET | CLONE_NEWUTS) != 0:
        sys.exit(f"cannot make private namespaces (root needed): {os.strerror(ctypes.get_errno())}")
    set_host_name(HOST_NAME)
    set_loopback(up=True)
    if WINE:
        restart_wine_server()
        atexit.register(subprocess.run, ["wineserver", "-k"])


def restart_wine_server():
    """One Wine server, started in this namespace."""
    # A server left from before would make sockets outside the namespace.
    subprocess.run(["wineserver", "-k"], stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p"], check=True)
    # Wine's first run starts its own helper processes, which stay and
    # would hold on to the output pipes of whichever test ran first.
    subprocess.run(["wine", "cmd", "/c", "exit"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=120)


def set_host_name(name):
    global HOST_NAME
    socket.sethostname(name)
    HOST_NAME = name


def expected_machine_name():
    # Windows reports its NetBIOS name: upper case, at most 15 characters.
    return HOST_NAME.upper()[:15] if WINE else HOST_NAME


def locales():
    if WINE:
        return WINE_LOCALES
    if program_elf()["big_endian"]:
        return {name: LOCALES[name] for name in ("C", "xx_YY.UTF-8")}
    return LOCALES


# ELF machine numbers: the cross tools' prefix, the number of write(2) for
# a process of that machine, and Debian's multiarch triplet.
ELF_MACHINES = {62: ("", 1, "x86_64-linux-gnu"), 3: ("i686-linux-gnu-", 4, "i386-linux-gnu"),
                183: ("aarch64-linux-gnu-", 64, "aarch64-linux-gnu"), 40: ("arm-linux-gnueabihf-", 4, "arm-linux-gnueabihf"),
                22: ("s390x-linux-gnu-", 4, "s390x-linux-gnu")}


def libfaketime():
    """Debian's libfaketime for the program's machine, or None where there
    is none that reaches its clock: not installed, or a 32-bit program,
    which reads the clock through the 64-bit time calls that Debian 12's
    libfaketime does not replace, or a statically linked one, which loads
    no library at all."""
    if program_elf()["bits"] == 32 or statically_linked():
        return None
    triplet = ELF_MACHINES[program_elf()["machine"]][2]
    path = f"/usr/lib/{triplet}/faketime/libfaketime.so.1"
    return path if os.path.exists(path) else None


def program_elf():
    """The machine and byte order the Linux program was built for."""
    with open(PROGRAM, "rb") as f:
        header = f.read(20)
    big_endian = header[5] == 2
    machine = int.from_bytes(header[18:20], "big" if big_endian else "little")
    return {"machine": machine, "big_endian": big_endian, "bits": 32 if header[4] == 1 else 64}


def statically_linked():
    """Whether the Linux program has no dynamic loader (no PT_INTERP)."""
    elf = program_elf()
    order = "big" if elf["big_endian"] else "little"
    with open(PROGRAM, "rb") as f:
        data = f.read(4096)
    if elf["bits"] == 64:
        table, size, count = (int.from_bytes(data[32:40], order), int.from_bytes(data[54:56], order),
                              int.from_bytes(data[56:58], order))
    else:
        table, size, count = (int.from_bytes(data[28:32], order), int.from_bytes(data[42:44], order),
                              int.from_bytes(data[44:46], order))
    types = [int.from_bytes(data[table + i * size:table + i * size + 4], order) for i in range(count)]
    return 3 not in types  # PT_INTERP


def write_system_call():
    """The number /proc/PID/syscall shows for a program blocked in write(2):
    its own machine's, or the host's where an emulator makes the call."""
    if EMULATOR:
        return ELF_MACHINES[62][1]
    return ELF_MACHINES[program_elf()["machine"]][1]


def threads_fail_under_emulator():
    """Whether the emulator cannot start a thread in the programs: under
    qemu-user, a dynamically linked armhf program crashes and an arm64 one
    hangs where it starts one; a static one does not."""
    if not any(name in " ".join(EMULATOR) for name in ("qemu-arm", "qemu-aarch64")):
        return False
    with open(CHECK, "rb") as f:
        return b"/ld-linux" in f.read(4096)  # its dynamic loader, named near its start


def sanitized():
    """Whether the program carries AddressSanitizer, which needs /proc."""
    with open(PROGRAM, "rb") as f:
        return b"libasan.so" in f.read()


def encode(text):
    return text.encode("cp1252" if WINE else "utf-8")


def program_name():
    return os.path.basename(PROGRAM)


def set_loopback(up):
    if up:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    else:
        # A downed lo keeps its routes on Linux; without its address it has none.
        subprocess.run(["ip", "link", "set", "lo", "down"], check=True)
        subprocess.run(["ip", "addr", "flush", "dev", "lo"], check=True)


def wine_environment():
    """What Wine needs to find its prefix, as this process has it."""
    return {name: os.environ[name] for name in ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME")
            if name in os.environ}


def program_environment():
    """The C locale and UTC, and what Wine needs to find its prefix."""
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "TZ": "UTC"}
    if WINE:
        environment.update(wine_environment())
    return environment


def run_program(*args, env=None, program=None, **kwargs):
    environment = program_environment()
    environment.update(env or {})
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(program_command(*args, program=program), env=environment, timeout=RUN_TIMEOUT, **kwargs)


def program_command(*args, program=None):
    program = program or PROGRAM
    return ["wine", program, *args] if WINE else [*EMULATOR, program, *args]


def stamp_command(*args, tool=None):
    """The command that runs syslogtest-stamp (this build's, unless another
    is given) with args."""
    tool = tool or STAMP
    return ["wine", tool, *args] if tool.endswith(".exe") else [*EMULATOR, tool, *args]


def check_command(*args):
    """The command that runs syslogtest-check with args."""
    return ["wine", CHECK, *args] if CHECK.endswith(".exe") else [*EMULATOR, CHECK, *args]


def check(*args, **kwargs):
    """Runs syslogtest-check with args; its result, output as bytes with
    the line ends of Linux (see lines_of)."""
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", **wine_environment(),
                   **kwargs.pop("env", {})}
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    if "input" not in kwargs:
        kwargs.setdefault("stdin", subprocess.DEVNULL)
    result = subprocess.run(check_command(*args), env=environment, timeout=kwargs.pop("timeout", RUN_TIMEOUT), **kwargs)
    result.stdout, result.stderr = lines_of(result.stdout), lines_of(result.stderr)
    return result


def lines_of(output):
    """A tool's text output with Linux line ends: under Wine, a Windows
    program's, each of which must be "\\r\\n"."""
    if not WINE or output is None:
        return output
    if re.search(rb"(?<!\r)\n", output):
        raise AssertionError(f"a line end without its carriage return: {output!r}")
    return output.replace(b"\r\n", b"\n")


def stamp(program, destination, output, tool=None, **kwargs):
    """Runs syslogtest-stamp, as stamp_command has it."""
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), **wine_environment()}
    return subprocess.run(stamp_command(program, destination, output, tool=tool), env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT, **kwargs)


class Receiver:
    """A UDP socket, on 127.0.0.1:514 unless told otherwise, that collects
    what arrives."""

    def __init__(self, address="127.0.0.1", port=514):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((address, port))

    def close(self):
        self.sock.close()

    def all(self, quiet=0.3):
        datagrams = []
        self.sock.settimeout(quiet)
        try:
            while True:
                datagrams.append(self.sock.recv(70000))
        except socket.timeout:
            return datagrams


def payload_pattern(severity, months, date_sep, time_sep, machine_name=None):
    """The datagram of a severity, from the machine the tests name unless
    another name is given."""
    name = expected_machine_name() if machine_name is None else machine_name
    month = b"|".join(re.escape(encode(m)) for m in months)
    ds, ts = re.escape(encode(date_sep)), re.escape(encode(time_sep))
    return re.compile(
        b"<%d>(?P<mon>%s) (?P<hd>\\d\\d) (?P<hy>\\d{4}) (?P<hh>\\d\\d)%s(?P<hn>\\d\\d)%s(?P<hs>\\d\\d): "
        b"SYSLOG test message %s at "
        b"(?P<d>\\d\\d)%s(?P<m>\\d\\d)%s(?P<y>\\d\\d) (?P<h>\\d\\d)%s(?P<n>\\d\\d)%s(?P<s>\\d\\d)\\.(?P<z>\\d{3})"
        b" severity=%d, Facility=0\\Z"
        % (severity, month, ts, ts, re.escape(name.encode()), ds, ds, ts, ts, severity))


def raising_function(offset):
    """The function at offset from the program's start, by its symbols."""
    address = int(offset, 16)
    addr2line = "addr2line"
    if not WINE:
        addr2line = ELF_MACHINES[program_elf()["machine"]][0] + "addr2line"
        # A program that is no PIE (a static one, where the C library has
        # no start files for a static PIE) counts from where it is linked.
        headers = subprocess.run([ELF_MACHINES[program_elf()["machine"]][0] + "readelf", "-lhW", PROGRAM],
                                 capture_output=True, text=True, check=True).stdout
        if re.search(r"^\s*Type:\s+EXEC\b", headers, re.M):
            address += min(int(load, 16) for load in re.findall(r"^\s*LOAD\s+0x\w+\s+(0x\w+)", headers, re.M))
    if WINE:
        # Offsets count from the image base, which the PE header gives.
        headers = subprocess.run(["i686-w64-mingw32-objdump", "-p", PROGRAM],
                                 capture_output=True, text=True, check=True).stdout
        address += int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
        addr2line = "i686-w64-mingw32-addr2line"
    symbol = subprocess.run([addr2line, "-f", "-e", PROGRAM, hex(address)],
                            capture_output=True, text=True, check=True).stdout.splitlines()[0]
    name = subprocess.run(["c++filt", symbol], capture_output=True, text=True, check=True).stdout
    return name.split("(")[0]


def wait_for(condition, what, timeout=10.0):
    """Polls condition until it holds; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.02)


def main():
    global PROGRAM
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--stripped", action="store_true")
    parser.add_argument("--emulator", default="")
    parser.add_argument("--stamp")
    parser.add_argument("--check")
    parser.add_argument("--other-collector", nargs=2, metavar=("PROGRAM", "ADDRESS:PORT"))
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    enter_private_namespaces()
    unittest.main(module="__main__", argv=[sys.argv[0], *rest], verbosity=2)
