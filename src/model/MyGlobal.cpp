/*
 * Holds the one song the program works on as globals, and pairs each note-off with the oldest open
 * note-on of its channel and note. NoteOnList makes a channel's 256 queues on first use, takes
 * from a queue by moving its head forward, and records each queue's key in used_ so Clear touches
 * only those queues. Clear empties the song's state, and StartFromDefaultBeat points gBeat at a
 * freshly built default entry.
 */
#include "model/MyGlobal.h"

#include "model/MusicalTime.h"
#include "xf/MakerYamaha.h"

NoteOnList::Queue& NoteOnList::At(int32_t channel, uint8_t number) {
    // A channel's queues are made when it first sounds: most songs use few channels.
    std::unique_ptr<Queue[]>& queues = channels_[channel & 0x0F];
    if (!queues) queues.reset(new Queue[256]);
    return queues[number];
}

void NoteOnList::Append(EventNoteOn* note, int32_t channel, uint8_t number) {
    Queue& q = At(channel, number);
    // A drained queue restarts from index 0 instead of growing: append A, take A, and head 1
    // equals size 1, so the next append clears it first.
    if (q.head == q.items.size()) {
        q.items.clear();
        q.head = 0;
        // The key is channel * 256 + number, for example channel 2, note 60 gives 572; Clear
        // splits it back with / 256 and % 256.
        used_.push_back(static_cast<uint32_t>(channel & 0x0F) * 256u + number);
    }
    q.items.push_back(note);
    ++count_;
}

EventNoteOn* NoteOnList::TakeOldest(int32_t channel, uint8_t number) {
    // This returns before At, so a channel that never had a note gets no queues made for it.
    if (count_ == 0 || !channels_[channel & 0x0F]) return nullptr;
    Queue& q = At(channel, number);
    if (q.head == q.items.size()) return nullptr;
    EventNoteOn* note = q.items[q.head++];
    --count_;
    return note;
}

void NoteOnList::Clear() {
    for (uint32_t key : used_) {
        Queue& q = channels_[key / 256][key % 256];
        q.items.clear();
        q.head = 0;
    }
    used_.clear();
    count_ = 0;
}

namespace MyGlobal {

std::shared_ptr<ChunkMThd> gMThd;
std::vector<TrackPtr> gMTrk;
TrackPtr gXFIH;
TrackPtr gXFKM;
SongEvents gEvents;
const KeyList gSortOrder(+[]() -> const EventList& { return gEvents.List(); });
int32_t gTimeBase = 0;
std::vector<EventMetaBeat*> gBeatMap;
EventMetaBeat* gBeat = nullptr;
Arena gArena;
static EventMetaBeat gDefaultBeat(true);
int32_t gBeatNumber = 0;
NoteOnList gNoteOn;
int32_t gEndOfTrack = 0;
std::string gEndOfTrackString;
int32_t gReadLine = 0;
std::string gSeparator = "\t";
std::string gF;
std::shared_ptr<ByteReader> gB;
std::shared_ptr<ByteReader> gT;
std::atomic<int64_t> gProgress{0};
std::atomic<bool> gProgressCanceled{false};

void Clear() {
    gB.reset();
    gT.reset();
    gMThd.reset();
    gXFIH.reset();
    gXFKM.reset();
    gBeat = nullptr;
    gMTrk.clear();
    gEvents.clear();
    gBeatMap.clear();
    gArena.Reset();
    MusicalTime::SongMapChanged();
    gNoteOn.Clear();
    gTimeBase = 0;
    gEndOfTrack = 0;
    gReadLine = 0;
    Maker_YAMAHA::XFClear();
}

}  // namespace MyGlobal

namespace MyGlobal {

void StartFromDefaultBeat() {
    // Destroying and rebuilding in place keeps the same address, so gBeat can point at it.
    gDefaultBeat.~EventMetaBeat();
    new (&gDefaultBeat) EventMetaBeat(true);
    gBeat = &gDefaultBeat;
}

}  // namespace MyGlobal

namespace Parametor {
bool pNoComment = false;
bool pAppendTimeToEnd = false;
std::string pCreator;
}  // namespace Parametor

void InitializeApplication() {
    Maker_YAMAHA::InitializeXFName();
    MyGlobal::gSeparator = "\t";
}
