// Output track lists built from the working copies: merge into one track, rebuild by channel,
// keep the song's tracks, and the end-of-track normalisation the first two rely on.
#include <algorithm>

#include "model/Converter.h"
#include "model/Song.h"
#include "model/SongOrder.h"

bool IsMidiPort(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x21;
}

size_t ChannelLayoutIndex(const EventType& e) {
    if (e.Type1 == 0xF0 || e.Type1 == 0xF7) return 1;
    if (e.Type1 == 0xFF && (e.Type2 == 0x02 || e.Type2 == 0x51 || e.Type2 == 0x54 ||
                            e.Type2 == 0x58 || e.Type2 == 0x59))
        return 0;
    // No channel, or a prefix value beyond the sixteen channels: the conductor track.
    if (e.Channel < 0 || e.Channel > 15) return 0;
    return static_cast<size_t>(e.Channel) + 2;
}

namespace {

EventPtr MakeEnd(Converter& conv, int32_t track, int32_t time, const std::string& timeString) {
    auto* end = conv.NewWorkEvent<EventMetaEnd>();
    end->SetProperty(track, -1, time, timeString, 0);
    return end;
}

// The end of the new tracks: the song's latest end of track, or the first event in song order
// of the latest tick when one lies beyond it (an end before an event would give a negative
// delta time). Shown the events in song order.
struct LatestEnd {
    const Song& song;
    int32_t time = song.gEndOfTrack;
    const EventType* last = nullptr;
    void See(const EventType& e) {
        if (e.TrackNumber >= 0 && e.Time > time) last = &e, time = e.Time;
    }
    std::string Text() const { return last ? last->TimeString(song) : song.gEndOfTrackString; }
};

// True when a track's list is in song order and ends with an end of track.
bool IsInSongOrderWithItsEnd(const ChunkMTrk& track) {
    const EventList& events = track.Events;
    if (events.empty() || !events.back()->IsEndOfTrack()) return false;
    for (size_t i = 1; i < events.size(); ++i)
        if (KeyLess(events[i], events[i - 1])) return false;
    return true;
}

}  // namespace

template <class F>
void Converter::ForEachWorking(F f) const {
    if (song.Work.fromSong)
        song.gEvents.ForEach(f);
    else
        for (const EventPtr e : Events)
            f(e);
}

void Converter::EraseEndOfTrack() {
    if (song.Work.fromSong && song.gEvents.MergePending()) {
        // The song's list is not made for this: each track is in song order, and of the ends
        // of the latest time the last in song order is the one of the highest track, so the
        // tracks are looked through one after the other.
        const EventType* latest = nullptr;
        for (const TrackPtr& track : song.gMTrk)
            for (const EventPtr e : track->Events) {
                if (e->TrackNumber >= 0 && e->IsEndOfTrack() && e->Time >= song.gEndOfTrack) {
                    song.gEndOfTrack = e->Time;
                    latest = e;
                }
                song.Yield();
            }
        if (latest) song.gEndOfTrackString = latest->TimeString(song);
        song.Work.endsErased = true;
        return;
    }
    size_t kept = 0;
    const EventType* latest = nullptr;
    const EventList& events = Working();
    for (size_t i = 0; i < events.size(); ++i) {
        const EventType& e = *events[i];
        if (e.TrackNumber >= 0 && e.IsEndOfTrack()) {
            if (e.Time >= song.gEndOfTrack) {
                song.gEndOfTrack = e.Time;
                latest = &e;
            }
        } else if (!song.Work.fromSong) {
            // Compacting in place keeps the list without quadratic erasing.
            Events[kept++] = Events[i];
        }
        song.Yield();
    }
    if (latest) song.gEndOfTrackString = latest->TimeString(song);
    if (song.Work.fromSong)
        song.Work.endsErased = true;  // the song's list stays; the steps after this pass the ends
                                      // over
    else
        Events.resize(kept);
}

void Converter::ChangeTo0() {
    MThd = std::make_shared<ChunkMThd>(OutputHeader(*song.gMThd, 0, 1));
    auto track = std::make_shared<ChunkMTrk>();
    track->TrackNumber = 0;
    MTrk.push_back(track);
    track->Events.reserve((song.Work.fromSong ? song.gEvents.size() : Events.size()) + 1);
    LatestEnd latest{song};
    ForEachWorking([&](const EventPtr e) {
        latest.See(*e);
        if (e->TrackNumber >= 0 && !IsMidiPort(*e) && !Erased(*e)) track->Events.push_back(e);
    });
    track->Events.push_back(MakeEnd(*this, 0, latest.time, latest.Text()));
}

void Converter::ChangeTo1() {
    std::vector<TrackPtr> layout(kChannelLayout);
    for (auto& t : layout)
        t = std::make_shared<ChunkMTrk>();
    LatestEnd latest{song};
    ForEachWorking([&](const EventPtr e) {
        latest.See(*e);
        if (e->TrackNumber < 0 || IsMidiPort(*e) || Erased(*e)) return;
        layout[ChannelLayoutIndex(*e)]->Events.push_back(e);
    });
    const std::string endText = latest.Text();
    for (TrackPtr& t : layout) {
        if (t->Events.empty()) continue;
        t->TrackNumber = static_cast<int32_t>(MTrk.size());
        t->Events.push_back(MakeEnd(*this, t->TrackNumber, latest.time, endText));
        MTrk.push_back(t);
    }
    MThd = std::make_shared<ChunkMThd>(
        OutputHeader(*song.gMThd, 1, static_cast<int32_t>(MTrk.size())));
}

void Converter::KeepTrack() {
    const ChunkMThd& read = *song.gMThd;
    MThd =
        std::make_shared<ChunkMThd>(OutputHeader(read, read.Format, read.NumOfTracks, read.Length));

    // A song track whose own list already is what this step makes of it (in song order, ending
    // with its end of track) is handed out as it is, when nothing else of the write changes it;
    // the other tracks get their events in one pass over the working list.
    const std::vector<TrackPtr>& tracks = song.gMTrk;
    const size_t count = tracks.size();
    const bool share = song.Work.shareTracks && song.Work.fromSong && !song.Work.endsErased;
    std::vector<bool> shared(count, false);
    for (size_t i = 0; i < count; ++i) {
        shared[i] = share && IsInSongOrderWithItsEnd(*tracks[i]);
        if (shared[i]) {
            MTrk.push_back(tracks[i]);
            continue;
        }
        auto track = std::make_shared<ChunkMTrk>();
        track->TrackNumber = static_cast<int32_t>(i);
        track->SeqName = tracks[i]->SeqName;
        MTrk.push_back(track);
    }
    const bool allShared = std::all_of(shared.begin(), shared.end(), [](bool b) { return b; });
    if (!allShared) {
        for (const EventPtr e : Working()) {
            if (e->TrackNumber < 0 || static_cast<size_t>(e->TrackNumber) >= count) continue;
            if (shared[e->TrackNumber]) continue;
            MTrk[e->TrackNumber]->Events.push_back(e);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (shared[i]) continue;
        // One end of track, last (made at the last event when the track had none there).
        EndOfTrackLast(MTrk[i]->Events, [&](int32_t time, EventPtr) {
            return MakeEnd(*this, static_cast<int32_t>(i), time, {});
        });
    }
}
