#include "app/MainWIndow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include "app/DialogAbout.h"
#include "app/SLGOption.h"
#include "model/Utility.h"

namespace Gui {

namespace {

const QString kSMFFilter = QStringLiteral("標準MIDIファイル(SMF) (*.mid *.MID *.midi *.MIDI)");
const QString kSLGFilter = QStringLiteral("MIDIテキスト(SLG) (*.slg *.SLG *.txt *.TXT)");

QFrame* Placard(QWidget* parent, const char* name, QLabel*& label, const char* labelName,
                const QString& accessible, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setGeometry(geometry);
    label = new QLabel(frame);
    Name(label, labelName, accessible);
    label->setGeometry(4, 1, geometry.width() - 8, geometry.height() - 2);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return frame;
}

template <class Control>
Control* Make(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* control = new Control(caption, parent);
    Name(control, name, caption);
    control->setGeometry(geometry);
    return control;
}

}  // namespace

bool IsAcceptedFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
           suffix == QLatin1String("txt") || suffix == QLatin1String("slg");
}

MainWIndow::MainWIndow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWIndow"));
    setWindowTitle(QStringLiteral("Kadenzo"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);

    song_ = new SongThread(this);
    progress_ = new ProgressDIalog(this);
    browser_ = new Gui::Browser(*song_, settings_, this);

    BuildControls();
    BuildMenus();
    ResetControls();
    // A fixed size: the controls' places do not change.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(song_, &SongThread::ReadFinished, this, &MainWIndow::SongRead);
    connect(song_, &SongThread::ProgressShow, progress_, &ProgressDIalog::Show);
    connect(song_, &SongThread::ProgressSetParameter, progress_, &ProgressDIalog::SetParameter);
    connect(progress_, &ProgressDIalog::Canceled, song_, &SongThread::CancelRead);
    connect(song_, &SongThread::Written, this, [this](bool ok) {
        writing_ = false;
        QApplication::restoreOverrideCursor();
        emit WriteDone(ok);
    });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        // Follows the focused widget's selection and text, so that the shortcuts act as soon
        // as there is something to act on.
        for (const QMetaObject::Connection& c : editWatch_)
            disconnect(c);
        editWatch_.clear();
        QWidget* focus = QApplication::focusWidget();
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            editWatch_ << connect(line, &QLineEdit::selectionChanged, this,
                                  &MainWIndow::UpdateEditActions)
                       << connect(line, &QLineEdit::textChanged, this,
                                  &MainWIndow::UpdateEditActions);
        } else if (auto* list = qobject_cast<MyListBox*>(focus); list && list->selectionModel()) {
            editWatch_ << connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                                  this, &MainWIndow::UpdateEditActions)
                       << connect(list->model(), &QAbstractItemModel::modelReset, this,
                                  &MainWIndow::UpdateEditActions);
        }
        UpdateEditActions();
    });
}

MainWIndow::~MainWIndow() {
    // Focus moves while the controls are deleted: the menu items are gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    // The song thread goes first, while the windows it reports to still exist.
    delete song_;
}

