// The window in English: started with English chosen, its captions, menus, dialogs, its own
// boxes and Qt's dialogs are English; the choice is kept between runs and takes effect at the
// next start; kadenzo --help and the no-display line follow the same choice; and every text of
// the window has its English translation in the catalogue.
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include "GuiTest.h"
#include "GuiTestMain.h"
#include "app/DialogAbout.h"
#include "app/Kept.h"
#include "app/SLGOption.h"
#include "app/Translation.h"

namespace guitest {

// Each test starts from a new window restarted under the English choice in init, and cleanup
// installs the Japanese translation again so the next test begins from the default language; the
// kept choice itself is left as the last test set it.
class EnglishTest : public WindowTest {
    Q_OBJECT
private slots:
    // QSKIP here skips every test function of the class, so a build without the English texts
    // reports all of them as skipped rather than failed.
    void initTestCase();
    void init();
    void cleanup();
    void CaptionsAndMenus();
    void DialogsAndBoxes();
    void NoJapaneseLeftInTheWindows();
    void ChoiceIsKeptForTheNextStart();
    // Rows pair a LANG value with the caption the Open button must show when the automatic choice
    // follows that locale.
    void AutomaticFollowsTheLocale_data();
    void AutomaticFollowsTheLocale();
    // Rows give the locale, a language choice kept by an earlier run (empty for none), the
    // command-line arguments, the exit code, and the expected start of standard output and
    // standard error.
    void HelpAndStartWithoutADisplay_data();
    void HelpAndStartWithoutADisplay();
    void EveryTextHasAnEnglishTranslation();

private:
    // A new start with this choice kept: the language it gives is installed, a new window made.
    void StartWith(Language::Choice choice);
};

namespace {

// Kana, CJK ideographs and full-width forms: a Japanese text left untranslated.
bool HasJapanese(const QString& text) {
    // Compiled once on first use; plain ASCII captions such as "Open" match nothing, while a
    // single kana, ideograph or full-width bracket is enough to match.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    // Stops at the first match; an empty text has nothing to match and gives false.
    return text.contains(japanese);
}

// Every text a user can meet on a widget and its actions (menus included), each with where it is.
void CollectTexts(QWidget* widget, QStringList& texts) {
    // Every collected line starts with the widget's object name, or its class name when it has
    // none, so a failure names the widget, for example "pRead text: " followed by the caption.
    const QString name = widget->objectName().isEmpty()
                             ? QString::fromLatin1(widget->metaObject()->className())
                             : widget->objectName();
    // Empty texts are skipped, so a widget without a tooltip or accessible description adds no
    // line for it.
    const auto add = [&](const QString& what, const QString& text) {
        if (!text.isEmpty()) texts << name + QLatin1Char(' ') + what + QStringLiteral(": ") + text;
    };
    // The title is only taken from top-level windows, since a child widget's window title is not
    // shown.
    if (widget->isWindow()) add(QStringLiteral("title"), widget->windowTitle());
    add(QStringLiteral("tooltip"), widget->toolTip());
    add(QStringLiteral("name"), widget->accessibleName());
    add(QStringLiteral("description"), widget->accessibleDescription());
    add(QStringLiteral("status tip"), widget->statusTip());
    // qobject_cast gives null for other types, so each branch only applies to widgets of that
    // kind; QAbstractButton covers push, radio and check buttons alike.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        add(QStringLiteral("text"), button->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(QStringLiteral("text"), label->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        add(QStringLiteral("title"), group->title());
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        add(QStringLiteral("placeholder"), line->placeholderText());
    if (auto* menu = qobject_cast<QMenu*>(widget)) add(QStringLiteral("menu"), menu->title());
    // For tree widgets the header texts and every cell of each top-level row are taken; child rows
    // are not walked.
    if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
        for (int column = 0; column < list->columnCount(); ++column)
            add(QStringLiteral("heading"), list->headerItem()->text(column));
        // The rows' messages come from the core's catalogue.
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            for (int column = 0; column < list->columnCount(); ++column) {
#ifdef KADENZO_NO_CATALOGUES
                // Without the core's catalogues the last column, which holds the core's message,
                // stays Japanese and is skipped.
                if (column == list->columnCount() - 1) continue;
#endif
                add(QStringLiteral("row"), list->topLevelItem(row)->text(column));
            }
    }
    // Actions attached to this widget; the menus are QMenu children of the window, so their items
    // are reached when those children are collected.
    for (QAction* action : widget->actions()) {
        // The language's own name is written in that language.
        if (action->objectName() == QLatin1String("LanguageJapanese")) continue;
        // Text, status tip and tooltip of the action are each checked on their own, since any of
        // them can be shown.
        add(QStringLiteral("action"), action->text());
        add(QStringLiteral("action tip"), action->statusTip());
        add(QStringLiteral("action tooltip"), action->toolTip());
    }
}

// Collects from each window and from all its descendants (findChildren searches recursively), then
// keeps only the lines with Japanese characters, so an empty result means nothing was left
// untranslated.
QStringList JapaneseIn(const QList<QWidget*>& windows) {
    QStringList texts;
    for (QWidget* window : windows) {
        CollectTexts(window, texts);
        for (QWidget* child : window->findChildren<QWidget*>()) {
            // The rows of the song's tracks are the song's own texts.
            if (child->objectName() == QLatin1String("uTrack")) {
                texts << QStringLiteral("uTrack tooltip: ") + child->toolTip();
                continue;
            }
#ifdef KADENZO_NO_CATALOGUES
            // Without the core's catalogue the progress dialog's title and text, the reader's,
            // stay Japanese.
            if (child->objectName() == QLatin1String("ProgressDIalog") ||
                child->objectName() == QLatin1String("sName")) {
                // Only the tooltip of these widgets is checked, under one label, since their title
                // and text come from the reader.
                texts << QStringLiteral("ProgressDIalog tooltip: ") + child->toolTip();
                continue;
            }
#endif
            CollectTexts(child, texts);
        }
    }
    // Filters with the same character ranges as HasJapanese; the labels added in front are object
    // names and ASCII words.
    return texts.filter(QRegularExpression(
        QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]")));
}

QString SourceFile(const QString& name) {
    // KADENZO_SOURCE_DIR is a string literal joined at compile time, so
    // "translations/kadenzo_en.ts" becomes that file under the source tree given to the build.
    return QStringLiteral(KADENZO_SOURCE_DIR "/") + name;
}

}  // namespace

// Runs once before the tests of this class.
void EnglishTest::initTestCase() {
#ifdef KADENZO_NO_TRANSLATIONS
    QSKIP("built without the English texts (KADENZO_TRANSLATIONS=OFF)");
#endif
}

// The choice is kept first so that AtStart reads it when picking the translation, and the window
// is only restarted after the translation is installed, so its texts are set in that language; in
// another order the window would start in the previous language.
void EnglishTest::StartWith(Language::Choice choice) {
    Gui::Kept::SetLanguageChoice(choice);
    Gui::Translation::Install(Gui::Translation::AtStart());
    Restart();
}

// The window made by NewWindow is replaced by one restarted under English.
void EnglishTest::init() {
    NewWindow();
    StartWith(Language::Choice::English);
}

// Installing Japanese here keeps a failing test from leaving English installed for the next one.
void EnglishTest::cleanup() {
    CloseWindow();
    Gui::Translation::Install(Language::Code::Japanese);
}

void EnglishTest::CaptionsAndMenus() {
    // All checks below go through the window started in English by init.
    Gui::MainWIndow& w = *window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kadenzo"));
    // Each button with the caption it must show; fromUtf8 turns the plain literals into QString
    // for the comparison.
    const std::pair<QAbstractButton*, const char*> buttons[] = {
        {w.pRead, "Open"},
        {w.pWrite, "Write"},
        {w.pPrefSLG, "SLG Settings"},
        {w.rFIleFormatSMF, "Standard MIDI File (SMF)"},
        {w.rFileFormatSLG, "MIDI text (SLG)"},
        {w.rSMFFormat1, "Format 1"},
        {w.cReConstruct, "Rebuild the tracks by channel"},
        {w.cLyric, "Extract the lyrics from the XF karaoke messages"},
    };
    // A failing QCOMPARE inside the loop reports the caption that differs.
    for (const auto& [button, text] : buttons)
        QCOMPARE(button->text(), QString::fromUtf8(text));
    QCOMPARE(w.gFileFormat->title(), QStringLiteral("File Format"));
    QCOMPARE(w.sSongNameTitle->text(), QStringLiteral("Song"));
    // Before any song is read, the accessible name of the song field says there is none.
    QCOMPARE(w.sSongName->accessibleName(), QStringLiteral("Song: none"));
    QCOMPARE(w.pRead->toolTip(), QStringLiteral("Chooses a MIDI file or an SLG file and reads it"));

    QStringList menus;
    // The menu bar's actions stand for its top-level menus; their texts keep the & of the
    // mnemonic.
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
    // The Japanese item keeps its Japanese name with its own mnemonic, because a language's own
    // name is written in that language.
    const std::pair<QAction*, const char*> items[] = {
        {w.FileRead, "&Open..."},
        {w.FileWrite, "&Write..."},
        {w.FileQuit, "&Quit"},
        {w.EditSelectAll, "Select &All"},
        {w.EditPreference, "S&LG Output Settings..."},
        {w.ViewBrowser, "Event &Browser"},
        {w.AppleAbout, "&About Kadenzo"},
        {w.LanguageEnglish, "&English"},
        {w.LanguageJapanese, "日本語(&J)"},
    };
    for (const auto& [action, text] : items)
        QCOMPARE(action->text(), QString::fromUtf8(text));
    QCOMPARE(w.mRecent->title(), QStringLiteral("&Recent Files"));
    QCOMPARE(w.mLanguage->title(), QStringLiteral("&Language"));
    // English is checked because init kept the English choice before restarting.
    QVERIFY(w.LanguageEnglish->isChecked());

    // The browser, with a song read.
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    // The browser window exists once a song has been read.
    Gui::Browser& browser = *w.BrowserWindow();
    // The browser's title joins the file name, the shown tracks and the window's name.
    QCOMPARE(browser.windowTitle(), QStringLiteral("song.mid - All Tracks - Browser"));
    QCOMPARE(browser.FindShow->text(), QStringLiteral("&Find..."));
    QCOMPARE(browser.pFindNext->text(), QStringLiteral("Next"));
}

// Captions of the dialogs, then the texts of message boxes and of Qt's own save dialog.
void EnglishTest::DialogsAndBoxes() {
    // The SLG settings dialog.
    Gui::SLGOption settings(window->Settings(), window->BrowserWindow(), window.get());
    QCOMPARE(settings.windowTitle(), QStringLiteral("SLG Output Settings"));
    QCOMPARE(settings.cNoComment->text(), QStringLiteral("Write no comments"));
    QCOMPARE(settings.cAppendTimeToEnd->text(),
             QStringLiteral("Add the time to the end of each track"));
    QCOMPARE(settings.pRestore->text(), QStringLiteral("Defaults"));
    QCOMPARE(settings.pCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(settings.pSet->text(), QStringLiteral("OK"));
    // A temporary About dialog is made just to read its title.
    QCOMPARE(Gui::DialogAbout(window.get()).windowTitle(), QStringLiteral("About Kadenzo"));

    // The window's own box, with its one button.
    ModalAnswerer answer;
    const QString song = CopyExample(QStringLiteral("song.mid"));
    QSignalSpy read(window.get(), &Gui::MainWIndow::ReadDone);
    // Two files are given, so the window reads only the first and names the other in the box's
    // explanation.
    window->ReadArguments({song, CopyExample(QStringLiteral("xf-song.mid"))});
    // ReadDone is awaited for at most ten seconds.
    QVERIFY(read.wait(10000));
#ifndef KADENZO_NO_CATALOGUES
    // The progress dialog's title and text are the reader's, from the core's catalogue.
    QCOMPARE(window->Progress()->windowTitle(), QStringLiteral("Kadenzo: Reading"));
    // The reader's step is shown by the progress dialog's label.
    QCOMPARE(window->Progress()->sName->text(), QStringLiteral("Reading the SMF file"));
#endif
    // The message about the second file is the only box shown while reading.
    QCOMPARE(answer.boxes.size(), size_t{1});
    QCOMPARE(answer.boxes[0].title, QStringLiteral("Note"));
    QCOMPARE(answer.boxes[0].text, QStringLiteral("Only the first file, “song.mid”, is read."));
    QCOMPARE(answer.boxes[0].explanation,
             QStringLiteral("One file is read at a time. Files not read: xf-song.mid"));
    // The box has a single button, with its English caption.
    QCOMPARE(answer.boxes[0].buttons, QStringList{QStringLiteral("Continue")});

    // Qt's save dialog speaks English too, and the status line tells what was written (one
    // track: the singular).
    window->rSMFFormat0->click();
    answer.saveAs = dir->filePath(QStringLiteral("one.mid"));
    QSignalSpy written(window.get(), &Gui::MainWIndow::WriteDone);
    // Write opens the save dialog, which the answerer fills with saveAs.
    window->Write();
    QVERIFY(written.wait(10000) && written[0][0].toBool());
    // The accept label recorded from the save dialog shows that Qt's own translation is installed.
    QCOMPARE(answer.acceptLabel, QStringLiteral("&Save"));
    const QString line = window->sStatus->text();
    // The event count must use comma groups of three digits: "987 events" and "1,234 events"
    // match, "1234 events" does not.
    QVERIFY2(QRegularExpression(QStringLiteral("^Wrote .*one\\.mid \\(SMF format 0, 1 track, "
                                               "\\d{1,3}(,\\d{3})* events\\)$"))
                 .match(line)
                 .hasMatch(),
             qPrintable(line));
    // The status line's accessible name carries the same message after a "Status: " prefix.
    QVERIFY(window->sStatus->accessibleName().startsWith(QStringLiteral("Status: Wrote ")));

    // A message of the reader (the core's catalogue) is in the window's language too.
    answer.boxes.clear();
    // A plain text file is neither an SMF nor SLG file, so reading fails and ReadAndWait returns
    // false.
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("notes.txt"), "hello\n")));
    QCOMPARE(answer.boxes.size(), size_t{1});
    QCOMPARE(answer.boxes[0].title, QStringLiteral("Stop"));
