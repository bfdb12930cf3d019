// The browser as a tool to look through a song: its model checked by Qt's model tester, rows in
// aligned columns, find with next and previous, go to measure, and a drop that reads a file.
#include <QAbstractItemModelTester>
#include <QSpinBox>

#include "GuiTest.h"
#include "GuiTestMain.h"
#include "app/RowSearch.h"

namespace guitest {

class FindTest : public WindowTest {
    Q_OBJECT
private slots:
    void ModelPassesTheModelTester();
    void RowsAreDrawnInAlignedColumns();
    void FinderMatchesRowsAsShown_data();
    void FinderMatchesRowsAsShown();
    void FindNextAndPrevious();
    void GoToMeasure_data();
    void GoToMeasure();
    void DropOnTheBrowserReads();

private:
    Gui::Browser& B() { return *window->BrowserWindow(); }
    int CurrentRow() const { return window->BrowserWindow()->lBrowser->currentIndex().row(); }
    // Presses a key in the browser and waits for the search it starts.
    void FindByKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

void FindTest::FindByKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QSignalSpy done(&B(), &Gui::Browser::FindDone);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QVERIFY(done.count() == 1 || done.wait(10000));
}

void FindTest::ModelPassesTheModelTester() {
    QAbstractItemModelTester tester(B().Model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("xf-song.mid"))));
    B().uTrack->setCurrentIndex(1);
    WaitListing();
    B().ComboBox1->setCurrentText(QStringLiteral("14"));
    emit B().ComboBox1->lineEdit()->returnPressed();
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    ModalAnswerer answer;
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("bad.mid"), "MThd")));
    QCOMPARE(B().Model()->rowCount(), 0);
}

void FindTest::RowsAreDrawnInAlignedColumns() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("xf-song.mid"))));
    const Gui::RowLayout layout(B().lBrowser->font());
    const Gui::RowColumns& columns = B().Columns();
    QVERIFY(columns.width > 0);
    // Where a piece of a row is drawn.
    auto at = [&](const QString& row, const QString& piece) {
        for (const auto& p : layout.Pieces(row, columns))
            if (p.text == piece) return p.x;
        return -1.0;
    };
    const QString f3 = QStringLiteral("001|4|000\t 1:F3\t 96\t  0|470");
    const QString e3 = QStringLiteral("001|3|000\t 1:E3\t 96\t  0|470");
    const QString drum = QStringLiteral("001|4|000\t10:D1\t110\t  0|120");
    const QString cont = QStringLiteral("001|1|000\t 1:CONT\t  7\t100\t;Channel Volume (MSB)");
    const QString prog = QStringLiteral("001|1|000\t 1:PROG\t  0\t;Acoustic Grand Piano");
    const QString meta = QStringLiteral("001|1|000\t@TEMPO\t120");
    // Keywords start together whatever the channel, the colons line up.
    QCOMPARE(at(f3, "F3"), at(e3, "E3"));
    QCOMPARE(at(f3, "F3"), at(drum, "D1"));
    QVERIFY(at(f3, "1:") > at(drum, "10:"));
    // Figures are right-aligned in their column: "96" ends where "110" ends.
    const QFontMetricsF metrics(B().lBrowser->font());
    QCOMPARE(at(f3, "96"), at(e3, "96"));
    QVERIFY(qAbs(at(f3, "96") + metrics.horizontalAdvance("96") -
                 (at(drum, "110") + metrics.horizontalAdvance("110"))) < 1);
    QCOMPARE(at(f3, "0|470"), at(e3, "0|470"));
    // Comments start together, after one value or two; a meta event's value where values go.
    QCOMPARE(at(cont, ";Channel Volume (MSB)"), at(prog, ";Acoustic Grand Piano"));
    QVERIFY(at(cont, ";Channel Volume (MSB)") > at(cont, "100"));
    QVERIFY(at(meta, "120") > at(meta, "@TEMPO"));
    // A long field pushes the rest of its row on; nothing is drawn over it.
    const QString dump = QStringLiteral(
        "001|1|000\t@SEQ_SPEC 43 7B 00 58 46 30 32 00 11 @EE\t;YAMAHA/XF:V/Version:0.2/XFIH/XFKM");
    QVERIFY(at(dump, ";YAMAHA/XF:V/Version:0.2/XFIH/XFKM") >=
            at(dump, "@SEQ_SPEC 43 7B 00 58 46 30 32 00 11 @EE") +
                metrics.horizontalAdvance("@SEQ_SPEC 43 7B 00 58 46 30 32 00 11 @EE"));
}

void FindTest::FinderMatchesRowsAsShown_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("found");
    const QByteArray note("001|4|000\t 1:F3\t 96\t  0|470");
    QTest::newRow("a field") << "F3" << note << true;
    QTest::newRow("any case") << "f3" << note << true;
    QTest::newRow("a blank for the columns") << "1:F3 96" << note << true;
    QTest::newRow("blanks around") << "  F3   96 " << note << true;
    QTest::newRow("not across a field") << "F39" << note << false;
    QTest::newRow("not there") << "G3" << note << false;
    QTest::newRow("empty") << "" << note << false;
    // "ピアノ" in Shift_JIS: found as shown, and its bytes do not match ASCII letters.
    const QByteArray sjis("001|1|000\t@SEQ_NAME\t\"\x83\x73\x83\x41\x83\x6D\"");
    QTest::newRow("Japanese shown") << "ピアノ" << sjis << true;
    QTest::newRow("no letters in the bytes") << "sA" << sjis << false;
    QTest::newRow("UTF-8 text") << "歌" << QByteArray("001|1|000\t@LYRIC\t\"歌\"") << true;
}

