// Ticks <-> "measure|beat|tick" through the beat map, durations, and sort keys.
#include <random>

#include "TestSupport.h"
#include "model/MusicalTime.h"

namespace {

class MusicalTimeTest : public test::SongTest {
protected:
    // Starts reading track 0 with the given time base.
    void StartSong(int32_t timeBase) {
        gTimeBase = timeBase;
        MusicalTime::StartTrack(song_, 0);
    }
    // A time signature of track 0 at tick, entered into the map as the reader does.
    void AddBeat(int32_t tick, uint8_t nn, uint8_t dd) {
        auto beat = test::Make<EventMetaBeat>();
        beat->SetProperty(0, -1, tick, 0);
        beat->SetData(test::Bytes({nn, dd, 24, 8}));
        beat->SetBeat(song_);
    }
    // The text of an event read after every signature added so far.
    std::string TextOf(int32_t track, int32_t tick) const {
        EventType e;
        e.SetProperty(track, 0, tick, 1000);
        return e.TimeString(song_);
    }
    int32_t TickOf(int32_t track, const std::string& text) {
        EventType e;
        e.SetProperty(track, 0, text, 0, song_);
        return e.Time;
    }
};

TEST_F(MusicalTimeTest, FourFourAtTickZero) {
    StartSong(480);
    AddBeat(0, 4, 2);
    MusicalTime::StartTrack(song_, 1);
    const struct {
        int32_t tick;
        const char* text;
    } rows[] = {{0, "001|1|000"},
                {1919, "001|4|479"},
                {1920, "002|1|000"},
                {1000 * 1920, "1001|1|000"},
                {11 * 1920 + 480 + 5, "012|2|005"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tick);
        EXPECT_EQ(TextOf(1, r.tick), r.text);
        EXPECT_EQ(TickOf(1, r.text), r.tick);
    }
}

TEST_F(MusicalTimeTest, SixEightResolutions) {
    StartSong(480);
    AddBeat(0, 6, 3);
    EXPECT_EQ(gBeatMap[0]->MeasureReso, 1440);
    EXPECT_EQ(gBeatMap[0]->BeatReso, 240);
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TextOf(1, 260), "001|2|020");
}

TEST_F(MusicalTimeTest, ChangeOnBarLines) {
    StartSong(480);
    AddBeat(0, 4, 2);
    AddBeat(3840, 3, 2);
    EXPECT_EQ(gBeatMap[1]->Measure, 3);
    EXPECT_EQ(gBeatMap[0]->NextTime, 3840);
    EXPECT_EQ(gBeatMap[0]->NextMeasure, 3);
    // Track 0 goes on with the entry it has just read.
    EXPECT_EQ(gBeat, gBeatMap[1]);
    EXPECT_EQ(TextOf(0, 5280), "004|1|000");
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TextOf(1, 3840), "003|1|000");
    EXPECT_EQ(TextOf(1, 5280), "004|1|000");
    EXPECT_EQ(TickOf(1, "004|1|000"), 5280);

    // 4/4 to 6/8 at measure 3: a beat of measure 3 is an eighth note.
    song_.Clear();
    StartSong(480);
    AddBeat(0, 4, 2);
    AddBeat(3840, 6, 3);
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TickOf(1, "003|2|000"), 3840 + 240);
}

TEST_F(MusicalTimeTest, TrackAcrossSeveralChanges) {
    StartSong(480);
    AddBeat(0, 4, 2);
    AddBeat(1920, 3, 2);  // measure 2
    AddBeat(3360, 6, 3);  // measure 3
    AddBeat(4800, 2, 2);  // measure 4
    MusicalTime::StartTrack(song_, 1);
    const struct {
        int32_t tick;
        const char* text;
    } rows[] = {{100, "001|1|100"}, {2400, "002|2|000"}, {3600, "003|2|000"}, {5800, "005|1|040"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tick);
        EXPECT_EQ(TextOf(1, r.tick), r.text);
        EXPECT_EQ(TickOf(1, r.text), r.tick);
    }
}

TEST_F(MusicalTimeTest, TimeBaseZeroNumbersEverythingInTicks) {
    StartSong(0);
    EXPECT_EQ(TextOf(0, 0), "001|1|000");
    EXPECT_EQ(TextOf(0, 12345), "001|1|12345");
    AddBeat(0, 4, 2);
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TextOf(1, 777), "001|1|777");
    EXPECT_EQ(TickOf(1, "001|1|777"), 777);
    EXPECT_EQ(MusicalTime::DurationText(960, 0), "  0|960");
    EXPECT_EQ(MusicalTime::DurationTicks("  0|960", 0), 960);
}

TEST_F(MusicalTimeTest, FirstSignatureAfterTickZero) {
    StartSong(480);
    // Track 0 before its first signature: the default 4/4 entry.
    EXPECT_EQ(TextOf(0, 1920), "002|1|000");
    AddBeat(3840, 3, 2);
    EXPECT_EQ(gBeatMap[0]->Measure, 1);
    // Other tracks before it count back from that entry, and read back to their ticks.
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TextOf(1, 3839), "001|1|-001");
    for (int32_t tick : {0, 1, 1000, 3839, 3840, 5280})
        EXPECT_EQ(TickOf(1, TextOf(1, tick)), tick) << tick;
}

