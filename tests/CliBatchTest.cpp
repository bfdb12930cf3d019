// The command line as a user meets it: batches that lose nothing, messages that say which file
// and where, interrupted and in-place writes, the terminal, and the manual page.
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <thread>

#include "CliSupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::CliTest;
using test::Slurp;
using test::Spit;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// A batch over a folder tree with repeated names, a file that is no song, a missing file, names
// without extension and a missing output folder: every readable file is converted, nothing is
// written over, each file's messages come in input order, whether one process converts the
// files or several workers do (the default: four a processor for files this small).
TEST_F(CliTest, BatchLosesNothingAndSaysWhatHappenedToEach) {
    const std::string song = Slurp(examples_ / "song.mid");
    Spit(dir_ / "a/song.mid", "not a song");
    Spit(dir_ / "b/song.mid", song);
    Spit(dir_ / "c/song.mid", Slurp(examples_ / "xf-song.mid"));
    Spit(dir_ / "d/track1", song);
    Spit(dir_ / "d/track2", song);
    std::string inputs;
    for (const char* name :
         {"a/song.mid", "b/song.mid", "c/song.mid", "missing.mid", "d/track1", "d/track2"})
        inputs += Temp(name) + " ";
    const std::string out = Temp("out/new");
    const std::string expected =
        "中止: " + Temp("a/song.mid") + ": このファイルはSMF或いはSLGではありません。\n" +
        "中止: " + Temp("c/song.mid") + ": 書き出し先 " + out + "/song.SLG には、この実行で " +
        Temp("b/song.mid") +
        " を書き出しました。 同じ名前の出力は上書きしません。別のフォルダに書き出してください。\n" +
        "中止: " + Temp("missing.mid") +
        ": ファイルを開くことができません。 ファイルが見つかりません。\n" +
        "変換 3、中止 3、警告あり 0\n";
    const std::string songText = Slurp(fixtures_ / "golden" / "song.slg");
    for (const char* jobs : {"-j 1", "-j 2", "-j 4", ""}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(dir_ / "out");
        CliRun run =
            Cli(std::string(jobs) + (*jobs ? " " : "") + "-t slg " + inputs + "-d " + out + "/");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(Listing(out), (std::set<std::string>{"song.SLG", "track1.SLG", "track2.SLG"}));
        // The repeated name holds the first song written under it.
        EXPECT_EQ(Slurp(out + "/song.SLG"), songText);
        EXPECT_EQ(Slurp(out + "/track1.SLG"), songText);
    }
}

// A named pipe among the inputs is refused before it is opened (opening it would wait for a
// writer), on one thread and on several; the other files are converted.
TEST_F(CliTest, NamedPipeAmongTheInputsIsRefused) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.mid").c_str(), 0666), 0);
    fs::copy_file(examples_ / "song.mid", dir_ / "song.mid");
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(dir_ / "out");
        // A run that waited for a writer would be ended by timeout (status 124).
        CliRun run = Run("timeout 20 " + std::string(KADENZO_CLI_PATH),
                         std::string("-j ") + jobs + " " + Temp("pipe.mid") + " " +
                             Temp("song.mid") + " -d " + Temp("out"),
                         "/dev/null");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "中止: " + Temp("pipe.mid") +
                               ": ファイルを開くことができません。 通常のファイルではありません"
                               "（名前付きパイプ、デバイス、ソケット）。標準入力から読むには「-」を"
                               "指定してください。\n変換 1、中止 1、警告あり 0\n");
        EXPECT_TRUE(fs::exists(dir_ / "out" / "song.MID"));
    }
}

