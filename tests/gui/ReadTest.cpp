// Reading through the window: the progress dialog, the message boxes raised on the read thread,
// and what a failed, cancelled or refused read leaves.
#include "GuiTest.h"
#include "GuiTestMain.h"
#include "model/Song.h"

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
    void BoxesSayWhereLikeTheCommandLine();
    void RepeatedCautionsAreCountedInOneBox();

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

namespace {

// Counts the times a widget is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
    ~ShowWatch() override { widget_.removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shown;
        return false;
    }

private:
    QWidget& widget_;
};

}  // namespace

void ReadTest::ExpectSongEmpty() {
    bool empty = false;
    Gui::SongThread& thread = window->Song();
    thread.RunAndWait([&empty, &thread] {
        const Song& s = thread.SongRead();
        empty = !s.gMThd && s.gMTrk.empty() && !s.gXFIH && !s.gXFKM && s.gEvents.empty() &&
                s.gSortOrder.empty() && s.gBeatMap.empty();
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
    QVERIFY(box.explanation.endsWith(QStringLiteral("caution.mid (track 1, tick 0, byte 26)")));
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
    // The dialog is shown for every read, however short.
    ShowWatch shown(*window->Progress());
    QVERIFY(ReadAndWait(slg));
    QVERIFY(answer.boxes.empty());
    QCOMPARE(window->sFileFormat->text(), QStringLiteral("SLG"));
    QCOMPARE(window->sMidiFormat->text(), QStringLiteral("1"));
    QVERIFY(window->rFIleFormatSMF->isChecked());
    QVERIFY(window->pWrite->isEnabled());
    // Shown once, named for the type once it was known, and closed.
    QCOMPARE(shown.shown, 1);
    QCOMPARE(window->Progress()->sName->text(), QStringLiteral("SLGファイルを読込中"));
    QTRY_VERIFY(!window->Progress()->isVisible());
    QString rows = QString::fromUtf8(Cli({QStringLiteral("--list"), QStringLiteral("all"), slg}));
    rows.chop(1);
    QCOMPARE(BrowserRows(), rows.split(QLatin1Char('\n')));
}

// Every box names the file and, as on the command line, where in it the message arose; the
// line of "Line:N" and of the location agree, counted as an editor counts them.
void ReadTest::BoxesSayWhereLikeTheCommandLine() {
    ModalAnswerer answer;
    const QString file = WriteFile(QStringLiteral("edited.slg"),
                                   "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"
                                   "001|1|000\t1:PROG\t128\n001|1|000\t@BOGUS\n@END\n");
    QVERIFY(ReadAndWait(file));
    QCOMPARE(answer.boxes.size(), size_t(2));
    QCOMPARE(answer.boxes[0].text, QStringLiteral("プログラム番号「128」は範囲外です。"));
    QCOMPARE(answer.boxes[0].explanation, QStringLiteral("127として変換します。\n\n") + file +
                                              QStringLiteral(" (track 1, line 7)"));
    QCOMPARE(answer.boxes[1].text,
             QStringLiteral("Line:8に不明なステータスコードがあります。行をとばします。"));
    QCOMPARE(answer.boxes[1].explanation, file + QStringLiteral(" (track 1, line 8)"));
}

// A document with 30 bad lines: the first three cautions as boxes, then one box that counts the
// rest and lists their lines.
void ReadTest::RepeatedCautionsAreCountedInOneBox() {
    std::string document = "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n";
    for (int i = 0; i < 30; ++i)
        document += "001|1|000\t1:H3\t100\t1|000\n";
    document += "@END\n";
    ModalAnswerer answer;
    const QString file = WriteFile(QStringLiteral("thirty.slg"), document);
    QVERIFY(ReadAndWait(file));
    QCOMPARE(answer.boxes.size(), size_t(4));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(answer.boxes[i].text,
                 QStringLiteral("不正な音名「H3」があります。読み飛ばします。"));
        QVERIFY(
            answer.boxes[i].explanation.endsWith(QStringLiteral("(track 1, line %1)").arg(7 + i)));
    }
    const Box& last = answer.boxes[3];
    QCOMPARE(last.title, QStringLiteral("警告"));
    QCOMPARE(last.text, QStringLiteral("同じ警告が他に27件ありました。"));
    QVERIFY(last.explanation.contains(QStringLiteral("track 1, line 10; track 1, line 11")));
    QVERIFY(last.explanation.contains(QStringLiteral("ほか7件")));
    QVERIFY(last.explanation.endsWith(file));
    // A new read counts afresh.
    answer.boxes.clear();
    QVERIFY(ReadAndWait(file));
    QCOMPARE(answer.boxes.size(), size_t(4));
}

}  // namespace guitest

using guitest::ReadTest;
KADENZO_GUI_TEST(ReadTest);
#include "ReadTest.moc"
