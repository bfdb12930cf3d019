// Takes the pictures of the window from the program as it is built:
//   kadenzo_screenshots DIR             the README's: the main window (the bundled XF song read
//                                       and written as SLG) and the browser (all tracks in their
//                                       columns, a search under way) in Japanese and in English,
//                                       the SLG settings dialog and a message box in English
//   kadenzo_screenshots --manual DIR    the user's manual's, in DIR/ja and DIR/en: those and the
//                                       "Edit as text" window with the cautions of an edit
// It needs a Japanese font, and runs on any display or on Qt's offscreen platform (the build
// takes the manual's pictures that way):
//   xvfb-run -a kadenzo_screenshots DIR
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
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
#include "app/TextEditWindow.h"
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

// The browser at its full width, with a search under way.
void SearchUnderWay(Gui::Browser& browser) {
    browser.resize(browser.maximumWidth(), 460);
    browser.ShowFind();
    browser.eFind->setText(QStringLiteral("F#1 70"));
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Await(&browser, &Gui::Browser::FindDone, [&] { browser.FindNext(); });
    Settle();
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
    SearchUnderWay(browser);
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

// A box shown while work runs, saved as file.
bool SaveBoxOf(const QString& file, const std::function<void()>& work, Gui::MainWIndow& window) {
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            saved = saved || box->grab().save(file);
            box->accept();
        }
    });
    poll.start(300);
    Await(&window, &Gui::MainWIndow::ReadDone, work);
    return saved;
}

// The manual's pictures of one language, in folder.
bool ShootManual(Language::Code language, const QString& folder, const QTemporaryDir& work) {
    Gui::Translation::Install(language);
    QDir().mkpath(folder);
    const auto file = [&](const char* name) {
        return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    };
    auto window = std::make_unique<Gui::MainWIndow>();
    window->show();
    Gui::Browser& browser = *window->BrowserWindow();
    const QString music = work.filePath(QStringLiteral("home/user/Music"));
    QDir().mkpath(music);
    const QString song = music + QStringLiteral("/xf-song.mid");
    QFile::remove(song);
    QFile::copy(QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid"), song);
    Await(&browser, &Gui::Browser::ListingDone, [&] { window->Read(song); });
    window->rFileFormatSLG->setChecked(true);
    window->cXFSM->setChecked(true);
    Await(&window->Song(), &Gui::SongThread::Written, [&] {
        window->Song().Write(window->Request(), window->Settings(),
                             music + QStringLiteral("/xf-song.SLG"));
    });
    SearchUnderWay(browser);
    if (!window->grab().save(file("main-window")) || !browser.grab().save(file("browser")))
        return false;
    Gui::SLGOption settings(window->Settings(), &browser, window.get());
    settings.show();
    Settle();
    if (!settings.grab().save(file("slg-settings"))) return false;
    settings.close();

    // Edit as text, after a save with a note typed with spaces and a note without its length.
    window->EditAsText();
    Gui::TextEditWindow* edit = window->TextEditing();
    if (!edit) return false;
    // Started comes from the edit window's thread, through the event loop.
    Await(edit, &Gui::TextEditWindow::Started, [] {});
    QFile text(edit->TextFile());
    if (!text.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = text.readAll();
    text.close();
    // Before the end of the last track.
    const qsizetype end = bytes.lastIndexOf('\n', bytes.lastIndexOf("\t@END"));
    if (end < 0) return false;
    bytes.insert(end + 1, "004|1|000 1:C3 100 1|000\n004|2|000\t1:E3\t100\n");
    Await(edit, &Gui::TextEditWindow::Checked, [&] {
        if (text.open(QIODevice::WriteOnly)) text.write(bytes);
        text.close();
    });
    edit->resize(720, 300);
    Settle();
    if (!edit->grab().save(file("edit-window"))) return false;
    edit->Discard();

    // A caution of the reader, with the place it names.
    const QString slg = music + QStringLiteral("/edited.slg");
    QFile document(slg);
    if (!document.open(QIODevice::WriteOnly)) return false;
    document.write(
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"
        "001|1|000\t@TEMPO\t120\n@END\n@MTrk\n001|1|000 1:C3 100 1|000\n@END\n");
    document.close();
    return SaveBoxOf(
        file("message-box"), [&] { window->Read(slg); }, *window);
}

}  // namespace

int main(int argc, char** argv) {
    Gui::App app(argc, argv, Language::Code::Japanese);
    const bool manual = argc > 1 && QLatin1String(argv[1]) == QLatin1String("--manual");
    const int at = manual ? 2 : 1;
    const QString folder = argc > at ? QString::fromLocal8Bit(argv[at]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The windows' places and the recent files of this run stay out of the user's settings, and
    // the edit window starts no editor.
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    qputenv("KADENZO_EDITOR", "true");
    if (manual)
        return ShootManual(Language::Code::Japanese, folder + QStringLiteral("/ja"), work) &&
                       ShootManual(Language::Code::English, folder + QStringLiteral("/en"), work)
                   ? 0
                   : 1;
    // The Japanese windows, and the English ones with a dialog and a box.
    const bool ok = Shoot(Language::Code::Japanese, folder, QString(), false, work) &&
                    Shoot(Language::Code::English, folder, QStringLiteral("-en"), true, work);
    return ok ? 0 : 1;
}
