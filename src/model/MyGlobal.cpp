#include "model/MyGlobal.h"

#include "model/MusicalTime.h"
#include "xf/MakerYamaha.h"

void NoteOnList::Append(EventNoteOn* note, int32_t channel, uint8_t number) {
    if (queues_.empty()) queues_.resize(16 * 256);
    uint32_t key = static_cast<uint32_t>(channel & 0x0F) * 256u + number;
    Queue& q = queues_[key];
    if (q.head == q.items.size()) {
        q.items.clear();
        q.head = 0;
        used_.push_back(key);
    }
    q.items.push_back(note);
    ++count_;
}

EventNoteOn* NoteOnList::TakeOldest(int32_t channel, uint8_t number) {
    if (count_ == 0) return nullptr;
    Queue& q = queues_[static_cast<uint32_t>(channel & 0x0F) * 256u + number];
    if (q.head == q.items.size()) return nullptr;
    EventNoteOn* note = q.items[q.head++];
    --count_;
    return note;
}

void NoteOnList::Clear() {
    for (uint32_t key : used_) {
        queues_[key].items.clear();
        queues_[key].head = 0;
    }
    used_.clear();
    count_ = 0;
}

namespace MyGlobal {

std::shared_ptr<ChunkMThd> gMThd;
std::vector<TrackPtr> gMTrk;
TrackPtr gXFIH;
TrackPtr gXFKM;
std::vector<EventPtr> gEvents;
std::vector<SortKey> gSortOrder;
int32_t gTimeBase = 0;
std::vector<std::shared_ptr<EventMetaBeat>> gBeatMap;
std::shared_ptr<EventMetaBeat> gBeat;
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
    gBeat.reset();
    gMTrk.clear();
    gSortOrder.clear();
    gEvents.clear();
    gBeatMap.clear();
    MusicalTime::SongMapChanged();
    gNoteOn.Clear();
    gTimeBase = 0;
    gEndOfTrack = 0;
    gReadLine = 0;
    Maker_YAMAHA::XFClear();
}

}  // namespace MyGlobal

namespace Parametor {
bool pNoComment = false;
bool pAppendTimeToEnd = false;
std::string pCreator;
}  // namespace Parametor

void InitializeApplication() {
    EventCont::InitialiseControlFunction();
    EventProg::InitializeInstrumentName();
    EventType::InitializeMakerID();
    EventType::InitializeSysEx();
    Maker_YAMAHA::InitializeXFName();
    MyGlobal::gSeparator = "\t";
}
