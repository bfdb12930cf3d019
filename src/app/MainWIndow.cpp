/*
 * The main window builds fixed-place controls and menus, hands each read and write of a song to a
 * SongThread, and enables the controls from the facts a read reports. Read drops the loaded song
 * and resets the controls; the thread then reports ReadFinished to SongRead, which stores the
 * facts, fills the browser and runs SetControl, then ControlManagement, which ends in CheckWrite.
 * IgnoreEvent is set while code changes the buttons so that their toggled handlers stay quiet;
 * loaded_ and writing_ gate the commands that need a song, or need no write under way. The edit
 * commands act on whichever line edit or event list has the focus.
 */
#include "app/MainWIndow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "app/DialogAbout.h"
#include "app/FileTypes.h"
#include "app/HelpWindow.h"
#include "app/Kept.h"
#include "app/MessageBoxes.h"
#include "app/SLGOption.h"
#include "app/Translation.h"
#include "model/Utility.h"

namespace Gui {

namespace {

// The patterns of the dialogs' file types; only the names before them are translated.
constexpr char kMidiPatterns[] = "*.mid *.MID *.midi *.MIDI";
constexpr char kKarPatterns[] = "*.kar *.KAR";
constexpr char kSlgPatterns[] = "*.slg *.SLG *.txt *.TXT";

// Gives the form a name filter takes, the name followed by its patterns in parentheses: "SLG
// (*.slg *.SLG)".
QString Filter(const QString& name, const QString& patterns) {
    return name + QStringLiteral(" (") + patterns + QStringLiteral(")");
}

// Builds a sunken frame holding a display-only label, which is handed back through label. The
// label is inset 4 pixels left and right and 1 above and below, so a 300×26 frame gives a 292×24
// label.
QFrame* Placard(QWidget* parent, const char* name, QLabel*& label, const char* labelName,
                const QString& accessible, const QString& description, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setGeometry(geometry);
    label = new QLabel(frame);
    Name(label, labelName, accessible, description);
    SetValue(label, accessible, QString());
    label->setGeometry(4, 1, geometry.width() - 8, geometry.height() - 2);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return frame;
}

// Creates a captioned control under parent, passes its name, caption and description to Name, and
// places it at a fixed geometry; it serves push buttons, radio buttons and check boxes alike.
template <class Control>
Control* Make(QWidget* parent, const char* name, const QString& caption, const QString& description,
              const QRect& geometry) {
    auto* control = new Control(caption, parent);
    Name(control, name, caption, description);
    control->setGeometry(geometry);
    return control;
}

// Gives the keyboard back to the window a dialog came from once it closes: the user goes on
// where they were without reaching for the mouse.
class FocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the whole application, so it sees the events of every object; only the Hide of
    // a dialog window that has a parent is acted on. It returns false in each case, so the event
    // is never consumed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->parentWidget()) return false;
        // The progress dialog gives the keyboard to the window the read was asked from.
        if (qobject_cast<ProgressDIalog*>(dialog)) return false;
        QWidget* target = dialog->parentWidget()->window();
        // A zero timer runs the check after the hide has been processed; a modal dialog still open
        // at that point takes the activation instead of the parent window.
        QTimer::singleShot(0, target, [target] {
            // Another dialog still open (a box over the progress dialog) keeps the keyboard.
            QWidget* next = QApplication::activeModalWidget();
            if (!next) next = target;
            // A target window that is already hidden is not activated.
            if (next->isVisible()) next->activateWindow();
        });
        return false;
    }
};

}  // namespace

