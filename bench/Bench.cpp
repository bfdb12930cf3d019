// Throughput benchmark.
//
//   kadenzo_bench [--sizes 10,50] [--runs 3] [--keep DIR] [--smoke] [--against CLI]
//                 [--unsynced CLI]
//     Generates songs of about 10 MB and 50 MB of SMF and converts each with kadenzo-cli (found
//     next to this program), one process per conversion: SMF -> SLG, SLG -> SMF, SMF -> SMF
//     (own tracks, format 0, by channel). Reports processor time, MB/s and peak memory, and runs
//     midicsv and csvmidi (when installed) on the same songs for the ratios. Also times a small
//     song converted by one process per file. Then, in turn, the largest song on one thread
//     and on two, and batches with the default threads and with one, with the output on the
//     disk and again in a folder in memory (/dev/shm). --keep leaves the songs and their
//     conversions in DIR (for profiling) instead of a temporary folder that is removed. --smoke
//     runs each step once (no pairs in turn): that the benchmark works. --against runs the
//     largest song's conversions on one thread in turn with another build's kadenzo-cli;
//     --unsynced the batches at one thread in turn with a build that never syncs its outputs
//     (configured with -DKADENZO_MEASURE_WITHOUT_SYNC=ON, for this measurement only).
//
//   kadenzo_bench steps [events-per-track] [tracks] [xf]
//     Times the steps in this process on one generated song: reading it, writing it back as SMF,
//     merging it into format 0, rebuilding it by channel, writing SLG text and reading that text
//     back into an SMF. With "xf" the song is an XF song: its conductor track carries an XF chord
//     (a style message) on every beat and an XF karaoke chunk a lyric on every beat, and the XF
//     conversions are timed against one plain pass over the events.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SongMaker.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "platform/Platform.h"
#include "smf/SmfBytes.h"

