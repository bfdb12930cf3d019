// End-to-end runs of kadenzo-cli: outputs, golden SLG documents, messages and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliTest : public ::testing::Test {
protected:
    fs::path dir_ = fs::temp_directory_path() / ("kadenzo-cli-" + std::to_string(::getpid()));
    const fs::path examples_ = KADENZO_EXAMPLES;
    const fs::path fixtures_ = KADENZO_FIXTURES;

    void SetUp() override {
        if (std::string(KADENZO_CLI_PATH).empty()) GTEST_SKIP() << "built without the CLI";
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    CliRun Cli(const std::string& args, const std::string& input = "/dev/null") {
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        std::string command = std::string(KADENZO_CLI_PATH) + " " + args + " >" + out.string() +
                              " 2>" + err.string() + " <" + input;
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    }
    std::string Example(const char* name) { return (examples_ / name).string(); }
    std::string Temp(const char* name) { return (dir_ / name).string(); }
};

TEST_F(CliTest, ExampleConvertsToTheGoldenDocuments) {
    const struct {
        const char* input;
        const char* options;
        const char* golden;
    } rows[] = {{"song.mid", "", "song.slg"},
                {"xf-song.mid", "", "xf-song.slg"},
                {"song.mid", "-f 0 --end-time", "song-format0.slg"},
                {"song.mid", "--by-channel --no-comment --center-c C4", "song-by-channel.slg"}};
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
    // Note-offs give no row, so the listing of all tracks has one row per other event.
    CliRun all = Cli("--list " + Example("song.mid"));
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), "@MTrk\tAll");
    CliRun xf = Cli("--list xfkm " + Example("xf-song.mid"));
    EXPECT_EQ(xf.out.substr(0, xf.out.find('\n')), "@XFKM");
    CliRun missing = Cli("--list 7 " + Example("song.mid"));
    EXPECT_EQ(missing.status, 1);
}

TEST_F(CliTest, MessagesAndExitStatuses) {
    std::ofstream(dir_ / "text.mid") << "not a song";
    CliRun bad = Cli(Temp("text.mid") + " -o " + Temp("x.slg"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "中止: text.mid: このファイルはSMF或いはSLGではありません。\n");
    EXPECT_FALSE(fs::exists(dir_ / "x.slg"));

    // A caution does not make the conversion fail.
    std::string withUnknownChunk =
        Slurp(examples_ / "song.mid") + "ABCD" + std::string("\0\0\0\1x", 5);
    std::ofstream(dir_ / "chunk.mid", std::ios::binary) << withUnknownChunk;
    CliRun caution = Cli(Temp("chunk.mid") + " -o " + Temp("chunk.slg"));
    EXPECT_EQ(caution.status, 0);
    EXPECT_EQ(caution.err,
              "警告: chunk.mid: 不明なチャンクが見つかりました。 このチャンクをスキップします。\n"
              "注意: chunk.mid: ABCD\n");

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
    EXPECT_NE(run.err.find("中止: junk.mid:"), std::string::npos);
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
    EXPECT_EQ(run.err,
              "中止: song.mid: ファイルに書き込むことができません。 "
              "他のプログラムで開いていることが考えられます。\n");
    run = Cli("-t slg " + Example("song.mid") + " -o " + dir_.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ファイルが書き込めません。"), std::string::npos);
    if (fs::exists("/dev/full")) {
        // Standard output that cannot take the document: a stop, not a silent success.
        std::string command = std::string(KADENZO_CLI_PATH) + " -t slg " + Example("song.mid") +
                              " -o - >/dev/full 2>/dev/null";
        int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    }
}

}  // namespace
