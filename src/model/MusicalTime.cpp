#include "model/MusicalTime.h"

#include <algorithm>
#include <cmath>

#include "model/Digits.h"
#include "model/Song.h"
#include "model/Utility.h"

namespace MusicalTime {

BeatFrame DefaultFrame(int32_t timeBase) {
    BeatFrame f;
    f.Time = 0;
    f.Measure = 1;
    f.MeasureReso = Utility::ToInt32(4.0 * timeBase);
    f.BeatReso = timeBase;
    return f;
}

void Resolutions(int32_t timeBase, uint8_t nn, uint8_t dd, int32_t& beatReso,
                 int32_t& measureReso) {
    double beat = std::ldexp(4.0 * timeBase, -static_cast<int>(dd));
    beatReso = Utility::ToInt32(beat);
    measureReso = Utility::ToInt32(beat * nn);
}

BeatFrame NextEntry(int32_t timeBase, const BeatFrame* previous, int32_t time, uint8_t nn,
                    uint8_t dd) {
    BeatFrame entry;
    entry.Time = time;
    Resolutions(timeBase, nn, dd, entry.BeatReso, entry.MeasureReso);
    if (!previous) {
        entry.Measure = 1;
    } else {
        // The entry before this one is the one in effect up to here.
        const int64_t q = previous->MeasureReso != 0
                              ? (int64_t(time) - int64_t(previous->Time)) / previous->MeasureReso
                              : 0;
        entry.Measure = static_cast<int32_t>(previous->Measure + q);
    }
    return entry;
}

// Decimal digits of value at p, at least `digits` of them (zero padded after the minus sign).
static char* PutPadded(char* p, int64_t value, int digits) {
    if (value >= 0 && value < 1000 && digits <= 3)
        return Digits::Put(p, Digits::kZeros, static_cast<uint32_t>(value),
                           static_cast<size_t>(digits));
    uint64_t v = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    if (value < 0) *p++ = '-';
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < digits; ++i)
        *p++ = '0';
    while (n > 0)
        *p++ = buf[--n];
    return p;
}

char* PutTimeString(char* p, int64_t measure, int64_t beat, int64_t tick) {
    p = PutPadded(p, measure, 3);
    *p++ = '|';
    p = PutPadded(p, beat, 1);
    *p++ = '|';
    return PutPadded(p, tick, 3);
}

void AppendTimeString(std::string& out, int64_t measure, int64_t beat, int64_t tick) {
    char buf[64];
    out.append(buf, PutTimeString(buf, measure, beat, tick));
}

std::string TimeText(int64_t measure, int64_t beat, int64_t tick) {
    std::string s;
    AppendTimeString(s, measure, beat, tick);
    return s;
}

// Measure, beat and tick of a tick counted from one entry; a zero length never divides.
static void Split(const BeatFrame& f, int64_t tick, int64_t& measure, int64_t& beat,
                  int64_t& rest) {
    int64_t d = tick - f.Time;
    if (d >= 0 && d <= INT32_MAX && f.MeasureReso > 0 && f.BeatReso > 0) {
        // The usual case in 32-bit unsigned division, several times quicker than 64-bit.
        const uint32_t u = static_cast<uint32_t>(d);
        const uint32_t mr = static_cast<uint32_t>(f.MeasureReso);
        const uint32_t br = static_cast<uint32_t>(f.BeatReso);
        const uint32_t inMeasure = u % mr;
        measure = f.Measure + int64_t(u / mr);
        beat = int64_t(inMeasure / br) + 1;
        rest = int64_t(inMeasure % br);
        return;
    }
    int64_t q = 0, r = d;
    if (f.MeasureReso != 0) {
        q = d / f.MeasureReso;
        r = d % f.MeasureReso;
    }
    measure = f.Measure + q;
    beat = 1;
    rest = r;
    if (f.BeatReso != 0) {
        beat = r / f.BeatReso + 1;
        rest = r % f.BeatReso;
    }
}

void AppendTickText(std::string& out, const BeatFrame& frame, int32_t tick) {
    char buf[64];
    out.append(buf, PutTickText(buf, frame, tick));
}

