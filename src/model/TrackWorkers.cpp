/*
 * A pool of threads reads the later tracks of a streamed input, each into a song of its own built
 * from a template of the reading thread's song after its first track. The reading thread submits
 * jobs in track order, and TakeOldest hands them back in that order, passing on pieces a worker
 * finished early. Workers take shares that a busy job offers before any new job. One mutex guards
 * the queues and the started, done, ahead and share result fields. ready_ wakes workers; done_
 * wakes whoever waits for a job or a share. Pieces are kSize-byte blocks from BigMemory, and a
 * PiecePool keeps them for reuse.
 */
#include "model/TrackWorkers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/Song.h"
#include "platform/BigMemory.h"

// Each block is a fresh region of kSize bytes (2 << 20); a Text piece has none and keeps data_
// null.
Piece::Piece() : data_(static_cast<char*>(BigMemory::Allocate(kSize, true))) {}

Piece Piece::Text(std::string text) {
    // The NoBlock constructor leaves data_ null, so IsBlock is false, Room is 0 and View shows the
    // string.
    Piece piece{NoBlock{}};
    piece.text_ = std::move(text);
    return piece;
}

Piece::~Piece() {
    // The block goes back with kSize, the size it was taken with.
    BigMemory::Free(data_, kSize);
}

Piece::Piece(Piece&& other) noexcept
    : data_(other.data_), size_(other.size_), text_(std::move(other.text_)) {
    // The source keeps no block, so its destructor and IsBlock see an empty piece.
    other.data_ = nullptr;
    other.size_ = 0;
}

Piece& Piece::operator=(Piece&& other) noexcept {
    if (this != &other) {
        // The block held before is let go before the other's is taken.
        BigMemory::Free(data_, kSize);
        data_ = other.data_;
        size_ = other.size_;
        text_ = std::move(other.text_);
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

size_t Piece::Append(std::string_view bytes) {
    // At most Room bytes are copied; a Text piece has Room 0, so it copies nothing and returns 0.
    const size_t n = std::min(bytes.size(), Room());
    std::memcpy(data_ + size_, bytes.data(), n);
    size_ += n;
    return n;
}

Piece PiecePool::Take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            // A reused piece is emptied here, so it comes out empty whatever it held when given
            // back.
            Piece piece = std::move(free_.back());
            free_.pop_back();
            piece.Clear();
            return piece;
        }
    }
    // A new block is allocated outside the lock, so other threads taking or giving pieces do not
    // wait on it.
    return Piece();
}

void PiecePool::Give(Pieces&& pieces) {
    // All are kept: a piece taken from here is one fewer made, so the pool never holds more
    // than the most pieces that were in use at once (the tracks in flight).
    std::lock_guard<std::mutex> lock(mutex_);
    for (Piece& piece : pieces)
        if (piece.IsBlock()) free_.push_back(std::move(piece));
    pieces.clear();
}

void PiecePool::Append(Pieces& pieces, std::string_view bytes) {
    while (!bytes.empty()) {
        // Appending 3 MB to an empty list takes one piece and fills its 2 MB, then takes a second
        // for the last 1 MB.
        if (pieces.empty() || pieces.back().Room() == 0) pieces.push_back(Take());
        bytes.remove_prefix(pieces.back().Append(bytes));
    }
}

void TrackRoom::HandOnFull(Pieces& pieces) const {
    if (!handOn || pieces.empty()) return;
    // The last piece stays while it has room, since more bytes may follow: three pieces, the last
    // half full, hand on two.
    const size_t full = pieces.size() - (pieces.back().Room() > 0 ? 1 : 0);
    for (size_t i = 0; i < full; ++i)
        handOn(std::move(pieces[i]));
    // The moved-from pieces are erased, so the list starts at the piece still filling.
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<ptrdiff_t>(full));
}

