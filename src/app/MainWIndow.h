// The main window: the song's name, type and format, the output choices with their enabling
// rules, the menu bar, drag and drop, and the read and write requests to the song thread.
#pragma once

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

#include "app/Browser.h"
#include "app/Controls.h"
#include "app/ProgressDIalog.h"
#include "app/Settings.h"
#include "app/SongThread.h"

namespace Gui {

class MainWIndow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWIndow(QWidget* parent = nullptr);
    ~MainWIndow() override;

    // Shows the open dialog and reads the file picked.
    void OpenFile();
    // Reads a file (a document request, a drop or the open dialog). The song held so far is
    // discarded at once and the window returns to its start state until the read succeeds.
    void Read(const QString& file);
    // Asks for the output file and writes the song with the window's choices.
    void Write();
    // Opens the SLG settings dialog.
    void ShowSettings();
    void ShowAbout();

    // The enabling rules, run after a successful read and on every change of a choice.
    void SetControl(const QString& file);
    void ControlManagement();
    void CheckWrite();

    // The window's choices as the core's output request.
    OutputRequest Request() const;
    // The end of a read: shows the song read (browser, SetControl, ControlManagement); after a
    // failed read the window stays in its start state.
    void SongRead(bool ok, const SongFacts& song);

    SongThread& Song() { return *song_; }
    Gui::Browser* BrowserWindow() { return browser_; }
    ProgressDIalog* Progress() { return progress_; }
    SlgSettings& Settings() { return settings_; }

    QLabel* sSongNameTitle;
    QFrame* Placard1;
    QLabel* sSongName;
    QPushButton* pRead;
    QGroupBox* gFileFormat;
    QFrame* Placard2;
    QLabel* sFileFormat;
    QRadioButton* rFIleFormatSMF;
    QRadioButton* rFileFormatSLG;
    QGroupBox* gSMFFormat;
    QFrame* Placard3;
    QLabel* sMidiFormat;
    QRadioButton* rSMFFormat1;
    QRadioButton* rSMFFormat0;
    QCheckBox* cReConstruct;
    QLabel* sXFOption;
    QCheckBox* cLyric;
    QCheckBox* cXFSM;
    QPushButton* pPrefSLG;
    QPushButton* pWrite;

    QAction* FileRead;
    QAction* FileWrite;
    QAction* EditUndo;
    QAction* EditCut;
    QAction* EditCopy;
    QAction* EditPaste;
    QAction* EditClear;
    QAction* EditSelectAll;
    QAction* AppleAbout;
    QAction* EditPreference;

signals:
    // A read ended (the window shows the song when ok); a write ended.
    void ReadDone(bool ok);
    void WriteDone(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ResetControls();
    void SetWriteEnabled(bool enabled);
    void UpdateEditActions();
    void EditCommand(QAction* action);
    static void Deselect(QRadioButton* a, QRadioButton* b);

    bool IgnoreEvent = false;
    QList<QMetaObject::Connection> editWatch_;  // changes of the focused widget's selection
    bool loaded_ = false;                       // a song is read and shown
    bool writing_ = false;                      // a write is under way (wait cursor shown)
    SongFacts facts_;
    SlgSettings settings_;
    SongThread* song_;
    ProgressDIalog* progress_;
    Gui::Browser* browser_;
};

// The name the save dialog proposes for the input's file name: the name with the output type's
// extension, and never the input's own name in any letter case.
QString ProposedOutputName(const QString& input, bool smf, const OutputRequest& request);

// The file names a drop or the open dialog accepts: MIDI files and SLG documents.
bool IsAcceptedFile(const QString& path);

}  // namespace Gui
