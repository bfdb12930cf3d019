// The application object: start-up (Qt's Japanese texts, the name tables, the field separator,
// the main window) and document requests (files named on the command line or handed over by the
// desktop).
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace Gui {

class MainWIndow;

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // Opens the main window and takes the files as document requests.
    void Open(const QStringList& files);
    MainWIndow* Window() const { return window_.get(); }

    // Loads Qt's own Japanese texts (file dialogs, the overwrite question) for app.
    static void LoadQtTranslations(QCoreApplication& app, QTranslator& translator);

protected:
    bool event(QEvent* event) override;

private:
    QTranslator translator_;
    std::unique_ptr<MainWIndow> window_;
};

}  // namespace Gui