// What every worker's song starts from: the song as it stands after its first track, which
// the later tracks only read.
struct TrackWorkers::Template {
    std::string file;
    std::shared_ptr<ChunkMThd> header;
    int32_t timeBase = 0;
    SlgSettings settings;
    // These are pointers into the reading song's map; the entries themselves are not copied.
    std::vector<EventMetaBeat*> map;
    std::vector<BeatFrame> frames;
};

TrackWorkers::TrackWorkers(const Song& song, int threads, PiecePool& pieces, Work work)
    : template_(std::make_unique<Template>()),
      pieces_(pieces),
      work_(std::move(work)),
      canceled_(song.gProgressCanceled) {
    // The template is filled before any thread starts, so Run reads it without the lock.
    Template& t = *template_;
    t.file = song.gF;
    t.header = song.gMThd;
    t.timeBase = song.gTimeBase;
    t.settings = song.ReadSettings();
    t.map = song.gBeatMap;
    t.frames = song.Frames();
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Run(); });
}

TrackWorkers::~TrackWorkers() {
    // Jobs are dropped first; then, with queue_ empty and ending_ set, each Run returns and can be
    // joined.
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
    // jobs_ owns the job and is used without the lock, since only the reading thread touches it;
    // queue_ holds just the pointer.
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
            // This wakes for each batch handed on and at the end. Pieces are swapped out under the
            // lock and passed to ahead outside it, so the worker is not held up.
            done_.wait(lock, [&oldest] { return oldest.done || !oldest.ahead.empty(); });
            taken.swap(oldest.ahead);
            // done is read under the same lock as the swap, so pieces handed on before done are
            // never left behind.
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
    // Every waiter is woken, since done_ also serves Wait and AbandonAll.
    done_.notify_all();
}

void TrackWorkers::AbandonAll() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Jobs not yet started are removed, so no worker takes them.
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
    // Jobs are freed only once no started job is still running.
    jobs_.clear();
}

void TrackWorkers::Run() {
    const Template& t = *template_;
    // Between jobs the worker's messages go nowhere; each job sets its own sink.
    Message::RecordingSink unused;
    Song local(unused);
    local.ExpectMany();
    local.gF = t.file;
    local.gMThd = t.header;
    local.gTimeBase = t.timeBase;
    local.SetReadSettings(t.settings);
    local.gBeatMap = t.map;
    for (const BeatFrame& frame : t.frames)
        local.AddFrame(frame);
    // Tracks are found by their number: those before a worker's track stand in empty. The list
    // is kept from job to job and only grown or cut, so a song of many tracks costs no more.
    const TrackPtr before = std::make_shared<ChunkMTrk>();
    // The arena's top before any job; each job is rewound to it, so the events of one track do not
    // pile up.
    const Arena::Mark empty = local.gArena.Top();
    // One list serves every track of this worker: room that is already touched.
    EventList spare;
    TrackRoom room;
    room.pieces = &pieces_;
    room.workers = this;
    for (;;) {
        Job* job = nullptr;
        std::shared_ptr<Share> share;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto work = [this] { return ending_ || !queue_.empty() || !shares_.empty(); };
            if (!work()) {
                // The waiting thread counts as idle, which Idle reads as a sign that sharing work
                // may pay.
                idle_.fetch_add(1, std::memory_order_relaxed);
                ready_.wait(lock, work);
                idle_.fetch_sub(1, std::memory_order_relaxed);
            }
            if (!shares_.empty()) {
                share = std::move(shares_.front());
                shares_.pop_front();
            } else if (queue_.empty()) {
                // Reached only when ending_ is set and nothing is left to do.
                return;
            } else {
                job = queue_.front();
                queue_.pop_front();
                // started is set under the lock: AbandonAll either waits for this job or removes
                // it from the queue first.
                job->started = true;
            }
        }
        if (share) {
            // A share may follow a job that set the cancel flag, so it is cleared before the share
            // runs.
            local.gProgressCanceled = false;
            Watch(local, share->abandoned);
            Make(*share, local, room);
            local.SetYield(nullptr);
            continue;
        }
        auto track = std::make_shared<ChunkMTrk>();
        track->Type = "MTrk";
        track->TrackNumber = job->trackNumber;
        // The spare list's room from the last track is reused.
        track->Events = std::move(spare);
        local.gMTrk.resize(static_cast<size_t>(job->trackNumber), before);
        local.gMTrk.push_back(track);
        local.gReadPosition.Start();
        local.gReadLine = static_cast<int32_t>(job->startLine);
        local.gProgressCanceled = false;
        local.IsXFIH = local.IsXFKM = false;
        local.ReserveLeft = SIZE_MAX;
        // The read's messages are recorded in the job, to come out later in track order.
        local.SetSink(job->readSaid);
        Watch(local, &job->abandoned);
        room.abandoned = &job->abandoned;
        bool ok = false;
        try {
            ok = work_(*job, *track, local, room);
        } catch (const std::bad_alloc&) {
            local.OutOfMemory();
        }
        // A cancel or abandon set through Watch fails the job even when the work returned true.
        job->ok = ok && !local.gProgressCanceled;
        job->isXFIH = local.IsXFIH;
        job->isXFKM = local.IsXFKM;
        local.gReadPosition.active = false;
        local.SetSink(unused);
        local.SetYield(nullptr);
        room.abandoned = nullptr;
        // The events go back to spare, emptied, and the job keeps the chunk without them.
        spare = std::move(track->Events);
        spare.clear();
        track->Events = EventList();
        job->track = std::move(track);
        // Only the job's track leaves the list; the empty slots before it stay for the next job.
        local.gMTrk.pop_back();
        local.gNoteOn.Clear();
        local.gArena.RewindTo(empty);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // done is set only after every field of the job is written, so TakeOldest sees them
            // complete.
            job->done = true;
        }
        done_.notify_all();
    }
}

