// Writing through the save dialog: the proposed name, the wait cursor, and the same bytes as
// kadenzo-cli with the same choices.
#include <unistd.h>

#include <QFile>

#include "GuiTest.h"
#include "GuiTestMain.h"

namespace guitest {

class WriteTest : public WindowTest {
    Q_OBJECT
private slots:
    void SameBytesAsTheCommandLine_data();
    void SameBytesAsTheCommandLine();
    void CancelledSaveDialogWritesNothing();
    void NeverWritesOverItsInput();

private:
    // Writes through the window's save dialog; the name it proposed, or empty on failure.
    QString WriteThroughDialog(const QString& target);
    static QByteArray Contents(const QString& path);
};

QByteArray WriteTest::Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteTest::WriteThroughDialog(const QString& target) {
    ModalAnswerer answer;
    answer.saveAs = target;
    QSignalSpy done(window.get(), &Gui::MainWIndow::WriteDone);
    window->Write();
    // The wait cursor stays until the song thread has written.
    if (!QApplication::overrideCursor() ||
        QApplication::overrideCursor()->shape() != Qt::WaitCursor)
        return {};
    if (!done.wait(10000) || !done[0][0].toBool()) return {};
    if (QApplication::overrideCursor()) return {};
    return QFileInfo(answer.proposed).fileName();
}

// Input: the example song (format 1), the same merged into format 0 ("mid0") or written as SLG.
// Clicks as in the window; settings: n no comment, e end-of-track time, 4 middle C as C4.
void WriteTest::SameBytesAsTheCommandLine_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("cliOptions");
    struct Row {
        const char* name;
        const char* input;
        const char* clicks;
        const char* settings;
        const char* proposed;
        QStringList cliOptions;
    } const rows[] = {
        // song.MID is song.mid on a file system that ignores letter case: the choice goes into
        // the name proposed.
        {"SMF format 0", "mid", "f0", "", "song_format0.MID", {"-t", "smf", "-f", "0"}},
        {"SMF rebuilt by channel",
         "mid",
         "re",
         "",
         "song_bychannel.MID",
         {"-t", "smf", "--by-channel"}},
        {"SLG", "mid", "slg", "", "song.SLG", {"-t", "slg"}},
        {"SLG format 0", "mid", "slg f0", "", "song.SLG", {"-t", "slg", "-f", "0"}},
        {"SLG with the settings",
         "mid",
         "slg",
         "ne4",
         "song.SLG",
         {"-t", "slg", "--no-comment", "--end-time", "--center-c", "C4"}},
        {"format 0 song split by channel",
         "mid0",
         "",
         "",
         "song0_bychannel.MID",
         {"-t", "smf", "-f", "1"}},
        {"SLG document to SMF", "slg", "", "", "song.MID", {"-t", "smf"}},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.input << r.clicks << r.settings << r.proposed << r.cliOptions;
}

void WriteTest::SameBytesAsTheCommandLine() {
    QFETCH(QString, input);
    QFETCH(QString, clicks);
    QFETCH(QString, settings);
    QFETCH(QString, proposed);
    QFETCH(QStringList, cliOptions);
    const QString example = CopyExample(QStringLiteral("song.mid"));
    QString file = example;
    if (input != QLatin1String("mid")) {
        file = dir->filePath(input == QLatin1String("slg") ? QStringLiteral("song.SLG")
                                                           : QStringLiteral("song0.mid"));
        Cli({QStringLiteral("-t"), input == QLatin1String("slg") ? "slg" : "smf",
             QStringLiteral("-f"), input == QLatin1String("slg") ? "1" : "0", example,
             QStringLiteral("-o"), file});
    }
    QVERIFY(ReadAndWait(file));
    const std::map<QString, QAbstractButton*> buttons = {
        {QStringLiteral("slg"), window->rFileFormatSLG},
        {QStringLiteral("f0"), window->rSMFFormat0},
        {QStringLiteral("re"), window->cReConstruct}};
    for (const QString& click : clicks.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        buttons.at(click)->click();
    Gui::SlgSettings& chosen = window->Settings();
    chosen.noComment = settings.contains(QLatin1Char('n'));
    chosen.appendTimeToEnd = settings.contains(QLatin1Char('e'));
    chosen.centerC = settings.contains(QLatin1Char('4')) ? 1 : 0;
    QVERIFY(window->pWrite->isEnabled());

    const QString written = dir->filePath(QStringLiteral("gui.out"));
    QCOMPARE(WriteThroughDialog(written), proposed);
    const QString expected = dir->filePath(QStringLiteral("cli.out"));
    Cli(cliOptions + QStringList{file, QStringLiteral("-o"), expected});
    const QByteArray bytes = Contents(written);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes, Contents(expected));

    // The song is unchanged by writing: a second write with other choices matches too.
    window->rFIleFormatSMF->click();
    window->rSMFFormat0->click();
    const QString again = dir->filePath(QStringLiteral("again.mid"));
    const QString againCli = dir->filePath(QStringLiteral("again-cli.mid"));
    if (window->pWrite->isEnabled()) {
        QVERIFY(!WriteThroughDialog(again).isEmpty());
        Cli({QStringLiteral("-t"), QStringLiteral("smf"), QStringLiteral("-f"), QStringLiteral("0"),
             file, QStringLiteral("-o"), againCli});
        QCOMPARE(Contents(again), Contents(againCli));
    }
}

void WriteTest::CancelledSaveDialogWritesNothing() {
    QVERIFY(ReadAndWait(CopyExample(QStringLiteral("song.mid"))));
    window->rFileFormatSLG->click();
    ModalAnswerer answer;  // no file given: the dialog is cancelled
    QSignalSpy done(window.get(), &Gui::MainWIndow::WriteDone);
    window->Write();
    QCOMPARE(answer.proposed, dir->filePath(QStringLiteral("song.SLG")));
    // Qt's own dialogs speak Japanese too.
    QCOMPARE(answer.acceptLabel, QStringLiteral("保存(&S)"));
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("song.mid")});
}

