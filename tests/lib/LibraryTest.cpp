// The C++ API as a program linked against libkadenzo uses it: its outputs beside kadenzo-cli's
// for the same options, its messages with their places, failures, the events of a track, and
// songs converted on threads side by side.
#include <gtest/gtest.h>
#include <kadenzo/kadenzo.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/Texts.h"  // the table of codes, compiled into the tests as well

namespace {

namespace fs = std::filesystem;

// The tests compare the library's texts with kadenzo-cli --lang ja's unless they choose.
class JapaneseTexts : public testing::Environment {
public:
    void SetUp() override { kadenzo::SetLanguage(kadenzo::Language::Japanese); }
};
const testing::Environment* const kJapanese = testing::AddGlobalTestEnvironment(new JapaneseTexts);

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
    const fs::path& Path() const { return path_; }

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

// A variable of the environment set for a while, then as it was.
class Variable {
public:
    Variable(const char* name, const char* value) : name_(name) {
        const char* before = std::getenv(name);
        had_ = before != nullptr;
        if (had_) before_ = before;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Variable() {
        if (had_)
            setenv(name_, before_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string before_;
};

// The texts follow the language the program chooses, English from the library's own catalogue
// whatever locales the system has; the codes stay the same in both.
TEST(Messages, FollowTheLanguageChosen) {
    const char kNotMidi[] = "このファイルはSMF或いはSLGではありません。";
    kadenzo::Song song;
    EXPECT_EQ(kadenzo::ChosenLanguage(), kadenzo::Language::Japanese);
    kadenzo::Result read = song.ReadBytes("RIFF, not a MIDI file");
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].Line(), std::string("中止: ") + kNotMidi);
    EXPECT_EQ(read.messages[0].code, "not_midi");
    EXPECT_EQ(read.messages[0].language, kadenzo::Language::Japanese);
#ifndef KADENZO_NO_CATALOGUES
    kadenzo::SetLanguage(kadenzo::Language::English);
    EXPECT_EQ(kadenzo::TextLanguage(), kadenzo::Language::English);
    read = song.ReadBytes("RIFF, not a MIDI file");
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].Line(), "Stop: This file is neither an SMF nor an SLG document.");
    EXPECT_EQ(read.messages[0].KindText(), "Stop");
    EXPECT_EQ(read.messages[0].code, "not_midi");
    std::string out;
    const kadenzo::Result none = song.WriteBytes(out, {});
    ASSERT_EQ(none.messages.size(), 1u);
    EXPECT_EQ(none.messages[0].code, "no_song");
    EXPECT_EQ(none.messages[0].text, "No song is loaded.");
    // Automatic: the locale's, read as kadenzo-cli reads it, at each call.
    kadenzo::SetLanguage(kadenzo::Language::Automatic);
    {
        Variable all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
        Variable language("LANGUAGE", nullptr), user("KADENZO_USER_LANGUAGE", nullptr);
        Variable lang("LANG", "en_US.UTF-8");
        EXPECT_EQ(kadenzo::TextLanguage(), kadenzo::Language::English);
        EXPECT_EQ(song.ReadBytes("RIFF").messages[0].language, kadenzo::Language::English);
        Variable japanese("LANG", "ja_JP.UTF-8");
        EXPECT_EQ(song.ReadBytes("RIFF").messages[0].text, kNotMidi);
        Variable plain("LANG", "C.UTF-8");
        EXPECT_EQ(kadenzo::TextLanguage(), kadenzo::Language::Japanese);
        Variable list("LANGUAGE", "de:en");
        Variable german("LANG", "de_DE.UTF-8");
        EXPECT_EQ(kadenzo::TextLanguage(), kadenzo::Language::English);
    }
    kadenzo::SetLanguage(kadenzo::Language::Japanese);
#endif
}

