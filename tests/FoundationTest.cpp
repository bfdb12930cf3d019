// Song state, file recognition, the choice of event class and the text helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <typeinfo>

#include "TestSupport.h"
#include "memory/Arena.h"
#include "model/MusicalTime.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "threads/TrackWorkers.h"
#include "xf/MakerYamaha.h"

using Kind = Message::Kind;

namespace {

class FoundationTest : public test::SongTest {
protected:
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                                 ("kadenzo-foundation-" + std::to_string(::getpid()));
    void SetUp() override {
        SongTest::SetUp();
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        SongTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Loads a small valid song so that a later failure must empty it.
    void LoadSong() {
        test::Track t0;
        t0.Meta(0, 0x58, test::Bytes({4, 2, 24, 8})).On(0, 0, 60).Off(10, 0, 60).End();
        ASSERT_TRUE(converter_.Read(WriteFile("ok.mid", test::Smf(0, 480, {t0}))));
        ASSERT_TRUE(gMThd);
        Messages().clear();
    }
};

TEST_F(FoundationTest, ClearEmptiesTheSongAndKeepsTheRest) {
    LoadSong();
    song_.IsXFIH = song_.IsXFKM = true;
    gEndOfTrack = 99;
    gEndOfTrackString = "005|1|000";
    song_.gReadLine = 7;
    song_.gBeatNumber = 3;
    song_.gProgress = 1234;
    song_.gProgressCanceled = true;
    const std::string file = song_.gF;

    song_.Clear();
    ExpectSongEmpty();
    EXPECT_FALSE(gBeat);
    EXPECT_FALSE(song_.gB);
    EXPECT_EQ(gEndOfTrack, 0);
    EXPECT_EQ(song_.gReadLine, 0);
    EXPECT_FALSE(song_.IsXFIH);
    EXPECT_FALSE(song_.IsXFKM);
    // Left as they are.
    EXPECT_EQ(song_.gF, file);
    EXPECT_EQ(gEndOfTrackString, "005|1|000");
    EXPECT_EQ(song_.gBeatNumber, 3);
    EXPECT_EQ(song_.gProgress, 1234);
    EXPECT_TRUE(song_.gProgressCanceled);
}

// The working copies of a write share the song's tracks, whose events live in the song's arena:
// a read that fails empties both, so that nothing is left to point into freed memory.
TEST_F(FoundationTest, AFailedReadAfterAWriteLeavesNothingToWrite) {
    for (const bool merge : {false, true}) {
        SCOPED_TRACE(merge ? "merged into format 0" : "tracks as they are");
        LoadSong();
        WriteOptions options;
        options.format = merge ? 0 : 1;
        ASSERT_TRUE(Prepare(options));
        ASSERT_FALSE(converter_.SMFBytes().empty());
        EXPECT_FALSE(converter_.Read(WriteFile("bad.mid", "MThd")));
        ExpectSongEmpty();
        EXPECT_EQ(converter_.SMFBytes(), "");
        EXPECT_EQ(SLGText(), "");
    }
}

TEST_F(FoundationTest, FilesThatAreNeitherSmfNorSlgAreRefused) {
    const std::string notMidi = "このファイルはSMF或いはSLGではありません。";
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {{"empty", ""},
                {"three bytes", "MTh"},
                {"text", "hello, this is text\n"},
                {"almost SLG", "%MIDIFIL"},
                {"lower case", "mthd\0\0\0\x06"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LoadSong();
        EXPECT_FALSE(converter_.Read(WriteFile("x.bin", r.bytes)));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], (Message::RecordingSink::Entry{Kind::Stop, notMidi, ""}));
        ExpectSongEmpty();
    }
}

TEST_F(FoundationTest, FilesThatCannotBeOpenedGiveAStopMessage) {
    const struct {
        const char* name;
        std::string path;
        const char* why;
    } rows[] = {{"missing", (dir_ / "missing.mid").string(), "ファイルが見つかりません。"},
                {"folder", dir_.string(), "フォルダはファイルとして読み込めません。"},
                // Refused before it is opened: opening a pipe waits for a writer.
                {"named pipe", (dir_ / "pipe.mid").string(),
                 "通常のファイルではありません（名前付きパイプ、デバイス、ソケット）。"
                 "標準入力から読むには「-」を指定してください。"},
                {"device", "/dev/zero",
                 "通常のファイルではありません（名前付きパイプ、デバイス、ソケット）。"
                 "標準入力から読むには「-」を指定してください。"}};
    ASSERT_EQ(::mkfifo((dir_ / "pipe.mid").c_str(), 0666), 0);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        LoadSong();
        EXPECT_FALSE(converter_.Read(r.path));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], (Message::RecordingSink::Entry{
                                     Kind::Stop, "ファイルを開くことができません。", r.why}));
        ExpectSongEmpty();
    }
    if (::geteuid() != 0) {  // root reads every file whatever its permissions
        std::string path = WriteFile("locked.mid", "MThd");
        ::chmod(path.c_str(), 0);
        EXPECT_FALSE(converter_.Read(path));
        EXPECT_EQ(Messages().back().explanation, "ファイルを読む権限がありません。");
        ExpectSongEmpty();
    }
}

