// A song's time in seconds and its notes: the tempo map from the set-tempo events of every track,
// and the notes as the readers paired them (the length the SLG writer writes on a note's line).
#include <algorithm>

#include "lib/SongState.h"

namespace kadenzo {

namespace detail {

namespace {

bool IsTempo(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x51;
}

// Microseconds per quarter note of a set-tempo event (its three bytes; 0 when it has fewer).
int32_t TempoOf(const EventType& e) {
    const auto& meta = static_cast<const EventMeta&>(e);
    if (meta.Data.size() < 3) return 0;
    return (meta.Byte(1) << 16) | (meta.Byte(2) << 8) | meta.Byte(3);
}

}  // namespace

TempoMap::TempoMap(const ::Song& song) {
    const int32_t division = song.gMThd ? (song.gMThd->SMPTE & 0xFFFF) : 0;
    // An SMPTE division counts frames a second (its high byte, negative: 24, 25, 29 for 29.97,
    // 30) and ticks a frame; tempo changes do not change it.
    double smpte = 0;
    if (division & 0x8000) {
        const int frames = 256 - ((division >> 8) & 0xFF);
        const double rate = frames == 29 ? 30000.0 / 1001.0 : frames;
        const int ticks = division & 0xFF;
        if (rate > 0 && ticks > 0) smpte = 1.0 / (rate * ticks);
    }
    const int32_t quarter = song.gTimeBase > 0 ? song.gTimeBase : (division & 0x7FFF);
    const auto perTick = [&](int32_t tempo) {
        if (division & 0x8000) return smpte;
        return quarter > 0 ? tempo / 1e6 / quarter : 0.0;
    };
    // The set-tempo events in song order: by tick, then by track, then as they stand.
    for (size_t t = 0; t < song.gMTrk.size(); ++t)
        for (const EventPtr e : song.gMTrk[t]->Events)
            if (IsTempo(*e)) {
                TempoChange change;
                change.tick = e->Time;
                change.tempo = TempoOf(*e);
                change.bpm = change.tempo > 0 ? 60e6 / change.tempo : 0;
                change.track = static_cast<int32_t>(t);
                changes_.push_back(change);
            }
    // Each track's events are in song order once read but for the note-offs an SLG document's
    // lines imply, which are never tempo changes: a stable sort by tick leaves the rest in order.
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    segments_.push_back({0, 0.0, perTick(500000)});
    for (TempoChange& change : changes_) {
        const Segment& last = segments_.back();
        change.seconds = last.seconds + double(change.tick - last.tick) * last.perTick;
        // Of several changes at one tick the last is the one in effect.
        if (last.tick == change.tick) segments_.pop_back();
        segments_.push_back({change.tick, change.seconds, perTick(change.tempo)});
    }
}

double TempoMap::Seconds(int64_t tick, size_t& hint) const {
    // Ticks that mostly go up: the segment of the last one, or one of the next few.
    if (hint >= segments_.size() || segments_[hint].tick > tick) return Seconds(tick);
    while (hint + 1 < segments_.size() && segments_[hint + 1].tick <= tick)
        ++hint;
    const Segment& s = segments_[hint];
    return s.seconds + double(tick - s.tick) * s.perTick;
}

double TempoMap::Seconds(int64_t tick) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](int64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = after == segments_.begin() ? segments_.front() : *(after - 1);
    return s.seconds + double(tick - s.tick) * s.perTick;
}

}  // namespace detail

std::vector<Note> Song::Notes() const {
    if (!Loaded()) return {};
    const detail::NoteList notes = state_->Notes();
    return {notes.begin(), notes.end()};
}

namespace detail {

NoteList SongState::Notes() {
    NoteList notes;
    const TempoMap& tempo = Tempo();
    // The tracks' lists in song order, merged as the song's list is (by tick, then by track):
    // the notes come out in order, into room counted beforehand (a long song has millions).
    struct Cursor {
        std::shared_ptr<const EventList> list;
        size_t at = 0;
        int32_t track = 0;
        int64_t end = 0;  // the track's last tick, where a held note ends
        int32_t program[16];
        uint32_t Tick() const { return uint32_t((*list)[at]->Time); }
    };
    const auto isNote = [](const EventType& e) {
        return e.Type1 == 0x90 && static_cast<const EventNoteOn&>(e).Velocity != 0;
    };
    std::vector<Cursor> cursors;
    size_t count = 0;
    for (size_t t = 0; t < song.gMTrk.size(); ++t) {
        std::shared_ptr<const EventList> list = TrackList(static_cast<int>(t));
        if (!list || list->empty()) continue;
        for (const EventPtr e : *list)
            count += isNote(*e);
        Cursor c;
        c.list = std::move(list);
        c.track = static_cast<int32_t>(t);
        c.end = c.list->back()->Time;
        std::fill(std::begin(c.program), std::end(c.program), -1);
        cursors.push_back(std::move(c));
    }
    notes.reserve(count);
    const auto later = [](const Cursor* a, const Cursor* b) {
        return a->Tick() != b->Tick() ? a->Tick() > b->Tick() : a->track > b->track;
    };
    std::vector<Cursor*> heap;
    for (Cursor& c : cursors)
        heap.push_back(&c);
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor& c = *heap.back();
        // A track usually goes on for a while before another one's turn comes.
        do {
            const EventType& e = *(*c.list)[c.at];
            if (e.Type1 == 0xC0) {
                c.program[e.Channel & 0x0F] = static_cast<const EventProg&>(e).ProgNo;
            } else if (isNote(e)) {
                // A note-on of velocity 0 is a note-off; the length is the one the reader gave
                // the note-on (the one its SLG line is written with).
                const auto& on = static_cast<const EventNoteOn&>(e);
                Note note;
                note.track = c.track;
                note.channel = on.Channel & 0x0F;
                note.pitch = on.Note;
                note.velocity = on.Velocity;
                note.program = c.program[note.channel];
                note.startTick = on.Time;
                note.held = !on.HasDuration;
                note.endTick = on.HasDuration ? int64_t(on.Time) + on.Duration
                                              : std::max<int64_t>(c.end, on.Time);
                notes.push_back(note);
            }
            if (++c.at == c.list->size()) break;
        } while (heap.size() == 1 || !later(&c, heap.front()));
        if (c.at < c.list->size())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
    size_t hint = 0;
    for (Note& note : notes) {
        note.start = tempo.Seconds(note.startTick, hint);
        note.end = tempo.Seconds(note.endTick);
    }
    return notes;
}

}  // namespace detail

std::vector<TempoChange> Song::TempoChanges() const {
    if (!Loaded()) return {};
    return state_->Tempo().Changes();
}

int64_t Song::EndTick() const {
    if (!Loaded()) return 0;
    int64_t end = 0;
    for (const TrackPtr& track : state_->song.gMTrk)
        for (const EventPtr e : track->Events)
            end = std::max<int64_t>(end, e->Time);
    return end;
}

double Song::EndSeconds() const {
    return Loaded() ? Seconds(EndTick()) : 0.0;
}

double Song::Seconds(int64_t tick) const {
    return Loaded() ? state_->Tempo().Seconds(tick) : 0.0;
}

}  // namespace kadenzo
