#include "app/SongThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "app/MessageBoxes.h"
#include "model/Song.h"
#include "platform/FileIO.h"
#include "platform/Tr.h"
#include "vocabulary/MusicNote.h"
#include "xf/MakerYamaha.h"

namespace Gui {

// The sink of every message. On the window's thread a box is shown at once; from the song
// thread the box is handed over and the song thread waits until it is dismissed, as a modal box
// requires. While the program closes nothing is shown and nobody waits. Every box names the file
// it concerns and, while a read runs, where in it, as the command line does; a caution that
// comes more than three times in one read is shown three times and then counted, and one box at
// the end of the read tells how many more there were and where.
class SongThread::Reporter : public Message::Sink {
public:
    explicit Reporter(SongThread& owner) : owner_(owner) {}

    // Messages from now on concern this file: the input while it is read, the output (writing)
    // while it is written.
    void About(const QString& file, bool writing) {
        std::lock_guard<std::mutex> lock(mutex_);
        file_ = file;
        writing_ = writing;
    }
    void StartRead(const QString& file) {
        About(file, false);
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.clear();
        more_.clear();
        lastHeld_ = false;
    }
    // The box of the cautions held back during the read, if there were any.
    void EndRead() {
        std::vector<Held> more;
        QString file;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            more.swap(more_);
            seen_.clear();
            file = file_;
        }
        if (more.empty()) return;
        size_t total = 0;
        QString list;
        for (const Held& held : more) {
            total += held.count;
            if (!list.isEmpty()) list += QStringLiteral("\n");
            list +=
                QString::fromStdString(Tr("「%1」%2件: ", held.message.toStdString(), held.count));
            constexpr size_t kListed = 20;
            for (size_t i = 0; i < held.places.size() && i < kListed; ++i)
                list += (i ? QStringLiteral("; ") : QString()) + held.places[i];
            if (held.places.size() > kListed)
                list += QString::fromStdString(Tr(" ほか%1件", held.places.size() - kListed));
        }
        Present(Message::Kind::Caution,
                QString::fromStdString(TrN("同じ警告が他に%1件ありました。",
                                           "同じ警告が他に%1件ありました。", total, total)),
                list, QDir::toNativeSeparators(file));
    }

