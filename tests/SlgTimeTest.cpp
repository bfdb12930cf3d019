// Every time text and note length the SLG writer gives reads back through the reader to the
// event's own tick and length, for the song's own tracks, for format 0 and for the rebuild by
// channel, whatever the time signatures.
#include <random>
#include <sstream>

#include "TestSupport.h"
#include "model/MusicalTime.h"
#include "model/Utility.h"

namespace {

struct Timed {
    int32_t tick;
    int32_t duration;  // -1: not a note
    bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Timed& t) {
    return os << "(" << t.tick << ", " << t.duration << ")";
}

// The tick and note length of every event that has a line, in the order of the lines: of the
// given tracks and the song's XF chunks.
std::vector<Timed> LineTimes(const Song& song, const std::vector<TrackPtr>& tracks) {
    std::vector<Timed> out;
    auto add = [&](const ChunkMTrk& t) {
        for (const EventPtr& e : t.Events) {
            if (e->MakeSLGString(song, SlgSettings()).empty()) continue;
            auto* note = dynamic_cast<const EventNoteOn*>(e);
            out.push_back({e->Time, note && note->HasDuration ? note->Duration : -1});
        }
    };
    for (const TrackPtr& t : tracks)
        add(*t);
    if (song.gXFIH) add(*song.gXFIH);
    if (song.gXFKM) add(*song.gXFKM);
    return out;
}

class SlgTimeTest : public test::SongTest {
protected:
    // Writes the song with the options, reads the document back and compares every time.
    void CheckReadsBack(const std::string& smf, const WriteOptions& options, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(ReadBytes(smf));
        WriteOptions o = options;
        o.fileType = WriteOptions::FileType::SLG;
        ASSERT_TRUE(Prepare(o));
        const std::string document = SLGText();
        const std::vector<Timed> expected = LineTimes(song_, converter_.MTrk);
        ASSERT_TRUE(ReadBytes(document, "song.slg"));
        const std::vector<Timed> actual = LineTimes(song_, gMTrk);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(actual[i], expected[i]) << "line event " << i << "\n" << document;
    }
    void CheckAllLayouts(const std::string& smf) {
        settings_.pAppendTimeToEnd = true;
        ASSERT_TRUE(ReadBytes(smf));
        WriteOptions keep;
        keep.format = gMThd->Format == 0 ? 0 : 1;
        CheckReadsBack(smf, keep, "own tracks");
        WriteOptions merge;
        merge.format = 0;
        CheckReadsBack(smf, merge, "format 0");
        WriteOptions rebuild;
        rebuild.format = 1;
        rebuild.reConstruct = true;
        CheckReadsBack(smf, rebuild, "by channel");
    }
};

test::Track Beat(test::Track& t, uint32_t delta, int nn, int dd) {
    return t.Meta(delta, 0x58, test::Bytes({nn, dd, 24, 8}));
}

TEST_F(SlgTimeTest, FirstSignatureAfterTickZeroAndChangesOffBarLines) {
    test::Track t0, t1, t2;
    t0.Meta(0, 0x03, "Conductor").Meta(0, 0x51, test::Bytes({7, 0xA1, 0x20}));
    Beat(t0, 1000, 3, 2);  // first signature after tick 0
    Beat(t0, 700, 6, 3);   // inside a measure
    Beat(t0, 0, 2, 2);     // two at one tick
    Beat(t0, 2000, 5, 3);
    t0.End(100);
    // Notes before, across and after the changes, on two channels.
    t1.Meta(0, 0x03, "A")
        .On(0, 0, 60)
        .On(200, 1, 64)
        .Off(900, 0, 60)
        .On(800, 0, 62)
        .Off(1500, 1, 64)
        .Off(10, 0, 62)
        .Raw(5, {0xB0, 7, 100})
        .End(3000);
    t2.On(1700, 9, 36).Off(1, 9, 36).On(3000, 2, 70).Off(2500, 2, 70).End();
    const std::string xfkm = test::Chunk(
        "XFKM", test::Track().Meta(1234, 0x05, "la").Meta(4000, 0x05, "li").End().Body());
    CheckAllLayouts(test::Smf(1, 480, {t0, t1, t2}, xfkm));
}

TEST_F(SlgTimeTest, FormatZeroSongRebuiltByChannel) {
    test::Track t0;
    t0.On(0, 0, 60).Meta(100, 0x01, "before the signature");
    Beat(t0, 500, 7, 3);
    t0.Off(10, 0, 60).On(0, 3, 50).Off(5000, 3, 50).End();
    CheckAllLayouts(test::Smf(0, 96, {t0}));
}

TEST_F(SlgTimeTest, RandomSongsReadBack) {
    std::mt19937 rng(4242);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        song_.Clear();
        const int timeBases[] = {1, 96, 100, 480, 960};
        const int timeBase = timeBases[pick(0, 4)];
        std::vector<test::Track> tracks(pick(1, 4));
        const bool format0 = tracks.size() == 1 && pick(0, 1) == 0;
        for (int i = 0, n = pick(0, 6); i < n; ++i)
            Beat(tracks[0], pick(0, 3) == 0 ? 0 : pick(1, 3000), pick(1, 12), pick(0, 5));
        for (test::Track& t : tracks) {
            uint32_t pending = 0;
            for (int i = 0, n = pick(0, 12); i < n; ++i) {
                const int ch = pick(0, 15), note = pick(20, 100);
                t.On(pick(0, 2000) + pending, ch, note).Off(pick(0, 4000), ch, note);
                pending = 0;
                if (pick(0, 2) == 0) t.Meta(pick(0, 500), 0x06, "m");
            }
            t.End(pick(0, 1000));
        }
        CheckAllLayouts(test::Smf(format0 ? 0 : 1, timeBase, tracks));
    }
}

}  // namespace
