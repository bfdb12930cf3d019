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
#include <thread>
#include <vector>

#include "memory/Arena.h"
#include "model/Events.h"
#include "platform/Platform.h"
#include "threads/Pieces.h"

class Song;

// What a thread that makes tracks keeps from one track to the next: room already touched, used
// by one track at a time.
struct TrackScratch {
    PiecePool* pieces = nullptr;  // shared by the threads of the read
    EventList events;
    EventList scratch;
    Arena ends;
    std::string text;                // bytes being made, before they go into pieces
    std::vector<std::string> lanes;  // of a track merged or rebuilt by channel
};

// What one track gives the output: its bytes, or, for a write that merges the tracks or rebuilds
// them by channel, its lanes to be merged once the read is over.
struct MadeTrack {
    Pieces bytes;                    // in order, after those handed on ahead of them
    std::vector<std::string> lanes;  // one per track to be written; empty where it has nothing
    int32_t latest = 0;              // the latest time of the track's events (with lanes)
    size_t events = 0;               // the events in the lanes
};

// Where the full pieces of a long track go before the rest of it is made, in order: a long
// track is then never held whole.
using HandOn = std::function<void(Piece&&)>;

class TrackWorkers {
public:
    struct Job {
        int32_t trackNumber = 0;
        size_t start = 0;        // where the track's reader starts in the input
        size_t expectedEnd = 0;  // where the reading thread went on from
        int64_t startLine = 0;   // the lines counted before start (a document's)
        // Made by the worker.
        bool ok = false;
        bool outOfMemory = false;  // an allocation failed: the read ends as out of memory
        size_t end = 0;            // where the track's reader ended
        TrackPtr track;            // the chunk, without its events
        MadeTrack made;
        Pieces ahead;  // handed on before the rest, not yet taken (guarded by the workers' lock)
        Message::RecordingSink readSaid;   // said while the track was read, with its places
        Message::RecordingSink writeSaid;  // said while its output was made
        bool isXFIH = false;
        bool isXFKM = false;
        // Set when the job is not wanted any more: the worker stops at its next event.
        std::atomic<bool> abandoned{false};
        bool started = false;
        bool done = false;
    };
    // Reads job's track into track with local (the song of the worker's thread), then makes its
    // output into job.made; false when the read stopped.
    using Work =
        std::function<bool(Job& job, ChunkMTrk& track, Song& local, TrackScratch& scratch)>;

    // Up to threads workers, each with a song that has song's header, time base, settings and
    // map, and scratch of its own with pieces from pieces. A thread the system does not give is
    // done without: Started() tells how many there are (none: the reading thread does it all).
    TrackWorkers(const Song& song, int threads, PiecePool& pieces, Work work);
    ~TrackWorkers();
    TrackWorkers(const TrackWorkers&) = delete;
    TrackWorkers& operator=(const TrackWorkers&) = delete;

    size_t Started() const { return threads_.size(); }
    size_t InFlight() const { return jobs_.size(); }
    // Where the oldest job away starts reading.
    size_t OldestStart() const { return jobs_.empty() ? SIZE_MAX : jobs_.front()->start; }
    void Submit(std::unique_ptr<Job> job);
    // The oldest job, once done. Until then the pieces it hands on go to ahead, in order, and
    // back to the pool.
    std::unique_ptr<Job> TakeOldest(const std::function<void(const Piece&)>& ahead);
    // A full piece of job, made before the rest of it.
    void HandOn(Job& job, Piece&& piece);
    // Drops every job, waiting for those under way.
    void AbandonAll();

private:
    struct Template;
    struct Local;
    void Run();
    // The next job to do; none once the workers end.
    Job* Next();
    void Do(Job& job, Local& local);

    std::unique_ptr<Template> template_;
    PiecePool& pieces_;
    Work work_;
    const std::atomic<bool>& canceled_;
    std::deque<std::unique_ptr<Job>> jobs_;  // in track order; only the reading thread's
    std::mutex mutex_;
    std::condition_variable ready_;  // a job to do, or the end
    std::condition_variable done_;   // a job done, or a piece handed on
    std::deque<Job*> queue_;         // jobs not yet started
    bool ending_ = false;
    std::vector<std::thread> threads_;
};
