// Converting one or more files: where each goes, the conversion of one file, and the loop over
// all of them, one after the other or on threads that take the files in turn.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/Commands.h"
#include "model/Converter.h"
#include "model/Song.h"
#include "model/Utility.h"
#include "platform/FileIO.h"
#include "slg/SlgWriter.h"
#include "smf/SmfWriter.h"

namespace {

// One input and where it goes.
struct Job {
    std::string input;
    std::string target;  // the output path; "-": standard output
    OutputType type = OutputType::SMF;
    int sameTargetBefore = -1;  // the nearest earlier job with the same target
    int targetIsInput = -1;     // the input of the run that the target is, by any name
    bool large = false;         // the input is large enough to keep a processor busy a while
};

// What became of one input.
struct Outcome {
    bool done = false;
    bool written = false;  // its output was written
    bool stopped = false;  // a stop message came, or nothing was written
    bool cautioned = false;
    bool refused = false;  // the options asked for do not fit the song (a usage error)
    bool waiting = false;  // written, waiting to take its name with the files of its group
    std::string lines;     // its message lines, kept while other files are converted
};

// ---------------------------------------------------------------- where each input goes

// The name of an input's output in the -d folder: its own name with the type's extension in
// place of its own, or added when it has none.
std::string NameInFolder(const std::string& input, OutputType type) {
    const std::string name = FileIO::DisplayName(input);
    const char* ext = type == OutputType::SLG ? "SLG" : "MID";
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return name + "." + ext;
    return Files::ChangeExtension(name, ext);
}

// Which file a path names (device and inode), and its size, when it exists.
bool Identify(const std::string& path, std::pair<dev_t, ino_t>& id, off_t* size = nullptr) {
    struct stat st {};
    if (path == "-" || ::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    if (size) *size = st.st_size;
    return true;
}

// From this size an input's conversion is bound by the processor and its song takes memory
// worth counting; a smaller one's time goes mostly to waiting for the disk.
constexpr off_t kLargeInput = off_t(4) << 20;

std::vector<Job> PlanJobs(const CliOptions& o) {
    std::string dir = o.dir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // The inputs of the run, by the files they name: no output may be one of them, whatever
    // its name and with or without --force, since it may still have to be read.
    std::map<std::pair<dev_t, ino_t>, int> inputs;
    // Standard input may be of any length.
    std::vector<bool> large(o.inputs.size(), true);
    for (size_t i = 0; i < o.inputs.size(); ++i) {
        std::pair<dev_t, ino_t> id;
        off_t size = 0;
        if (Identify(o.inputs[i], id, &size)) {
            inputs.emplace(id, static_cast<int>(i));
            large[i] = size >= kLargeInput;
        } else if (o.inputs[i] != "-") {
            large[i] = false;  // it stops at once
        }
    }
    std::vector<Job> jobs;
    for (const std::string& input : o.inputs) {
        Job job;
        job.input = input;
        job.large = large[jobs.size()];
        if (dir.empty()) {
            job.target = o.output;
            job.type = o.TypeFor(o.output);
        } else {
            job.type = o.TypeFor("");
            job.target = (dir == "/" ? "" : dir) + "/" + NameInFolder(input, job.type);
        }
        for (int i = static_cast<int>(jobs.size()) - 1; i >= 0 && job.sameTargetBefore < 0; --i)
            if (jobs[static_cast<size_t>(i)].target == job.target) job.sameTargetBefore = i;
        if (std::pair<dev_t, ino_t> id; Identify(job.target, id)) {
            const auto found = inputs.find(id);
            if (found != inputs.end()) job.targetIsInput = found->second;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// The earlier job of this run that wrote the target of job i, or -1.
int WrittenBefore(const std::vector<Job>& jobs, const std::vector<Outcome>& outcomes, size_t i) {
    for (int j = jobs[i].sameTargetBefore; j >= 0;
         j = jobs[static_cast<size_t>(j)].sameTargetBefore)
        if (outcomes[static_cast<size_t>(j)].written) return j;
    return -1;
}

// ---------------------------------------------------------------- one file

OutputRequest RequestFor(const Job& job, const CliOptions& o) {
    OutputRequest request;
    request.fileType =
        job.type == OutputType::SLG ? WriteOptions::FileType::SLG : WriteOptions::FileType::SMF;
    request.format = o.format;
    request.byChannel = o.byChannel;
    request.xfText = o.xfText;
    request.lyrics = o.lyrics;
    return request;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

Outcome Stopped() {
    Outcome outcome;
    outcome.stopped = true;
    return outcome;
}

Outcome Stopped(CliSink& sink, const std::string& message, const std::string& explanation) {
    sink.Show(Message::Kind::Stop, message, explanation, {});
    return Stopped();
}

// Writes the song just read to the job's output.
Outcome WriteSong(Converter& converter, const Job& job, const CliRun& run, CliSink& sink,
                  ProgressBar* bar) {
    Song& song = converter.song;
    Outcome outcome;
    WriteOptions options;
    std::string why;
    if (!ResolveOutput(song, RequestFor(job, run.options), options, why)) {
        sink.Usage(why);
        outcome.stopped = outcome.refused = true;
        return outcome;
    }
    sink.StartWriting(OutputName(job.target));
    if (bar) bar->StartWrite(song, song.gEvents.size(), converter.InputLength());
    outcome.written = converter.Write(options, run.settings, job.target);
    if (bar) bar->Finish();
    outcome.stopped = !outcome.written || sink.Stopped();
    if (!outcome.stopped) {
        // Options that found nothing to convert in the song say so.
        sink.About(InputName(job.input));
        for (const OutputNote& note : converter.NothingConverted(options))
            song.Note(note.message, note.explanation);
    }
    outcome.cautioned = sink.Cautioned();
    return outcome;
}

Outcome ConvertFile(const Job& job, const CliRun& run, CliSink& sink, ProgressBar* bar,
                    OutputPlace place) {
    const CliOptions& o = run.options;
    sink.StartFile(InputName(job.input));
    if (FileIO::RefuseOwnInput(job.input, job.target, sink)) return Stopped();
    if (job.targetIsInput >= 0)
        return Stopped(
            sink,
            Tr("書き出し先 %1 は、この実行の入力ファイル %2 です。", job.target,
               o.inputs[static_cast<size_t>(job.targetIsInput)]),
            Tr("入力ファイルには書き出しません。別の名前か別のフォルダを指定してください。"));
    if (!o.dir.empty() && !o.force && Exists(job.target))
        return Stopped(sink, Tr("書き出し先 %1 は既にあります。", job.target),
                       Tr("上書きするには --force を指定してください。"));
    Song song(sink);
    Converter converter(song);
    converter.TrackThreads = run.trackThreads;
    converter.Outputs = place;
    // A song that keeps every track as it is is written while it is read, a track at a time.
    std::unique_ptr<SlgStreamWriter> slg;
    std::unique_ptr<SmfStreamWriter> smf;
    if (job.target != "-") {
        if (job.type == OutputType::SLG) {
            slg = std::make_unique<SlgStreamWriter>(job.target, RequestFor(job, o), run.settings,
                                                    place);
            converter.StreamTracks = slg.get();
        } else {
            smf = std::make_unique<SmfStreamWriter>(job.target, RequestFor(job, o), place);
            converter.StreamTracks = smf.get();
        }
    }
    sink.StartFile(InputName(job.input), bar ? &song : nullptr);
    const bool read = converter.Read(job.input, run.settings);
    if (bar) bar->Finish();
    if (!read) return Stopped();  // the reader told why
    if (!converter.Streamed()) return WriteSong(converter, job, run, sink, bar);
    Outcome outcome;
    sink.StartWriting(OutputName(job.target));
    // Tracks merged or rebuilt are written once the read is over, with a bar of their own.
    if (bar && smf && smf->EventsLeft() > 0)
        bar->StartWrite(song, smf->EventsLeft(), converter.InputLength());
    outcome.written = slg ? slg->Finish() : smf->Finish();
    if (bar) bar->Finish();
    outcome.stopped = !outcome.written || sink.Stopped();
    outcome.cautioned = sink.Cautioned();
    return outcome;
}

// One file converted, whatever the memory: an allocation that fails anywhere (the song, a
// streamed writer finishing its file) stops this file with its message, and the output being
// written is dropped with its temporary file as the stack unwinds.
Outcome Convert(const Job& job, const CliRun& run, CliSink& sink, ProgressBar* bar,
                OutputPlace place = {}) {
    try {
        return ConvertFile(job, run, sink, bar, place);
    } catch (const std::bad_alloc&) {
        if (bar) bar->Finish();
        sink.Show(Message::Kind::Stop, Tr("メモリが足りません。処理を中止します。"), {}, {});
        return Stopped();
    }
}

// A later input of the run that would write over the output of an earlier one.
Outcome RefuseRewrite(const Job& job, const Job& earlier, CliSink& sink) {
    sink.StartFile(InputName(job.input));
    return Stopped(
        sink, Tr("書き出し先 %1 には、この実行で %2 を書き出しました。", job.target, earlier.input),
        Tr("同じ名前の出力は上書きしません。別のフォルダに書き出してください。"));
}

// ---------------------------------------------------------------- outputs taking their names

// The files of a batch that wait to take their names together, at most: a sync of the disk for
// each file would cost most small files' time.
constexpr size_t kGroupFiles = 32;
constexpr uint64_t kGroupBytes = uint64_t(64) << 20;

// The outputs of a batch of files, and their lines. Each written file waits, as a temporary file,
// to take its name with the files of its group; the group is put on the disk at once and then
// named in the order of the files. Each file's lines are printed in the order of the files once
// its output has taken its name, or failed to (which is then one of its lines, and a stop).
class BatchOutputs {
public:
    BatchOutputs(const std::vector<Job>& jobs, std::vector<Outcome>& outcomes, const CliOptions& o)
        : jobs_(jobs), outcomes_(outcomes), options_(o), named_(jobs.size() > 1) {
        for (const Job& job : jobs)
            if (job.sameTargetBefore >= 0) waitedFor_.push_back(job.sameTargetBefore);
    }

    // Where the output of file i takes its name: with the group, when there is more than one.
    OutputPlace Place(size_t i) { return named_ ? OutputPlace{&group_, i} : OutputPlace{}; }
    // The outcome of file i is in, and those of the files before it: the group takes its names
    // once it is full, or at once after a large file (its own sync is most of its time) or one
    // whose output a later file needs to find; then the lines that are due are printed.
    void Collected(size_t i) {
        outcomes_[i].waiting = group_.Waits(i);
        size_t files = 0;
        uint64_t bytes = 0;
        group_.Waiting(i, files, bytes);
        const bool needed =
            std::find(waitedFor_.begin(), waitedFor_.end(), int(i)) != waitedFor_.end();
        if (jobs_[i].large || needed || files >= kGroupFiles || bytes >= kGroupBytes ||
            i + 1 == jobs_.size())
            Settle(i);
        for (; printed_ <= i && !outcomes_[printed_].waiting; ++printed_) {
            const std::string& lines = outcomes_[printed_].lines;
            std::fwrite(lines.data(), 1, lines.size(), stderr);
        }
    }
    // Every output before file i has taken its name, or failed to.
    size_t SettledUpTo() const { return settled_; }

private:
    void Settle(size_t upTo) {
        group_.Settle(upTo, [this](size_t order, int error) {
            Outcome& outcome = outcomes_[order];
            outcome.waiting = false;
            if (error == 0) return;
            const Job& job = jobs_[order];
            CliSink sink(options_.quiet, nullptr);
            sink.CaptureInto(&outcome.lines);
            sink.StartFile(InputName(job.input));
            sink.StartWriting(OutputName(job.target));
            sink.Show(
                Message::Kind::Stop,
                Tr(job.type == OutputType::SLG ? TrNoop("ファイルが書き込めません。")
                                               : TrNoop("ファイルに書き込むことができません。")),
                FileIO::WriteFailureText(error), {});
            outcome.written = false;
            outcome.stopped = true;
        });
        settled_ = upTo + 1;
    }

    const std::vector<Job>& jobs_;
    std::vector<Outcome>& outcomes_;
    const CliOptions& options_;
    const bool named_;
    OutputGroup group_;
    std::vector<int> waitedFor_;  // files whose outputs later files of the same name look for
    size_t printed_ = 0;          // the files whose lines have been printed
    size_t settled_ = 0;
};

// ---------------------------------------------------------------- threads

constexpr size_t kMaxThreads = 64;

// The files converted by a few threads, each taking the earliest file it may convert (one whose
// output no file still being converted may write, and a large one only while fewer than
// `largeAtOnce` large ones are under way); each file's lines are kept and printed in the order
// of the files, as they become due. Threads the system does not give are done without
// (Started() tells how many there are).
class ThreadPool {
public:
    ThreadPool(const std::vector<Job>& jobs, const CliRun& run, size_t size, size_t largeAtOnce,
               BatchOutputs& outputs)
        : jobs_(jobs),
          run_(run),
          largeAtOnce_(largeAtOnce),
          outputs_(outputs),
          outcomes_(jobs.size()),
          started_(jobs.size(), false),
          written_(jobs.size(), false) {
        threads_.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            try {
                threads_.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~ThreadPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        done_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    size_t Started() const { return threads_.size(); }

    // Collects the outcomes, in order, into outcomes.
    void Run(std::vector<Outcome>& outcomes) {
        for (size_t i = 0; i < jobs_.size(); ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                done_.wait(lock, [&] { return outcomes_[i].done; });
                outcomes[i] = std::move(outcomes_[i]);
                outcomes_[i].done = true;
            }
            outputs_.Collected(i);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                settled_ = outputs_.SettledUpTo();
                written_[i] = outcomes[i].written;
            }
            done_.notify_all();
        }
    }

private:
    // The next file to convert, or none when every file has been taken.
    bool Take(size_t& next, int& earlier) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            bool left = false;
            for (size_t i = 0; i < jobs_.size() && !ending_; ++i) {
                if (started_[i]) continue;
                left = true;
                // A file whose output an earlier file of the run writes waits until that one
                // has taken its name (or failed to).
                const int before = jobs_[i].sameTargetBefore;
                if (before >= 0 && settled_ <= static_cast<size_t>(before)) continue;
                if (jobs_[i].large && largeUnderWay_ >= largeAtOnce_) continue;
                started_[i] = true;
                if (jobs_[i].large) ++largeUnderWay_;
                next = i;
                earlier = -1;
                for (int j = before; j >= 0 && earlier < 0; j = jobs_[size_t(j)].sameTargetBefore)
                    if (written_[size_t(j)]) earlier = j;
                return true;
            }
            if (!left || ending_) return false;
            done_.wait(lock);
        }
    }

    void Work() {
        size_t i = 0;
        int earlier = -1;
        while (Take(i, earlier)) {
            CliSink sink(run_.options.quiet, nullptr);
            std::string lines;
            sink.CaptureInto(&lines);
            Outcome outcome;
            try {
                outcome = earlier >= 0
                              ? RefuseRewrite(jobs_[i], jobs_[static_cast<size_t>(earlier)], sink)
                              : Convert(jobs_[i], run_, sink, nullptr, outputs_.Place(i));
            } catch (const std::bad_alloc&) {
                outcome = Stopped();
            }
            outcome.lines = std::move(lines);
            outcome.done = true;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                outcomes_[i] = std::move(outcome);
                if (jobs_[i].large) --largeUnderWay_;
            }
            done_.notify_all();
        }
    }

    const std::vector<Job>& jobs_;
    const CliRun& run_;
    const size_t largeAtOnce_;
    BatchOutputs& outputs_;
    size_t largeUnderWay_ = 0;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<Outcome> outcomes_;
    std::vector<bool> started_;
    std::vector<bool> written_;  // of the files collected, whether their output was written
    size_t settled_ = 0;         // the files before this one have taken their names
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// ---------------------------------------------------------------- the loop

size_t Processors() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
}

size_t WantedThreads(const CliOptions& o) {
    return o.jobs > 0 ? std::min(static_cast<size_t>(o.jobs), kMaxThreads) : Processors();
}

// Small files by default go on more threads than there are processors: each spends most of
// its time waiting for its output to reach the disk, and the disk takes several such waits
// at once about as fast as one.
constexpr size_t kWaitingFilesPerProcessor = 4;

size_t FileThreads(const CliOptions& o, const std::vector<Job>& jobs) {
    const size_t wanted = WantedThreads(o);
    const bool small = std::any_of(jobs.begin(), jobs.end(), [](const Job& j) { return !j.large; });
    const size_t threads =
        o.jobs > 0 || !small ? wanted : std::min(wanted * kWaitingFilesPerProcessor, kMaxThreads);
    return std::min(threads, jobs.size());
}

bool MakeFolder(const std::string& dir, CliSink& sink) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error && std::filesystem::is_directory(dir, error)) return true;
    sink.About(dir);
    sink.Show(Message::Kind::Stop, Tr("書き出し先のフォルダを作ることができません。"),
              "(" + FileIO::SystemErrorText(error ? error.value() : ENOTDIR) + ")", {});
    return false;
}

}  // namespace

