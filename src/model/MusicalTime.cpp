#include "model/MusicalTime.h"

#include <atomic>
#include <cmath>

#include "model/MyGlobal.h"
#include "model/Utility.h"

using namespace MyGlobal;

namespace MusicalTime {

BeatFrame DefaultFrame() {
    BeatFrame f;
    f.Time = 0;
    f.Measure = 1;
    f.MeasureReso = Utility::ToInt32(4.0 * gTimeBase);
    f.BeatReso = gTimeBase;
    return f;
}

void Resolutions(uint8_t nn, uint8_t dd, int32_t& beatReso, int32_t& measureReso) {
    double beat = std::ldexp(4.0 * gTimeBase, -static_cast<int>(dd));
    beatReso = Utility::ToInt32(beat);
    measureReso = Utility::ToInt32(beat * nn);
}

static void AppendPadded(std::string& out, int64_t value, int digits) {
    if (value < 0) {
        out.push_back('-');
        value = -value;
    }
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < digits; ++i)
        out.push_back('0');
    while (n > 0)
        out.push_back(buf[--n]);
}

void AppendTimeString(std::string& out, int64_t measure, int64_t beat, int64_t tick) {
    AppendPadded(out, measure, 3);
    out.push_back('|');
    Utility::AppendInt(out, beat);
    out.push_back('|');
    AppendPadded(out, tick, 3);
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
    int64_t m, b, t;
    Split(frame, tick, m, b, t);
    AppendTimeString(out, m, b, t);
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
    return Utility::ToInt32((m - f.Measure) * f.MeasureReso + (b - 1) * f.BeatReso + t + f.Time);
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

void AppendDurationText(std::string& out, int32_t ticks, int32_t beatReso) {
    int64_t q = 0, r = ticks;
    if (beatReso != 0) {
        q = int64_t(ticks) / beatReso;
        r = int64_t(ticks) % beatReso;
    }
    std::string beats;
    Utility::AppendInt(beats, q);
    Utility::AppendFormatted(out, beats, ' ', 3);
    out.push_back('|');
    AppendPadded(out, r, 3);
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

void StartTrack(int32_t trackNumber) {
    if (trackNumber == 0 || gBeatMap.empty()) {
        gBeat = std::make_shared<EventMetaBeat>(true);
        return;
    }
    gBeat = gBeatMap.front();
    gBeatNumber = 0;
}

// Every thread keeps its own frames, so that a listing on one thread and a write on another
// never fill the same cache. A change of the song's map is announced by a new generation.
static std::atomic<uint64_t> gMapGeneration{0};

const std::vector<BeatFrame>& SongFrames() {
    thread_local std::vector<BeatFrame> frames;
    thread_local uint64_t generation = 0;
    const uint64_t now = gMapGeneration.load(std::memory_order_acquire);
    if (generation != now || frames.size() > gBeatMap.size()) {
        frames.clear();
        generation = now;
    }
    // Entries never change once appended, so only new ones need adding.
    while (frames.size() < gBeatMap.size())
        frames.push_back(gBeatMap[frames.size()]->Frame());
    return frames;
}

void SongMapChanged() {
    gMapGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace MusicalTime
