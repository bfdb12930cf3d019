// One song: what a read fills (header, tracks, XF chunks, the song's events, the beat map), the
// state of a read under way (its line, place, progress and cancel), the working copies of the
// last write, and where its messages go. Nothing of a song is shared with another: two songs may
// be read and written at once, on two threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory/Arena.h"
#include "model/Events.h"
#include "model/SlgSettings.h"
#include "platform/ByteStream.h"
#include "platform/Platform.h"
// The texts of messages go through Tr, in the language of the run.
#include "platform/Tr.h"

// Note-ons of the track being read (owned by the song's lists while the track is read) that still
// wait for their note-off. A note-off ends the oldest open note of its pitch and channel, so one
// queue per (channel, note) keeps the pairing first-in, first-out without searching the whole list.
class NoteOnList {
public:
    void Append(EventNoteOn* note, int32_t channel, uint8_t number);
    // The oldest open note of that channel and note number, removed from the list; none when
    // there is none.
    EventNoteOn* TakeOldest(int32_t channel, uint8_t number);
    bool Empty() const { return count_ == 0; }
    size_t Size() const { return count_; }
    void Clear();

private:
    struct Queue {
        std::vector<EventNoteOn*> items;
        size_t head = 0;
        bool listed = false;  // in used_
    };
    Queue& At(int32_t channel, uint8_t number);
    std::unique_ptr<Queue[]> channels_[16];
    std::vector<uint32_t> used_;
    size_t count_ = 0;
};

// The working copies a write builds from the song and the steps of the pipeline fill.
struct WorkingCopies {
    std::shared_ptr<ChunkMThd> MThd;
    std::vector<TrackPtr> MTrk;
    std::vector<TrackPtr> XFrk;
    EventList Events;
    // The events a write makes (ends of tracks, XF texts).
    Arena WorkArena;
    // What the XF steps converted.
    size_t StyleMessagesConverted = 0;
    size_t LyricsExtracted = 0;
    bool fromSong = false;     // the working list is still the song's own list
    bool endsErased = false;   // the ends of the ordinary tracks are erased from it
    bool shareTracks = false;  // KeepTrack may hand out the song's own tracks

    void Clear();
};

class Song {
public:
    // Messages go to sink, which must outlive the song (or be replaced first).
    explicit Song(Message::Sink& sink);
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    // ---------------------------------------------------------------- the song
    std::shared_ptr<ChunkMThd> gMThd;
    std::vector<TrackPtr> gMTrk;
    TrackPtr gXFIH;
    TrackPtr gXFKM;
    SongEvents gEvents;
    // The sort key of each event of gEvents, read from the event itself.
    const KeyList gSortOrder;
    int32_t gTimeBase = 0;
    std::vector<EventMetaBeat*> gBeatMap;
    // The entry in effect: an entry of the map, or the default 4/4 entry.
    EventMetaBeat* gBeat = nullptr;
    int32_t gBeatNumber = 0;
    NoteOnList gNoteOn;
    int32_t gEndOfTrack = 0;
    std::string gEndOfTrackString;
    int32_t gReadLine = 0;
    // The file read (its name as given), and the input while it is read.
    std::string gF;
    std::shared_ptr<ByteReader> gB;
    std::shared_ptr<ByteReader> gT;
    // The reader's byte position, and the flag that stops a read (read by other threads).
    std::atomic<int64_t> gProgress{0};
    std::atomic<bool> gProgressCanceled{false};
    // Where the read stands, for the messages that say where they arose.
    Message::ReadPosition gReadPosition;
    // The song's events live here and go with Clear.
    Arena gArena;
    // The XF version ID found while reading declares an information header, karaoke data.
    bool IsXFIH = false;
    bool IsXFKM = false;

    // The working copies of the last write; emptied with the song.
    WorkingCopies Work;

    // ---------------------------------------------------------------- use
    // Empties the song and its working copies; the file name, the end-of-track text, the beat
    // index, the progress values and the sink are left as they are.
    void Clear();

    // A new event of class T for the song.
    template <class T, class... Args>
    T* NewEvent(Args&&... args) {
        return EventType::New<T>(gArena, std::forward<Args>(args)...);
    }

    // Messages, said with the place of the read under way when there is one.
    Message::Sink& Sink() const { return *sink_; }
    void SetSink(Message::Sink& sink) { sink_ = &sink; }
    void Stop(const std::string& message, const std::string& explanation = {}) const;
    void Caution(const std::string& message, const std::string& explanation = {}) const;
    void Note(const std::string& message, const std::string& explanation = {}) const;
    void Plain(const std::string& text) const;
    // The stop of an allocation that failed: whatever was under way is abandoned.
    void OutOfMemory() const;

    // Called once per pass of every long loop (a progress display may count them), or once
    // every `every` passes (a power of two) where a pass is too short to call out each time.
    void SetYield(std::function<void()> yield, uint32_t every = 1) {
        yield_ = std::move(yield);
        yieldMask_ = every - 1;
        yieldPasses_ = 0;
    }
    void Yield() const {
        if (yield_ && (++yieldPasses_ & yieldMask_) == 0) yield_();
    }

    // The settings the song was last read with (the name of middle C of its note lines).
    const SlgSettings& ReadSettings() const { return readSettings_; }
    void SetReadSettings(const SlgSettings& settings) { readSettings_ = settings; }

    // ---------------------------------------------------------------- the beat map
    // Makes the current entry the default 4/4 entry of the current time base.
    void StartFromDefaultBeat();
    // The map as frames, one per entry, added as entries are.
    const std::vector<BeatFrame>& Frames() const { return frames_; }
    void AddFrame(const BeatFrame& frame) { frames_.push_back(frame); }
    // A large song is coming: its memory is taken in large steps.
    void ExpectMany();
    // The map emptied (the entries of a streamed first track let go).
    void ClearMap();
    // The entry through which the SLG reader read the last time text (a note's length that
    // follows on its line is counted in its beats).
    BeatFrame ReadFrame;
    // Track list entries that may still be reserved ahead while a file is read.
    size_t ReserveLeft = 0;
    // The entry the last measure read was found in (lines of one measure follow each other).
    struct {
        bool valid = false;
        double measure = 0;
        size_t entries = 0;
        BeatFrame frame;
    } MeasureCache;

private:
    Message::Sink* sink_;
    std::function<void()> yield_;
    uint32_t yieldMask_ = 0;
    mutable uint32_t yieldPasses_ = 0;
    SlgSettings readSettings_;
    std::vector<BeatFrame> frames_;
    EventMetaBeat defaultBeat_;
    void Say(Message::Kind kind, const std::string& message, const std::string& explanation) const;
};