void TrackWorkers::Watch(Song& local, const std::atomic<bool>* abandoned) {
    // Looked for every so many events.
    local.SetYield(
        [&local, abandoned, this] {
            // Checked once every 64 yields: either the job's own flag or the conversion's cancel
            // sets the local cancel, which the reader sees at its next event.
            if ((abandoned && abandoned->load(std::memory_order_relaxed)) ||
                canceled_.load(std::memory_order_relaxed))
                local.gProgressCanceled = true;
        },
        64);
}

void TrackWorkers::Offer(std::shared_ptr<Share> share) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shares_.push_back(std::move(share));
    }
    ready_.notify_one();
    // done_ is notified too, since a thread in Wait takes offered shares while it waits.
    done_.notify_all();
}

void TrackWorkers::Make(Share& share, Song& local, TrackRoom& room) {
    bool ok = false;
    bool outOfMemory = false;
    try {
        ok = share.make(local, room, share.bytes);
    } catch (const std::bad_alloc&) {
        // Running out of memory is only recorded; the share's owner decides what follows.
        outOfMemory = true;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        share.ok = ok;
        share.outOfMemory = outOfMemory;
        // ok and outOfMemory are written under the same lock as done, so whoever sees done sees
        // them too.
        share.done = true;
    }
    done_.notify_all();
}

bool TrackWorkers::Made(const Share& share) {
    std::lock_guard<std::mutex> lock(mutex_);
    return share.done;
}

void TrackWorkers::Wait(const Share& share, Song& local, TrackRoom& room) {
    for (;;) {
        std::shared_ptr<Share> other;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The thread waits only when it has nothing to make, and counts as idle meanwhile, so
            // another job may offer it a share.
            if (!share.done && shares_.empty()) {
                idle_.fetch_add(1, std::memory_order_relaxed);
                done_.wait(lock, [this, &share] { return share.done || !shares_.empty(); });
                idle_.fetch_sub(1, std::memory_order_relaxed);
            }
            if (share.done) return;
            // Takes the oldest waiting share, which may be share itself, and makes it with this
            // thread's song and room.
            other = std::move(shares_.front());
            shares_.pop_front();
        }
        Make(*other, local, room);
    }
}
