// End-to-end runs of kadenzo-cli: outputs, golden SLG documents, messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliSupport.h"

#include "XFFixtures.h"

namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::CliTest;
using test::Slurp;

TEST_F(CliTest, ExampleConvertsToTheGoldenDocuments) {
    const struct {
        const char* input;
        const char* options;
        const char* golden;
    } rows[] = {{"song.mid", "", "song.slg"},
                {"xf-song.mid", "", "xf-song.slg"},
                {"song.mid", "-f 0 --end-time", "song-format0.slg"},
                {"song.mid", "--by-channel --no-comment --center-c C4", "song-by-channel.slg"},
                {"xf-karaoke.mid", "", "xf-karaoke.slg"},
                {"xf-karaoke.mid", "--xf-text --lyrics", "xf-karaoke-xf.slg"},
                {"xf-karaoke.mid", "-f 0 --lyrics --xf-text", "xf-karaoke-format0-xf.slg"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.golden);
        CliRun run = Cli(std::string(r.options) + " -t slg " + Example(r.input) + " -o -");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, Slurp(fixtures_ / "golden" / r.golden));
    }
}

// The golden documents go back to SMF and, written as SLG again, give themselves (a merged
// track, which has no name of its own, is then named by its first name event); --info and
// --list read documents as they read SMFs.
TEST_F(CliTest, GoldenDocumentsComeBackThroughSmf) {
    const struct {
        const char* golden;
        const char* options;
        const char* trackLine;  // the first track line written back
    } rows[] = {{"song.slg", "", nullptr},
                {"xf-song.slg", "", nullptr},
                {"song-format0.slg", "--end-time", "@MTrk \t1\t;Kadenzo Example\n"},
                {"song-by-channel.slg", "--no-comment --center-c C4", nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.golden);
        const std::string golden = (fixtures_ / "golden" / r.golden).string();
        CliRun run = Cli(std::string(r.options) + " " + golden + " -o " + Temp("back.mid"));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        run = Cli(std::string(r.options) + " -t slg " + Temp("back.mid") + " -o -");
        std::string expected = Slurp(golden);
        if (r.trackLine) expected.replace(expected.find("@MTrk \t1\n"), 9, r.trackLine);
        EXPECT_EQ(run.out, expected);
    }
    CliRun info = Cli("--info " + (fixtures_ / "golden" / "xf-song.slg").string());
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("ファイルフォーマット: SLG"), std::string::npos) << info.out;
    CliRun list = Cli("--list xfkm " + (fixtures_ / "golden" / "xf-song.slg").string());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.rfind("@XFKM\n", 0), 0u) << list.out;
}

