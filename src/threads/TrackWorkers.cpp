#include "threads/TrackWorkers.h"

#include <new>
#include <system_error>

#include "model/Song.h"

// What every worker's song starts from: the song as it stands after its first track, which
// the later tracks only read.
struct TrackWorkers::Template {
    std::string file;
    std::shared_ptr<ChunkMThd> header;
    int32_t timeBase = 0;
    SlgSettings settings;
    std::vector<EventMetaBeat*> map;
    std::vector<BeatFrame> frames;
};

// A worker's own song and scratch, kept from job to job.
struct TrackWorkers::Local {
    Message::RecordingSink unused;
    Song song{unused};
    // Tracks are found by their number: those before a worker's track stand in empty. The list
    // is kept from job to job and only grown or cut, so a song of many tracks costs no more.
    const TrackPtr before = std::make_shared<ChunkMTrk>();
    Arena::Mark empty;
    EventList spare;  // one list serves every track of this worker: room already touched
    TrackScratch scratch;

    Local(const Template& t, PiecePool& pieces) {
        song.ExpectMany();
        song.gF = t.file;
        song.gMThd = t.header;
        song.gTimeBase = t.timeBase;
        song.SetReadSettings(t.settings);
        song.gBeatMap = t.map;
        for (const BeatFrame& frame : t.frames)
            song.AddFrame(frame);
        empty = song.gArena.Top();
        scratch.pieces = &pieces;
    }
};

TrackWorkers::TrackWorkers(const Song& song, int threads, PiecePool& pieces, Work work)
    : template_(std::make_unique<Template>()),
      pieces_(pieces),
      work_(std::move(work)),
      canceled_(song.gProgressCanceled) {
    Template& t = *template_;
    t.file = song.gF;
    t.header = song.gMThd;
    t.timeBase = song.gTimeBase;
    t.settings = song.ReadSettings();
    t.map = song.gBeatMap;
    t.frames = song.Frames();
    threads_.reserve(static_cast<size_t>(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            // The system gives no more threads (a process or memory limit): those started do
            // the work, or none and the reading thread does it.
            break;
        }
    }
}

TrackWorkers::~TrackWorkers() {
    AbandonAll();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void TrackWorkers::Submit(std::unique_ptr<Job> job) {
    Job* raw = job.get();
    jobs_.push_back(std::move(job));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(raw);
    }
    ready_.notify_one();
}

std::unique_ptr<TrackWorkers::Job> TrackWorkers::TakeOldest(
    const std::function<void(const Piece&)>& ahead) {
    if (jobs_.empty()) return nullptr;
    Job& oldest = *jobs_.front();
    for (bool done = false; !done;) {
        Pieces taken;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [&oldest] { return oldest.done || !oldest.ahead.empty(); });
            taken.swap(oldest.ahead);
            done = oldest.done;
        }
        for (const Piece& piece : taken)
            ahead(piece);
        pieces_.Give(std::move(taken));
    }
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

void TrackWorkers::HandOn(Job& job, Piece&& piece) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job.ahead.push_back(std::move(piece));
    }
    done_.notify_all();
}

void TrackWorkers::AbandonAll() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        queue_.clear();
        for (const auto& job : jobs_)
            job->abandoned = true;
        // Jobs under way end at their next event; those never started count as done.
        done_.wait(lock, [this] {
            for (const auto& job : jobs_)
                if (job->started && !job->done) return false;
            return true;
        });
    }
    jobs_.clear();
}

TrackWorkers::Job* TrackWorkers::Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return nullptr;
    Job* job = queue_.front();
    queue_.pop_front();
    job->started = true;
    return job;
}

void TrackWorkers::Run() {
    std::unique_ptr<Local> local;
    while (Job* job = Next()) {
        try {
            // Made at the first job, where an allocation that fails ends that job.
            if (!local) local = std::make_unique<Local>(*template_, pieces_);
            Do(*job, *local);
        } catch (const std::bad_alloc&) {
            job->ok = false;
            job->outOfMemory = true;
            // What the song held may be half made: the next job starts from a new one.
            local.reset();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->done = true;
        }
        done_.notify_all();
    }
}

void TrackWorkers::Do(Job& job, Local& local) {
    Song& song = local.song;
    auto track = std::make_shared<ChunkMTrk>();
    track->Type = "MTrk";
    track->TrackNumber = job.trackNumber;
    track->Events = std::move(local.spare);
    song.gMTrk.resize(static_cast<size_t>(job.trackNumber), local.before);
    song.gMTrk.push_back(track);
    song.gReadPosition.Start();
    song.gReadLine = static_cast<int32_t>(job.startLine);
    song.gProgressCanceled = false;
    song.IsXFIH = song.IsXFKM = false;
    song.ReserveLeft = SIZE_MAX;
    song.SetSink(job.readSaid);
    // The job stops at its next event once it is abandoned or the conversion is cancelled;
    // looked for every so many events.
    song.SetYield(
        [&song, &job, this] {
            if (job.abandoned.load(std::memory_order_relaxed) ||
                canceled_.load(std::memory_order_relaxed))
                song.gProgressCanceled = true;
        },
        64);
    const bool ok = work_(job, *track, song, local.scratch);
    job.ok = ok && !song.gProgressCanceled;
    job.isXFIH = song.IsXFIH;
    job.isXFKM = song.IsXFKM;
    song.gReadPosition.active = false;
    song.SetSink(local.unused);
    song.SetYield(nullptr);
    local.spare = std::move(track->Events);
    local.spare.clear();
    track->Events = EventList();
    job.track = std::move(track);
    song.gMTrk.pop_back();
    song.gNoteOn.Clear();
    song.gArena.RewindTo(local.empty);
}