TEST_F(FoundationTest, RecognisesByTheFirstBytes) {
    // "MThd" is an SMF whatever follows: here nothing, which the SMF reader stops at.
    EXPECT_FALSE(converter_.Read(WriteFile("a.txt", "MThd")));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages()[0].message,
              "トラックの終止に達せずにファイルの最後まで読み込みました。処理を中止します。");
    Messages().clear();
    // "%MIDIFILE" goes to the SLG reader.
    EXPECT_FALSE(converter_.Read(WriteFile("b.mid", "%MIDIFILE\n")));
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages()[0].message, "このファイルはSMF或いはSLGではありません。");
}

TEST_F(FoundationTest, CancelEmptiesTheSongWithoutAMessage) {
    test::Track t0;
    t0.On(0, 0, 60).Off(10, 0, 60).On(0, 0, 62).Off(10, 0, 62).End();
    const std::string path = WriteFile("cancel.mid", test::Smf(0, 480, {t0}));
    int yields = 0;
    song_.SetYield([&] {
        if (++yields == 2) song_.gProgressCanceled = true;
    });
    EXPECT_FALSE(converter_.Read(path));
    song_.SetYield(nullptr);
    EXPECT_TRUE(Messages().empty());
    ExpectSongEmpty();
    EXPECT_TRUE(song_.gProgressCanceled);  // also what closes the progress dialog
    // The next read starts afresh.
    EXPECT_TRUE(converter_.Read(path));
    EXPECT_EQ(gEvents.size(), 5u);
}