TEST_F(CliTest, TypeFollowsTheOutputName) {
    const struct {
        const char* name;
        bool slg;
    } rows[] = {{"a.mid", false}, {"b.MIDI", false}, {"c.slg", true},
                {"d.TXT", true},  {"e.out", false},  {"noext", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        CliRun run = Cli(Example("song.mid") + " -o " + Temp(r.name));
        ASSERT_EQ(run.status, 0) << run.err;
        std::string bytes = Slurp(dir_ / r.name);
        EXPECT_EQ(bytes.substr(0, r.slg ? 9 : 4), r.slg ? "%MIDIFILE" : "MThd");
    }
    // Written as SMF without options the song keeps every event; writing it again changes
    // nothing (the first pass only spells out the running status).
    ASSERT_EQ(Cli(Temp("a.mid") + " -o " + Temp("again.mid")).status, 0);
    EXPECT_EQ(Slurp(dir_ / "again.mid"), Slurp(dir_ / "a.mid"));
    EXPECT_EQ(Cli("--list " + Temp("a.mid")).out, Cli("--list " + Example("song.mid")).out);
}

TEST_F(CliTest, StandardInputAndOutput) {
    CliRun run = Cli("-t slg - -o -", Example("song.mid"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Slurp(fixtures_ / "golden" / "song.slg"));
    run = Cli("-f 0 - -o -", Example("song.mid"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, 4), "MThd");
    EXPECT_EQ(Cli("- -d " + dir_.string(), Example("song.mid")).status, 2);
}

TEST_F(CliTest, FormatChoices) {
    ASSERT_EQ(Cli("-f 0 " + Example("song.mid") + " -o " + Temp("f0.mid")).status, 0);
    CliRun info = Cli("--info " + Temp("f0.mid"));
    EXPECT_NE(info.out.find("SMFフォーマット: 0\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("トラック数: 1\n"), std::string::npos);
    // A format 0 song written as format 1 is rebuilt by channel.
    ASSERT_EQ(Cli("-f 1 " + Temp("f0.mid") + " -o " + Temp("f1.mid")).status, 0);
    info = Cli("--info " + Temp("f1.mid"));
    EXPECT_NE(info.out.find("SMFフォーマット: 1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("トラック数: 4\n"), std::string::npos) << info.out;
    // Without --format the song's own format is kept.
    ASSERT_EQ(Cli(Temp("f0.mid") + " -o " + Temp("keep.mid")).status, 0);
    EXPECT_EQ(Slurp(dir_ / "keep.mid"), Slurp(dir_ / "f0.mid"));
}

// What the core writes in this process for the same request, as the command line should.
std::string CoreOutput(const std::string& bytes, const OutputRequest& request) {
    Message::RecordingSink sink;
    Song song(sink);
    Converter converter(song);
    song.gF = "song.mid";
    WriteOptions options;
    std::string why;
    if (!converter.ReadBytes(bytes) || !ResolveOutput(song, request, options, why) ||
        !converter.Prepare(options))
        return "not written: " + why;
    return options.fileType == WriteOptions::FileType::SMF ? converter.SMFBytes()
                                                           : converter.SLGText();
}

TEST_F(CliTest, XFOptionsInEveryFormatAndType) {
    std::ofstream(dir_ / "karaoke.mid", std::ios::binary) << test::xf::Karaoke();
    const struct {
        const char* name;
        std::string song;
    } songs[] = {{"xf-karaoke.mid", Slurp(examples_ / "xf-karaoke.mid")},
                 {"karaoke.mid", test::xf::Karaoke()}};
    for (const auto& song : songs)
        for (const char* type : {"smf", "slg"})
            for (int format : {-1, 0, 1})
                for (int flags = 1; flags < 4; ++flags) {
                    OutputRequest request;
                    request.fileType = std::string(type) == "slg" ? WriteOptions::FileType::SLG
                                                                  : WriteOptions::FileType::SMF;
                    request.format = format;
                    request.xfText = flags & 1;
                    request.lyrics = flags & 2;
                    std::string args = std::string("-t ") + type;
                    if (format >= 0) args += " -f " + std::to_string(format);
                    if (request.xfText) args += " --xf-text";
                    if (request.lyrics) args += " --lyrics";
                    SCOPED_TRACE(std::string(song.name) + " " + args);
                    const std::string input = song.name == std::string("karaoke.mid")
                                                  ? Temp("karaoke.mid")
                                                  : Example("xf-karaoke.mid");
                    CliRun run = Cli(args + " " + input + " -o -");
                    EXPECT_EQ(run.status, 0);
                    EXPECT_EQ(run.err, "");
                    const std::string expected = CoreOutput(song.song, request);
                    EXPECT_EQ(run.out, expected);
                    if (request.fileType == WriteOptions::FileType::SLG) {
                        // An SLG document of the song goes through the same pipeline.
                        ASSERT_EQ(Cli("-t slg " + input + " -o " + Temp("song.slg")).status, 0);
                        run = Cli(args + " " + Temp("song.slg") + " -o -");
                        EXPECT_EQ(run.status, 0);
                        EXPECT_EQ(run.out, expected);
                    }
                }
}

TEST_F(CliTest, XFOptionsWrite) {
    ASSERT_EQ(
        Cli("--xf-text --lyrics " + Example("xf-karaoke.mid") + " -o " + Temp("f1.mid")).status, 0);
    CliRun info = Cli("--info " + Temp("f1.mid"));
    EXPECT_NE(info.out.find("トラック数: 6\nタイムベース"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Track: 4:Chord Name\nTrack: 5:Rehearsal Mark\nTrack: 6:Lyric\n"),
              std::string::npos)
        << info.out;
    ASSERT_EQ(Cli("-f 0 --xf-text --lyrics " + Example("xf-karaoke.mid") + " -o " + Temp("f0.mid"))
                  .status,
              0);
    info = Cli("--info " + Temp("f0.mid"));
    EXPECT_NE(info.out.find("SMFフォーマット: 0\nトラック数: 1\n"), std::string::npos) << info.out;
    CliRun list = Cli("--list 1 " + Temp("f0.mid"));
    EXPECT_NE(list.out.find("001|1|000\t@LYRIC\t\"Twin\"\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("004|1|000\t@TXT\t\"G7\"\n"), std::string::npos) << list.out;
    // Both XF chunks follow unchanged, in both formats.
    for (const char* out : {"f1.mid", "f0.mid"})
        for (const char* chunk : {"xfih", "xfkm"}) {
            SCOPED_TRACE(std::string(out) + " " + chunk);
            EXPECT_EQ(Cli(std::string("--list ") + chunk + " " + Temp(out)).out,
                      Cli(std::string("--list ") + chunk + " " + Example("xf-karaoke.mid")).out);
        }
}

// A song without style messages or karaoke chunk: the output of the options equals the output
// without them, and a note says why.
TEST_F(CliTest, XFOptionsWithNothingToConvert) {
    for (const char* format : {"", "-f 0 "}) {
        SCOPED_TRACE(format);
        CliRun run = Cli(std::string(format) + "--xf-text --lyrics " + Example("song.mid") +
                         " -o " + Temp("xf.mid"));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "注意: " + Example("song.mid") +
                               ": XFのスタイルメッセージがありません。 "
                               "スタイルメッセージの変換は行いません。\n"
                               "注意: " +
                               Example("song.mid") +
                               ": XFカラオケチャンクがありません。 歌詞の抽出は行いません。\n");
        ASSERT_EQ(
            Cli(std::string(format) + Example("song.mid") + " -o " + Temp("plain.mid")).status, 0);
        EXPECT_EQ(Slurp(dir_ / "xf.mid"), Slurp(dir_ / "plain.mid"));
    }
    CliRun one = Cli("-t slg --lyrics " + Example("song.mid") + " -o -");
    EXPECT_EQ(one.err, "注意: " + Example("song.mid") +
                           ": XFカラオケチャンクがありません。 歌詞の抽出は行いません。\n");
    EXPECT_EQ(one.out, Slurp(fixtures_ / "golden" / "song.slg"));
}

// A format 2 song keeps its tracks; -f 0 merges it; -f 1 needs --by-channel, and the XF options
// need one of those: a usage error says why, and nothing is written.
TEST_F(CliTest, Format2Choices) {
    std::string song = Slurp(examples_ / "xf-song.mid");
    song[9] = 2;
    std::ofstream(dir_ / "f2.mid", std::ios::binary) << song;
    const struct {
        const char* args;
        int status;
        const char* format;  // of the output; none when refused
        const char* tracks;
    } cases[] = {
        {"", 0, "2", "3"},
        {"-f 0", 0, "0", "1"},
        {"-f 0 --xf-text --lyrics", 0, "0", "1"},
        {"--by-channel", 0, "1", "4"},
        {"-f 1 --by-channel --xf-text --lyrics", 0, "1", "7"},
        {"-f 1", 2, nullptr, nullptr},
        {"--xf-text", 2, nullptr, nullptr},
        {"--lyrics", 2, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(dir_ / "out.mid");
        CliRun run = Cli(std::string(c.args) + " " + Temp("f2.mid") + " -o " + Temp("out.mid"));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.format) {
            EXPECT_FALSE(fs::exists(dir_ / "out.mid"));
            EXPECT_EQ(run.err.rfind("kadenzo-cli: " + Temp("f2.mid") + ": フォーマット2の曲は", 0),
                      0u)
                << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
            continue;
        }
        EXPECT_EQ(run.err, "");
        CliRun info = Cli("--info " + Temp("out.mid"));
        EXPECT_NE(info.out.find(std::string("SMFフォーマット: ") + c.format +
                                "\nトラック数: " + c.tracks + "\n"),
                  std::string::npos)
            << info.out;
    }
    // In a batch the refused file does not stop the others.
    fs::create_directories(dir_ / "out");
    CliRun batch = Cli("-f 1 " + Temp("f2.mid") + " " + Example("song.mid") + " -d " + Temp("out"));
    EXPECT_EQ(batch.status, 2);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "song.MID"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "f2.MID"));
    // A format word of FFFF is the same number in the caution about it and in the refusal.
    song[8] = song[9] = '\xFF';
    std::ofstream(dir_ / "ffff.mid", std::ios::binary) << song;
    CliRun unknown = Cli("-f 1 " + Temp("ffff.mid") + " -o " + Temp("out.mid"));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("ヘッダーのフォーマット番号65535は不明です。"), std::string::npos)
        << unknown.err;
    EXPECT_NE(unknown.err.find("フォーマット65535の曲はフォーマット1で書き出しても"),
              std::string::npos)
        << unknown.err;
}

TEST_F(CliTest, InfoAndList) {
    CliRun info = Cli("--info " + Example("xf-song.mid"));
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out.substr(0, info.out.find("トラック数")),
              "曲名: xf-song.mid\nファイルフォーマット: SMF\nSMFフォーマット: 1\n");
    EXPECT_NE(info.out.find("XFKMチャンク: あり\n"), std::string::npos);

    CliRun list = Cli("--list 2 " + Example("song.mid"));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "@MTrk\t2");
    EXPECT_EQ(list.out.substr(list.out.size() - 5), "@END\n");
    CliRun xf = Cli("--list xfkm " + Example("xf-song.mid"));
    EXPECT_EQ(xf.out.substr(0, xf.out.find('\n')), "@XFKM");

    // The listing of all tracks holds the rows of every track (note-offs give none), with one
    // end of track, the song's last, after them.
    auto rows = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    };
    std::vector<std::string> all = rows(Cli("--list all " + Example("song.mid")).out);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "@MTrk\tAll");
    std::vector<std::string> expected, ends;
    for (int track = 1; track <= 3; ++track) {
        std::vector<std::string> own =
            rows(Cli("--list " + std::to_string(track) + " " + Example("song.mid")).out);
        ASSERT_GE(own.size(), 2u);
        expected.insert(expected.end(), own.begin() + 1, own.end() - 1);
        ends.push_back(own.back());
    }
    std::sort(ends.begin(), ends.end());
    expected.push_back(ends.back());  // the times sort as text: the last is the latest
    EXPECT_EQ(all.back(), ends.back());
    std::vector<std::string> got(all.begin() + 1, all.end());
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

