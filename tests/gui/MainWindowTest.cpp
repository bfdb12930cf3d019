// The main window: its start state, menus and captions, the enabling rules after a read, drops,
// and closing.
#include <QMenuBar>

#include "GuiTest.h"
#include "GuiTestMain.h"

namespace guitest {

// Each slot runs on the fresh window that WindowTest's init makes, and each data row gets its own.
class MainWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void StartState();
    void Menus();
    void EnablingRules_data();
    void EnablingRules();
    void SongFactsOfARead_data();
    void SongFactsOfARead();
    void DropReadsTheFirstFileAndIgnoresText();
    void ClosingTheWindowQuitsWithTheBrowserOpen();

private:
    // "xE": checked and enabled, ".-": neither; for labels "E" or "-".
    static QString State(const QAbstractButton* button);
};

// For example a checked but disabled box gives "x-", an unchecked enabled one ".E".
QString MainWindowTest::State(const QAbstractButton* button) {
    return QString(button->isChecked() ? 'x' : '.') + QString(button->isEnabled() ? 'E' : '-');
}

void MainWindowTest::StartState() {
    Gui::MainWIndow& w = *window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kadenzo"));
    // At a first run the central area is 478 by 325.
    QCOMPARE(w.centralWidget()->size(), QSize(478, 325));
    // Each control with its caption and whether it starts enabled; of these, only reading and the
    // SLG settings start enabled.
    struct Control {
        QWidget* widget;
        const char* caption;
        bool enabled;
    } const controls[] = {
        {w.sSongNameTitle, "曲名", false},
        {w.pRead, "読込", true},
        {w.gFileFormat, "ファイルフォーマット", false},
        {w.rFIleFormatSMF, "標準MIDIファイル(SMF)", false},
        {w.rFileFormatSLG, "MIDIテキスト(SLG)", false},
        {w.gSMFFormat, "SMFフォーマット", false},
        {w.rSMFFormat1, "Format 1", false},
        {w.rSMFFormat0, "Format 0", false},
        {w.cReConstruct, "トラックをチャンネル別に再構成する。", false},
        {w.sXFOption, "XFファイル（ヤマハ独自のフォーマット）オプション", false},
        {w.cLyric, "XFカラオケメッセージから歌詞を抽出する。", false},
        {w.cXFSM, "XFのスタイルメッセージをテキストメタイベントに変換する。", false},
        {w.pPrefSLG, "SLG設定", true},
        {w.pWrite, "書出", false},
    };
    for (const Control& c : controls) {
        const QString caption = QString::fromUtf8(c.caption);
        QString shown;
        // The caption is read by the widget's kind: a label's text, a button's text or a group
        // box's title; the accessible name must equal it as well.
        if (auto* label = qobject_cast<QLabel*>(c.widget)) shown = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) shown = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(c.widget)) shown = group->title();
        QCOMPARE(shown, caption);
        QCOMPARE(c.widget->accessibleName(), caption);
        QVERIFY2(c.widget->isEnabled() == c.enabled, c.caption);
    }
    // With no song read, the three fact labels are empty.
    QVERIFY(w.sSongName->text().isEmpty());
    QVERIFY(w.sFileFormat->text().isEmpty());
    QVERIFY(w.sMidiFormat->text().isEmpty());
    // SMF and Format 1 start chosen, the three options off, and both Read and Write are default
    // buttons.
    QVERIFY(w.rFIleFormatSMF->isChecked());
    QVERIFY(w.rSMFFormat1->isChecked());
    QVERIFY(!w.cReConstruct->isChecked() && !w.cLyric->isChecked() && !w.cXFSM->isChecked());
    QVERIFY(w.pRead->isDefault());
    QVERIFY(w.pWrite->isDefault());
}