int RunConversions(const CliRun& run, CliSink& sink) {
    const CliOptions& o = run.options;
    if (!o.dir.empty() && !MakeFolder(o.dir, sink)) return 1;
    const std::vector<Job> jobs = PlanJobs(o);
    std::vector<Outcome> outcomes(jobs.size());
    // Files are converted side by side; threads that no file takes go to the tracks of a song.
    // Large files, which keep a processor busy and hold their song, are never more at once
    // than the threads asked for.
    const size_t wanted = WantedThreads(o);
    const size_t threads = FileThreads(o, jobs);
    CliRun files = run;
    files.trackThreads =
        static_cast<int>(std::max<size_t>(1, wanted / std::max<size_t>(1, jobs.size())));
    BatchOutputs outputs(jobs, outcomes, o);
    bool pooled = false;
    if (threads > 1) {
        ThreadPool pool(jobs, files, threads, wanted, outputs);
        // Without a thread from the system, the files are converted on this one.
        if (pool.Started() > 0) {
            pool.Run(outcomes);
            pooled = true;
        }
    }
    if (!pooled) {
        // One file at a time on this thread, with the progress bar for a large one.
        for (size_t i = 0; i < jobs.size(); ++i) {
            const int earlier = WrittenBefore(jobs, outcomes, i);
            // A batch keeps each file's lines until its output has taken its name.
            CliSink own(o.quiet, &files.bar);
            CliSink& said = jobs.size() > 1 ? own : sink;
            std::string lines;
            if (jobs.size() > 1) own.CaptureInto(&lines);
            outcomes[i] = earlier >= 0
                              ? RefuseRewrite(jobs[i], jobs[static_cast<size_t>(earlier)], said)
                              : Convert(jobs[i], files, said, &files.bar, outputs.Place(i));
            outcomes[i].lines = std::move(lines);
            outcomes[i].done = true;
            outputs.Collected(i);
        }
    }

    size_t converted = 0, stopped = 0, cautioned = 0;
    bool refused = false;
    for (const Outcome& outcome : outcomes) {
        refused = refused || outcome.refused;
        if (outcome.stopped) {
            ++stopped;
        } else {
            ++converted;
            if (outcome.cautioned) ++cautioned;
        }
    }
    if (jobs.size() > 1)
        sink.Print(Tr("変換 %1、中止 %2、警告あり %3", converted, stopped, cautioned));
    return refused ? 2 : stopped > 0 ? 1 : 0;
}
