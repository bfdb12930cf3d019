/*
 * Runs the --info and --list commands and holds the reading and standard-output steps they share.
 * ReadInput names the input on the sink, reads it through the Converter and then ends the progress
 * bar. RunInfo and RunList write their text through StandardOutput, which keeps the first write
 * error and reports it once, as a stop, in Finish. ListChoice turns a --list selector into a
 * browser choice and, for a usage error, lists the choices a song offers.
 */
#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/ListChoice.h"
#include "model/Browser.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "slg/SlgText.h"

bool ReadInput(Converter& converter, const std::string& input, CliSink& sink, const CliRun& run) {
    sink.StartFile(InputName(input), &converter.song);
    // StartFile comes first, so that the read's messages name this input and a large read can
    // start the bar on this song.
    const bool ok = converter.Read(input, run.settings);
    // The bar is finished whether or not the read succeeded, which also takes the bar's yield off
    // the song.
    run.bar.Finish();
    return ok;
}

// Standard output written piece by piece; the system's reason of the first failure is kept.
class StandardOutput {
public:
    void Write(std::string_view text) {
        // errno is cleared first so that a stale value is never reported; a failure that leaves no
        // errno becomes EIO.
        errno = 0;
        // Only the first failure is kept; later writes still run.
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && error_ == 0)
            error_ = errno != 0 ? errno : EIO;
    }
    // Flushes; 0, or 1 after the stop message when anything failed.
    int Finish(CliSink& sink) {
        errno = 0;
        if (std::fflush(stdout) != 0 && error_ == 0) error_ = errno != 0 ? errno : EIO;
        if (error_ == 0) return 0;
        // The stop names standard output rather than the input that was read.
        sink.About(OutputName("-"));
        sink.Show(Message::Kind::Stop, Tr("書き出すことができません。"),
                  "(" + FileIO::SystemErrorText(error_) + ")", {});
        return 1;
    }

private:
    int error_ = 0;
};

int WriteStandardOutput(const std::string& text, CliSink& sink) {
    StandardOutput out;
    out.Write(text);
    return out.Finish(sink);
}

namespace {

std::string InfoText(const Song& song) {
    const SongFacts facts = Facts(song);
    std::string text;
    auto line = [&text](const std::string& label, const std::string& value) {
        text += label + ": " + value + "\n";
    };
    const char* yes = Tr("あり");
    const char* no = Tr("なし");
    // A song read from "-" is shown by the name that messages use for standard input.
    line(Tr("曲名"), facts.name == "-" ? InputName(facts.name) : facts.name);
    line(Tr("ファイルフォーマット"), facts.isSMF ? "SMF" : "SLG");
    line(Tr("SMFフォーマット"), Utility::IntText(facts.format));
    line(Tr("トラック数"), Utility::IntText(int64_t(facts.trackNames.size())));
    line(Tr("タイムベース"), Utility::IntText(facts.timeBase));
    line(Tr("イベント数"), Utility::IntText(int64_t(facts.events)));
    line(Tr("XFIHチャンク"), facts.hasXFIH ? yes : no);
    line(Tr("XFKMチャンク"), facts.hasXFKM ? yes : no);
    std::string version = facts.isXFIH ? "XFIH" : "";
    // Having both chunks gives "XFIH XFKM"; having neither gives the no text.
    if (facts.isXFKM) version += version.empty() ? "XFKM" : " XFKM";
    line(Tr("XFバージョンID"), version.empty() ? no : version);
    for (size_t i = 0; i < facts.trackNames.size(); ++i)
        text += "Track: " + Utility::IntText(int64_t(i) + 1) + ":" +
                SlgText::CommentText(facts.trackNames[i]) + "\n";
    return text;
}

}  // namespace

int RunInfo(const CliRun& run, CliSink& sink) {
    Song song(sink);
    Converter converter(song);
    if (!ReadInput(converter, run.options.inputs.front(), sink, run)) return 1;
    return WriteStandardOutput(InfoText(song), sink);
}

ListChoice ListChoice::Parse(const std::string& text) {
    ListChoice result;
    const std::string upper = Utility::UpperAscii(text);
    // Keywords are matched in any letter case, and track numbers count from 1.
    if (upper == "ALL" || upper == "XFIH" || upper == "XFKM") {
        result.valid = true;
        result.choice = upper == "ALL"    ? Browser::Choice::All
                        : upper == "XFIH" ? Browser::Choice::XFIH
                                          : Browser::Choice::XFKM;
        return result;
    }
    // At most nine digits keeps std::stol in range; "0" and non-digit texts stay invalid.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return result;
    const long number = std::stol(text);
    if (number < 1) return result;
    result.valid = true;
    result.choice = Browser::Choice::Track;
    // Example: "3" selects the track at index 2.
    result.track = static_cast<size_t>(number - 1);
    return result;
}

std::string ListChoice::Offered(const Song& song) {
    std::string text;
    const size_t tracks = song.gMTrk.size();
    // The choices are keywords; what joins them is of the language.
    const std::string comma = Tr("、");
    // Example: one track gives "1" before all, four give a range up to 4, and a song with no
    // tracks offers only all. xfih and xfkm follow for the chunks the song has.
    if (tracks == 1) text = "1" + comma;
    if (tracks > 1) text = Tr("1～%1", tracks) + comma;
    text += "all";
    if (song.gXFIH) text += comma + "xfih";
    if (song.gXFKM) text += comma + "xfkm";
    return text;
}

int RunList(const CliRun& run, CliSink& sink) {
    const CliOptions& options = run.options;
    Song song(sink);
    Converter converter(song);
    if (!ReadInput(converter, options.inputs.front(), sink, run)) return 1;
    const ListChoice choice = ListChoice::Parse(options.listSelector);
    // A valid selector can still name nothing in this song: a track past the last one, or an XF
    // chunk the song lacks.
    const bool lists =
        choice.valid &&
        (choice.choice == Browser::Choice::All ||
         (choice.choice == Browser::Choice::Track && choice.track < song.gMTrk.size()) ||
         (choice.choice == Browser::Choice::XFIH && song.gXFIH) ||
         (choice.choice == Browser::Choice::XFKM && song.gXFKM));
    if (!lists) {
        // A usage error, told with what the song has to list.
        song.Stop(choice.valid ? std::string(Tr("指定されたトラックはありません。"))
                               : Tr("「%1」はトラックの指定ではありません。", options.listSelector),
                  Tr("指定できるのは %1 です。", ListChoice::Offered(song)));
        // The exit status is 2, as for any usage error.
        return 2;
    }
    // Row by row as they are made, so that the listing of a long song is never held whole.
    StandardOutput out;
    std::string piece;
    // This flag is never set here, so nothing asks the listing to end early.
    const std::atomic<bool> never{false};
    Browser::Listing(
        song, run.settings, choice.choice, choice.track,
        [&](std::string_view row) {
            piece.append(row);
            piece.push_back('\n');
            // Rows are gathered into pieces of at least 64 KiB before each write.
            if (piece.size() >= (1 << 16)) {
                out.Write(piece);
                piece.clear();
            }
        },
        never);
    // This writes the last, shorter piece; Finish then flushes and reports any failure.
    out.Write(piece);
    return out.Finish(sink);
}