#ifndef KADENZO_NO_CATALOGUES
    QCOMPARE(answer.boxes[0].text,
             QStringLiteral("This file is neither an SMF nor an SLG document."));
#endif
    // The failure box has a single button too.
    QCOMPARE(answer.boxes[0].buttons, QStringList{QStringLiteral("Continue")});
}

// Every caption, tooltip, accessible text, menu item and title of the windows and dialogs, with
// a song read, written, searched and its help open: none is left in Japanese.
void EnglishTest::NoJapaneseLeftInTheWindows() {
    // Every window and dialog is brought into use first, so that texts set only after reading,
    // writing, searching, opening the help or editing are also checked.
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("xf-song.mid"))));
    // SLG output is chosen so that the following write goes through the SLG writer.
    window->rFileFormatSLG->click();
    QVERIFY(WriteAs(dir->filePath(QStringLiteral("xf-song.SLG"))));
    Gui::Browser& browser = *window->BrowserWindow();
    browser.ShowFind();
    // A search text is entered, so the find bar and its results show their texts.
    browser.eFind->setText(QStringLiteral("F#1"));
    QSignalSpy found(&browser, &Gui::Browser::FindDone);
    browser.FindNext();
    // The signal may already have come during FindNext itself, so its count is checked before
    // waiting for it.
    QVERIFY(found.count() > 0 || found.wait(10000));
    // F1: the manual in English, with its pictures of the English window.
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(QFileInfo(window->Help()->tHelp->source().toLocalFile()).fileName(),
             QStringLiteral("manual.md"));
    QVERIFY(
        window->Help()->tHelp->toPlainText().startsWith(QStringLiteral("Kadenzo User's Manual")));
    // The manual's pictures must be those of the English window.
    ExpectManualPictures(*window->Help(), *window);
    // The song edited as text, with a caution listed.
    qputenv("KADENZO_EDITOR", "true");
    window->EditAsText();
    Gui::TextEditWindow* edit = window->TextEditing();
    QVERIFY(edit);
    QSignalSpy started(edit, &Gui::TextEditWindow::Started);
    QVERIFY(started.wait(10000));
    // Started has come, so the editor command is no longer needed.
    qunsetenv("KADENZO_EDITOR");
    QSignalSpy checked(edit, &Gui::TextEditWindow::Checked);
    QFile text(edit->TextFile());
    // A line with spaces in place of tabs is appended, so the check lists a caution whose row
    // texts are also searched for Japanese.
    QVERIFY(text.open(QIODevice::Append));
    text.write("001|1|000 1:C3 100 1|000\n");
    text.close();
    // Checked comes once the edit window has read the changed text.
    QVERIFY(checked.wait(10000));
    QVERIFY(edit->lMessages->topLevelItemCount() > 0);
    QVERIFY(edit->sState->text().startsWith(QStringLiteral("The text was read")));
    // The main window, the help window and the edit window are searched together.
    QList<QWidget*> windows{window.get()};
    windows << window->Help() << edit;
    QStringList left = JapaneseIn(windows);

    // The settings and About dialogs are made here without being shown and are searched like the
    // windows.
    Gui::SLGOption settings(window->Settings(), &browser, window.get());
    Gui::DialogAbout about(window.get());
    left << JapaneseIn({&settings, &about});
    // The go-to-measure dialog, while it is open.
    ModalAnswerer answer;
    // Runs when a modal dialog opens; any other dialog is left alone, and reject closes the
    // go-to-measure dialog so that GoToMeasure returns.
    answer.onDialog = [&left](QDialog* dialog) {
        if (dialog->objectName() != QLatin1String("GoToMeasureDialog")) return;
        left << JapaneseIn({dialog});
        dialog->reject();
    };
    browser.GoToMeasure();
    // On failure, every untranslated text is printed with where it is, one per line.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