void MainWIndow::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Content"));
    central->setFixedSize(478, 325);
    QFont text = font();
    text.setPixelSize(12);
    central->setFont(text);
    setCentralWidget(central);

    sSongNameTitle = new QLabel(QStringLiteral("曲名"), central);
    Name(sSongNameTitle, "sSongNameTitle", sSongNameTitle->text());
    sSongNameTitle->setGeometry(20, 16, 40, 20);
    Placard1 = Placard(central, "Placard1", sSongName, "sSongName", QStringLiteral("曲名"),
                       QRect(60, 12, 300, 26));
    pRead = Make<QPushButton>(central, "pRead", QStringLiteral("読込"), QRect(376, 12, 84, 26));

    gFileFormat = new QGroupBox(QStringLiteral("ファイルフォーマット"), central);
    Name(gFileFormat, "gFileFormat", gFileFormat->title());
    gFileFormat->setGeometry(20, 50, 214, 108);
    Placard2 = Placard(gFileFormat, "Placard2", sFileFormat, "sFileFormat",
                       QStringLiteral("入力のファイルフォーマット"), QRect(12, 24, 60, 22));
    rFIleFormatSMF =
        Make<QRadioButton>(gFileFormat, "rFIleFormatSMF", QStringLiteral("標準MIDIファイル(SMF)"),
                           QRect(12, 54, 196, 20));
    rFileFormatSLG = Make<QRadioButton>(
        gFileFormat, "rFileFormatSLG", QStringLiteral("MIDIテキスト(SLG)"), QRect(12, 78, 196, 20));

    gSMFFormat = new QGroupBox(QStringLiteral("SMFフォーマット"), central);
    Name(gSMFFormat, "gSMFFormat", gSMFFormat->title());
    gSMFFormat->setGeometry(246, 50, 214, 108);
    Placard3 = Placard(gSMFFormat, "Placard3", sMidiFormat, "sMidiFormat",
                       QStringLiteral("入力のSMFフォーマット"), QRect(12, 24, 60, 22));
    rSMFFormat1 = Make<QRadioButton>(gSMFFormat, "rSMFFormat1", QStringLiteral("Format 1"),
                                     QRect(12, 54, 196, 20));
    rSMFFormat0 = Make<QRadioButton>(gSMFFormat, "rSMFFormat0", QStringLiteral("Format 0"),
                                     QRect(12, 78, 196, 20));

    cReConstruct = Make<QCheckBox>(central, "cReConstruct",
                                   QStringLiteral("トラックをチャンネル別に再構成する。"),
                                   QRect(20, 170, 440, 20));
    sXFOption =
        new QLabel(QStringLiteral("XFファイル（ヤマハ独自のフォーマット）オプション"), central);
    Name(sXFOption, "sXFOption", sXFOption->text());
    sXFOption->setGeometry(20, 198, 440, 20);
    cLyric = Make<QCheckBox>(central, "cLyric",
                             QStringLiteral("XFカラオケメッセージから歌詞を抽出する。"),
                             QRect(40, 222, 420, 20));
    cXFSM =
        Make<QCheckBox>(central, "cXFSM",
                        QStringLiteral("XFのスタイルメッセージをテキストメタイベントに変換する。"),
                        QRect(40, 246, 420, 20));
    pPrefSLG =
        Make<QPushButton>(central, "pPrefSLG", QStringLiteral("SLG設定"), QRect(20, 286, 100, 26));
    pWrite = Make<QPushButton>(central, "pWrite", QStringLiteral("書出"), QRect(360, 286, 100, 26));
    for (QPushButton* button : {pRead, pPrefSLG, pWrite})
        button->setAutoDefault(false);

    connect(pRead, &QPushButton::clicked, this, &MainWIndow::OpenFile);
    connect(pWrite, &QPushButton::clicked, this, &MainWIndow::Write);
    connect(pPrefSLG, &QPushButton::clicked, this, &MainWIndow::ShowSettings);
    for (QRadioButton* format : {rSMFFormat1, rSMFFormat0})
        connect(format, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected && !IgnoreEvent) ControlManagement();
        });
    for (QRadioButton* type : {rFIleFormatSMF, rFileFormatSLG})
        connect(type, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected && !IgnoreEvent) CheckWrite();
        });
    for (QCheckBox* option : {cReConstruct, cLyric, cXFSM})
        connect(option, &QCheckBox::toggled, this, [this] {
            if (!IgnoreEvent) CheckWrite();
        });
}

