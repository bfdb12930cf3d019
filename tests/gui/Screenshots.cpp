// Takes the README's screenshots of the main window (the bundled XF song read and written as SLG)
// and of the browser (all tracks in their columns, a search under way). Run it under a display
// with a Japanese font:  xvfb-run -a kadenzo_screenshots DIR
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/App.h"
#include "app/MainWIndow.h"

namespace {

// Starts work and waits for a signal, at most a few seconds.
template <class Sender, class Signal>
void Await(Sender* sender, Signal signal, const std::function<void()>& work) {
    QEventLoop loop;
    bool done = false;
    QObject::connect(sender, signal, &loop, [&] {
        done = true;
        loop.quit();
    });
    work();
    if (done) return;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    Gui::App app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The windows' places and the recent files of this run stay out of the user's settings.
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    app.Open({});
    Gui::MainWIndow& window = *app.Window();
    Gui::Browser& browser = *window.BrowserWindow();
    Await(&browser, &Gui::Browser::ListingDone,
          [&] { window.Read(QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid")); });
    window.rFileFormatSLG->setChecked(true);
    window.cXFSM->setChecked(true);
    QDir(work.path()).mkpath(QStringLiteral("Music"));
    Await(&window.Song(), &Gui::SongThread::Written, [&] {
        window.Song().Write(window.Request(), window.Settings(),
                            work.filePath(QStringLiteral("Music/xf-song.SLG")));
    });
    browser.resize(browser.maximumWidth(), 460);
    browser.ShowFind();
    browser.eFind->setText(QStringLiteral("F#1 70"));
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    QTimer::singleShot(500, &app, &QApplication::quit);
    app.exec();
    const bool ok = window.grab().save(folder + QStringLiteral("/main-window.png")) &&
                    browser.grab().save(folder + QStringLiteral("/browser.png"));
    return ok ? 0 : 1;
}
