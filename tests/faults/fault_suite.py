#!/usr/bin/env python3
"""Runs the program under every fault a user can meet, and checks that each
run keeps its promise: exit status 0 with all eight datagrams, byte for
byte and in order, or exit status 1 with a report of the exact shape; the
datagrams sent before a failure stay sent and none follow it; never a
signal, never a hang.

    python3 fault_suite.py --program PATH --failing-malloc PATH [--failing-malloc-program PATH]
                           [--collector ADDRESS:PORT] [--stamp PATH]

The faults, each alone in a run:
  - every system call the program makes failing at each of its occurrences
    with each error number it can plausibly return (strace --inject);
  - the Nth allocation failing, and the Nth and every later one, for every
    N up to past the run's total (a preload library of the suite's own),
    and libfiu's own failure points (fiu-run). A statically linked program
    loads no preloaded library, so neither reaches it: there the same
    runs fail the allocations of a test build of it whose allocator is
    wrapped (--failing-malloc-program), and fiu-run does not apply;
  - data limits from the smallest at which the program exists upward, too
    few descriptors, and closed, full or broken standard streams;
  - with --stamp, for a copy stamped with a host name, in a world of names
    of the suite's own (../e2e/name_world.py): a name that does not exist,
    a DNS server that never answers and a name without an IPv4 address,
    each with its exact report; and each call the lookups make (on the
    resolver's files and its own sockets) failing at each occurrence.

Runs in network and host-name namespaces of its own (as root), with a
receiver where the program sends: 127.0.0.1:514, or the loopback address
and port that --collector gives for a stamped program. Prints one line with the runs tried and the
runs that held, and fails on any violation.
"""

import argparse
import collections
import contextlib
import errno
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as h  # noqa: E402  (the namespaces and the report's shape)
import name_world as n  # noqa: E402  (a real DNS server and the resolver's files)

TIMEOUT = 15  # seconds; a run takes milliseconds, under strace a little more
KINDS = {
    b"EIdSocketError": rb"Socket Error # -?\d+\r\n[^\r\n]*",
    b"EIdInvalidSocket": rb"Cannot allocate socket\.",
    b"EIdPackageSizeTooBig": rb"Package Size Too Big\.",
    b"EIdNotAllBytesSent": rb"Not all bytes sent\.",
    b"EOutOfMemory": rb"Out of memory\.",
    b"EInOutError": rb"(I/O error \d+|File not found|Invalid filename|Too many open files|File access denied"
                    rb"|Read beyond end of file|Disk full|Invalid numeric input)\.",
    b"EConvertError": rb"(Invalid argument to date encode|Invalid date-time value)\.",
    b"EIdStackInitializationFailed": rb"Winsock Initialization Error\.",
    b"EIdWS2StubError": rb"Error on loading Winsock2 library \(WS2_32\.DLL\)(: [^\r\n]*)?\.",
}

# The run's environment: a locale and a time zone that are read from files,
# so that their reads can fail too. Where they cannot be read the C library
# gives the C locale and UTC, so both readings are accepted.
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "de_DE.UTF-8", "TZ": "Europe/Helsinki"}
SETTINGS = [h.LOCALES["de_DE.UTF-8"], h.LOCALES["C"]]

