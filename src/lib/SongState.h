// What lies behind kadenzo::Song: the core song with a sink of its own, the converter, and what is
// worked out from the song once and kept (each track's events in song order, the tempo map).
// Internal to the library and to the Python module, which is built from the same objects.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kadenzo/kadenzo.h"
#include "lib/Texts.h"
#include "memory/BigMemory.h"
#include "model/Converter.h"
#include "model/Song.h"

namespace kadenzo::detail {

// Keeps the messages of the call under way, each with the place of the read that gave it, its
// code, and its texts in the call's language.
class CollectingSink : public ::Message::Sink {
public:
    const ::Song* song = nullptr;
    std::vector<Message>* into = nullptr;  // none between calls: a message then has no caller
    Language language = Language::Japanese;

    void Show(::Message::Kind kind, const std::string& message, const std::string& explanation,
              const std::string& where) override;
};

// The song's tempo map: ticks to seconds.
class TempoMap {
public:
    TempoMap() = default;
    explicit TempoMap(const ::Song& song);
    double Seconds(int64_t tick) const;
    // The same for ticks that mostly go up: hint keeps the segment of the last one (start at 0).
    double Seconds(int64_t tick, size_t& hint) const;
    const std::vector<TempoChange>& Changes() const { return changes_; }

private:
    struct Segment {
        int64_t tick;
        double seconds;
        double perTick;  // seconds a tick from there on
    };
    std::vector<Segment> segments_;  // by tick; the first at tick 0
    std::vector<TempoChange> changes_;
};

// A song's notes, in memory that a long song fills without a page fault every 4 KB.
using NoteList = std::vector<Note, BigAllocator<Note>>;

struct SongState {
    CollectingSink sink;
    ::Song song{sink};
    Converter converter{song};
    std::vector<Message> readMessages;
    bool loaded = false;
    std::string path;  // the file read; empty for bytes and standard input

    // Worked out when first asked for, until the next read. The song is used by one thread at a
    // time, so a lock keeps only the Python module's lock-free readers of a finished list safe.
    std::mutex cacheMutex;
    std::vector<std::shared_ptr<const EventList>> trackLists;  // MTrk tracks, then XFIH, XFKM
    std::shared_ptr<const TempoMap> tempo;

    SongState() { sink.song = &song; }

    Result Read(const std::function<bool()>& read);
    // Reads a file whole into memory (never mapped: a file cut short meanwhile cannot fault),
    // then reads its bytes; the stop messages are those of the command line's read.
    bool ReadFile(const std::string& file, const ::SlgSettings& settings);
    // Writes the song read to path, or to out when path is null, as kadenzo-cli writes a song
    // it has read whole.
    Result Write(const std::string* path, std::string* out, const WriteOptions& o);
    // Forgets what was worked out from the song.
    void ForgetCaches();

    // A track's events (an index of the song's tracks, kXFIH or kXFKM) in song order; null when
    // there is no such track.
    std::shared_ptr<const EventList> TrackList(int track);
    const TempoMap& Tempo();
    // The notes of every track in song order, as Song::Notes gives them.
    NoteList Notes();
};

// The core's SLG settings for the API's.
::SlgSettings CoreSettings(const SlgSettings& s);

// The chunk of a track number (an index of the song's tracks, kXFIH or kXFKM); null when none.
const ChunkMTrk* ChunkOf(const ::Song& song, int track);

// What the Python module sees of a song beyond the API.
struct SongAccess {
    // The song's state; null for a song moved from.
    static SongState* State(const kadenzo::Song& song) { return song.state_.get(); }
    // A path for the checks of Write (a song rebuilt from its pickled bytes).
    static void SetPath(kadenzo::Song& song, const std::string& path);
};

}  // namespace kadenzo::detail