void FindTest::FinderMatchesRowsAsShown() {
    QFETCH(QString, text);
    QFETCH(QByteArray, row);
    QFETCH(bool, found);
    QCOMPARE(Gui::RowFinder(text).Matches(row.toStdString()), found);
}

void FindTest::FindNextAndPrevious() {
    const QString file = CopyExample(QStringLiteral("xf-song.mid"));
    QVERIFY(ReadAndWait(file));
    const QStringList rows = BrowserRows();
    QList<int> expected;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].contains(QStringLiteral("10:F#1\t 70"))) expected << i;
    QVERIFY(expected.size() > 2);

    // Ctrl+F in the browser opens the find bar with the keyboard in it.
    B().Reopen();
    QTRY_COMPARE(QApplication::activeWindow(), &B());
    QTest::keyClick(B().lBrowser, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(B().gFind->isVisible());
    QCOMPARE(QApplication::focusWidget(), B().eFind);
    QSignalSpy done(&B(), &Gui::Browser::FindDone);
    QTest::keyClicks(B().eFind, QStringLiteral("f#1 70"));
    QVERIFY(done.wait(10000));
    QCOMPARE(CurrentRow(), expected[0]);
    QCOMPARE(B().sFound->text(), QStringLiteral("1 / %1件").arg(expected.size()));

    // F3 and Return go on, Shift+F3 back; both wrap around at the ends.
    FindByKey(Qt::Key_F3);
    QCOMPARE(CurrentRow(), expected[1]);
    FindByKey(Qt::Key_Return);
    QCOMPARE(CurrentRow(), expected[2]);
    FindByKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(CurrentRow(), expected[1]);
    FindByKey(Qt::Key_F3, Qt::ShiftModifier);
    FindByKey(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(CurrentRow(), expected.last());
    QVERIFY(B().sFound->text().endsWith(QStringLiteral("(末尾から)")));
    FindByKey(Qt::Key_F3);
    QCOMPARE(CurrentRow(), expected[0]);
    QVERIFY(B().sFound->text().endsWith(QStringLiteral("(先頭から)")));
    // With the mouse.
    QSignalSpy clicked(&B(), &Gui::Browser::FindDone);
    B().pFindNext->click();
    QVERIFY(clicked.count() == 1 || clicked.wait(10000));
    QCOMPARE(CurrentRow(), expected[1]);

    // A text not there leaves the row where it was; another listing forgets the matches.
    B().eFind->clear();
    QTest::keyClicks(B().eFind, QStringLiteral("zzz"));
    QVERIFY(done.wait(10000));
    QCOMPARE(B().sFound->text(), QStringLiteral("見つかりません"));
    QCOMPARE(CurrentRow(), expected[1]);
    // Escape closes the bar; the list has the keyboard.
    QTest::keyClick(B().eFind, Qt::Key_Escape);
    QVERIFY(!B().gFind->isVisible());
    QCOMPARE(QApplication::focusWidget(), B().lBrowser);
}

// A measure asked for; the time the selected row starts with.
void FindTest::GoToMeasure_data() {
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("time");
    QTest::newRow("the first") << 1 << "001|1|000";
    QTest::newRow("one in the middle") << 3 << "003|1|000";
    QTest::newRow("before the song: its first row") << -5 << "001|1|000";
    QTest::newRow("after the song: its last row") << 999 << "LAST";
}

void FindTest::GoToMeasure() {
    QFETCH(int, measure);
    QFETCH(QString, time);
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    const QStringList rows = BrowserRows();
    int expected = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const QString rowTime = rows[i].section('\t', 0, 0);
        // The last row with a time (the closing end of track has none), or the first of the time.
        if (time == QLatin1String("LAST") ? rowTime.contains('|') : expected < 0 && rowTime == time)
            expected = i;
    }
    QVERIFY(expected >= 0);
    B().Reopen();
    QTRY_COMPARE(QApplication::activeWindow(), &B());
    ModalAnswerer answer;
    QString title;
    answer.onDialog = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        auto* box = dialog->findChild<QSpinBox*>(QStringLiteral("eMeasure"));
        box->selectAll();
        QTest::keyClicks(box, QString::number(measure));
        QTest::keyClick(box, Qt::Key_Return);
    };
    QTest::keyClick(B().lBrowser, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("小節へ移動"));
    QCOMPARE(CurrentRow(), expected);
    QTRY_COMPARE(QApplication::focusWidget(), B().lBrowser);
}

void FindTest::DropOnTheBrowserReads() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    const QString kar = WriteFile(QStringLiteral("drop.kar"), Smf(0, {Track(End())}));
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    QVERIFY(!DropFiles(&B(), {dir->filePath(QStringLiteral("picture.png"))}));
    QVERIFY(DropFiles(&B(), {kar}));
    QVERIFY(done.wait(10000));
    QCOMPARE(window->sSongName->text(), QStringLiteral("drop.kar"));
    WaitListing();
    QCOMPARE(B().windowTitle(), QStringLiteral("drop.kar - All Tracks - ブラウザ"));
}

}  // namespace guitest

using guitest::FindTest;
KADENZO_GUI_TEST(FindTest);
#include "FindTest.moc"
