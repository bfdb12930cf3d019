#include "app/App.h"

#include <QFileOpenEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>

#include "app/DialogAbout.h"
#include "app/MainWIndow.h"

namespace Gui {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kadenzo"));
    setApplicationVersion(QStringLiteral(KADENZO_VERSION));
    setDesktopFileName(QStringLiteral("kadenzo"));
    setWindowIcon(DialogAbout::AppIcon());
    LoadQtTranslations(*this, translator_);
}

App::~App() = default;

void App::LoadQtTranslations(QCoreApplication& app, QTranslator& translator) {
    // The window speaks Japanese, so Qt's own dialogs do too, whatever the system's language.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

void App::Open(const QStringList& files) {
    setQuitOnLastWindowClosed(true);
    // Controller, instrument, maker and universal system-exclusive names, XF names, and the
    // tab as field separator.
    window_ = std::make_unique<MainWIndow>();
    window_->show();
    // The first file is read; a note says that the others were not.
    if (!files.isEmpty())
        QTimer::singleShot(0, window_.get(), [this, files] { window_->ReadArguments(files); });
}

bool App::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen && window_) {
        window_->Read(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

}  // namespace Gui
