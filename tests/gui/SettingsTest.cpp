// The SLG settings dialog: opening values, restore and cancel, the four-character creator box,
// "参照", and when the browser's listing is rebuilt.
#include <QLineEdit>

#include "GuiTest.h"
#include "GuiTestMain.h"
#include "app/SLGOption.h"
#include "platform/Platform.h"

namespace guitest {

// The slots check the dialog against window->Settings() and the window's browser, which Open hands
// to every dialog it makes, so the dialog's Set and Cancel buttons decide what those settings hold
// afterwards.
class SettingsTest : public WindowTest {
    Q_OBJECT
private slots:
    void OpensModallyFromTheButtonAndTheMenu();
    void FirstOpeningKeepsTheCreatorEmpty();
    void RestoreThenCancelChangesNothing();
    void CreatorBoxKeepsFourCharacters();
    void ReferToAFileWithoutCreator();
    void BrowserIsRelistedOnlyForCentreCAndEndTime_data();
    void BrowserIsRelistedOnlyForCentreCAndEndTime();

private:
    // The dialog is shown without a modal loop and owned by the caller, so a test can click its
    // buttons directly; it lives until the returned pointer goes out of scope.
    std::unique_ptr<Gui::SLGOption> Open() {
        auto dialog = std::make_unique<Gui::SLGOption>(window->Settings(), window->BrowserWindow(),
                                                       window.get());
        dialog->show();
        return dialog;
    }
};

void SettingsTest::OpensModallyFromTheButtonAndTheMenu() {
    ModalAnswerer answer;
    QStringList opened;
    // The button and the menu item each open the dialog modally; onDialog checks its size and
    // cancels it, so each call returns and the list gains one title per opening.
    answer.onDialog = [&opened](QDialog* dialog) {
        if (auto* option = qobject_cast<Gui::SLGOption*>(dialog)) {
            opened << option->windowTitle();
            QCOMPARE(option->size(), QSize(379, 182));
            option->pCancel->click();
        }
    };
    window->pPrefSLG->click();
    window->EditPreference->trigger();
    QCOMPARE(opened, (QStringList{QStringLiteral("SLG書出設定"), QStringLiteral("SLG書出設定")}));
}

void SettingsTest::FirstOpeningKeepsTheCreatorEmpty() {
    auto dialog = Open();
    // Index 0 is the YAMAHA centre C and index 1 the Roland one; the later tests pick index 1 to
    // change it.
    QCOMPARE(dialog->oCenterC->currentText(), QStringLiteral("C3(YAMAHA)"));
    QCOMPARE(dialog->oCenterC->itemText(1), QStringLiteral("C4(Roland)"));
    QVERIFY(!dialog->cNoComment->isChecked() && !dialog->cAppendTimeToEnd->isChecked());
    // The edit text starts empty even though item 0 is "ttxt", so Set with nothing touched leaves
    // the settings equal to a default SlgSettings.
    QCOMPARE(dialog->coCreator->currentText(), QString());
    QCOMPARE(dialog->coCreator->itemText(0), QStringLiteral("ttxt"));
    QCOMPARE(dialog->coCreator->itemText(1), QStringLiteral("JEDX"));
    QVERIFY(dialog->pSet->isDefault());
    // Where files have no creator code (here), nothing of it is offered.
    for (QWidget* creator :
         {static_cast<QWidget*>(dialog->StaticText2), static_cast<QWidget*>(dialog->coCreator),
          static_cast<QWidget*>(dialog->pRefer)})
        QCOMPARE(creator->isVisible(), Platform::HasMacFileCodes());
    dialog->pSet->click();
    QCOMPARE(window->Settings(), Gui::SlgSettings{});
}

void SettingsTest::RestoreThenCancelChangesNothing() {
    // Both checkboxes on, creator "JEDX" and centre C at index 1, as the checks below read them
    // back from the dialog.
    const Gui::SlgSettings chosen{true, true, "JEDX", 1};
    window->Settings() = chosen;
    auto dialog = Open();
    QVERIFY(dialog->cNoComment->isChecked() && dialog->cAppendTimeToEnd->isChecked());
    QCOMPARE(dialog->oCenterC->currentIndex(), 1);
    QCOMPARE(dialog->coCreator->currentText(), QStringLiteral("JEDX"));
    // Restore changes only the widgets, and it fills in "ttxt" where a first opening leaves the
    // creator empty; Cancel afterwards must leave the chosen settings untouched.
    dialog->pRestore->click();
    QVERIFY(!dialog->cNoComment->isChecked() && !dialog->cAppendTimeToEnd->isChecked());
    QCOMPARE(dialog->oCenterC->currentIndex(), 0);
    QCOMPARE(dialog->coCreator->currentText(), QStringLiteral("ttxt"));
    dialog->pCancel->click();
    QCOMPARE(window->Settings(), chosen);
    // Reopened, the dialog shows the settings again, not what was restored.
    QCOMPARE(Open()->coCreator->currentText(), QStringLiteral("JEDX"));
}

void SettingsTest::CreatorBoxKeepsFourCharacters() {
    auto dialog = Open();
    // Five characters are typed; the box keeps the first four, so "ttxtx" becomes "ttxt", and Set
    // stores that string.
    QTest::keyClicks(dialog->coCreator->lineEdit(), QStringLiteral("ttxtx"));
    QCOMPARE(dialog->coCreator->currentText(), QStringLiteral("ttxt"));
    dialog->pSet->click();
    QCOMPARE(window->Settings().creator, std::string("ttxt"));
}

void SettingsTest::ReferToAFileWithoutCreator() {
    auto dialog = Open();
    dialog->coCreator->setEditText(QStringLiteral("ttxt"));
    ModalAnswerer answer;
    // With saveAs set, the file dialog answers with song.mid, a file with no creator code; the
    // one-button box follows and the typed creator stays.
    answer.saveAs = CopyExample(QStringLiteral("song.mid"));
    dialog->pRefer->click();
    QCOMPARE(answer.boxes.size(), size_t(1));
    QCOMPARE(answer.boxes[0].text,
             QStringLiteral("このファイルにはクリエーターが設定されていません。"));
    QCOMPARE(answer.boxes[0].buttons.size(), 1);
    QCOMPARE(dialog->coCreator->currentText(), QStringLiteral("ttxt"));
    // A cancelled dialog does nothing.
    answer.saveAs.clear();
    dialog->pRefer->click();
    QCOMPARE(answer.boxes.size(), size_t(1));
}

void SettingsTest::BrowserIsRelistedOnlyForCentreCAndEndTime_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("browserOpen");
    QTest::addColumn<bool>("relisted");
    QTest::addColumn<QStringList>("cliOptions");
    // Only centre C and end time change the listing, and only while the browser is open;
    // cliOptions give the command line that lists the same rows.
    QTest::newRow("comments only") << "comment" << true << false << QStringList{};
    QTest::newRow("centre C") << "centre" << true << true << QStringList{"--center-c", "C4"};
    QTest::newRow("end time") << "end" << true << true << QStringList{"--end-time"};
    QTest::newRow("centre C, browser closed") << "centre" << false << false << QStringList{};
}