char* PutTickText(char* p, const BeatFrame& frame, int32_t tick) {
    int64_t m, b, t;
    Split(frame, tick, m, b, t);
    return PutTimeString(p, m, b, t);
}

void ParseTimeString(std::string_view text, double& measure, double& beat, double& tick) {
    double parts[3] = {0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t bar = text.find('|', start);
        std::string_view field = text.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        parts[i] = Utility::ReadNumber(field);
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    measure = parts[0];
    beat = parts[1];
    tick = parts[2];
}

int32_t TextToTick(const BeatFrame& f, std::string_view text) {
    double m, b, t;
    ParseTimeString(text, m, b, t);
    return PartsToTick(f, m, b, t);
}

int32_t PartsToTick(const BeatFrame& f, double measure, double beat, double tick) {
    return Utility::ToInt32((measure - f.Measure) * f.MeasureReso + (beat - 1) * f.BeatReso + tick +
                            f.Time);
}

// Index of the last entry whose key is not greater than value; 0 when there is none. Written
// out by hand so that a map out of order gives some entry, never undefined behaviour.
template <class Key>
static size_t LastNotGreater(const std::vector<BeatFrame>& map, Key key, double value) {
    size_t lo = 0, hi = map.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (key(map[mid]) <= value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? 0 : lo - 1;
}

BeatFrame EntryForMeasure(const std::vector<BeatFrame>& map, const BeatFrame& fallback,
                          double measure) {
    if (map.empty()) return fallback;
    return map[LastNotGreater(
        map, [](const BeatFrame& f) { return double(f.Measure); }, measure)];
}

BeatFrame AppendCompleteMapText(std::string& out, const std::vector<BeatFrame>& map,
                                const BeatFrame& fallback, int32_t tick) {
    if (map.empty()) {
        AppendTickText(out, fallback, tick);
        return fallback;
    }
    const BeatFrame& e = map[LastNotGreater(
        map, [](const BeatFrame& f) { return double(f.Time); }, tick)];
    int64_t m, b, t;
    Split(e, tick, m, b, t);
    // Reading the text back picks the entry by measure; when that is another entry (a change
    // off a bar line), count the tick from that entry's bar so the text reads back exactly.
    const BeatFrame& j = map[LastNotGreater(
        map, [](const BeatFrame& f) { return double(f.Measure); }, double(m))];
    if (&j == &e) {
        AppendTimeString(out, m, b, t);
        return e;
    }
    int64_t offset = int64_t(tick) - (int64_t(j.Time) + (m - j.Measure) * int64_t(j.MeasureReso));
    AppendTimeString(out, m, 1, offset);
    return j;
}

char* PutDurationText(char* p, int32_t ticks, int32_t beatReso) {
    int64_t q = 0, r = ticks;
    if (ticks >= 0 && beatReso > 0) {
        q = uint32_t(ticks) / uint32_t(beatReso);
        r = uint32_t(ticks) % uint32_t(beatReso);
    } else if (beatReso != 0) {
        q = int64_t(ticks) / beatReso;
        r = int64_t(ticks) % beatReso;
    }
    // The beats right-aligned in three characters, never cut.
    char beats[24];
    char* end = PutPadded(beats, q, 1);
    for (ptrdiff_t i = end - beats; i < 3; ++i)
        *p++ = ' ';
    for (const char* c = beats; c < end; ++c)
        *p++ = *c;
    *p++ = '|';
    return PutPadded(p, r, 3);
}

CompleteMapCursor::CompleteMapCursor(const std::vector<BeatFrame>& map, const BeatFrame& fallback)
    : map_(map), fallback_(fallback) {
    for (size_t i = 1; i < map_.size(); ++i)
        if (map_[i].Time < map_[i - 1].Time || map_[i].Measure < map_[i - 1].Measure)
            ordered_ = false;
}

char* CompleteMapCursor::Put(char* p, int32_t tick, BeatFrame& frame) {
    const size_t n = map_.size();
    if (n == 0 || !ordered_) {
        std::string text;
        frame = AppendCompleteMapText(text, map_, fallback_, tick);
        for (char c : text)
            *p++ = c;
        return p;
    }
    // The entry of the last entry whose time is not greater than the tick (the first entry when
    // there is none): the previous tick's entry when it still holds.
    const bool holds = (entry_ == 0 || map_[entry_].Time <= tick) &&
                       (entry_ + 1 == n || map_[entry_ + 1].Time > tick);
    if (!holds)
        entry_ = LastNotGreater(
            map_, [](const BeatFrame& f) { return double(f.Time); }, tick);
    const BeatFrame& e = map_[entry_];
    int64_t m, b, t;
    Split(e, tick, m, b, t);
    // Reading the text back picks the entry by its measure: the same one unless the measure
    // falls outside this entry's measures.
    const bool same =
        (entry_ == 0 || e.Measure <= m) && (entry_ + 1 == n || map_[entry_ + 1].Measure > m);
    if (same) {
        frame = e;
        return PutTimeString(p, m, b, t);
    }
    const BeatFrame& j = map_[LastNotGreater(
        map_, [](const BeatFrame& f) { return double(f.Measure); }, double(m))];
    if (&j == &e) {
        frame = e;
        return PutTimeString(p, m, b, t);
    }
    frame = j;
    const int64_t offset =
        int64_t(tick) - (int64_t(j.Time) + (m - j.Measure) * int64_t(j.MeasureReso));
    return PutTimeString(p, m, 1, offset);
}

void AppendDurationText(std::string& out, int32_t ticks, int32_t beatReso) {
    char buf[64];
    out.append(buf, PutDurationText(buf, ticks, beatReso));
}

std::string DurationText(int32_t ticks, int32_t beatReso) {
    std::string s;
    AppendDurationText(s, ticks, beatReso);
    return s;
}

int32_t DurationTicks(std::string_view text, int32_t beatReso) {
    size_t bar = text.find('|');
    double beats = Utility::ReadNumber(text.substr(0, bar));
    double ticks = bar == std::string_view::npos ? 0 : Utility::ReadNumber(text.substr(bar + 1));
    return Utility::ToInt32(beats * beatReso + ticks);
}

void StartTrack(Song& song, int32_t trackNumber) {
    if (trackNumber == 0 || song.gBeatMap.empty()) {
        song.StartFromDefaultBeat();
        return;
    }
    song.gBeat = song.gBeatMap.front();
    song.gBeatNumber = 0;
}

BeatFrame NumberingFrame(const Song& song, const EventType& e, std::string* text) {
    const ChunkMTrk* chunk = e.TrackNumber < 0 ? e.OwnChunk(song) : nullptr;
    if (e.TrackNumber == 0 || song.gBeatMap.empty() || (chunk && chunk->ReadWithoutMap)) {
        // The entries of the first track in the order read; the last one read before the event
        // was in effect when the event was read.
        BeatFrame frame = DefaultFrame(song.gTimeBase);
        if (e.TrackNumber == 0) {
            const std::vector<EventMetaBeat*>& map = song.gBeatMap;
            auto after = std::upper_bound(
                map.begin(), map.end(), e.SortOrder,
                [](int32_t serial, const EventMetaBeat* b) { return serial <= b->SortOrder; });
            if (after != map.begin()) frame = (*(after - 1))->Frame();
        }
        if (text) AppendTickText(*text, frame, e.Time);
        return frame;
    }
    std::string scratch;
    return AppendCompleteMapText(text ? *text : scratch, song.Frames(),
                                 DefaultFrame(song.gTimeBase), e.Time);
}

BeatFrame SongEntryForMeasure(Song& song, double measure) {
    const std::vector<BeatFrame>& frames = song.Frames();
    if (frames.empty()) return DefaultFrame(song.gTimeBase);
    auto& cache = song.MeasureCache;
    if (!cache.valid || cache.entries != frames.size() || !(cache.measure == measure)) {
        cache.frame = EntryForMeasure(frames, DefaultFrame(song.gTimeBase), measure);
        cache.valid = true;
        cache.entries = frames.size();
        cache.measure = measure;
    }
    return cache.frame;
}

}  // namespace MusicalTime
