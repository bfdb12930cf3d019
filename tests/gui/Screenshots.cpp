// Takes the README's screenshots of the main window and of the browser with the bundled XF song
// loaded. Run it under a display with a Japanese font:  xvfb-run -a kadenzo_screenshots DIR
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include "app/App.h"
#include "app/MainWIndow.h"

namespace {

// Waits for a signal, at most a few seconds.
template <class Sender, class Signal>
void Await(Sender* sender, Signal signal) {
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    Gui::App app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    app.Open({});
    Gui::MainWIndow& window = *app.Window();
    Gui::Browser& browser = *window.BrowserWindow();
    window.Read(QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid"));
    Await(&browser, &Gui::Browser::ListingDone);
    window.rFileFormatSLG->setChecked(true);
    window.cXFSM->setChecked(true);
    browser.ComboBox1->setCurrentText(QStringLiteral("12"));
    emit browser.ComboBox1->lineEdit()->returnPressed();
    Await(&window.Song(), &Gui::SongThread::Measured);
    browser.resize(browser.maximumWidth(), 400);
    QTimer::singleShot(500, &app, &QApplication::quit);
    app.exec();
    const bool ok = window.grab().save(folder + QStringLiteral("/main-window.png")) &&
                    browser.grab().save(folder + QStringLiteral("/browser.png"));
    return ok ? 0 : 1;
}