// The readers make every event through these two choices of class; the writers then rely on
// each class's status bytes and keyword.
TEST_F(FoundationTest, EveryStatusAndMetaTypeMakesItsClass) {
    const struct {
        int type;
        const std::type_info& cls;
        const char* keyword;
    } metas[] = {
        {0x00, typeid(EventMetaSeqNo), ""},
        {0x01, typeid(EventMetaText), "@TXT"},
        {0x02, typeid(EventMetaCopyright), "@COPYRIGHT"},
        {0x03, typeid(EventMetaSeqName), "@SEQ_NAME"},
        {0x04, typeid(EventMetaInstrument), "@INSTRUMENT"},
        {0x05, typeid(EventMetaLyric), "@LYRIC"},
        {0x06, typeid(EventMetaMarker), "@MARKER"},
        {0x07, typeid(EventMetaCue), "@CUE"},
        {0x08, typeid(EventMetaUnknown), "@META 8"},
        {0x20, typeid(EventMetaChPrefix), ""},
        {0x21, typeid(EventMetaMidiPort), ""},
        {0x2F, typeid(EventMetaEnd), ""},
        {0x51, typeid(EventMetaTempo), ""},
        {0x54, typeid(EventMetaSMPTE), ""},
        {0x58, typeid(EventMetaBeat), ""},
        {0x59, typeid(EventMetaKey), ""},
        {0x60, typeid(EventMetaUnknown), "@META 96"},
        {0x7F, typeid(EventMetaSeqSpec), "@SEQ_SPEC"},
        {0xFF, typeid(EventMetaUnknown), "@META 255"},
    };
    for (const auto& m : metas) {
        SCOPED_TRACE(m.type);
        EventPtr event = MakeMetaEvent(song_.gArena, static_cast<uint8_t>(m.type));
        EXPECT_EQ(typeid(*event), m.cls);
        EXPECT_EQ(event->Type1, 0xFF);
        EXPECT_EQ(event->Type2, m.type);
        EXPECT_EQ(event->TimeString(song_), "001|1|000");  // derived from its tick
        EXPECT_EQ(event->KeyWord(), m.keyword);
    }
    // Every type keeps its number, named or not, so that it is written back as it was read.
    for (int type = 0; type < 0x100; ++type)
        EXPECT_EQ(MakeMetaEvent(song_.gArena, static_cast<uint8_t>(type))->Type2, type) << type;

    const std::type_info* channel[] = {
        &typeid(EventNoteOff), &typeid(EventNoteOn), &typeid(EventPoly), &typeid(EventCont),
        &typeid(EventProg),    &typeid(EventMono),   &typeid(EventPitch)};
    for (int status = 0x80; status < 0xF0; ++status) {
        SCOPED_TRACE(status);
        EventPtr event = MakeChannelEvent(song_.gArena, static_cast<uint8_t>(status));
        EXPECT_EQ(typeid(*event), *channel[(status >> 4) - 8]);
        EXPECT_EQ(event->Type1, status & 0xF0);
    }

    // A name of two characters in a two-byte encoding is four bytes long.
    EventMetaSeqName name("\x82\xA0\x82\xA2");
    EXPECT_EQ(name.Length, 4);
    // The default beat-map entry: 4/4 from tick 0, measure 1.
    EventMetaBeat entry(true, 480);
    EXPECT_EQ(entry.Measure, 1);
    EXPECT_EQ(entry.MeasureReso, 1920);
    EXPECT_EQ(entry.BeatReso, 480);
    EXPECT_EQ(entry.NextTime, 0);
    EXPECT_EQ(entry.NextMeasure, 0);
}

TEST_F(FoundationTest, BrowserRowIsTheLineUnlessAClassSaysOtherwise) {
    auto tempo = test::Make<EventMetaTempo>();
    tempo->SetData(test::Bytes({0x07, 0xA1, 0x20}));
    EXPECT_EQ(tempo->MakeBrowserString(song_, settings_), tempo->MakeSLGString(song_, settings_));
    auto off = test::Make<EventNoteOff>();
    EXPECT_EQ(off->MakeBrowserString(song_, settings_), "");
}

// Objects that own memory are destroyed once each, when the arena lets them go: those made
// after a mark on a rewind (the latest first), the rest on a reset; the others are dropped.
TEST(ArenaTest, OwnersAreDestroyedOnceWhenLetGo) {
    std::string destroyed;
    struct Owned {
        std::string* log;
        char name;
        std::string text = std::string(40, 'x');  // memory of its own
        ~Owned() { *log += name; }
    };
    Arena arena;
    arena.ExpectMany();
    arena.New<Owned>(true, &destroyed, 'a');
    arena.New<int>(false, 7);
    Owned* b = arena.New<Owned>(true, &destroyed, 'b');
    const Arena::Mark mark = arena.Top();
    arena.New<Owned>(true, &destroyed, 'c');
    arena.New<Owned>(true, &destroyed, 'd');
    arena.RewindTo(mark);
    EXPECT_EQ(destroyed, "dc");
    EXPECT_EQ(b->name, 'b');  // made before the mark: kept
    arena.New<Owned>(true, &destroyed, 'e');
    arena.RewindTo(mark);
    arena.RewindTo(mark);  // nothing more to let go
    EXPECT_EQ(destroyed, "dce");
    arena.New<Owned>(true, &destroyed, 'f');
    arena.Reset();
    EXPECT_EQ(destroyed, "dcefba");
    arena.Reset();
    EXPECT_EQ(destroyed, "dcefba");
}