// A new choice is kept at once but only takes effect at the next start.
void EnglishTest::ChoiceIsKeptForTheNextStart() {
    // Started in Japanese (the automatic choice, under the tests' C locale).
    StartWith(Language::Choice::Automatic);
    QCOMPARE(window->pRead->text(), QStringLiteral("読込"));
    QVERIFY(window->LanguageAutomatic->isChecked());

    // Choosing English keeps it and says when it comes; this run stays Japanese.
    ModalAnswerer answer;
    // The choice is kept immediately, but the captions of this run do not change.
    window->LanguageEnglish->trigger();
    QCOMPARE(Gui::Kept::LanguageChoice(), Language::Choice::English);
    QCOMPARE(answer.boxes.size(), size_t{1});
    QCOMPARE(answer.boxes[0].title, QStringLiteral("注意"));
    QCOMPARE(answer.boxes[0].text, QStringLiteral("表示の言語は次の起動から変わります。"));
    QCOMPARE(answer.boxes[0].buttons, QStringList{QStringLiteral("続ける")});
    // The caption is still Japanese after the choice.
    QCOMPARE(window->pRead->text(), QStringLiteral("読込"));

    // The next start is English, with English checked.
    Gui::Translation::Install(Gui::Translation::AtStart());
    Restart();
    QCOMPARE(window->pRead->text(), QStringLiteral("Open"));
    QVERIFY(window->LanguageEnglish->isChecked());

    // Back to automatic: said in English; choosing the language in use says nothing.
    window->LanguageAutomatic->trigger();
    QCOMPARE(answer.boxes.size(), size_t{2});
    QCOMPARE(answer.boxes[1].text, QStringLiteral("The language changes at the next start."));
    // English is the language of this run, so choosing it again shows no box and the count stays
    // at two.
    window->LanguageEnglish->trigger();
    QCOMPARE(answer.boxes.size(), size_t{2});
    // The choice is stored in the settings under the key Language, as the code "en".
    QCOMPARE(QSettings(QStringLiteral("Kadenzo"), QStringLiteral("Kadenzo"))
                 .value(QStringLiteral("Language"))
                 .toString(),
             QStringLiteral("en"));
}

