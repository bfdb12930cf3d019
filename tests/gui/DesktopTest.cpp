// The main window as a desktop application: titles, the recent files and the window places kept
// between runs, the status line of a write, the help pages, the files users have (karaoke files,
// several at once), the keyboard (menus, focus after dialogs), what assistive tools hear, and
// the program started without a display.
#include <QAccessible>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTextBrowser>

#include "GuiTest.h"
#include "GuiTestMain.h"
#include "app/SLGOption.h"

namespace guitest {

// Each private slot runs as one Qt Test case against the fixture's window; a slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class DesktopTest : public WindowTest {
    Q_OBJECT
private slots:
    void TitlesFollowTheSong();
    void RecentFilesAreKeptAndPruned();
    void WindowPlacesAreKeptButNotTheSlgSettings();
    void StatusLineAfterAWrite_data();
    void StatusLineAfterAWrite();
    void FailedWriteClearsTheStatusLine();
    void BrowserReopensWithoutReading();
    void HelpShowsTheInstalledPages();
    void KaraokeFileFromTheOpenDialog();
    void SeveralFilesOnTheCommandLine();
    void MenusByKeyboard();
    void FocusComesBackAfterADialog();
    void EveryControlIsNamedAndDescribed();
    void ValueLabelsTellTheirValue();
    void WithoutADisplay_data();
    void WithoutADisplay();

private:
    QStringList RecentShown() const;
    // The item of the recent list that reads a file.
    QAction* Recent(const QString& name) const;
    static QString Accessible(QWidget* widget);
};

// Gives the file names, not the full paths, of the recent list, in the order the menu holds them.
QStringList DesktopTest::RecentShown() const {
    QStringList files;
    // The items are read only after the signal a real opening of the menu sends, so whatever the
    // window does on that signal has already run.
    emit window->mRecent->aboutToShow();
    for (QAction* item : window->mRecent->actions())
        if (item->data().isValid()) files << QFileInfo(item->data().toString()).fileName();
    return files;
}

// Matches on the file name alone and returns the first item that has it, or nullptr when no item
// does.
QAction* DesktopTest::Recent(const QString& name) const {
    emit window->mRecent->aboutToShow();
    // Filling the menu first is needed here too, so the item found is the one the user would see.
    for (QAction* item : window->mRecent->actions())
        if (QFileInfo(item->data().toString()).fileName() == name) return item;
    return nullptr;
}

QString DesktopTest::Accessible(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // The text assistive tools read as the widget's name; an empty string when Qt gives no
    // accessible interface for the widget.
    return face ? face->text(QAccessible::Name) : QString();
}

void DesktopTest::TitlesFollowTheSong() {
    Gui::Browser& browser = *window->BrowserWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Kadenzo"));
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    QCOMPARE(window->windowTitle(), QStringLiteral("song.mid - Kadenzo"));
    QCOMPARE(browser.windowTitle(), QStringLiteral("song.mid - All Tracks - ブラウザ"));
    // Choosing the second row starts a new listing; WaitListing holds until it ends, so the title
    // is checked only after it has changed.
    browser.uTrack->setCurrentIndex(1);
    WaitListing();
    QCOMPARE(browser.windowTitle(), QStringLiteral("song.mid - Track: 2:Piano - ブラウザ"));
    // A refused file leaves no song: neither title names one.
    ModalAnswerer answer;
    // The text file is refused, so ReadAndWait is false; answer takes the box the refusal raises,
    // which would otherwise wait for a user.
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("notes.txt"), "hello\n")));
    QCOMPARE(window->windowTitle(), QStringLiteral("Kadenzo"));
    QCOMPARE(browser.windowTitle(), QStringLiteral("ブラウザ"));
}

