// What the command line asks for: every option is declared in DeclareOptions and checked in
// ValidateOptions, so a new option is added in those two places (and the README and the manual
// page).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Language.h"

namespace CLI {
class App;
class Error;
}  // namespace CLI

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
    int jobs = 0;      // -j; 0: one thread per processor
    std::string lang;  // --lang: ja, en or auto (any case); read before the others (FindLanguage)
    // The command "edit SONG" and its own option.
    bool edit = false;
    std::string editSong;
    bool noBackup = false;

    bool Converting() const { return !info && !list; }
    // The type to write for an output path, from -t or else from the path's extension (SMF
    // when neither says).
    OutputType TypeFor(const std::string& outputPath) const;
};

// The description at the top of --help (a text of the catalogue: said through Tr).
extern const char kCliDescription[];

// The language asked for with --lang ("--lang X" or "--lang=X"; the last one counts), found
// before the options are declared, so that the help, the usage errors and the messages are all
// said in the language of the run.
struct LanguageAsked {
    bool given = false;
    std::optional<Language::Choice> choice;  // none: not given, or a text that names no language
};
LanguageAsked FindLanguage(int argc, char** argv);
// The usage error of a --lang that names no language.
std::string LanguageError();

// A usage error as the command line prints it: the program's name, why, and where to read more.
std::string UsageText(const std::string& why);

// The text of an error of the option parser in the language of the run (its own words where
// they are not known).
std::string ParseErrorText(const CLI::Error& error);

// Declares every option on app, and the command "edit" with its options, bound to the fields of
// options.
void DeclareOptions(CLI::App& app, CliOptions& options);

// The arguments in the order CLI11 takes them, with the optional selector of "--list" attached
// to it ("--list 2 song.mid" and "--list song.mid" both work).
std::vector<std::string> PrepareArguments(int argc, char** argv);

// The usage error in options, or empty when they can be run.
std::string ValidateOptions(const CliOptions& options);