TEST_F(CliTest, FilesThatWereThereBeforeTheRunNeedForce) {
    Spit(dir_ / "out/song.SLG", "mine");
    const std::string inputs = Example("song.mid") + " " + Example("xf-song.mid");
    CliRun run = Cli("-t slg " + inputs + " -d " + Temp("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "中止: " + Example("song.mid") + ": 書き出し先 " + Temp("out/song.SLG") +
                           " は既にあります。 上書きするには --force を指定してください。\n"
                           "変換 1、中止 1、警告あり 0\n");
    EXPECT_EQ(Slurp(dir_ / "out/song.SLG"), "mine");
    EXPECT_TRUE(fs::exists(dir_ / "out/xf-song.SLG"));

    run = Cli("--force -t slg " + inputs + " -d " + Temp("out"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "変換 2、中止 0、警告あり 0\n");
    EXPECT_EQ(Slurp(dir_ / "out/song.SLG"), Slurp(fixtures_ / "golden" / "song.slg"));

    // Even with --force a run never writes over its own output.
    run = Cli("--force -t slg " + Example("song.mid") + " " + Example("song.mid") + " -d " +
              Temp("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("この実行で " + Example("song.mid") + " を書き出しました。"),
              std::string::npos)
        << run.err;
    // An output named with -o is written as asked.
    EXPECT_EQ(Cli("-t slg " + Example("song.mid") + " -o " + Temp("out/xf-song.SLG")).status, 0);
}

TEST_F(CliTest, FolderThatCannotBeMadeStopsTheRun) {
    Spit(dir_ / "file", "x");
    CliRun run = Cli(Example("song.mid") + " -d " + Temp("file/out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err.rfind(
            "中止: " + Temp("file/out") + ": 書き出し先のフォルダを作ることができません。 (", 0),
        0u)
        << run.err;
}

// Reader messages say where they arose: track from 1, tick and byte offset in an SMF; track and
// line of the file in an SLG document.
TEST_F(CliTest, ReaderMessagesSayWhere) {
    using test::Track;
    // Track 2's body starts at byte 34: a note at 34, its end of track at 38.
    Spit(dir_ / "open-note.mid", test::Smf(1, 480, {Track().End(), Track().On(0, 0, 60).End(480)}));
    // Track 1's body starts at byte 22, with a data byte where a status must come.
    Spit(dir_ / "no-status.mid", test::Smf(1, 480, {Track().Raw(10, {0x3C, 0x40}).End()}));
    // A header and nothing after it: the chunk read there has no ID, and the header's track
    // count is not what was found.
    Spit(dir_ / "header-only.mid", test::Header(1, 1, 480));
    Spit(dir_ / "lines.slg",
         "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\t1\n"
         "001|1|000\tC3\t100\t480\n001|2|000\t@BOGUS\n@END\n");
    const struct {
        const char* file;
        int status;
        std::string line;
    } rows[] = {
        {"open-note.mid", 0,
         "警告: FILE: ノートオフのないノートオンが見つかりました。 (track 2, tick 480, byte 38)"},
        {"no-status.mid", 1,
         "中止: FILE: 無効なランニングステータスです。処理を中止します。 (track 1, tick 10, byte "
         "22)"},
        {"header-only.mid", 0,
         "警告: FILE: 不明なチャンクが見つかりました。 このチャンクをスキップします。 (byte 14)\n"
         "注意: FILE: チャンクIDがありません（ファイルの終わり） (byte 14)\n"
         "警告: FILE: ヘッダーに記録されたトラック数（1）と実際のトラック数（0）が異なります。 "
         "見つかったトラックをすべて読み込みました。 (byte 10)"},
        {"lines.slg", 0,
         "警告: FILE: チャンネル設定が有りません。0として変換します。 (track 1, line 7)\n"
         "警告: FILE: Line:8に不明なステータスコードがあります。行をとばします。 (track 1, line "
         "8)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        CliRun run = Cli(Temp(r.file) + " -o " + Temp("out.mid"));
        EXPECT_EQ(run.status, r.status);
        EXPECT_EQ(run.err, ReplaceAll(r.line, "FILE", Temp(r.file)) + "\n");
    }
}

// A song is written while it is read: a read that stops later leaves the output as it was and
// no temporary file beside it.
TEST_F(CliTest, ReadThatStopsLeavesTheOutputAsItWas) {
    using test::Track;
    std::string song =
        test::Smf(1, 480, {Track().End(), Track().On(0, 0, 60).Off(480, 0, 60).End()});
    song.resize(song.size() - 3);
    Spit(dir_ / "cut.mid", song);
    for (const char* output : {"out.slg", "out.mid"}) {
        SCOPED_TRACE(output);
        Spit(dir_ / output, "before");
        CliRun run = Cli(Temp("cut.mid") + " -o " + Temp(output));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("中止: " + Temp("cut.mid") + ": "), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(dir_ / output), "before");
        fs::remove(dir_ / output);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

TEST_F(CliTest, QuietPrintsOnlyStops) {
    Spit(dir_ / "chunk.mid", Slurp(examples_ / "song.mid") + "ABCD" + std::string("\0\0\0\1x", 5));
    Spit(dir_ / "junk.mid", "junk");
    CliRun run = Cli("-q " + Temp("chunk.mid") + " " + Temp("junk.mid") + " -d " + Temp("out"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "中止: " + Temp("junk.mid") + ": このファイルはSMF或いはSLGではありません。\n");
    run = Cli(Temp("chunk.mid") + " " + Example("song.mid") + " -d " + Temp("out2"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
              "変換 2、中止 0、警告あり 1\n");
}

TEST_F(CliTest, ListSaysWhichTracksExist) {
    const struct {
        std::string args;
        std::string message;
    } rows[] = {
        {"--list 7 " + Example("song.mid"),
         "指定されたトラックはありません。 指定できるのは 1～3、all です。"},
        {"--list xfkm " + Example("song.mid"),
         "指定されたトラックはありません。 指定できるのは 1～3、all です。"},
        {"--list 0 " + Example("song.mid"),
         "「0」はトラックの指定ではありません。 指定できるのは 1～3、all です。"},
        {"--list=two " + Example("song.mid"),
         "「two」はトラックの指定ではありません。 指定できるのは 1～3、all です。"},
        {"--list two " + Example("song.mid"),
         "「two」はトラックの指定ではありません。 指定できるのは 1～3、all です。"},
        {"--list 9 " + Example("xf-song.mid"),
         "指定されたトラックはありません。 指定できるのは 1～3、all、xfih、xfkm です。"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args);
        CliRun run = Cli(r.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(run.err.find(": ", 8) + 2), r.message + "\n") << run.err;
    }
}

TEST_F(CliTest, SmfIsNotWrittenToATerminal) {
    // Standard output, or a path that is the terminal.
    for (const char* output : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        CliRun smf = CliOnTerminal({Example("song.mid"), "-o", output});
        EXPECT_EQ(smf.status, 2);
        EXPECT_NE(smf.out.find("テキストには -t slg を指定する"), std::string::npos) << smf.out;
        EXPECT_EQ(smf.out.find("MThd"), std::string::npos);
    }
    CliRun slg = CliOnTerminal({"-t", "slg", Example("song.mid"), "-o", "-"});
    EXPECT_EQ(slg.status, 0);
    EXPECT_EQ(slg.out.rfind("%MIDIFILE", 0), 0u);
}

// A song of over 4 MB: a few long system-exclusive messages.
std::string LargeSong() {
    test::Track track;
    for (int i = 0; i < 5; ++i)
        track.SysEx(0, 0xF0, std::string(1 << 20, '\x01') + "\xF7");
    return test::Smf(0, 480, {track.End()});
}

TEST_F(CliTest, ProgressBarOnATerminalForALargeFile) {
    Spit(dir_ / "big.mid", LargeSong());
    // SLG of the song's own tracks is written while it is read: one bar says it all.
    CliRun streamed = CliOnTerminal({"-t", "slg", Temp("big.mid"), "-o", Temp("big.slg")});
    EXPECT_EQ(streamed.status, 0);
    EXPECT_NE(streamed.out.find("SMFファイルを読込中 ["), std::string::npos) << streamed.out;
    EXPECT_EQ(streamed.out.substr(streamed.out.size() - 4), "\r\x1b[K");
    // Tracks rebuilt are written after the read, with a bar of their own.
    CliRun run = CliOnTerminal({"-t", "slg", "-f", "1", Temp("big.mid"), "-o", Temp("big.slg")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("SMFファイルを読込中 ["), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("書出中 ["), std::string::npos) << run.out;
    // The bar goes away at the end, and nothing else was said.
    ASSERT_GE(run.out.size(), 4u);
    EXPECT_EQ(run.out.substr(run.out.size() - 4), "\r\x1b[K");
    std::string rest = run.out;
    for (size_t at; (at = rest.find('\r')) != std::string::npos;)
        rest.erase(at, rest.find("\x1b[K", at) + 3 - at);
    EXPECT_EQ(rest, "");
    // Not when quiet, not for a small file, and not when standard error is no terminal.
    EXPECT_EQ(CliOnTerminal({"-q", "-t", "slg", Temp("big.mid"), "-o", Temp("q.slg")}).out, "");
    EXPECT_EQ(CliOnTerminal({"-t", "slg", Example("song.mid"), "-o", Temp("s.slg")}).out, "");
    EXPECT_EQ(Cli("-t slg " + Temp("big.mid") + " -o " + Temp("big2.slg")).err, "");
}

// The name of the first file created in a folder from now on, waiting at most a few seconds.
class CreationWatch {
public:
    explicit CreationWatch(const fs::path& dir) : fd_(::inotify_init1(IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE);
    }
    ~CreationWatch() { ::close(fd_); }
    std::string Next() {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) return {};
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < static_cast<ssize_t>(sizeof(inotify_event))) return {};
        const auto* event = reinterpret_cast<const inotify_event*>(buffer);
        return event->len > 0 ? event->name : "";
    }

private:
    int fd_;
};

// A conversion ended by a signal while it writes leaves neither its temporary file nor an
// output, and ends by that signal.
TEST_F(CliTest, EndSignalsRemoveTheTemporaryFile) {
    Spit(dir_ / "big.mid", LargeSong());
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        CreationWatch watch(out);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            // A shell may have started the tests with some of these ignored.
            for (int s : {SIGINT, SIGTERM, SIGHUP})
                ::signal(s, SIG_DFL);
            test::ExecCli({"-t", "slg", Temp("big.mid"), "-o", (out / "big.slg").string()});
        }
        const std::string created = watch.Next();
        ::kill(pid, signal);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        EXPECT_EQ(created.rfind(".kadenzo-", 0), 0u) << created;
        ASSERT_TRUE(WIFSIGNALED(raw)) << "the conversion ended before the signal came";
        EXPECT_EQ(WTERMSIG(raw), signal);
        EXPECT_TRUE(Listing(out).empty());
    }
}

// Starts the converter with args, its output thrown away and the end signals at their defaults
// (a shell may have started the tests with some ignored), as the user uid when not -1; sends it
// signal after delay, and waits for its end. True when the signal ended it.
bool Interrupted(const std::vector<std::string>& args, int signal, std::chrono::microseconds delay,
                 uid_t uid = uid_t(-1)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            ::signal(s, SIG_DFL);
        if (uid != uid_t(-1) &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        test::ExecCli(args);
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return WIFSIGNALED(raw);
}

// A batch on several threads ended by an end signal at any moment, whichever thread the signal
// comes to: no temporary file is left, and every output there is whole.
TEST_F(CliTest, EndSignalsDuringABatchOnThreadsLeaveNoTemporaryFile) {
    test::Track track;
    for (int i = 0; i < 4000; ++i)
        track.On(10, 0, 60 + i % 12).Off(10, 0, 60 + i % 12);
    const std::string song = test::Smf(0, 480, {track.End()});
    std::vector<std::string> inputs;
    for (int i = 0; i < 40; ++i) {
        Spit(dir_ / "in" / ("s" + std::to_string(i) + ".mid"), song);
        inputs.push_back(Temp("in/s" + std::to_string(i) + ".mid"));
    }
    ASSERT_EQ(Cli("-t slg " + inputs[0] + " -o " + Temp("whole.slg")).status, 0);
    const std::string whole = Slurp(dir_ / "whole.slg");
    std::mt19937 random(30);
    int ended = 0;
    for (int run = 0; run < 20; ++run) {
        const int signal = std::vector<int>{SIGINT, SIGTERM, SIGHUP}[run % 3];
        const std::string jobs = run % 2 ? "8" : "4";
        SCOPED_TRACE("run " + std::to_string(run) + ", -j " + jobs);
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        std::vector<std::string> args = {"-j", jobs, "-t", "slg", "-d", out.string()};
        args.insert(args.end(), inputs.begin(), inputs.end());
        ended += Interrupted(args, signal, std::chrono::microseconds(random() % 60000)) ? 1 : 0;
        if (!fs::exists(out)) continue;
        for (const std::string& name : Listing(out)) {
            ASSERT_NE(name.rfind(".kadenzo-", 0), 0u) << name;
            EXPECT_TRUE(Slurp(out / name) == whole) << name;
        }
    }
    EXPECT_GT(ended, 0) << "no batch was under way when its signal came";
}

// Outputs replaced in place (their folder takes no new file) by a batch on two threads, ended by
// SIGTERM at any moment: each output holds its old contents or its new ones, whole.
TEST_F(CliTest, EndSignalsDuringInPlaceOutputsKeepEachWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as another user";
    ::chmod(dir_.c_str(), 0755);
    test::Track track;
    for (int i = 0; i < 60000; ++i)
        track.On(10, 0, 60 + i % 12).Off(10, 0, 60 + i % 12);
    Spit(dir_ / "in.mid", test::Smf(0, 480, {track.End()}));
    ::chmod((dir_ / "in.mid").c_str(), 0644);
    ASSERT_EQ(Cli("-t slg " + Temp("in.mid") + " -o " + Temp("whole.slg")).status, 0);
    const std::string whole = Slurp(dir_ / "whole.slg");
    std::vector<std::string> inputs;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "in" + std::to_string(i) + ".mid";
        fs::copy_file(dir_ / "in.mid", dir_ / name);
        ::chmod((dir_ / name).c_str(), 0644);
        inputs.push_back(Temp(name));
    }
    std::mt19937 random(2);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ::chmod((dir_ / "ro").c_str(), 0755);
        fs::remove_all(dir_ / "ro");
        for (int i = 0; i < 6; ++i) {
            const fs::path old = dir_ / "ro" / ("in" + std::to_string(i) + ".SLG");
            Spit(old, "old");
            ::chmod(old.c_str(), 0666);
        }
        ::chmod((dir_ / "ro").c_str(), 0555);
        std::vector<std::string> args = {"-j", "2", "--force", "-t", "slg", "-d", Temp("ro")};
        args.insert(args.end(), inputs.begin(), inputs.end());
        Interrupted(args, SIGTERM, std::chrono::microseconds(20000 + random() % 200000), 65534);
        for (const std::string& name : Listing(dir_ / "ro")) {
            const std::string kept = Slurp(dir_ / "ro" / name);
            EXPECT_TRUE(kept == "old" || kept == whole) << name << ": " << kept.size() << " bytes";
        }
    }
    ::chmod((dir_ / "ro").c_str(), 0755);
}

// Runs the converter as an unprivileged user (root may write in any folder), with its output
// in files; true when it ran.
bool RunUnprivileged(const std::vector<std::string>& args, CliRun& run, const fs::path& dir) {
    const fs::path err = dir / "err";
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(errFd, STDERR_FILENO);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        test::ExecCli(args);
    }
    ::close(errFd);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    run = {test::ExitStatus(raw), {}, Slurp(err)};
    fs::remove(err);
    return run.status != 126 && run.status != 127;
}

// A folder that takes no new file: an existing output that may be written is written in place;
// a new one cannot be, and the message gives the system's reason.
TEST_F(CliTest, FolderThatTakesNoNewFileIsWrittenInPlace) {
    ::chmod(dir_.c_str(), 0755);
    Spit(dir_ / "in.mid", Slurp(examples_ / "song.mid"));
    Spit(dir_ / "ro/old.slg", "old");
    ::chmod((dir_ / "in.mid").c_str(), 0644);
    ::chmod((dir_ / "ro/old.slg").c_str(), 0666);
    ::chmod((dir_ / "ro").c_str(), 0555);
    CliRun run;
    const bool ran =
        RunUnprivileged({"-t", "slg", Temp("in.mid"), "-o", Temp("ro/old.slg")}, run, dir_);
    if (ran) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Slurp(dir_ / "ro/old.slg"), Slurp(fixtures_ / "golden" / "song.slg"));
        ASSERT_TRUE(
            RunUnprivileged({"-t", "slg", Temp("in.mid"), "-o", Temp("ro/new.slg")}, run, dir_));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "中止: " + Temp("ro/new.slg") +
                               ": ファイルが書き込めません。 (Permission denied)\n");
        EXPECT_EQ(Listing(dir_ / "ro"), std::set<std::string>{"old.slg"});
    }
    ::chmod((dir_ / "ro").c_str(), 0755);
    if (!ran) GTEST_SKIP() << "no unprivileged user to run as";
}

