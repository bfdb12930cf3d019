#include <cstdio>
#include <cstdlib>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    const int status = RunCli(argc, argv);
    // The name tables and the rest die with the process: freeing them one by one would only
    // lengthen a run that converts one small file. What was printed is flushed.
    std::fflush(nullptr);
    std::_Exit(status);
}
