/*
 * Builds Standard MIDI File bytes inline from small pieces, checks the manual's pictures, answers
 * modal windows by polling, and drives a fresh main window through reads, writes, drops and the
 * command-line tool. The byte helpers nest: Note and Meta give delta-timed events, Track wraps
 * their concatenation in an MTrk chunk with its length, and Smf puts an MThd header before the
 * tracks. A ModalAnswerer polls only while it exists, so it must be made before the call that
 * opens the window it answers. ReadAndWait and WriteAs block on the window's done signals for up
 * to ten seconds.
 */
#include "GuiTest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <cstdio>

namespace guitest {

// Each value keeps only its low eight bits, so 0xFF gives the byte FF and 256 gives a zero byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(static_cast<uint8_t>(v)));
    return s;
}

// Seven bits per byte, the most significant group first, with the high bit set on every byte but
// the last. For 480 (0x1E0) the last byte is 0x60, then 480 >> 7 = 3 goes in front as 0x83, giving
// 83 60; zero gives the single byte 00.
std::string Vlq(uint32_t value) {
    std::string s(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        s.insert(s.begin(), static_cast<char>((value & 0x7F) | 0x80));
    return s;
}

// Big-endian, from the highest byte down: Be(480, 2) gives 01 E0, and bits above the byte count
// are dropped.
static std::string Be(uint32_t value, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return s;
}

std::string Track(const std::string& events) {
    // The length after the tag counts the event bytes only, in four bytes.
    return "MTrk" + Be(static_cast<uint32_t>(events.size()), 4) + events;
}

std::string Meta(uint32_t delta, int type, const std::string& data) {
    // FF, the type, the data's length as a variable-length quantity, then the data; End below is
    // type 2F with no data, so its bytes are 00 FF 2F 00.
    return Vlq(delta) + Bytes({0xFF, type}) + Vlq(static_cast<uint32_t>(data.size())) + data;
}

std::string Note(uint32_t delta, int status, int note, int velocity) {
    // The status byte is written for every event, so the events never rely on running status.
    return Vlq(delta) + Bytes({status, note, velocity});
}

std::string End() {
    return Meta(0, 0x2F, "");
}

std::string Smf(int format, const std::vector<std::string>& tracks, const std::string& extra) {
    // Header length 6, then the format, the number of tracks given and 480 ticks per quarter note;
    // extra goes after the last track, outside any chunk.
    std::string s = "MThd" + Be(6, 4) + Be(static_cast<uint32_t>(format), 2) +
                    Be(static_cast<uint32_t>(tracks.size()), 2) + Be(480, 2);
    for (const std::string& track : tracks)
        s += track;
    return s + extra;
}

void ExpectManualPictures(Gui::HelpWindow& help, QWidget& window) {
#ifndef KADENZO_MANUAL_PICTURES
    // A build under the sanitizers takes no pictures.
    Q_UNUSED(help);
    Q_UNUSED(window);
#else
    // Every image fragment of the help page is counted, and each must load to a non-null picture
    // named in the failure message.
    int pictures = 0;
    bool mainWindow = false;
    for (QTextBlock block = help.tHelp->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            const QString name = format.toImageFormat().name();
            // As the page's layout asks for it.
            const QVariant data =
                help.tHelp->document()->resource(QTextDocument::ImageResource, QUrl(name));
            // The document's resource may come as a pixmap, an image or raw bytes; each is turned
            // into a QImage the same way.
            const QImage picture =
                data.typeId() == QMetaType::QPixmap  ? data.value<QPixmap>().toImage()
                : data.typeId() == QMetaType::QImage ? data.value<QImage>()
                                                     : QImage::fromData(data.toByteArray());
            QVERIFY2(!picture.isNull(), qPrintable(name));
            ++pictures;
            // Only the main window's picture is compared, with a grab of the window at its present
            // size.
            if (QFileInfo(name).fileName() == QLatin1String("main-window.png")) {
                mainWindow = true;
                QCOMPARE(picture.size(), window.grab().size());
            }
        }
    }
    // At least four pictures, one of them the main window's.
    QVERIFY(pictures >= 4);
    QVERIFY(mainWindow);
#endif
}

