// "Edit as text": the song's text opened in an editor (here a command that notes what it was
// given), every save read back and its messages listed with their lines, Apply through the save
// dialog and never over the song, and nothing edited dropped without asking.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <cstdio>

#include "GuiTest.h"
#include "GuiTestMain.h"

namespace guitest {

class EditTest : public WindowTest {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void EditedSongIsAppliedNeverOverTheSong();
    void NothingEditedIsDroppedWithoutAsking();
    void TextThatDoesNotReadCannotBeApplied();

private:
    // A format 1 song that SLG gives back byte for byte.
    static std::string Song(int velocity);
    static QByteArray Contents(const QString& path);
    // Starts editing the song read; the edit window, once its editor was started.
    Gui::TextEditWindow* StartEditing();
    // Saves text as an editor does: in place, or as a new file put in the text's place.
    bool Save(Gui::TextEditWindow& edit, const QByteArray& text, bool rename = false);
    // The rows of the message list: "line kind message".
    static QStringList Rows(const Gui::TextEditWindow& edit);

    QString log_;
};

void EditTest::init() {
    NewWindow();
    log_ = dir->filePath(QStringLiteral("editor.log"));
    // The editor the window starts notes the file it was given.
    qputenv("KADENZO_EDITOR", ("echo >>" + log_).toUtf8());
}

void EditTest::cleanup() {
    qunsetenv("KADENZO_EDITOR");
    CloseWindow();
}

std::string EditTest::Song(int velocity) {
    const std::string conductor =
        Meta(0, 0x51, Bytes({0x07, 0xA1, 0x20})) + Meta(0, 0x58, Bytes({4, 2, 24, 8})) + End();
    const std::string notes = Meta(0, 0x03, "Piano") + Note(0, 0x90, 60, velocity) +
                              Note(480, 0x90, 60, 0) + Note(0, 0x90, 64, 100) +
                              Note(480, 0x90, 64, 0) + End();
    return Smf(1, {Track(conductor), Track(notes)});
}

QByteArray EditTest::Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Gui::TextEditWindow* EditTest::StartEditing() {
    window->FileEditText->trigger();
    Gui::TextEditWindow* edit = window->TextEditing();
    if (!edit) return nullptr;
    QSignalSpy started(edit, &Gui::TextEditWindow::Started);
    if (!started.wait(10000) || !started[0][0].toBool()) return nullptr;
    // Detached: the editor notes its file a moment later.
    if (!QTest::qWaitFor([&] { return Contents(log_).contains(edit->TextFile().toUtf8()); }, 10000))
        return nullptr;
    return edit;
}

bool EditTest::Save(Gui::TextEditWindow& edit, const QByteArray& text, bool rename) {
    QSignalSpy checked(&edit, &Gui::TextEditWindow::Checked);
    const QString target = edit.TextFile();
    const QString written = rename ? target + QStringLiteral(".new") : target;
    QFile file(written);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return false;
    file.close();
    if (rename && ::rename(QFile::encodeName(written), QFile::encodeName(target)) != 0)
        return false;
    return checked.wait(10000);
}

QStringList EditTest::Rows(const Gui::TextEditWindow& edit) {
    QStringList rows;
    for (int i = 0; i < edit.lMessages->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = edit.lMessages->topLevelItem(i);
        rows << row->text(0) + QLatin1Char(' ') + row->text(1) + QLatin1Char(' ') + row->text(2);
    }
    return rows;
}

void EditTest::EditedSongIsAppliedNeverOverTheSong() {
    const std::string original = Song(100);
    const QString song = WriteFile(QStringLiteral("song.mid"), original);
    QVERIFY(ReadAndWait(song));
    Gui::TextEditWindow* edit = StartEditing();
    QVERIFY(edit);
    QCOMPARE(edit->windowTitle(), QStringLiteral("song.mid - テキストで編集"));
    QByteArray text = Contents(edit->TextFile());
    QVERIFY(text.startsWith("%MIDIFILE\n"));
    QVERIFY(!edit->pApply->isEnabled());

    // A velocity changed, saved in place: read without a message.
    const QByteArray line = "001|1|000\t 1:C3\t100\t";
    QVERIFY(text.contains(line));
    text.replace(line, "001|1|000\t 1:C3\t 90\t");
    QVERIFY(Save(*edit, text));
    QCOMPARE(Rows(*edit), QStringList());
    QCOMPARE(edit->sState->text(),
             QStringLiteral("テキストを読み込みました。メッセージはありません。"));
    QVERIFY(edit->pApply->isEnabled());

    // A note typed with spaces, saved as a new file in the text's place: its caution is listed
    // with its line, and the file is still watched.
    const int end = text.lastIndexOf('\n', text.lastIndexOf("\t@END"));
    const int spaced = text.left(end + 1).count('\n') + 1;
    QByteArray withSpaces = text;
    withSpaces.insert(end + 1, "001|2|240 1:G3 80 0|240\n");
    QVERIFY(Save(*edit, withSpaces, true));
    QCOMPARE(
        Rows(*edit),
        QStringList{QString::number(spaced) +
                    QStringLiteral(" 警告 不正な行があります。読み飛ばします。 フィールドはタブ"
                                   "文字で区切ります。この行は空白を使っています。")});
    QCOMPARE(edit->sState->text(), QStringLiteral("テキストを読み込みました。警告が1件あります。"));
    QVERIFY(Save(*edit, text, true));
    QCOMPARE(Rows(*edit), QStringList());

    // Apply over the song itself is refused and leaves it as it was.
    ModalAnswerer answer;
    answer.saveAs = song;
    QSignalSpy applied(edit, &Gui::TextEditWindow::Applied);
    edit->pApply->click();
    QVERIFY(applied.wait(10000));
    QCOMPARE(applied[0][0].toBool(), false);
    QCOMPARE(QFileInfo(answer.proposed).fileName(), QStringLiteral("song_edited.mid"));
    // (After the save dialog's question whether to replace the file.)
    QVERIFY(!answer.boxes.empty());
    QCOMPARE(answer.boxes.back().title, QStringLiteral("中止"));
    QCOMPARE(answer.boxes.back().text,
             QStringLiteral("入力ファイルと同じファイルには書き出せません。"));
    QCOMPARE(Contents(song), QByteArray::fromStdString(original));

    // Under a name of its own, the song holds exactly the change.
    answer.saveAs = dir->filePath(QStringLiteral("song_edited.mid"));
    edit->pApply->click();
    QVERIFY(applied.wait(10000));
    QCOMPARE(applied[1][0].toBool(), true);
    QCOMPARE(Contents(answer.saveAs), QByteArray::fromStdString(Song(90)));
    QCOMPARE(Contents(song), QByteArray::fromStdString(original));
    // Written: closing asks nothing.
    QPointer<Gui::TextEditWindow> gone = edit;
    const QString folder = QFileInfo(edit->TextFile()).absolutePath();
    edit->close();
    QTRY_VERIFY(!gone);
    QVERIFY(!QFileInfo::exists(folder));
}

void EditTest::NothingEditedIsDroppedWithoutAsking() {
    QVERIFY(ReadAndWait(WriteFile(QStringLiteral("song.mid"), Song(100))));
    Gui::TextEditWindow* edit = StartEditing();
    QVERIFY(edit);
    QByteArray text = Contents(edit->TextFile());
    text.replace("\t100\t", "\t 64\t");
    QVERIFY(Save(*edit, text));
    QVERIFY(edit->Unwritten());

    // Keeping it: the window stays, so does the text.
    ModalAnswerer answer;
    answer.button = QStringLiteral("キャンセル");
    QVERIFY(!edit->close());
    QCOMPARE(answer.boxes.size(), size_t{1});
    QCOMPARE(answer.boxes[0].text, QStringLiteral("編集したテキストから書き出していません。"));
    QVERIFY(edit->isVisible());
    // Closing the main window asks too, and stays open when told to.
    window->close();
    QCOMPARE(answer.boxes.size(), size_t{2});
    QVERIFY(window->isVisible());

    // Letting it go.
    answer.button = QStringLiteral("破棄して閉じる");
    QPointer<Gui::TextEditWindow> gone = edit;
    QVERIFY(edit->close());
    QTRY_VERIFY(!gone);
}

void EditTest::TextThatDoesNotReadCannotBeApplied() {
    QVERIFY(ReadAndWait(WriteFile(QStringLiteral("song.mid"), Song(100))));
    Gui::TextEditWindow* edit = StartEditing();
    QVERIFY(edit);
    const QByteArray text = Contents(edit->TextFile());
    QByteArray broken = text;
    broken.replace("@MThd", "@Mthd_");
    QVERIFY(Save(*edit, broken));
    const QStringList rows = Rows(*edit);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].endsWith(
                 QStringLiteral(" 中止 ヘッダーチャンクが見つかりません。処理を中止します。")),
             qPrintable(rows[0]));
    QVERIFY(!edit->pApply->isEnabled());
    // Saved back as it was: nothing is left to write.
    QVERIFY(Save(*edit, text));
    QCOMPARE(edit->sState->text(), QStringLiteral("テキストは元の曲のままです。"));
    QVERIFY(!edit->pApply->isEnabled());
    QVERIFY(!edit->Unwritten());
}

}  // namespace guitest

using guitest::EditTest;
KADENZO_GUI_TEST(EditTest);
#include "EditTest.moc"
