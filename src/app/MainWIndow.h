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
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "app/Browser.h"
#include "app/Controls.h"
#include "app/HelpWindow.h"
#include "app/ProgressDIalog.h"
#include "app/Settings.h"
#include "app/SongThread.h"
#include "app/TextEditWindow.h"
#include "platform/Language.h"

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
    // Opens the song read as SLG text in a text editor, in a window that reads each save back
    // and writes the result through the save dialog (the song's window when one is open).
    void EditAsText();
    TextEditWindow* TextEditing() { return edit_; }
    // Opens the SLG settings dialog.
    void ShowSettings();
    void ShowAbout();
    // Reads the first of several files and says in a note box that the others were not read:
    // the files named on the command line, the files of a drop.
    void ReadArguments(const QStringList& files);
    void ReadDropped(const QStringList& files);
    // Reads a file of the recent list; a file no longer there leaves the list with a note.
    void OpenRecent(const QString& path);
    // Shows the browser again (from the menu) while a song is read.
    void ShowBrowser();
    // Shows a page of the installed documentation.
    void ShowHelp(HelpWindow::Page page);
    // Keeps the language chosen for the next starts (the windows of this run keep theirs).
    void ChooseLanguage(Language::Choice choice);
    HelpWindow* Help() { return help_; }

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
    QAction* FileEditText;
    QAction* EditUndo;
    QAction* EditCut;
    QAction* EditCopy;
    QAction* EditPaste;
    QAction* EditClear;
    QAction* EditSelectAll;
    QAction* AppleAbout;
    QAction* EditPreference;
    QMenu* mRecent;
    QAction* FileQuit;
    QAction* ViewBrowser = nullptr;
    QMenu* mLanguage;
    QAction* LanguageAutomatic;
    QAction* LanguageJapanese;
    QAction* LanguageEnglish;
    QAction* HelpManual;
    QAction* HelpSlgFormat;
    // The status line: what the last write wrote.
    QLabel* sStatus;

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
    void UpdateRecentMenu();
    void ReadFiles(const QStringList& files, const QString& first);
    void ShowWritten(const WriteSummary& summary);
    void ReturnFromRead();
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
    HelpWindow* help_ = nullptr;
    QPointer<TextEditWindow> edit_;
    QPointer<QWidget> readFrom_;  // the window a read was asked for from
};

// The name the save dialog proposes for the input's file name: the name with the output type's
// extension, and never the input's own name in any letter case.
QString ProposedOutputName(const QString& input, bool smf, const OutputRequest& request);

}  // namespace Gui
