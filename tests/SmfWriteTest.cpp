// Writing Standard MIDI Files: variable-length quantities, byte-exact round trips of songs
// read from SMF, chunk framing, and a write that fails leaving nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "model/Utility.h"
#include "platform/FileIO.h"

namespace {

using Kind = Message::Kind;
using test::Be16;
using test::Be32;
using test::Bytes;
using test::Chunk;
using test::Header;
using test::kFourFour;
using test::kGMReset;
using test::kTempo;
using test::Smf;
using test::Track;

// The chunk IDs of a file, checking that every length field ends exactly where the next chunk
// (or the file) starts.
std::vector<std::string> ChunkIds(const std::string& file) {
    std::vector<std::string> ids;
    ByteReader in(file);
    while (!in.AtEnd()) {
        ids.push_back(in.Read(4));
        const uint32_t length = in.ReadUInt32();
        EXPECT_LE(in.Position() + length, file.size()) << "chunk " << ids.size();
        in.Skip(length);
    }
    return ids;
}

class SmfWrite : public test::SongTest {
protected:
    // Options that keep the song's own format (a format 2 song has no radio button).
    WriteOptions Keep() const {
        WriteOptions o;
        o.format = gMThd->Format == 2 ? -1 : gMThd->Format;
        return o;
    }
};

TEST_F(SmfWrite, VariableLengthQuantities) {
    const struct {
        uint32_t value;
        std::string bytes;
        bool tooLong;
    } cases[] = {
        {0, Bytes({0x00}), false},
        {0x7F, Bytes({0x7F}), false},
        {0x80, Bytes({0x81, 0x00}), false},
        {0x3FFF, Bytes({0xFF, 0x7F}), false},
        {0x4000, Bytes({0x81, 0x80, 0x00}), false},
        {0x1FFFFF, Bytes({0xFF, 0xFF, 0x7F}), false},
        {0x200000, Bytes({0x81, 0x80, 0x80, 0x00}), false},
        {0x0FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0x7F}), false},
        // Beyond four bytes (only an event's data can be that long: the writers keep delta times
        // within four): a caution, and the whole value in five bytes.
        {0x10000000, Bytes({0x81, 0x80, 0x80, 0x80, 0x00}), true},
        {0x12345678, Bytes({0x81, 0x91, 0xD1, 0xAC, 0x78}), true},
        {0xFFFFFFFF, Bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Messages().clear();
        ByteWriter out;
        Utility::SaveVariableLength(out, static_cast<int32_t>(c.value), song_);
        EXPECT_EQ(out.Bytes(), c.bytes);
        // The fixtures' own encoder agrees, so what they write is what a file would hold.
        EXPECT_EQ(test::Vlq(c.value), c.bytes);
        if (c.tooLong) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0].message, "イベントのデータが長すぎます。");
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        ByteReader in(c.bytes);
        EXPECT_EQ(static_cast<uint32_t>(Utility::ReadVariableLength(in)), c.value);
        EXPECT_TRUE(in.AtEnd());
    }
}

