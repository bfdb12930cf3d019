// Songs written while they are read, a track at a time (their own tracks, or tracks merged or
// rebuilt by channel once the read is over): the file and the messages of the song read whole and
// then written, and nothing left behind by a read that stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "XFFixtures.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "platform/Sanitizer.h"
#include "slg/SlgWriter.h"
#include "smf/SmfWriter.h"

namespace fs = std::filesystem;

namespace {

using test::Chunk;
using test::Track;
using Entries = std::vector<Message::RecordingSink::Entry>;

// The numbers of threads a song is streamed on: every way of sharing its tracks out, and more
// threads than tracks. Under the sanitizers, which take many times as long: one and three under
// the address sanitizer (one thread and several have paths of their own), three under the thread
// sanitizer (only several have threads to watch).
#if defined(__SANITIZE_THREAD__)
const std::vector<int> kThreads{3};
#else
const std::vector<int> kThreads =
    Sanitizer::kAddress ? std::vector<int>{1, 3} : std::vector<int>{1, 2, 3, 4, 8};
#endif

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    bool read = false;
    bool streamed = false;
    bool written = false;
    std::string bytes;
    Entries messages;
    size_t readMessages = 0;  // the first messages, of the read
};

OutputRequest Request(WriteOptions::FileType type, int format = -1, bool byChannel = false) {
    OutputRequest request;
    request.fileType = type;
    request.format = format;
    request.byChannel = byChannel;
    return request;
}

const OutputRequest kSlg = Request(WriteOptions::FileType::SLG);
const OutputRequest kSmf = Request(WriteOptions::FileType::SMF);

class StreamWriteTest : public test::SongTest {
protected:
    const std::string tag_ = std::to_string(::getpid());
    const fs::path whole_ = fs::temp_directory_path() / ("kadenzo-whole-" + tag_);
    const fs::path streamed_ = fs::temp_directory_path() / ("kadenzo-streamed-" + tag_);
    void TearDown() override {
        fs::remove(whole_);
        fs::remove(streamed_);
        SongTest::TearDown();
    }

    // Read whole, then written as the front ends write.
    Outcome Whole(const std::string& bytes, const OutputRequest& request) {
        Messages().clear();
        fs::remove(whole_);
        Outcome o;
        o.read = ReadBytes(bytes);
        o.readMessages = Messages().size();
        WriteOptions options;
        std::string why;
        if (o.read && ResolveOutput(song_, request, options, why)) {
            o.written = converter_.Write(options, settings_, whole_.string());
            o.bytes = Slurp(whole_);
        }
        o.messages = Messages();
        return o;
    }

    // Streamed; with threads, the tracks after the first are read and written on that many
    // threads, whatever the song's and the tracks' sizes.
    Outcome Streamed(const std::string& bytes, const OutputRequest& request, int threads = 1) {
        converter_.TrackThreads = threads;
        converter_.ParallelFrom = 0;
        converter_.TrackAheadFrom = 0;
        Messages().clear();
        fs::remove(streamed_);
        Outcome o;
        {
            SlgStreamWriter slg(streamed_.string(), request, settings_);
            SmfStreamWriter smf(streamed_.string(), request);
            if (request.fileType == WriteOptions::FileType::SLG)
                converter_.StreamTracks = &slg;
            else
                converter_.StreamTracks = &smf;
            o.read = ReadBytes(bytes);
            converter_.StreamTracks = nullptr;
            o.streamed = converter_.Streamed();
            if (o.read && o.streamed) {
                o.written =
                    request.fileType == WriteOptions::FileType::SLG ? slg.Finish() : smf.Finish();
                o.bytes = Slurp(streamed_);
            }
        }
        if (!o.written) {
            EXPECT_FALSE(fs::exists(streamed_)) << "a stopped conversion left its output";
        }
        o.messages = Messages();
        return o;
    }

    // The same file and messages both ways; returns whether the tracks were streamed.
    bool ExpectSame(const std::string& bytes, const OutputRequest& request,
                    const std::string& name) {
        SCOPED_TRACE(name +
                     (request.fileType == WriteOptions::FileType::SLG ? " to SLG" : " to SMF") +
                     " format " + std::to_string(request.format));
        const Outcome whole = Whole(bytes, request);
        bool streamedAtAll = false;
        for (const int threads : kThreads) {
            SCOPED_TRACE(std::to_string(threads) + " thread(s)");
            const Outcome streamed = Streamed(bytes, request, threads);
            EXPECT_EQ(streamed.read, whole.read);
            if (streamed.streamed || !streamed.read) {
                EXPECT_EQ(streamed.messages, whole.messages);
                for (size_t i = 0; i < streamed.messages.size() && i < whole.messages.size(); ++i)
                    EXPECT_EQ(streamed.messages[i].where, whole.messages[i].where) << i;
                EXPECT_EQ(streamed.written, whole.written);
                // Where they part rather than a diff, which a long song's bytes make too large.
                const auto parted = std::mismatch(streamed.bytes.begin(), streamed.bytes.end(),
                                                  whole.bytes.begin(), whole.bytes.end());
                EXPECT_TRUE(streamed.bytes == whole.bytes)
                    << "sizes " << streamed.bytes.size() << " and " << whole.bytes.size()
                    << ", first different byte " << (parted.first - streamed.bytes.begin());
            } else {
                // Read alone (the song is written when a caller asks).
                EXPECT_EQ(streamed.messages, Entries(whole.messages.begin(),
                                                     whole.messages.begin() + whole.readMessages));
            }
            streamedAtAll = streamed.streamed;
        }
        return streamedAtAll;
    }
};

