#include "runtime/program.h"
#include "testrun/syslog_test_run.h"

// Runs the syslog test through the console runner and returns its result.
int main() { return runtime::RunConsoleProgram(RunSyslogTest); }
