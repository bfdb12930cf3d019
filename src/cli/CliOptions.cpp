/*
 * Declares the command line's options on a CLI11 app, prepares the arguments for it and checks the
 * parsed result. FindLanguage scans argv for --lang before anything else, so that DeclareOptions,
 * whose help texts go through Tr, is called in the run's language. PrepareArguments then rewrites
 * every "--list" to carry a value and reverses the list into the order CLI11 parses. After
 * parsing, ParseErrorText rewords the parser's errors, and ValidateOptions checks the combinations
 * the parser cannot check. IsTerminal and IsListSelector look at the file system to decide.
 */
#include "cli/CliOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/CliMessages.h"
#include "cli/ListChoice.h"
#include "model/Utility.h"
#include "platform/Tr.h"

#ifndef KADENZO_VERSION
#error "KADENZO_VERSION comes from the project's version in CMakeLists.txt"
#endif

const char kCliDescription[] = TrNoop(
    "Kadenzo: MIDIの曲をスタンダードMIDIファイル (SMF) とSLGテキストの間で変換します。\n"
    "  kadenzo-cli [オプション] INPUT -o OUTPUT     1つのファイルを変換 (「-」: "
    "標準入力・標準出力)\n"
    "  kadenzo-cli [オプション] INPUT... -d DIR     フォルダ DIR の中に変換\n"
    "  kadenzo-cli --info INPUT                     読み込んだ内容を表示\n"
    "  kadenzo-cli --list [N|all|xfih|xfkm] INPUT   ブラウザと同じようにイベントを一覧\n"
    "  kadenzo-cli edit SONG                        曲をSLGテキストとしてエディタで編集");

OutputType CliOptions::TypeFor(const std::string& outputPath) const {
    if (!type.empty())
        return Utility::EqualsKeyword(type, "slg") ? OutputType::SLG : OutputType::SMF;
    const size_t dot = outputPath.find_last_of('.');
    const size_t slash = outputPath.find_last_of('/');
    // A dot before the last slash belongs to a folder name: "out.d/song" has no extension and is
    // SMF, while "song.txt" or "SONG.Slg" is SLG.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return OutputType::SMF;
    const std::string ext = Utility::UpperAscii(outputPath.substr(dot + 1));
    return ext == "SLG" || ext == "TXT" ? OutputType::SLG : OutputType::SMF;
}

namespace {

// The separator of a list of choices in a text.
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : Tr("、")) + word;
    return text;
}

// One of words, in any letter case when ignoreCase; the usage error names them all.
CLI::Validator OneOf(std::vector<std::string> words, bool ignoreCase) {
    return CLI::Validator(
        [words, ignoreCase](std::string& input) -> std::string {
            for (const std::string& word : words)
                if (ignoreCase ? Utility::EqualsKeyword(input, word) : input == word) return {};
            return Tr("「%1」は使えません。%2 のどれかを指定してください。", input, Joined(words));
        },
        "");
}

// A whole number from lo to hi, in decimal digits.
CLI::Validator WholeNumber(int lo, int hi) {
    return CLI::Validator(
        [lo, hi](std::string& input) -> std::string {
            // At most nine digits keeps std::stol within the range of long. An empty or non-digit
            // input becomes -1, which is below the lo of 1 used here, so it fails.
            const bool digits = !input.empty() && input.size() <= 9 &&
                                input.find_first_not_of("0123456789") == std::string::npos;
            const long value = digits ? std::stol(input) : -1;
            if (value >= lo && value <= hi) return {};
            return Tr("「%1」は %2～%3 の整数で指定してください。", input, lo, hi);
        },
        "");
}

}  // namespace