ModalAnswerer::ModalAnswerer() {
    // The timer belongs to this object, so polling stops when the answerer goes; it fires only
    // while an event loop runs, such as a modal window's own loop or a test's wait.
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(10);
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A message box is recorded with its title, text, informative text and button texts before it
    // is answered.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A box not yet shown is left for a later poll.
        if (!box->isVisible()) return;
        Box shown{box->windowTitle(), box->text(), box->informativeText(), {}};
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text();
        boxes.push_back(shown);
        if (onBox) onBox();
        // The first button answers unless a button's text starts with button; when several do, the
        // last of them wins.
        QAbstractButton* answer = box->buttons().value(0);
        for (QAbstractButton* b : box->buttons())
            if (!button.isEmpty() && b->text().startsWith(button)) answer = b;
        answer->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        if (!dialog->isVisible()) return;
        // A new file dialog has its proposed file and accept label recorded once, before anything
        // is typed into it.
        if (dialog != fileDialog_) {
            fileDialog_ = dialog;
            proposed = dialog->selectedFiles().value(0);
            acceptLabel = dialog->labelText(QFileDialog::Accept);
        }
        // No target given: the dialog is cancelled.
        if (saveAs.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed as a user types it. The dialog may still be filling its list and choose its
        // own proposal again, so the name is typed until the dialog takes it.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            view->clearSelection();
        if (name) name->setText(saveAs);
        // Each dialog is accepted once: when it reports the typed name as selected, or after more
        // than 100 polls (about a second) whatever it reports; accepted_ keeps later polls from
        // accepting the same dialog again.
        if (dialog != accepted_ &&
            (dialog->selectedFiles().value(0) == saveAs || ++attempts_ > 100)) {
            attempts_ = 0;
            // Queued: accepting may ask whether to replace the file, a box that a later poll
            // answers.
            accepted_ = dialog;
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    } else if (auto* other = qobject_cast<QDialog*>(modal);
               other && onDialog && other->isVisible()) {
        onDialog(other);
    }
}

void WindowTest::NewWindow() {
    // Every test starts as a first run: no recent files, no window places.
    QSettings(QStringLiteral("Kadenzo"), QStringLiteral("Kadenzo")).clear();
    dir = std::make_unique<QTemporaryDir>();
    window = std::make_unique<Gui::MainWIndow>();
    window->show();
}

void WindowTest::Restart() {
    // The old window is gone before the new one is built; the folder and the settings are left as
    // they are.
    window.reset();
    window = std::make_unique<Gui::MainWIndow>();
    window->show();
}

void WindowTest::CloseWindow() {
    // The window goes before the folder, whose deletion removes the test's files.
    window.reset();
    dir.reset();
}

QString WindowTest::WriteFile(const QString& name, const std::string& bytes) const {
    const QString path = dir->filePath(name);
    QFile file(path);
    // An empty path when the file cannot be opened; otherwise the path of the written file in the
    // test's folder.
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

QString WindowTest::CopyExample(const QString& name) const {
    const QString path = dir->filePath(name);
    // KADENZO_EXAMPLES is a build-time path to the example songs; the copy's path in the test's
    // folder is returned.
    QFile::copy(QStringLiteral(KADENZO_EXAMPLES "/") + name, path);
    return path;
}

bool WindowTest::WriteAs(const QString& target) {
    ModalAnswerer answer;
    answer.saveAs = target;
    QSignalSpy done(window.get(), &Gui::MainWIndow::WriteDone);
    window->Write();
    // Write opens the save dialog, which the answerer fills with target; the first argument of
    // WriteDone is the outcome, and no signal within ten seconds also gives false.
    return done.wait(10000) && done[0][0].toBool();
}

bool WindowTest::ReadAndWait(const QString& file) {
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    window->Read(file);
    // False when ReadDone does not come within ten seconds; a read that reports failure still
    // waits for the progress dialog before returning false.
    if (!done.wait(10000)) return false;
    const bool ok = done.value(0).value(0).toBool();
    if (ok) WaitListing();
    // The progress dialog has gone and given the keyboard back.
    if (!QTest::qWaitFor([this] { return !window->Progress()->isVisible(); }, 10000)) return false;
    // Events posted as the progress dialog closed are handled before the test goes on.
    QCoreApplication::processEvents();
    return ok;
}

void WindowTest::WaitListing() {
    // The track menu is enabled again once the listing has finished.
    QTRY_VERIFY_WITH_TIMEOUT(window->BrowserWindow()->uTrack->isEnabled(), 10000);
}

QStringList WindowTest::BrowserRows() const {
    QStringList rows;
    const Gui::BrowserRows* model = window->BrowserWindow()->Model();
    for (int i = 0; i < model->rowCount(); ++i)
        rows << model->index(i).data().toString();
    return rows;
}

QByteArray WindowTest::Cli(const QStringList& arguments) {
    QProcess cli;
    cli.start(QStringLiteral(KADENZO_CLI_PATH), arguments);
    // Waits up to thirty seconds; whatever the tool printed by then is returned.
    cli.waitForFinished(30000);
    return cli.readAllStandardOutput();
}

}  // namespace guitest

namespace guitest {

bool WindowTest::Drop(QWidget* target, QMimeData& data) {
    // Enter first, then the drop at the same point; the drop is sent only when the target accepts
    // the enter event, and true says only that the drag was taken.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return true;
}

bool WindowTest::DropFiles(QWidget* target, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    return Drop(target, data);
}

}  // namespace guitest
