// The whole test run: one message per syslog severity, then "Done".
#pragma once

void RunSyslogTest();