void MainWindowTest::Menus() {
    Gui::MainWIndow& w = *window;
    // Each action with its text (the mnemonic after &), its shortcut (empty when it has none) and
    // whether it starts enabled.
    struct Item {
        QAction* action;
        const char* text;
        QKeySequence shortcut;
        bool enabled;
    } const items[] = {
        {w.FileRead, "読込(&O)...", QKeySequence(QStringLiteral("Ctrl+O")), true},
        {w.FileWrite, "書出(&S)...", QKeySequence(QStringLiteral("Ctrl+S")), false},
        {w.FileEditText, "テキストで編集(&E)...", QKeySequence(QStringLiteral("Ctrl+E")), false},
        {w.FileQuit, "終了(&Q)", QKeySequence(QStringLiteral("Ctrl+Q")), true},
        {w.EditUndo, "取り消し(&U)", QKeySequence(QStringLiteral("Ctrl+Z")), false},
        {w.EditCut, "カット(&T)", QKeySequence(QStringLiteral("Ctrl+X")), false},
        {w.EditCopy, "コピー(&C)", QKeySequence(QStringLiteral("Ctrl+C")), false},
        {w.EditPaste, "ペースト(&P)", QKeySequence(QStringLiteral("Ctrl+V")), false},
        {w.EditClear, "削除(&D)", QKeySequence(), false},
        {w.EditSelectAll, "すべてを選択(&A)", QKeySequence(QStringLiteral("Ctrl+A")), false},
        {w.EditPreference, "SLG書出設定(&L)", QKeySequence(QStringLiteral("Ctrl+,")), true},
        {w.ViewBrowser, "イベントブラウザ(&B)", QKeySequence(QStringLiteral("Ctrl+B")), false},
        {w.HelpManual, "マニュアル(&M)", QKeySequence(QStringLiteral("F1")), true},
        {w.HelpSlgFormat, "SLGフォーマット(&S)", QKeySequence(), true},
        {w.AppleAbout, "Kadenzoについて(&A)", QKeySequence(), true},
    };
    for (const Item& item : items) {
        QCOMPARE(item.action->text(), QString::fromUtf8(item.text));
        QCOMPARE(item.action->shortcut(), item.shortcut);
        QVERIFY2(item.action->isEnabled() == item.enabled, item.text);
    }
    // The recent files' submenu is under 読込, empty (and disabled) at a first run.
    QVERIFY(!w.mRecent->menuAction()->isEnabled());
    // The menu bar holds exactly these four menus, in this order.
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{"ファイル(&F)", "編集(&E)", "表示(&V)", "ヘルプ(&H)"}));
    // The About box is in the help menu.
    QVERIFY(w.menuBar()->actions()[3]->menu()->actions().contains(w.AppleAbout));
    // The About window closes on a click.
    ModalAnswerer answer;
    // Only the About dialog is answered, by a click on it after its size is checked; any other
    // dialog is left open.
    answer.onDialog = [](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("DialogAbout")) {
            QCOMPARE(dialog->size(), QSize(320, 150));
            QTest::mouseClick(dialog, Qt::LeftButton);
        }
    };
    // The answerer deals with the About window only while it is the active modal widget.
    w.AppleAbout->trigger();
}

