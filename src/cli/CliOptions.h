// What the command line asks for: every option is declared in DeclareOptions and checked in
// ValidateOptions, so a new option is added in those two places (and the README and the manual
// page).
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

enum class OutputType { Unset, SMF, SLG };

struct CliOptions {
    std::vector<std::string> inputs;  // "-": standard input
    std::string output;               // -o; "-": standard output
    std::string dir;                  // -d
    std::string type;                 // -t: "smf", "slg" (any case) or empty
    int format = -1;                  // -f: 0 or 1; -1 the song's own
    bool byChannel = false;
    bool xfText = false;  // XF style messages to text events
    bool lyrics = false;  // XF karaoke lyrics to lyric events
    bool noComment = false;
    bool endTime = false;
    std::string centerC;  // "C3" or "C4" (any case) or empty
    bool info = false;
    bool list = false;
    std::string listSelector;  // N, all, xfih or xfkm
    bool force = false;
    bool quiet = false;
    int jobs = 0;  // -j; 0: one thread per processor

    bool Converting() const { return !info && !list; }
    // The type to write for an output path, from -t or else from the path's extension (SMF
    // when neither says).
    OutputType TypeFor(const std::string& outputPath) const;
};

// The description at the top of --help.
extern const char kCliDescription[];

// Declares every option on app, bound to the fields of options.
void DeclareOptions(CLI::App& app, CliOptions& options);

// The arguments in the order CLI11 takes them, with the optional selector of "--list" attached
// to it ("--list 2 song.mid" and "--list song.mid" both work).
std::vector<std::string> PrepareArguments(int argc, char** argv);

// The usage error in options, or empty when they can be run.
std::string ValidateOptions(const CliOptions& options);