void DesktopTest::RecentFilesAreKeptAndPruned() {
    const std::string song = Smf(1, {Track(End())});
    QStringList names;
    // Nine files a to i are read in turn; prepend keeps names newest first (i, h, ..., a), so its
    // first eight are i to b and a is the one pruned.
    for (char c = 'a'; c <= 'i'; ++c) {
        names.prepend(QString(QLatin1Char(c)) + QStringLiteral(".mid"));
        QVERIFY(ReadAndWait(WriteFile(names.first(), song)));
    }
    // The eight newest, newest first; a failed read adds nothing.
    QCOMPARE(RecentShown(), names.mid(0, 8));
    // The box of the failed read below is recorded first, which is why the missing-file note is
    // the second box further on.
    ModalAnswerer answer;
    // "MThd" alone is a header tag with no header after it, so the read fails and the list must
    // not change.
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("bad.mid"), "MThd")));
    QCOMPARE(RecentShown(), names.mid(0, 8));
    // Read again, a song moves to the head, once.
    QVERIFY(ReadAndWait(dir->filePath(QStringLiteral("e.mid"))));
    // e.mid is fifth in i, h, g, f, e, d, c, b; moving it to the head gives e, i, h, g, f, d, c,
    // b, still eight names and none twice.
    QStringList expected = names.mid(0, 8);
    expected.move(expected.indexOf(QStringLiteral("e.mid")), 0);
    QCOMPARE(RecentShown(), expected);

    // A new run finds the list; a file gone since leaves it with a note, the song stays.
    Restart();
    QCOMPARE(RecentShown(), expected);
    // Reading i.mid makes it the current song, which the missing file must not replace.
    QVERIFY(ReadAndWait(dir->filePath(QStringLiteral("i.mid"))));
    QFile::remove(dir->filePath(QStringLiteral("g.mid")));
    // The spy is made before the trigger, so a count of zero shows that the missing file started
    // no read at all.
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    Recent(QStringLiteral("g.mid"))->trigger();
    // answer outlives Restart because it belongs to this test, so both the bad.mid box and the
    // not-found note are in its record.
    QCOMPARE(answer.boxes.size(), size_t(2));
    QCOMPARE(answer.boxes[1].title, QStringLiteral("注意"));
    QCOMPARE(answer.boxes[1].text, QStringLiteral("「g.mid」が見つかりません。"));
    QVERIFY(answer.boxes[1].explanation.contains(dir->filePath(QStringLiteral("g.mid"))));
    QVERIFY(!RecentShown().contains(QStringLiteral("g.mid")));
    QCOMPARE(done.count(), 0);
    QCOMPARE(window->sSongName->text(), QStringLiteral("i.mid"));
    // A file of the list is read from it.
    Recent(QStringLiteral("h.mid"))->trigger();
    // The read ends later on the event loop; wait spins it until ReadDone arrives.
    QVERIFY(done.wait(10000));
    QCOMPARE(window->sSongName->text(), QStringLiteral("h.mid"));
    // The list can be emptied.
    window->findChild<QAction*>(QStringLiteral("RecentClear"))->trigger();
    // Lets pending events run once, so whatever the clear queued has happened before the list is
    // checked.
    QTest::qWait(0);
    QVERIFY(RecentShown().isEmpty());
    // With no files left, the recent submenu itself is disabled.
    QVERIFY(!window->mRecent->menuAction()->isEnabled());
}

void DesktopTest::WindowPlacesAreKeptButNotTheSlgSettings() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("xf-song.mid"))));
    window->move(140, 90);
    Gui::Browser& browser = *window->BrowserWindow();
    browser.setGeometry(300, 200, 420, 380);
    // Every SLG setting is set away from its default, so the comparison after the restart can tell
    // kept settings from fresh ones.
    window->Settings() = Gui::SlgSettings{true, true, "ttxt", 1};
    const QPoint place = window->pos();
    const QRect browserPlace = browser.geometry();
    // The window is closed as a user would close it before the new run.
    window->close();
    Restart();
    QCOMPARE(window->pos(), place);
    QCOMPARE(window->BrowserWindow()->geometry(), browserPlace);
    // The places come back, while the SLG settings equal a default-constructed value.
    QCOMPARE(window->Settings(), Gui::SlgSettings{});
}

// Clicks as in the window; the status line's type, tracks and the format the events are
// counted in (kadenzo-cli's count of the file written, read back as an SMF).
void DesktopTest::StatusLineAfterAWrite_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("tracks");
    // clicks names the one control clicked before writing; tracks is the count the status line
    // must give.
    QTest::newRow("SLG") << "slg"
                         << "out.SLG"
                         << "SLG" << 3;
    QTest::newRow("SMF format 0") << "f0"
                                  << "out.MID"
                                  << "SMF フォーマット0" << 1;
    QTest::newRow("SMF by channel") << "re"
                                    << "out.MID"
                                    << "SMF フォーマット1" << 4;
}