// Song: input type, format, XF (none; full: flags and chunks; ihChunkOnly: an XFIH chunk
// without its version flag; kmFlagOnly: the karaoke flag without its chunk; ihOnly: the
// information header only). Actions: clicks in order. Expected, in this order: the type buttons
// SMF and SLG, Format 1, Format 0, rebuild, lyrics, style messages ("x"/"." checked, "E"/"-"
// enabled), then the XF label and writing ("E"/"-").
void MainWindowTest::EnablingRules_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("xf");
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("expected");
    // For "SMF 1 to Format 0", "xE .E .E xE .- .- .- E E" reads: SMF chosen, SLG not, Format 1
    // off, Format 0 chosen, rebuild and both XF options disabled, the XF label enabled and writing
    // enabled.
    struct Row {
        const char* name;
        const char* input;
        int format;
        const char* xf;
        const char* actions;
        const char* expected;
    } const rows[] = {
        {"SMF 1 as read: nothing to write", "SMF", 1, "none", "", "xE .E xE .E .E .- .- E -"},
        {"SMF 1 to Format 0", "SMF", 1, "none", "f0", "xE .E .E xE .- .- .- E E"},
        {"SMF 1 to SLG", "SMF", 1, "none", "slg", ".E xE xE .E .E .- .- E E"},
        {"SMF 1 rebuilt", "SMF", 1, "none", "re", "xE .E xE .E xE .- .- E E"},
        {"SMF 1 rebuilt, Format 0 drops it", "SMF", 1, "none", "re f0", "xE .E .E xE .- .- .- E E"},
        {"SMF 1 rebuilt, Format 0 and back", "SMF", 1, "none", "re f0 f1",
         "xE .E xE .E .E .- .- E -"},
        {"SLG 1 as read: SMF is written at once", "SLG", 1, "none", "", "xE .E xE .E .E .- .- E E"},
        {"SLG 1 to SLG: nothing to write", "SLG", 1, "none", "slg", ".E xE xE .E .E .- .- E -"},
        {"SMF 0 as read: Format 1 rebuilds", "SMF", 0, "none", "", "xE .E xE .E x- .- .- E E"},
        {"SMF 0 rebuild cannot be switched off", "SMF", 0, "none", "re",
         "xE .E xE .E x- .- .- E E"},
        {"SMF 0 to Format 0: nothing to write", "SMF", 0, "none", "f0", "xE .E .E xE .- .- .- E -"},
        {"SMF 0 to Format 0 and back", "SMF", 0, "none", "f0 f1", "xE .E xE .E x- .- .- E E"},
        {"SMF 2: SLG only", "SMF", 2, "none", "", ".- xE .- .- .- .- .- E E"},
        {"SMF 2: SMF cannot be chosen", "SMF", 2, "none", "smf f1", ".- xE .- .- .- .- .- E E"},
        {"SLG 2: SMF only", "SLG", 2, "none", "", "xE .- .- .- .- .- .- E E"},
        {"XF song as read", "SMF", 1, "full", "", "xE .E xE .E .E .E .E E -"},
        {"XF song, lyrics", "SMF", 1, "full", "lyric", "xE .E xE .E .E xE .E E E"},
        {"XF song, style messages", "SMF", 1, "full", "xfsm", "xE .E xE .E .E .E xE E E"},
        {"XF song to Format 0 keeps its options", "SMF", 1, "full", "lyric f0",
         "xE .E .E xE .- xE .E E E"},
        {"XF chunk without its version flag", "SMF", 1, "ihChunkOnly", "",
         "xE .E xE .E .E .- .- - -"},
        {"XF karaoke flag without its chunk", "SMF", 1, "kmFlagOnly", "",
         "xE .E xE .E .E .- .E E -"},
        {"XF information only", "SMF", 1, "ihOnly", "", "xE .E xE .E .E .- .- E -"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.input << r.format << r.xf << r.actions << r.expected;
}

void MainWindowTest::EnablingRules() {
    QFETCH(QString, input);
    QFETCH(int, format);
    QFETCH(QString, xf);
    QFETCH(QString, actions);
    QFETCH(QString, expected);
    // The facts are made by hand, not read from a file, so each row gives SongRead exactly the XF
    // flags it names.
    Gui::SongFacts song;
    song.file = QStringLiteral("/music/song.mid");
    song.isSMF = input == QLatin1String("SMF");
    song.format = format;
    // isXFIH and isXFKM are the flags, hasXFIH and hasXFKM the chunks: full sets all four,
    // ihChunkOnly only hasXFIH, kmFlagOnly both flags and hasXFIH, ihOnly isXFIH and hasXFIH.
    song.isXFIH = xf == QLatin1String("full") || xf == QLatin1String("kmFlagOnly") ||
                  xf == QLatin1String("ihOnly");
    song.isXFKM = xf == QLatin1String("full") || xf == QLatin1String("kmFlagOnly");
    song.hasXFIH = xf != QLatin1String("none");
    song.hasXFKM = xf == QLatin1String("full");
    song.trackMenu = QStringList{QStringLiteral("-"), QStringLiteral("All Tracks")};
    Gui::MainWIndow& w = *window;
    // A successful read reported with these facts; the controls take their states from them.
    w.SongRead(true, song);

    // A word not in this map makes at() throw, so an action list may use only these seven words.
    const std::map<QString, QAbstractButton*> clicks = {
        {QStringLiteral("smf"), w.rFIleFormatSMF}, {QStringLiteral("slg"), w.rFileFormatSLG},
        {QStringLiteral("f1"), w.rSMFFormat1},     {QStringLiteral("f0"), w.rSMFFormat0},
        {QStringLiteral("re"), w.cReConstruct},    {QStringLiteral("lyric"), w.cLyric},
        {QStringLiteral("xfsm"), w.cXFSM}};
    // Clicked on the indicator, as a user does (a disabled button ignores the click).
    for (const QString& action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QAbstractButton* button = clicks.at(action);
        // The click lands 8 pixels in from the left at half height.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    // The same order as the expected string, joined by single blanks below.
    const QStringList states = {State(w.rFIleFormatSMF),
                                State(w.rFileFormatSLG),
                                State(w.rSMFFormat1),
                                State(w.rSMFFormat0),
                                State(w.cReConstruct),
                                State(w.cLyric),
                                State(w.cXFSM),
                                w.sXFOption->isEnabled() ? "E" : "-",
                                w.pWrite->isEnabled() ? "E" : "-"};
    QCOMPARE(states.join(QLatin1Char(' ')), expected);
    // The menu's write action follows the Write button in every row.
    QCOMPARE(w.FileWrite->isEnabled(), w.pWrite->isEnabled());
    // Only the file name of the song's path is shown.
    QCOMPARE(w.sSongName->text(), QStringLiteral("song.mid"));
    QCOMPARE(w.sFileFormat->text(), input);
    QCOMPARE(w.sMidiFormat->text(), QString::number(format));
    // After a read the default moves from Read to Write.
    QVERIFY(!w.pRead->isDefault());
    QVERIFY(w.pWrite->isDefault());
}

void MainWindowTest::SongFactsOfARead_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("xfOptions");
    // A conductor track: one tempo meta event, then end of track.
    const std::string conductor = Track(Meta(0, 0x51, Bytes({7, 0xA1, 0x20})) + End());
    // Middle C on at velocity 100 and off 480 ticks later, one quarter note at the header's 480
    // ticks.
    const std::string notes = Track(Note(0, 0x90, 60, 100) + Note(480, 0x80, 60, 0) + End());
    // Copies the string's bytes with its size, zero bytes included.
    auto bytes = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
    QTest::newRow("format 0") << bytes(Smf(0, {notes})) << "0" << false;
    QTest::newRow("format 1") << bytes(Smf(1, {conductor, notes})) << "1" << false;
    // Format 2 holds two copies of the note track.
    QTest::newRow("format 2") << bytes(Smf(2, {notes, notes})) << "2" << false;
    // The XF example is the only row whose XF options come enabled.
    QFile xf(QStringLiteral(KADENZO_EXAMPLES "/xf-song.mid"));
    QVERIFY(xf.open(QIODevice::ReadOnly));
    QTest::newRow("XF song") << xf.readAll() << "1" << true;
}

void MainWindowTest::SongFactsOfARead() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(bool, xfOptions);
    // Each row is written to read.mid and read through the window; both XF options start unchecked
    // even where enabled.
    QVERIFY(ReadAndWait(WriteFile(QStringLiteral("read.mid"), bytes.toStdString())));
    QCOMPARE(window->sSongName->text(), QStringLiteral("read.mid"));
    QCOMPARE(window->sFileFormat->text(), QStringLiteral("SMF"));
    QCOMPARE(window->sMidiFormat->text(), format);
    QCOMPARE(window->cLyric->isEnabled(), xfOptions);
    QCOMPARE(window->cXFSM->isEnabled(), xfOptions);
    QVERIFY(!window->cLyric->isChecked() && !window->cXFSM->isChecked());
}

