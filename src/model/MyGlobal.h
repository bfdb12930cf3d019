// The one song the program holds, the user's option flags, and emptying the song.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Events.h"
#include "platform/ByteStream.h"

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
    };
    Queue& At(int32_t channel, uint8_t number);
    std::unique_ptr<Queue[]> channels_[16];
    std::vector<uint32_t> used_;
    size_t count_ = 0;
};

namespace MyGlobal {

extern std::shared_ptr<ChunkMThd> gMThd;
extern std::vector<TrackPtr> gMTrk;
extern TrackPtr gXFIH;
extern TrackPtr gXFKM;
extern SongEvents gEvents;
// The sort key of each event of gEvents, read from the event itself.
extern const KeyList gSortOrder;
extern int32_t gTimeBase;
extern std::vector<EventMetaBeat*> gBeatMap;
// The entry in effect: an entry of the map, or the default 4/4 entry.
extern EventMetaBeat* gBeat;
extern int32_t gBeatNumber;
extern NoteOnList gNoteOn;
extern int32_t gEndOfTrack;
extern std::string gEndOfTrackString;
extern int32_t gReadLine;
extern std::string gSeparator;
extern std::string gF;
extern std::shared_ptr<ByteReader> gB;
extern std::shared_ptr<ByteReader> gT;
extern std::atomic<int64_t> gProgress;
extern std::atomic<bool> gProgressCanceled;

// The song's events live here and go with Clear.
extern Arena gArena;

// A new event of class T for the song.
template <class T, class... Args>
T* NewEvent(Args&&... args) {
    return EventType::New<T>(gArena, std::forward<Args>(args)...);
}

// Makes the current entry the default 4/4 entry of the current time base.
void StartFromDefaultBeat();

// Empties the song; the file, the separator, the end-of-track text, the beat index and the
// progress values are left as they are.
void Clear();

}  // namespace MyGlobal

namespace Parametor {
extern bool pNoComment;
extern bool pAppendTimeToEnd;
extern std::string pCreator;
}  // namespace Parametor

// Fills the name tables in start-up order and sets the field separator; safe to call again.
void InitializeApplication();