TEST(TextHelpers, FormatString) {
    EXPECT_EQ(Utility::FormatString("1", " ", 2), " 1");
    EXPECT_EQ(Utility::FormatString("127", " ", 2), "127");
    EXPECT_EQ(Utility::FormatString("5", "0x", 3), "005");
    EXPECT_EQ(Utility::FormatString("", " ", 0), "");
}

TEST(TextHelpers, ReadNumber) {
    const struct {
        const char* text;
        double value;
    } rows[] = {{"12", 12}, {"  12abc", 12}, {"abc", 0}, {"", 0},     {"-3", -3},
                {" +7", 7}, {"1.5x", 1.5},   {"-", 0},   {".5", 0.5}, {"2e3", 2000},
                {"2e", 2},  {"12 34", 12},   {"\t5", 0}, {"0x10", 0}, {"007", 7}};
    for (const auto& r : rows)
        EXPECT_EQ(Utility::ReadNumber(r.text), r.value) << r.text;
    EXPECT_EQ(Utility::ReadInt("64.9"), 64);
    EXPECT_EQ(Utility::ReadInt("-64.9"), -64);
    EXPECT_EQ(Utility::ReadInt("99999999999"), 2147483647);
    EXPECT_EQ(Utility::ReadInt("-99999999999"), -2147483647 - 1);
}

TEST(TextHelpers, Hex) {
    EXPECT_EQ(Hex::Hex0(0), "00");
    EXPECT_EQ(Hex::Hex0(7), "07");
    EXPECT_EQ(Hex::Hex0(126), "7E");
    EXPECT_EQ(Hex::Hex0(255), "FF");
    EXPECT_EQ(Hex::Hex0(0x123), "0123");
    EXPECT_EQ(Hex::HexToStr("0901"), test::Bytes({0x09, 0x01}));
    EXPECT_EQ(Hex::HexToStr("7c"), test::Bytes({0x7C}));
    EXPECT_EQ(Hex::HexToStr("7C0"), test::Bytes({0x7C}));
    EXPECT_EQ(Hex::HexToStr(""), "");
}

TEST(TextHelpers, ChangeExtension) {
    EXPECT_EQ(Files::ChangeExtension("song.mid", "SLG"), "song.SLG");
    EXPECT_EQ(Files::ChangeExtension("a.b.mid", "SLG"), "a.b.SLG");
    EXPECT_EQ(Files::ChangeExtension("my.song.MID", "SLG"), "my.song.SLG");
    EXPECT_EQ(Files::ChangeExtension("song", "SLG"), "SLG");
    EXPECT_EQ(Files::ChangeExtension("song.SLG", "MID"), "song.MID");
}

// A song says its messages on its own sink, each with the place of the read under way.
TEST(Messages, SongSaysOnItsSinkInOrder) {
    Message::RecordingSink sink;
    Song song(sink);
    song.Stop("a", "b");
    song.Caution("c");
    song.Note("d", "e");
    song.Plain("f");
    ASSERT_EQ(sink.entries.size(), 4u);
    EXPECT_EQ(sink.entries[0], (Message::RecordingSink::Entry{Kind::Stop, "a", "b"}));
    EXPECT_EQ(sink.entries[1], (Message::RecordingSink::Entry{Kind::Caution, "c", ""}));
    EXPECT_EQ(sink.entries[2], (Message::RecordingSink::Entry{Kind::Note, "d", "e"}));
    EXPECT_EQ(sink.entries[3], (Message::RecordingSink::Entry{Kind::Plain, "f", ""}));
    EXPECT_STREQ(Message::KindText(Kind::Stop), "中止");
    EXPECT_STREQ(Message::KindText(Kind::Caution), "警告");
    EXPECT_STREQ(Message::KindText(Kind::Note), "注意");
}

