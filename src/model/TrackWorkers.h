// The later tracks of a streamed read, each read and made ready for the output on a thread of
// its own while the reading thread goes on through the input, and taken back in track order:
// what a track says and what it writes come out as they would from one thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/Events.h"
#include "model/SlgSettings.h"
#include "platform/Platform.h"

class Song;
class TrackWorkers;

// A piece of a track's bytes made on another thread: a block of memory that can be backed by a
// huge page, since fresh memory in small pages costs a fault every 4 KB; or bytes made as a
// string of their own size, to be kept (Text).
class Piece {
public:
    static constexpr size_t kSize = size_t(2) << 20;
    Piece();
    static Piece Text(std::string text);
    // The bytes of a Text piece, taken out of it.
    std::string TakeText() { return std::move(text_); }
    bool IsBlock() const { return data_ != nullptr; }
    ~Piece();
    Piece(Piece&& other) noexcept;
    Piece& operator=(Piece&& other) noexcept;
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    std::string_view View() const { return data_ ? std::string_view(data_, size_) : text_; }
    size_t Room() const { return data_ ? kSize - size_ : 0; }
    // Appends as much of bytes as there is room for; returns how much.
    size_t Append(std::string_view bytes);
    void Clear() { size_ = 0; }

private:
    struct NoBlock {};
    explicit Piece(NoBlock) {}

    char* data_ = nullptr;
    size_t size_ = 0;
    std::string text_;
};
using Pieces = std::vector<Piece>;

// The pieces of tracks made on other threads, given back once written: memory that is already
// touched, instead of new pages for every piece.
class PiecePool {
public:
    // An empty piece.
    Piece Take();
    void Give(Pieces&& pieces);
    // Appends bytes to the last of pieces, taking new ones as it fills.
    void Append(Pieces& pieces, std::string_view bytes);

private:
    std::mutex mutex_;
    Pieces free_;
};

// What a thread that makes tracks ready keeps from one track to the next: room already touched.
struct TrackRoom {
    PiecePool* pieces = nullptr;      // shared by the threads
    TrackWorkers* workers = nullptr;  // that the work of a long track may be shared with
    const std::atomic<bool>* abandoned = nullptr;  // the job under way is no longer wanted
    EventList events;
    EventList scratch;
    Arena ends;
    std::string text;                // bytes being made, before they go into pieces
    std::vector<std::string> lanes;  // of a track merged or rebuilt by channel
    // Where finished pieces may go before the track is done (set when the stream writes them
    // as they come): a long track is then not held whole.
    std::function<void(Piece&&)> handOn;

    // Hands on the full pieces at the front of pieces, when pieces may be handed on.
    void HandOnFull(Pieces& pieces) const;
};

class TrackWorkers {
public:
    struct Job {
        int32_t trackNumber = 0;
        size_t start = 0;        // where the track's reader starts in the input
        size_t expectedEnd = 0;  // where the reading thread went on from
        int64_t startLine = 0;   // the lines counted before start (a document's)
        // Made by the worker.
        bool ok = false;
        size_t end = 0;  // where the track's reader ended
        TrackPtr track;  // the chunk, without its events
        Pieces bytes;
        Pieces ahead;  // finished before the rest, not yet taken (guarded by the workers' lock)
        Message::RecordingSink readSaid;   // said while the track was read, with its places
        Message::RecordingSink writeSaid;  // said while its bytes were made
        bool isXFIH = false;
        bool isXFKM = false;
        // Set when the job is not wanted any more: the worker stops at its next event.
        std::atomic<bool> abandoned{false};
        bool started = false;
        bool done = false;
    };
    // Reads job's track into track with local (the song of the worker's thread), then makes its
    // bytes; false when the read stopped.
    using Work = std::function<bool(Job& job, ChunkMTrk& track, Song& local, TrackRoom& room)>;

    // threads workers, each with a song that has song's header, time base, settings and map,
    // and room of its own with pieces from pieces.
    TrackWorkers(const Song& song, int threads, PiecePool& pieces, Work work);
    ~TrackWorkers();
    TrackWorkers(const TrackWorkers&) = delete;
    TrackWorkers& operator=(const TrackWorkers&) = delete;

    size_t InFlight() const { return jobs_.size(); }
    // Where the oldest job away starts reading.
    size_t OldestStart() const { return jobs_.empty() ? SIZE_MAX : jobs_.front()->start; }
    void Submit(std::unique_ptr<Job> job);
    // The oldest job, once done. Until then the pieces it hands on (only a worker whose room
    // has handOn set does) go to ahead, in order, and back to the pool.
    std::unique_ptr<Job> TakeOldest(const std::function<void(const Piece&)>& ahead);
    // A finished piece of job, made before the rest of it.
    void HandOn(Job& job, Piece&& piece);
    // Drops every job, waiting for those under way.
    void AbandonAll();

    // Part of a job's work handed to another thread while the job goes on with the rest: made
    // with that thread's song and room into bytes of its own, which the job puts after its own.
    struct Share {
        // False when the making stopped (a cancel, or the job no longer wanted).
        std::function<bool(Song& local, TrackRoom& room, Pieces& bytes)> make;
        const std::atomic<bool>* abandoned = nullptr;  // the job's, if any
        Pieces bytes;
        bool ok = false;
        bool outOfMemory = false;
        bool done = false;  // guarded by the workers' lock
    };
    // True while a thread has nothing to do: a job's work is then worth sharing. A guess, read
    // without the lock.
    bool Idle() const { return idle_.load(std::memory_order_relaxed) > 0; }
    // Hands share to the first thread with nothing to do.
    void Offer(std::shared_ptr<Share> share);
    // Whether share is made, without waiting for it.
    bool Made(const Share& share);
    // Returns once share is made; meanwhile this thread makes the shares waiting to be taken
    // (share itself when no other thread has taken it), with its song and room.
    void Wait(const Share& share, Song& local, TrackRoom& room);

private:
    struct Template;
    void Run();
    // local stops at its next event once abandoned (if any) is set or the conversion is cancelled.
    void Watch(Song& local, const std::atomic<bool>* abandoned);
    void Make(Share& share, Song& local, TrackRoom& room);

    std::unique_ptr<Template> template_;
    PiecePool& pieces_;
    Work work_;
    const std::atomic<bool>& canceled_;
    std::deque<std::unique_ptr<Job>> jobs_;  // in track order; only the reading thread's
    std::mutex mutex_;
    std::condition_variable ready_;              // a job or a share to do, or the end
    std::condition_variable done_;               // a job or a share done, or a share offered
    std::deque<Job*> queue_;                     // jobs not yet started
    std::deque<std::shared_ptr<Share>> shares_;  // shares not yet taken, taken before jobs
    std::atomic<int> idle_{0};                   // threads waiting for something to do
    bool ending_ = false;
    std::vector<std::thread> threads_;
};
