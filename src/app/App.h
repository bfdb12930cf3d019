// The application object: start-up (the window's language, the name tables, the field
// separator, the main window) and document requests (files named on the command line or handed
// over by the desktop).
#pragma once

#include <QApplication>
#include <QStringList>
#include <memory>

#include "platform/Language.h"

namespace Gui {

class MainWIndow;

class App : public QApplication {
    Q_OBJECT
public:
    // Shows the window's texts, and Qt's own, in language.
    App(int& argc, char** argv, Language::Code language);
    ~App() override;

    // Opens the main window and takes the files as document requests.
    void Open(const QStringList& files);
    MainWIndow* Window() const { return window_.get(); }

protected:
    bool event(QEvent* event) override;

private:
    std::unique_ptr<MainWIndow> window_;
};

}  // namespace Gui
