// The C++ API as a program linked against libkadenzo uses it: its outputs beside kadenzo-cli's
// for the same options, its messages with their places, failures, the events of a track, and
// songs converted on threads side by side.
#include <gtest/gtest.h>
#include <kadenzo/kadenzo.h>
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kExamples = KADENZO_EXAMPLES;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, removed with it.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("kadenzo-lib-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// kadenzo-cli's output for the arguments, and its message lines (in Japanese, as the library's).
struct CliRun {
    std::string output;
    std::string messages;
};
CliRun Cli(const std::string& args, const fs::path& out) {
    const fs::path err = out.string() + ".err";
    const std::string command = std::string(KADENZO_CLI_PATH) + " --lang ja " + args + " -o '" +
                                out.string() + "' 2>'" + err.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return {ReadFile(out), ReadFile(err)};
}

struct Case {
    const char* name;
    kadenzo::WriteOptions options;
    const char* args;  // kadenzo-cli's options for the same output
};

kadenzo::WriteOptions Slg(kadenzo::WriteOptions o) {
    o.type = kadenzo::FileType::SLG;
    return o;
}

const Case kCases[] = {
    {"slg", Slg({}), "-t slg"},
    {"slg_settings", Slg({.slg = {.noComment = true, .endTime = true}}),
     "-t slg --no-comment --end-time"},
    {"slg_c4_format0", Slg({.format = 0, .slg = {.centerC = kadenzo::CenterC::C4}}),
     "-t slg -f 0 --center-c C4"},
    {"smf", {}, "-t smf"},
    {"format0", {.format = 0}, "-t smf -f 0"},
    {"by_channel", {.byChannel = true}, "-t smf --by-channel"},
    {"xf_format1", {.format = 1, .xfText = true, .lyrics = true}, "-t smf -f 1 --xf-text --lyrics"},
    {"xf_format0_slg", Slg({.format = 0, .xfText = true, .lyrics = true}),
     "-t slg -f 0 --xf-text --lyrics"},
};

class SameAsCli : public testing::TestWithParam<std::tuple<const char*, Case>> {};

// Bytes, a file written by the song, and Convert: each the command line's output, with the
// same messages.
TEST_P(SameAsCli, OutputsAndMessages) {
    const auto& [song, c] = GetParam();
    const std::string input = kExamples + "/" + song;
    TempDir dir;
    const CliRun cli = Cli(c.args + std::string(" ") + input, dir / "cli");
    kadenzo::Song s;
    ASSERT_TRUE(s.Read(input, c.options.slg));
    std::string bytes;
    const kadenzo::Result written = s.WriteBytes(bytes, c.options);
    ASSERT_TRUE(written);
    EXPECT_EQ(bytes, cli.output);
    ASSERT_TRUE(s.Write((dir / "song").string(), c.options));
    EXPECT_EQ(ReadFile(dir / "song"), cli.output);
    const kadenzo::Result converted =
        kadenzo::Convert(input, (dir / "convert").string(), c.options);
    ASSERT_TRUE(converted);
    EXPECT_EQ(ReadFile(dir / "convert"), cli.output);
    std::string lines;
    for (const kadenzo::Message& m : converted.messages)
        lines += m.Line() + "\n";
    std::string expected = cli.messages;
    for (size_t at; (at = expected.find(": " + input + ": ")) != std::string::npos;)
        expected.erase(at + 2, input.size() + 2);
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, SameAsCli,
                         testing::Combine(testing::Values("song.mid", "xf-song.mid",
                                                          "xf-karaoke.mid"),
                                          testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param);
                             name = name.substr(0, name.find('.')) + "_" +
                                    std::get<1>(info.param).name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// SMF bytes for the tests below.
std::string Be(uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}
std::string Chunk(const std::string& id, const std::string& body) {
    return id + Be(static_cast<uint32_t>(body.size()), 4) + body;
}
std::string Smf(int format, const std::vector<std::string>& tracks) {
    std::string smf = Chunk("MThd", Be(format, 2) + Be(tracks.size(), 2) + Be(480, 2));
    for (const std::string& t : tracks)
        smf += Chunk("MTrk", t + std::string("\x00\xFF\x2F\x00", 4));
    return smf;
}

TEST(Messages, KeepTheirPlace) {
    // A controller value of 200 at byte 25 of the file, tick 0 of the first track.
    const std::string damaged = Smf(1, {std::string("\x00\xB0\x07\xC8", 4)});
    kadenzo::Song song;
    const kadenzo::Result read = song.ReadBytes(damaged, {}, "damaged.mid");
    ASSERT_TRUE(read);
    ASSERT_EQ(read.messages.size(), 1u);
    const kadenzo::Message& m = read.messages[0];
    EXPECT_EQ(m.kind, kadenzo::MessageKind::Caution);
    EXPECT_EQ(m.where, "track 1, tick 0, byte 25");
    EXPECT_EQ(m.chunk, "MTrk");
    EXPECT_EQ(m.track, 0);
    EXPECT_EQ(m.tick, 0);
    EXPECT_EQ(m.byte, 25);
    EXPECT_EQ(m.line, -1);
    EXPECT_EQ(song.ReadMessages().size(), 1u);
    EXPECT_EQ(song.GetFacts().name, "damaged.mid");
    // The messages of a later write are its own.
    std::string out;
    EXPECT_TRUE(song.WriteBytes(out, {}).messages.empty());

    // A note name that names no note, on line 7 of an SLG document.
    const std::string slg =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n001|1|000\tH3\t100\t1|000\n"
        "@END\n";
    const kadenzo::Result line = song.ReadBytes(slg);
    ASSERT_TRUE(line);
    ASSERT_FALSE(line.messages.empty());
    EXPECT_EQ(line.messages[0].where, "track 1, line 7");
    EXPECT_EQ(line.messages[0].line, 7);
    EXPECT_EQ(line.messages[0].byte, -1);
}

TEST(Failures, AreResultsWithTheirStep) {
    kadenzo::Song song;
    const kadenzo::Result notMidi = song.ReadBytes("RIFF, not a MIDI file");
    EXPECT_FALSE(notMidi);
    EXPECT_EQ(notMidi.failed, kadenzo::Step::Read);
    EXPECT_TRUE(notMidi.HasStop());
    EXPECT_FALSE(song.Loaded());
    EXPECT_TRUE(song.Tracks().empty());
    EXPECT_FALSE(song.Read("/nonexistent/song.mid"));

    std::string out = "left over";
    const kadenzo::Result nothing = song.WriteBytes(out, {});
    EXPECT_TRUE(nothing.refused);
    EXPECT_EQ(nothing.failed, kadenzo::Step::Write);
    EXPECT_TRUE(out.empty());

    // A format 2 song cannot stay format 2 as format 1: refused, with the reason.
    ASSERT_TRUE(song.ReadBytes(Smf(2, {"", ""})));
    const kadenzo::Result refused = song.WriteBytes(out, {.format = 1});
    EXPECT_TRUE(refused.refused);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text.rfind("フォーマット2の曲は", 0), 0u);
    EXPECT_TRUE(song.WriteBytes(out, {.format = 1, .byChannel = true}));

    // No file where no folder is; an output that is its own input is refused and left alone.
    TempDir dir;
    EXPECT_EQ(song.Write((dir / "missing/out.mid").string(), {}).failed, kadenzo::Step::Write);
    const std::string original = ReadFile(kExamples + "/song.mid");
    WriteFile(dir / "song.mid", original);
    const kadenzo::Result own =
        kadenzo::Convert((dir / "song.mid").string(), (dir / "./song.mid").string(), {});
    EXPECT_EQ(own.failed, kadenzo::Step::Write);
    EXPECT_TRUE(own.HasStop());
    EXPECT_EQ(ReadFile(dir / "song.mid"), original);
}

// The texts are the Japanese ones even in a program whose locale finds the English catalogue:
// they are values that programs compare, the same in every program.
TEST(Messages, JapaneseWhateverTheLocale) {
#ifndef KADENZO_BUILD_LOCALE
    GTEST_SKIP() << "built without the catalogues";
#else
    const char* language = std::getenv("LANGUAGE");
    const std::string before = language ? language : "";
    bindtextdomain("kadenzo", KADENZO_BUILD_LOCALE);
    ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8"));
    setenv("LANGUAGE", "en", 1);
    const char kNotMidi[] = "このファイルはSMF或いはSLGではありません。";
    // The program itself reads the English text.
    EXPECT_STREQ(dgettext("kadenzo", kNotMidi), "This file is neither an SMF nor an SLG document.");
    kadenzo::Song song;
    const kadenzo::Result read = song.ReadBytes("RIFF, not a MIDI file");
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].Line(), std::string("中止: ") + kNotMidi);
    std::string out;
    EXPECT_EQ(song.WriteBytes(out, {}).messages[0].text, "曲が読み込まれていません。");
    std::setlocale(LC_ALL, "C");
    if (language)
        setenv("LANGUAGE", before.c_str(), 1);
    else
        unsetenv("LANGUAGE");