// Every option of --help (and of edit --help) is in the manual pages, English and Japanese, and
// the manual pages name no other; all carry the project's version.
TEST_F(CliTest, ManualPageMatchesTheHelp) {
    const std::string help = Cli("--help").out + Cli("edit --help").out;
    for (const char* page : {KADENZO_MAN_PAGE, KADENZO_MAN_PAGE_JA}) {
        SCOPED_TRACE(page);
        std::string man = Slurp(page);
        ASSERT_FALSE(man.empty());
        man = ReplaceAll(man, "\\-", "-");
        // The words that start with "-" and a letter, or "--" and a letter, after a blank or an
        // opening mark.
        auto options = [](const std::string& text) {
            std::set<std::string> found;
            auto isWord = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
            for (size_t i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '-' ||
                    (i > 0 && std::string(" \t\n[,|(").find(text[i - 1]) == std::string::npos))
                    continue;
                const size_t letter = text[i + 1] == '-' ? i + 2 : i + 1;
                if (letter >= text.size() || text[letter] < 'a' || text[letter] > 'z') continue;
                size_t end = letter;
                while (end < text.size() && isWord(text[end]))
                    ++end;
                found.insert(text.substr(i, end - i));
                i = end;
            }
            return found;
        };
        const std::set<std::string> inHelp = options(help), inMan = options(man);
        EXPECT_TRUE(inHelp.count("--force") && inHelp.count("-j") && inHelp.count("--version") &&
                    inHelp.count("--no-backup"));
        EXPECT_EQ(inMan, inHelp);
        EXPECT_NE(man.find("\"Kadenzo " KADENZO_VERSION "\""), std::string::npos);
    }
    EXPECT_EQ(Cli("--version").out, "kadenzo-cli " KADENZO_VERSION "\n");
}