void SettingsTest::BrowserIsRelistedOnlyForCentreCAndEndTime() {
    QFETCH(QString, change);
    QFETCH(bool, browserOpen);
    QFETCH(bool, relisted);
    QFETCH(QStringList, cliOptions);
    const QString file = CopyExample(QStringLiteral("song.mid"));
    QVERIFY(ReadAndWait(file));
    Gui::Browser& browser = *window->BrowserWindow();
    // The browser is closed before its rows are taken, so the unchanged case compares the rows of
    // the closed browser.
    if (!browserOpen) browser.close();
    const QStringList before = BrowserRows();

    QSignalSpy started(&browser, &Gui::Browser::ListingStarted);
    auto dialog = Open();
    if (change == QLatin1String("comment")) dialog->cNoComment->click();
    if (change == QLatin1String("centre")) dialog->oCenterC->setCurrentIndex(1);
    if (change == QLatin1String("end")) dialog->cAppendTimeToEnd->click();
    dialog->pSet->click();
    // ListingStarted is counted right after Set, so a relisting must begin inside the click
    // itself.
    QCOMPARE(started.count(), relisted ? 1 : 0);
    QCOMPARE(browser.isVisible(), browserOpen);
    if (!relisted) {
        QCOMPARE(BrowserRows(), before);
        return;
    }
    // The listing is then awaited and compared with the command line's; its trailing newline is
    // chopped so the split gives no empty last row.
    WaitListing();
    QString expected = QString::fromUtf8(Cli(cliOptions + QStringList{"--list", "all", file}));
    expected.chop(1);
    QCOMPARE(BrowserRows(), expected.split(QLatin1Char('\n')));
    // The option must really change the rows, or the relisting would prove nothing.
    QVERIFY(BrowserRows() != before);
}

}  // namespace guitest

using guitest::SettingsTest;
KADENZO_GUI_TEST(SettingsTest);
#include "SettingsTest.moc"
