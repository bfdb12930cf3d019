// Helpers of the desktop application's tests: SMF bytes written inline, files in a temporary
// folder, a fresh main window per test, and a watcher that answers the modal boxes and dialogs
// as a user would, recording what they showed.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWIndow.h"

namespace guitest {

std::string Bytes(std::initializer_list<int> values);
std::string Vlq(uint32_t value);
// A track chunk from its events (each event with its delta time first).
std::string Track(const std::string& events);
std::string Meta(uint32_t delta, int type, const std::string& data);
std::string Note(uint32_t delta, int status, int note, int velocity);
std::string End();
std::string Smf(int format, const std::vector<std::string>& tracks, const std::string& extra = {});

// Every picture of the manual shown in help is found, and its picture of the main window is the
// size of window as it is now (the pictures are taken from the program as it was built).
void ExpectManualPictures(Gui::HelpWindow& help, QWidget& window);

// One message box as it was shown.
struct Box {
    QString title;
    QString text;
    QString explanation;
    QStringList buttons;
};

// Polls for modal windows and answers them: a message box by its one button (after the optional
// action), a file dialog by the file given to it (or cancelled when none is given).
class ModalAnswerer : public QObject {
public:
    ModalAnswerer();
    std::vector<Box> boxes;
    QString saveAs;               // file to give a file dialog; empty: cancel it
    QString proposed;             // the file a file dialog proposed
    QString acceptLabel;          // ... and the text of its accept button
    std::function<void()> onBox;  // runs while a box is shown, before it is answered
    QString button;  // the button that answers a box when it has one of that text (else the first)
    std::function<void(QDialog*)> onDialog;  // answers another dialog (default: leaves it)

private:
    void Poll();
    QTimer timer_;
    QPointer<QFileDialog> fileDialog_;
    QPointer<QFileDialog> accepted_;
    int attempts_ = 0;
};

// The window of a test, with the song thread; every test (and every row) starts from a fresh
// one.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { NewWindow(); }
    void cleanup() { CloseWindow(); }

protected:
    std::unique_ptr<Gui::MainWIndow> window;
    std::unique_ptr<QTemporaryDir> dir;

    void NewWindow();
    void CloseWindow();
    // A new run: the window goes and a new one comes; the files and what is kept stay.
    void Restart();
    QString WriteFile(const QString& name, const std::string& bytes) const;
    QString CopyExample(const QString& name) const;
    // Reads a file through the window and waits for the end of the read.
    bool ReadAndWait(const QString& file);
    // Writes through the save dialog, the file given; true when the write succeeded.
    bool WriteAs(const QString& target);
    // Waits until the browser has listed (after a read or a new choice).
    void WaitListing();
    // The browser's rows as shown.
    QStringList BrowserRows() const;
    // Runs kadenzo-cli; its standard output.
    static QByteArray Cli(const QStringList& arguments);
    // Drags data onto a window and drops it there, as a user does; false when the window
    // refuses the drag.
    static bool Drop(QWidget* target, QMimeData& data);
    // Drops local files.
    static bool DropFiles(QWidget* target, const QStringList& files);
};

}  // namespace guitest
