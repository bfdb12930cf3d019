// Reading through the window: the progress dialog, the message boxes raised on the read thread,
// and what a failed, cancelled or refused read leaves.
#include "GuiTest.h"
#include "GuiTestMain.h"
#include "model/MyGlobal.h"

namespace guitest {

class ReadTest : public WindowTest {
    Q_OBJECT
private slots:
    void CautionIsAnsweredAndTheReadGoesOn();
    void CancelledReadLeavesTheSongEmpty();
    void RefusedFileReturnsTheWindowToItsStartState_data();
    void RefusedFileReturnsTheWindowToItsStartState();
    void NewReadWhileOneRunsReadsOnlyTheNewFile();
    void SlgDocumentIsReadAndOffersSMF();

private:
    // A note-on without its note-off in the first track (a caution), and a second track.
    static std::string SongWithCaution();
    void ExpectStartState();
    void ExpectSongEmpty();
};

std::string ReadTest::SongWithCaution() {
    const std::string open = Track(Note(0, 0x90, 60, 100) + End());
    const std::string second = Track(Note(0, 0x91, 64, 100) + Note(480, 0x81, 64, 0) + End());
    return Smf(1, {open, second});
}

void ReadTest::ExpectStartState() {
    Gui::MainWIndow& w = *window;
    QVERIFY(w.sSongName->text().isEmpty());
    QVERIFY(w.sFileFormat->text().isEmpty());
    QVERIFY(!w.gFileFormat->isEnabled());
    QVERIFY(!w.gSMFFormat->isEnabled());
    QVERIFY(!w.pWrite->isEnabled());
    QVERIFY(!w.FileWrite->isEnabled());
    QVERIFY(w.pRead->isEnabled() && w.pRead->isDefault());
    // The browser shows nothing of a song that is gone.
    QCOMPARE(w.BrowserWindow()->uTrack->count(), 0);
    QVERIFY(!w.BrowserWindow()->uTrack->isEnabled());
    QCOMPARE(w.BrowserWindow()->Model()->rowCount(), 0);
}

void ReadTest::ExpectSongEmpty() {
    bool empty = false;
    window->Song().RunAndWait([&empty] {
        using namespace MyGlobal;
        empty = !gMThd && gMTrk.empty() && !gXFIH && !gXFKM && gEvents.empty() &&
                gSortOrder.empty() && gBeatMap.empty();
    });
    QVERIFY(empty);
}

void ReadTest::CautionIsAnsweredAndTheReadGoesOn() {
    ModalAnswerer answer;
    bool progressShown = false;
    answer.onBox = [&] { progressShown = window->Progress()->isVisible(); };
    QVERIFY(ReadAndWait(WriteFile(QStringLiteral("caution.mid"), SongWithCaution())));
    QCOMPARE(answer.boxes.size(), size_t(1));
    const Box& box = answer.boxes[0];
    QCOMPARE(box.title, QStringLiteral("警告"));
    QCOMPARE(box.text, QStringLiteral("ノートオフのないノートオンが見つかりました。"));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("続ける")});
    QVERIFY(progressShown);
    QCOMPARE(window->Progress()->windowTitle(), QStringLiteral("Kadenzo:読込中"));
    QCOMPARE(window->Progress()->sName->text(), QStringLiteral("SMFファイルを読込中"));
    QCOMPARE(window->Progress()->PushButton1->text(), QStringLiteral("キャンセル"));
    QTRY_VERIFY(!window->Progress()->isVisible());
    QCOMPARE(window->sSongName->text(), QStringLiteral("caution.mid"));
    QCOMPARE(window->BrowserWindow()->uTrack->itemText(0), QStringLiteral("Track: 1:"));
}

void ReadTest::CancelledReadLeavesTheSongEmpty() {
    // A song read before is gone too.
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    ModalAnswerer answer;
    // The read waits in its caution box: the user cancels it there, then answers the box; the
    // reader stops at its next event.
    answer.onBox = [this] { window->Progress()->PushButton1->click(); };
    QVERIFY(!ReadAndWait(WriteFile(QStringLiteral("cancel.mid"), SongWithCaution())));
    QCOMPARE(answer.boxes.size(), size_t(1));
    QTRY_VERIFY(!window->Progress()->isVisible());
    ExpectStartState();
    ExpectSongEmpty();
}