namespace {

// Processor time of this process: unlike the wall clock it does not count time spent waiting
// for a busy machine.
double Seconds(const std::function<void()>& work) {
    auto cpu = [] {
        struct rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double start = cpu();
    work();
    return cpu() - start;
}

// Times the XF conversions on an XF song against one plain pass over the working events. Each
// step is timed alone, on working copies prepared (untimed) just before, and in the whole
// pipeline, which also counts its share of the other steps' work.
void BenchXF(Converter& conv) {
    auto prepare = [&conv](int format, bool xfsm, bool lyric) {
        WriteOptions o;
        o.format = format;
        o.xfsm = xfsm;
        o.lyric = lyric;
        conv.Prepare(o);
    };
    // The least processor time of a step over a few runs, each after its own set-up.
    auto step = [](const std::function<void()>& setUp, const std::function<void()>& work) {
        double best = 1e30;
        for (int i = 0; i < 7; ++i) {
            setUp();
            best = std::min(best, Seconds(work));
        }
        return best;
    };
    // Working copies of the song as they stand before the XF steps.
    auto fresh = [&prepare] { prepare(1, false, false); };
    size_t found = 0;
    const double pass = step(fresh, [&] {
        // One pass: every working event looked at once (its status and type read).
        found = 0;
        for (const EventPtr e : conv.Events)
            found += e->Type1 == 0xFF && e->Type2 == 0x7F ? 1 : 0;
    });
    const size_t events = conv.Events.size();
    // A pass of the pipeline itself: the end-of-track normalisation before a merge.
    const double pipelinePass = step(fresh, [&] { conv.EraseEndOfTrack(); });
    const double replace = step([&] { prepare(0, false, false); }, [&] { conv.XFReplaceSM(0); });
    const size_t style = conv.StyleMessagesConverted;
    const double append = step(fresh, [&] { conv.XFAppendSM(0); });
    const double lyric = step(fresh, [&] { conv.XFAppendLyric(); });
    const double lyric0 = step(fresh, [&] {
        conv.XFAppend0Lyric();
        SortEventsByKey(conv.Events);
    });
    const size_t lyrics = conv.LyricsExtracted;
    const double merge = step([] {}, [&] { prepare(0, false, false); });
    const double mergeXF = step([] {}, [&] { prepare(0, true, false); });
    std::printf("XF song: %zu style messages (one every beat), %zu karaoke lyrics\n", style,
                lyrics);
    std::printf(
        "one pass over the %zu events:     %7.3f s (each event's type read; %zu "
        "sequencer-specific events)\n",
        events, pass, found);
    std::printf("one pipeline pass (EraseEndOfTrack): %7.3f s\n", pipelinePass);
    auto line = [&](const char* name, double seconds) {
        std::printf("%-36s%7.3f s = %.2f passes, %.2f pipeline passes\n", name, seconds,
                    seconds / pass, seconds / pipelinePass);
    };
    line("XFReplaceSM (f0 --xf-text):", replace);
    line("XFAppendSM (f1 --xf-text):", append);
    line("XFAppendLyric (f1 --lyrics):", lyric);
    line("XFAppend0Lyric + re-sort (f0 --lyrics):", lyric0);
    line("merge f0, whole pipeline:", merge);
    line("merge f0 --xf-text, whole pipeline:", mergeXF);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- one process per conversion

extern "C" char** environ;

struct Usage {
    double seconds = 0;  // processor time (user and system)
    double wall = 0;     // wall-clock time
    double peakMB = 0;
    bool ok = false;
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs a command with its output thrown away and measures its processor time and peak memory.
Usage RunOnce(const std::vector<std::string>& command) {
    std::vector<char*> args;
    for (const std::string& a : command)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Usage u;
    const double start = Now();
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return u;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage r {};
    if (wait4(pid, &status, 0, &r) != pid) return u;
    u.wall = Now() - start;
    u.seconds =
        r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    u.peakMB = r.ru_maxrss / 1024.0;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return u;
}

// The least processor time and peak memory of a few runs (the machine's other work only ever
// adds to them).
// before runs ahead of each run, untimed.
Usage Run(const std::vector<std::string>& command, int runs,
          const std::function<void()>& before = nullptr) {
    Usage best;
    best.seconds = best.wall = best.peakMB = 1e30;
    for (int i = 0; i < runs; ++i) {
        if (before) before();
        Usage u = RunOnce(command);
        if (!u.ok) return u;
        best.seconds = std::min(best.seconds, u.seconds);
        best.wall = std::min(best.wall, u.wall);
        best.peakMB = std::min(best.peakMB, u.peakMB);
        best.ok = true;
    }
    return best;
}

// The middle value (the upper one of an even number).
double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Two commands run in turn (a run of one next to a run of the other, which goes first changing
// each time), the least of each, and the median of the ratios of b's wall time to a's in each
// such pair: a comparison that the machine's other work, which comes and goes, weighs on alike.
struct InTurn {
    Usage a, b;
    double ratio = 0;  // median of the pairs' b.wall / a.wall
};
InTurn RunInTurn(const std::vector<std::string>& a, const std::vector<std::string>& b, int runs,
                 const std::function<void()>& before) {
    InTurn best;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        Usage ua, ub;
        if (i % 2 == 0) {
            ua = Run(a, 1, before);
            ub = Run(b, 1, before);
        } else {
            ub = Run(b, 1, before);
            ua = Run(a, 1, before);
        }
        if (!ua.ok || !ub.ok) return {ua, ub, 0};
        for (auto [bestOf, u] : {std::pair{&best.a, ua}, std::pair{&best.b, ub}}) {
            if (i == 0) *bestOf = u;
            bestOf->seconds = std::min(bestOf->seconds, u.seconds);
            bestOf->wall = std::min(bestOf->wall, u.wall);
            bestOf->peakMB = std::min(bestOf->peakMB, u.peakMB);
        }
        ratios.push_back(ub.wall / ua.wall);
    }
    best.ratio = Median(ratios);
    return best;
}

bool Installed(const char* program) {
    return RunOnce({"sh", "-c", std::string("command -v ") + program}).ok;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct Row {
    std::string name;
    Usage kadenzo;
    Usage reference;  // midicsv or csvmidi on the same song
    const char* referenceName;
};

// Documents of one shape each, twice the size of the largest song, converted to SMF: a crafted
// document under the input cap must read in time and memory in proportion to its size. And the
// largest song through a pipe (standard input) against the same from its file.
void Hostile(const std::string& cli, const std::filesystem::path& dir, double songMB, int runs) {
    const size_t size = static_cast<size_t>(2 * songMB * 1048576);
    const std::string head = "%MIDIFILE\n@MThd\n@FORMAT\t1\n@TIMEBASE\t480\n@END\n@MTrk\n";
    const struct {
        const char* name;
        std::function<std::string()> body;
    } shapes[] = {
        {"one line of tabs", [&] { return "001|1|000\t" + std::string(size, '\t') + "\n"; }},
        {"one text of one line",
         [&] { return "001|1|000\t@TXT\t\"" + std::string(size, 'a') + "\"\n"; }},
        {"one system exclusive line",
         [&] {
             std::string line = "001|1|000\t@F0";
             while (line.size() < size)
                 line += " 7F";
             return line + " @EE\n";
         }},
        {"empty lines", [&] { return std::string(size, '\n'); }},
        {"continuation lines",
         [&] {
             const std::string row = "\t$00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n";
             std::string body = "001|1|000\t@F0 00\n";
             while (body.size() < size)
                 body += row;
             return body;
         }},
    };
    std::printf("\ndocuments of %.1f MB of one shape to SMF\n", size / 1048576.0);
    std::printf("%-28s %9s %10s %10s\n", "document", "time s", "memory MB", "x size");
    for (const auto& shape : shapes) {
        WriteFile(dir / "shape.slg", head + shape.body() + "@END\n");
        const Usage u =
            Run({cli, (dir / "shape.slg").string(), "-o", (dir / "shape.mid").string()}, runs);
        std::printf("%-28s %9.3f %10.0f %10.2f\n", shape.name, u.seconds, u.peakMB,
                    u.peakMB / (size / 1048576.0));
    }
    std::filesystem::remove(dir / "shape.slg");
    const std::string song = (dir / "song.mid").string(), out = (dir / "pipe.slg").string();
    const Usage file = Run({cli, song, "-o", out}, runs);
    const Usage pipe =
        Run({"sh", "-c", "cat '" + song + "' | '" + cli + "' - -o '" + out + "'"}, runs);
    std::printf("largest song from its file %.3f s, through a pipe %.3f s (with cat)\n",
                file.seconds, pipe.seconds);
}

// The largest song on one thread and on two: the tracks of a song are read and made ready side by
// side; format 0 and by-channel then merge them on one thread.
// The outputs go to `outDir`: next to the songs, or to a folder in memory, where no disk takes
// them and only the processors count.
void OneSongOnTwoThreads(const std::string& cli, const std::filesystem::path& dir,
                         const std::filesystem::path& outDir, const char* where, double mb,
                         int runs) {
    auto at = [&dir](const char* name) { return (dir / name).string(); };
    const std::string slgOut = (outDir / "j.slg").string(), smfOut = (outDir / "j.mid").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
    } conversions[] = {
        {"SMF -> SLG", {at("song.mid"), "-o", slgOut}},
        {"SLG -> SMF", {at("song.slg"), "-o", smfOut}},
        {"SMF -> SMF own tracks", {"-f", "1", at("song.mid"), "-o", smfOut}},
        {"SMF -> SMF format 0", {"-f", "0", at("song.mid"), "-o", smfOut}},
        {"SMF -> SMF by channel", {"--by-channel", at("song.mid"), "-o", smfOut}},
    };
    std::printf(
        "\nsong of %.1f MB SMF on one thread (-j 1) and on two (-j 2), %s, in turn: wall time "
        "and peak memory, the least of %d runs; ratio of the least times, and the median ratio "
        "of the runs side by side\n",
        mb, where, runs);
    std::printf("%-22s %9s %9s %7s %7s %9s %9s %7s\n", "conversion", "-j 1 s", "-j 2 s", "ratio",
                "median", "-j 1 MB", "-j 2 MB", "x SMF");
    for (const auto& c : conversions) {
        std::vector<std::string> one = {cli, "-j", "1"}, two = {cli, "-j", "2"};
        one.insert(one.end(), c.args.begin(), c.args.end());
        two.insert(two.end(), c.args.begin(), c.args.end());
        // A new file each time: replacing the last run's output would add the file system's
        // freeing of its blocks, the same for both.
        const auto fresh = [&] {
            std::filesystem::remove(slgOut);
            std::filesystem::remove(smfOut);
        };
        const auto [a, b, ratio] = RunInTurn(one, two, runs, fresh);
        if (!a.ok || !b.ok) {
            std::printf("%-22s failed\n", c.name);
            continue;
        }
        std::printf("%-22s %9.3f %9.3f %7.2f %7.2f %9.0f %9.0f %7.1f\n", c.name, a.wall, b.wall,
                    b.wall / a.wall, ratio, a.peakMB, b.peakMB, b.peakMB / mb);
    }
    std::filesystem::remove(slgOut);
    std::filesystem::remove(smfOut);
}

// Batches: many small songs, songs of the sizes a collection of real songs has (1 to 200 KB),
// and a few large ones, with the default number of threads (one per processor, more for small
// files) against one thread. With unsynced (a build that never syncs its outputs), the batches at
// one thread are also run against it: what waiting for the disk costs.
void Batches(const std::string& cli, const std::filesystem::path& dir,
             const std::filesystem::path& outDir, const char* where, int runs,
             const std::string& unsynced, bool smoke) {
    std::printf(
        "\nbatches to SLG with the default threads (%u processors) and with -j 1, %s, in turn: "
        "wall time, the least of %d runs; ratio of the least times, and the median ratio of the "
        "runs side by side",
        std::thread::hardware_concurrency(), where, runs);
    if (!unsynced.empty()) std::printf("; and -j 1 of a build that never syncs, in turn with -j 1");
    std::printf("\n%-34s %9s %9s %7s %7s", "batch", "-j 1 s", "default s", "ratio", "median");
    if (!unsynced.empty()) std::printf(" %10s %7s", "unsynced s", "median");
    std::printf("\n");
    const struct {
        const char* name;
        int files;
        int shape;  // 0: small songs of different lengths, 1: 1 to 200 KB, 2: 10 MB each
    } batches[] = {
        {"300 small songs", 300, 0}, {"300 songs of 1-200 KB", 300, 1}, {"4 songs of 10 MB", 4, 2}};
    for (const auto& batch : batches) {
        const std::filesystem::path in = dir / "batch", out = outDir / "batch-out";
        std::filesystem::create_directories(in);
        std::vector<std::string> files;
        // A smoke run: a tenth of the files, and large songs of half a megabyte.
        const std::string large =
            batch.shape == 2 ? bench::MakeSong(bench::EventsPerTrack(smoke ? 0.5 : 10), 16, false)
                             : std::string();
        for (int i = 0; i < (smoke ? batch.files / 10 + 1 : batch.files); ++i) {
            const std::filesystem::path file = in / ("song" + std::to_string(i) + ".mid");
            // Four tracks of n events take about 16 bytes an event.
            const int kilobytes = 1 + (i * 7919) % 200;
            WriteFile(file, batch.shape == 2   ? large
                            : batch.shape == 1 ? bench::MakeSong(kilobytes * 64, 4, false)
                                               : bench::MakeSong(20 + i % 400, 4, false));
            files.push_back(file.string());
        }
        const std::vector<std::string> options = {"-q", "--force", "-t", "slg", "-d", out.string()};
        std::vector<std::string> one = {cli, "-j", "1"}, all = {cli}, other = {unsynced, "-j", "1"};
        for (std::vector<std::string>* command : {&one, &all, &other}) {
            command->insert(command->end(), options.begin(), options.end());
            command->insert(command->end(), files.begin(), files.end());
        }
        const auto fresh = [&] { std::filesystem::remove_all(out); };
        const auto [a, b, ratio] = RunInTurn(one, all, runs, fresh);
        if (!a.ok || !b.ok) {
            std::printf("%-34s failed\n", batch.name);
        } else {
            std::printf("%-34s %9.3f %9.3f %7.2f %7.2f", batch.name, a.wall, b.wall,
                        b.wall / a.wall, ratio);
            if (!unsynced.empty()) {
                const auto [synced, without, against] = RunInTurn(one, other, runs, fresh);
                if (without.ok) std::printf(" %10.3f %7.2f", without.wall, 1 / against);
            }
            std::printf("\n");
        }
        std::filesystem::remove_all(in);
        std::filesystem::remove_all(out);
    }
}

// The conversions of the largest song on one thread, this build in turn with another one (an
// earlier build, to see what a change did): wall time, the least of runs, and the median ratio.
void Against(const std::string& cli, const std::string& other, const std::filesystem::path& dir,
             int runs) {
    auto at = [&dir](const char* name) { return (dir / name).string(); };
    const struct {
        const char* name;
        std::vector<std::string> args;
    } conversions[] = {
        {"SMF -> SLG", {at("song.mid"), "-o", at("a.slg")}},
        {"SLG -> SMF", {at("song.slg"), "-o", at("a.mid")}},
        {"SMF -> SMF own tracks", {"-f", "1", at("song.mid"), "-o", at("a.mid")}},
        {"SMF -> SMF format 0", {"-f", "0", at("song.mid"), "-o", at("a.mid")}},
        {"SMF -> SMF by channel", {"--by-channel", at("song.mid"), "-o", at("a.mid")}},
    };
    std::printf(
        "\nlargest song on one thread (-j 1), this build in turn with %s: wall time, the "
        "least of %d runs, and the median ratio of the runs side by side\n",
        other.c_str(), runs);
    std::printf("%-22s %9s %9s %7s\n", "conversion", "this s", "other s", "median");
    for (const auto& c : conversions) {
        std::vector<std::string> ours = {cli, "-j", "1"}, theirs = {other, "-j", "1"};
        ours.insert(ours.end(), c.args.begin(), c.args.end());
        theirs.insert(theirs.end(), c.args.begin(), c.args.end());
        const auto fresh = [&] {
            std::filesystem::remove(at("a.slg"));
            std::filesystem::remove(at("a.mid"));
        };
        const auto [a, b, ratio] = RunInTurn(theirs, ours, runs, fresh);
        if (!a.ok || !b.ok)
            std::printf("%-22s failed\n", c.name);
        else
            std::printf("%-22s %9.3f %9.3f %7.2f\n", c.name, b.wall, a.wall, ratio);
    }
}

// What a run of the comparison measures.
struct CompareOptions {
    std::vector<double> sizes{10, 50};
    int runs = 3;
    std::string keep;
    bool smoke = false;    // one pass of each step, no pairs in turn: that the benchmark runs
    std::string against;   // another build's kadenzo-cli, run in turn with this one
    std::string unsynced;  // a build that never syncs its outputs, for the batches
};

int Compare(const CompareOptions& options) {
    const std::vector<double>& sizes = options.sizes;
    const int runs = options.runs;
    const std::string& keep = options.keep;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::string cli = (self.parent_path() / "kadenzo-cli").string();
    const std::filesystem::path dir = !keep.empty()
                                          ? std::filesystem::path(keep)
                                          : std::filesystem::temp_directory_path() /
                                                ("kadenzo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto at = [&dir](const char* name) { return (dir / name).string(); };
    const bool reference = Installed("midicsv") && Installed("csvmidi");
    std::printf(
        "processor time (user + system) and peak memory of one process per conversion on one\n"
        "thread (-j 1), the least of %d runs; ratio = Kadenzo's time / the reference's time\n",
        runs);
    if (!reference) std::printf("(midicsv and csvmidi are not installed: no ratios)\n");
    std::vector<double> firstTimes;
    double firstMB = 0;
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int perTrack = bench::EventsPerTrack(sizes[s]);
        const std::string smf = bench::MakeSong(perTrack, 16, false);
        WriteFile(dir / "song.mid", smf);
        const double mb = smf.size() / 1048576.0;
        if (s == 0) firstMB = mb;
        std::printf("\nsong of %.1f MB SMF (%d events a track, 17 tracks)\n", mb, perTrack);
        std::printf("%-22s %9s %9s %10s %10s %9s %9s\n", "conversion", "time s", "MB/s",
                    "memory MB", "x SMF", "ref s", "ratio");
        std::vector<Row> rows;
        Usage toCsv, fromCsv;
        if (reference) {
            toCsv = Run({"midicsv", at("song.mid"), at("song.csv")}, runs);
            fromCsv = Run({"csvmidi", at("song.csv"), at("csv.mid")}, runs);
        }
        rows.push_back({"SMF -> SLG",
                        Run({cli, "-j", "1", at("song.mid"), "-o", at("song.slg")}, runs), toCsv,
                        "midicsv"});
        rows.push_back({"SLG -> SMF",
                        Run({cli, "-j", "1", at("song.slg"), "-o", at("back.mid")}, runs), fromCsv,
                        "csvmidi"});
        rows.push_back(
            {"SMF -> SMF own tracks",
             Run({cli, "-j", "1", "-f", "1", at("song.mid"), "-o", at("copy.mid")}, runs), fromCsv,
             "csvmidi"});
        rows.push_back({"SMF -> SMF format 0",
                        Run({cli, "-j", "1", "-f", "0", at("song.mid"), "-o", at("f0.mid")}, runs),
                        fromCsv, "csvmidi"});
        rows.push_back(
            {"SMF -> SMF by channel",
             Run({cli, "-j", "1", "--by-channel", at("song.mid"), "-o", at("ch.mid")}, runs),
             fromCsv, "csvmidi"});
        for (const Row& r : rows) {
            if (!r.kadenzo.ok) {
                std::printf("%-22s failed\n", r.name.c_str());
                continue;
            }
            std::printf("%-22s %9.3f %9.1f %10.0f %10.1f", r.name.c_str(), r.kadenzo.seconds,
                        mb / r.kadenzo.seconds, r.kadenzo.peakMB, r.kadenzo.peakMB / mb);
            if (r.reference.ok)
                std::printf(" %9.3f %9.2f  (%s)", r.reference.seconds,
                            r.kadenzo.seconds / r.reference.seconds, r.referenceName);
            std::printf("\n");
            if (s == 0)
                firstTimes.push_back(r.kadenzo.seconds);
            else if (firstTimes.size() == rows.size())
                std::printf("%-22s %9s growth from the first song: %.2f for %.1f times the size\n",
                            "", "", r.kadenzo.seconds / firstTimes[&r - &rows[0]], mb / firstMB);
        }
    }
    // A small song converted by one process per file, as scripts and make rules do.
    const std::string small = bench::MakeSong(200, 4, false);
    WriteFile(dir / "small.mid", small);
    // Each process is timed on its own, ours and the reference's in turn, and the median of each
    // is compared: a process that the machine's other work held up does not count.
    const int processes = options.smoke ? 3 : 101;
    std::vector<double> ours, theirs;
    for (int i = 0; i < processes; ++i) {
        ours.push_back(RunOnce({cli, at("small.mid"), "-o", at("small.slg")}).seconds);
        if (reference)
            theirs.push_back(RunOnce({"midicsv", at("small.mid"), at("small.csv")}).seconds);
    }
    const double ourMedian = Median(ours);
    std::printf("\nsmall song (%zu bytes) by one process per file, median of %d processes: %.2f ms",
                small.size(), processes, ourMedian * 1000);
    if (reference) {
        const double theirMedian = Median(theirs);
        std::printf(", midicsv %.2f ms, ratio %.2f", theirMedian * 1000, ourMedian / theirMedian);
    }
    std::printf("\n");
    // Two threads run at their best only when both processors do, one thread when either does:
    // the pairs run side by side need more runs than a command alone for the least of each to
    // compare like with like.
    const int inTurn = options.smoke ? 1 : std::max(runs, 11);
    const double mb = std::filesystem::file_size(dir / "song.mid") / 1048576.0;
    if (!options.against.empty()) Against(cli, options.against, dir, inTurn);
    OneSongOnTwoThreads(cli, dir, dir, "the output on the disk", mb, inTurn);
    Batches(cli, dir, dir, "the output on the disk", inTurn, options.unsynced, options.smoke);
    // The same in a folder in memory: what the threads give where the disk does not hold them up
    // (the SLG of the large song is almost 7 times its size, which the disk has to take in).
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm/kadenzo-bench-" + std::to_string(getpid());
    if (std::filesystem::space("/dev/shm", error).available > 8 * mb * 1048576 &&
        std::filesystem::create_directory(memory, error)) {
        OneSongOnTwoThreads(cli, dir, memory, "the output in memory (/dev/shm)", mb, inTurn);
        Batches(cli, dir, memory, "the output in memory (/dev/shm)", inTurn, {}, options.smoke);
        std::filesystem::remove_all(memory, error);
    }
    Hostile(cli, dir, sizes.back(), runs);
    if (keep.empty()) std::filesystem::remove_all(dir);
    return 0;
}

int Steps(int argc, char** argv) {
    const int perTrack = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int tracks = argc > 2 ? std::atoi(argv[2]) : 16;
    const bool xf = argc > 3 && std::string(argv[3]) == "xf";
    const std::string smf = bench::MakeSong(perTrack, tracks, xf);
    if (const char* save = std::getenv("KADENZO_BENCH_SAVE")) {
        // Keeps the generated song, to profile or to convert it with the command line.
        if (FILE* f = std::fopen(save, "wb")) {
            std::fwrite(smf.data(), 1, smf.size(), f);
            std::fclose(f);
        }
    }
    Message::StderrSink sink;
    Song song(sink);
    Converter conv(song);
    song.gF = "bench.mid";
    bool ok = false;
    double read = Seconds([&] { ok = conv.ReadBytes(smf); });
    if (!ok) {
        std::fprintf(stderr, "the generated song did not read\n");
        return 1;
    }
    const size_t events = song.gEvents.size();
    size_t smfOut = 0, slgOut = 0;
    double writeSmf = Seconds([&] {
        conv.Prepare(WriteOptions{});
        smfOut = conv.SMFBytes().size();
    });
    double merge = Seconds([&] {
        WriteOptions o;
        o.format = 0;
        conv.Prepare(o);
        smfOut = conv.SMFBytes().size();
    });
    double rebuild = Seconds([&] {
        WriteOptions o;
        o.reConstruct = true;
        conv.Prepare(o);
    });
    if (xf) BenchXF(conv);  // on the song read from the SMF
    std::string slg;
    double writeSlg = Seconds([&] {
        conv.Prepare(WriteOptions{});
        slg = conv.SLGText();
        slgOut = slg.size();
    });
    // The way back: the document read and written as SMF again.
    size_t backOut = 0;
    song.gF = "bench.slg";
    double readSlg = Seconds([&] { ok = conv.ReadBytes(std::move(slg)); });
    if (!ok) {
        std::fprintf(stderr, "the written document did not read\n");
        return 1;
    }
    double writeBack = Seconds([&] {
        conv.Prepare(WriteOptions{});
        backOut = conv.SMFBytes().size();
    });
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double mb = 1024.0 * 1024.0;
    std::printf("times are processor seconds\n");
    std::printf("input: %.1f MB SMF, %zu events in %d tracks\n", smf.size() / mb, events,
                tracks + 1);
    std::printf("read SMF:          %7.3f s  %6.1f MB/s  %5.2f M events/s\n", read,
                smf.size() / mb / read, events / 1e6 / read);
    std::printf("write SMF (keep):  %7.3f s  (%.1f MB)\n", writeSmf, smfOut / mb);
    std::printf("merge + write f0:  %7.3f s\n", merge);
    std::printf("rebuild by channel:%7.3f s\n", rebuild);
    std::printf("write SLG:         %7.3f s  (%.1f MB of text, %.1f MB/s)\n", writeSlg, slgOut / mb,
                slgOut / mb / writeSlg);
    std::printf("read SLG:          %7.3f s  %6.1f MB/s\n", readSlg, slgOut / mb / readSlg);
    std::printf("SLG -> SMF:        %7.3f s  %6.1f MB/s of text (%.1f MB of SMF)\n",
                readSlg + writeBack, slgOut / mb / (readSlg + writeBack), backOut / mb);
    std::printf("peak memory:       %.0f MB (%.0f bytes per event)\n", usage.ru_maxrss / 1024.0,
                usage.ru_maxrss * 1024.0 / events);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // "steps", or a first argument that is a number: the steps in this process.
    if (!args.empty() &&
        (args[0] == "steps" || std::isdigit(static_cast<unsigned char>(args[0][0]))))
        return args[0] == "steps" ? Steps(argc - 1, argv + 1) : Steps(argc, argv);
    CompareOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool valued = i + 1 < args.size();
        if (args[i] == "--smoke") options.smoke = true;
        if (!valued) continue;
        if (args[i] == "--keep") options.keep = args[i + 1];
        if (args[i] == "--against") options.against = args[i + 1];
        if (args[i] == "--unsynced") options.unsynced = args[i + 1];
        if (args[i] == "--runs") options.runs = std::max(1, std::atoi(args[i + 1].c_str()));
        if (args[i] == "--sizes") {
            options.sizes.clear();
            std::string list = args[i + 1];
            for (size_t start = 0; start <= list.size();) {
                size_t comma = list.find(',', start);
                if (comma == std::string::npos) comma = list.size();
                options.sizes.push_back(std::atof(list.substr(start, comma - start).c_str()));
                start = comma + 1;
            }
        }
    }
    if (options.smoke) options.runs = 1;
    return Compare(options);
}