// Choosing a language, reading and writing change nothing of the process: no environment
// variable, no locale, no signal handler (a file of several megabytes is read, not mapped).
TEST(HostProcess, KeepsItsEnvironmentLocaleAndSignals) {
    TempDir dir;
    std::string events;
    for (int i = 0; i < 400000; ++i)
        events += std::string("\x00\x90\x3C\x64\x01\x80\x3C\x00", 8);
    const std::string large = Smf(1, {events});
    ASSERT_GT(large.size(), 2u << 20);
    WriteFile(dir / "large.mid", large);
    struct sigaction before[3]{};
    const int signals[] = {SIGBUS, SIGSEGV, SIGINT};
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], nullptr, &before[i]);
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const kadenzo::Language language :
         {kadenzo::Language::English, kadenzo::Language::Automatic, kadenzo::Language::Japanese}) {
        kadenzo::SetLanguage(language);
        kadenzo::Song song;
        ASSERT_TRUE(song.Read((dir / "large.mid").string()));
        EXPECT_EQ(song.Notes().size(), 400000u);
        const kadenzo::Result written = song.Write((dir / "out.slg").string(), Slg({}));
        ASSERT_TRUE(written) << (written.messages.empty() ? "" : written.messages.back().Line());
        EXPECT_FALSE(song.Read((dir / "none.mid").string()));
    }
    for (int i = 0; i < 3; ++i) {
        struct sigaction after {};
        sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << "signal " << signals[i];
        EXPECT_EQ(after.sa_flags & SA_SIGINFO, before[i].sa_flags & SA_SIGINFO);
    }
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
    std::vector<std::string> now;
    for (char** e = environ; *e; ++e)
        now.emplace_back(*e);
    EXPECT_EQ(now, environment);
}

// kadenzo-cli's lines in a language for an input, without the file's name.
std::string CliLines(const std::string& language, const fs::path& input, const fs::path& out,
                     const std::string& options = "-t slg") {
    const fs::path err = out.string() + ".err";
    const std::string command = std::string(KADENZO_CLI_PATH) + " --lang " + language + " " +
                                options + " '" + input.string() + "' -o '" + out.string() +
                                "' 2>'" + err.string() + "'";
    (void)std::system(command.c_str());
    std::string lines = ReadFile(err);
    const std::string name = ": " + input.string() + ": ";
    for (size_t at; (at = lines.find(name)) != std::string::npos;)
        lines.erase(at + 2, input.string().size() + 2);
    return lines;
}

// Damaged songs and documents say the same in English as kadenzo-cli --lang en, and the same
// codes in both languages.
TEST(Messages, EnglishAsTheCommandLine) {
#ifdef KADENZO_NO_CATALOGUES
    GTEST_SKIP() << "built without the catalogues";
#else
    TempDir dir;
    const std::string slg =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@WHAT\t1\n@END\n@MTrk\n"
        "001|1|000\tH3\t100\t1|000\n001|1|000\t 1:C3\t200\t1|000\n001|1|000\t 1:C3\t100\n"
        "001|1|000\t 1:PROG\t300\n001|1|000\t@BEAT\t4/5\n001|1|000\t@TEMPO\t0\n"
        "001|1|000\t 1:CC\t7\n001|1|000\t@KEY\tH Major\n001|1|000\t@NONSENSE\n"
        "-01|1|000\t@END\n";
    const std::string smf =
        Chunk("MThd", Be(1, 2) + Be(3, 2) + Be(480, 2)) +
        Chunk("MTrk", std::string("\x00\xB0\x07\xC8\x00\x90\x3C\x64\x00\xFF\x2F\x00", 12)) +
        Chunk("RIFF", "xx") + Chunk("MTrk", std::string("\x00\xFF\x2F\x00\x00", 5)) + "MT";
    const std::pair<const char*, std::string> inputs[] = {{"doc.slg", slg}, {"song.mid", smf}};
    for (const auto& [name, bytes] : inputs) {
        const fs::path input = dir / name;
        WriteFile(input, bytes);
        std::string lines[2];
        std::vector<std::string> codes[2];
        int n = 0;
        for (const kadenzo::Language language :
             {kadenzo::Language::English, kadenzo::Language::Japanese}) {
            kadenzo::SetLanguage(language);
            const kadenzo::Result result =
                kadenzo::Convert(input.string(), (dir / "lib.slg").string(), Slg({}));
            for (const kadenzo::Message& m : result.messages) {
                lines[n] += m.Line() + "\n";
                codes[n].push_back(m.code);
                EXPECT_NE(m.code, "other") << m.Line();
            }
            ++n;
        }
        kadenzo::SetLanguage(kadenzo::Language::Japanese);
        EXPECT_EQ(lines[0], CliLines("en", input, dir / "cli.slg")) << name;
        EXPECT_EQ(lines[1], CliLines("ja", input, dir / "cli.slg")) << name;
        EXPECT_EQ(codes[0], codes[1]);
        EXPECT_GE(codes[0].size(), 4u) << lines[0];
    }
    // A missing file, a folder and the output that is its input.
    kadenzo::SetLanguage(kadenzo::Language::English);
    const kadenzo::Result missing =
        kadenzo::Convert((dir / "none.mid").string(), (dir / "x.slg").string(), Slg({}));
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_EQ(missing.messages[0].code, "file_not_found");
    EXPECT_EQ(missing.messages[0].Line() + "\n", CliLines("en", dir / "none.mid", dir / "x.slg"));
    kadenzo::Song song;
    EXPECT_EQ(song.Read(dir.Path().string()).messages.at(0).code, "is_a_directory");
    const kadenzo::Result own =
        kadenzo::Convert((dir / "song.mid").string(), (dir / "./song.mid").string(), {});
    ASSERT_EQ(own.messages.size(), 1u);
    EXPECT_EQ(own.messages[0].code, "same_as_input");
    EXPECT_EQ(own.messages[0].Line() + "\n",
              CliLines("en", dir / "song.mid", dir / "./song.mid", "-t smf"));
    kadenzo::SetLanguage(kadenzo::Language::Japanese);
#endif
}

