// SLG written while an SMF is read, a track at a time: the document and the messages of the song
// read whole and written with its own tracks, and nothing left behind by a read that stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestSupport.h"
#include "XFFixtures.h"
#include "model/Converter.h"
#include "model/MyGlobal.h"
#include "slg/SlgWriter.h"

namespace fs = std::filesystem;

namespace {

using test::Chunk;
using test::Track;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    bool read = false;
    bool streamed = false;
    std::string text;
    std::vector<Message::RecordingSink::Entry> messages;
    size_t readMessages = 0;  // the first messages, of the read
};

class SlgStreamTest : public test::SongTest {
protected:
    fs::path path_ = fs::temp_directory_path() / ("kadenzo-stream-" + std::to_string(::getpid()));
    void TearDown() override {
        fs::remove(path_);
        SongTest::TearDown();
    }

    Outcome Whole(const std::string& bytes) {
        Messages().clear();
        Outcome o;
        o.read = ReadBytes(bytes);
        o.readMessages = Messages().size();
        if (o.read) {
            OutputRequest request;
            request.fileType = WriteOptions::FileType::SLG;
            WriteOptions options;
            std::string why;
            EXPECT_TRUE(ResolveOutput(request, options, why)) << why;
            EXPECT_TRUE(converter_.Prepare(options));
            o.text = converter_.SLGText();
        }
        o.messages = Messages();
        return o;
    }

    Outcome Streamed(const std::string& bytes) {
        Messages().clear();
        fs::remove(path_);
        Outcome o;
        {
            SlgStreamWriter writer(path_.string());
            converter_.StreamTracks = &writer;
            o.read = ReadBytes(bytes);
            converter_.StreamTracks = nullptr;
            o.streamed = converter_.Streamed();
            if (o.read && o.streamed) {
                EXPECT_TRUE(writer.Finish());
                o.text = Slurp(path_);
            }
        }
        if (!o.read) {
            EXPECT_FALSE(fs::exists(path_)) << "a stopped read left its output";
        }
        o.messages = Messages();
        return o;
    }

    // The same document and messages both ways; returns whether the tracks were streamed.
    bool ExpectSame(const std::string& bytes, const std::string& name) {
        SCOPED_TRACE(name);
        const Outcome whole = Whole(bytes);
        const Outcome streamed = Streamed(bytes);
        EXPECT_EQ(streamed.read, whole.read);
        if (streamed.streamed || !streamed.read) {
            EXPECT_EQ(streamed.messages, whole.messages);
        } else {
            // Read alone (the song is written when a caller asks).
            EXPECT_EQ(streamed.messages,
                      decltype(whole.messages)(whole.messages.begin(),
                                               whole.messages.begin() + whole.readMessages));
        }
        if (whole.read && streamed.streamed) {
            EXPECT_EQ(streamed.text, whole.text);
        }
        return streamed.streamed;
    }
};

TEST_F(SlgStreamTest, EverySongGivesTheDocumentOfTheWholeSong) {
    std::vector<std::pair<std::string, std::string>> songs;
    for (const auto& dir : {fs::path(KADENZO_EXAMPLES), fs::path(KADENZO_FIXTURES) / "smf-bad",
                            fs::path(KADENZO_FIXTURES) / "fuzz-corpus"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() != ".cpp")
                songs.emplace_back(entry.path().string(), Slurp(entry.path()));
    for (const test::RoundTrip& r : test::RoundTrips())
        songs.emplace_back(r.name, r.input);
    songs.emplace_back("karaoke", test::xf::Karaoke());
    songs.emplace_back("style in chunks", test::xf::StyleInChunks());
    int streamed = 0;
    for (const auto& [name, bytes] : songs)
        streamed += ExpectSame(bytes, name) ? 1 : 0;
    EXPECT_GT(streamed, 100);
}

// Three tracks with time signatures in the first and notes across them; an XF chunk before the
// tracks and one between them.
TEST_F(SlgStreamTest, ChunksAnywhereAndTheFirstTracksMap) {
    Track t0, t1, t2;
    t0.Meta(0, 0x58, test::kFourFour).Meta(1920, 0x58, test::Bytes({3, 2, 24, 8})).End(4000);
    t1.Meta(0, 0x03, "one").On(0, 0, 60).Off(1000, 0, 60).On(2900, 0, 62).Off(700, 0, 62).End();
    t2.On(10, 1, 64).On(0, 1, 67).Off(3000, 1, 64).End(5);
    Track lyric;
    lyric.Meta(960, 0x05, "la").End();
    const std::string song = test::Header(1, 3, 480) + Chunk("XFIH", lyric.Body()) + t0.Chunk() +
                             t1.Chunk() + Chunk("XFKM", lyric.Body()) + t2.Chunk() +
                             Chunk("JUNK", "abc");
    EXPECT_TRUE(ExpectSame(song, "chunks"));
    EXPECT_TRUE(ExpectSame(test::Header(1, 0, 480) + Chunk("XFKM", lyric.Body()), "xf only"));
}

// A track whose events end elsewhere than its stated length leads the reader to other chunks
// than the lengths promise: the header's number of tracks follows what was read, also when it
// gains or loses a digit.
TEST_F(SlgStreamTest, NumberOfTracksFollowsWhatWasRead) {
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
        EXPECT_TRUE(ExpectSame(r.song, r.name));
}

}  // namespace
