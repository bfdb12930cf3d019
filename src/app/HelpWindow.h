// The help window: the installed documentation (the README and the SLG format page) read from
// its Markdown files and shown in the application.
#pragma once

#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

namespace Gui {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { Readme, SlgFormat };

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page; false (after a stop box) when its file is not found.
    bool ShowPage(Page page);
    // The file of a page, looked for where the documentation is installed, then in the source
    // tree the program was built from; empty when there is none.
    static QString FindPage(Page page);
    static QString FindFile(const QString& name);
    // The folders looked in, in order.
    static QStringList Folders();

    QTextBrowser* tHelp;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ShowFile(const QString& path);
    void ScrollToHeading(const QString& heading);
    void Follow(const QUrl& link);
};

}  // namespace Gui
