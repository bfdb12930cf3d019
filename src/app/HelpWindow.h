// The help window: the installed documentation (the user's manual in the window's language and
// the SLG format page) read from its Markdown files and shown in the application, with the
// manual's pictures of the window.
#pragma once

#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

namespace Gui {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { Manual, SlgFormat };

    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page; false (after a stop box) when its file is not found.
    bool ShowPage(Page page);
    // The file of a page (the manual in the window's language), looked for where the
    // documentation is installed, then in the source tree the program was built from; empty
    // when there is none.
    static QString FindPage(Page page);
    static QString FindFile(const QString& name);
    // The folders looked in, in order.
    static QStringList Folders();
    // The file of a picture of the manual ("manual/en/main-window.png"): beside the page, else
    // where the build made it; empty when there is none.
    static QString FindPicture(const QString& page, const QString& name);

    QTextBrowser* tHelp;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool ShowFile(const QString& path);
    void Follow(const QUrl& link);
};

}  // namespace Gui
