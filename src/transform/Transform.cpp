// Output track lists built from the working copies: merge into one track, rebuild by channel,
// keep the song's tracks, and the end-of-track normalisation the first two rely on.
#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "platform/Platform.h"

using namespace MyGlobal;

namespace {

bool IsEndOfTrack(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x2F;
}
bool IsMidiPort(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x21;
}

EventPtr MakeEnd(int32_t track, int32_t time, const std::string& timeString) {
    auto end = std::make_shared<EventMetaEnd>();
    end->SetProperty(track, -1, time, timeString, 0);
    return end;
}

// The end of the new tracks: the song's latest end of track, or the last event when one lies
// beyond it (an end before an event would give a negative delta time).
void LatestEnd(const std::vector<EventPtr>& events, int32_t& time, std::string& timeString) {
    time = gEndOfTrack;
    timeString = gEndOfTrackString;
    for (const EventPtr& e : events) {
        if (e->TrackNumber >= 0 && e->Time > time) {
            time = e->Time;
            timeString = e->TimeString;
        }
    }
}

}  // namespace

void Converter::EraseEndOfTrack() {
    size_t kept = 0;
    for (size_t i = 0; i < Events.size(); ++i) {
        const EventType& e = *Events[i];
        if (e.TrackNumber >= 0 && e.Type2 == 0x2F && e.Type1 == 0xFF) {
            if (e.Time >= gEndOfTrack) {
                gEndOfTrack = e.Time;
                gEndOfTrackString = e.TimeString;
            }
        } else {
            // Compacting in place keeps both lists parallel without quadratic erasing.
            if (kept != i) {
                Events[kept] = std::move(Events[i]);
                SortOrder[kept] = SortOrder[i];
            }
            ++kept;
        }
        Platform::Yield();
    }
    Events.resize(kept);
    SortOrder.resize(kept);
}

void Converter::ChangeTo0() {
    MThd = std::make_shared<ChunkMThd>(6, 0, 1, static_cast<uint16_t>(gMThd->SMPTE));
    auto track = std::make_shared<ChunkMTrk>();
    track->TrackNumber = 0;
    MTrk.push_back(track);
    track->Events.reserve(Events.size() + 1);
    for (const EventPtr& e : Events) {
        if (e->TrackNumber >= 0 && !IsMidiPort(*e)) track->Events.push_back(e);
    }
    int32_t endTime;
    std::string endText;
    LatestEnd(Events, endTime, endText);
    track->Events.push_back(MakeEnd(0, endTime, endText));
}

void Converter::ChangeTo1() {
    std::vector<TrackPtr> layout(18);
    for (auto& t : layout)
        t = std::make_shared<ChunkMTrk>();
    for (const EventPtr& e : Events) {
        if (e->TrackNumber < 0 || IsMidiPort(*e)) continue;
        size_t index;
        if (e->Type1 == 0xF0 || e->Type1 == 0xF7) {
            index = 1;
        } else if (e->Type1 == 0xFF && (e->Type2 == 0x02 || e->Type2 == 0x51 || e->Type2 == 0x54 ||
                                        e->Type2 == 0x58 || e->Type2 == 0x59)) {
            index = 0;
        } else if (e->Channel < 0 || e->Channel > 15) {
            // No channel, or a prefix value beyond the sixteen channels: the conductor track.
            index = 0;
        } else {
            index = static_cast<size_t>(e->Channel) + 2;
        }
        layout[index]->Events.push_back(e);
    }
    int32_t endTime;
    std::string endText;
    LatestEnd(Events, endTime, endText);
    for (TrackPtr& t : layout) {
        if (t->Events.empty()) continue;
        t->TrackNumber = static_cast<int32_t>(MTrk.size());
        t->Events.push_back(MakeEnd(t->TrackNumber, endTime, endText));
        MTrk.push_back(t);
    }
    MThd = std::make_shared<ChunkMThd>(6, 1, static_cast<uint16_t>(MTrk.size()),
                                       static_cast<uint16_t>(gMThd->SMPTE));
}

void Converter::KeepTrack() {
    MThd = std::make_shared<ChunkMThd>();
    MThd->Length = gMThd->Length;
    MThd->Format = gMThd->Format;
    MThd->NumOfTracks = gMThd->NumOfTracks;
    MThd->SMPTE = gMThd->SMPTE;

    // One pass over the working list distributes the events to their tracks.
    const size_t count = gMTrk.size();
    for (size_t i = 0; i < count; ++i) {
        auto track = std::make_shared<ChunkMTrk>();
        track->TrackNumber = static_cast<int32_t>(i);
        track->SeqName = gMTrk[i]->SeqName;
        MTrk.push_back(track);
    }
    std::vector<ptrdiff_t> endAt(count, -1);
    for (const EventPtr& e : Events) {
        if (e->TrackNumber < 0 || static_cast<size_t>(e->TrackNumber) >= count) continue;
        ChunkMTrk& track = *MTrk[e->TrackNumber];
        if (IsEndOfTrack(*e)) endAt[e->TrackNumber] = static_cast<ptrdiff_t>(track.Events.size());
        track.Events.push_back(e);
    }
    for (size_t i = 0; i < count; ++i) {
        ChunkMTrk& track = *MTrk[i];
        ptrdiff_t end = endAt[i];
        if (end >= 0 && end != static_cast<ptrdiff_t>(track.Events.size()) - 1) {
            track.Events.erase(track.Events.begin() + end);
            end = -1;
        }
        if (end < 0) {
            int32_t time = 0;
            std::string timeString = "001|1|000";
            if (!track.Events.empty()) {
                time = track.Events.back()->Time;
                timeString = track.Events.back()->TimeString;
            }
            track.Events.push_back(MakeEnd(static_cast<int32_t>(i), time, timeString));
        }
    }
}