// The table of codes holds every text of the core as po/kadenzo.pot lists it, and no other;
// every code is a short English identifier.
TEST(MessageCodes, CoverEveryTextOfTheCore) {
    std::set<std::string> core;
    std::istringstream pot(ReadFile(KADENZO_SOURCE "/po/kadenzo.pot"));
    const auto inCore = [](const std::string& location) {
        for (const char* folder :
             {"model", "smf", "slg", "xf", "transform", "vocabulary", "platform", "lib"})
            if (location.find(std::string("src/") + folder + "/") != std::string::npos) return true;
        return false;
    };
    std::string line, location;
    while (std::getline(pot, line)) {
        if (line.rfind("#: ", 0) == 0) location = line;
        if (line.rfind("msgid \"", 0) == 0 && line != "msgid \"\"" && inCore(location))
            core.insert(line.substr(7, line.size() - 8));
    }
    ASSERT_GT(core.size(), 100u);
    std::set<std::string> table;
    for (const kadenzo::detail::TextEntry& entry : kadenzo::detail::CoreTexts()) {
        table.insert(entry.japanese);
        if (entry.explanation) {
            EXPECT_TRUE(core.count(entry.explanation)) << entry.explanation;
        }
        if (entry.code) {
            const std::string code = entry.code;
            EXPECT_TRUE(!code.empty() && code[0] >= 'a' && code[0] <= 'z' &&
                        code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") ==
                            std::string::npos)
                << code;
        }
    }
    for (const std::string& text : core)
        EXPECT_TRUE(table.count(text)) << "no code for the core's text " << text;
    for (const std::string& text : table)
        EXPECT_TRUE(core.count(text)) << "the core no longer says " << text;
    // The public list: each code once, with both texts.
    std::set<std::string> codes;
    for (const kadenzo::MessageCodeInfo& info : kadenzo::MessageCodes()) {
        EXPECT_TRUE(codes.insert(info.code).second) << info.code;
#ifndef KADENZO_NO_CATALOGUES
        if (info.code != "detail") {
            EXPECT_NE(info.english, info.japanese) << info.code;
        }
#endif
    }
    EXPECT_TRUE(codes.count("file_not_found") && codes.count("not_midi") && codes.count("detail"));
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

// A song moved from answers as an empty song, and reads again.
TEST(Song, MovedFromIsEmpty) {
    kadenzo::Song song;
    ASSERT_TRUE(song.Read(kExamples + "/song.mid"));
    kadenzo::Song taken(std::move(song));
    EXPECT_TRUE(taken.Loaded());
    // NOLINTBEGIN(bugprone-use-after-move): what a moved-from song does is the test.
    EXPECT_FALSE(song.Loaded());
    EXPECT_TRUE(song.ReadMessages().empty());
    EXPECT_EQ(song.GetFacts().tracks, 0u);
    EXPECT_TRUE(song.Tracks().empty());
    EXPECT_TRUE(song.XFChunks().empty());
    EXPECT_TRUE(song.Events(0).empty());
    EXPECT_TRUE(song.Notes().empty());
    EXPECT_TRUE(song.TempoChanges().empty());
    EXPECT_EQ(song.EndSeconds(), 0.0);
    EXPECT_TRUE(song.Path().empty());
    std::string out;
    const kadenzo::Result refused = song.WriteBytes(out, {});
    EXPECT_TRUE(refused.refused);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].code, "no_song");
    kadenzo::Song other;
    other = std::move(taken);
    EXPECT_FALSE(taken.Loaded());
    EXPECT_TRUE(taken.Read(kExamples + "/xf-song.mid"));
    EXPECT_TRUE(song.Read(kExamples + "/song.mid"));
    // NOLINTEND(bugprone-use-after-move)
    EXPECT_TRUE(song.WriteBytes(out, {}));
}