TEST_F(MusicalTimeTest, ChangeInsideAMeasureReadsBack) {
    StartSong(480);
    AddBeat(0, 4, 2);
    AddBeat(2400, 3, 2);  // a quarter into measure 2
    AddBeat(2400, 2, 2);  // two at one tick: the later one counts
    AddBeat(2880, 5, 3);  // again within the same measure
    MusicalTime::StartTrack(song_, 1);
    for (int32_t tick : {1919, 1920, 2399, 2400, 2401, 2879, 2880, 3000, 9999})
        EXPECT_EQ(TickOf(1, TextOf(1, tick)), tick) << tick;
    // An event exactly at a change takes the new signature; an event before it in the same
    // measure counts from the bar of the entry its measure reads back with.
    EXPECT_EQ(TextOf(1, 2880), "002|1|000");
    EXPECT_EQ(TextOf(1, 2000), "002|1|-880");
}

TEST_F(MusicalTimeTest, MissingPartsOfATimeTextReadAsZero) {
    StartSong(480);
    AddBeat(0, 4, 2);
    MusicalTime::StartTrack(song_, 1);
    EXPECT_EQ(TickOf(1, "002"), 1920 - 480);
    EXPECT_EQ(TickOf(1, "002|3"), 1920 + 960);
    EXPECT_EQ(TickOf(1, " 2 | 2 | 5 "), 1920 + 480 + 5);
    EXPECT_EQ(TickOf(1, ""), -480 - 1920);
}

TEST_F(MusicalTimeTest, TextForms) {
    EXPECT_EQ(MusicalTime::TimeText(1, 1, 0), "001|1|000");
    EXPECT_EQ(MusicalTime::TimeText(12, 12, 479), "012|12|479");
    EXPECT_EQ(MusicalTime::TimeText(1000, 1, 5), "1000|1|005");
    EXPECT_EQ(MusicalTime::TimeText(-1, 0, -7), "-001|0|-007");
    EXPECT_EQ(MusicalTime::DurationText(480, 480), "  1|000");
    EXPECT_EQ(MusicalTime::DurationText(1234 * 480 + 5, 480), "1234|005");
    EXPECT_EQ(MusicalTime::DurationTicks("  1|000", 480), 480);
    EXPECT_EQ(MusicalTime::DurationTicks("1234|005", 480), 1234 * 480 + 5);
}

TEST_F(MusicalTimeTest, NonWholeBeatLengthTruncates) {
    StartSong(100);
    AddBeat(0, 3, 5);  // 100 * 4 / 32 = 12.5 ticks a beat
    EXPECT_EQ(gBeatMap[0]->BeatReso, 12);
    EXPECT_EQ(gBeatMap[0]->MeasureReso, 37);
}

TEST(SortKey, OrdersByTimeTrackSerialAndChannel) {
    EXPECT_EQ(SortKey::Make(480, 1, 5, 0).Str(), "     1E0       1       5 1");
    EXPECT_EQ(SortKey::Make(0, 0, 0, -1).Str(), "       0       0       0 0");
    EXPECT_EQ(SortKey::Make(-1, -1, 0, 15).Str(), "FFFFFFFFFFFFFFFF       010");
    // Track 10 after track 9 at one time, the XF chunks after every ordinary track, the karaoke
    // chunk before the information chunk.
    SortKey t9 = SortKey::Make(100, 9, 0, 0), t10 = SortKey::Make(100, 10, 0, 0);
    SortKey xfkm = SortKey::Make(100, -2, 0, 0), xfih = SortKey::Make(100, -1, 0, 0);
    EXPECT_LT(t9, t10);
    EXPECT_LT(t10, xfkm);
    EXPECT_LT(xfkm, xfih);
    EXPECT_LT(SortKey::Make(99, 20, 0, 0), t9);
}

// Generated maps of every kind: every tick of a track other than the first converts to a time
// text and back to the same tick, and every duration to its text and back.
TEST_F(MusicalTimeTest, PropertyEveryTickAndDurationReadsBack) {
    std::mt19937 rng(20261213);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        song_.Clear();
        const int timeBases[] = {0, 1, 96, 100, 120, 480, 960, 1000};
        StartSong(timeBases[pick(0, 7)]);
        int32_t tick = pick(0, 3) == 0 ? pick(1, 5000) : 0;  // sometimes the first after tick 0
        const int entries = pick(0, 8);
        for (int i = 0; i < entries; ++i) {
            AddBeat(tick, static_cast<uint8_t>(pick(0, 13)), static_cast<uint8_t>(pick(0, 6)));
            switch (pick(0, 4)) {
                case 0:
                    break;  // two at one tick
                case 1:
                    tick += pick(1, 3);
                    break;  // a few ticks on
                case 2:
                    tick += gBeatMap.back()->MeasureReso * pick(1, 3);
                    break;  // bar lines
                default:
                    tick += pick(1, 8000);
                    break;  // anywhere
            }
        }
        MusicalTime::StartTrack(song_, 1);
        for (int i = 0; i < 200; ++i) {
            const int32_t t = pick(0, tick + 20000);
            auto on = test::Make<EventNoteOn>();
            on->SetProperty(1, 0, t, 0);
            const int32_t beatLength = on->DurationBeatReso(song_);
            const int32_t duration = pick(0, 10000);
            const std::string text = MusicalTime::DurationText(duration, beatLength);

            auto back = test::Make<EventNoteOn>();
            back->SetProperty(1, 0, on->TimeString(song_), 0, song_);
            ASSERT_EQ(back->Time, t) << "round " << round << " text " << on->TimeString(song_);
            ASSERT_EQ(MusicalTime::DurationTicks(text, back->DurationBeatReso(song_)), duration)
                << "round " << round << " tick " << t;
        }
    }
}

}  // namespace
