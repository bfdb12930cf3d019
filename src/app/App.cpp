#include "app/App.h"

#include <QFileOpenEvent>
#include <QTimer>

#include "app/DialogAbout.h"
#include "app/MainWIndow.h"
#include "app/Translation.h"

namespace Gui {

App::App(int& argc, char** argv, Language::Code language) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kadenzo"));
    setApplicationVersion(QStringLiteral(KADENZO_VERSION));
    setDesktopFileName(QStringLiteral("kadenzo"));
    setWindowIcon(DialogAbout::AppIcon());
    Translation::Install(language);
}

App::~App() = default;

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
