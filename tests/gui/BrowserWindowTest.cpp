// The event browser: the pop-up rows and listings of an XF song (the same rows as kadenzo-cli
// lists), texts decoded for the eye, the text size box, and copying rows.
#include <QClipboard>
#include <QLineEdit>

#include "GuiTest.h"
#include "GuiTestMain.h"

namespace guitest {

class BrowserWindowTest : public WindowTest {
    Q_OBJECT
private slots:
    void RowsOfAnXFSong();
    void TextsAreDecodedForTheEye();
    void TextSizeBox();
    void CopyingSelectedRows();

private:
    Gui::Browser& B() { return *window->BrowserWindow(); }
    // Chooses row k of the pop-up as a user does and waits for the listing.
    void Choose(int k);
    QStringList CliRows(const QString& choice, const QString& file);
};

void BrowserWindowTest::Choose(int k) {
    QSignalSpy done(&B(), &Gui::Browser::ListingDone);
    B().uTrack->setCurrentIndex(k);
    QVERIFY(!B().uTrack->isEnabled() || done.count() == 1);
    QVERIFY(done.count() == 1 || done.wait(10000));
}

QStringList BrowserWindowTest::CliRows(const QString& choice, const QString& file) {
    QString text = QString::fromUtf8(Cli({QStringLiteral("--list"), choice, file}));
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void BrowserWindowTest::RowsOfAnXFSong() {
    const QString file = CopyExample(QStringLiteral("xf-song.mid"));
    QVERIFY(ReadAndWait(file));
    QVERIFY(B().isVisible());
    QCOMPARE(B().windowTitle(), QStringLiteral("xf-song.mid - All Tracks - ブラウザ"));
    QStringList menu;
    for (int i = 0; i < B().uTrack->count(); ++i)
        menu << B().uTrack->itemText(i);
    // Separators are rows of their own, without text.
    QCOMPARE(menu, (QStringList{"Track: 1:Kadenzo Example", "Track: 2:Piano", "Track: 3:Drums", "",
                                "Track:XFIH", "Track:XFKM", "", "All Tracks"}));
    QCOMPARE(B().uTrack->currentIndex(), 7);
    QCOMPARE(BrowserRows(), CliRows(QStringLiteral("all"), file));

    const struct {
        int row;
        const char* cli;
    } choices[] = {{5, "xfkm"}, {4, "xfih"}, {1, "2"}, {7, "all"}};
    for (const auto& choice : choices) {
        Choose(choice.row);
        QCOMPARE(BrowserRows(), CliRows(QString::fromLatin1(choice.cli), file));
        QVERIFY(B().uTrack->isEnabled());
        QCOMPARE(B().windowTitle(), QStringLiteral("xf-song.mid - ") +
                                        B().uTrack->itemText(choice.row) +
                                        QStringLiteral(" - ブラウザ"));
    }

    // A new read replaces the pop-up and the listing.
    const QString other = CopyExample(QStringLiteral("song.mid"));
    QVERIFY(ReadAndWait(other));
    QCOMPARE(B().uTrack->count(), 5);
    QCOMPARE(BrowserRows(), CliRows(QStringLiteral("all"), other));
}

void BrowserWindowTest::TextsAreDecodedForTheEye() {
    // A track name in Shift_JIS ("ピアノ") and a lyric in UTF-8: both shown as Japanese, while
    // the rows keep the song's bytes.
    const std::string sjis = Bytes({0x83, 0x73, 0x83, 0x41, 0x83, 0x6D});
    const std::string track = Track(Meta(0, 0x03, sjis) + Meta(0, 0x05, "歌") + End());
    QVERIFY(ReadAndWait(WriteFile(QStringLiteral("japanese.mid"), Smf(1, {track}))));
    QCOMPARE(B().uTrack->itemText(0), QStringLiteral("Track: 1:ピアノ"));
    const QStringList rows = BrowserRows();
    QVERIFY2(rows.filter(QStringLiteral("\"ピアノ\"")).size() == 1, qPrintable(rows.join('\n')));
    QVERIFY2(rows.filter(QStringLiteral("\"歌\"")).size() == 1, qPrintable(rows.join('\n')));
}

void BrowserWindowTest::TextSizeBox() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("xf-song.mid"))));
    QCOMPARE(B().ComboBox1->count(), 9);
    // The list starts at the desktop's normal size, which the box shows.
    const QFontInfo normal(QApplication::font());
    QCOMPARE(B().ComboBox1->currentText(), QString::number(normal.pixelSize()));
    QCOMPARE(QFontInfo(B().lBrowser->font()).pixelSize(), normal.pixelSize());
    QSignalSpy measured(&window->Song(), &Gui::SongThread::Measured);
    QLineEdit* edit = B().ComboBox1->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("9"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(measured.wait(10000));
    QCOMPARE(B().lBrowser->font().pixelSize(), 9);
    const int column9 = B().lBrowser->columnWidth(0);
    QVERIFY(column9 >= 300);
    QCOMPARE(B().maximumWidth() > column9, true);

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("20"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(B().lBrowser->font().pixelSize(), 20);
    // The rows are measured on the song's thread; a measure of an earlier size may still be on
    // its way when this one is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(B().lBrowser->columnWidth(0) > column9 * 2, 10000);
    const int column20 = B().lBrowser->columnWidth(0);
    QVERIFY(B().maximumWidth() > column20);
    // The window cannot be widened beyond the widest row.
    B().resize(column20 * 3, 300);
    QVERIFY(B().width() <= B().maximumWidth());

    // Not a number: the platform's default size.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("big"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(measured.wait(10000));
    QCOMPARE(B().lBrowser->font().pixelSize(), QApplication::font().pixelSize());
}

void BrowserWindowTest::CopyingSelectedRows() {
    const QString file = CopyExample(QStringLiteral("song.mid"));
    QVERIFY(ReadAndWait(file));
    B().activateWindow();
    B().lBrowser->setFocus();
    QItemSelectionModel* selection = B().lBrowser->selectionModel();
    const auto* model = B().Model();
    selection->select(model->index(2), QItemSelectionModel::Select);
    selection->select(model->index(1), QItemSelectionModel::Select);
    QTRY_VERIFY(QApplication::focusWidget() == B().lBrowser);
    window->EditCopy->trigger();
    const QStringList rows = CliRows(QStringLiteral("all"), file);
    QCOMPARE(QApplication::clipboard()->text(), rows[1] + QLatin1Char('\n') + rows[2]);
}

}  // namespace guitest

using guitest::BrowserWindowTest;
KADENZO_GUI_TEST(BrowserWindowTest);
#include "BrowserWindowTest.moc"
