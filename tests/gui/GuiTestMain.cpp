// Runs the desktop application's Qt Test classes: all of them, or the one named first
// (kadenzo_gui_tests ReadTest [Qt Test options]). Uses the offscreen platform unless told
// otherwise.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "GuiTestMain.h"
#include "app/Translation.h"
#include "model/Song.h"

namespace guitest {

std::vector<Suite>& Suites() {
    static std::vector<Suite> suites;
    return suites;
}

}  // namespace guitest

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What the windows keep between runs goes to a folder of this run, never the user's.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    // The tests read the Japanese texts, whatever the locale; EnglishTest switches for its own.
    Gui::Translation::Install(Language::Code::Japanese);

    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    std::vector<char*> args{argv[0]};
    for (int i = only ? 2 : 1; i < argc; ++i)
        args.push_back(argv[i]);
    int status = 0;
    bool ran = false;
    for (const guitest::Suite& suite : guitest::Suites()) {
        if (only && std::strcmp(only, suite.name) != 0) continue;
        ran = true;
        std::unique_ptr<QObject> test = suite.make();
        status |= QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return ran ? status : 2;
}