// Song::Write refuses the file the song was read from, by any of its names, unless asked.
TEST(Song, WriteRefusesItsOwnInput) {
    TempDir dir;
    const std::string original = ReadFile(kExamples + "/song.mid");
    WriteFile(dir / "song.mid", original);
    fs::create_hard_link(dir / "song.mid", dir / "hard.mid");
    fs::create_symlink(dir / "song.mid", dir / "soft.mid");
    kadenzo::Song song;
    ASSERT_TRUE(song.Read((dir / "soft.mid").string()));
    EXPECT_EQ(song.Path(), (dir / "soft.mid").string());
    for (const char* name : {"song.mid", "hard.mid", "soft.mid", "./song.mid"}) {
        const kadenzo::Result r = song.Write((dir / name).string(), Slg({}));
        EXPECT_FALSE(r) << name;
        EXPECT_EQ(r.failed, kadenzo::Step::Write);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].code, "same_as_input");
    }
    EXPECT_EQ(ReadFile(dir / "song.mid"), original);
    EXPECT_TRUE(song.Write((dir / "other.mid").string(), {}));
    kadenzo::WriteOptions over;
    over.format = 0;
    over.overwriteInput = true;
    ASSERT_TRUE(song.Write((dir / "hard.mid").string(), over));
    // Written to the side and renamed: the name written is the new song, its other name keeps
    // the old one.
    EXPECT_NE(ReadFile(dir / "hard.mid"), original);
    // A song read from bytes has no file to refuse.
    ASSERT_TRUE(song.ReadBytes(original));
    EXPECT_TRUE(song.Path().empty());
    EXPECT_TRUE(song.Write((dir / "song.mid").string(), {}));
}

