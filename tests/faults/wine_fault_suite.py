#!/usr/bin/env python3
"""The Windows program under Wine, under every fault that can be made
there, held to the promise the Linux program's fault suite holds it to
(fault_suite.py): exit status 0 with all eight datagrams, byte for byte
and in order, or exit status 1 with the exact report; the datagrams sent
before a failure stay sent and none follow it; never a crash, never a hang.

    python3 wine_fault_suite.py --wine --program EXE --failing-malloc EXE --failing-library DLL
                                --library-without-sendto DLL

The faults, each alone in a run:
  - each datagram's send and each setting of the broadcast option failing
    with each plausible error number: Wine sends with sendmsg() and sets
    the option with setsockopt() from the program's own process, so strace
    --inject on that process alone (not -f: Wine's server and helpers run
    undisturbed) makes them fail, and Wine hands the program the Winsock
    code that stands for the error number;
  - the Nth allocation failing, and the Nth and every later one, for every
    N up to a few past a run's total, in a test build of the program whose
    allocator fails where it is told to (Wine's heap cannot be failed from
    outside); and the same again while a send fails, so that the C++
    runtime's own allocations for raising the error fail too. The C and C++
    runtimes' start-up before main allocates without checking: a failure
    there ends the process before the program exists, which is counted
    apart, as the Linux suite counts the dynamic loader's refusals, and
    must leave nothing sent and nothing written;
  - a socket library whose stack will not start, and one that lacks a
    function the program needs, in the system's place;
  - standard streams closed, full or without a reader, with the network up
    and down; but not all three closed at once, which Wine itself does not
    survive: it takes the free descriptors for its own as it starts, before
    the program runs, and hangs.

Runs in network and host-name namespaces of its own (as root), with one
Wine server started there, and a receiver on 127.0.0.1:514. Prints one
line with the runs tried and the runs that held, and fails on any
violation.
"""

import argparse
import errno
import os
import re
import shutil
import tempfile

import fault_suite as f
import harness as h

E = errno
TEXTS = {10013: "Access denied.", 10022: "Invalid argument.", 10038: "Socket operation on non-socket.",
         10050: "Network is down.", 10051: "Network is unreachable.", 10061: "Connection refused.",
         10065: "No route to host."}
# The Winsock code Wine gives the program for each error number of a send.
# Where it differs from the Linux program's translation, Wine's is the one
# a Windows user would meet too: ENOBUFS and ENOMEM read as 10022 there,
# not 10055.
SEND_CODES = {E.ENETUNREACH: 10051, E.EHOSTUNREACH: 10065, E.ENETDOWN: 10050, E.ENOBUFS: 10022,
              E.ENOMEM: 10022, E.EPERM: 10013, E.EACCES: 10013, E.ECONNREFUSED: 10061, E.EINVAL: 10022}
# Sent again: an interrupted send, as the Linux program does, and one that
# would block, which Wine waits out (the Linux program reports 10035).
SEND_AGAIN = [E.EINTR, E.EAGAIN]
# Setting the broadcast option: Wine reads ENOMEM, ENOBUFS and ENOPROTOOPT
# as 10022 and EBADF as 10038 (the Linux program: 10055, 10055, 10042, 10009).
BROADCAST_CODES = {E.ENOMEM: 10022, E.ENOBUFS: 10022, E.EINVAL: 10022, E.ENOPROTOOPT: 10022, E.EBADF: 10038}


def socket_error(code):
    return b"EIdSocketError", b"Socket Error # %d\r\n%s" % (code, TEXTS[code].encode())


OUT_OF_MEMORY = (b"EOutOfMemory", b"Out of memory.")