// An upper-case XF-style name, format 0 chosen: the dialog proposes another name, and the song's
// own file typed back (by its name, a link or a hard link, confirmed at the replace question) is
// refused with a stop box that names both files; the song is left as it was.
void WriteTest::NeverWritesOverItsInput() {
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("upper")));
    const QString song = dir->filePath(QStringLiteral("upper/SONG.MID"));
    QVERIFY(QFile::copy(CopyExample(QStringLiteral("song.mid")), song));
    const QByteArray before = Contents(song);
    QVERIFY(QFile::link(song, dir->filePath(QStringLiteral("upper/link.mid"))));
    QVERIFY(
        ::link(QFile::encodeName(song).constData(),
               QFile::encodeName(dir->filePath(QStringLiteral("upper/hard.mid"))).constData()) ==
        0);
    QVERIFY(ReadAndWait(song));
    window->rSMFFormat0->click();
    for (const QString& name :
         {QStringLiteral("SONG.MID"), QStringLiteral("link.mid"), QStringLiteral("hard.mid")}) {
        const QString target = dir->filePath(QStringLiteral("upper/") + name);
        ModalAnswerer answer;
        answer.saveAs = target;
        answer.button = QStringLiteral("はい");  // yes, replace it
        QSignalSpy done(window.get(), &Gui::MainWIndow::WriteDone);
        window->Write();
        QVERIFY(done.wait(10000));
        QCOMPARE(done[0][0].toBool(), false);
        QCOMPARE(QFileInfo(answer.proposed).fileName(), QStringLiteral("SONG_format0.MID"));
        const Box& stop = answer.boxes.back();
        QCOMPARE(stop.title, QStringLiteral("中止"));
        QCOMPARE(stop.text, QStringLiteral("入力ファイルと同じファイルには書き出せません。"));
        QVERIFY(stop.explanation.contains(song));
        QVERIFY(stop.explanation.contains(target));
        QCOMPARE(Contents(song), before);
    }
    QVERIFY(!QApplication::overrideCursor());
    // Another name is written as asked.
    QVERIFY(!WriteThroughDialog(dir->filePath(QStringLiteral("upper/other.mid"))).isEmpty());
    QCOMPARE(Contents(song), before);
}

}  // namespace guitest

using guitest::WriteTest;
KADENZO_GUI_TEST(WriteTest);
#include "WriteTest.moc"