// A channel prefix value from a document may be any number: kept within 16 bits it stays
// beyond the sixteen channels (or none, when below), which is all the steps tell apart.
TEST(Event, ChannelValuesBeyond16BitsStayOnTheirSide) {
    const std::pair<int32_t, int32_t> cases[] = {{-1, -1},   {0, 0},         {15, 15},
                                                 {255, 255}, {70000, 32767}, {-70000, -32768}};
    for (const auto& [given, kept] : cases)
        EXPECT_EQ(EventType::ChannelValue(given), kept) << given;
}

// The name tables are built in at compile time: there is nothing to fill at startup.
TEST(Startup, NameTablesAreThereFromTheStart) {
    EXPECT_EQ(EventCont::ControlFunction.size(), 128u);
    EXPECT_EQ(EventProg::InstrumentName.size(), 128u);
    int makers = 0;
    for (int id = 0; id < 256; ++id)
        makers += EventType::MakerName(id) ? 1 : 0;
    EXPECT_EQ(makers, 81);
    EXPECT_EQ(*EventType::MakerName(0x7D), "Non-Commercial");
    EXPECT_EQ(*EventType::UniversalName(false, std::string("\x04\x01", 2)), "Punch In Points");
    EXPECT_EQ(EventType::UniversalName(true, std::string("\x55\x55", 2)), nullptr);
    EXPECT_EQ(Maker_YAMAHA::XFName.size(), 10u);
    EXPECT_EQ(EventType::gSeparator, "\t");
}

// A large output, handed to the disk on the way, lands whole at its name; one dropped on the way
// leaves nothing behind.
TEST(Output, LargeFileLandsWholeOrNotAtAll) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kadenzo-sync-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string piece(1 << 20, '\0');
    const auto write = [&](OutputFile& file, int pieces) {
        for (int i = 0; i < pieces; ++i) {
            std::fill(piece.begin(), piece.end(), static_cast<char>('a' + i % 26));
            file.Write(piece);
        }
    };
    {
        OutputFile file;
        ASSERT_TRUE(file.Open((dir / "whole.slg").string()));
        write(file, 100);
        EXPECT_TRUE(file.Commit());
    }
    std::ifstream in(dir / "whole.slg", std::ios::binary);
    std::string back(std::filesystem::file_size(dir / "whole.slg"), '\0');
    in.read(back.data(), static_cast<std::streamsize>(back.size()));
    ASSERT_EQ(back.size(), size_t(100) << 20);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(back[(size_t(i) << 20) + 12345], static_cast<char>('a' + i % 26)) << i;
    {
        OutputFile file;
        ASSERT_TRUE(file.Open((dir / "dropped.slg").string()));
        write(file, 70);
        file.Abandon();
        write(file, 1);  // nothing more goes anywhere
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"whole.slg"});
    std::filesystem::remove_all(dir);
}