E = errno
PLAUSIBLE_ERRORS = {
    "socket": [E.EMFILE, E.ENFILE, E.ENOBUFS, E.ENOMEM, E.EACCES, E.EAFNOSUPPORT, E.EPROTONOSUPPORT],
    "setsockopt": [E.ENOMEM, E.ENOBUFS, E.EINVAL, E.ENOPROTOOPT, E.EBADF],
    "sendto": [E.ENETUNREACH, E.EHOSTUNREACH, E.ENETDOWN, E.ENOBUFS, E.ENOMEM, E.EAGAIN, E.EMSGSIZE,
               E.EPERM, E.EACCES, E.EINTR, E.ECONNREFUSED, E.EINVAL],
    "shutdown": [E.ENOTCONN, E.EBADF, E.EINVAL],
    "close": [E.EIO, E.EINTR, E.EBADF],
    "write": [E.EIO, E.ENOSPC, E.EPIPE, E.EAGAIN, E.EINTR, E.EBADF, E.EDQUOT, E.EFBIG],
    "ioctl": [E.ENOTTY, E.EIO, E.EBADF, E.EINVAL],
    "fcntl": [E.EBADF, E.EINVAL, E.EINTR],
    "uname": [E.EFAULT, E.EPERM],
    "rt_sigaction": [E.EINVAL, E.EFAULT],
    "rt_sigprocmask": [E.EINVAL, E.EFAULT],
    "openat": [E.ENOENT, E.EACCES, E.EMFILE, E.ENFILE, E.ENOMEM, E.EIO, E.ELOOP],
    "open": [E.ENOENT, E.EACCES, E.EMFILE, E.ENFILE, E.ENOMEM, E.EIO],
    "read": [E.EIO, E.EINTR],
    "pread64": [E.EIO, E.EINTR],
    "newfstatat": [E.EIO, E.ENOMEM, E.EACCES, E.EOVERFLOW],
    "fstat": [E.EIO, E.ENOMEM, E.EOVERFLOW],
    "mmap": [E.ENOMEM, E.EAGAIN, E.EACCES],
    "munmap": [E.EINVAL, E.ENOMEM],
    "brk": [E.ENOMEM],
    "mprotect": [E.ENOMEM, E.EACCES],
    "readlink": [E.ENOENT, E.EACCES, E.ENAMETOOLONG, E.EIO],
    "lseek": [E.EINVAL, E.EIO],
    "getrandom": [E.ENOSYS, E.EAGAIN, E.EINTR],
}
DEFAULT_ERRORS = [E.EIO, E.ENOMEM, E.EINVAL]
# The message of a refused socket call, by its error number, exactly.
SOCKET_ERRORS = {
    E.ENETUNREACH: b"Socket Error # 10051\r\nNetwork is unreachable.",
    E.EHOSTUNREACH: b"Socket Error # 10065\r\nNo route to host.",
    E.ENETDOWN: b"Socket Error # 10050\r\nNetwork is down.",
    E.ENOBUFS: b"Socket Error # 10055\r\nNo buffer space available.",
    E.ENOMEM: b"Socket Error # 10055\r\nNo buffer space available.",
    E.EAGAIN: b"Socket Error # 10035\r\nOperation would block. .",
    E.EPERM: b"Socket Error # 10013\r\nAccess denied.",
    E.EACCES: b"Socket Error # 10013\r\nAccess denied.",
    E.ECONNREFUSED: b"Socket Error # 10061\r\nConnection refused.",
    E.EINVAL: b"Socket Error # 10022\r\nInvalid argument.",
    E.ENOPROTOOPT: b"Socket Error # 10042\r\nBad protocol option.",
    E.EBADF: b"Socket Error # 10009\r\nBad file number.",
}


# A lookup that fails: its own code as Windows numbers it (11001 with the
# one text the table holds), or the code of a socket call of the resolver's
# that failed, with its text.
LOOKUP_REPORTS = [(b"EIdSocketError", b"Socket Error # 11001\r\nHost not found.")] + [
    (b"EIdSocketError", b"Socket Error # %d\r\n." % code) for code in (11002, 11003, 11004)] + [
    (b"EIdSocketError", message) for message in SOCKET_ERRORS.values()] + [
    (b"EIdSocketError", b"Socket Error # 10024\r\nToo many open files.")]
# The calls a lookup makes, and what each may fail with.
LOOKUP_ERRORS = {
    "openat": [E.ENOENT, E.EACCES, E.EMFILE, E.EIO], "read": [E.EIO, E.EINTR],
    "socket": [E.EMFILE, E.ENFILE, E.ENOBUFS, E.EACCES, E.EAFNOSUPPORT],
    "connect": [E.ENETUNREACH, E.EACCES, E.EPERM, E.EAGAIN],
    "sendto": [E.ENETUNREACH, E.EPERM, E.ENOBUFS, E.EINTR], "sendmmsg": [E.ENETUNREACH, E.EPERM, E.ENOBUFS, E.EINTR],
    "poll": [E.EINTR, E.ENOMEM], "recvfrom": [E.ECONNREFUSED, E.EINTR, E.ENOMEM],
    "ioctl": [E.EINVAL, E.EBADF], "close": [E.EIO, E.EINTR], "fstat": [E.EIO], "newfstatat": [E.EIO, E.EACCES],
}
RESOLVER_FILES = re.compile(r'"/etc/(hosts|resolv\.conf|nsswitch\.conf|host\.conf|gai\.conf)"')
NAMED_PORT = 40961
STAMP = None  # syslogtest-stamp, where given