// French has no catalogue of its own and gives English, while the C locale gives Japanese.
void EnglishTest::AutomaticFollowsTheLocale_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("read");
    QTest::newRow("English") << "en_US.UTF-8"
                             << "Open";
    QTest::newRow("French reads English") << "fr_FR.UTF-8"
                                          << "Open";
    QTest::newRow("Japanese") << "ja_JP.UTF-8"
                              << "読込";
    QTest::newRow("C") << "C.UTF-8"
                       << "読込";
}

// The automatic choice reads the locale when the window starts.
void EnglishTest::AutomaticFollowsTheLocale() {
    QFETCH(QString, lang);
    QFETCH(QString, read);
    // LC_ALL takes precedence over LANG, so it is removed while the window starts.
    const QByteArray all = qgetenv("LC_ALL");
    qunsetenv("LC_ALL");
    const QByteArray previous = qgetenv("LANG");
    qputenv("LANG", lang.toUtf8());
    StartWith(Language::Choice::Automatic);
    // Both variables are put back right after the start, since the language is fixed by then.
    qputenv("LANG", previous);
    qputenv("LC_ALL", all);
    // The Open button's caption shows which language the start chose.
    QCOMPARE(window->pRead->text(), read);
}

// The app is run as a separate process, so only its arguments, environment and kept settings
// decide its language.
void EnglishTest::HelpAndStartWithoutADisplay_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("kept");  // the choice kept by an earlier run
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QStringList help{"--help"};
    QTest::newRow("English locale") << "en_US.UTF-8"
                                    << "" << help << 0 << "Usage: kadenzo"
                                    << "";
    QTest::newRow("German locale") << "de_DE.UTF-8"
                                   << "" << help << 0 << "Usage: kadenzo"
                                   << "";
    QTest::newRow("Japanese locale") << "ja_JP.UTF-8"
                                     << "" << help << 0 << "使い方: kadenzo"
                                     << "";
    QTest::newRow("C locale") << "C.UTF-8"
                              << "" << help << 0 << "使い方: kadenzo"
                              << "";
    // --lang ja takes precedence over an English locale.
    QTest::newRow("--lang ja") << "en_US.UTF-8"
                               << "" << QStringList{"--lang", "ja", "--help"} << 0
                               << "使い方: kadenzo"
                               << "";
    // The --lang=en form takes precedence over a Japanese choice kept by an earlier run.
    QTest::newRow("--lang=en") << "ja_JP.UTF-8"
                               << "ja" << QStringList{"--lang=en", "--help"} << 0
                               << "Usage: kadenzo"
                               << "";
    // A kept choice takes precedence over the locale when no --lang is given.
    QTest::newRow("kept English") << "ja_JP.UTF-8"
                                  << "en" << help << 0 << "Usage: kadenzo"
                                  << "";
    QTest::newRow("kept Japanese") << "en_US.UTF-8"
                                   << "ja" << help << 0 << "使い方: kadenzo"
                                   << "";
    // Without a display, starting with a song ends with status 1 and a line on standard error
    // only.
    QTest::newRow("no display") << "en_US.UTF-8"
                                << "" << QStringList{"song.mid"} << 1 << ""
                                << "kadenzo: No display (neither DISPLAY nor WAYLAND_DISPLAY";
    // An unknown --lang value ends with status 2 before anything else is done.
    QTest::newRow("bad --lang") << "en_US.UTF-8"
                                << "" << QStringList{"--lang", "de"} << 2 << ""
                                << "kadenzo: --lang: expected ja, en or auto.";
}