void DesktopTest::StatusLineAfterAWrite() {
    QFETCH(QString, clicks);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, tracks);
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    QVERIFY(window->sStatus->text().isEmpty());
    // At most one control is clicked per row, chosen by the clicks column.
    if (clicks == QLatin1String("slg")) window->rFileFormatSLG->click();
    if (clicks == QLatin1String("f0")) window->rSMFFormat0->click();
    if (clicks == QLatin1String("re")) window->cReConstruct->click();
    const QString target = dir->filePath(name);
    QVERIFY(WriteAs(target));
    // The events of the file written, as kadenzo-cli counts them reading it back.
    QString smf = target;
    // --info counts an SMF, so an SLG file is first turned back into one with the CLI; a MIDI
    // output is counted as written.
    if (type == QLatin1String("SLG")) {
        smf = dir->filePath(QStringLiteral("back.mid"));
        Cli({QStringLiteral("-t"), QStringLiteral("smf"), target, QStringLiteral("-o"), smf});
    }
    const QString info = QString::fromUtf8(Cli({QStringLiteral("--info"), smf}));
    // Takes the text after the first "イベント数: " up to the end of that line; from "イベント数: 57\n..."
    // this gives "57".
    const QString events = info.section(QStringLiteral("イベント数: "), 1).section('\n', 0, 0);
    const QString line = window->sStatus->text();
    // The first arg fills %1 and %2 with name and type, then %3 and %4 get tracks and events, for
    // example "out.MID に書き出しました (SMF フォーマット0、1トラック、57イベント)".
    const QString said = QStringLiteral("%1 に書き出しました (%2、%3トラック、%4イベント)")
                             .arg(name, type)
                             .arg(tracks)
                             .arg(events);
    // Only the end is compared, since the line starts with the folder, which may be shortened.
    QVERIFY2(line.endsWith(said), qPrintable(line + QLatin1Char('\n') + said));
    // The folder, shortened on the line, is there in full for the tooltip and assistive tools.
    QCOMPARE(window->sStatus->toolTip(), QDir::toNativeSeparators(target));
    // The accessible name carries the full folder, with a trailing separator, before the same
    // sentence.
    QCOMPARE(window->sStatus->accessibleName(),
             QStringLiteral("状況: ") + QDir::toNativeSeparators(dir->path() + '/') + said);
    // However long the path, the status line must not be wider than the window.
    QVERIFY(window->sStatus->width() <= window->width());
}

void DesktopTest::FailedWriteClearsTheStatusLine() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    window->rFileFormatSLG->click();
    QVERIFY(WriteAs(dir->filePath(QStringLiteral("first.SLG"))));
    QVERIFY(!window->sStatus->text().isEmpty());
    // The folder is gone before the write: the stop box stays the only word on it.
    ModalAnswerer answer;
    // The folder gone does not exist, so the write of second.SLG cannot succeed.
    answer.saveAs = dir->filePath(QStringLiteral("gone/second.SLG"));
    QSignalSpy done(window.get(), &Gui::MainWIndow::WriteDone);
    window->Write();
    // WriteDone may already have come during Write itself; waiting only when the spy is empty
    // avoids waiting for a second signal that never comes.
    if (done.isEmpty()) QVERIFY(done.wait(10000));
    // The first argument of WriteDone is the outcome, false here.
    QCOMPARE(done[0][0].toBool(), false);
    QVERIFY(!answer.boxes.empty());
    QCOMPARE(answer.boxes.back().title, QStringLiteral("中止"));
    // The line of the earlier successful write is cleared, so only the stop box speaks of this
    // write.
    QVERIFY(window->sStatus->text().isEmpty());
}

void DesktopTest::BrowserReopensWithoutReading() {
    Gui::Browser& browser = *window->BrowserWindow();
    // Nothing to show before a song is read.
    window->ViewBrowser->trigger();
    // Before any read the browser stays hidden even when asked for.
    QVERIFY(!browser.isVisible());
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    const QStringList rows = BrowserRows();
    browser.close();
    QVERIFY(!browser.isVisible());
    // Both spies start before the shortcut, so zero counts show that reopening neither reads the
    // file again nor starts a new listing.
    QSignalSpy read(window.get(), &Gui::MainWIndow::ReadDone);
    QSignalSpy listed(&browser, &Gui::Browser::ListingStarted);
    window->activateWindow();
    // The key goes to the active window, so the test waits until the main window is active before
    // sending it.
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(browser.isVisible());
    QTRY_VERIFY(browser.isActiveWindow());
    QCOMPARE(read.count(), 0);
    QCOMPARE(listed.count(), 0);
    // The rows shown are the ones from before the browser was closed.
    QCOMPARE(BrowserRows(), rows);
}