def expected_outcome(call, error):
    """What the program must do when call fails with error once it runs:
    ("failure", the report) for a call whose failure ends the run in that
    pass, ("success", None) for one that is tried again or whose result is
    not looked at, and (None, None) where either is honest."""
    if call == "socket":
        return "failure", (b"EIdInvalidSocket", b"Cannot allocate socket.")
    if call == "setsockopt":
        return "failure", (b"EIdSocketError", SOCKET_ERRORS[error])
    if call == "sendto":
        if error == E.EINTR:
            return "success", None
        if error == E.EMSGSIZE:
            return "failure", (b"EIdPackageSizeTooBig", b"Package Size Too Big.")
        return "failure", (b"EIdSocketError", SOCKET_ERRORS[error])
    # Releasing a socket raises nothing, and "Done" held for a pipe is
    # written as the program ends, where a failure is not reported.
    if call in ("shutdown", "close", "write"):
        return "success", None
    return None, None
# Not failed with an error number: the kernel never fails brk that way (it
# hands back the old break, which data limits bring about for real), and a
# futex wake of a single-threaded process cannot fail at all; the C library
# takes either as memory corruption. execve and exit have nothing after them.
NOT_INJECTED = {"execve", "exit_group", "exit", "brk", "futex"}
# The program's own first call: everything before it is the dynamic loader's
# and the C library's start.
PROGRAM_STARTS = re.compile(r"rt_sigaction\(SIGPIPE")


class Outcome:
    def __init__(self, status, stdout, stderr, datagrams, timed_out=False):
        self.status, self.stdout, self.stderr = status, stdout, stderr
        self.datagrams, self.timed_out = datagrams, timed_out


class Receiver:
    """The collector; what a run sent is there once the run has ended."""

    def __init__(self, address, port):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
        self.sock.bind((address, port))

    def drain(self):
        datagrams = []
        while True:
            try:
                datagrams.append(self.sock.recv(70000, socket.MSG_DONTWAIT))
            except BlockingIOError:
                return datagrams

    def close(self):
        self.sock.close()