// A read quantity is not limited to four bytes; it keeps the low 32 bits.
TEST_F(SmfWrite, LongQuantitiesReadKeepTheLow32Bits) {
    const struct {
        std::string bytes;
        uint32_t value;
    } cases[] = {
        {Bytes({0x80, 0x80, 0x00}), 0},
        {Bytes({0x81, 0x80, 0x80, 0x80, 0x00}), 0x10000000},
        {Bytes({0x8F, 0xFF, 0xFF, 0xFF, 0x7F}), 0xFFFFFFFF},
        {Bytes({0xFF, 0x81, 0x80, 0x80, 0x80, 0x01}), 0x10000001},
    };
    for (const auto& c : cases) {
        ByteReader in(c.bytes);
        EXPECT_EQ(static_cast<uint32_t>(Utility::ReadVariableLength(in)), c.value);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST_F(SmfWrite, RoundTripKeepsEveryTrackByteForByte) {
    for (const test::RoundTrip& c : test::RoundTrips()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadBytes(c.input));
        for (const auto& m : Messages())
            EXPECT_NE(m.kind, Kind::Stop) << m.message;
        ASSERT_TRUE(Prepare(Keep()));
        const std::string out = converter_.SMFBytes();
        EXPECT_EQ(out, c.output);
        ChunkIds(out);
        // Writing again gives the same bytes: writing changes nothing in the song.
        ASSERT_TRUE(Prepare(Keep()));
        EXPECT_EQ(converter_.SMFBytes(), out);
        song_.Clear();
        Messages().clear();
    }
}

TEST_F(SmfWrite, XFChunksFollowEveryOutputLayout) {
    Track t0, t1;
    t0.Meta(0, 0x58, kFourFour).Meta(0, 0x21, Bytes({0})).End(1920);
    t1.On(0, 0, 60).Off(480, 0, 60).On(0, 3, 60).Off(480, 3, 60).End();
    const std::string info = Chunk("XFIH", Track().Meta(0, 0x01, "info").End(4000).Body());
    const std::string karaoke = Chunk("XFKM", Track().Meta(0, 0x05, "la").End(5000).Body());
    ASSERT_TRUE(ReadBytes(Smf(1, 480, {t0, t1}, karaoke + info)));
    const struct {
        int format;
        bool reConstruct;
        std::vector<std::string> ids;
    } cases[] = {
        {1, false, {"MThd", "MTrk", "MTrk", "XFIH", "XFKM"}},
        {1, true, {"MThd", "MTrk", "MTrk", "MTrk", "XFIH", "XFKM"}},
        {0, false, {"MThd", "MTrk", "XFIH", "XFKM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + (c.reConstruct ? " rebuilt" : ""));
        WriteOptions o;
        o.format = c.format;
        o.reConstruct = c.reConstruct;
        ASSERT_TRUE(Prepare(o));
        const std::string out = converter_.SMFBytes();
        EXPECT_EQ(ChunkIds(out), c.ids);
        EXPECT_EQ(out.substr(10, 2), Be16(static_cast<uint32_t>(c.ids.size() - 3)));
        // The XF chunks are written as they were read.
        EXPECT_EQ(out.substr(out.size() - info.size() - karaoke.size()), info + karaoke);
    }
}

// Events are written from what they hold: the 32-bit parameters as their low byte, the length
// of meta and system-exclusive data as the number of bytes of Data.
TEST_F(SmfWrite, EventsWriteTheirOwnBytes) {
    Track t;
    t.Raw(0, {0xB0, 7, 100})
        .Raw(0, {0xA1, 60, 30})
        .Raw(0, {0xC2, 5})
        .Raw(0, {0xD3, 40})
        .Raw(0, {0xE4, 0x00, 0x40})
        .Meta(0, 0x01, "abc")
        .SysEx(0, 0xF0, kGMReset)
        .End();
    const std::string input = Smf(0, 480, {t});
    ASSERT_TRUE(ReadBytes(input));
    const auto& events = gMTrk[0]->Events;
    ASSERT_EQ(events.size(), 8u);
    // Pitch bend 2000 (hexadecimal): LSB first.
    auto* bend = dynamic_cast<EventPitch*>(events[4]);
    ASSERT_TRUE(bend);
    EXPECT_EQ(bend->LSB, 0x00);
    EXPECT_EQ(bend->MSB, 0x40);

    // Whatever an event holds, a data byte of a channel message is written below 128 (the
    // nearest such value) and the status keeps its kind: no other program misreads the track.
    auto& cont = dynamic_cast<EventCont&>(*events[0]);
    EXPECT_EQ(cont.Data, 100);
    cont.Data = 300;
    cont.ControlNo = -5;
    auto& poly = dynamic_cast<EventPoly&>(*events[1]);
    poly.Note += 512;
    poly.Pressure = 128;
    dynamic_cast<EventProg&>(*events[2]).ProgNo += 256;
    dynamic_cast<EventMono&>(*events[3]).Pressure = INT32_MIN;
    bend->LSB = 0x80;
    bend->MSB = 0xFF;
    bend->Channel = -1;
    dynamic_cast<EventMeta&>(*events[5]).Length = 99;
    dynamic_cast<EventSysEx&>(*events[6]).Length = 1;

    ASSERT_TRUE(Prepare(Keep()));
    std::string expected = input;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        expected.replace(expected.find(from), from.size(), to);
    };
    replace(Bytes({0xB0, 7, 100}), Bytes({0xB0, 0, 127}));
    replace(Bytes({0xA1, 60, 30}), Bytes({0xA1, 127, 127}));
    replace(Bytes({0xC2, 5}), Bytes({0xC2, 127}));
    replace(Bytes({0xD3, 40}), Bytes({0xD3, 0}));
    replace(Bytes({0xE4, 0x00, 0x40}), Bytes({0xEF, 127, 127}));
    EXPECT_EQ(converter_.SMFBytes(), expected);
    EXPECT_TRUE(Messages().empty());
}

// Where the output goes: a folder of its own per test, removed afterwards.
class SmfWriteFile : public SmfWrite {
protected:
    void SetUp() override {
        SmfWrite::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("kadenzo-write-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Track t;
        t.Meta(0, 0x03, "Song").On(0, 0, 60).Off(480, 0, 60).End();
        ASSERT_TRUE(ReadBytes(Smf(0, 480, {t})));
        ASSERT_TRUE(Prepare(Keep()));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        SmfWrite::TearDown();
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string Contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stop names no other program: the system's reason says what went wrong.
    void ExpectCannotWrite(int error) {
        EXPECT_EQ(Messages(), (std::vector<Message::RecordingSink::Entry>{
                                  {Kind::Stop, "ファイルに書き込むことができません。",
                                   std::string("(") + std::strerror(error) + ")"}}));
    }

    std::filesystem::path dir_;
};

TEST_F(SmfWriteFile, WritesTheBytesUnderTheChosenName) {
    const auto target = dir_ / "out.mid";
    std::ofstream(target) << "old";
    ASSERT_TRUE(converter_.WriteSMF(target.string()));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Contents(target), converter_.SMFBytes());
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.mid"});
}

// The check both front ends make before writing: the input itself, by any name, is refused
// with a stop that names both files; any other name is not.
TEST_F(SmfWriteFile, AnOutputThatIsTheInputByAnyNameIsRefused) {
    const std::string input = (dir_ / "SONG.MID").string();
    std::ofstream(input) << "MThd";
    std::filesystem::create_symlink(input, dir_ / "link.mid");
    std::filesystem::create_hard_link(input, dir_ / "hard.mid");
    for (const char* name : {"SONG.MID", "link.mid", "hard.mid", "./SONG.MID"}) {
        SCOPED_TRACE(name);
        Messages().clear();
        const std::string output = (dir_ / name).string();
        EXPECT_TRUE(FileIO::RefuseOwnInput(input, output, messages_));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0].kind, Kind::Stop);
        EXPECT_NE(Messages()[0].explanation.find(input), std::string::npos);
        EXPECT_NE(Messages()[0].explanation.find(output), std::string::npos);
    }
    Messages().clear();
    for (const std::string& other : {(dir_ / "SONG_format0.MID").string(), std::string("-")})
        EXPECT_FALSE(FileIO::RefuseOwnInput(input, other, messages_));
    EXPECT_FALSE(FileIO::RefuseOwnInput("-", input, messages_));
    EXPECT_TRUE(Messages().empty());
}

// Another program holding the file is named as a cause only when the system says so.
TEST(WriteFailure, HintOnlyForABusyFile) {
    for (int error : {EBUSY, ETXTBSY, EAGAIN})
        EXPECT_EQ(FileIO::WriteFailureHint(error),
                  "他のプログラムで開いていることが考えられます。");
    for (int error : {0, ENOENT, ENOSPC, EACCES, EROFS, EISDIR, EFBIG})
        EXPECT_EQ(FileIO::WriteFailureHint(error), "");
}

TEST_F(SmfWriteFile, MissingFolder) {
    EXPECT_FALSE(converter_.WriteSMF((dir_ / "missing" / "out.mid").string()));
    ExpectCannotWrite(ENOENT);
    EXPECT_TRUE(Listing().empty());
}

// The header counts tracks in 16 bits: a song of more tracks is not written with a wrong count.
TEST_F(SmfWriteFile, MoreTracksThanTheHeaderCanCount) {
    std::string smf = Header(1, 0, 480);
    for (int i = 0; i < 0x10000; ++i)
        smf += Track().End().Chunk();
    ASSERT_TRUE(ReadBytes(smf));
    Messages().clear();
    WriteOptions keep;
    EXPECT_FALSE(converter_.Write(keep, settings_, (dir_ / "out.mid").string()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message, "トラックが多すぎます。処理を中止します。");
    EXPECT_TRUE(Listing().empty());
}

TEST_F(SmfWriteFile, FolderAsTarget) {
    std::filesystem::create_directory(dir_ / "out.mid");
    EXPECT_FALSE(converter_.WriteSMF((dir_ / "out.mid").string()));
    ExpectCannotWrite(EISDIR);
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.mid"});
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "out.mid"));
}