// The callbacks capture o by reference, so options must outlive the parse of app.
void DeclareOptions(CLI::App& app, CliOptions& o) {
    // CLI11's own words in the help, in the language of the run; the names of values (INPUT,
    // OUTPUT, DIR, N) are the same in every language, as in the manual page.
    app.get_formatter()->label("Usage", Tr("使い方"));
    app.get_formatter()->label("Positionals", Tr("引数"));
    app.option_defaults()->group(Tr("オプション"));
    app.set_help_flag("-h,--help", Tr("この説明を表示して終わります"));
    app.set_version_flag("--version", "kadenzo-cli " KADENZO_VERSION,
                         Tr("バージョンを表示して終わります"));
    app.add_option("INPUT", o.inputs,
                   Tr("入力ファイル (SMF または SLG)。「-」は標準入力から読み込みます"))
        ->type_name("");
    app.add_option("-o,--output", o.output,
                   Tr("出力ファイル。「-」は標準出力に書き出します (SMFは端末には書き出しません)"))
        ->type_name("OUTPUT");
    app.add_option("-d,--dir", o.dir,
                   Tr("1つ以上の入力の出力先のフォルダ (なければ作ります)。ファイル名は NAME.MID "
                      "または NAME.SLG"))
        ->type_name("DIR");
    app.add_option("-t,--type", o.type,
                   Tr("出力の種類: smf または slg (既定: 出力の拡張子から。.mid/.midi は smf、"
                      ".slg/.txt は slg、その他は smf)"))
        ->type_name("smf|slg")
        ->check(OneOf({"smf", "slg"}, true));
    app.add_option(
           "-f,--format", o.format,
           Tr("書き出すSMFのフォーマット: 0 または 1 (既定: 曲のフォーマット。フォーマット2の"
              "曲はトラックをそのまま保つか、フォーマット0にまとめるか、--by-channel で"
              "フォーマット1になります)"))
        ->type_name("0|1")
        ->check(OneOf({"0", "1"}, false));
    app.add_flag("--by-channel", o.byChannel,
                 Tr("チャンネルごとにトラックを作り直します (フォーマット1)"));
    app.add_flag(
        "--xf-text", o.xfText,
        Tr("XFのスタイルメッセージ (コード、リハーサルマークとフレーズマーク、ガイドデータ) "
           "をテキストイベントとマーカーイベントに変換します"));
    app.add_flag("--lyrics", o.lyrics, Tr("XFカラオケの歌詞を歌詞イベントに変換します"));
    app.add_flag("--no-comment", o.noComment, Tr("SLG: コメントを書き出しません"));
    app.add_flag("--end-time", o.endTime, Tr("SLG: トラックの終わりの行に時間を書き出します"));
    app.add_option("--center-c", o.centerC, Tr("SLG: 中央のドの名前。C3 (既定) または C4"))
        ->type_name("C3|C4")
        ->check(OneOf({"C3", "C4"}, true));
    app.add_flag("--force", o.force, Tr("-d で: 実行の前からあったファイルを上書きします"));
    app.add_option(
           "-j,--jobs", o.jobs,
           Tr("N 個のスレッドで変換します。1～64 (既定: プロセッサ1つに1つ、小さなファイル"
              "にはその4倍まで)。複数のファイルを並べて、大きな曲はトラックを並べて変換します"))
        ->type_name("N")
        ->check(WholeNumber(1, 64));
    app.add_flag("-q,--quiet", o.quiet, Tr("中止のメッセージだけを表示します"));
    app.add_flag("--info", o.info, Tr("曲の名前、種類、フォーマットとトラックを表示します"));
    // each runs once for every value given. PrepareArguments always gives --list a value, so list
    // is set whenever --list appears, whatever the selector is.
    app.add_option("--list", o.listSelector,
                   Tr("トラック N (1から)、すべてのトラック (既定) または XFチャンクのブラウザの行"
                      "を表示します"))
        ->type_name("[N|all|xfih|xfkm]")
        ->each([&o](const std::string&) { o.list = true; });
    app.add_option("--lang", o.lang,
                   Tr("メッセージと説明の言語: ja (日本語)、en (英語)、auto (ロケールに従う。"
                      "既定)"))
        ->type_name("ja|en|auto")
        ->check(OneOf({"ja", "en", "auto"}, true));

    // The subcommand binds --center-c and --lang to the same fields as the main app, so either
    // place sets them.
    CLI::App* edit = app.add_subcommand(
        "edit", Tr("曲をSLGテキストとしてエディタ (VISUAL、EDITOR) で開き、閉じたら読み込んで"
                   "曲に書き戻します"));
    edit->group(Tr("コマンド"));
    edit->get_formatter()->label("Usage", Tr("使い方"));
    edit->get_formatter()->label("Positionals", Tr("引数"));
    edit->option_defaults()->group(Tr("オプション"));
    edit->set_help_flag("-h,--help", Tr("この説明を表示して終わります"));
    edit->add_option("SONG", o.editSong, Tr("編集する曲 (SMF または SLG)"))->type_name("");
    edit->add_flag("--no-backup", o.noBackup, Tr("書き戻す前の曲を SONG~ として残しません"));
    edit->add_option("--center-c", o.centerC, Tr("SLG: 中央のドの名前。C3 (既定) または C4"))
        ->type_name("C3|C4")
        ->check(OneOf({"C3", "C4"}, true));
    edit->add_option("--lang", o.lang,
                     Tr("メッセージと説明の言語: ja (日本語)、en (英語)、auto (ロケールに従う。"
                        "既定)"))
        ->type_name("ja|en|auto")
        ->check(OneOf({"ja", "en", "auto"}, true));
    // The callback runs only when edit was parsed, and ValidateOptions relies on this flag to tell
    // an edit run from the others.
    edit->callback([&o] { o.edit = true; });
}

