// Takes the README's screenshots, in Japanese and in English: the main window (the bundled XF song
// read and written as SLG), the browser (all tracks in their columns, a search under way) and the
// SLG settings dialog. Run it under a display with a Japanese font:
//   xvfb-run -a kadenzo_screenshots DIR
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/App.h"
#include "app/MainWIndow.h"
#include "app/SLGOption.h"
#include "app/Translation.h"
#include "model/MyGlobal.h"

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

// Lets the windows paint.
void Settle() {
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

// The windows of one language, in files ending in suffix ("" or "-en").
bool Shoot(Language::Code language, const QString& folder, const QString& suffix,
           const QTemporaryDir& work) {
    Gui::Translation::Install(language);
    // A window made now shows the language just installed.
    auto window = std::make_unique<Gui::MainWIndow>();
    window->show();
    Gui::Browser& browser = *window->BrowserWindow();
    Await(&browser, &Gui::Browser::ListingDone,
          [&] { window->Read(QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid")); });
    window->rFileFormatSLG->setChecked(true);
    window->cXFSM->setChecked(true);
    QDir(work.path()).mkpath(QStringLiteral("Music"));
    Await(&window->Song(), &Gui::SongThread::Written, [&] {
        window->Song().Write(window->Request(), window->Settings(),
                             work.filePath(QStringLiteral("Music/xf-song.SLG")));
    });
    browser.resize(browser.maximumWidth(), 460);
    browser.ShowFind();
    browser.eFind->setText(QStringLiteral("F#1 70"));
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Gui::SLGOption settings(window->Settings(), &browser, window.get());
    settings.show();
    Settle();
    return window->grab().save(folder + QStringLiteral("/main-window") + suffix +
                               QStringLiteral(".png")) &&
           browser.grab().save(folder + QStringLiteral("/browser") + suffix +
                               QStringLiteral(".png")) &&
           settings.grab().save(folder + QStringLiteral("/slg-settings") + suffix +
                                QStringLiteral(".png"));
}

}  // namespace

int main(int argc, char** argv) {
    Gui::App app(argc, argv, Language::Code::Japanese);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The windows' places and the recent files of this run stay out of the user's settings.
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    InitializeApplication();
    const bool ok = Shoot(Language::Code::Japanese, folder, QString(), work) &&
                    Shoot(Language::Code::English, folder, QStringLiteral("-en"), work);
    return ok ? 0 : 1;
}