void DesktopTest::HelpShowsTheInstalledPages() {
    const struct {
        QAction* item;
        const char* file;
        const char* heading;
    } pages[] = {{window->HelpSlgFormat, "slg-format.md", "The SLG format"},
                 {window->HelpManual, "manual-ja.md", "Kadenzo ユーザーズマニュアル"}};
    for (const auto& page : pages) {
        // Each item opens the help window; the page file and the start of its text are checked.
        page.item->trigger();
        Gui::HelpWindow* help = window->Help();
        QVERIFY(help && help->isVisible());
        QCOMPARE(QFileInfo(help->tHelp->source().toLocalFile()).fileName(),
                 QString::fromLatin1(page.file));
        QVERIFY2(help->tHelp->toPlainText().startsWith(QString::fromUtf8(page.heading)),
                 qPrintable(help->tHelp->toPlainText().left(80)));
    }
    // The manual's link to the format page is followed in the window.
    emit window->Help()->tHelp->anchorClicked(QUrl(QStringLiteral("slg-format.md")));
    QCOMPARE(QFileInfo(window->Help()->tHelp->source().toLocalFile()).fileName(),
             QStringLiteral("slg-format.md"));
    // F1 is the manual in the window's language.
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    // F1 is sent after the format page was shown, so the check proves it switches back to the
    // manual.
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(QFileInfo(window->Help()->tHelp->source().toLocalFile()).fileName(),
             QStringLiteral("manual-ja.md"));
    ExpectManualPictures(*window->Help(), *window);
}

void DesktopTest::KaraokeFileFromTheOpenDialog() {
    // A karaoke file is a MIDI file under another name: offered, read and dropped as one.
    const QString kar =
        WriteFile(QStringLiteral("song.kar"),
                  Smf(1, {Track(Note(0, 0x90, 60, 100) + Note(480, 0x80, 60, 0) + End())}));
    ModalAnswerer answer;
    QStringList filters;
    // An empty handler leaves the file dialog to answer's saveAs path.
    answer.onDialog = [](QDialog*) {};
    QTimer peek;
    // The dialog is modal, so its filters are sampled by a timer every five milliseconds while it
    // is open; the last sample taken wins.
    connect(&peek, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            filters = dialog->nameFilters();
    });
    peek.start(5);
    answer.saveAs = kar;
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    window->OpenFile();
    QVERIFY(done.wait(10000));
    QCOMPARE(done[0][0].toBool(), true);
    QCOMPARE(window->sSongName->text(), QStringLiteral("song.kar"));
    // Four filters: all readable files, MIDI files, SLG text and every file; .kar is in the first
    // two and .rmi in none.
    QCOMPARE(filters.size(), 4);
    QVERIFY(filters[0].contains(QStringLiteral("*.kar")) && filters[0].contains("*.slg"));
    QVERIFY(filters[1].startsWith(QStringLiteral("MIDIファイル (")));
    QVERIFY(filters[1].contains(QStringLiteral("*.kar")));
    QVERIFY(filters[2].startsWith(QStringLiteral("MIDIテキスト(SLG) (")));
    QCOMPARE(filters[3], QStringLiteral("すべてのファイル (*)"));
    QVERIFY(!filters.join(' ').contains(QStringLiteral("*.rmi")));

    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    // Another song is read first, so the name changing back to song.kar shows that the dropped
    // file was read.
    QVERIFY(DropFiles(window.get(), {kar}));
    QTRY_COMPARE(window->sSongName->text(), QStringLiteral("song.kar"));
}

void DesktopTest::SeveralFilesOnTheCommandLine() {
    const QString first = CopyExample(QStringLiteral("song.mid"));
    const QString second = CopyExample(QStringLiteral("xf-song.mid"));
    ModalAnswerer answer;
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    // With two paths only the first is read: one ReadDone, and one note whose explanation ends
    // with the skipped file.
    window->ReadArguments({first, second});
    QVERIFY(done.wait(10000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(window->sSongName->text(), QStringLiteral("song.mid"));
    QCOMPARE(answer.boxes.size(), size_t(1));
    QCOMPARE(answer.boxes[0].text,
             QStringLiteral("最初のファイル「song.mid」だけを読み込みます。"));
    QVERIFY(answer.boxes[0].explanation.endsWith(QStringLiteral("xf-song.mid")));
    // One file alone: no note.
    window->ReadArguments({second});
    QVERIFY(done.wait(10000));
    // A single path raises no box, so the count stays at one.
    QCOMPARE(answer.boxes.size(), size_t(1));
}

void DesktopTest::MenusByKeyboard() {
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    // The menus are found by place in the bar: the first is File and the fourth is Help.
    QMenu* file = window->menuBar()->actions()[0]->menu();
    QMenu* help = window->menuBar()->actions()[3]->menu();
    // Alt and a menu's letter open it; F10 opens the first; Escape closes.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!help->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F10);
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_Escape);
    // Ctrl+Q quits the program.
    QTimer::singleShot(0, window.get(),
                       [this] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
    // exec runs a new event loop; Ctrl+Q must end it with 0, and if nothing quits, the timer ends
    // it with 7 after five seconds so the comparison fails instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void DesktopTest::FocusComesBackAfterADialog() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    // After a read the window it was asked from has the keyboard, not the browser.
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    ModalAnswerer answer;
    // Cancelling the SLG options dialog and accepting the about dialog lets each trigger return
    // without a user.
    answer.onDialog = [](QDialog* dialog) {
        if (auto* option = qobject_cast<Gui::SLGOption*>(dialog)) option->pCancel->click();
        if (dialog->objectName() == QLatin1String("DialogAbout")) dialog->accept();
    };
    for (QAction* item : {window->EditPreference, window->AppleAbout}) {
        // Focus is put on pRead before each dialog, so afterwards it must be back on that same
        // control.
        window->pRead->setFocus();
        item->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QCOMPARE(QApplication::focusWidget(), window->pRead);
    }
    // A message box of a read, and the progress dialog under it.
    ModalAnswerer boxes;
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("notes.txt"), "hello\n")));
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
}

