#include "cli/Cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "model/Browser.h"
#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "platform/Platform.h"
#include "slg/SlgText.h"
#include "vocabulary/MusicNote.h"
#include "xf/MakerYamaha.h"

namespace {

// One line per message on standard error: kind, file, message and explanation.
class CliSink : public Message::Sink {
public:
    std::string file;
    bool stopped = false;
    void Show(Message::Kind kind, const std::string& message,
              const std::string& explanation) override {
        if (kind == Message::Kind::Stop) stopped = true;
        const char* kindText = kind == Message::Kind::Plain ? "注意" : Message::KindText(kind);
        std::string line = std::string(kindText) + ": " + file + ": " + message;
        if (!explanation.empty()) line += " " + explanation;
        // One message, one line, whatever bytes a chunk ID or a file name holds.
        std::fprintf(stderr, "%s\n", SlgText::CommentText(line).c_str());
    }
};

enum class Type { Unset, SMF, SLG };

Type TypeFromName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return Type::Unset;
    std::string ext = Utility::UpperAscii(name.substr(dot + 1));
    if (ext == "MID" || ext == "MIDI") return Type::SMF;
    if (ext == "SLG" || ext == "TXT") return Type::SLG;
    return Type::Unset;
}

void PrintInfo(const std::string& input) {
    using namespace MyGlobal;
    std::printf("曲名: %s\n", FileIO::DisplayName(input).c_str());
    std::printf("ファイルフォーマット: %s\n", gMThd->IsSMFFile ? "SMF" : "SLG");
    std::printf("SMFフォーマット: %d\n", gMThd->Format);
    std::printf("トラック数: %zu\n", gMTrk.size());
    std::printf("タイムベース: %d\n", gTimeBase);
    std::printf("イベント数: %zu\n", gEvents.size());
    std::printf("XFIHチャンク: %s\n", gXFIH ? "あり" : "なし");
    std::printf("XFKMチャンク: %s\n", gXFKM ? "あり" : "なし");
    std::string version = Maker_YAMAHA::IsXFIH ? "XFIH" : "";
    if (Maker_YAMAHA::IsXFKM) version += version.empty() ? "XFKM" : " XFKM";
    std::printf("XFバージョンID: %s\n", version.empty() ? "なし" : version.c_str());
    for (size_t i = 0; i < gMTrk.size(); ++i)
        std::printf("Track: %zu:%s\n", i + 1, SlgText::CommentText(gMTrk[i]->SeqName).c_str());
}

// The --list selector: a track number from 1, "all", "xfih" or "xfkm".
bool ParseListChoice(const std::string& text, Browser::Choice& choice, size_t& track) {
    std::string upper = Utility::UpperAscii(text);
    if (upper == "ALL") {
        choice = Browser::Choice::All;
        return true;
    }
    if (upper == "XFIH" || upper == "XFKM") {
        choice = upper == "XFIH" ? Browser::Choice::XFIH : Browser::Choice::XFKM;
        return true;
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    long n = std::strtol(text.c_str(), nullptr, 10);
    if (n < 1) return false;
    choice = Browser::Choice::Track;
    track = static_cast<size_t>(n - 1);
    return true;
}

// "--list" takes an optional selector: "--list 2 song.mid" and "--list song.mid" both work, so
// the selector is attached to the option before parsing when it is one.
std::vector<std::string> AttachListSelector(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--list") continue;
        Browser::Choice choice;
        size_t track;
        if (i + 1 < args.size() && ParseListChoice(args[i + 1], choice, track)) {
            args[i] = "--list=" + args[i + 1];
            args.erase(args.begin() + static_cast<ptrdiff_t>(i) + 1);
        } else {
            args[i] = "--list=all";
        }
    }
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    return args;
}