#endif
}

// The events of each track, each with its delta time, are the track's chunk as written.
TEST(Events, RebuildTheirTracks) {
    kadenzo::Song song;
    ASSERT_TRUE(song.Read(kExamples + "/xf-karaoke.mid"));
    std::string smf;
    ASSERT_TRUE(song.WriteBytes(smf, {}));
    size_t at = 14;
    std::vector<int> numbers;
    for (const kadenzo::Track& t : song.Tracks())
        numbers.push_back(t.number);
    for (const kadenzo::Track& t : song.XFChunks())
        numbers.push_back(t.number);
    EXPECT_EQ(song.XFChunks().back().chunk, "XFKM");
    for (const int number : numbers) {
        const size_t length = (uint8_t(smf[at + 4]) << 24) | (uint8_t(smf[at + 5]) << 16) |
                              (uint8_t(smf[at + 6]) << 8) | uint8_t(smf[at + 7]);
        std::string rebuilt;
        int32_t now = 0;
        for (const kadenzo::Event& e : song.Events(number)) {
            uint32_t delta = static_cast<uint32_t>(e.tick - now);
            std::string vlq(1, static_cast<char>(delta & 0x7F));
            while ((delta >>= 7) != 0)
                vlq.insert(vlq.begin(), static_cast<char>((delta & 0x7F) | 0x80));
            rebuilt += vlq + e.bytes;
            now = e.tick;
            const bool channel = e.kind < kadenzo::EventKind::SysEx;
            EXPECT_EQ(e.channel, channel ? (uint8_t(e.bytes[0]) & 0x0F) : -1) << e.slg;
        }
        EXPECT_EQ(rebuilt, smf.substr(at + 8, length)) << "track " << number;
        at += 8 + length;
    }
    EXPECT_EQ(at, smf.size());
    const std::vector<kadenzo::Event> first = song.Events(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().time, "001|1|000");
    EXPECT_TRUE(song.Events(99).empty());
}

