// kadenzo: the desktop application.
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/App.h"

namespace {

const char kHelp[] =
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
    "  Qtの標準オプション (-platform, -style など) も使えます。\n"
    "\n"
    "画面 (ディスプレイ) が必要です。画面のない所での変換には kadenzo-cli を使ってください。\n";

// Qt's messages while the application object starts: held back, because a start without a
// display ends in Qt's fatal message (and an abort), which becomes one clear line instead.
std::vector<std::pair<QtMsgType, QString>> gHeld;
QtMessageHandler gPrevious = nullptr;

std::string NoDisplay() {
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    const bool chosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    std::string line = "kadenzo: ";
    if (!chosen && display.empty() && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        line += "画面がありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。";
    else if (!chosen)
        line += "画面 " + display + " に接続できません。";
    else
        line += "画面のプラットフォーム " + qEnvironmentVariable("QT_QPA_PLATFORM").toStdString() +
                " を使えません。";
    return line +
           " デスクトップのセッションで起動するか、xvfb-run kadenzo で仮想の画面を使って"
           "ください (画面なしの変換は kadenzo-cli でできます)。";
}

void Starting(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", NoDisplay().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    gHeld.emplace_back(type, message);
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display: they are answered before Qt looks for one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help" || argument == "-?" ||
            argument == "--help-all") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("kadenzo %s\n", KADENZO_VERSION);
            return 0;
        }
    }
    gPrevious = qInstallMessageHandler(Starting);
    Gui::App app(argc, argv);
    qInstallMessageHandler(gPrevious);
    for (const auto& [type, message] : gHeld)
        gPrevious(type, QMessageLogContext(), message);
    gHeld.clear();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)の変換"));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("読み込むファイル(SMF または SLG)"),
                                 QStringLiteral("[file...]"));
    parser.process(app);
    app.Open(parser.positionalArguments());
    return app.exec();
}