void MainWIndow::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         const QKeySequence& shortcut) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(shortcut);
        // The shortcuts work from the browser window too.
        item->setShortcutContext(Qt::ApplicationShortcut);
        return item;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル"));
    file->setObjectName(QStringLiteral("FileMenu"));
    FileRead = action(file, "FileRead", QStringLiteral("読込..."), QKeySequence::Open);
    FileWrite = action(file, "FileWrite", QStringLiteral("書出..."), QKeySequence::Save);
    connect(FileRead, &QAction::triggered, this, &MainWIndow::OpenFile);
    connect(FileWrite, &QAction::triggered, this, &MainWIndow::Write);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    EditUndo = action(edit, "EditUndo", QStringLiteral("取り消し"), QKeySequence::Undo);
    edit->addSeparator();
    EditCut = action(edit, "EditCut", QStringLiteral("カット"), QKeySequence::Cut);
    EditCopy = action(edit, "EditCopy", QStringLiteral("コピー"), QKeySequence::Copy);
    EditPaste = action(edit, "EditPaste", QStringLiteral("ペースト"), QKeySequence::Paste);
    EditClear = action(edit, "EditClear", QStringLiteral("削除"), QKeySequence());
    edit->addSeparator();
    EditSelectAll =
        action(edit, "EditSelectAll", QStringLiteral("すべてを選択"), QKeySequence::SelectAll);
    edit->addSeparator();
    AppleAbout = action(edit, "AppleAbout", QStringLiteral("Kadenzoについて"), QKeySequence());
    AppleAbout->setMenuRole(QAction::AboutRole);
    EditPreference = action(edit, "EditPreference", QStringLiteral("SLG書出設定"),
                            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EditPreference->setMenuRole(QAction::PreferencesRole);
    edit->addSeparator();
    connect(AppleAbout, &QAction::triggered, this, &MainWIndow::ShowAbout);
    connect(EditPreference, &QAction::triggered, this, &MainWIndow::ShowSettings);
    for (QAction* item : {EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll})
        connect(item, &QAction::triggered, this, [this, item] { EditCommand(item); });
    connect(edit, &QMenu::aboutToShow, this, &MainWIndow::UpdateEditActions);
    connect(file, &QMenu::aboutToShow, this,
            [this] { FileWrite->setEnabled(pWrite->isEnabled()); });
    UpdateEditActions();
}

// The standard edit commands have no handlers of their own: they act on the text field or the
// event list that has the focus, and are enabled as that widget allows.
void MainWIndow::UpdateEditActions() {
    QWidget* focus = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* list = qobject_cast<MyListBox*>(focus);
    const bool editable = line && !line->isReadOnly();
    const bool selected =
        line ? line->hasSelectedText()
             : list && list->selectionModel() && list->selectionModel()->hasSelection();
    EditUndo->setEnabled(editable && line->isUndoAvailable());
    EditCut->setEnabled(editable && selected);
    EditCopy->setEnabled((line || list) && selected);
    EditPaste->setEnabled(editable);
    EditClear->setEnabled(editable && selected);
    EditSelectAll->setEnabled(line ? !line->text().isEmpty()
                                   : list && list->model() && list->model()->rowCount() > 0);
}

void MainWIndow::EditCommand(QAction* action) {
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (action == EditUndo) line->undo();
        if (action == EditCut) line->cut();
        if (action == EditCopy) line->copy();
        if (action == EditPaste) line->paste();
        if (action == EditClear) line->del();
        if (action == EditSelectAll) line->selectAll();
    } else if (auto* list = qobject_cast<MyListBox*>(focus)) {
        if (action == EditCopy) list->copy();
        if (action == EditSelectAll) list->selectAll();
    }
}

