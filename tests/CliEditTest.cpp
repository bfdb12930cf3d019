// kadenzo-cli edit: a song edited in a scripted editor on a terminal, round by round, and what
// becomes of the song when the session is written, abandoned or refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::Slurp;
using test::Spit;

// A format 1 song that SLG gives back byte for byte: a tempo and metre track, and a track of two
// notes whose note-offs are note-ons of velocity 0.
std::string Song(int velocity = 100, bool third = false) {
    test::Track conductor, notes;
    conductor.Meta(0, 0x51, test::kTempo).Meta(0, 0x58, test::kFourFour).End();
    notes.Meta(0, 0x03, "Piano").On(0, 0, 60, velocity).On(480, 0, 60, 0).On(0, 0, 64, 100);
    if (third)
        notes.On(240, 0, 67, 80).On(240, 0, 64, 0).On(0, 0, 67, 0);
    else
        notes.On(480, 0, 64, 0);
    notes.End();
    return test::Smf(1, 480, {conductor, notes});
}

class CliEditTest : public test::CliTest {
protected:
    // An editor that runs a shell script on the file it is given (its last argument), and
    // notes its arguments, one line a round, in editor.log.
    std::string Editor(const std::string& name, const std::string& script) {
        const fs::path path = dir_ / "bin" / name;
        Spit(path, "#!/bin/sh\necho \"$@\" >> " + Temp("editor.log") +
                       "\nfor file; do :; done\nround=$(wc -l < " + Temp("editor.log") + ")\n" +
                       script + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    std::vector<std::string> EditorRounds() {
        std::vector<std::string> rounds;
        std::istringstream log(Slurp(dir_ / "editor.log"));
        for (std::string line; std::getline(log, line);)
            rounds.push_back(line);
        return rounds;
    }

    // Runs kadenzo-cli with a terminal as standard input, output and error, and the environment
    // given (VISUAL...). Each time it asks, the next answer is typed ("^D": the end of the
    // input).
    CliRun EditOnTerminal(const std::string& environment, const std::vector<std::string>& args,
                          const std::vector<std::string>& answers = {}) {
        CliRun run{-1, {}, {}};
        const auto [master, pid] = test::StartOnTerminal(args, true, environment);
        if (master < 0) return run;
        size_t answered = 0;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) run.out.append(buffer, static_cast<size_t>(n));
            }
            size_t questions = 0;
            for (size_t at = 0; (at = run.out.find("[E/", at)) != std::string::npos; ++at)
                ++questions;
            while (answered < questions && answered < answers.size()) {
                const std::string& answer = answers[answered++];
                const std::string typed = answer == "^D" ? "\x04" : answer + "\n";
                EXPECT_EQ(::write(master, typed.data(), typed.size()),
                          static_cast<ssize_t>(typed.size()));
            }
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                run.status = test::ExitStatus(raw);
                // What it said last may still wait in the terminal.
                for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {
                    char buffer[4096];
                    const ssize_t n = ::read(master, buffer, sizeof buffer);
                    if (n <= 0) break;
                    run.out.append(buffer, static_cast<size_t>(n));
                }
                break;
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                ADD_FAILURE() << "the session did not end:\n" << run.out;
                break;
            }
        }
        ::close(master);
        return run;
    }
};