// No output of a run is one of its inputs, whatever its name and with or without --force: the
// inputs are still to be read.
TEST_F(CliTest, NoOutputOfARunIsOneOfItsInputs) {
    fs::create_directories(dir_ / "t");
    ASSERT_EQ(Cli("-t slg " + Example("song.mid") + " -o " + Temp("t/a.SLG")).status, 0);
    fs::copy_file(examples_ / "xf-song.mid", dir_ / "t/a.mid");
    const std::string slg = Slurp(dir_ / "t/a.SLG"), mid = Slurp(dir_ / "t/a.mid");
    CliRun run =
        Cli("-t slg --force -j 1 -d " + Temp("t") + " " + Temp("t/a.SLG") + " " + Temp("t/a.mid"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("入力ファイルと同じファイルには書き出せません。"), std::string::npos);
    EXPECT_NE(run.err.find("書き出し先 " + Temp("t/a.SLG") + " は、この実行の入力ファイル " +
                           Temp("t/a.SLG") + " です。"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Slurp(dir_ / "t/a.SLG"), slg);
    EXPECT_EQ(Slurp(dir_ / "t/a.mid"), mid);
}

// Beyond the file-size limit the write stops with the system's reason and leaves nothing, instead
// of the signal ending the program silently.
TEST_F(CliTest, FileSizeLimitStopsWithItsReason) {
    const std::string command = "ulimit -f 1; " + std::string(KADENZO_CLI_PATH) + " -t slg " +
                                Example("xf-karaoke.mid") + " -o " + Temp("big.slg") + " 2>" +
                                Temp("err");
    EXPECT_EQ(test::ExitStatus(std::system(("sh -c '" + command + "'").c_str())), 1);
    EXPECT_NE(Slurp(dir_ / "err").find("(File too large)"), std::string::npos)
        << Slurp(dir_ / "err");
    EXPECT_FALSE(fs::exists(dir_ / "big.slg"));
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().rfind(".kadenzo-", 0), 0u) << entry.path();
}

// Every message is one line, whatever bytes the file gives it: an unknown chunk named with a NUL.
TEST_F(CliTest, EveryMessageIsOneLine) {
    Spit(dir_ / "nul.mid", test::Header(0, 1, 480) + test::Chunk(std::string("A\0\nB", 4), "xy") +
                               test::Chunk("MTrk", test::Track().End().Body()));
    CliRun run = Cli(Temp("nul.mid") + " -o " + Temp("out.slg"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "警告: " + Temp("nul.mid") +
                  ": 不明なチャンクが見つかりました。 このチャンクをスキップします。 (byte 14)\n"
                  "注意: " +
                  Temp("nul.mid") + ": A\\x00\\x0AB (byte 14)\n");
}

// Usage errors say what is allowed: a number of jobs from 1 to 64; a time base that is no number
// is no time base.
TEST_F(CliTest, JobsAndTimeBaseOutOfTheirRange) {
    CliRun run = Cli("-j 0 " + Example("song.mid") + " -o " + Temp("x.mid"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("1～64 の整数"), std::string::npos) << run.err;
    Spit(dir_ / "nan.slg", "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\tnan\n@END\n@MTrk\n@END\n");
    run = Cli(Temp("nan.slg") + " -o " + Temp("x.mid"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("フォーマット情報又はタイムベース情報がありません。処理を中止します。"),
              std::string::npos)
        << run.err;
}

// Out of memory wherever it runs out (reading, writing a streamed file's karaoke chunk at the
// end, merging, listing, --info): the stop message, exit status 1, never an abort, and no
// temporary file left.
TEST_F(CliTest, OutOfMemoryAnywhereIsAStop) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits tried here";
#endif
    test::Track conductor, karaoke;
    conductor.Meta(0, 0x58, test::kFourFour).End();
    for (int i = 0; i < 20000; ++i)
        karaoke.Meta(0, 0x05, std::string(1000, '\t'));
    Spit(dir_ / "big.mid",
         test::Smf(1, 480, {conductor}, test::Chunk("XFKM", karaoke.End().Body())));
    const char* const requests[] = {"-o out.mid", "-t slg -o out.slg", "-f 0 -o out0.mid",
                                    "--list all", "--info"};
    bool stopped = false, converted = false;
    for (int megabytes = 40; megabytes <= 240; megabytes += 40) {
        for (const char* request : requests) {
            SCOPED_TRACE(std::to_string(megabytes) + " MB: " + request);
            const std::string command =
                "cd " + dir_.string() + " && ulimit -v " + std::to_string(megabytes * 1024) +
                " && " + KADENZO_CLI_PATH + " big.mid " + request + " >/dev/null 2>err";
            const int status = test::ExitStatus(std::system(("sh -c '" + command + "'").c_str()));
            const std::string err = Slurp(dir_ / "err");
            ASSERT_TRUE(status == 0 || status == 1) << status << " " << err;
            if (status == 1) {
                EXPECT_NE(err.find("メモリが足りません。処理を中止します。"), std::string::npos)
                    << err;
                stopped = true;
            } else {
                converted = true;
            }
            for (const auto& entry : fs::directory_iterator(dir_))
                ASSERT_NE(entry.path().filename().string().rfind(".kadenzo-", 0), 0u);
        }
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(converted);
}

}  // namespace
