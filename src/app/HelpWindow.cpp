#include "app/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/Kept.h"
#include "app/MessageBoxes.h"

namespace Gui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("ヘルプ - Kadenzo"));
    resize(720, 600);
    tHelp = new QTextBrowser(this);
    Name(tHelp, "tHelp", tr("ヘルプ"), tr("Kadenzoの説明書です。リンクで他のページへ移ります"));
    tHelp->setToolTip(QString());  // a tooltip over the whole page would hide the text
    tHelp->setOpenLinks(false);
    tHelp->document()->setDocumentMargin(12);
    connect(tHelp, &QTextBrowser::anchorClicked, this, &HelpWindow::Follow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tHelp);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    Kept::RestoreGeometry(*this);
}

QStringList HelpWindow::Folders() {
    QStringList folders;
    // Installed: beside the program (a relocated install), then where it was installed to.
    folders << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../share/doc/kadenzo"));
    folders << QStringLiteral(KADENZO_DOC_DIR);
    // A program run from its build folder reads the source tree's pages.
    folders << QStringLiteral(KADENZO_SOURCE_DIR) << QStringLiteral(KADENZO_SOURCE_DIR "/docs");
    folders.removeDuplicates();
    return folders;
}

QString HelpWindow::FindFile(const QString& name) {
    for (const QString& folder : Folders()) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile()) return file.absoluteFilePath();
    }
    return {};
}

QString HelpWindow::FindPage(Page page) {
    return FindFile(page == Page::Readme ? QStringLiteral("README.md")
                                         : QStringLiteral("slg-format.md"));
}

bool HelpWindow::ShowPage(Page page) {
    const QString path = FindPage(page);
    if (path.isEmpty()) {
        ShowMessageBox(Message::Kind::Stop,
                       page == Page::Readme ? tr("READMEが見つかりません。")
                                            : tr("SLGフォーマットの説明が見つかりません。"),
                       tr("インストールされた説明書を次の場所で探しました: ") +
                           Folders().join(QStringLiteral(", ")));
        return false;
    }
    if (!ShowFile(path)) return false;
    // The README is read from the program for its part about the program.
    if (page == Page::Readme) ScrollToHeading(QStringLiteral("The desktop application"));
    return true;
}

void HelpWindow::ScrollToHeading(const QString& heading) {
    for (QTextBlock block = tHelp->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text() == heading) {
            tHelp->verticalScrollBar()->setValue(static_cast<int>(
                tHelp->document()->documentLayout()->blockBoundingRect(block).top()));
            return;
        }
    }
}

bool HelpWindow::ShowFile(const QString& path) {
    tHelp->setSearchPaths({QFileInfo(path).absolutePath()});
    tHelp->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
    const QString title =
        tHelp->documentTitle().isEmpty() ? QFileInfo(path).fileName() : tHelp->documentTitle();
    setWindowTitle(tr("%1 - Kadenzo ヘルプ").arg(title));
    show();
    raise();
    activateWindow();
    return true;
}

void HelpWindow::Follow(const QUrl& link) {
    const QUrl target = tHelp->source().resolved(link);
    if (!target.isLocalFile()) {
        QDesktopServices::openUrl(target);
        return;
    }
    QUrl page = target;
    page.setFragment(QString());
    if (page == tHelp->source().adjusted(QUrl::RemoveFragment)) {
        tHelp->scrollToAnchor(target.fragment());
        return;
    }
    QString path = target.toLocalFile();
    // Installed, the pages lie side by side, not where the source tree's links point.
    if (!QFileInfo(path).isFile()) path = FindFile(QFileInfo(path).fileName());
    if (path.isEmpty()) return;
    if (path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
        ShowFile(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    Kept::SaveGeometry(*this);
    QWidget::closeEvent(event);
}

}  // namespace Gui