// A folder that takes no temporary file: a new file cannot be made there, and an existing file
// that may be written is written in place. (kadenzo-cli's tests cover this for root too.)
TEST_F(SmfWriteFile, ReadOnlyFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    const auto target = dir_ / "out.mid";
    std::ofstream(target) << "old";
    std::filesystem::permissions(
        dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool created = converter_.WriteSMF((dir_ / "new.mid").string());
    const bool inPlace = converter_.WriteSMF(target.string());
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_FALSE(created);
    ExpectCannotWrite(EACCES);
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(Contents(target), converter_.SMFBytes());
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.mid"});
}

// A new file gets 0666 less the umask, an existing one keeps its mode, and the umask itself is
// never changed on the way (another thread may be creating files meanwhile).
TEST_F(SmfWriteFile, ModeOfNewAndExistingFiles) {
    const mode_t saved = ::umask(022);
    const auto existing = dir_ / "kept.mid";
    std::ofstream(existing) << "old";
    ::chmod(existing.c_str(), 0640);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        const auto target = dir_ / ("new-" + std::to_string(mask) + ".mid");
        ASSERT_TRUE(converter_.WriteSMF(target.string()));
        ASSERT_TRUE(converter_.WriteSMF(existing.string()));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
        ASSERT_EQ(::stat(existing.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(::umask(mask), mask);
    }
    ::umask(saved);
}

// A pipe (like a device) is written in place; renaming a file over it would replace it.
TEST_F(SmfWriteFile, PipeIsWrittenInPlace) {
    const auto fifo = dir_ / "pipe.mid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(converter_.WriteSMF(fifo.string()));
    std::string received(4096, '\0');
    const ssize_t n = ::read(reader, received.data(), received.size());
    ::close(reader);
    received.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(received, converter_.SMFBytes());
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(Listing(), std::vector<std::string>{"pipe.mid"});
}

// Through a symbolic link the file it points at gets the output, and the link stays.
TEST_F(SmfWriteFile, SymbolicLinkStays) {
    std::ofstream(dir_ / "real.mid") << "old";
    std::filesystem::create_symlink(dir_ / "real.mid", dir_ / "link.mid");
    ASSERT_TRUE(converter_.WriteSMF((dir_ / "link.mid").string()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.mid"));
    EXPECT_EQ(Contents(dir_ / "real.mid"), converter_.SMFBytes());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.mid", "real.mid"}));
}

// A disk that fills up half-way, made with a file size limit (which binds root too).
TEST_F(SmfWriteFile, DiskFull) {
    const auto target = dir_ / "out.mid";
    std::ofstream(target) << "old";
    ASSERT_GT(converter_.SMFBytes().size(), 16u);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = converter_.WriteSMF(target.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(ok);
    // The limit stands in for a full disk; the reason given is the one the system gave.
    ExpectCannotWrite(EFBIG);
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"out.mid"});
}

}  // namespace