void MainWIndow::Deselect(QRadioButton* a, QRadioButton* b) {
    // Two buttons of a group can be both off only with their exclusivity lifted for a moment.
    for (QRadioButton* button : {a, b}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void MainWIndow::SetWriteEnabled(bool enabled) {
    pWrite->setEnabled(enabled);
    FileWrite->setEnabled(enabled);
}

void MainWIndow::ResetControls() {
    IgnoreEvent = true;
    sSongNameTitle->setEnabled(false);
    sSongName->clear();
    pRead->setEnabled(true);
    pRead->setDefault(true);
    gFileFormat->setEnabled(false);
    sFileFormat->clear();
    rFIleFormatSMF->setChecked(true);
    rFIleFormatSMF->setEnabled(false);
    rFileFormatSLG->setEnabled(false);
    gSMFFormat->setEnabled(false);
    sMidiFormat->clear();
    rSMFFormat1->setChecked(true);
    rSMFFormat1->setEnabled(false);
    rSMFFormat0->setEnabled(false);
    for (QCheckBox* option : {cReConstruct, cLyric, cXFSM}) {
        option->setChecked(false);
        option->setEnabled(false);
    }
    sXFOption->setEnabled(false);
    pPrefSLG->setEnabled(true);
    pWrite->setDefault(true);
    SetWriteEnabled(false);
    IgnoreEvent = false;
}

void MainWIndow::SetControl(const QString& file) {
    IgnoreEvent = true;
    sSongName->setText(QFileInfo(file).fileName());
    sSongNameTitle->setEnabled(true);
    sFileFormat->setText(facts_.isSMF ? QStringLiteral("SMF") : QStringLiteral("SLG"));
    sMidiFormat->setText(QString::number(facts_.format));
    gFileFormat->setEnabled(true);
    if (facts_.format != 0 && facts_.format != 1) {
        // A format 2 song (or one of an unknown format, read the same way) keeps its tracks:
        // only the other file type can be written.
        cReConstruct->setChecked(false);
        cReConstruct->setEnabled(false);
        QRadioButton* other = facts_.isSMF ? rFileFormatSLG : rFIleFormatSMF;
        QRadioButton* same = facts_.isSMF ? rFIleFormatSMF : rFileFormatSLG;
        other->setChecked(true);
        other->setEnabled(true);
        same->setEnabled(false);
        gSMFFormat->setEnabled(false);
        rSMFFormat1->setEnabled(false);
        rSMFFormat0->setEnabled(false);
        Deselect(rSMFFormat1, rSMFFormat0);
    } else {
        rFIleFormatSMF->setChecked(true);
        rFIleFormatSMF->setEnabled(true);
        rFileFormatSLG->setEnabled(true);
        gSMFFormat->setEnabled(true);
        rSMFFormat1->setEnabled(true);
        rSMFFormat0->setEnabled(true);
        rSMFFormat1->setChecked(true);
    }
    cLyric->setChecked(false);
    cXFSM->setChecked(false);
    if (!facts_.isXFIH && facts_.hasXFIH) {
        sXFOption->setEnabled(false);
        cLyric->setEnabled(false);
        cXFSM->setEnabled(false);
    } else {
        sXFOption->setEnabled(true);
        cXFSM->setEnabled(true);
        cLyric->setEnabled(facts_.isXFKM && facts_.hasXFKM);
    }
    pRead->setDefault(false);
    IgnoreEvent = false;
}

void MainWIndow::ControlManagement() {
    IgnoreEvent = true;
    if (facts_.format == 1) {
        if (rSMFFormat0->isChecked()) {
            cReConstruct->setChecked(false);
            cReConstruct->setEnabled(false);
        } else if (rSMFFormat1->isChecked()) {
            cReConstruct->setEnabled(true);
        }
    } else if (facts_.format == 0) {
        // Splitting a one-track song always rebuilds its tracks by channel.
        cReConstruct->setChecked(rSMFFormat1->isChecked());
        cReConstruct->setEnabled(false);
    }
    if (!facts_.isXFKM) {
        for (QCheckBox* option : {cLyric, cXFSM}) {
            option->setChecked(false);
            option->setEnabled(false);
        }
    }
    IgnoreEvent = false;
    CheckWrite();
}

void MainWIndow::CheckWrite() {
    if (!loaded_) {
        SetWriteEnabled(false);
        return;
    }
    const int format = facts_.format;
    const bool formatUnchanged = (format == 0 && rSMFFormat0->isChecked()) ||
                                 (format == 1 && rSMFFormat1->isChecked()) ||
                                 (format == 2 && rSMFFormat1->isChecked());
    const bool typeUnchanged = (facts_.isSMF && rFIleFormatSMF->isChecked()) ||
                               (!facts_.isSMF && rFileFormatSLG->isChecked());
    const bool anyOption = cLyric->isChecked() || cXFSM->isChecked() || cReConstruct->isChecked();
    SetWriteEnabled(!(formatUnchanged && typeUnchanged && !anyOption));
}

OutputRequest MainWIndow::Request() const {
    OutputRequest request;
    request.fileType =
        rFIleFormatSMF->isChecked() ? WriteOptions::FileType::SMF : WriteOptions::FileType::SLG;
    request.format = rSMFFormat0->isChecked() ? 0 : rSMFFormat1->isChecked() ? 1 : -1;
    request.byChannel = cReConstruct->isChecked();
    request.xfText = cXFSM->isChecked();
    request.lyrics = cLyric->isChecked();
    return request;
}

void MainWIndow::OpenFile() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("MIDIファイル・SLG (*.mid *.MID *.midi *.MIDI *.slg "
                                          "*.SLG *.txt *.TXT)"),
                           kSMFFilter, kSLGFilter});
    if (!facts_.file.isEmpty()) dialog.setDirectory(QFileInfo(facts_.file).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    Read(dialog.selectedFiles().constFirst());
}