class WineSuite(f.Suite):
    def __init__(self, program, failing_malloc, failing_library, library_without_sendto):
        super().__init__(program, failing_malloc, ("127.0.0.1", 514))
        self.failing_library = failing_library
        self.library_without_sendto = library_without_sendto
        self.all_closed = False

    def run(self, command=None, env=None, **kwargs):
        outcome = super().run(command or ["wine", self.program], env=dict(h.wine_environment(), **(env or {})),
                              **kwargs)
        if outcome.timed_out:
            # A run that hangs may have left the Wine server waiting on it;
            # the next run gets a new one.
            h.restart_wine_server()
        return outcome

    def socket_calls(self):
        """Each datagram's send and each broadcast-option call, failing."""
        with tempfile.NamedTemporaryFile() as trace:
            outcome = self.run(["strace", "-qq", "-o", trace.name, "-e", "trace=sendmsg,setsockopt", "wine",
                                self.program])
            self.judge("under strace, no fault", outcome, expect="success")
            counts = {"sendmsg": 0, "setsockopt": 0}
            sends, broadcasts = [], []
            for line in open(trace.name):
                call = re.match(r"(\w+)\(", line)
                if not call or call.group(1) not in counts:
                    continue
                counts[call.group(1)] += 1
                # The datagrams, not the descriptors passed to Wine's server.
                if call.group(1) == "sendmsg" and "sin_port=htons(514)" in line:
                    sends.append(counts["sendmsg"])
                if call.group(1) == "setsockopt" and "SO_BROADCAST" in line:
                    broadcasts.append(counts["setsockopt"])
        if len(sends) != 8 or len(broadcasts) != 8:
            self.violations.append(f"baseline: {len(sends)} sends and {len(broadcasts)} broadcast settings, not 8")
            return
        cases = [("sendmsg", occurrence, sent, error) for sent, occurrence in enumerate(sends)
                 for error in [*SEND_CODES, E.EMSGSIZE, *SEND_AGAIN]]
        cases += [("setsockopt", occurrence, sent, error) for sent, occurrence in enumerate(broadcasts)
                  for error in BROADCAST_CODES]
        for call, occurrence, sent, error in cases:
            name = f"{call} of pass {sent} fails with {errno.errorcode[error]}"
            outcome = self.run(["strace", "-qq", "-o", "/dev/null", "-e", f"trace={call}",
                                "-e", f"inject={call}:error={errno.errorcode[error]}:when={occurrence}",
                                "wine", self.program])
            if error in SEND_AGAIN and call == "sendmsg":
                self.judge(name, outcome, expect="success")
            elif error == E.EMSGSIZE:
                self.judge(name, outcome, expect="failure", sent=sent,
                           report=(b"EIdPackageSizeTooBig", b"Package Size Too Big."))
            else:
                code = (SEND_CODES if call == "sendmsg" else BROADCAST_CODES)[error]
                self.judge(name, outcome, expect="failure", sent=sent, report=socket_error(code))

    def first_send(self, program):
        """The occurrence of sendmsg that sends the first datagram."""
        with tempfile.NamedTemporaryFile() as trace:
            self.run(["strace", "-qq", "-o", trace.name, "-e", "trace=sendmsg", "wine", program])
            sends = [line for line in open(trace.name) if line.startswith("sendmsg(")]
        return next(i + 1 for i, line in enumerate(sends) if "sin_port=htons(514)" in line)

    def allocations(self):
        """The Nth allocation failing, alone and with all later ones, in a
        run that succeeds and in one whose first send fails."""
        shipped, self.program = self.program, self.failing_malloc
        try:
            send = self.first_send(self.program)
            send_fails = ["strace", "-qq", "-o", "/dev/null", "-e", "trace=sendmsg",
                          "-e", f"inject=sendmsg:error=ENETUNREACH:when={send}", "wine", self.program]
            for command, due in [(None, None), (send_fails, socket_error(10051))]:
                with tempfile.NamedTemporaryFile() as count_file:
                    windows_path = "Z:" + count_file.name.replace("/", "\\")
                    outcome = self.run(command, env={"FAILING_MALLOC_COUNT": windows_path})
                    self.judge("counting allocations", outcome, expect="failure" if due else "success",
                               sent=0 if due else None, report=due)
                    before_main, total = map(int, open(count_file.name).read().split())
                # Before main, a run whose send will fail is the same as any.
                for n in range(before_main + 1 if due else 1, total + 4):
                    for only in ("1", "0"):
                        name = f"allocation #{n} fails, {'alone' if only == '1' else 'and every later one'}" + (
                            ", while the first send fails" if due else "")
                        outcome = self.run(command, env={"FAILING_MALLOC_AT": str(n), "FAILING_MALLOC_ONLY": only})
                        if n <= before_main and self.start_up_gave_up(outcome):
                            self.set_apart(name)
                            continue
                        self.judge(name, outcome, sent=0 if due else None,
                                   report=[due, OUT_OF_MEMORY] if due else OUT_OF_MEMORY)
        finally:
            self.program = shipped

    @staticmethod
    def start_up_gave_up(outcome):
        """The process ended before main with nothing sent and no Done:
        Wine's word of a crash (its debugger's dump goes to standard
        output), or the C runtime's abort, which ends with status 3 and,
        in a console program, says nothing."""
        crashed = outcome.stderr.startswith(b"wine: Unhandled")
        aborted = outcome.status == 3 and outcome.stderr == b""
        return not outcome.timed_out and not outcome.datagrams and b"Done" not in outcome.stdout and (
            crashed or aborted)

    def socket_library(self):
        """A library in the system's place that will not start, or lacks a
        function; the program loads only the system's."""
        system = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32", "ws2_32.dll")
        # The system's text for the missing function is in the locale's language.
        native = {"WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "") + ";ws2_32=n", "LC_ALL": "C"}
        cases = [(self.failing_library, (b"EIdStackInitializationFailed", b"Winsock Initialization Error.")),
                 (self.library_without_sendto,
                  (b"EIdWS2StubError", b"Error on loading Winsock2 library (WS2_32.DLL): Procedure not found."))]
        saved = system + ".saved"
        shutil.copy2(system, saved)
        try:
            for library, report in cases:
                shutil.copy2(library, system)
                self.judge(f"socket library {os.path.basename(os.path.dirname(library))}", self.run(env=native),
                           expect="failure", sent=0, report=report)
        finally:
            os.replace(saved, system)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--failing-malloc", required=True)
    parser.add_argument("--failing-library", required=True)
    parser.add_argument("--library-without-sendto", required=True)
    parser.add_argument("--stamp", help="syslogtest-stamp, to try a copy stamped with a host name too")
    args = parser.parse_args()
    f.STAMP = args.stamp and os.path.abspath(args.stamp)
    h.PROGRAM = os.path.abspath(args.program)
    h.enter_private_namespaces()

    suite = WineSuite(h.PROGRAM, os.path.abspath(args.failing_malloc), os.path.abspath(args.failing_library),
                      os.path.abspath(args.library_without_sendto))
    parts = (suite.socket_calls, suite.allocations, suite.socket_library, suite.streams)
    if f.STAMP:
        parts += (suite.lookup_failures,)
    suite.run_parts(parts,
                    "faults (Windows, under Wine)", "ended in the runtimes' start-up before main")

if __name__ == "__main__":
    main()
