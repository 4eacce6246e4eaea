// The console program's start and end around its run.
#pragma once

namespace runtime {

// Prepares the console, reads the locale settings, calls run and returns
// the exit status: 0 after flushing standard output, or 1 after writing the
// report of an error that left run.
int RunConsoleProgram(void (*run)());

}  // namespace runtime
