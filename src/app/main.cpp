// kadenzo: the desktop application.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/Translation.h"

namespace {

// Context passed to every lookup in Text; it must match the context named in each
// QT_TRANSLATE_NOOP marker of this file, or the lookup misses.
const char kContext[] = "kadenzo";

const char kHelp[] = QT_TRANSLATE_NOOP(
    "kadenzo",
    "使い方: kadenzo [オプション] [ファイル...]\n"
    "Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)を相互に変換するデスクトップアプリケーション\n"
    "\n"
    "引数:\n"
    "  ファイル       起動してすぐに読み込むファイル (SMF または SLG)。"
    "いくつか指定したときは最初の1つを読み込みます\n"
    "\n"
    "オプション:\n"
    "  -h, --help     この説明を表示して終わります\n"
    "  -v, --version  バージョンを表示して終わります\n"
    "  --lang 言語    この起動での表示の言語: ja (日本語)、en (英語)、auto (ロケールに従う)\n"
    "  Qtの標準オプション (-platform, -style など) も使えます。\n"
    "\n"
    "画面 (ディスプレイ) が必要です。画面のない所での変換には kadenzo-cli を使ってください。\n");

// The language of this run, known before the application object exists: the help and the
// message of a start without a display are in it too.
Language::Code gLanguage = Language::Code::Japanese;

// Reads gLanguage, so callers must set it first. The lookup goes through Gui::Translation, not
// QCoreApplication::translate, because no application object exists yet when help and startup
// errors are printed.
QString Text(const char* source) {
    return Gui::Translation::Text(gLanguage, kContext, source);
}

// Qt's messages while the application object starts: held back, because a start without a
// display ends in Qt's fatal message (and an abort), which becomes one clear line instead.
std::vector<std::pair<QtMsgType, QString>> gHeld;
// The handler in place before Starting; it is restored once App is built and then receives the
// held messages.
QtMessageHandler gPrevious = nullptr;

// Picks one of three causes. With no platform chosen and neither display variable set, there is no
// display at all. With no platform chosen but a variable set, the display in DISPLAY can't be
// reached. With QT_QPA_PLATFORM set, that platform can't be used. The advice line is then
// appended.
std::string NoDisplay() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const bool chosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    QString line = QStringLiteral("kadenzo: ");
    if (!chosen && display.isEmpty() && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        line += Text(QT_TRANSLATE_NOOP(
            "kadenzo", "画面がありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。"));
    } else if (!chosen) {
        line += Text(QT_TRANSLATE_NOOP("kadenzo", "画面 %1 に接続できません。")).arg(display);
    } else {
        line += Text(QT_TRANSLATE_NOOP("kadenzo", "画面のプラットフォーム %1 を使えません。"))
                    .arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
    }
    line += Text(QT_TRANSLATE_NOOP("kadenzo",
                                   " デスクトップのセッションで起動するか、xvfb-run kadenzo で"
                                   "仮想の画面を使ってください (画面なしの変換は kadenzo-cli で"
                                   "できます)。"));
    return line.toStdString();
}

void Starting(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", NoDisplay().c_str());
        std::fflush(stderr);
        // _Exit runs no atexit handlers or static destructors and skips Qt's abort, so held
        // messages are never printed and the exit code is 1.
        std::_Exit(1);
    }
    gHeld.emplace_back(type, message);
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display: they are answered before Qt looks for one.
    std::optional<Language::Choice> asked;
    bool help = false;
    // Scans the raw arguments before Qt sees them and stops at "--". --lang consumes the next
    // argument, so that value is never treated as an option itself.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help" || argument == "-?" ||
            argument == "--help-all")
            help = true;
        // Version wins even after a help flag: "kadenzo -h -v" prints the version, because help is
        // only noted.
        if (argument == "-v" || argument == "--version") {
            std::printf("kadenzo %s\n", KADENZO_VERSION);
            return 0;
        }
        std::optional<std::string_view> language;
        if (argument == "--lang")
            language = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
        else if (argument.starts_with("--lang="))
            language = argument.substr(7);
        if (language) {
            // Each --lang replaces the last, so "--lang en --lang=ja" runs in Japanese.
            asked = Language::ParseChoice(*language);
            if (!asked) {
                // Said in the language the program would have used.
                gLanguage = Gui::Translation::AtStart();
                std::fprintf(stderr, "kadenzo: --lang: %s\n",
                             Text(QT_TRANSLATE_NOOP(
                                      "kadenzo", "言語は ja、en または auto で指定してください。"))
                                 .toStdString()
                                 .c_str());
                // Exit code 2 marks a usage error, as distinct from 1.
                return 2;
            }
        }
    }
    gLanguage = Gui::Translation::AtStart(asked);
    if (help) {
        std::fputs(Text(kHelp).toStdString().c_str(), stdout);
        return 0;
    }
    // The handler is active only while App is constructed, the point where a missing display ends
    // in a fatal message.
    gPrevious = qInstallMessageHandler(Starting);
    Gui::App app(argc, argv, gLanguage);
    qInstallMessageHandler(gPrevious);
    // Replays the held messages in arrival order with an empty context, since the original context
    // was not kept.
    for (const auto& [type, message] : gHeld)
        gPrevious(type, QMessageLogContext(), message);
    gHeld.clear();

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "kadenzo", "Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)の変換"));
    parser.addOption(QCommandLineOption(
        QStringLiteral("lang"), QCoreApplication::translate("kadenzo", "表示の言語 (ja, en, auto)"),
        QStringLiteral("lang")));
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("kadenzo", "読み込むファイル(SMF または SLG)"),
        QStringLiteral("[file...]"));
    parser.process(app);
    app.Open(parser.positionalArguments());
    return app.exec();
}
