#include "cli/Commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/ListChoice.h"
#include "model/Browser.h"
#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "slg/SlgText.h"
#include "xf/MakerYamaha.h"

bool ReadInput(Converter& converter, const std::string& input, CliSink& sink) {
    sink.StartFile(InputName(input));
    const bool ok = converter.Read(input);
    ProgressBar::Finish();
    return ok;
}

int WriteStandardOutput(const std::string& text, CliSink& sink) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) == 0 && written) return 0;
    const int error = errno;
    sink.About(OutputName("-"));
    Message::DialogStopShow("書き出すことができません。",
                            error != 0 ? std::string("(") + std::strerror(error) + ")" : "");
    return 1;
}

namespace {

std::string InfoText(const std::string& input) {
    using namespace MyGlobal;
    std::string text;
    auto line = [&text](const std::string& label, const std::string& value) {
        text += label + ": " + value + "\n";
    };
    line("曲名", input == "-" ? InputName(input) : FileIO::DisplayName(input));
    line("ファイルフォーマット", gMThd->IsSMFFile ? "SMF" : "SLG");
    line("SMFフォーマット", Utility::IntText(gMThd->Format));
    line("トラック数", Utility::IntText(int64_t(gMTrk.size())));
    line("タイムベース", Utility::IntText(gTimeBase));
    line("イベント数", Utility::IntText(int64_t(gEvents.size())));
    line("XFIHチャンク", gXFIH ? "あり" : "なし");
    line("XFKMチャンク", gXFKM ? "あり" : "なし");
    std::string version = Maker_YAMAHA::IsXFIH ? "XFIH" : "";
    if (Maker_YAMAHA::IsXFKM) version += version.empty() ? "XFKM" : " XFKM";
    line("XFバージョンID", version.empty() ? "なし" : version);
    for (size_t i = 0; i < gMTrk.size(); ++i)
        text += "Track: " + Utility::IntText(int64_t(i) + 1) + ":" +
                SlgText::CommentText(gMTrk[i]->SeqName) + "\n";
    return text;
}

}  // namespace

int RunInfo(const CliOptions& options, CliSink& sink) {
    Converter converter;
    const std::string& input = options.inputs.front();
    if (!ReadInput(converter, input, sink)) return 1;
    return WriteStandardOutput(InfoText(input), sink);
}

ListChoice ListChoice::Parse(const std::string& text) {
    ListChoice result;
    const std::string upper = Utility::UpperAscii(text);
    if (upper == "ALL" || upper == "XFIH" || upper == "XFKM") {
        result.valid = true;
        result.choice = upper == "ALL"    ? Browser::Choice::All
                        : upper == "XFIH" ? Browser::Choice::XFIH
                                          : Browser::Choice::XFKM;
        return result;
    }
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return result;
    const long number = std::stol(text);
    if (number < 1) return result;
    result.valid = true;
    result.choice = Browser::Choice::Track;
    result.track = static_cast<size_t>(number - 1);
    return result;
}

std::string ListChoice::Offered() {
    using namespace MyGlobal;
    std::string text;
    if (gMTrk.size() == 1) text = "1、";
    if (gMTrk.size() > 1) text = "1～" + Utility::IntText(int64_t(gMTrk.size())) + "、";
    text += "all";
    if (gXFIH) text += "、xfih";
    if (gXFKM) text += "、xfkm";
    return text;
}

int RunList(const CliOptions& options, CliSink& sink) {
    Converter converter;
    const std::string& input = options.inputs.front();
    if (!ReadInput(converter, input, sink)) return 1;
    const ListChoice choice = ListChoice::Parse(options.listSelector);
    std::vector<std::string> rows;
    if (choice.valid) rows = Browser::Listing(choice.choice, choice.track);
    if (rows.empty()) {
        // A usage error, told with what the song has to list.
        Message::DialogStopShow(
            choice.valid ? "指定されたトラックはありません。"
                         : "「" + options.listSelector + "」はトラックの指定ではありません。",
            "指定できるのは " + ListChoice::Offered() + " です。");
        return 2;
    }
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return WriteStandardOutput(text, sink);
}
