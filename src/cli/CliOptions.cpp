#include "cli/CliOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/ListChoice.h"
#include "model/Utility.h"

#ifndef KADENZO_VERSION
#error "KADENZO_VERSION comes from the project's version in CMakeLists.txt"
#endif

const char kCliDescription[] =
    "Kadenzo: converts MIDI songs between Standard MIDI Files (SMF) and SLG text.\n"
    "  kadenzo-cli [options] INPUT -o OUTPUT     convert one file (\"-\": standard input or "
    "output)\n"
    "  kadenzo-cli [options] INPUT... -d DIR     convert files into DIR\n"
    "  kadenzo-cli --info INPUT                  show what was read\n"
    "  kadenzo-cli --list [N|all|xfih|xfkm] INPUT  list the events as the browser does";

OutputType CliOptions::TypeFor(const std::string& outputPath) const {
    if (!type.empty())
        return Utility::EqualsKeyword(type, "slg") ? OutputType::SLG : OutputType::SMF;
    const size_t dot = outputPath.find_last_of('.');
    const size_t slash = outputPath.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return OutputType::SMF;
    const std::string ext = Utility::UpperAscii(outputPath.substr(dot + 1));
    return ext == "SLG" || ext == "TXT" ? OutputType::SLG : OutputType::SMF;
}

void DeclareOptions(CLI::App& app, CliOptions& o) {
    app.set_version_flag("--version", "kadenzo-cli " KADENZO_VERSION);
    app.add_option("INPUT", o.inputs, "input files (SMF or SLG); \"-\" reads standard input");
    app.add_option("-o,--output", o.output,
                   "output file; \"-\" writes to standard output (SMF not to a terminal)");
    app.add_option("-d,--dir", o.dir,
                   "output folder for one or more inputs, made when missing; files are named "
                   "NAME.MID or NAME.SLG");
    app.add_option("-t,--type", o.type,
                   "output type: smf or slg (default: from the output's extension, .mid/.midi "
                   "smf, .slg/.txt slg, else smf)")
        ->check(CLI::IsMember({"smf", "slg"}, CLI::ignore_case));
    app.add_option("-f,--format", o.format,
                   "SMF format to write: 0 or 1 (default: the song's own; a format 2 song keeps "
                   "its tracks, merges into format 0, or becomes format 1 with --by-channel)")
        ->check(CLI::IsMember({0, 1}));
    app.add_flag("--by-channel", o.byChannel, "rebuild the tracks by channel (format 1)");
    app.add_flag("--xf-text", o.xfText,
                 "XF style messages (chords, rehearsal and phrase marks, guide data) to text "
                 "and marker events");
    app.add_flag("--lyrics", o.lyrics, "XF karaoke lyrics to lyric events");
    app.add_flag("--no-comment", o.noComment, "SLG: write no comments");
    app.add_flag("--end-time", o.endTime, "SLG: give the end-of-track line its time");
    app.add_option("--center-c", o.centerC, "SLG: name of middle C, C3 (default) or C4")
        ->check(CLI::IsMember({"C3", "C4"}, CLI::ignore_case));
    app.add_flag("--force", o.force, "with -d: overwrite files that were there before the run");
    app.add_option("-j,--jobs", o.jobs,
                   "convert a batch on N threads, 1 to 64 (default: one per processor)")
        ->check(CLI::Range(1, 64));
    app.add_flag("-q,--quiet", o.quiet, "print only stop messages");
    app.add_flag("--info", o.info, "show the song's name, type, format and tracks");
    app.add_option("--list", o.listSelector,
                   "[N|all|xfih|xfkm] print the browser rows of track N (from 1), all tracks "
                   "(the default) or an XF chunk")
        ->each([&o](const std::string&) { o.list = true; });
}

namespace {

bool IsExistingPath(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Standard output, or a path that names a terminal (/dev/stdout on one, /dev/tty).
bool IsTerminal(const std::string& path) {
    if (path == "-") return ::isatty(STDOUT_FILENO);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal;
}

// The argument after "--list" is its selector when it reads as one, or when it is followed by
// another argument and names no file (a wrong selector, which the listing then reports).
bool IsListSelector(const std::vector<std::string>& args, size_t i) {
    if (i >= args.size()) return false;
    if (ListChoice::Parse(args[i]).valid) return true;
    const bool followed = i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-';
    return followed && !args[i].empty() && args[i][0] != '-' && !IsExistingPath(args[i]);
}

}  // namespace

std::vector<std::string> PrepareArguments(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--list") continue;
        if (IsListSelector(args, i + 1)) {
            args[i] = "--list=" + args[i + 1];
            args.erase(args.begin() + static_cast<ptrdiff_t>(i) + 1);
        } else {
            args[i] = "--list=all";
        }
    }
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    return args;
}

std::string ValidateOptions(const CliOptions& o) {
    if (o.inputs.empty()) return "no input file given";
    if (o.info && o.list) return "--info and --list cannot be combined";
    if (!o.Converting()) {
        if (o.inputs.size() != 1 || !o.output.empty() || !o.dir.empty())
            return "--info and --list take exactly one input and no output";
        return {};
    }
    if (o.output.empty() == o.dir.empty()) return "give either -o OUTPUT or -d DIR";
    if (!o.output.empty() && o.inputs.size() != 1) return "-o takes exactly one input; use -d DIR";
    if (o.format == 0 && o.byChannel) return "--by-channel needs format 1 output";
    if (!o.dir.empty() && std::count(o.inputs.begin(), o.inputs.end(), "-") > 0)
        return "standard input (\"-\") needs -o OUTPUT";
    if (!o.output.empty() && o.TypeFor(o.output) == OutputType::SMF && IsTerminal(o.output))
        return "SMF is binary data and is not written to a terminal: use -t slg for text, or "
               "redirect standard output (> song.mid)";
    return {};
}