void MainWindowTest::DropReadsTheFirstFileAndIgnoresText() {
    // A minimal song of one track holding only end of track, written to two files.
    const std::string song = Smf(1, {Track(End())});
    const QString first = WriteFile(QStringLiteral("first.mid"), song);
    const QString second = WriteFile(QStringLiteral("second.mid"), song);
    // picture.png is never written; only its name is dropped.
    const QString picture = dir->filePath(QStringLiteral("picture.png"));
    ModalAnswerer answer;
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    // The first file of a MIDI or SLG name is read; a note names the others.
    QVERIFY(DropFiles(window.get(), {picture, first, second}));
    QVERIFY(done.wait(10000));
    QCOMPARE(window->sSongName->text(), QStringLiteral("first.mid"));
    // Exactly one box is shown for the whole drop.
    QCOMPARE(answer.boxes.size(), size_t(1));
    QCOMPARE(answer.boxes[0].title, QStringLiteral("注意"));
    QCOMPARE(answer.boxes[0].text,
             QStringLiteral("最初のファイル「first.mid」だけを読み込みます。"));
    // The explanation ends with the names not read, in drop order, joined by a comma and a blank.
    QVERIFY2(answer.boxes[0].explanation.endsWith(QStringLiteral("picture.png, second.mid")),
             qPrintable(answer.boxes[0].explanation));

    // Plain text with no URLs is refused at the drag stage.
    QMimeData text;
    text.setText(QStringLiteral("second.mid"));
    QVERIFY(!Drop(window.get(), text));
    // A drop with no file of a MIDI or SLG name is refused as well.
    QVERIFY(!DropFiles(window.get(), {picture}));
    // A short wait gives any read started by these drops time to signal; the count must still be
    // one.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    QCOMPARE(window->sSongName->text(), QStringLiteral("first.mid"));
}

void MainWindowTest::ClosingTheWindowQuitsWithTheBrowserOpen() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    // The read opened the browser, so it is still visible when the main window closes.
    QVERIFY(window->BrowserWindow()->isVisible());
    // The close is queued so that it runs inside the loop that exec below starts.
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    // Not quitting would leave the loop to this timer, with another status.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    // exec returns 0 only when closing the main window ends the application; the five-second timer
    // would end it with 7.
    QCOMPARE(QCoreApplication::exec(), 0);
}

}  // namespace guitest

using guitest::MainWindowTest;
// Registers the class under its name, so the test executable can run it alone.
KADENZO_GUI_TEST(MainWindowTest);
#include "MainWindowTest.moc"
