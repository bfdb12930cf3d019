// Converting one or more files: where each goes, the conversion of one file, and the loop over
// all of them, in this process or in worker processes that each convert one file.
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <vector>

#include "cli/Commands.h"
#include "model/Converter.h"
#include "model/MyGlobal.h"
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
};

// What became of one input.
struct Outcome {
    bool done = false;
    bool written = false;  // its output was written
    bool stopped = false;  // a stop message came, or nothing was written
    bool cautioned = false;
    bool refused = false;  // the options asked for do not fit the song (a usage error)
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

// Which file a path names (device and inode), when it exists.
bool Identify(const std::string& path, std::pair<dev_t, ino_t>& id) {
    struct stat st {};
    if (path == "-" || ::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

std::vector<Job> PlanJobs(const CliOptions& o) {
    std::string dir = o.dir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // The inputs of the run, by the files they name: no output may be one of them, whatever
    // its name and with or without --force, since it may still have to be read.
    std::map<std::pair<dev_t, ino_t>, int> inputs;
    for (size_t i = 0; i < o.inputs.size(); ++i)
        if (std::pair<dev_t, ino_t> id; Identify(o.inputs[i], id))
            inputs.emplace(id, static_cast<int>(i));
    std::vector<Job> jobs;
    for (const std::string& input : o.inputs) {
        Job job;
        job.input = input;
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

Outcome Stopped(const std::string& message, const std::string& explanation) {
    Message::DialogStopShow(message, explanation);
    return Stopped();
}

// Writes the song just read to the job's output.
Outcome WriteSong(Converter& converter, const Job& job, const CliOptions& o, CliSink& sink) {
    Outcome outcome;
    WriteOptions options;
    std::string why;
    if (!ResolveOutput(RequestFor(job, o), options, why)) {
        sink.Usage(why);
        outcome.stopped = outcome.refused = true;
        return outcome;
    }
    sink.StartWriting(OutputName(job.target));
    ProgressBar::StartWrite(MyGlobal::gEvents.size(), converter.InputLength());
    outcome.written = converter.Write(options, job.target);
    ProgressBar::Finish();
    outcome.stopped = !outcome.written || sink.Stopped();
    if (!outcome.stopped) {
        // Options that found nothing to convert in the song say so.
        sink.About(InputName(job.input));
        for (const OutputNote& note : converter.NothingConverted(options))
            Message::DialogNoteShow(note.message, note.explanation);
    }
    outcome.cautioned = sink.Cautioned();
    return outcome;
}

Outcome ConvertFile(const Job& job, const CliOptions& o, CliSink& sink);

// One file converted, whatever the memory: an allocation that fails anywhere (the song, a
// streamed writer finishing its file) stops this file with its message, and the output being
// written is dropped with its temporary file as the stack unwinds.
Outcome Convert(const Job& job, const CliOptions& o, CliSink& sink) {
    try {
        return ConvertFile(job, o, sink);
    } catch (const std::bad_alloc&) {
        ProgressBar::Finish();
        Message::OutOfMemory();
        return Stopped();
    }
}

Outcome ConvertFile(const Job& job, const CliOptions& o, CliSink& sink) {
    sink.StartFile(InputName(job.input));
    if (FileIO::RefuseOwnInput(job.input, job.target)) return Stopped();
    if (job.targetIsInput >= 0)
        return Stopped(
            "書き出し先 " + job.target + " は、この実行の入力ファイル " +
                o.inputs[static_cast<size_t>(job.targetIsInput)] + " です。",
            "入力ファイルには書き出しません。別の名前か別のフォルダを指定してください。");
    if (!o.dir.empty() && !o.force && Exists(job.target))
        return Stopped("書き出し先 " + job.target + " は既にあります。",
                       "上書きするには --force を指定してください。");
    Converter converter;
    // A song that keeps every track as it is is written while it is read, a track at a time.
    std::unique_ptr<SlgStreamWriter> slg;
    std::unique_ptr<SmfStreamWriter> smf;
    if (job.target != "-") {
        if (job.type == OutputType::SLG) {
            slg = std::make_unique<SlgStreamWriter>(job.target, RequestFor(job, o));
            converter.StreamTracks = slg.get();
        } else {
            smf = std::make_unique<SmfStreamWriter>(job.target, RequestFor(job, o));
            converter.StreamTracks = smf.get();
        }
    }
    if (!ReadInput(converter, job.input, sink)) return Stopped();  // the reader told why
    if (!converter.Streamed()) return WriteSong(converter, job, o, sink);
    Outcome outcome;
    sink.StartWriting(OutputName(job.target));
    outcome.written = slg ? slg->Finish() : smf->Finish();
    outcome.stopped = !outcome.written || sink.Stopped();
    outcome.cautioned = sink.Cautioned();
    return outcome;
}

// A later input of the run that would write over the output of an earlier one.
Outcome RefuseRewrite(const Job& job, const Job& earlier, CliSink& sink) {
    sink.StartFile(InputName(job.input));
    return Stopped(
        "書き出し先 " + job.target + " には、この実行で " + earlier.input + " を書き出しました。",
        "同じ名前の出力は上書きしません。別のフォルダに書き出してください。");
}

Outcome RunJob(const std::vector<Job>& jobs, const std::vector<Outcome>& outcomes, size_t i,
               const CliOptions& o, CliSink& sink) {
    const int earlier = WrittenBefore(jobs, outcomes, i);
    if (earlier >= 0) return RefuseRewrite(jobs[i], jobs[static_cast<size_t>(earlier)], sink);
    return Convert(jobs[i], o, sink);
}

// ---------------------------------------------------------------- worker processes

// A worker's exit status: this mark and the bits of its outcome. Anything else is a worker
// that did not end by itself (a crash or a signal).
constexpr int kWorkerMark = 0x40, kWritten = 1, kStopped = 2, kCautioned = 4, kRefused = 8;

int WorkerStatus(const Outcome& outcome) {
    return kWorkerMark | (outcome.written ? kWritten : 0) | (outcome.stopped ? kStopped : 0) |
           (outcome.cautioned ? kCautioned : 0) | (outcome.refused ? kRefused : 0);
}

constexpr size_t kMaxWorkers = 64;
std::atomic<pid_t> gWorkers[kMaxWorkers];
const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal that ends the program ends its workers too, so that each removes its temporary file,
// and removes those of the files this process converts itself (when no worker could be had).
extern "C" void EndWorkersAndDie(int signal) {
    for (auto& worker : gWorkers)
        if (pid_t pid = worker.load(); pid > 0) ::kill(pid, signal);
    FileIO::RemoveTemporaries();
    ::raise(signal);  // the handler was reset to the default
}

void ForwardEndSignals(bool on) {
    for (int signal : kEndSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = on ? EndWorkersAndDie : SIG_DFL;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    if (!on) FileIO::RemoveTemporariesOnSignals();
}

struct Worker {
    pid_t pid;
    int fd;  // its standard error
    size_t job;
    size_t slot;
};

class WorkerPool {
public:
    WorkerPool(const std::vector<Job>& jobs, const CliOptions& o, CliSink& sink, size_t size)
        : jobs_(jobs),
          o_(o),
          sink_(sink),
          size_(size),
          outcomes_(jobs.size()),
          started_(jobs.size(), false) {}

    std::vector<Outcome> Run() {
        ForwardEndSignals(true);
        while (printed_ < jobs_.size()) {
            StartWhatCan();
            PrintInOrder();
            if (!running_.empty()) WaitForOutput();
        }
        ForwardEndSignals(false);
        return std::move(outcomes_);
    }

private:
    // Starts the earliest inputs whose output no running input may still write.
    void StartWhatCan() {
        for (size_t i = 0; i < jobs_.size() && running_.size() < size_; ++i) {
            if (started_[i]) continue;
            const int before = jobs_[i].sameTargetBefore;
            if (before >= 0 && !outcomes_[static_cast<size_t>(before)].done) continue;
            started_[i] = true;
            if (WrittenBefore(jobs_, outcomes_, i) >= 0 || !Start(i)) {
                // Refused, or no process to be had: done here, its lines kept for their turn.
                std::string lines;
                sink_.CaptureInto(&lines);
                outcomes_[i] = RunJob(jobs_, outcomes_, i, o_, sink_);
                sink_.CaptureInto(nullptr);
                outcomes_[i].lines = std::move(lines);
                outcomes_[i].done = true;
            }
        }
    }

    bool Start(size_t i) {
        size_t slot = 0;
        while (slot < kMaxWorkers && gWorkers[slot].load() != 0)
            ++slot;
        int fds[2];
        if (slot == kMaxWorkers || ::pipe(fds) != 0) return false;
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            // The worker: its messages go through the pipe, its song is its own.
            ::dup2(fds[1], STDERR_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ForwardEndSignals(false);
            ProgressBar::Enable(false);
            const Outcome outcome = Convert(jobs_[i], o_, sink_);
            std::fflush(stdout);
            ::_exit(WorkerStatus(outcome));
        }
        ::close(fds[1]);
        gWorkers[slot] = pid;
        running_.push_back({pid, fds[0], i, slot});
        return true;
    }

    void WaitForOutput() {
        std::vector<pollfd> fds;
        for (const Worker& w : running_)
            fds.push_back({w.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) return;  // EINTR: look again
        for (size_t k = fds.size(); k-- > 0;) {
            if (fds[k].revents == 0) continue;
            char buffer[1 << 14];
            const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
            if (n > 0) {
                outcomes_[running_[k].job].lines.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                Reap(k);
            }
        }
    }

    // The worker closed its end: it has ended or is about to.
    void Reap(size_t k) {
        const Worker w = running_[k];
        running_.erase(running_.begin() + static_cast<ptrdiff_t>(k));
        ::close(w.fd);
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        gWorkers[w.slot] = 0;
        Outcome& outcome = outcomes_[w.job];
        outcome.done = true;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        if ((code & ~0x0F) == kWorkerMark) {
            outcome.written = code & kWritten;
            outcome.stopped = code & kStopped;
            outcome.cautioned = code & kCautioned;
            outcome.refused = code & kRefused;
            return;
        }
        outcome.stopped = true;
        sink_.CaptureInto(&outcome.lines);
        sink_.StartFile(InputName(jobs_[w.job].input));
        Message::DialogStopShow("変換が途中で終わりました。",
                                WIFSIGNALED(status)
                                    ? std::string("(") + ::strsignal(WTERMSIG(status)) + ")"
                                    : "(exit status " + std::to_string(WEXITSTATUS(status)) + ")");
        sink_.CaptureInto(nullptr);
    }

    void PrintInOrder() {
        while (printed_ < jobs_.size() && outcomes_[printed_].done) {
            std::string& lines = outcomes_[printed_].lines;
            ProgressBar::Clear();
            std::fwrite(lines.data(), 1, lines.size(), stderr);
            std::string().swap(lines);
            ++printed_;
        }
    }

    const std::vector<Job>& jobs_;
    const CliOptions& o_;
    CliSink& sink_;
    size_t size_;
    std::vector<Outcome> outcomes_;
    std::vector<bool> started_;
    std::vector<Worker> running_;
    size_t printed_ = 0;
};

// ---------------------------------------------------------------- the loop

size_t WorkerCount(const CliOptions& o, size_t files) {
    long wanted = o.jobs > 0 ? o.jobs : ::sysconf(_SC_NPROCESSORS_ONLN);
    if (wanted < 1) wanted = 1;
    return std::min({static_cast<size_t>(wanted), files, kMaxWorkers});
}

bool MakeFolder(const std::string& dir, CliSink& sink) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!error && std::filesystem::is_directory(dir, error)) return true;
    sink.About(dir);
    Message::DialogStopShow("書き出し先のフォルダを作ることができません。",
                            "(" + (error ? error.message() : std::strerror(ENOTDIR)) + ")");
    return false;
}

}  // namespace

int RunConversions(const CliOptions& o, CliSink& sink) {
    if (!o.dir.empty() && !MakeFolder(o.dir, sink)) return 1;
    const std::vector<Job> jobs = PlanJobs(o);
    std::vector<Outcome> outcomes(jobs.size());
    const size_t workers = WorkerCount(o, jobs.size());
    if (workers > 1) {
        outcomes = WorkerPool(jobs, o, sink, workers).Run();
    } else {
        for (size_t i = 0; i < jobs.size(); ++i) {
            outcomes[i] = RunJob(jobs, outcomes, i, o, sink);
            outcomes[i].done = true;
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
        sink.Print(std::to_string(converted) + " converted, " + std::to_string(stopped) +
                   " stopped, " + std::to_string(cautioned) + " with cautions");
    return refused ? 2 : stopped > 0 ? 1 : 0;
}