// Songs converted on threads side by side give what each gives alone.
TEST(Threads, ConvertSongsSideBySide) {
    std::vector<std::string> inputs;
    for (const char* name : {"song.mid", "xf-song.mid", "xf-karaoke.mid"})
        inputs.push_back(ReadFile(kExamples + "/" + name));
    auto convert = [](const std::string& input, const kadenzo::WriteOptions& options) {
        kadenzo::Song song;
        std::string out;
        if (!song.ReadBytes(input) || !song.WriteBytes(out, options)) return std::string("failed");
        return out;
    };
    std::vector<std::string> alone;
    for (const std::string& input : inputs)
        for (const Case& c : kCases)
            alone.push_back(convert(input, c.options));
    std::vector<std::vector<std::string>> together(4);
    std::vector<std::thread> threads;
    for (auto& results : together)
        threads.emplace_back([&] {
            for (int round = 0; round < 3; ++round) {
                results.clear();
                for (const std::string& input : inputs)
                    for (const Case& c : kCases)
                        results.push_back(convert(input, c.options));
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const auto& results : together)
        EXPECT_EQ(results, alone);
}

TEST(TypeForPath, AsTheCommandLine) {
    const std::pair<const char*, kadenzo::FileType> cases[] = {
        {"a.slg", kadenzo::FileType::SLG}, {"a.TXT", kadenzo::FileType::SLG},
        {"a.Slg", kadenzo::FileType::SLG}, {"a.mid", kadenzo::FileType::SMF},
        {"a", kadenzo::FileType::SMF},     {"dir.slg/a", kadenzo::FileType::SMF},
        {"-", kadenzo::FileType::SMF},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(kadenzo::TypeForPath(path), type) << path;
    EXPECT_STREQ(kadenzo::Version(), KADENZO_VERSION);
}

}  // namespace
