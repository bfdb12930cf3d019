// kadenzo: the desktop application.
#include <QCommandLineParser>

#include "app/App.h"

int main(int argc, char** argv) {
    Gui::App app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kadenzo: MIDIファイル(SMF)とMIDIテキスト(SLG)の変換"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("読み込むファイル(SMF または SLG)"),
                                 QStringLiteral("[file...]"));
    parser.process(app);
    app.Open(parser.positionalArguments());
    return app.exec();
}