void EnglishTest::HelpAndStartWithoutADisplay() {
    QFETCH(QString, lang);
    QFETCH(QString, kept);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // A temporary config folder keeps the user's real settings out of the run and keeps rows from
    // seeing each other's choice; it is removed when it goes out of scope.
    QTemporaryDir config;
    if (!kept.isEmpty()) {
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Kadenzo")));
        QFile conf(config.filePath(QStringLiteral("Kadenzo/Kadenzo.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Written in the INI form QSettings reads: the key Language in the General group.
        conf.write("[General]\nLanguage=" + kept.toLatin1() + "\n");
    }
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables and no QT_QPA_PLATFORM, the app finds no display; with LC_ALL,
    // LC_MESSAGES and LANGUAGE removed, only LANG decides the locale.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(KADENZO_APP_PATH), arguments);
    // The process gets at most thirty seconds to finish.
    QVERIFY(app.waitForFinished(30000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    const QString stdOut = QString::fromUtf8(app.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(app.readAllStandardError());
    QCOMPARE(app.exitCode(), status);
    // An empty expected text means the stream must stay empty; otherwise only its start is
    // compared.
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    // The English help has no Japanese left in it.
    if (out.startsWith(QLatin1String("Usage"))) QVERIFY2(!HasJapanese(stdOut), qPrintable(stdOut));
}

// The catalogue brought up to date with the sources (as `update_translations` does, in a copy):
// every text of the window has a finished English translation with the same placeholders, and
// the catalogue holds no text the window no longer has.
void EnglishTest::EveryTextHasAnEnglishTranslation() {
    // KADENZO_LUPDATE is empty when lupdate was not found for the build, and the test is skipped
    // then.
    const QString lupdate = QStringLiteral(KADENZO_LUPDATE);
    if (lupdate.isEmpty()) QSKIP("lupdate is not installed (qt6-l10n-tools)");
    const QString catalogue = dir->filePath(QStringLiteral("kadenzo_en.ts"));
    // The catalogue is copied so that lupdate rewrites the copy and the sources stay as they are.
    QVERIFY(QFile::copy(SourceFile(QStringLiteral("translations/kadenzo_en.ts")), catalogue));
    // The copy is made writable by its owner, so lupdate can write its result to it.
    QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
    QProcess update;
    update.setWorkingDirectory(QStringLiteral(KADENZO_SOURCE_DIR));
    // Without locations, with Japanese sources and English targets, src on the include path and
    // src/app scanned, the result is written to the copy.
    update.start(lupdate, {"-silent", "-locations", "none", "-source-language", "ja",
                           "-target-language", "en", "-I", "src", "src/app", "-ts", catalogue});
    QVERIFY(update.waitForFinished(60000));
    // Anything lupdate wrote to standard error is shown when it fails.
    QVERIFY2(update.exitCode() == 0, update.readAllStandardError().constData());

    QFile file(catalogue);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList problems;
    // These hold the parts of the message being read until its end element is reached.
    QString context, source, type;
    QStringList forms;
    bool numerus = false;
    int messages = 0;
    // Matches %1 to %9, %n and their %L forms; the L is removed and the list sorted, so "%1 of
    // %L2" and "%2: %1" both give ["%1", "%2"] and count as the same placeholders.
    static const QRegularExpression placeholder(QStringLiteral("%L?[0-9n]"));
    const auto placeholders = [](const QString& text) {
        QStringList found;
        for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
            found << m.captured().remove(QLatin1Char('L'));
        found.sort();
        return found;
    };
    // The catalogue is read as a stream of start and end elements.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The name element of a context names the window or class its messages belong to.
            if (xml.name() == QLatin1String("name")) context = xml.readElementText();
            // The numerus attribute decides whether the translation text is read directly or from
            // its numerusform children.
            if (xml.name() == QLatin1String("message"))
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            if (xml.name() == QLatin1String("source")) source = xml.readElementText();
            if (xml.name() == QLatin1String("translation")) {
                type = xml.attributes().value(QLatin1String("type")).toString();
                forms.clear();
                // For numerus messages the forms are filled from the numerusform elements that
                // follow.
                if (!numerus) forms << xml.readElementText();
            }
            if (xml.name() == QLatin1String("numerusform")) forms << xml.readElementText();
            // A start element only records its part; the checks wait for the message's end.
            continue;
        }
        // Only the end of a message triggers the checks on what was collected.
        if (!xml.isEndElement() || xml.name() != QLatin1String("message")) continue;
        ++messages;
        const QString where = context + QStringLiteral(" \"") + source + QStringLiteral("\": ");
        // Vanished and obsolete messages are in the catalogue but no longer in the sources.
        if (type == QLatin1String("vanished") || type == QLatin1String("obsolete")) {
            problems << where + QStringLiteral("no longer in the window (run update_translations)");
        } else if (type == QLatin1String("unfinished") || forms.isEmpty() ||
                   forms.contains(QString())) {
            problems << where + QStringLiteral("no English translation");
        } else {
            // Each finished form must have no Japanese left and the same placeholders as its
            // source.
            for (const QString& form : forms) {
                if (HasJapanese(form)) problems << where + QStringLiteral("Japanese in ") + form;
                if (placeholders(form) != placeholders(source))
                    problems << where + QStringLiteral("other placeholders in ") + form;
            }
        }
        // The type is reset for each message; the forms are reset when the next translation
        // starts.
        type.clear();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // At least one message must have been read, so an empty or unreadable catalogue cannot pass.
    QVERIFY(messages > 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

}  // namespace guitest

using guitest::EnglishTest;
KADENZO_GUI_TEST(EnglishTest);
#include "EnglishTest.moc"
