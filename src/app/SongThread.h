// The song's own thread. The window's song is an object of this thread: every core call that
// reads or changes it (read, listing, write) runs here, one after another, so two readers never
// share it and a listing never meets a write. The window only sends requests and receives
// results, and messages raised here are shown modally on the window's thread while this thread
// waits.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "app/DisplayText.h"
#include "app/Settings.h"
#include "app/WorkQueue.h"
#include "model/Browser.h"
#include "model/Converter.h"

namespace Gui {

// What the window shows of a song just read.
struct SongFacts {
    QString file;
    bool isSMF = true;
    int format = 1;
    bool isXFIH = false;    // the XF version ID declares an information header
    bool isXFKM = false;    // ... and karaoke data
    bool hasXFIH = false;   // the file has an "XFIH" chunk
    bool hasXFKM = false;   // ... an "XFKM" chunk
    QStringList trackMenu;  // the browser's pop-up rows; "-" is a separator
};

// What a write wrote: the file, its type and format, and how much it holds.
struct WriteSummary {
    QString file;
    bool smf = true;
    int format = 1;  // the SMF format written (for SLG: the format of its header)
    qint64 tracks = 0;
    qint64 events = 0;
};

class SongThread : public QObject {
    Q_OBJECT
public:
    explicit SongThread(QObject* parent = nullptr);
    // Cancels what runs and waits for the thread.
    ~SongThread() override;

    // Reads a file into the song (the song is emptied first), the note names of a document with
    // the settings' middle C. A read still waiting or running is cancelled: only the newest
    // request ends in ReadFinished.
    void Read(const QString& path, const SlgSettings& settings);
    // Cancels the read in progress (the progress dialog's button).
    void CancelRead();

    // Lists one choice of the browser and measures its rows in font; a listing still waiting or
    // running is dropped. Ends in Listed.
    void List(::Browser::Choice choice, size_t track, const SlgSettings& settings,
              const QFont& font);
    // Measures rows in another font; ends in Measured.
    void Measure(const Rows& rows, const QFont& font);
    // Writes the song; ends in Written.
    void Write(const OutputRequest& request, const SlgSettings& settings, const QString& path);

    // Runs work on the song thread and returns when it is done (for looking at the song).
    void RunAndWait(const std::function<void()>& work);
    // The song, to be looked at on the song thread only (in RunAndWait).
    const Song& SongRead() const { return song_; }
    // How far the read has got, and the flag that stops it (any thread).
    std::atomic<int64_t>& Progress() { return song_.gProgress; }
    std::atomic<bool>& Cancel() { return song_.gProgressCanceled; }

signals:
    void ReadFinished(bool ok, const Gui::SongFacts& song);
    void Listed(const Gui::Rows& rows, const Gui::RowColumns& columns);
    void Measured(const Gui::Rows& rows, const Gui::RowColumns& columns);
    // What a successful write wrote; comes just before Written.
    void Wrote(const Gui::WriteSummary& summary);
    void Written(bool ok);
    // The progress dialog's calls, handed to the window's thread.
    void ProgressShow(const QString& title, qint64 value, qint64 maximum, const QString& text);
    void ProgressSetParameter(qint64 value, qint64 maximum, const QString& text);

private:
    class Reporter;
    struct ReadJob {
        std::atomic<bool> cancelled{false};
    };

    void Post(std::function<void()> work);
    // Runs on the window's thread, unless this object is gone by then.
    void Deliver(std::function<void()> work);
    SongFacts Facts() const;
    // The summary of the write just made (on the song thread).
    WriteSummary Summary(const WriteOptions& options, const QString& path) const;

    WorkQueue delivered_;  // runs on the window's thread
    std::unique_ptr<Reporter> reporter_;
    Song song_;            // used on the song thread only (but for its progress and cancel)
    Converter converter_;  // the song's driver, on the song thread
    std::shared_ptr<ReadJob> read_;                   // the newest read (window's thread)
    std::shared_ptr<ReadJob> running_;                // the read being run (song thread)
    std::shared_ptr<std::atomic<bool>> listingStop_;  // the newest listing (window's thread)
    std::atomic<bool> closing_{false};
    // Last, so that it ends first: its work uses everything above.
    WorkThread worker_{QStringLiteral("SongThread")};
};

}  // namespace Gui
