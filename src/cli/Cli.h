// The command-line converter: a thin front end over the core's conversion driver.
#pragma once

// Runs the converter with the given arguments; returns the exit status (0 converted,
// 1 a read or write was stopped, 2 usage error).
int RunCli(int argc, char** argv);