// Notes are paired as the SLG writer pairs them: a note-off ends the oldest open note of its
// channel and pitch; the SLG document written gives back the same notes; a note without a
// note-off is held to its track's end.
TEST(Notes, PairedAsTheSlgWriterPairsThem) {
    const std::string track =
        std::string("\x00\xC1\x05", 3) +          // program 5 on channel 2
        std::string("\x00\x91\x3C\x64", 4) +      // 0: on 60
        std::string("\x60\x91\x3C\x50", 4) +      // 96: on 60 again
        std::string("\x60\x81\x3C\x00", 4) +      // 192: off 60: ends the note of tick 0
        std::string("\x60\x91\x3C\x00", 4) +      // 288: on 60 velocity 0: ends the second
        std::string("\x00\x91\x40\x7F", 4) +      // 288: on 64, never ended
        std::string("\x83\x60\x91\x43\x10", 5) +  // 768: on 67
        std::string("\x10\x81\x43\x00", 4);       // 784: off 67
    kadenzo::Song song;
    ASSERT_TRUE(song.ReadBytes(Smf(0, {track})));
    const std::vector<kadenzo::Note> notes = song.Notes();
    ASSERT_EQ(notes.size(), 4u);
    const int64_t expected[][4] = {
        {60, 0, 192, 0}, {60, 96, 288, 0}, {64, 288, 784, 1}, {67, 768, 784, 0}};
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].pitch, expected[i][0]) << i;
        EXPECT_EQ(notes[i].startTick, expected[i][1]) << i;
        EXPECT_EQ(notes[i].endTick, expected[i][2]) << i;
        EXPECT_EQ(notes[i].held, expected[i][3] != 0) << i;
        EXPECT_EQ(notes[i].channel, 1);
        EXPECT_EQ(notes[i].program, 5);
        EXPECT_DOUBLE_EQ(notes[i].start, notes[i].startTick / 960.0);  // 120 bpm, 480 a beat
    }
    // The SLG document gives the same lengths: read back, the same notes.
    std::string slg;
    ASSERT_TRUE(song.WriteBytes(slg, Slg({})));
    EXPECT_NE(slg.find(" 2:C3\t100\t  0|192"), std::string::npos) << slg;
    EXPECT_NE(slg.find(" 2:E3\t127\t-"), std::string::npos) << slg;
    for (const char* name : {"song.mid", "xf-song.mid", "xf-karaoke.mid"}) {
        kadenzo::Song smf, text;
        ASSERT_TRUE(smf.Read(kExamples + "/" + name));
        std::string document;
        ASSERT_TRUE(smf.WriteBytes(document, Slg({})));
        ASSERT_TRUE(text.ReadBytes(document));
        const std::vector<kadenzo::Note> a = smf.Notes(), b = text.Notes();
        ASSERT_EQ(a.size(), b.size()) << name;
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].startTick, b[i].startTick) << name << " " << i;
            EXPECT_EQ(a[i].endTick, b[i].endTick) << name << " " << i;
            EXPECT_EQ(a[i].pitch, b[i].pitch);
            EXPECT_EQ(a[i].held, b[i].held);
            EXPECT_DOUBLE_EQ(a[i].end, b[i].end);
        }
    }
}

// Seconds through the tempo map: set-tempo events of any track, in song order.
TEST(Time, SecondsThroughTheTempoMap) {
    const std::string conductor =
        std::string("\x83\x60\xFF\x51\x03\x03\xD0\x90", 8);  // 480: 250000
    const std::string notes = std::string("\x00\x90\x3C\x64\x87\x40\x80\x3C\x00", 9);  // 0-960
    kadenzo::Song song;
    ASSERT_TRUE(song.ReadBytes(Smf(1, {conductor, notes})));
    EXPECT_DOUBLE_EQ(song.Seconds(480), 0.5);
    EXPECT_DOUBLE_EQ(song.Seconds(960), 0.75);
    const std::vector<kadenzo::TempoChange> changes = song.TempoChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].tick, 480);
    EXPECT_EQ(changes[0].tempo, 250000);
    EXPECT_DOUBLE_EQ(changes[0].bpm, 240.0);
    EXPECT_DOUBLE_EQ(changes[0].seconds, 0.5);
    EXPECT_EQ(changes[0].track, 0);
    EXPECT_EQ(song.EndTick(), 960);
    EXPECT_DOUBLE_EQ(song.EndSeconds(), 0.75);
    ASSERT_EQ(song.Notes().size(), 1u);
    EXPECT_DOUBLE_EQ(song.Notes()[0].end, 0.75);
    // An SMPTE division: 25 frames of 40 ticks a second, whatever the tempo.
    std::string smpte = Smf(1, {conductor, notes});
    smpte[12] = static_cast<char>(0xE7);
    smpte[13] = 40;
    ASSERT_TRUE(song.ReadBytes(smpte));
    EXPECT_DOUBLE_EQ(song.Seconds(1000), 1.0);
}

}  // namespace
