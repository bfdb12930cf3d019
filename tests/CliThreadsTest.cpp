// A song on many threads from the command line: whatever -j, the bytes, the messages and the exit
// status of one thread; threads the system refuses are done without.
#include <unistd.h>

#include "CliSupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::CliTest;
using test::Slurp;
using test::Spit;

// Each number of threads is tried twice: the threads finish in another order each time. Under
// the sanitizers, which take many times as long, three threads once, on the conversions to SLG
// (they hand the most over).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif
constexpr int kRounds = kInstrumented ? 1 : 2;
const std::vector<int> kThreads =
    kInstrumented ? std::vector<int>{3} : std::vector<int>{2, 3, 4, 8};

// A song large enough for its tracks to go to other threads (several MB, tracks of hundreds of
// KB): two tracks go from notes to a long run of SysEx dumps and back, one is notes only.
// lying: the second track states half its length, so the tracks after it are read from where it
// really ended (with a caution).
std::string ThreadedSong(bool lying) {
    uint32_t seed = 30;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const auto notes = [&](test::Track& t, int ch, int n) {
        for (int i = 0; i < n; ++i) {
            const int note = 36 + static_cast<int>(next(48));
            t.On(next(120), ch, note).Off(next(240), ch, note);
        }
    };
    const auto dumps = [&](test::Track& t, int n) {
        for (int i = 0; i < n; ++i) {
            std::string data;
            for (int b = 0; b < 60; ++b)
                data.push_back(static_cast<char>(next(128)));
            t.SysEx(10, 0xF0, data + "\xF7");
        }
    };
    test::Track conductor, a, b, c;
    conductor.Meta(0, 0x58, test::kFourFour).Meta(0, 0x51, test::kTempo).End();
    notes(a, 0, 50000);
    dumps(a, 30000);
    notes(a, 0, 50000);
    a.End();
    notes(b, 1, 20000);
    dumps(b, 20000);
    notes(b, 1, 40000);
    b.End();
    notes(c, 2, 150000);
    c.End();
    const std::string second =
        lying ? "MTrk" + test::Be32(static_cast<uint32_t>(b.Body().size() / 2)) + b.Body()
              : b.Chunk();
    return test::Header(1, 4, 480) + conductor.Chunk() + a.Chunk() + second + c.Chunk();
}

// Every conversion of the song, at 1, 2, 3, 4 and 8 threads, a few times each: the output, the
// messages and the exit status of one thread.
TEST_F(CliTest, AnyNumberOfThreadsGivesWhatOneGives) {
    Spit(dir_ / "song.mid", ThreadedSong(false));
    Spit(dir_ / "lying.mid", ThreadedSong(true));
    ASSERT_EQ(Cli("-j 1 " + Temp("song.mid") + " -o " + Temp("song.slg")).status, 0);
    const struct {
        const char* name;
        std::string args;
        std::string output;
    } conversions[] = {
        {"SMF -> SLG", Temp("song.mid"), "out.slg"},
        {"SLG -> SMF", Temp("song.slg"), "out.mid"},
        {"own tracks", "-f 1 " + Temp("song.mid"), "out.mid"},
        {"format 0", "-f 0 " + Temp("song.mid"), "out.mid"},
        {"by channel", "--by-channel " + Temp("song.mid"), "out.mid"},
        {"a length that lies, to SLG", Temp("lying.mid"), "out.slg"},
        {"a length that lies, to SMF", Temp("lying.mid"), "out.mid"},
    };
    for (const auto& c : conversions) {
        if (kInstrumented && c.output != "out.slg") continue;
        SCOPED_TRACE(c.name);
        const auto convert = [&](int threads) {
            fs::remove(dir_ / c.output);
            CliRun run =
                Cli("-j " + std::to_string(threads) + " " + c.args + " -o " + Temp(c.output));
            run.out = Slurp(dir_ / c.output);
            return run;
        };
        const CliRun one = convert(1);
        ASSERT_EQ(one.status, 0) << one.err;
        ASSERT_GT(one.out.size(), size_t(4) << 20);
        for (const int threads : kThreads) {
            for (int round = 0; round < kRounds; ++round) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                const CliRun many = convert(threads);
                EXPECT_EQ(many.status, one.status);
                EXPECT_EQ(many.err, one.err);
                EXPECT_TRUE(many.out == one.out)
                    << "sizes " << many.out.size() << " and " << one.out.size();
            }
        }
    }
    // The lying song says so, on any number of threads.
    EXPECT_NE(Cli("-j 4 " + Temp("lying.mid") + " -o " + Temp("out.slg"))
                  .err.find("ヘッダーに記録されたデータ長と実際のデータ長が異なります。"),
              std::string::npos);
}

// Under a limit of one process for the user, no thread can be started: a large song on -j 4 and
// a batch on -j 4 are converted on the one thread there is, with the bytes of -j 1, and leave no
// temporary file. (The limit binds only a user without privileges: run as root, the test becomes
// nobody for the conversion.)
TEST_F(CliTest, ThreadsTheSystemRefusesAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes start threads of their own";
#endif
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the converter as another user";
    if (std::system("command -v setpriv >/dev/null && command -v prlimit >/dev/null") != 0)
        GTEST_SKIP() << "needs setpriv and prlimit (util-linux)";
    fs::permissions(dir_, fs::perms::all);
    Spit(dir_ / "song.mid", ThreadedSong(false));
    for (const char* name : {"a.mid", "b.mid", "c.mid"})
        fs::copy_file(examples_ / "song.mid", dir_ / name);
    for (const auto& entry : fs::directory_iterator(dir_))
        fs::permissions(entry.path(), fs::perms::all);
    const std::string limited =
        "setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1 " +
        std::string(KADENZO_CLI_PATH);
    ASSERT_EQ(Cli("-j 1 " + Temp("song.mid") + " -o " + Temp("one.slg")).status, 0);
    CliRun run = Run(limited, "-j 4 " + Temp("song.mid") + " -o " + Temp("four.slg"), "/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Slurp(dir_ / "four.slg") == Slurp(dir_ / "one.slg"));
    run = Run(limited,
              "-j 4 -t slg " + Temp("a.mid") + " " + Temp("b.mid") + " " + Temp("c.mid") + " -d " +
                  Temp("out"),
              "/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* name : {"a.SLG", "b.SLG", "c.SLG"})
        EXPECT_EQ(Slurp(dir_ / "out" / name), Slurp(fixtures_ / "golden" / "song.slg")) << name;
    for (const fs::path& folder : {dir_, dir_ / "out"})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string().rfind(".kadenzo-", 0), 0u) << entry.path();
}

}  // namespace
