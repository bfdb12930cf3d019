// The two XF conversions of the write pipeline: style messages to text and marker events
// (XFAppendSM for format 1, XFReplaceSM for format 0) and karaoke lyrics to lyric events
// (XFAppendLyric for format 1, XFAppend0Lyric for format 0). They work on the working copies
// only; the song's own events and chunks are never changed.
#include "model/Converter.h"
#include "model/Song.h"
#include "xf/MakerYamaha.h"

namespace {

constexpr int32_t kRehearsalKind = 2;
constexpr size_t kLyricKind = 9;
constexpr size_t kKinds = 10;

// Only a sequencer-specific meta event can answer XFExportSM with true; testing its
// status and type first spares the call, and the yield, for every other event.
bool IsSequencerSpecific(const EventType& e) {
    return e.Type1 == 0xFF && e.Type2 == 0x7F;
}

std::string KindName(size_t kind) {
    return kind < Maker_YAMAHA::XFName.size() ? std::string(Maker_YAMAHA::XFName[kind])
                                              : std::string();
}

// The text event a style message becomes: a marker for a rehearsal mark, a text event for every
// other kind, at the message's time.
EventPtr MakeStyleText(Converter& conv, const EventType& message, int32_t kind,
                       const std::string& text, int32_t track) {
    EventPtr event;
    if (kind == kRehearsalKind)
        event = conv.NewWorkEvent<EventMetaMarker>();
    else
        event = conv.NewWorkEvent<EventMetaText>();
    event->XFSetText(text);
    // The time text of every line written is made from the tick time.
    event->SetProperty(track, -1, message.Time, std::string_view(), 0);
    return event;
}

EventPtr MakeLyric(Converter& conv, const EventType& lyric, const std::string& text,
                   int32_t track) {
    auto* event = conv.NewWorkEvent<EventMetaLyric>();
    event->XFSetText(text);
    event->SetProperty(track, -1, lyric.Time, std::string_view(), 0);
    return event;
}

// The first event of an extra track: its name at tick 0.
EventPtr MakeTrackName(Converter& conv, const std::string& name) {
    auto* event = conv.NewWorkEvent<EventMetaSeqName>(name);
    event->SetProperty(-2, -1, 0, std::string_view(), 0);
    return event;
}

// The last event of an extra track: at the time of the event before it.
EventPtr MakeTrackEnd(Converter& conv, const EventType& last) {
    auto* event = conv.NewWorkEvent<EventMetaEnd>();
    event->SetProperty(-2, -1, last.Time, std::string_view(), 0);
    return event;
}

// Position of target in events, searched from `from` to the end and then from the start; the
// size of events when it is not there.
size_t FindFrom(const EventList& events, const EventPtr target, size_t from) {
    for (size_t i = from; i < events.size(); ++i)
        if (events[i] == target) return i;
    for (size_t i = 0; i < from && i < events.size(); ++i)
        if (events[i] == target) return i;
    return events.size();
}

}  // namespace

void Converter::XFAppendSM(int32_t centerC) {
    // One track per kind number; the version ID (kind 0) and the lyric (kind 9) never come from
    // a style message, so their tracks are always left out below.
    std::vector<TrackPtr> byKind(kKinds);
    for (size_t k = 0; k < kKinds; ++k)
        byKind[k] = std::make_shared<ChunkMTrk>(KindName(k));
    int32_t kind = 0;
    std::string text;
    for (const EventPtr e : Working()) {
        if (!IsSequencerSpecific(*e)) continue;
        kind = 0;
        text.clear();
        if (e->XFExportSM(kind, text, centerC) && kind >= 0 && static_cast<size_t>(kind) < kKinds) {
            byKind[kind]->Events.push_back(MakeStyleText(*this, *e, kind, text, -2));
            ++StyleMessagesConverted;
        }
        song.Yield();
    }
    for (size_t k = 0; k < kKinds; ++k) {
        ChunkMTrk& track = *byKind[k];
        if (track.Events.empty()) continue;
        track.Events.insert(track.Events.begin(), MakeTrackName(*this, KindName(k)));
        track.Events.push_back(MakeTrackEnd(*this, *track.Events.back()));
        XFrk.push_back(byKind[k]);
    }
}

void Converter::XFReplaceSM(int32_t centerC) {
    if (MTrk.empty()) return;
    Materialize();
    // Only the first output track is examined; the XF chunks are no part of it and keep their
    // style messages.
    EventList& track = MTrk.front()->Events;
    // The track holds events of Events in the order of Events (the transformations fill it in
    // list order), so each search goes on from the place the previous one found: all searches
    // together make one pass over Events, however many style messages there are.
    size_t from = 0;
    int32_t kind = 0;
    std::string text;
    for (EventPtr& e : track) {
        if (!IsSequencerSpecific(*e)) continue;
        kind = 0;
        text.clear();
        if (e->XFExportSM(kind, text, centerC)) {
            EventPtr replacement = MakeStyleText(*this, *e, kind, text, 0);
            const size_t at = FindFrom(Events, e, from);
            if (at < Events.size()) {
                // SortOrder keeps the key of the message, which has the same time.
                Events[at] = replacement;
                from = at + 1;
            }
            e = replacement;
            ++StyleMessagesConverted;
        }
        song.Yield();
    }
}

void Converter::XFAppendLyric() {
    if (!song.gXFKM) return;
    auto track = std::make_shared<ChunkMTrk>(KindName(kLyricKind));
    track->Events.push_back(MakeTrackName(*this, KindName(kLyricKind)));
    std::string text;
    for (const EventPtr e : song.gXFKM->Events) {
        if (e->XFExportLyric(text)) {
            track->Events.push_back(MakeLyric(*this, *e, text, -2));
            ++LyricsExtracted;
        }
        song.Yield();
    }
    // The track stays when no lyric was usable: its name and its end at tick 0.
    track->Events.push_back(MakeTrackEnd(*this, *track->Events.back()));
    XFrk.push_back(track);
}

void Converter::XFAppend0Lyric() {
    if (!song.gXFKM) return;
    Materialize();
    std::string text;
    for (const EventPtr e : song.gXFKM->Events) {
        if (e->XFExportLyric(text)) {
            // The key is the time field alone, so that after the (stable) sort each lyric stands
            // before every other event of its tick, and lyrics of one tick in the chunk's order.
            EventPtr lyric = MakeLyric(*this, *e, text, 0);
            lyric->TimeOnlyKey = true;
            Events.push_back(lyric);
            ++LyricsExtracted;
        }
        song.Yield();
    }
}