struct SongFile {
    std::string name;
    std::string bytes;
};

// The examples, every file of the fixtures and the songs the other tests build.
const std::vector<SongFile>& EverySong() {
    static const std::vector<SongFile> songs = [] {
        std::vector<SongFile> all;
        for (const auto& dir :
             {fs::path(KADENZO_EXAMPLES), fs::path(KADENZO_FIXTURES) / "smf-bad",
              fs::path(KADENZO_FIXTURES) / "fuzz-corpus", fs::path(KADENZO_FIXTURES) / "slg-corpus",
              fs::path(KADENZO_FIXTURES) / "golden"}) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file() && entry.path().extension() != ".cpp")
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files)
                all.push_back(
                    {dir.filename().string() + "/" + file.filename().string(), Slurp(file)});
        }
        for (const test::RoundTrip& r : test::RoundTrips())
            all.push_back({r.name, r.input});
        all.push_back({"karaoke", test::xf::Karaoke()});
        all.push_back({"karaoke format 0", test::xf::Karaoke(0)});
        all.push_back({"style in chunks", test::xf::StyleInChunks()});
        return all;
    }();
    return songs;
}

const OutputRequest kEveryRequest[] = {kSlg,
                                       kSmf,
                                       Request(WriteOptions::FileType::SMF, 1),
                                       Request(WriteOptions::FileType::SMF, 0),
                                       Request(WriteOptions::FileType::SMF, -1, true),
                                       Request(WriteOptions::FileType::SLG, 0)};

// How many of the corpus's songs were streamed, by request: streaming is what most songs get,
// not a path that is always declined. Checked once the whole corpus has run.
struct StreamedCount : ::testing::Environment {
    size_t songs = 0;
    int streamed[std::size(kEveryRequest)] = {};
    void TearDown() override {
        if (songs != EverySong().size()) return;  // a part of the corpus was run
        for (size_t i = 0; i < std::size(kEveryRequest); ++i)
            EXPECT_GT(streamed[i], kEveryRequest[i].format == 0 ? 20 : 100) << "request " << i;
    }
};
StreamedCount* const gStreamedCount =
    static_cast<StreamedCount*>(::testing::AddGlobalTestEnvironment(new StreamedCount));

// One test per song, named after its file: every way of writing it, streamed on any number of
// threads, gives the file and the messages of the song read whole.
class EverySongStreamed : public StreamWriteTest, public ::testing::WithParamInterface<SongFile> {};

TEST_P(EverySongStreamed, GivesTheFileOfTheWholeSong) {
    for (size_t i = 0; i < std::size(kEveryRequest); ++i)
        if (ExpectSame(GetParam().bytes, kEveryRequest[i], GetParam().name))
            ++gStreamedCount->streamed[i];
    ++gStreamedCount->songs;
}