class Suite:
    def __init__(self, program, failing_malloc, collector, failing_malloc_program=None):
        self.program = program
        self.failing_malloc = failing_malloc
        self.failing_malloc_program = failing_malloc_program
        self.static = not h.WINE and h.statically_linked()
        self.receiver = Receiver(*collector)
        self.tried = 0
        self.held = 0
        self.refused_by_loader = 0
        self.loader_refusals = []
        self.violations = []
        self.all_closed = True  # whether to try all three standard streams closed at once

    # -- running -------------------------------------------------------

    def run(self, command=None, env=None, preexec=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE):
        self.receiver.drain()
        environment = dict(ENVIRONMENT, **(env or {}))
        try:
            result = subprocess.run(command or [self.program], env=environment, preexec_fn=preexec,
                                    stdin=stdin, stdout=stdout, stderr=stderr, timeout=TIMEOUT)
            return Outcome(result.returncode, result.stdout or b"", result.stderr or b"", self.receiver.drain())
        except subprocess.TimeoutExpired as expired:
            return Outcome(None, expired.stdout or b"", expired.stderr or b"", self.receiver.drain(), True)

    def judge(self, name, outcome, sent=None, stdout_lost=False, stderr_lost=False, before_program=False,
              report=None, expect=None, again=None):
        """Counts the run, and records what it broke, if anything. again
        runs it once more under strace, for ended_in_start_up."""
        gave_up = outcome.status == 127 or (before_program and outcome.status is not None and outcome.status < 0)
        gave_up = gave_up or (again is not None and self.ended_in_start_up(outcome, again))
        if gave_up and not outcome.datagrams and not outcome.stdout:
            # The dynamic loader gave up before the program existed.
            self.set_apart(name)
            return
        self.tried += 1
        problem = self.problem(outcome, sent, stdout_lost, stderr_lost, report, expect)
        if problem is None:
            self.held += 1
        else:
            self.violations.append(f"{name}: {problem}")

    def set_apart(self, name):
        """Counts a run that ended before the program existed, apart."""
        self.refused_by_loader += 1
        self.loader_refusals.append(name)

    def run_parts(self, parts, figure, apart):
        """Runs each part; prints the runs of each, those set apart, every
        violation and the figure; exits with 1 on any violation."""
        started = time.monotonic()
        for part in parts:
            before = self.tried
            part()
            print(f"{part.__name__}: {self.tried - before} runs", flush=True)
        print(f"{apart}: " + (", ".join(self.loader_refusals) or "none"))
        for violation in self.violations:
            print(f"VIOLATION {violation}")
        print(f"{figure}: {self.tried} runs tried, {self.held} held, {len(self.violations)} broke "
              f"({self.refused_by_loader} {apart}, not counted; {time.monotonic() - started:.0f} s)")
        sys.exit(1 if self.violations or self.tried == 0 else 0)

    def ended_in_start_up(self, outcome, again):
        """Whether a statically linked program that died by a signal, with
        nothing sent or written, died in the C library's start-up, which
        does there what the dynamic loader does for a dynamic one: run
        again under strace, it never reached the program's first call."""
        if not self.static or outcome.status is None or outcome.status >= 0 or outcome.datagrams or outcome.stdout:
            return False
        with tempfile.NamedTemporaryFile() as trace:
            again(["strace", "-qq", "-o", trace.name])
            return not any(PROGRAM_STARTS.match(line) for line in open(trace.name))

    def problem(self, outcome, sent, stdout_lost, stderr_lost, expected_report, expect):
        if outcome.timed_out:
            return "did not end"
        if outcome.status < 0:
            return f"killed by signal {-outcome.status}"
        if expect == "success" and outcome.status != 0:
            return f"exit {outcome.status} where the run had to go on: {outcome.stderr!r}"
        if expect == "failure" and outcome.status != 1:
            return f"exit {outcome.status} after {len(outcome.datagrams)} datagrams where the run had to fail"
        wrong = [i for i, d in enumerate(outcome.datagrams) if not valid_datagram(i, d)]
        if wrong:
            return f"datagram {wrong[0]} is not the one due: {outcome.datagrams[wrong[0]]!r}"
        if outcome.status == 0:
            if len(outcome.datagrams) != 8:
                return f"exit 0 after {len(outcome.datagrams)} datagrams"
            if outcome.stdout not in (b"Done\r\n", b""):
                return f"standard output {outcome.stdout!r}"
            if outcome.stderr:
                return f"exit 0 with standard error {outcome.stderr!r}"
            if outcome.stdout == b"" and not stdout_lost:
                return "Done was not written"
            return None
        if outcome.status == 1:
            if outcome.stdout:
                return f"exit 1 with standard output {outcome.stdout!r}"
            if sent is not None and len(outcome.datagrams) != sent:
                return f"{len(outcome.datagrams)} datagrams sent where {sent} were due before the failure"
            if stderr_lost and outcome.stderr == b"":
                return None
            report = h.REPORT.match(outcome.stderr)
            if report is None:
                return f"exit 1 with standard error {outcome.stderr!r}"
            kind, module, message = report.group(1), report.group(2), report.group(4)
            if module != os.path.basename(self.program).encode():
                return f"the report names module {module!r}"
            if kind not in KINDS or not re.fullmatch(KINDS[kind], message):
                return f"the report {outcome.stderr!r}"
            # One report, or a list of those that may be due.
            allowed = expected_report if isinstance(expected_report, list) else [expected_report]
            if expected_report is not None and (kind, message) not in allowed:
                return f"the report {outcome.stderr!r} where {expected_report!r} was due"
            return None
        return f"exit status {outcome.status}"

    # -- the faults ----------------------------------------------------

    def system_calls(self):
        """Each call of the program's, at each occurrence, with each error."""
        with tempfile.NamedTemporaryFile() as trace:
            outcome = self.run(["strace", "-qq", "-o", trace.name, self.program])
            self.judge("under strace, no fault", outcome)
            counts = collections.Counter()
            before_program = None
            for line in open(trace.name):
                if before_program is None and PROGRAM_STARTS.match(line):
                    before_program = collections.Counter(counts)
                call = re.match(r"(\w+)\(", line)
                if call and call.group(1) not in NOT_INJECTED:
                    counts[call.group(1)] += 1
        for call, count in sorted(counts.items()):
            for occurrence in range(1, count + 1):
                for error in PLAUSIBLE_ERRORS.get(call, DEFAULT_ERRORS):
                    name = f"{call} #{occurrence} fails with {errno.errorcode[error]}"
                    outcome = self.run(["strace", "-qq", "-o", "/dev/null", "-e", f"trace={call}",
                                        "-e", f"inject={call}:error={errno.errorcode[error]}:when={occurrence}",
                                        self.program])
                    # The loader's and the C library's own calls before the
                    # program starts may end either way.
                    started = occurrence > before_program[call]
                    expect, report = expected_outcome(call, error) if started else (None, None)
                    # A refused socket call ends the run in its own pass.
                    sent = occurrence - 1 if expect == "failure" else None
                    self.judge(name, outcome, sent=sent, stdout_lost=call == "write", before_program=not started,
                               report=report, expect=expect)

    def allocations(self):
        """The Nth allocation failing, alone and with all later ones."""
        if self.failing_malloc_program:
            shipped, self.program = self.program, self.failing_malloc_program
            preload = {}
        else:
            shipped, preload = self.program, {"LD_PRELOAD": self.failing_malloc}
        try:
            with tempfile.NamedTemporaryFile() as count_file:
                self.judge("counting allocations", self.run(env=dict(preload, FAILING_MALLOC_COUNT=count_file.name)))
                total = int(open(count_file.name).read())
            for n in range(1, total + 4):
                for only in ("1", "0"):
                    what = "alone" if only == "1" else "and every later one"
                    env = dict(preload, FAILING_MALLOC_AT=str(n), FAILING_MALLOC_ONLY=only)
                    self.judge(f"allocation #{n} fails, {what}", self.run(env=env),
                               again=lambda strace, env=env: self.run([*strace, self.program], env=env))
        finally:
            self.program = shipped
        if self.failing_malloc_program:
            print("fiu-run: does not apply to a statically linked program")
            return
        # libfiu's own failure points, where they say what is wanted.
        for command, lost, expect, sent in [("enable name=libc/mm/malloc", False, None, None),
                                            ("enable name=posix/io/net/socket", False, "failure", 0),
                                            ("enable name=posix/io/net/sendto", False, "failure", 0),
                                            ("enable name=posix/io/net/shutdown", False, "success", None),
                                            ("enable name=posix/io/oc/close", False, "success", None),
                                            ("enable name=posix/io/rw/write", True, "success", None),
                                            ("enable name=posix/io/rw/write/reduce", False, "success", None)]:
            outcome = self.run(["fiu-run", "-x", "-f", "", "-c", command, self.program])
            self.judge(f"fiu-run: {command}", outcome, stdout_lost=lost, stderr_lost=lost, expect=expect,
                       sent=sent)

    def limits(self):
        """Data limits upward from where the program exists, and descriptors."""
        for kib in list(range(64, 1024, 8)) + [1536, 2048, 4096]:
            def limit_data(kib=kib):
                resource.setrlimit(resource.RLIMIT_DATA, (kib * 1024, kib * 1024))
            # Again under strace, with the limit set by prlimit as it starts
            # the program, so that strace itself runs without it.
            self.judge(f"data limited to {kib} KiB", self.run(preexec=limit_data),
                       again=lambda strace, kib=kib: self.run([*strace, "prlimit", f"--data={kib * 1024}", self.program]))
        # A file that may not grow: the write fails with EFBIG, as a full
        # disk's would, rather than the process ending by SIGXFSZ.
        for failing in (False, True):
            for stream in ("stdout", "stderr", "both"):
                name = f"file size limited to 0, {stream} to a file{', network down' if failing else ''}"
                self.judge(name, self.run_with_files(stream, failing, resource.RLIMIT_FSIZE, 0),
                           sent=0 if failing else None, expect="failure" if failing else "success",
                           stdout_lost=stream != "stderr", stderr_lost=stream != "stdout")
        for descriptors in range(0, 6):
            def limit_descriptors(n=descriptors):
                resource.setrlimit(resource.RLIMIT_NOFILE, (n, n))
            self.judge(f"descriptors limited to {descriptors}", self.run(preexec=limit_descriptors),
                       sent=0 if descriptors <= 3 else None)

    def run_with_files(self, stream, failing, limit, value):
        """A run with stdout, stderr or both going to files, under a limit."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            files = {}
            if stream in ("stdout", "both"):
                files["stdout"] = out
            if stream in ("stderr", "both"):
                files["stderr"] = err
            if failing:
                h.set_loopback(up=False)
            try:
                outcome = self.run(preexec=lambda: resource.setrlimit(limit, (value, value)), **files)
            finally:
                h.set_loopback(up=True)
            for name, file in files.items():
                file.seek(0)
                setattr(outcome, name, file.read())
            return outcome

    @contextlib.contextmanager
    def named(self):
        """A world of names of the suite's own, with the receiver where a
        copy stamped with one of its names sends; yields the function that
        makes the program such a copy, kept under the program's own name,
        which its report must give."""
        world = n.NameWorld()
        shipped, receiver = self.program, self.receiver
        folder = tempfile.mkdtemp(prefix="syslogtest-named-")
        self.receiver = Receiver(n.ADDRESSES[n.ONE][0], NAMED_PORT)

        def stamp_to(name, server=n.DNSMASQ):
            world.use_server(server)
            self.program = os.path.join(folder, os.path.basename(shipped))
            if os.path.exists(self.program):
                os.unlink(self.program)
            subprocess.run(h.stamp_command(shipped, f"{name}:{NAMED_PORT}", self.program, tool=STAMP), check=True,
                           env=dict(os.environ, **h.wine_environment()), stdout=subprocess.DEVNULL)
        try:
            yield stamp_to
        finally:
            self.receiver.close()
            self.program, self.receiver = shipped, receiver
            world.close()
            shutil.rmtree(folder)

    def lookup_failures(self):
        """Each failure a DNS server gives a copy stamped with a host name,
        with its exact report, before anything is sent."""
        with self.named() as stamp_to:
            for name, server, report in [(n.UNKNOWN, n.DNSMASQ, LOOKUP_REPORTS[0]),
                                         (n.ONE, n.SILENT, LOOKUP_REPORTS[1]),
                                         (n.IPV6_ONLY, n.DNSMASQ, LOOKUP_REPORTS[3])]:
                stamp_to(name, server)
                self.judge(f"{name} from {server}", self.run(), expect="failure", sent=0, report=report)

    def lookup_calls_failing(self):
        """Each call the lookups of such a copy make failing at each of its
        occurrences with each plausible error: all eight, or the report of
        the pass whose lookup failed, naming what the lookup met."""
        with self.named() as stamp_to:
            stamp_to(n.ONE)
            for call, occurrence, sent in self.lookup_calls():
                for error in LOOKUP_ERRORS[call]:
                    name = f"{call} #{occurrence} of the lookup of pass {sent} fails with {errno.errorcode[error]}"
                    outcome = self.run(["strace", "-qq", "-o", "/dev/null", "-e", f"trace={call}",
                                        "-e", f"inject={call}:error={errno.errorcode[error]}:when={occurrence}",
                                        self.program])
                    if outcome.status == 1:
                        self.judge(name, outcome, sent=sent, report=LOOKUP_REPORTS)
                    else:
                        self.judge(name, outcome)

    def lookup_calls(self):
        """(call, its occurrence, the pass) for each call a lookup makes: on
        the resolver's files and its own sockets (made non-blocking, which
        the program's is not), after the program starts."""
        with tempfile.NamedTemporaryFile() as trace:
            self.judge("lookups under strace, no fault", self.run(["strace", "-qq", "-o", trace.name, self.program]),
                       expect="success")
            counts, calls, lookup_fds, sent, started = collections.Counter(), [], set(), 0, False
            for line in open(trace.name):
                call = re.match(r"(\w+)\((\d+)?", line)
                if not call or call.group(1) in NOT_INJECTED:
                    continue
                started = started or bool(PROGRAM_STARTS.match(line))
                counts[call.group(1)] += 1
                result = re.search(r"= (-?\d+)", line)
                if call.group(1) == "sendto" and f"htons({NAMED_PORT})" in line:
                    sent += 1
                    continue
                opens_file = call.group(1) == "openat" and RESOLVER_FILES.search(line)
                opens_socket = call.group(1) == "socket" and "SOCK_NONBLOCK" in line
                on_lookup_fd = call.group(2) is not None and int(call.group(2)) in lookup_fds
                if started and (opens_file or opens_socket or on_lookup_fd) and call.group(1) in LOOKUP_ERRORS:
                    calls.append((call.group(1), counts[call.group(1)], sent))
                if (opens_file or opens_socket) and result and int(result.group(1)) >= 0:
                    lookup_fds.add(int(result.group(1)))
                if call.group(1) == "close" and on_lookup_fd:
                    lookup_fds.discard(int(call.group(2)))
        if not any(call == "socket" for call, _, _ in calls):
            self.violations.append(f"the lookups made no socket of their own: {calls}")
        return calls

    def streams(self):
        """Standard streams closed, full or without a reader, on both paths."""
        def closing(*fds):
            return lambda: [os.close(fd) for fd in fds]

        for failing in (False, True):
            if failing:
                h.set_loopback(up=False)
            try:
                cases = [
                    ("stdin closed", dict(stdin=None, preexec=closing(0)), False, False),
                    ("stdout closed", dict(stdout=None, preexec=closing(1)), True, False),
                    ("stderr closed", dict(stderr=None, preexec=closing(2)), False, True),
                ]
                if self.all_closed:
                    cases.append(("all closed", dict(stdin=None, stdout=None, stderr=None, preexec=closing(0, 1, 2)),
                                  True, True))
                for name, arguments, stdout_lost, stderr_lost in cases:
                    self.judge(f"{name}{', network down' if failing else ''}", self.run(**arguments),
                               sent=0 if failing else None, stdout_lost=stdout_lost, stderr_lost=stderr_lost)
                with open("/dev/full", "wb") as full:
                    self.judge(f"stdout full{', network down' if failing else ''}", self.run(stdout=full),
                               sent=0 if failing else None, stdout_lost=True)
                    self.judge(f"stderr full{', network down' if failing else ''}", self.run(stderr=full),
                               sent=0 if failing else None, stderr_lost=True)
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    self.judge(f"stdout without a reader{', network down' if failing else ''}",
                               self.run(stdout=write_end), sent=0 if failing else None, stdout_lost=True)
                    self.judge(f"stderr without a reader{', network down' if failing else ''}",
                               self.run(stderr=write_end), sent=0 if failing else None, stderr_lost=True)
                finally:
                    os.close(write_end)
            finally:
                h.set_loopback(up=True)