void DesktopTest::EveryControlIsNamedAndDescribed() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    Gui::Browser& browser = *window->BrowserWindow();
    browser.ShowFind();
    // The options dialog is built but not shown; its children are still found and checked.
    Gui::SLGOption settings(window->Settings(), &browser, window.get());
    QStringList missing;
    for (QWidget* top :
         {static_cast<QWidget*>(window.get()), static_cast<QWidget*>(&browser),
          static_cast<QWidget*>(&settings), static_cast<QWidget*>(window->Progress())}) {
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Counts as a control any button, combo box, item view, group box, label or progress
            // bar, and a line edit only when its object name starts with 'e'.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QAbstractItemView*>(w) ||
                                 qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w) ||
                                 qobject_cast<QProgressBar*>(w) ||
                                 (qobject_cast<QLineEdit*>(w) && w->objectName().startsWith('e'));
            // Qt's own parts of a control (a combo box's list, a clear button) are left out.
            if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            // sName is the one control allowed without an accessible name.
            if (w->accessibleName().isEmpty() && w->objectName() != QLatin1String("sName"))
                missing << w->objectName() + QStringLiteral(" (name)");
            if (w->accessibleDescription().isEmpty())
                missing << w->objectName() + QStringLiteral(" (description)");
            if (w->toolTip().isEmpty()) missing << w->objectName() + QStringLiteral(" (tooltip)");
        }
    }
    // Every miss is gathered first, so one failure lists them all.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void DesktopTest::ValueLabelsTellTheirValue() {
    // Before any read the song label tells assistive tools that there is none.
    QCOMPARE(Accessible(window->sSongName), QStringLiteral("曲名: なし"));
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    QCOMPARE(Accessible(window->sSongName), QStringLiteral("曲名: song.mid"));
    QCOMPARE(Accessible(window->sFileFormat), QStringLiteral("入力のファイルフォーマット: SMF"));
    QCOMPARE(Accessible(window->sMidiFormat), QStringLiteral("入力のSMFフォーマット: 1"));
    // A row of the browser is read as words.
    const QModelIndex row = window->BrowserWindow()->Model()->index(3);
    // The text a screen reader gets for the fourth row of the browser has no tab in it.
    QVERIFY(!row.data(Qt::AccessibleTextRole).toString().contains(QLatin1Char('\t')));
}

void DesktopTest::WithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // status is the exit code; out and err are the starts of standard output and standard error,
    // an empty one meaning nothing at all.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "使い方: kadenzo"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kadenzo " KADENZO_VERSION << "";
    QTest::newRow("a song") << QStringList{"song.mid"} << 1 << ""
                            << "kadenzo: 画面がありません";
}

void DesktopTest::WithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these removed the program finds no X11 or Wayland display and no platform chosen by
    // environment.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(KADENZO_APP_PATH), arguments);
    // The program gets up to thirty seconds to finish.
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), status);
    const QString stdOut = QString::fromUtf8(app.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(app.readAllStandardError());
    // An empty out requires standard output to be empty, otherwise it must start with out.
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    if (err.isEmpty()) {
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    } else {
        // One line, nothing of Qt's own.
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
        // Exactly one newline: the single error line, with no further lines from Qt.
        QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);
    }
}

}  // namespace guitest

using guitest::DesktopTest;
KADENZO_GUI_TEST(DesktopTest);
#include "DesktopTest.moc"