std::string TestName(const ::testing::TestParamInfo<SongFile>& info) {
    std::string name;
    for (char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, EverySongStreamed, ::testing::ValuesIn(EverySong()), TestName);

// Three tracks with time signatures in the first and notes across them; an XF chunk before the
// tracks and one between them.
TEST_F(StreamWriteTest, ChunksAnywhereAndTheFirstTracksMap) {
    Track t0, t1, t2;
    t0.Meta(0, 0x58, test::kFourFour).Meta(1920, 0x58, test::Bytes({3, 2, 24, 8})).End(4000);
    t1.Meta(0, 0x03, "one").On(0, 0, 60).Off(1000, 0, 60).On(2900, 0, 62).Off(700, 0, 62).End();
    t2.On(10, 1, 64).On(0, 1, 67).Off(3000, 1, 64).End(5);
    Track lyric;
    lyric.Meta(960, 0x05, "la").End();
    const std::string song = test::Header(1, 3, 480) + Chunk("XFIH", lyric.Body()) + t0.Chunk() +
                             t1.Chunk() + Chunk("XFKM", lyric.Body()) + t2.Chunk() +
                             Chunk("JUNK", "abc");
    for (const OutputRequest& request : {kSlg, kSmf})
        EXPECT_TRUE(ExpectSame(song, request, "chunks"));
    EXPECT_TRUE(ExpectSame(test::Header(1, 0, 480) + Chunk("XFKM", lyric.Body()), kSlg, "xf only"));
}

// Tracks longer than what the writers hold before handing bytes to the file: merged or rebuilt by
// channel, their lengths are put in where they are by then; as SLG on two threads, a track's
// text goes to the file piece by piece as it is made, while the next track's waits its turn.
TEST_F(StreamWriteTest, LongTracksMadeOfOthers) {
    Track a, b;
    for (int i = 0; i < 80000; ++i) {
        a.On(10, 0, 60).Off(10, 0, 60);
        b.On(i % 2 ? 20 : 0, 1, 64).Off(0, 1, 64);
    }
    a.SysEx(0, 0xF0, std::string(300000, '\x7F') + "\xF7").End();
    b.End(7);
    const std::string song = test::Smf(1, 480, {a, b, b});
    for (const OutputRequest& request : {Request(WriteOptions::FileType::SMF, 0),
                                         Request(WriteOptions::FileType::SMF, -1, true), kSlg})
        EXPECT_TRUE(ExpectSame(song, request, "long tracks"));
    // One long track after a short first one: as SLG on two threads, the thread without a track
    // makes some of its lines, which come out in their place.
    Track first, alone;
    first.Meta(0, 0x58, test::kFourFour).Meta(1920, 0x58, test::Bytes({3, 4, 24, 8})).End();
    for (int i = 0; i < 300000; ++i)
        alone.On(i % 3 ? 5 : 0, 2, 48 + i % 24).Off(7, 2, 48 + i % 24);
    alone.End();
    EXPECT_TRUE(ExpectSame(test::Smf(1, 480, {first, alone}), kSlg, "one long track"));
}

// Songs of the shapes that hand tracks between threads most: tracks that go from notes to long
// lines (SysEx dumps, long texts) and back, so that pieces fill at different paces on each thread;
// one long track after a short first one; many tracks of mixed lengths; a stated length that
// lies. On any number of threads, each gives the bytes and the messages of the song read whole.
TEST_F(StreamWriteTest, AwkwardShapesOnAnyThreads) {
    uint32_t seed = 29;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const auto notes = [&](Track& t, int ch, int n) {
        for (int i = 0; i < n; ++i) {
            const int note = 36 + static_cast<int>(next(48));
            t.On(next(120), ch, note).Off(next(240), ch, note);
        }
    };
    const auto dumps = [&](Track& t, int n) {
        for (int i = 0; i < n; ++i) {
            std::string data;
            for (int b = 0; b < 60; ++b)
                data.push_back(static_cast<char>(next(128)));
            t.SysEx(10, 0xF0, data + "\xF7");
        }
    };
    Track conductor;
    conductor.Meta(0, 0x58, test::kFourFour).Meta(0, 0x51, test::kTempo).End();
    Track a, b, c;
    notes(a, 0, 10000);
    dumps(a, 12000);
    notes(a, 0, 10000);
    a.End();
    notes(b, 1, 2000);
    for (int i = 0; i < 200; ++i)
        b.Meta(5, 0x01, std::string(3000 + i, static_cast<char>('a' + i % 26)));
    dumps(b, 9000);
    notes(b, 1, 10000);
    b.End();
    notes(c, 2, 30000);
    c.End();
    std::vector<Track> mixed{conductor};
    for (int i = 0; i < 24; ++i) {
        Track t;
        notes(t, i % 16, static_cast<int>(next(4) == 0 ? 5000 + next(10000) : next(300)));
        if (i % 7 == 3) dumps(t, static_cast<int>(next(3000)));
        t.End();
        mixed.push_back(t);
    }
    Track lying;
    notes(lying, 3, 8000);
    lying.End();
    const std::string stated =
        "MTrk" + test::Be32(static_cast<uint32_t>(lying.Body().size() / 2)) + lying.Body();
    const struct {
        const char* name;
        std::string song;
    } rows[] = {
        {"notes, dumps and texts, notes", test::Smf(1, 480, {conductor, a, b, c})},
        {"one long track", test::Smf(1, 480, {conductor, a})},
        {"many tracks of mixed lengths", test::Smf(1, 480, mixed)},
        {"a length that lies",
         test::Header(1, 4, 480) + conductor.Chunk() + a.Chunk() + stated + c.Chunk()},
    };
    for (const auto& r : rows)
        for (const OutputRequest& request : {kSlg, kSmf, Request(WriteOptions::FileType::SMF, 0)})
            EXPECT_TRUE(ExpectSame(r.song, request, r.name));
    // The document of the first song, read back on any number of threads.
    const Outcome slg = Whole(rows[0].song, kSlg);
    ASSERT_TRUE(slg.written);
    EXPECT_TRUE(ExpectSame(slg.bytes, kSmf, "document"));
}

// Events further apart than a delta of an SMF holds (0FFFFFFF ticks) in their own tracks (not
// once merged, where the other track's events come between): each comes the largest delta after
// the one before it, with a caution naming its track and tick, streamed or not.
TEST_F(StreamWriteTest, DeltasBeyondFourBytes) {
    Track a, b;
    a.On(0, 0, 60).Off(480, 0, 60).On(0x10000000, 0, 62).Off(480, 0, 62).End();
    b.On(0x0FFFFFFF, 1, 64).Off(0x10000000, 1, 64).End();
    const std::string song = test::Smf(1, 480, {a, b});
    for (const OutputRequest& request : {kSmf, Request(WriteOptions::FileType::SMF, 0),
                                         Request(WriteOptions::FileType::SMF, -1, true)})
        EXPECT_TRUE(ExpectSame(song, request, "long deltas"));
    const Outcome own = Whole(song, kSmf);
    ASSERT_TRUE(own.written);
    const std::string largest = test::Bytes({0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_NE(own.bytes.find(largest + test::Bytes({0x90, 62})), std::string::npos);
    EXPECT_NE(own.bytes.find(largest + test::Bytes({0x81, 64})), std::string::npos);
    std::vector<std::string> places;
    for (const auto& m : own.messages)
        if (m.message.find("0FFFFFFFティック") != std::string::npos)
            places.push_back(m.explanation.substr(m.explanation.find('(')));
    EXPECT_EQ(places,
              (std::vector<std::string>{"(track 1, tick 268435936)", "(track 2, tick 536870911)"}));
}

// A track whose events end elsewhere than its stated length leads the reader to other chunks
// than the lengths promise: the header's number of tracks follows what was read, also when it
// gains or loses a digit.
TEST_F(StreamWriteTest, NumberOfTracksFollowsWhatWasRead) {
    Track plain;
    plain.On(0, 0, 60).Off(480, 0, 60).End();
    auto tracks = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += plain.Chunk();
        return s;
    };
    // Stated too long, the first chunk seems to hold the second.
    const std::string swallowing =
        "MTrk" + test::Be32(static_cast<uint32_t>(plain.Body().size() * 2 + 8)) + plain.Body();
    // Stated too short, the rest of the first track seems to hold another chunk.
    Track hiding;
    hiding.Meta(0, 0x01, "MTrk" + std::string(4, '\0')).On(0, 0, 60).Off(480, 0, 60).End();
    const std::string hidden = "MTrk" + test::Be32(4) + hiding.Body();
    const struct {
        const char* name;
        std::string song;
    } rows[] = {{"swallowed 1 of 2", test::Header(1, 2, 480) + swallowing + tracks(1)},
                {"swallowed 1 of 10", test::Header(1, 10, 480) + swallowing + tracks(9)},
                {"hidden 10 in 9", test::Header(1, 9, 480) + hidden + tracks(8)}};
    for (const auto& r : rows)
        for (const OutputRequest& request : {kSlg, Request(WriteOptions::FileType::SMF, 0)})
            EXPECT_TRUE(ExpectSame(r.song, request, r.name));
}

}  // namespace

// Sections read back through the first section's map (a change to 3/4 in measure 2), with note
// lengths across it, a note ending after its section's end, and an end of track before the last
// note-off: every way a section's events leave the order of its lines.
TEST_F(StreamWriteTest, DocumentSectionsThroughTheFirstSectionsMap) {
    const std::string doc =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n"
        "@MTrk\n001|1|000\t@BEAT\t4/4\n002|1|000\t@BEAT\t3/4\n004|1|000\t@END\n"
        "@MTrk\n001|1|000\t1:C3\t100\t8|000\n001|4|000\t1:D3\t90\t0|240\n"
        "002|3|000\t1:E3\t80\t1|000\n002|2|000\t1:F3\t70\t0|100\n002|1|000\t@END\n"
        "@MTrk\n003|2|240\t2:G3\t60\t2|000\n";
    for (const OutputRequest& request : {kSmf, Request(WriteOptions::FileType::SMF, 1)})
        EXPECT_TRUE(ExpectSame(doc, request, "sections"));
}

// More tracks than an SMF header counts: the stop comes once the read is over, as it does for
// the song read whole, and nothing is written.
TEST_F(StreamWriteTest, TooManyTracksLeaveNothing) {
    std::string song = test::Header(1, 0xFFFF, 480);
    for (int i = 0; i < 0x10000; ++i)
        song += Track().End().Chunk();
    EXPECT_TRUE(ExpectSame(song, kSmf, "65536 tracks"));
    EXPECT_FALSE(fs::exists(streamed_));
}
