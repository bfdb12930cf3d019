// Takes the README's screenshots of the main window (the bundled XF song read and written as
// SLG) and of the browser (all tracks in their columns, a search under way), in Japanese and in
// English, and of the SLG settings dialog and a message box of the window in English. Run it
// under a display with a Japanese font:
//   xvfb-run -a kadenzo_screenshots DIR
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/App.h"
#include "app/MainWIndow.h"
#include "app/SLGOption.h"
#include "app/Translation.h"
#include "model/Song.h"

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

// The windows of one language, in files ending in suffix; with dialogs, also the SLG settings
// dialog and a message box.
bool Shoot(Language::Code language, const QString& folder, const QString& suffix, bool dialogs,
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
    QDir(work.path()).mkpath(QStringLiteral("home/user/Music"));
    Await(&window->Song(), &Gui::SongThread::Written, [&] {
        window->Song().Write(window->Request(), window->Settings(),
                             work.filePath(QStringLiteral("home/user/Music/xf-song.SLG")));
    });
    browser.resize(browser.maximumWidth(), 460);
    browser.ShowFind();
    browser.eFind->setText(QStringLiteral("F#1 70"));
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Settle();
    const auto file = [&](const char* name) {
        return folder + QLatin1Char('/') + QLatin1String(name) + suffix + QStringLiteral(".png");
    };
    if (!window->grab().save(file("main-window")) || !browser.grab().save(file("browser")))
        return false;
    if (!dialogs) return true;
    Gui::SLGOption settings(window->Settings(), &browser, window.get());
    settings.show();
    Settle();
    if (!settings.grab().save(file("slg-settings"))) return false;
    settings.close();
    // The window's own box: two songs given at once, of which the first is read.
    bool boxSaved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxSaved = box->grab().save(file("message-box"));
            box->accept();
        }
    });
    poll.start(300);
    Await(window.get(), &Gui::MainWIndow::ReadDone, [&] {
        window->ReadArguments({QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid"),
                               QStringLiteral(KADENZO_EXAMPLES "/song.mid")});
    });
    return boxSaved;
}

}  // namespace

int main(int argc, char** argv) {
    Gui::App app(argc, argv, Language::Code::Japanese);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The windows' places and the recent files of this run stay out of the user's settings.
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    // The Japanese windows, and the English ones with a dialog and a box.
    const bool ok = Shoot(Language::Code::Japanese, folder, QString(), false, work) &&
                    Shoot(Language::Code::English, folder, QStringLiteral("-en"), true, work);
    return ok ? 0 : 1;
}
