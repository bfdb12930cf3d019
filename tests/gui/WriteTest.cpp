// Writing through the save dialog: the proposed name, the wait cursor, and the same bytes as
// kadenzo-cli with the same choices.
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
        {"SMF format 0", "mid", "f0", "", "song.MID", {"-t", "smf", "-f", "0"}},
        {"SMF rebuilt by channel", "mid", "re", "", "song.MID", {"-t", "smf", "--by-channel"}},
        {"SLG", "mid", "slg", "", "song.SLG", {"-t", "slg"}},
        {"SLG format 0", "mid", "slg f0", "", "song.SLG", {"-t", "slg", "-f", "0"}},
        {"SLG with the settings",
         "mid",
         "slg",
         "ne4",
         "song.SLG",
         {"-t", "slg", "--no-comment", "--end-time", "--center-c", "C4"}},
        {"format 0 song split by channel", "mid0", "", "", "song0.MID", {"-t", "smf", "-f", "1"}},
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

}  // namespace guitest

using guitest::WriteTest;
KADENZO_GUI_TEST(WriteTest);
#include "WriteTest.moc"
