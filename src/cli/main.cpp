#include <cstdio>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    // Returns, so that everything is freed as the program ends (and the leak checker of the
    // sanitizer runs); what was printed is flushed by the library.
    return RunCli(argc, argv);
}