TEST_F(CliTest, MessagesAndExitStatuses) {
    std::ofstream(dir_ / "text.mid") << "not a song";
    CliRun bad = Cli(Temp("text.mid") + " -o " + Temp("x.slg"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "中止: " + Temp("text.mid") + ": このファイルはSMF或いはSLGではありません。\n");
    EXPECT_FALSE(fs::exists(dir_ / "x.slg"));

    // A caution does not make the conversion fail.
    std::string withUnknownChunk =
        Slurp(examples_ / "song.mid") + "ABCD" + std::string("\0\0\0\1x", 5);
    std::ofstream(dir_ / "chunk.mid", std::ios::binary) << withUnknownChunk;
    CliRun caution = Cli(Temp("chunk.mid") + " -o " + Temp("chunk.slg"));
    EXPECT_EQ(caution.status, 0);
    const std::string at = " (byte " + std::to_string(Slurp(examples_ / "song.mid").size()) + ")";
    EXPECT_EQ(caution.err, "警告: " + Temp("chunk.mid") +
                               ": 不明なチャンクが見つかりました。 このチャンクをスキップします。" +
                               at + "\n注意: " + Temp("chunk.mid") + ": ABCD" + at + "\n");

    for (std::string args :
         {std::string(""), std::string("-o x.mid"), Example("song.mid"),
          "-f 2 " + Example("song.mid") + " -o " + Temp("x.mid"),
          "-f 0 --by-channel " + Example("song.mid") + " -o " + Temp("x.mid"),
          "--bogus " + Example("song.mid") + " -o " + Temp("x.mid"),
          Example("song.mid") + " " + Example("xf-song.mid") + " -o " + Temp("x.mid")}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(Cli(args).status, 2);
    }
    CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--by-channel"), std::string::npos);
    EXPECT_NE(help.out.find("--xf-text"), std::string::npos);
    EXPECT_NE(help.out.find("--lyrics"), std::string::npos);
}

TEST_F(CliTest, BatchGoesOnPastAFailingFile) {
    std::ofstream(dir_ / "broken.mid") << "MThd";
    std::ofstream(dir_ / "junk.mid") << "junk";
    fs::create_directories(dir_ / "out");
    CliRun run = Cli("-t slg " + Example("song.mid") + " " + Temp("junk.mid") + " " +
                     Example("xf-song.mid") + " -d " + Temp("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "song.SLG"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "xf-song.SLG"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "junk.SLG"));
    EXPECT_NE(run.err.find("中止: " + Temp("junk.mid") + ":"), std::string::npos);
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
              "変換 2、中止 1、警告あり 0\n");
}

TEST_F(CliTest, NeverOverwritesTheInput) {
    fs::copy_file(examples_ / "song.mid", dir_ / "song.MID");
    const std::string before = Slurp(dir_ / "song.MID");
    CliRun run = Cli("-f 0 " + Temp("song.MID") + " -d " + dir_.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("入力ファイルと同じファイルには書き出せません。"), std::string::npos);
    EXPECT_EQ(Slurp(dir_ / "song.MID"), before);
    run = Cli(Temp("song.MID") + " -o " + Temp("song.MID"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Slurp(dir_ / "song.MID"), before);
}

TEST_F(CliTest, UnwritableOutputLeavesNothing) {
    CliRun run = Cli(Example("song.mid") + " -o " + Temp("missing-folder/out.mid"));
    EXPECT_EQ(run.status, 1);
    // The output is named, with the system's reason after the message (and no hint of another
    // program holding it: a missing folder is not a busy file).
    EXPECT_EQ(run.err, "中止: " + Temp("missing-folder/out.mid") +
                           ": ファイルに書き込むことができません。 (No such file or "
                           "directory)\n");
    run = Cli("-t slg " + Example("song.mid") + " -o " + dir_.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ファイルが書き込めません。"), std::string::npos);
    // Standard output that cannot take what is written: a stop with the reason, never a silent
    // success, for a conversion and for --info and --list alike.
    if (!fs::exists("/dev/full")) return;
    const std::string song = Example("song.mid");
    const struct {
        std::string args;
        const char* message;
    } rows[] = {{"-t slg " + song + " -o -", "ファイルが書き込めません。"},
                {"--info " + song, "書き出すことができません。"},
                {"--list " + song, "書き出すことができません。"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args);
        const std::string command =
            std::string(KADENZO_CLI_PATH) + " " + r.args + " >/dev/full 2>" + Temp("err");
        EXPECT_EQ(test::ExitStatus(std::system(command.c_str())), 1);
        EXPECT_EQ(Slurp(dir_ / "err"),
                  std::string("中止: 標準出力: ") + r.message + " (No space left on device)\n");
    }
}

// The values typed by hand that used to make an SMF other programs refuse: each line gives its
// caution naming the line, and the SMF written reads in an independent MIDI library.
TEST_F(CliTest, HandEditedValuesGiveAnSmfOtherProgramsRead) {
    const std::string document =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"  // lines 1-6
        "001|1|000\t@TEMPO\t0\n"                                       // 7
        "001|1|000\t@BEAT\t4/5\n"                                      // 8
        "001|1|000\t1:PROG\t128\n"                                     // 9
        "001|1|000\t1:C3\t200\t1|000\n"                                // 10
        "001|1|000\t1:C11\t100\t1|000\n"                               // 11
        "001|1|000\t1:CONT\t7\t300\n"                                  // 12
        "001|1|000\t1:H3\t100\t1|000\n"                                // 13
        "001|1|000\t1:C3\t100\t-1|000\n"                               // 14
        "@END\n";
    { std::ofstream(dir_ / "edited.slg", std::ios::binary) << document; }
    CliRun run = Cli(Temp("edited.slg") + " -o " + Temp("edited.mid"));
    EXPECT_EQ(run.status, 0) << run.err;
    for (int line = 7; line <= 14; ++line)
        EXPECT_NE(run.err.find("(track 1, line " + std::to_string(line) + ")\n"), std::string::npos)
            << "line " << line << "\n"
            << run.err;
    // Debian's own Python, where its python3-mido is installed.
    const std::string mido = "/usr/bin/python3 -c 'import sys, mido; mido.MidiFile(sys.argv[1])' " +
                             Temp("edited.mid") + " 2>" + Temp("mido.err");
    EXPECT_EQ(test::ExitStatus(std::system(mido.c_str())), 0) << Slurp(dir_ / "mido.err");
}

// A note typed 200000 measures after the one before it: an SMF holds a delta of at most
// 0FFFFFFF ticks, so it comes that long after its predecessor, with a caution saying so, and the
// SMF reads in an independent MIDI library with the note at that time.
TEST_F(CliTest, ADeltaBeyondWhatAnSmfHoldsIsTheLargestOne) {
    const std::string document =
        "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n"
        "001|1|000\t1:C3\t100\t1|000\n"
        "200000|1|000\t1:D3\t100\t1|000\n"
        "@END\n";
    { std::ofstream(dir_ / "far.slg", std::ios::binary) << document; }
    CliRun run = Cli(Temp("far.slg") + " -o " + Temp("far.mid"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("0FFFFFFFティック後として書き出します。イベントの順序は変わりません。"
                           "(track 1, tick 383998080)"),
              std::string::npos)
        << run.err;
    const std::string mido =
        "/usr/bin/python3 -c 'import sys, mido\n"
        "t = 0\n"
        "for m in mido.MidiFile(sys.argv[1]).tracks[0]:\n"
        "    t += m.time\n"
        "    print(t, m.type, getattr(m, \"note\", \"\"), getattr(m, \"velocity\", \"\"))' " +
        Temp("far.mid") + " >" + Temp("mido.out") + " 2>&1";
    EXPECT_EQ(test::ExitStatus(std::system(mido.c_str())), 0) << Slurp(dir_ / "mido.out");
    EXPECT_EQ(Slurp(dir_ / "mido.out"),
              "0 note_on 60 100\n480 note_on 60 0\n268435935 note_on 62 100\n"
              "268436415 note_on 62 0\n268436415 end_of_track  \n");
}

}  // namespace