// Files of a group wait as temporary files until Settle names those up to an order, in their
// order, a folder synced once; one that cannot take its name (its folder gone) is told with its
// error while the others take theirs; a group let go removes what never took its name.
TEST(Output, GroupNamesItsFilesTogetherInOrder) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("kadenzo-group-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const auto slurp = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto names = [&dir] {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                found.push_back(entry.path().lexically_relative(dir).string().substr(0, 11));
        std::sort(found.begin(), found.end());
        return found;
    };
    {
        OutputGroup group;
        // Handed over out of order, as the threads of a batch finish them.
        for (const auto& [order, name] : std::vector<std::pair<size_t, const char*>>{
                 {2, "a/2.slg"}, {0, "a/0.slg"}, {3, "b/3.slg"}, {1, "b/1.slg"}}) {
            OutputFile file;
            ASSERT_TRUE(file.Open((dir / name).string(), {&group, order}));
            file.Write(name);
            ASSERT_TRUE(file.Commit());
        }
        EXPECT_TRUE(group.Waits(3));
        EXPECT_EQ(names(), (std::vector<std::string>{"a/.kadenzo-", "a/.kadenzo-", "b/.kadenzo-",
                                                     "b/.kadenzo-"}));
        std::vector<std::pair<size_t, int>> told;
        const auto tell = [&told](size_t order, int error) { told.push_back({order, error}); };
        group.Settle(1, tell);
        EXPECT_EQ(told, (std::vector<std::pair<size_t, int>>{{0, 0}, {1, 0}}));
        EXPECT_EQ(slurp(dir / "b/1.slg"), "b/1.slg");
        EXPECT_FALSE(group.Waits(1));
        EXPECT_TRUE(group.Waits(2));
        // The folder of the file of order 3 is gone by the time its group settles.
        fs::rename(dir / "b", dir / "c");
        told.clear();
        group.Settle(3, tell);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], (std::pair<size_t, int>{2, 0}));
        EXPECT_EQ(told[1].first, 3u);
        EXPECT_EQ(told[1].second, ENOENT);
        EXPECT_EQ(slurp(dir / "a/2.slg"), "a/2.slg");
        OutputFile unnamed;
        ASSERT_TRUE(unnamed.Open((dir / "a/4.slg").string(), {&group, 4}));
        ASSERT_TRUE(unnamed.Commit());
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a/0.slg", "a/2.slg", "c/.kadenzo-", "c/1.slg"}));
    fs::remove_all(dir);
}

// Jobs come back in the order they were given, whatever order their threads finish them in,
// each with the pieces it handed on ahead before the rest; an allocation that fails in a job ends
// that job as out of memory, and the next job is done as usual.
TEST(Threads, JobsComeBackInOrder) {
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " thread(s)");
        TrackWorkers* workers = nullptr;
        const auto work = [&](TrackWorkers::Job& job, ChunkMTrk&, Song&, TrackScratch& scratch) {
            const std::string n = std::to_string(job.trackNumber);
            if (job.trackNumber == 2) throw std::bad_alloc();
            // The first job is the last to finish when there are threads for the others.
            if (job.trackNumber == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(threads > 1 ? 50 : 0));
            Pieces ahead;
            scratch.pieces->Append(ahead, "ahead" + n + " ");
            workers->HandOn(job, std::move(ahead[0]));
            scratch.pieces->Append(job.made.bytes, "rest" + n + " ");
            return true;
        };
        Message::RecordingSink sink;
        Song song(sink);
        song.gMThd = std::make_shared<ChunkMThd>();
        PiecePool pool;
        TrackWorkers pool_(song, threads, pool, work);
        workers = &pool_;
        ASSERT_EQ(pool_.Started(), static_cast<size_t>(threads));
        for (int32_t number = 1; number <= 4; ++number) {
            auto job = std::make_unique<TrackWorkers::Job>();
            job->trackNumber = number;
            pool_.Submit(std::move(job));
        }
        std::string came;
        for (int i = 0; i < 4; ++i) {
            const std::unique_ptr<TrackWorkers::Job> done = pool_.TakeOldest(
                [&came](const Piece& piece) { came += std::string(piece.View()); });
            if (done->outOfMemory) came += "(out of memory) ";
            EXPECT_EQ(done->ok, !done->outOfMemory);
            for (const Piece& piece : done->made.bytes)
                came += std::string(piece.View());
        }
        EXPECT_EQ(came, "ahead1 rest1 (out of memory) ahead3 rest3 ahead4 rest4 ");
    }
}

}  // namespace
