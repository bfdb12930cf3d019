/*
 * Makes the song's SLG text in a private temporary folder, opens it in an editor, and reads it
 * back after every save, listing what the reader said and letting the result be written elsewhere.
 * The window thread hands core work to worker_ with Put, and the worker hands results back through
 * Deliver, which queues them on delivered_. original_, edited_ and lastText_ are touched only
 * inside worker lambdas. The flags and buttons are touched only on the window thread. Start must
 * succeed, setting started_, before OpenEditor and Saved do anything.
 */
#include "app/TextEditWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/DisplayText.h"
#include "app/Kept.h"
#include "app/MessageBoxes.h"
#include "app/TextEditor.h"
#include "platform/FileIO.h"

namespace Gui {

namespace {

// Stop and Caution get labels of their own; Note, Plain and any other value fall out of the switch
// to the general label.
QString KindName(Message::Kind kind) {
    switch (kind) {
        case Message::Kind::Stop:
            return TextEditWindow::tr("中止");
        case Message::Kind::Caution:
            return TextEditWindow::tr("警告");
        case Message::Kind::Note:
        case Message::Kind::Plain:
            break;
    }
    return TextEditWindow::tr("注意");
}

// The messages of a write or of a failed start, each in its box, as the window shows messages.
void ShowBoxes(const std::vector<Message::RecordingSink::Entry>& entries, const QString& file) {
    for (const Message::RecordingSink::Entry& e : entries)
        ShowMessageBox(e.kind, DecodeForEye(e.message), DecodeForEye(e.explanation),
                       QDir::toNativeSeparators(file));
}

// The name Apply proposes: the song's with "_edited" before its extension.
QString EditedName(const QString& song) {
    // Example: "/music/a.b.mid" gives "a.b_edited.mid", because completeBaseName keeps inner dots;
    // a name without a suffix gives "a_edited". The folder is dropped here, and Apply sets it on
    // the dialog separately.
    const QFileInfo info(song);
    const QString suffix = info.suffix();
    return info.completeBaseName() + QStringLiteral("_edited") +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

}  // namespace

TextEditWindow::TextEditWindow(const QString& song, const SlgSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), song_(song), settings_(settings) {
    setObjectName(QStringLiteral("TextEditWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("%1 - テキストで編集").arg(QFileInfo(song).fileName()));
    resize(640, 360);

    sFile = new QLabel(this);
    Name(sFile, "sFile", tr("編集中のテキスト"),
         tr("エディタで開いているSLGテキストのファイル。保存するたびに読み込みます"));
    sFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sFile->setWordWrap(true);
    sState = new QLabel(this);
    Name(sState, "sState", tr("状態"), tr("テキストを最後に読み込んだ結果"));
    sState->setWordWrap(true);
    lMessages = new QTreeWidget(this);
    Name(lMessages, "lMessages", tr("メッセージ"),
         tr("テキストを読み込んだときのメッセージと、その行"));
    lMessages->setToolTip(QString());  // a tooltip over the whole list would hide the rows
    lMessages->setColumnCount(3);
    lMessages->setHeaderLabels({tr("行"), tr("種類"), tr("メッセージ")});
    lMessages->setRootIsDecorated(false);
    lMessages->setUniformRowHeights(true);
    lMessages->setWordWrap(false);
    lMessages->header()->setStretchLastSection(true);
    lMessages->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lMessages->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    pOpen = new QPushButton(tr("エディタで開く"), this);
    Name(pOpen, "pOpen", pOpen->text(), tr("テキストをもう一度エディタで開きます"));
    pApply = new QPushButton(tr("適用..."), this);
    Name(pApply, "pApply", tr("適用"),
         tr("テキストから読み込んだ曲を、名前を付けて書き出します (元の曲には書き出しません)"));
    pClose = new QPushButton(tr("閉じる"), this);
    Name(pClose, "pClose", pClose->text(),
         tr("編集を終わります。書き出していないテキストは失われます"));
    // Both buttons stay off until Start succeeds (pOpen) or a save reads as a song (pApply).
    pApply->setEnabled(false);
    pOpen->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pOpen);
    buttons->addStretch(1);
    buttons->addWidget(pApply);
    buttons->addWidget(pClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sFile);
    layout->addWidget(sState);
    layout->addWidget(lMessages, 1);
    layout->addLayout(buttons);

    connect(pOpen, &QPushButton::clicked, this, &TextEditWindow::OpenEditor);
    connect(pApply, &QPushButton::clicked, this, &TextEditWindow::Apply);
    connect(pClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // An editor may save by writing the file in place or by putting a new file in its place:
    // both the file and its folder are watched, and the reading waits until the writing is done.
    settle_.setSingleShot(true);
    // Each fileChanged or directoryChanged restarts this single-shot timer, so a burst of signals
    // from one save yields one Saved call, 200 ms after the last signal.
    settle_.setInterval(200);
    connect(&settle_, &QTimer::timeout, this, &TextEditWindow::Saved);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    Kept::RestoreGeometry(*this);
}

TextEditWindow::~TextEditWindow() = default;

void TextEditWindow::Start() {
    SetValue(sState, tr("状態"), tr("テキストを作っています..."));
    // The temporary folder is made when the window is constructed; if that failed, nothing can be
    // written, so the window reports it and closes.
    if (!folder_.isValid()) {
        ShowMessageBox(Message::Kind::Stop, tr("編集用の一時フォルダを作ることができません。"),
                       folder_.errorString());
        emit Started(false);
        close();
        return;
    }
    QString name = QFileInfo(song_).completeBaseName();
    // completeBaseName is empty for a name such as ".mid"; the whole name is used then, giving
    // ".mid.slg".
    if (name.isEmpty()) name = QFileInfo(song_).fileName();
    textFile_ = folder_.filePath(name + QStringLiteral(".slg"));
    // The core takes paths as std::string, so they are encoded in the local 8-bit form here, on
    // the window thread.
    const std::string song = QFile::encodeName(song_).toStdString();
    const std::string text = QFile::encodeName(textFile_).toStdString();
    // The settings are converted and captured by value, so the worker never reads settings_, which
    // belongs to the window thread.
    const ::SlgSettings settings = settings_.Core();
    worker_.Put([this, song, text, settings] {
        Message::RecordingSink said;
        bool ok = TextEdit::Start(song, settings, said, original_);
        if (ok) {
            QFile file(QFile::decodeName(text.c_str()));
            // Success needs the whole text written and flushed; a short write counts as failure.
            ok = file.open(QIODevice::WriteOnly) &&
                 file.write(original_.text.data(), static_cast<qint64>(original_.text.size())) ==
                     static_cast<qint64>(original_.text.size()) &&
                 file.flush();
            if (!ok)
                said.Show(Message::Kind::Stop,
                          tr("編集用の一時ファイルを作ることができません。").toStdString(),
                          file.errorString().toStdString(), {});
            edited_ = std::make_unique<TextEdit::Edited>(original_, settings);
            // lastText_ starts as the song's own text, so a first save that leaves it unchanged is
            // not fresh.
            lastText_ = original_.text;
        }
        // Only stop messages are kept, and they are shown only when the start failed.
        std::vector<Message::RecordingSink::Entry> stops;
        for (const auto& e : said.entries)
            if (e.kind == Message::Kind::Stop) stops.push_back(e);
        // The type is read on the worker and carried by value, because smf_ belongs to the window
        // thread.
        const bool smf = original_.isSMF;
        Deliver([this, ok, stops, smf] {
            if (!ok) {
                ShowBoxes(stops, song_);
                emit Started(false);
                close();
                return;
            }
            started_ = true;
            smf_ = smf;
            sFile->setText(QDir::toNativeSeparators(textFile_));
            sFile->setAccessibleName(tr("編集中のテキスト") + QStringLiteral(": ") +
                                     QDir::toNativeSeparators(textFile_));
            SetValue(sState, tr("状態"),
                     tr("エディタでテキストを編集して保存してください。保存するたびに読み込み"
                        "ます。"));
            // Both the file and its folder are watched, so an editor that replaces the file is
            // still noticed.
            watcher_.addPath(textFile_);
            watcher_.addPath(folder_.path());
            pOpen->setEnabled(true);
            emit Started(true);
            OpenEditor();
        });
    });
}

void TextEditWindow::OpenEditor() {
    if (!started_) return;
    // If no editor starts, the note shows the path so the user can open the file by hand.
    if (!OpenInTextEditor(textFile_))
        ShowMessageBox(Message::Kind::Note, tr("テキストエディタを開けませんでした。"),
                       tr("このファイルをテキストエディタで開いて編集してください。保存すると"
                          "読み込みます。"),
                       QDir::toNativeSeparators(textFile_));
}

void TextEditWindow::Saved() {
    if (!started_) return;
    // A file put in the text's place is a new file: it is watched from now on.
    if (QFileInfo::exists(textFile_) && !watcher_.files().contains(textFile_))
        watcher_.addPath(textFile_);
    QFile file(textFile_);
    if (!file.open(QIODevice::ReadOnly)) return;  // between the editor's steps: the next change
    const QByteArray bytes = file.readAll();
    std::string text(bytes.constData(), static_cast<size_t>(bytes.size()));
    const std::string path = QFile::encodeName(textFile_).toStdString();
    // checking_ counts reads queued but not yet shown. Example: two quick saves make it 2; the
    // first result brings it to 1 and leaves Apply off, and only the second, newest result can
    // enable it.
    ++checking_;
    pApply->setEnabled(false);
    worker_.Put([this, text = std::move(text), path] {
        // changed compares with the song's own text, and fresh compares with the text read last.
        // lastText_ is updated on every save, even an unchanged one.
        const bool changed = text != original_.text;
        const bool fresh = text != lastText_;
        lastText_ = text;
        TextEdit::Check check;
        // The song's own text is not read again; check stays default-constructed and its findings
        // are listed as they are.
        if (changed) check = edited_->Read(text, path);
        Deliver([this, check, changed, fresh] {
            --checking_;
            Show(check, changed, fresh);
        });
    });
}

void TextEditWindow::Show(const TextEdit::Check& check, bool changed, bool fresh) {
    // A text saved anew is to be written; the song's own text, or one written already, is not.
    if (!changed)
        unwritten_ = false;
    else if (fresh)
        unwritten_ = true;
    // Apply needs text that is both edited and read as a song.
    readable_ = changed && check.read;
    lMessages->clear();
    int stops = 0, cautions = 0;
    for (const TextEdit::Finding& f : check.findings) {
        if (f.kind == Message::Kind::Stop) ++stops;
        if (f.kind == Message::Kind::Caution) ++cautions;
        QString text = DecodeForEye(f.message);
        if (!f.explanation.empty()) text += QLatin1Char(' ') + DecodeForEye(f.explanation);
        // A finding without a positive line number gets an empty line cell.
        auto* row = new QTreeWidgetItem(
            lMessages, {f.line > 0 ? QString::number(f.line) : QString(), KindName(f.kind), text});
        // As a plain number: views read it so, and no meta-type of the flags is registered.
        row->setData(0, Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter));
        // The rows don't wrap, so the full message text is also given as the column's tooltip.
        row->setToolTip(2, text);
    }
    QString state;
    if (!changed)
        state = tr("テキストは元の曲のままです。");
    else if (!check.read)
        state = tr("テキストを曲として読み込めません。直して保存してください。");
    else if (stops + cautions == 0)
        state = tr("テキストを読み込みました。メッセージはありません。");
    else
        state = tr("テキストを読み込みました。警告が%n件あります。", nullptr, cautions);
    SetValue(sState, tr("状態"), state);
    // The same rule is applied after each read and each write, so Apply stays off while any read
    // is still queued.
    pApply->setEnabled(readable_ && checking_ == 0);
    emit Checked();
}

void TextEditWindow::Apply() {
    // This repeats the button's rule because Apply is public and may be called without the button.
    if (!readable_ || checking_ > 0) return;
    const bool smf = smf_;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The output type follows the song's: an SMF is offered MIDI names, an SLG document offers
    // text names.
    dialog.setNameFilter(
        smf ? tr("標準MIDIファイル(SMF)") + QStringLiteral(" (*.mid *.MID *.midi *.MIDI)")
            : tr("MIDIテキスト(SLG)") + QStringLiteral(" (*.slg *.SLG *.txt *.TXT)"));
    dialog.setDirectory(QFileInfo(song_).absolutePath());
    dialog.selectFile(EditedName(song_));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString target = dialog.selectedFiles().constFirst();
    const std::string path = QFile::encodeName(target).toStdString();
    // pApply stays off during the write so a second write cannot be queued behind it.
    pApply->setEnabled(false);
    worker_.Put([this, path, target] {
        Message::RecordingSink said;
        const bool ok = edited_->Write(path, said);
        // All messages of the write are shown, not only stops, with the chosen file as their
        // subject.
        Deliver([this, ok, target, entries = said.entries] {
            ShowBoxes(entries, target);
            if (ok) {
                unwritten_ = false;
                SetValue(sState, tr("状態"),
                         tr("%1 に書き出しました。").arg(QDir::toNativeSeparators(target)));
            }
            pApply->setEnabled(readable_ && checking_ == 0);
            emit Applied(ok);
        });
    });
}

bool TextEditWindow::MayClose() {
    // Nothing edited is unwritten, so closing needs no question.
    if (!unwritten_) return true;
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("DiscardBox"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("テキストで編集"));
    box.setText(tr("編集したテキストから書き出していません。"));
    box.setInformativeText(tr("閉じると、編集したテキストは失われます。"));
    QPushButton* discard = box.addButton(tr("破棄して閉じる"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(tr("キャンセル"), QMessageBox::RejectRole);
    // Keep is both the default and the escape button, so Enter or Escape keeps the text; only an
    // explicit click on discard returns true.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

void TextEditWindow::Discard() {
    // Clearing the flag first makes the closeEvent that close() sends pass MayClose without
    // asking.
    unwritten_ = false;
    close();
}

void TextEditWindow::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // The flag is cleared once closing is accepted, so any later close event does not ask again.
    // The geometry is saved only for a close that goes through.
    unwritten_ = false;
    Kept::SaveGeometry(*this);
    event->accept();
}

}  // namespace Gui
