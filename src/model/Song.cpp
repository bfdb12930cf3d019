#include "model/Song.h"

#include "model/MusicalTime.h"
#include "platform/Tr.h"

NoteOnList::Queue& NoteOnList::At(int32_t channel, uint8_t number) {
    // A channel's queues are made when it first sounds: most songs use few channels.
    std::unique_ptr<Queue[]>& queues = channels_[channel & 0x0F];
    if (!queues) queues.reset(new Queue[256]);
    return queues[number];
}

void NoteOnList::Append(EventNoteOn* note, int32_t channel, uint8_t number) {
    Queue& q = At(channel, number);
    if (q.head == q.items.size()) {
        q.items.clear();
        q.head = 0;
    }
    // Each queue is listed once, however often it empties: most notes end before the next one
    // of the same key starts.
    if (!q.listed) {
        q.listed = true;
        used_.push_back(static_cast<uint32_t>(channel & 0x0F) * 256u + number);
    }
    q.items.push_back(note);
    ++count_;
}

EventNoteOn* NoteOnList::TakeOldest(int32_t channel, uint8_t number) {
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
        q.listed = false;
    }
    used_.clear();
    count_ = 0;
}

void Song::ExpectMany() {
    gArena.ExpectMany();
    // The time signatures of a long first track, without regrowth.
    frames_.reserve(size_t(1) << 16);
    gBeatMap.reserve(size_t(1) << 16);
}

void WorkingCopies::Clear() {
    fromSong = endsErased = shareTracks = false;
    Events.clear();
    Events.shrink_to_fit();
    MTrk.clear();
    XFrk.clear();
    MThd.reset();
    WorkArena.Reset();
    StyleMessagesConverted = 0;
    LyricsExtracted = 0;
}

Song::Song(Message::Sink& sink)
    : gSortOrder([this]() -> const EventList& { return gEvents.List(); }),
      sink_(&sink),
      defaultBeat_(true, 0) {}

Song::~Song() {
    // The working copies may hold the song's tracks and events: they go first.
    Work.Clear();
}

void Song::Clear() {
    // Working copies share the song's tracks, whose events live in the arena freed below.
    Work.Clear();
    gB.reset();
    gT.reset();
    gMThd.reset();
    gXFIH.reset();
    gXFKM.reset();
    gBeat = nullptr;
    gMTrk.clear();
    gEvents.clear();
    gBeatMap.clear();
    frames_.clear();
    MeasureCache.valid = false;
    gArena.Reset();
    gNoteOn.Clear();
    gTimeBase = 0;
    gEndOfTrack = 0;
    gReadLine = 0;
    ReserveLeft = 0;
    IsXFIH = false;
    IsXFKM = false;
}

void Song::StartFromDefaultBeat() {
    defaultBeat_.~EventMetaBeat();
    new (&defaultBeat_) EventMetaBeat(true, gTimeBase);
    gBeat = &defaultBeat_;
}

void Song::ClearMap() {
    gBeatMap.clear();
    frames_.clear();
    MeasureCache.valid = false;
    gBeat = nullptr;
}

void Song::Say(Message::Kind kind, const std::string& message,
               const std::string& explanation) const {
    sink_->Show(kind, message, explanation,
                gReadPosition.active ? gReadPosition.Text() : std::string());
}

void Song::Stop(const std::string& message, const std::string& explanation) const {
    Say(Message::Kind::Stop, message, explanation);
}
void Song::Caution(const std::string& message, const std::string& explanation) const {
    Say(Message::Kind::Caution, message, explanation);
}
void Song::Note(const std::string& message, const std::string& explanation) const {
    Say(Message::Kind::Note, message, explanation);
}
void Song::Plain(const std::string& text) const {
    Say(Message::Kind::Plain, text, {});
}
void Song::OutOfMemory() const {
    Stop(Tr("メモリが足りません。処理を中止します。"));
}