// Reads a file, or standard input for "-".
bool ReadInput(Converter& converter, const std::string& input) {
    return converter.Read(input);
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{
        "Kadenzo: converts MIDI songs between Standard MIDI Files (SMF) and SLG text.\n"
        "  kadenzo-cli [options] INPUT -o OUTPUT     convert one file (\"-\" as OUTPUT: "
        "standard output)\n"
        "  kadenzo-cli [options] INPUT... -d DIR     convert several files into DIR\n"
        "  kadenzo-cli --info INPUT                  show what was read\n"
        "  kadenzo-cli --list [N|all|xfih|xfkm] INPUT  list the events as the browser does",
        "kadenzo-cli"};
    app.set_version_flag("--version", "kadenzo-cli 0.1.0");

    std::vector<std::string> inputs;
    std::string output, dir, typeText, centerC;
    int format = -1;
    bool byChannel = false, info = false, noComment = false, endTime = false;
    bool xfText = false, lyrics = false;
    std::string listArg;

    app.add_option("INPUT", inputs, "input files (SMF or SLG); \"-\" reads standard input");
    app.add_option("-o,--output", output, "output file; \"-\" writes to standard output");
    app.add_option("-d,--dir", dir, "output folder for several inputs")
        ->check(CLI::ExistingDirectory);
    app.add_option("-t,--type", typeText,
                   "output type: smf or slg (default: from the output's extension, .mid/.midi "
                   "smf, .slg/.txt slg, else smf)")
        ->check(CLI::IsMember({"smf", "slg"}, CLI::ignore_case));
    app.add_option("-f,--format", format,
                   "SMF format to write: 0 or 1 (default: the song's own; a format 2 song keeps "
                   "its tracks, merges into format 0, or becomes format 1 with --by-channel)")
        ->check(CLI::IsMember({0, 1}));
    app.add_flag("--by-channel", byChannel, "rebuild the tracks by channel (format 1)");
    app.add_flag("--xf-text", xfText,
                 "XF style messages (chords, rehearsal and phrase marks, guide data) to text "
                 "and marker events");
    app.add_flag("--lyrics", lyrics, "XF karaoke lyrics to lyric events");
    app.add_flag("--info", info, "show the song's name, type, format and tracks");
    app.add_option("--list", listArg,
                   "[N|all|xfih|xfkm] print the browser rows of track N (from 1), all tracks "
                   "(the default) or an XF chunk");
    app.add_flag("--no-comment", noComment, "SLG: write no comments");
    app.add_flag("--end-time", endTime, "SLG: give the end-of-track line its time");
    app.add_option("--center-c", centerC, "SLG: name of middle C, C3 (default) or C4")
        ->check(CLI::IsMember({"C3", "C4"}, CLI::ignore_case));

    try {
        app.parse(AttachListSelector(argc, argv));
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    const bool list = app.count("--list") > 0;
    Browser::Choice listChoice = Browser::Choice::All;
    size_t listTrack = 0;
    if (list && !ParseListChoice(listArg, listChoice, listTrack))
        return app.exit(CLI::ValidationError("--list", "expects N, all, xfih or xfkm")) == 0 ? 0
                                                                                             : 2;

    auto usage = [&](const std::string& text) {
        std::fprintf(stderr, "kadenzo-cli: %s\nRun with --help for more information.\n",
                     text.c_str());
        return 2;
    };
    if (inputs.empty()) return usage("no input file given");
    if ((info || list) && (inputs.size() != 1 || !output.empty() || !dir.empty()))
        return usage("--info and --list take exactly one input and no output");
    if (!info && !list) {
        if (output.empty() == dir.empty()) return usage("give either -o OUTPUT or -d DIR");
        if (!output.empty() && inputs.size() != 1)
            return usage("-o takes exactly one input; use -d DIR");
        if (format == 0 && byChannel) return usage("--by-channel needs format 1 output");
        if (!dir.empty() && std::count(inputs.begin(), inputs.end(), "-") > 0)
            return usage("standard input (\"-\") needs -o OUTPUT");
    }

    InitializeApplication();
    Parametor::pNoComment = noComment;
    Parametor::pAppendTimeToEnd = endTime;
    MusicNote::pCenterC = Utility::EqualsKeyword(centerC, "C4") ? 1 : 0;

    CliSink sink;
    Message::ScopedSink scoped(sink);
    Converter converter;

    if (info || list) {
        sink.file = FileIO::DisplayName(inputs.front());
        if (!ReadInput(converter, inputs.front())) return 1;
        if (info) {
            PrintInfo(inputs.front());
            return 0;
        }
        std::vector<std::string> rows = Browser::Listing(listChoice, listTrack);
        if (rows.empty()) {
            Message::DialogStopShow("指定されたトラックはありません。");
            return 1;
        }
        std::string text;
        for (const std::string& row : rows)
            text += row + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    Type chosen = Type::Unset;
    if (!typeText.empty()) chosen = Utility::EqualsKeyword(typeText, "slg") ? Type::SLG : Type::SMF;

    int status = 0;
    for (const std::string& input : inputs) {
        sink.file = FileIO::DisplayName(input);
        sink.stopped = false;
        if (!ReadInput(converter, input)) {
            status = std::max(status, 1);
            continue;
        }
        Type type = chosen;
        std::string target = output;
        if (!dir.empty()) {
            if (type == Type::Unset) type = Type::SMF;
            target = dir + "/" +
                     Files::ChangeExtension(FileIO::DisplayName(input),
                                            type == Type::SLG ? "SLG" : "MID");
        } else if (type == Type::Unset) {
            type = TypeFromName(output) == Type::SLG ? Type::SLG : Type::SMF;
        }
        if (target != "-" && FileIO::SameFile(input, target)) {
            Message::DialogStopShow("入力ファイルと同じファイルには書き出せません。",
                                    "別の名前か別のフォルダを指定してください。");
            status = std::max(status, 1);
            continue;
        }

        OutputRequest request;
        request.fileType =
            type == Type::SLG ? WriteOptions::FileType::SLG : WriteOptions::FileType::SMF;
        request.format = format;
        request.byChannel = byChannel;
        request.xfText = xfText;
        request.lyrics = lyrics;
        WriteOptions options;
        std::string why;
        if (!ResolveOutput(request, options, why)) {
            status = std::max(status, usage(sink.file + ": " + why));
            continue;
        }
        if (!converter.Write(options, target) || sink.stopped) {
            status = std::max(status, 1);
            continue;
        }
        for (const OutputNote& note : converter.NothingConverted(options))
            Message::DialogNoteShow(note.message, note.explanation);
    }
    return status;
}