void MainWIndow::Read(const QString& file) {
    // The song is discarded at once: nothing may act on it until the read succeeds.
    loaded_ = false;
    ResetControls();
    browser_->Clear();
    song_->Read(file);
}

void MainWIndow::SongRead(bool ok, const SongFacts& song) {
    if (ok) {
        facts_ = song;
        loaded_ = true;
        browser_->ShowBrowser(facts_);
        SetControl(facts_.file);
        ControlManagement();
    }
    emit ReadDone(ok);
}

QString ProposedOutputName(const QString& input, bool smf, const OutputRequest& request) {
    const QString ext = smf ? QStringLiteral("MID") : QStringLiteral("SLG");
    const QString name =
        QString::fromStdString(Files::ChangeExtension(input.toStdString(), ext.toStdString()));
    if (name.compare(input, Qt::CaseInsensitive) != 0) return name;
    // The song's own name (SONG.MID written as SMF): the choice made goes into the name, so that
    // pressing Return never offers to write over the song.
    const QString what = request.format == 0   ? QStringLiteral("format0")
                         : request.byChannel   ? QStringLiteral("bychannel")
                         : request.format == 1 ? QStringLiteral("format1")
                                               : QStringLiteral("converted");
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("_") + what + name.mid(dot);
}

void MainWIndow::Write() {
    if (!loaded_ || writing_ || !pWrite->isEnabled()) return;
    const bool smf = rFIleFormatSMF->isChecked();
    const std::string proposed =
        ProposedOutputName(QFileInfo(facts_.file).fileName(), smf, Request()).toStdString();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(smf ? kSMFFilter : kSLGFilter);
    dialog.setDirectory(QFileInfo(facts_.file).absolutePath());
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    writing_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    song_->Write(Request(), settings_, dialog.selectedFiles().constFirst());
}

void MainWIndow::ShowSettings() {
    SLGOption::ShowModalDialog(settings_, browser_, this);
}

void MainWIndow::ShowAbout() {
    DialogAbout about(this);
    about.exec();
}

void MainWIndow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the main window ends the program, also with the browser open.
    browser_->close();
    QApplication::quit();
}

void MainWIndow::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsAcceptedFile(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
    }
}

void MainWIndow::dropEvent(QDropEvent* event) {
    // Only the first file is read; other data is ignored.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && IsAcceptedFile(url.toLocalFile())) {
            event->acceptProposedAction();
            Read(url.toLocalFile());
            return;
        }
    }
}

void MainWIndow::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : {pRead, pWrite}) {
            if (button->isDefault() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace Gui