void ReadTest::RefusedFileReturnsTheWindowToItsStartState_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString notMidi = QStringLiteral("このファイルはSMF或いはSLGではありません。");
    QTest::newRow("plain text") << QByteArray("hello\n") << "notes.TXT" << notMidi;
    QTest::newRow("shorter than an identifier") << QByteArray("MTh") << "short.mid" << notMidi;
    QTest::newRow("missing file") << QByteArray() << ""
                                  << "ファイルを開くことができません。";
    QTest::newRow("cut in a track")
        << QByteArray::fromStdString(Smf(1, {Track(Note(0, 0x90, 60, 100) + End())}).substr(0, 26))
        << "cut.mid"
        << "トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。";
}

void ReadTest::RefusedFileReturnsTheWindowToItsStartState() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    ModalAnswerer answer;
    const QString file = name.isEmpty() ? dir->filePath(QStringLiteral("gone.mid"))
                                        : WriteFile(name, bytes.toStdString());
    QVERIFY(!ReadAndWait(file));
    QCOMPARE(answer.boxes.size(), size_t(1));
    QCOMPARE(answer.boxes[0].title, QStringLiteral("中止"));
    QCOMPARE(answer.boxes[0].text, message);
    QCOMPARE(answer.boxes[0].buttons, QStringList{QStringLiteral("続ける")});
    QTRY_VERIFY(!window->Progress()->isVisible());
    ExpectStartState();
    ExpectSongEmpty();
}

void ReadTest::NewReadWhileOneRunsReadsOnlyTheNewFile() {
    ModalAnswerer answer;
    const QString first = WriteFile(QStringLiteral("first.mid"), SongWithCaution());
    const QString second = CopyExample(QStringLiteral("song.mid"));
    QSignalSpy done(window.get(), &Gui::MainWIndow::ReadDone);
    // The second request comes while the first read waits in its caution box.
    answer.onBox = [&] { window->Read(second); };
    window->Read(first);
    QVERIFY(done.wait(10000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done[0][0].toBool(), true);
    WaitListing();
    QCOMPARE(window->sSongName->text(), QStringLiteral("song.mid"));
    QCOMPARE(window->BrowserWindow()->uTrack->count(), 5);  // three tracks, "-", "All Tracks"
    QCOMPARE(Cli({QStringLiteral("--list"), QStringLiteral("all"), second}),
             BrowserRows().join(QLatin1Char('\n')).toUtf8() + '\n');
}

void ReadTest::SlgDocumentIsReadAndOffersSMF() {
    const QString slg = dir->filePath(QStringLiteral("song.SLG"));
    Cli({QStringLiteral("-t"), QStringLiteral("slg"), CopyExample(QStringLiteral("song.mid")),
         QStringLiteral("-o"), slg});
    ModalAnswerer answer;
    QString progressText;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (window->Progress()->isVisible()) progressText = window->Progress()->sName->text();
    });
    watch.start(1);
    QVERIFY(ReadAndWait(slg));
    QVERIFY(answer.boxes.empty());
    QCOMPARE(window->sFileFormat->text(), QStringLiteral("SLG"));
    QCOMPARE(window->sMidiFormat->text(), QStringLiteral("1"));
    QVERIFY(window->rFIleFormatSMF->isChecked());
    QVERIFY(window->pWrite->isEnabled());
    if (!progressText.isEmpty()) QCOMPARE(progressText, QStringLiteral("SLGファイルを読込中"));
    QString rows = QString::fromUtf8(Cli({QStringLiteral("--list"), QStringLiteral("all"), slg}));
    rows.chop(1);
    QCOMPARE(BrowserRows(), rows.split(QLatin1Char('\n')));
}

}  // namespace guitest

using guitest::ReadTest;
KADENZO_GUI_TEST(ReadTest);
#include "ReadTest.moc"