MainWIndow::MainWIndow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWIndow"));
    setWindowTitle(QStringLiteral("Kadenzo"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);

    // The thread is made first: the progress dialog follows its progress and cancel state, and the
    // browser takes the thread when it is built.
    song_ = new SongThread(this);
    progress_ = new ProgressDIalog(this);
    progress_->Follow(song_->Progress(), song_->Cancel());
    browser_ = new Gui::Browser(*song_, settings_, this);
    // One filter serves the whole application: every dialog that hides passes through FocusReturn,
    // which is parented to this window and is deleted with it.
    qApp->installEventFilter(new FocusReturn(this));

    BuildControls();
    BuildMenus();
    sStatus = new QLabel(this);
    Name(sStatus, "sStatus", tr("状況"), tr("最後に書き出したファイルとその中身"));
    SetValue(sStatus, tr("状況"), QString());
    sStatus->setContentsMargins(10, 0, 10, 0);
    statusBar()->addWidget(sStatus, 1);
    statusBar()->setSizeGripEnabled(false);
    // ResetControls touches the controls and the menu actions, so it must run after both builds.
    ResetControls();
    // A fixed size: the controls' places do not change.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Restored after the fixed size is set; a window with no saved place keeps its default place.
    Kept::RestoreGeometry(*this);

    connect(song_, &SongThread::ReadFinished, this, &MainWIndow::SongRead);
    connect(song_, &SongThread::ProgressShow, progress_, &ProgressDIalog::Show);
    connect(song_, &SongThread::ProgressSetParameter, progress_, &ProgressDIalog::SetParameter);
    connect(progress_, &ProgressDIalog::Canceled, song_, &SongThread::CancelRead);
    // Hidden also calls ReturnFromRead; together with the call in SongRead, this covers either
    // order in which the read's end and the dialog's hide arrive.
    connect(progress_, &ProgressDIalog::Hidden, this, &MainWIndow::ReturnFromRead);
    connect(song_, &SongThread::Wrote, this, &MainWIndow::ShowWritten);
    // Ends a write by clearing writing_, so that Write takes the next one, and by undoing the wait
    // cursor that Write set: one set and one restore for each write.
    connect(song_, &SongThread::Written, this, [this](bool ok) {
        writing_ = false;
        QApplication::restoreOverrideCursor();
        // A failure keeps its stop box; the line no longer speaks of an earlier write.
        if (!ok) SetValue(sStatus, tr("状況"), QString());
        emit WriteDone(ok);
    });
    connect(browser_, &Gui::Browser::FilesDropped, this, &MainWIndow::ReadDropped);
    // Rewires the watch on each focus change. The old connections are dropped first, so a widget
    // that has lost the focus no longer updates the actions.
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
            // A model reset changes the row count on which Select All depends.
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

// Places every control at fixed pixel coordinates inside a 478×325 content widget with a 12-pixel
// font; the coordinates assume that size, which the window keeps.
void MainWIndow::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Content"));
    central->setFixedSize(478, 325);
    QFont text = font();
    text.setPixelSize(12);
    central->setFont(text);
    setCentralWidget(central);

    sSongNameTitle = new QLabel(tr("曲名"), central);
    Name(sSongNameTitle, "sSongNameTitle", sSongNameTitle->text(), tr("読み込んだ曲のファイル名"));
    sSongNameTitle->setGeometry(20, 16, 40, 20);
    Placard1 = Placard(central, "Placard1", sSongName, "sSongName", tr("曲名"),
                       tr("読み込んだ曲のファイル名"), QRect(60, 12, 300, 26));
    pRead = Make<QPushButton>(central, "pRead", tr("読込"),
                              tr("MIDIファイルまたはSLGファイルを選んで読み込みます"),
                              QRect(376, 12, 84, 26));

    gFileFormat = new QGroupBox(tr("ファイルフォーマット"), central);
    Name(gFileFormat, "gFileFormat", gFileFormat->title(),
         tr("読み込んだファイルの種類と、書き出すファイルの種類"));
    gFileFormat->setGeometry(20, 50, 214, 108);
    Placard2 = Placard(gFileFormat, "Placard2", sFileFormat, "sFileFormat",
                       tr("入力のファイルフォーマット"),
                       tr("読み込んだファイルの種類 (SMF または SLG)"), QRect(12, 24, 60, 22));
    // The two file-type buttons share gFileFormat as their parent, so they exclude each other; the
    // SMF format buttons do the same inside gSMFFormat.
    rFIleFormatSMF =
        Make<QRadioButton>(gFileFormat, "rFIleFormatSMF", tr("標準MIDIファイル(SMF)"),
                           tr("標準MIDIファイル(SMF)として書き出します"), QRect(12, 54, 196, 20));
    rFileFormatSLG =
        Make<QRadioButton>(gFileFormat, "rFileFormatSLG", tr("MIDIテキスト(SLG)"),
                           tr("MIDIテキスト(SLG)として書き出します"), QRect(12, 78, 196, 20));

    gSMFFormat = new QGroupBox(tr("SMFフォーマット"), central);
    Name(gSMFFormat, "gSMFFormat", gSMFFormat->title(),
         tr("読み込んだ曲のSMFフォーマットと、書き出すSMFフォーマット"));
    gSMFFormat->setGeometry(246, 50, 214, 108);
    Placard3 =
        Placard(gSMFFormat, "Placard3", sMidiFormat, "sMidiFormat", tr("入力のSMFフォーマット"),
                tr("読み込んだ曲のSMFフォーマット (0, 1 または 2)"), QRect(12, 24, 60, 22));
    rSMFFormat1 = Make<QRadioButton>(gSMFFormat, "rSMFFormat1", QStringLiteral("Format 1"),
                                     tr("トラックを分けたフォーマット1で書き出します"),
                                     QRect(12, 54, 196, 20));
    rSMFFormat0 = Make<QRadioButton>(gSMFFormat, "rSMFFormat0", QStringLiteral("Format 0"),
                                     tr("全トラックを1つにまとめたフォーマット0で書き出します"),
                                     QRect(12, 78, 196, 20));

    cReConstruct =
        Make<QCheckBox>(central, "cReConstruct", tr("トラックをチャンネル別に再構成する。"),
                        tr("MIDIチャンネルごとに1トラックとなるよう組み直して書き出します"),
                        QRect(20, 170, 440, 20));
    sXFOption = new QLabel(tr("XFファイル（ヤマハ独自のフォーマット）オプション"), central);
    Name(sXFOption, "sXFOption", sXFOption->text(), tr("XFの曲にだけ使える変換です"));
    sXFOption->setGeometry(20, 198, 440, 20);
    cLyric = Make<QCheckBox>(central, "cLyric", tr("XFカラオケメッセージから歌詞を抽出する。"),
                             tr("XFのカラオケチャンクの歌詞を歌詞イベントにします"),
                             QRect(40, 222, 420, 20));
    cXFSM = Make<QCheckBox>(
        central, "cXFSM", tr("XFのスタイルメッセージをテキストメタイベントに変換する。"),
        tr("XFのコード名やリハーサルマークをテキストとマーカーのイベントにします"),
        QRect(40, 246, 420, 20));
    pPrefSLG = Make<QPushButton>(central, "pPrefSLG", tr("SLG設定"),
                                 tr("SLGの書き出し設定 (コメント、終了時間、センターC) を開きます"),
                                 QRect(20, 286, 100, 26));
    pWrite = Make<QPushButton>(central, "pWrite", tr("書出"),
                               tr("選んだ形式で、新しい名前を付けて書き出します"),
                               QRect(360, 286, 100, 26));
    // Focus does not make a button the default one here; which button Return presses is set with
    // setDefault and handled in keyPressEvent.
    for (QPushButton* button : {pRead, pPrefSLG, pWrite})
        button->setAutoDefault(false);

    connect(pRead, &QPushButton::clicked, this, &MainWIndow::OpenFile);
    connect(pWrite, &QPushButton::clicked, this, &MainWIndow::Write);
    connect(pPrefSLG, &QPushButton::clicked, this, &MainWIndow::ShowSettings);
    // Only the button turned on reacts, since a toggle fires both for the button turned off and
    // for the one turned on. Nothing reacts while IgnoreEvent marks a change made by code.
    for (QRadioButton* format : {rSMFFormat1, rSMFFormat0})
        connect(format, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected && !IgnoreEvent) ControlManagement();
        });
    for (QRadioButton* type : {rFIleFormatSMF, rFileFormatSLG})
        connect(type, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected && !IgnoreEvent) CheckWrite();
        });
    // The options react to being turned off as well as on, since either change can alter whether
    // Write is allowed.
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
    QMenu* file = menuBar()->addMenu(tr("ファイル(&F)"));
    file->setObjectName(QStringLiteral("FileMenu"));
    FileRead = action(file, "FileRead", tr("読込(&O)..."), QKeySequence::Open);
    mRecent = file->addMenu(tr("最近使ったファイル(&R)"));
    mRecent->setObjectName(QStringLiteral("RecentMenu"));
    mRecent->setToolTipsVisible(true);
    FileWrite = action(file, "FileWrite", tr("書出(&S)..."), QKeySequence::Save);
    FileEditText = action(file, "FileEditText", tr("テキストで編集(&E)..."),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
    FileEditText->setStatusTip(
        tr("曲をSLGテキストとしてテキストエディタで開き、保存するたびに読み込みます"));
    file->addSeparator();
    FileQuit = action(file, "FileQuit", tr("終了(&Q)"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole, PreferencesRole and AboutRole let Qt move these items into the platform's
    // application menu, where the platform has one.
    FileQuit->setMenuRole(QAction::QuitRole);
    connect(FileRead, &QAction::triggered, this, &MainWIndow::OpenFile);
    connect(FileWrite, &QAction::triggered, this, &MainWIndow::Write);
    connect(FileEditText, &QAction::triggered, this, &MainWIndow::EditAsText);
    connect(FileQuit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(tr("編集(&E)"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    EditUndo = action(edit, "EditUndo", tr("取り消し(&U)"), QKeySequence::Undo);
    edit->addSeparator();
    EditCut = action(edit, "EditCut", tr("カット(&T)"), QKeySequence::Cut);
    EditCopy = action(edit, "EditCopy", tr("コピー(&C)"), QKeySequence::Copy);
    EditPaste = action(edit, "EditPaste", tr("ペースト(&P)"), QKeySequence::Paste);
    EditClear = action(edit, "EditClear", tr("削除(&D)"), QKeySequence());
    edit->addSeparator();
    EditSelectAll = action(edit, "EditSelectAll", tr("すべてを選択(&A)"), QKeySequence::SelectAll);
    edit->addSeparator();
    EditPreference = action(edit, "EditPreference", tr("SLG書出設定(&L)"),
                            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EditPreference->setMenuRole(QAction::PreferencesRole);
    edit->addSeparator();
    connect(EditPreference, &QAction::triggered, this, &MainWIndow::ShowSettings);
    // The six edit items share one handler, which tells them apart by the action pointer.
    for (QAction* item : {EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll})
        connect(item, &QAction::triggered, this, [this, item] { EditCommand(item); });
    // The states are refreshed when the menu opens, as well as on each change of focus, selection
    // or text.
    connect(edit, &QMenu::aboutToShow, this, &MainWIndow::UpdateEditActions);

    QMenu* view = menuBar()->addMenu(tr("表示(&V)"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    ViewBrowser =
        action(view, "ViewBrowser", tr("イベントブラウザ(&B)"), QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(ViewBrowser, &QAction::triggered, this, &MainWIndow::ShowBrowser);
    view->addSeparator();
    // The language of the window, kept between runs; the names of the languages are written in
    // their own language, as a reader of either looks for them.
    mLanguage = view->addMenu(tr("言語(&L)"));
    mLanguage->setObjectName(QStringLiteral("LanguageMenu"));
    // The group makes the three language items exclusive; each item starts checked when it matches
    // the kept choice.
    auto* languages = new QActionGroup(this);
    const auto language = [&](const char* name, const QString& text, Language::Choice choice) {
        QAction* item = mLanguage->addAction(text);
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setChecked(Kept::LanguageChoice() == choice);
        item->setStatusTip(tr("表示の言語を選びます。次の起動から変わります"));
        languages->addAction(item);
        connect(item, &QAction::triggered, this, [this, choice] { ChooseLanguage(choice); });
        return item;
    };
    LanguageAutomatic =
        language("LanguageAutomatic", tr("自動 (システムの言語)(&A)"), Language::Choice::Automatic);
    LanguageJapanese =
        language("LanguageJapanese", QStringLiteral("日本語(&J)"), Language::Choice::Japanese);
    LanguageEnglish =
        language("LanguageEnglish", QStringLiteral("&English"), Language::Choice::English);

    QMenu* help = menuBar()->addMenu(tr("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    HelpManual = action(help, "HelpManual", tr("マニュアル(&M)"), QKeySequence::HelpContents);
    HelpSlgFormat = action(help, "HelpSlgFormat", tr("SLGフォーマット(&S)"), QKeySequence());
    help->addSeparator();
    AppleAbout = action(help, "AppleAbout", tr("Kadenzoについて(&A)"), QKeySequence());
    AppleAbout->setMenuRole(QAction::AboutRole);
    connect(HelpManual, &QAction::triggered, this, [this] { ShowHelp(HelpWindow::Page::Manual); });
    connect(HelpSlgFormat, &QAction::triggered, this,
            [this] { ShowHelp(HelpWindow::Page::SlgFormat); });
    connect(AppleAbout, &QAction::triggered, this, &MainWIndow::ShowAbout);

    // The list as another run of the program may have left it.
    connect(file, &QMenu::aboutToShow, this, [this] {
        // Write follows the button, whose state CheckWrite keeps; editing as text needs a loaded
        // song.
        FileWrite->setEnabled(pWrite->isEnabled());
        FileEditText->setEnabled(loaded_);
        UpdateRecentMenu();
    });
    connect(mRecent, &QMenu::aboutToShow, this, &MainWIndow::UpdateRecentMenu);
    // F10 reaches the menu bar: the file menu opens, the arrow keys go on from there.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this,
            [this, file] { menuBar()->setActiveAction(file->menuAction()); });
    // Added to the window so that F10 works while the window is active, although the action sits
    // in no menu.
    addAction(menuKey);
    // Sets the starting states before any focus change or menu opening has run these updates.
    UpdateEditActions();
    UpdateRecentMenu();
}

// Rebuilds the whole submenu from the kept list each time it is needed. The items are numbered
// from &1 so that the digits work as accelerators.
void MainWIndow::UpdateRecentMenu() {
    mRecent->clear();
    const QStringList files = Kept::RecentFiles();
    const QFontMetrics metrics(mRecent->font());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        const QFileInfo info(path);
        // The folder is shortened in the middle: two songs of one name stay apart.
        const QString folder =
            metrics.elidedText(QDir::toNativeSeparators(info.absolutePath()), Qt::ElideMiddle, 260);
        // An ampersand in a file name is doubled so that it shows instead of marking an
        // accelerator: "R&B.mid" is shown as "&1 R&B.mid  (folder)", with the folder elided in the
        // middle to 260 pixels.
        QAction* item = mRecent->addAction(QStringLiteral("&%1 %2  (%3)")
                                               .arg(i + 1)
                                               .arg(info.fileName().replace('&', "&&"), folder));
        item->setData(path);
        item->setToolTip(QDir::toNativeSeparators(path));
        // The lambda captures the path as kept, not the shortened text shown.
        connect(item, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
    if (!files.isEmpty()) {
        mRecent->addSeparator();
        QAction* clear = mRecent->addAction(tr("一覧を消去(&C)"));
        clear->setObjectName(QStringLiteral("RecentClear"));
        // Clearing empties the kept list; the menu is rebuilt once control has returned to the
        // event loop.
        connect(clear, &QAction::triggered, this, [this] {
            Kept::ClearRecentFiles();
            // Not from inside the menu's own item, which the new list replaces.
            QTimer::singleShot(0, this, &MainWIndow::UpdateRecentMenu);
        });
    }
    // An empty list leaves the submenu disabled rather than letting it open empty.
    mRecent->menuAction()->setEnabled(!files.isEmpty());
}

void MainWIndow::OpenRecent(const QString& path) {
    // Checked before reading, so a missing file costs neither the loaded song nor the reset of the
    // controls that Read starts with.
    if (!QFileInfo(path).isFile()) {
        // A song moved or deleted since: it leaves the list, and the song read stays.
        Kept::RemoveRecentFile(path);
        QTimer::singleShot(0, this, &MainWIndow::UpdateRecentMenu);
        ShowMessageBox(Message::Kind::Note,
                       tr("「%1」が見つかりません。").arg(QFileInfo(path).fileName()),
                       tr("移動または削除されたため、最近使ったファイルの一覧から外し"
                          "ました。(%1)")
                           .arg(QDir::toNativeSeparators(path)));
        return;
    }
    Read(path);
}

// The caller chooses first, the file to read; every other file is named in a note box before the
// read starts. An empty first means there is nothing to read, and then no note is shown either.
// Example: files a.mid and b.wav with first a.mid give a note naming b.wav, then a read of a.mid.
void MainWIndow::ReadFiles(const QStringList& files, const QString& first) {
    if (first.isEmpty()) return;
    QStringList others;
    for (const QString& file : files)
        if (file != first) others << QFileInfo(file).fileName();
    if (!others.isEmpty()) {
        ShowMessageBox(
            Message::Kind::Note,
            tr("最初のファイル「%1」だけを読み込みます。").arg(QFileInfo(first).fileName()),
            tr("一度に読み込めるファイルは1つです。読み込まなかったファイル: ") +
                others.join(QStringLiteral(", ")));
    }
    Read(first);
}

void MainWIndow::ReadArguments(const QStringList& files) {
    // Unlike a drop, the first argument is read whatever its name; the remaining arguments are
    // only named in the note.
    if (!files.isEmpty()) ReadFiles(files, files.constFirst());
}

void MainWIndow::ReadDropped(const QStringList& files) {
    // The box of a drop of several files comes after the drop has ended.
    QTimer::singleShot(0, this, [this, files] { ReadFiles(files, FileToRead(files)); });
}

void MainWIndow::ReturnFromRead() {
    // Called when the read ends and when its dialog has gone, whichever comes last.
    if (readFrom_ && readFrom_->isVisible() && !QApplication::activeModalWidget())
        readFrom_->activateWindow();
}

void MainWIndow::ChooseLanguage(Language::Choice choice) {
    // The choice is saved first, so it holds for the next start even when no box is shown. The box
    // appears only when the language the choice resolves to differs from the one installed now.
    Kept::SetLanguageChoice(choice);
    // The windows are made in the language of the start; a new one comes with the next start.
    if (Language::Choose(choice) != Translation::Installed())
        ShowMessageBox(Message::Kind::Note, tr("表示の言語は次の起動から変わります。"),
                       tr("Kadenzoを終了して、もう一度起動してください。"));
}

void MainWIndow::ShowBrowser() {
    // Does nothing while no song is loaded; the menu item is disabled then as well.
    if (loaded_) browser_->Reopen();
}

void MainWIndow::ShowHelp(HelpWindow::Page page) {
    // The help window is made on first use and reused after that.
    if (!help_) help_ = new HelpWindow(this);
    help_->ShowPage(page);
}

void MainWIndow::ShowWritten(const WriteSummary& summary) {
    const QFileInfo file(summary.file);
    const QString type =
        summary.smf ? tr("SMF フォーマット%1").arg(summary.format) : QStringLiteral("SLG");
    // Counts above INT_MAX are shown as INT_MAX, since the plural count tr takes is an int.
    const auto count = [](qint64 n) { return static_cast<int>(std::min<qint64>(n, INT_MAX)); };
    const QString tracks = tr("%Lnトラック", nullptr, count(summary.tracks));
    const QString events = tr("%Lnイベント", nullptr, count(summary.events));
    const auto said = [&](const QString& path) {
        return tr("%1 に書き出しました (%2、%3、%4)").arg(path, type, tracks, events);
    };
    const QString folder = QDir::toNativeSeparators(file.absolutePath() + QLatin1Char('/'));
    // The line fits the window: a long folder loses its first folders, never the file's name.
    const QFontMetrics metrics(sStatus->font());
    // The room for the folder is the content width less 32 pixels, less the sentence written with
    // the bare file name: for example, 478 − 32 − 300 leaves 146 pixels.
    const int room =
        centralWidget()->width() - 32 - metrics.horizontalAdvance(said(file.fileName()));
    const QString separator = QDir::toNativeSeparators(QStringLiteral("/"));
    QStringList parts = folder.split(separator, Qt::SkipEmptyParts);
    QString shown = folder;
    // Leading folders drop off one at a time behind an ellipsis until the text fits or no folder
    // is left: "/a/b/c/" becomes "…/b/c/", then "…/c/", then "…/".
    while (metrics.horizontalAdvance(shown) > room && !parts.isEmpty()) {
        parts.removeFirst();
        shown = QStringLiteral("…") + separator + parts.join(separator) +
                (parts.isEmpty() ? QString() : separator);
    }
    SetValue(sStatus, tr("状況"), said(shown + file.fileName()));
    // The accessible name keeps the full folder, which the shortened line may have lost.
    sStatus->setAccessibleName(tr("状況") + QStringLiteral(": ") + said(folder + file.fileName()));
    sStatus->setToolTip(QDir::toNativeSeparators(file.absoluteFilePath()));
}

// The standard edit commands have no handlers of their own: they act on the text field or the
// event list that has the focus, and are enabled as that widget allows.
void MainWIndow::UpdateEditActions() {
    QWidget* focus = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* list = qobject_cast<MyListBox*>(focus);
    // A list has no editing, so only Copy and Select All can apply to it.
    const bool editable = line && !line->isReadOnly();
    const bool selected =
        line ? line->hasSelectedText()
             : list && list->selectionModel() && list->selectionModel()->hasSelection();
    // The line is dereferenced only when editable holds, so a focus that is not a line edit is
    // never read as one.
    EditUndo->setEnabled(editable && line->isUndoAvailable());
    EditCut->setEnabled(editable && selected);
    EditCopy->setEnabled((line || list) && selected);
    EditPaste->setEnabled(editable);
    EditClear->setEnabled(editable && selected);
    EditSelectAll->setEnabled(line ? !line->text().isEmpty()
                                   : list && list->model() && list->model()->rowCount() > 0);
}

// Reads the focus again when the command fires, since the application-wide shortcuts can fire from
// another window. A command that the focused widget does not support does nothing.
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

// Keeps the button and the menu item in step; the file menu also copies the button's state each
// time it opens.
void MainWIndow::SetWriteEnabled(bool enabled) {
    pWrite->setEnabled(enabled);
    FileWrite->setEnabled(enabled);
}

// Returns the window to its state with no song: everything but Read and the SLG settings is
// disabled, SMF and Format 1 are checked, and the options are off. IgnoreEvent holds throughout,
// so the toggles this causes call neither CheckWrite nor ControlManagement.
void MainWIndow::ResetControls() {
    IgnoreEvent = true;
    setWindowTitle(QStringLiteral("Kadenzo"));
    if (ViewBrowser) ViewBrowser->setEnabled(false);
    FileEditText->setEnabled(false);
    sSongNameTitle->setEnabled(false);
    SetValue(sSongName, tr("曲名"), QString());
    pRead->setEnabled(true);
    pRead->setDefault(true);
    gFileFormat->setEnabled(false);
    SetValue(sFileFormat, tr("入力のファイルフォーマット"), QString());
    rFIleFormatSMF->setChecked(true);
    rFIleFormatSMF->setEnabled(false);
    rFileFormatSLG->setEnabled(false);
    gSMFFormat->setEnabled(false);
    SetValue(sMidiFormat, tr("入力のSMFフォーマット"), QString());
    rSMFFormat1->setChecked(true);
    rSMFFormat1->setEnabled(false);
    rSMFFormat0->setEnabled(false);
    for (QCheckBox* option : {cReConstruct, cLyric, cXFSM}) {
        option->setChecked(false);
        option->setEnabled(false);
    }
    sXFOption->setEnabled(false);
    pPrefSLG->setEnabled(true);
    // Both buttons are default after a reset. keyPressEvent tries pRead first, so Return opens a
    // file until SetControl clears pRead's default; after that, Return writes while Write is
    // enabled.
    pWrite->setDefault(true);
    SetWriteEnabled(false);
    IgnoreEvent = false;
}

// Sets the controls from facts_ after a successful read, with IgnoreEvent keeping the toggles
// quiet. SongRead runs ControlManagement after this to settle the reconstruct box and check Write.
void MainWIndow::SetControl(const QString& file) {
    IgnoreEvent = true;
    SetValue(sSongName, tr("曲名"), QFileInfo(file).fileName());
    sSongNameTitle->setEnabled(true);
    SetValue(sFileFormat, tr("入力のファイルフォーマット"),
             facts_.isSMF ? QStringLiteral("SMF") : QStringLiteral("SLG"));
    SetValue(sMidiFormat, tr("入力のSMFフォーマット"), QString::number(facts_.format));
    gFileFormat->setEnabled(true);
    if (facts_.format != 0 && facts_.format != 1) {
        // A format 2 song (or one of an unknown format, read the same way) keeps its tracks:
        // only the other file type can be written.
        cReConstruct->setChecked(false);
        cReConstruct->setEnabled(false);
        // An SMF of such a format can be written only as SLG, and an SLG only as SMF.
        QRadioButton* other = facts_.isSMF ? rFileFormatSLG : rFIleFormatSMF;
        QRadioButton* same = facts_.isSMF ? rFIleFormatSMF : rFileFormatSLG;
        other->setChecked(true);
        other->setEnabled(true);
        same->setEnabled(false);
        gSMFFormat->setEnabled(false);
        rSMFFormat1->setEnabled(false);
        rSMFFormat0->setEnabled(false);
        // Neither format button stays checked, so Request gives format -1.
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

// Runs after a read and whenever a format button is turned on. For a format 1 song, choosing
// Format 0 clears and disables reconstruction while Format 1 allows it. For a format 0 song, the
// box mirrors Format 1 and stays disabled. Other formats leave the box as SetControl set it.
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
    // Without isXFKM, both XF options are cleared and disabled, whatever SetControl enabled.
    if (!facts_.isXFKM) {
        for (QCheckBox* option : {cLyric, cXFSM}) {
            option->setChecked(false);
            option->setEnabled(false);
        }
    }
    IgnoreEvent = false;
    // Called after IgnoreEvent is cleared, since the toggles made above were kept quiet.
    CheckWrite();
}

// Write is enabled only when the output would differ from the song read: another file type,
// another SMF format, or any option. Example: a format 1 SMF with SMF and Format 1 checked and no
// option leaves Write disabled; checking Format 0 enables it.
void MainWIndow::CheckWrite() {
    if (!loaded_) {
        SetWriteEnabled(false);
        return;
    }
    const int format = facts_.format;
    // A format 2 song counts Format 1 as its own format; any other format never counts as
    // unchanged.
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
    // The format is -1 when neither SMF format is checked, as after SetControl has handled a
    // format 2 song.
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
    const QString midi = QString::fromLatin1(kMidiPatterns) + QLatin1Char(' ') + kKarPatterns;
    // The first filter takes MIDI, karaoke and SLG names together, and the dialog starts with it.
    dialog.setNameFilters({
        Filter(tr("MIDIファイル・SLG"), midi + QLatin1Char(' ') + kSlgPatterns),
        Filter(tr("MIDIファイル"), midi),
        Filter(tr("MIDIテキスト(SLG)"), QString::fromLatin1(kSlgPatterns)),
        Filter(tr("すべてのファイル"), QStringLiteral("*")),
    });
    // Before any read the dialog starts in its default folder; after a read it starts in the
    // folder of the last song.
    if (!facts_.file.isEmpty()) dialog.setDirectory(QFileInfo(facts_.file).absolutePath());
    // A cancelled dialog leaves the loaded song untouched, since the reset happens only in Read.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    Read(dialog.selectedFiles().constFirst());
}

void MainWIndow::Read(const QString& file) {
    // The song is discarded at once: nothing may act on it until the read succeeds.
    loaded_ = false;
    ResetControls();
    browser_->Clear();
    SetValue(sStatus, tr("状況"), QString());
    sStatus->setToolTip(sStatus->accessibleDescription());
    // The keyboard goes back where the read was asked for (this window, or the browser a song
    // was dropped on) once the progress dialog and the browser have come.
    QWidget* active = QApplication::activeWindow();
    // Only the browser or this window is remembered; any other active window, or none, counts as
    // this one.
    readFrom_ = active == browser_ ? static_cast<QWidget*>(browser_) : this;
    // The read runs on the song thread, and its end comes back through ReadFinished to SongRead.
    song_->Read(file, settings_);
}

void MainWIndow::SongRead(bool ok, const SongFacts& song) {
    // On failure facts_ keeps the earlier song's facts, but loaded_ stays false from Read, so
    // nothing acts on them and the controls stay reset.
    if (ok) {
        facts_ = song;
        loaded_ = true;
        setWindowTitle(QFileInfo(facts_.file).fileName() + QStringLiteral(" - Kadenzo"));
        browser_->ShowBrowser(facts_);
        SetControl(facts_.file);
        // Runs after SetControl because it reads the radio buttons that SetControl sets.
        ControlManagement();
        Kept::AddRecentFile(facts_.file);
        UpdateRecentMenu();
    }
    ViewBrowser->setEnabled(loaded_);
    FileEditText->setEnabled(loaded_);
    ReturnFromRead();
    emit ReadDone(ok);
}

QString ProposedOutputName(const QString& input, bool smf, const OutputRequest& request) {
    const QString ext = smf ? QStringLiteral("MID") : QStringLiteral("SLG");
    const QString name =
        QString::fromStdString(Files::ChangeExtension(input.toStdString(), ext.toStdString()));
    // When the new name differs from the input in more than case, it is offered as it is.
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
    // Also reached from the menu item and its shortcut, so a write under way or a disabled button
    // stops it here.
    if (!loaded_ || writing_ || !pWrite->isEnabled()) return;
    const bool smf = rFIleFormatSMF->isChecked();
    const std::string proposed =
        ProposedOutputName(QFileInfo(facts_.file).fileName(), smf, Request()).toStdString();
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(
        smf ? Filter(tr("標準MIDIファイル(SMF)"), QString::fromLatin1(kMidiPatterns))
            : Filter(tr("MIDIテキスト(SLG)"), QString::fromLatin1(kSlgPatterns)));
    dialog.setDirectory(QFileInfo(facts_.file).absolutePath());
    dialog.selectFile(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // writing_ and the wait cursor last until Written arrives from the thread.
    writing_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    song_->Write(Request(), settings_, dialog.selectedFiles().constFirst());
}

void MainWIndow::EditAsText() {
    if (!loaded_) return;
    if (edit_) {
        // One song is edited at a time: its window comes forward, or makes way for this song.
        if (edit_->Song() == facts_.file) {
            edit_->show();
            edit_->raise();
            edit_->activateWindow();
            return;
        }
        // A window that may not close keeps its song, and no new window opens.
        if (!edit_->MayClose()) return;
        edit_->Discard();
    }
    edit_ = new TextEditWindow(facts_.file, settings_, this);
    edit_->show();
    edit_->Start();
}

void MainWIndow::ShowSettings() {
    SLGOption::ShowModalDialog(settings_, browser_, this);
}

void MainWIndow::ShowAbout() {
    DialogAbout about(this);
    about.exec();
}

void MainWIndow::closeEvent(QCloseEvent* event) {
    // A text edited and not written is not dropped without asking.
    if (edit_ && !edit_->MayClose()) {
        event->ignore();
        return;
    }
    if (edit_) edit_->Discard();
    event->accept();
    Kept::SaveGeometry(*this);
    // Closing the main window ends the program, also with the browser open.
    browser_->close();
    if (help_) help_->close();
    // quit ends the event loop whatever other windows remain open.
    QApplication::quit();
}

void MainWIndow::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only when a drop would read something, so other data shows as refused.
    if (CarriesAcceptedFile(*event->mimeData())) event->acceptProposedAction();
}

void MainWIndow::dropEvent(QDropEvent* event) {
    // The first file of an accepted name is read; other data is ignored.
    if (!CarriesAcceptedFile(*event->mimeData())) return;
    event->acceptProposedAction();
    // ReadDropped chooses again from the full list of local files, so that its note can name the
    // files left out.
    ReadDropped(DroppedFiles(*event->mimeData()));
}

void MainWIndow::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // pRead is tried first, so while it is default and enabled, Return reads rather than
        // writes.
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
