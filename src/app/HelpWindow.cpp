#include "app/HelpWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/Kept.h"
#include "app/MessageBoxes.h"
#include "app/Translation.h"

namespace Gui {

namespace {

// The page's pictures are looked for beside it, then where the build made them.
class PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override {
        // The document asks with the name resolved against the page ("file:.../manual/...").
        const QUrl resolved = source().resolved(name);
        const QString local = resolved.isLocalFile() ? resolved.toLocalFile() : QString();
        if (type == QTextDocument::ImageResource && !local.isEmpty() && !QFileInfo::exists(local)) {
            const QString page = source().toLocalFile();
            const QString found = HelpWindow::FindPicture(
                page, QDir(QFileInfo(page).absolutePath()).relativeFilePath(local));
            if (!found.isEmpty())
                return QTextBrowser::loadResource(type, QUrl::fromLocalFile(found));
        }
        return QTextBrowser::loadResource(type, name);
    }
};

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("ヘルプ - Kadenzo"));
    resize(760, 640);
    tHelp = new PageBrowser(this);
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
    if (page == Page::SlgFormat) return FindFile(QStringLiteral("slg-format.md"));
    return FindFile(Translation::Installed() == Language::Code::English
                        ? QStringLiteral("manual.md")
                        : QStringLiteral("manual-ja.md"));
}

QString HelpWindow::FindPicture(const QString& page, const QString& name) {
    // Installed, the pictures lie beside the page; a page of the source tree shows those the
    // build took, before any an older installation left.
    QStringList folders{QFileInfo(page).absolutePath(), QStringLiteral(KADENZO_BINARY_DIR)};
    folders << Folders();
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile()) return file.absoluteFilePath();
    }
    return {};
}

bool HelpWindow::ShowPage(Page page) {
    const QString path = FindPage(page);
    if (path.isEmpty()) {
        ShowMessageBox(Message::Kind::Stop,
                       page == Page::Manual ? tr("マニュアルが見つかりません。")
                                            : tr("SLGフォーマットの説明が見つかりません。"),
                       tr("インストールされた説明書を次の場所で探しました: ") +
                           Folders().join(QStringLiteral(", ")));
        return false;
    }
    return ShowFile(path);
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