LanguageAsked FindLanguage(int argc, char** argv) {
    LanguageAsked asked;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments after "--" are inputs, even one named --lang.
        if (argument == "--") break;
        std::optional<std::string_view> value;
        // A trailing "--lang" with no value is skipped here and left for the parser to report.
        if (argument == "--lang" && i + 1 < argc)
            value = argv[++i];
        else if (argument.starts_with("--lang="))
            value = argument.substr(7);
        if (!value) continue;
        asked.given = true;
        // Every occurrence overwrites the one before, so the last counts. An unknown name leaves
        // choice empty while given is set, which is the case LanguageError is for.
        asked.choice = Language::ParseChoice(*value);
    }
    return asked;
}

std::string LanguageError() {
    return Tr("--lang: 言語は ja、en または auto で指定してください。");
}

std::string UsageText(const std::string& why) {
    return "kadenzo-cli: " + why + "\n" + Tr(kMoreHelp) + "\n";
}

std::string ParseErrorText(const CLI::Error& error) {
    const std::string text = error.what();
    // CLI11's texts name the option first: "--output: 1 required TEXT missing".
    const std::string option = text.substr(0, text.find(':'));
    const auto has = [&text](const char* words) { return text.find(words) != std::string::npos; };
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument was not expected: X", "... arguments were not expected: X Y"
        const size_t colon = text.find(": ");
        // Example: "The following arguments were not expected: a b" gives "a b", and the plural
        // form is chosen.
        const std::string extra = colon == std::string::npos ? text : text.substr(colon + 2);
        return TrN("次の引数は使えません: %1", "次の引数は使えません: %1",
                   has("arguments were") ? 2 : 1, extra);
    }
    const bool mismatch = dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr;
    // Only these parser texts are recognised, by their English words: a missing value and an
    // option given more than once.
    if (mismatch && has(" missing")) return Tr("%1 に値がありません。", option);
    if (mismatch && has("At Most")) return Tr("%1 は一度だけ指定できます。", option);
    // This is a value handed to an option that is a flag.
    if (dynamic_cast<const CLI::ConversionError*>(&error) &&
        (has("for a flag") || has("true/false")))
        return Tr("%1 は値を取りません。", option);
    // The validators' texts are the program's own ("--type: " and why), and anything else is
    // said in the parser's words.
    return text;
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
    // Only character devices can be terminals, so anything else is refused without being opened.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // O_NONBLOCK keeps the open from waiting on a device, and O_NOCTTY keeps a terminal from
    // becoming the process's controlling one. The descriptor is closed right after isatty.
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
    // A valid selector such as 2, all or XFIH is taken at once, even when a file of that name
    // exists.
    if (ListChoice::Parse(args[i]).valid) return true;
    const bool followed = i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-';
    // Example: "--list 0 song.mid" with no file named 0 takes 0 as the selector, which is reported
    // later as wrong. "--list song.mid" alone is not followed by anything, so song.mid stays an
    // input.
    return followed && !args[i].empty() && args[i][0] != '-' && !IsExistingPath(args[i]);
}

}  // namespace

