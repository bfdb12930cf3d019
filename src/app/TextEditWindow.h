// "Edit as text": the song's SLG text in a private temporary folder, open in the desktop's text
// editor. The window watches the file; each time the editor saves it, the text is read back on a
// thread of the window's own and what the reader said is listed with its lines. Apply writes the
// song read from the text through the save dialog, never over the song's own file.
#pragma once

#include <QFileSystemWatcher>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "app/Settings.h"
#include "app/WorkQueue.h"
#include "model/TextEdit.h"

namespace Gui {

class TextEditWindow : public QWidget {
    Q_OBJECT
public:
    // Edits the song file (its text made with settings' middle C); Start begins.
    TextEditWindow(const QString& song, const SlgSettings& settings, QWidget* parent = nullptr);
    ~TextEditWindow() override;
    TextEditWindow(const TextEditWindow&) = delete;
    TextEditWindow& operator=(const TextEditWindow&) = delete;

    // Makes the text and opens it in the editor; ends in Started (false after a stop box, and
    // the window closes).
    void Start();
    // Opens the text in the editor again.
    void OpenEditor();
    // Asks for the output file and writes the song read from the text; ends in Applied.
    void Apply();
    // Whether the window may close: nothing edited is left unwritten, or the user lets it go.
    bool MayClose();
    // Closes without asking (the user has let the text go).
    void Discard();
    // Whether the text read last was edited and has not been written since.
    bool Unwritten() const { return unwritten_; }

    const QString& Song() const { return song_; }
    // The text's file, once started.
    const QString& TextFile() const { return textFile_; }

    QLabel* sFile;
    QLabel* sState;
    QTreeWidget* lMessages;
    QPushButton* pOpen;
    QPushButton* pApply;
    QPushButton* pClose;

signals:
    void Started(bool ok);
    // A read of the saved text ended and its messages are listed.
    void Checked();
    void Applied(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Saved();
    // Lists what reading the text said; changed: it is not the song's own text; fresh: it is
    // not the text read before.
    void Show(const TextEdit::Check& check, bool changed, bool fresh);
    void Deliver(std::function<void()> work) { delivered_.Put(std::move(work)); }

    QString song_;
    SlgSettings settings_;
    QTemporaryDir folder_;
    QString textFile_;
    QFileSystemWatcher watcher_;
    QTimer settle_;  // a save is read once the editor has done writing
    bool started_ = false;
    bool smf_ = true;         // the song is an SMF (else an SLG document)
    bool unwritten_ = false;  // the text last read was edited and has not been written since
    bool readable_ = false;   // ... and it gives a song
    int checking_ = 0;        // reads of the text under way

    // Used on the window's thread only.
    WorkQueue delivered_;
    // On the worker's thread only, once Start has run.
    TextEdit::Original original_;
    std::unique_ptr<TextEdit::Edited> edited_;
    std::string lastText_;
    // Last, so that it ends first: its work uses everything above.
    WorkThread worker_{QStringLiteral("TextEditThread")};
};

}  // namespace Gui