    void Show(Message::Kind kind, const std::string& message, const std::string& explanation,
              const std::string& place) override {
        QString text = DecodeForEye(message);
        QString why = DecodeForEye(explanation);
        QString file;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (HoldBack(kind, message, explanation, text, place)) return;
            file = file_;
        }
        QString where = QDir::toNativeSeparators(file);
        if (!place.empty())
            where += (where.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(") +
                     QString::fromStdString(place) + QStringLiteral(")");
        Present(kind, text, why, where);
    }

    void ProgressShow(const std::string& title, int64_t value, int64_t maximum,
                      const std::string& text) override {
        // A cancel that came while the read was still waiting to start is not lost when the
        // driver resets the cancel flag.
        if (owner_.running_ && owner_.running_->cancelled) owner_.song_.gProgressCanceled = true;
        const QString t = QString::fromStdString(title), s = QString::fromStdString(text);
        owner_.Deliver(
            [this, t, value, maximum, s] { emit owner_.ProgressShow(t, value, maximum, s); });
    }

    void ProgressSetParameter(int64_t value, int64_t maximum, const std::string& text) override {
        const QString s = QString::fromStdString(text);
        owner_.Deliver(
            [this, value, maximum, s] { emit owner_.ProgressSetParameter(value, maximum, s); });
    }

private:
    struct Held {
        QString message;
        size_t count = 0;
        std::vector<QString> places;
    };

    // True when the message is held back: the fourth and later of the same caution or note in
    // this read, and the plain box that goes with a held caution (an unknown chunk's ID).
    bool HoldBack(Message::Kind kind, const std::string& message, const std::string& explanation,
                  const QString& text, const std::string& place) {
        if (kind == Message::Kind::Plain) {
            if (!lastHeld_) return false;
            Held& held = more_.back();
            if (!held.places.empty()) held.places.back() += QStringLiteral(" ") + text;
            return true;
        }
        lastHeld_ = false;
        if (kind == Message::Kind::Stop || writing_) return false;
        if (++seen_[message + '\n' + explanation] <= 3) return false;
        auto found = std::find_if(more_.begin(), more_.end(),
                                  [&](const Held& h) { return h.message == text; });
        if (found == more_.end()) {
            more_.push_back({text, 0, {}});
            found = more_.end() - 1;
        } else {
            // The latest group goes last, so that a plain box finds its caution there.
            std::rotate(found, found + 1, more_.end());
            found = more_.end() - 1;
        }
        ++found->count;
        found->places.push_back(place.empty() ? QStringLiteral("-")
                                              : QString::fromStdString(place));
        lastHeld_ = true;
        return true;
    }

    void Present(Message::Kind kind, const QString& text, const QString& why,
                 const QString& where) {
        if (QThread::currentThread() == owner_.thread()) {
            ShowMessageBox(kind, text, why, where);
            return;
        }
        if (owner_.closing_) return;
        auto done = std::make_shared<QSemaphore>();
        owner_.Deliver([this, kind, text, why, where, done] {
            if (!owner_.closing_) ShowMessageBox(kind, text, why, where);
            done->release();
        });
        while (!done->tryAcquire(1, 50))
            if (owner_.closing_) return;
    }

    SongThread& owner_;
    std::mutex mutex_;
    QString file_;
    bool writing_ = false;
    std::map<std::string, size_t> seen_;  // each caution and note of this read, how often
    std::vector<Held> more_;              // those held back, by message
    bool lastHeld_ = false;
};

namespace {

// A font handed to the song thread by its description: a copy of a QFont would share its
// private data, and the cache of font engines in it, with the window's fonts.
struct FontSpec {
    QString family;
    int pixelSize = -1;
    qreal pointSize = -1;
    explicit FontSpec(const QFont& font)
        : family(font.family()), pixelSize(font.pixelSize()), pointSize(font.pointSizeF()) {}
    QFont Make() const {
        QFont font(family);
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        else if (pointSize > 0)
            font.setPointSizeF(pointSize);
        return font;
    }
};

}  // namespace

SongThread::SongThread(QObject* parent)
    : QObject(parent),
      reporter_(std::make_unique<Reporter>(*this)),
      song_(*reporter_),
      converter_(song_) {}

SongThread::~SongThread() {
    closing_ = true;
    if (read_) read_->cancelled = true;
    song_.gProgressCanceled = true;
    if (listingStop_) *listingStop_ = true;
    // The thread ends with worker_, before the song it works on.
}

void SongThread::Post(std::function<void()> work) {
    worker_.Put(std::move(work));
}

void SongThread::Deliver(std::function<void()> work) {
    delivered_.Put(std::move(work));
}

void SongThread::RunAndWait(const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    Post([&] {
        work();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ran.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    ran.wait(lock, [&] { return done; });
}

void SongThread::Read(const QString& path, const SlgSettings& settings) {
    // The song is about to be emptied: a listing of it is of no use any more.
    if (listingStop_) *listingStop_ = true;
    if (read_) read_->cancelled = true;
    // Stops a read that is running; the next read sets the flag back when it starts.
    song_.gProgressCanceled = true;
    auto job = std::make_shared<ReadJob>();
    read_ = job;
    const std::string file = QFile::encodeName(path).toStdString();
    const ::SlgSettings readSettings = settings.Core();
    Post([this, job, file, path, readSettings] {
        SongFacts facts;
        bool ok = false;
        if (job->cancelled) {
            song_.Clear();
        } else {
            running_ = job;
            reporter_->StartRead(path);
            ok = converter_.Read(file, readSettings);
            reporter_->EndRead();
            running_.reset();
            if (ok) {
                facts = Facts();
                facts.file = path;
            }
        }
        // Also closes a progress dialog that a refused file never opened.
        song_.gProgressCanceled = true;
        Deliver([this, job, ok, facts] {
            if (job == read_) emit ReadFinished(ok, facts);
        });
    });
}

void SongThread::CancelRead() {
    if (read_) read_->cancelled = true;
    song_.gProgressCanceled = true;
}

WriteSummary SongThread::Summary(const WriteOptions& options, const QString& path) const {
    WriteSummary summary;
    summary.file = path;
    summary.smf = options.fileType == WriteOptions::FileType::SMF;
    summary.format = converter_.MThd ? converter_.MThd->Format : options.format;
    summary.tracks = static_cast<qint64>(converter_.MTrk.size());
    for (const TrackPtr& track : converter_.MTrk)
        summary.events += static_cast<qint64>(track->Events.size());
    return summary;
}

SongFacts SongThread::Facts() const {
    const ::SongFacts song = ::Facts(song_);
    SongFacts facts;
    facts.isSMF = song.isSMF;
    facts.format = song.format;
    facts.isXFIH = song.isXFIH;
    facts.isXFKM = song.isXFKM;
    facts.hasXFIH = song.hasXFIH;
    facts.hasXFKM = song.hasXFKM;
    for (const std::string& row : ::Browser::TrackMenu(song_))
        facts.trackMenu << RowText(row);
    return facts;
}

void SongThread::List(::Browser::Choice choice, size_t track, const SlgSettings& settings,
                      const QFont& font) {
    if (listingStop_) *listingStop_ = true;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    listingStop_ = stop;
    Post([this, choice, track, settings, spec = FontSpec(font), stop] {
        if (*stop) return;
        auto rows = std::make_shared<RowStore>();
        if (!::Browser::Listing(
                song_, settings.Core(), choice, track,
                [&rows](std::string_view row) { rows->Append(row); }, *stop))
            return;
        const RowColumns columns = RowLayout(spec.Make()).Measure(*rows, stop.get());
        if (*stop) return;
        Deliver([this, stop, rows, columns] {
            if (stop == listingStop_ && !*stop) emit Listed(rows, columns);
        });
    });
}

void SongThread::Measure(const Rows& rows, const QFont& font) {
    Post([this, rows, spec = FontSpec(font)] {
        const RowColumns columns = RowLayout(spec.Make()).Measure(*rows);
        Deliver([this, rows, columns] { emit Measured(rows, columns); });
    });
}

void SongThread::Write(const OutputRequest& request, const SlgSettings& settings,
                       const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    Post([this, request, settings, file, path] {
        reporter_->About(path, true);
        // The same check as the command line's: never the song's own file, by any name.
        if (FileIO::RefuseOwnInput(song_.gF, file, *reporter_)) {
            Deliver([this] { emit Written(false); });
            return;
        }
        // A song written with its own tracks (a format 2 song, neither format chosen) takes no
        // XF conversion in the window's pipeline: its XF boxes change nothing.
        OutputRequest asked = request;
        if (asked.format == -1 && !asked.byChannel) asked.xfText = asked.lyrics = false;
        WriteOptions options;
        std::string why;
        bool ok = false;
        if (ResolveOutput(song_, asked, options, why))
            ok = converter_.Write(options, settings.Core(), file);
        else
            song_.Stop(Tr("書き出せません。"), why);
        WriteSummary summary;
        if (ok) summary = Summary(options, path);
        Deliver([this, ok, summary] {
            if (ok) emit Wrote(summary);
            emit Written(ok);
        });
    });
}

}  // namespace Gui