std::vector<std::string> PrepareArguments(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--list") continue;
        // The selector is folded into one argument and erased from the list, so the loop moves
        // past it.
        if (IsListSelector(args, i + 1)) {
            args[i] = "--list=" + args[i + 1];
            args.erase(args.begin() + static_cast<ptrdiff_t>(i) + 1);
        } else {
            // Without a selector the listing covers all tracks, and the option still gets a value
            // for CLI11.
            args[i] = "--list=all";
        }
    }
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    return args;
}

std::string ValidateOptions(const CliOptions& o) {
    if (o.edit) {
        // jobs above 0 and format 0 or above mean that they were given, since their defaults are 0
        // and -1.
        const bool others = !o.inputs.empty() || !o.output.empty() || !o.dir.empty() ||
                            !o.type.empty() || o.format >= 0 || o.byChannel || o.xfText ||
                            o.lyrics || o.noComment || o.endTime || o.info || o.list || o.force ||
                            o.quiet || o.jobs > 0;
        if (others)
            return Tr("edit に使えるオプションは --no-backup、--center-c と --lang だけです。");
        if (o.editSong.empty()) return Tr("edit には曲のファイルを1つ指定してください。");
        // Standard input is the terminal the editing is done on.
        if (o.editSong == "-") return Tr("edit: 標準入力の曲は編集できません。");
        return {};
    }
    // The checks run in order, and the first one that fails is the one reported.
    if (o.inputs.empty()) return Tr("入力ファイルがありません。");
    if (o.info && o.list) return Tr("--info と --list は一緒には使えません。");
    if (!o.Converting()) {
        if (o.inputs.size() != 1 || !o.output.empty() || !o.dir.empty())
            return Tr("--info と --list には入力ファイルを1つだけ指定し、出力は指定しません。");
        return {};
    }
    // Giving both fails the same way as giving neither.
    if (o.output.empty() == o.dir.empty())
        return Tr("-o OUTPUT か -d DIR のどちらか一方を指定してください。");
    if (!o.output.empty() && o.inputs.size() != 1)
        return Tr(
            "-o には入力ファイルを1つだけ指定できます。複数のときは -d DIR を使ってください。");
    if (o.format == 0 && o.byChannel)
        return Tr("--by-channel はフォーマット1で書き出すときに使えます。");
    // Standard input is refused with -d even when it is listed among other inputs.
    if (!o.dir.empty() && std::count(o.inputs.begin(), o.inputs.end(), "-") > 0)
        return Tr("標準入力 (「-」) には -o OUTPUT が必要です。");
    // This is checked only for -o. For SMF, both "-" on a terminal and a path such as /dev/tty are
    // refused, while SLG text may go there.
    if (!o.output.empty() && o.TypeFor(o.output) == OutputType::SMF && IsTerminal(o.output))
        return Tr(
            "SMFはバイナリデータなので端末には書き出しません。テキストには -t slg を指定するか、"
            "標準出力をリダイレクトしてください (> song.mid)。");
    return {};
}