def valid_datagram(severity, datagram):
    """The datagram due for severity, in either locale reading, with the
    machine's name or the empty one given where the name cannot be had."""
    return any(h.payload_pattern(severity, months, date_sep, time_sep, name).match(datagram)
               for months, date_sep, time_sep in SETTINGS for name in (h.expected_machine_name(), ""))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--failing-malloc", required=True)
    parser.add_argument("--failing-malloc-program")
    parser.add_argument("--collector", default="127.0.0.1:514")
    parser.add_argument("--stamp", help="syslogtest-stamp, to try a copy stamped with a host name too")
    args = parser.parse_args()
    global STAMP
    STAMP = args.stamp and os.path.abspath(args.stamp)
    address, port = args.collector.split(":")
    h.PROGRAM = os.path.abspath(args.program)
    h.enter_private_namespaces()

    suite = Suite(h.PROGRAM, os.path.abspath(args.failing_malloc), (address, int(port)),
                  args.failing_malloc_program and os.path.abspath(args.failing_malloc_program))
    start_up = "the C library's start-up" if suite.static else "the dynamic loader"
    parts = (suite.system_calls, suite.allocations, suite.limits, suite.streams)
    if STAMP:
        parts += (suite.lookup_failures, suite.lookup_calls_failing)
    suite.run_parts(parts, "faults",
                    f"refused by {start_up} before the program existed")

if __name__ == "__main__":
    main()