// The session of a user: a velocity changed and a note typed with spaces for tabs; the caution
// says so and names its line, the editor opens again at that line, the line is mended, and the
// song holds exactly those changes, its former self kept beside it.
TEST_F(CliEditTest, ScriptedSessionWritesExactlyTheEdits) {
    const std::string original = Song();
    Spit(dir_ / "song.mid", original);
    const std::string editor = Editor(
        "vi",
        "if [ \"$round\" = 1 ]; then\n"
        "  sed -i -e 's/^\\(001|1|000\\t 1:C3\\t\\)100/\\1 90/' "
        "-e 's/^\\(001|3|000\\t@END\\)$/001|2|240 1:G3 80 0|240\\n\\1/' \"$file\"\n"
        "else\n"
        "  sed -i -e 's/^001|2|240 1:G3 80 0|240$/001|2|240\\t1:G3\\t80\\t0|240/' \"$file\"\n"
        "fi");
    fs::create_directories(dir_ / "tmp");
    CliRun run = EditOnTerminal("LC_ALL=C.UTF-8 VISUAL=" + editor + " TMPDIR=" + Temp("tmp"),
                                {"edit", Temp("song.mid")}, {"e"});
    ASSERT_EQ(run.status, 0) << run.out;
    // The caution of the first round names the line typed with spaces.
    const size_t caution = run.out.find("警告: ");
    ASSERT_NE(caution, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("不正な行があります。読み飛ばします。 フィールドはタブ文字で区切ります。"
                           "この行は空白を使っています。 (track 2, line "),
              std::string::npos)
        << run.out;
    const std::vector<std::string> rounds = EditorRounds();
    ASSERT_EQ(rounds.size(), 2u);
    const std::string line = run.out.substr(run.out.find("line ", caution) + 5);
    EXPECT_EQ(rounds[1].substr(0, rounds[1].find(' ')), "+" + line.substr(0, line.find(')')));
    EXPECT_NE(run.out.find("に書き出しました。元のファイルは song.mid~ にあります。"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("注意"), std::string::npos) << run.out;
    EXPECT_EQ(Slurp(dir_ / "song.mid"), Song(90, true));
    EXPECT_EQ(Slurp(dir_ / "song.mid~"), original);
    // The text's folder went with the session.
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// How a session can end otherwise, and what it leaves of the song.
TEST_F(CliEditTest, SessionsThatEndOtherwise) {
    const std::string song = Song();
    const std::string document =
        "%MIDIFILE\n;my own comment\n@MThd\n@FORMAT\t0\n@TIMEBASE\t480\n@END\n@MTrk\n"
        "001|1|000\t1:C3\t100\t1|000\n@END\n";
    const std::string caution = "sed -i 's/^001|1|000\\t 1:C3\\t100/001|1|000\\t1:C3/' \"$file\"";
    const std::string velocity = "sed -i 's/\\t100\\t/\\t64\\t/' \"$file\"";
    const struct {
        const char* name;
        std::string input;
        std::string script;
        std::string options;
        std::vector<std::string> answers;
        int status;
        const char* said;
        std::string result;  // the song afterwards
        bool backup;
    } rows[] = {
        {"abandoned after a caution",
         song,
         caution,
         "",
         {"a"},
         1,
         "編集を破棄しました。",
         song,
         false},
        {"the end of the input at the question abandons",
         song,
         caution,
         "",
         {"^D"},
         1,
         "編集を破棄しました。",
         song,
         false},
        {"nothing changed", song, ":", "", {}, 0, "変更はありません。", song, false},
        {"the editor fails",
         song,
         velocity + "; exit 1",
         "",
         {},
         1,
         "エディタが終了ステータス1で終わりました。",
         song,
         false},
        {"written anyway after a caution: the note-on without its length",
         song,
         caution,
         "",
         {"w"},
         0,
         "に書き出しました。",
         "",
         true},
        {"a document stays the text it was edited as; no backup asked for",
         document,
         velocity,
         "--no-backup",
         {},
         0,
         "に書き出しました。",
         "%MIDIFILE\n;my own comment\n@MThd\n@FORMAT\t0\n@TIMEBASE\t480\n@END\n@MTrk\n"
         "001|1|000\t1:C3\t64\t1|000\n@END\n",
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        Spit(dir_ / "song.mid", r.input);
        const std::string editor = Editor("vi", r.script);
        std::vector<std::string> args{"edit", Temp("song.mid")};
        if (!r.options.empty()) args.insert(args.begin() + 1, r.options);
        CliRun run = EditOnTerminal("LC_ALL=C.UTF-8 VISUAL=" + editor + " TMPDIR=" + Temp("tmp"),
                                    args, r.answers);
        EXPECT_EQ(run.status, r.status) << run.out;
        EXPECT_NE(run.out.find(r.said), std::string::npos) << run.out;
        if (!r.result.empty()) {
            EXPECT_EQ(Slurp(dir_ / "song.mid"), r.result);
        }
        EXPECT_EQ(fs::exists(dir_ / "song.mid~"), r.backup);
        if (r.backup) {
            EXPECT_EQ(Slurp(dir_ / "song.mid~"), r.input);
        }
    }
}

// Without a terminal to edit on, the command refuses at once and touches nothing.
TEST_F(CliEditTest, RefusedWithoutATerminal) {
    Spit(dir_ / "song.mid", Song());
    CliRun run = CliIn("LC_ALL=C.UTF-8 VISUAL=false", "edit " + Temp("song.mid"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("標準入力が端末ではありません。"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(dir_ / "song.mid"), Song());
    run = Cli("edit " + Temp("song.mid") + " -o " + Temp("x.mid"));
    EXPECT_EQ(run.status, 2);
    run = Cli("-f 0 edit " + Temp("song.mid"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("edit に使えるオプションは"), std::string::npos) << run.err;
    // Standard input is where the answers come from, not a song.
    run = Cli("edit -");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("標準入力の曲は編集できません。"), std::string::npos) << run.err;
}

// The two lines of the format page make git diff show songs as SLG: a changed velocity is one
// line out and one line in.
TEST_F(CliEditTest, GitDiffShowsSongsAsText) {
    if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
    const fs::path repo = dir_ / "repo";
    Spit(repo / "song.mid", Song());
    Spit(repo / ".gitattributes", "*.mid diff=midi\n");
    const std::string git = "cd " + repo.string() + " && HOME=" + dir_.string() +
                            " GIT_CONFIG_NOSYSTEM=1 LC_ALL=C.UTF-8 git ";
    const std::string setup = git + "init -q && " + git + "config user.name Test && " + git +
                              "config user.email test@example.org && " + git +
                              "config diff.midi.textconv '" + KADENZO_CLI_PATH +
                              " -t slg -o -' && " + git + "add . && " + git + "commit -qm song";
    ASSERT_EQ(test::ExitStatus(std::system(setup.c_str())), 0);
    Spit(repo / "song.mid", Song(90));
    CliRun run = Run(git + "diff", "", "/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\n-001|1|000\t 1:C3\t100\t  1|000\n+001|1|000\t 1:C3\t 90\t  1|000\n"),
              std::string::npos)
        << run.out;
    // Nothing else changed.
    int changed = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if ((line[0] == '-' || line[0] == '+') && !line.starts_with("---") &&
            !line.starts_with("+++"))
            ++changed;
    EXPECT_EQ(changed, 2) << run.out;
}

// The sample that the editors' definitions are tested on is a document Kadenzo reads without a
// message.
TEST_F(CliEditTest, SyntaxSampleReadsWithoutAMessage) {
    const fs::path sample = fixtures_ / ".." / "syntax" / "sample.slg";
    CliRun run = Cli("-t slg " + sample.string() + " -o -");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

}  // namespace
