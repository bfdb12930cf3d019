#include "FileIO.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/Tr.h"

namespace FileIO {

ReadError ReadWholeFile(const std::string& path, std::string& bytes, std::string& detail,
                        size_t limit, const std::function<bool(std::string_view)>& accept,
                        size_t peek) {
    bytes.clear();
    detail.clear();
    const bool standardInput = path == "-";
    if (struct stat named{}; !standardInput && ::stat(path.c_str(), &named) == 0 &&
                             !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode))
        return ReadError::NotRegular;
    int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto fail = [&](int err) {
        detail = SystemErrorText(err);
        if (err == ENOENT || err == ENOTDIR) return ReadError::NotFound;
        if (err == EACCES || err == EPERM) return ReadError::NoPermission;
        if (err == EISDIR) return ReadError::IsDirectory;
        return ReadError::Other;
    };
    auto finish = [&](ReadError result) {
        if (!standardInput) ::close(fd);
        if (result != ReadError::None) bytes.clear();
        return result;
    };
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return finish(fail(errno));
    if (S_ISDIR(st.st_mode)) return finish(fail(EISDIR));
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit)
        return finish(ReadError::TooLarge);
    // Reads up to want bytes in all, straight into bytes (growing it as it fills, so that an
    // input of unknown length is not copied piece by piece); false at a read error.
    const size_t expected = S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) : 0;
    auto fill = [&](size_t want, bool& atEnd) {
        while (bytes.size() < want) {
            const size_t have = bytes.size();
            // A file of known size: the rest of it, then one byte to see its end. Anything else
            // (a pipe) in steps of what one read gives, into room that grows by doubling: the
            // room given to a read is zero-filled, so a step much larger than a read costs time
            // in proportion to the input at every read.
            constexpr size_t kStep = size_t(1) << 16;
            size_t step = expected > 0 ? (have < expected ? expected - have : 1) : kStep;
            step = std::min(step, want - have);
            if (expected == 0 && bytes.capacity() < have + step)
                bytes.reserve(std::min(std::max(2 * bytes.capacity(), have + step), want));
            bytes.resize(have + step);
            const ssize_t n = ::read(fd, bytes.data() + have, step);
            const int err = errno;
            bytes.resize(have + static_cast<size_t>(std::max<ssize_t>(n, 0)));
            if (n < 0 && err == EINTR) continue;
            if (n < 0) {
                errno = err;
                return false;
            }
            if (n == 0) {
                atEnd = true;
                return true;
            }
        }
        return true;
    };
    bool atEnd = false;
    if (accept) {
        if (!fill(peek, atEnd)) return finish(fail(errno));
        if (!accept(bytes)) return finish(ReadError::Refused);
    }
    if (expected > 0) bytes.reserve(std::min(expected + 1, limit + 1));
    // One byte past the limit tells an input that is too large from one that just fits.
    if (!atEnd && !fill(limit + 1, atEnd)) return finish(fail(errno));
    if (bytes.size() > limit) return finish(ReadError::TooLarge);
    return finish(ReadError::None);
}

std::string SystemErrorText(int error) {
    // The GNU form: the text may be a constant of the library or put in buf, never in memory
    // that another thread's call writes.
    char buf[256];
    return ::strerror_r(error, buf, sizeof buf);
}

std::string ReadErrorText(ReadError error, const std::string& detail) {
    switch (error) {
        case ReadError::None:
            return {};
        case ReadError::NotFound:
            return Tr("ファイルが見つかりません。");
        case ReadError::NoPermission:
            return Tr("ファイルを読む権限がありません。");
        case ReadError::IsDirectory:
            return Tr("フォルダはファイルとして読み込めません。");
        case ReadError::NotRegular:
            return Tr(
                "通常のファイルではありません（名前付きパイプ、デバイス、ソケット）。"
                "標準入力から読むには「-」を指定してください。");
        case ReadError::Refused:
        case ReadError::TooLarge:
        case ReadError::Other:
            break;
    }
    return detail;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string DisplayName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace FileIO

namespace {

// The temporary files being written, for the signal handler to remove: fixed slots of plain
// characters, because a handler may touch nothing that could be half-changed.
// As many as a batch of the most threads writes at once, and more.
constexpr int kSlots = 128;
struct TemporarySlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a path to remove
    char path[PATH_MAX] = {};
};
// Constant-initialised, so that its pages are touched only when a slot is used.
constinit TemporarySlot gTemporaries[kSlots];
static_assert(std::atomic<int>::is_always_lock_free);

int Register(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!gTemporaries[i].state.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(gTemporaries[i].path, path.c_str(), path.size() + 1);
        gTemporaries[i].state.store(2);
        return i;
    }
    return -1;  // more outputs at once than slots: that one is left to the normal clean-up
}

void Unregister(int slot) {
    if (slot >= 0) gTemporaries[slot].state.store(0);
}

// Sections of any thread that an end signal must not cut short: a temporary file made and
// listed for the handler, an output replaced in place. The handler waits until none is under way
// and lets no new one start; a thread holds the signals back while it is in one, so the handler
// never runs on a thread that it waits for.
constinit std::atomic<int> gUnbroken{0};
constinit std::atomic<bool> gEnding{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void RemoveTemporariesAndDie(int signal) {
    gEnding.store(true);
    while (gUnbroken.load() != 0) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    FileIO::RemoveTemporaries();
    // The handler was reset to the default by SA_RESETHAND; the signal, blocked while the
    // handler runs, ends the program as it would have without the handler.
    ::raise(signal);
}

const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A section that the end signals do not cut short, whichever thread they come to: this thread
// holds them back, and the handler on another thread waits for its end. One that came
// meanwhile is delivered at the end.
class Unbroken {
public:
    Unbroken() {
        sigset_t block;
        sigemptyset(&block);
        for (int signal : kEndSignals)
            sigaddset(&block, signal);
        ::pthread_sigmask(SIG_BLOCK, &block, &saved_);
        gUnbroken.fetch_add(1);
        if (gEnding.load()) {
            // The program is ending on another thread, which may already have removed the
            // temporary files: nothing more is begun.
            gUnbroken.fetch_sub(1);
            for (;;)
                ::pause();
        }
    }
    ~Unbroken() {
        gUnbroken.fetch_sub(1);
        ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    Unbroken(const Unbroken&) = delete;
    Unbroken& operator=(const Unbroken&) = delete;

private:
    sigset_t saved_;
};

// Creates a new file with a unique name in dir, mode 0666 less the umask; -1 when none could be
// made. Like mkstemp, but without its fixed mode 0600.
int CreateTemporary(const std::string& dir, std::string& path) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir + "/.kadenzo-";
        for (int i = 0; i < 8; ++i)
            path += kLetters[random() % (sizeof kLetters - 1)];
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Waits until the disk holds what was written to fd. A build made only to measure what this
// costs (KADENZO_MEASURE_WITHOUT_SYNC, never installed) does not wait.
int SyncFile(int fd) {
#ifdef KADENZO_MEASURE_WITHOUT_SYNC
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

// Starts the disk on what was written to fd from offset from on (to its end for a length of 0),
// without waiting for it.
void StartWriteBackOf(int fd, off_t from, off_t length) {
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(KADENZO_MEASURE_WITHOUT_SYNC)
    ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)from;
    (void)length;
#endif
}

// The folder a file is in.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the renames in a folder durable. A folder that cannot be synced (some file systems
// refuse) leaves the files written all the same.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncFile(fd);
    ::close(fd);
}

}  // namespace

void FileIO::RemoveTemporaries() {
    for (TemporarySlot& slot : gTemporaries)
        if (slot.state.load() == 2) ::unlink(slot.path);
}

void FileIO::RemoveTemporariesOnSignals() {
    // Beyond a file-size limit a write then fails with EFBIG, which is reported with its reason
    // and leaves no temporary file, instead of the signal ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kEndSignals) {
        struct sigaction old {};
        // A signal that is ignored (as under nohup) stays ignored.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

std::string FileIO::WriteFailureHint(int error) {
    switch (error) {
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return Tr("他のプログラムで開いていることが考えられます。");
        default:
            return {};
    }
}

std::string FileIO::WriteFailureText(int error) {
    std::string text = WriteFailureHint(error);
    if (error != 0) text += (text.empty() ? "(" : " (") + SystemErrorText(error) + ")";
    return text;
}

bool FileIO::RefuseOwnInput(const std::string& input, const std::string& output,
                            Message::Sink& sink) {
    if (input == "-" || output == "-" || !SameFile(input, output)) return false;
    sink.Show(Message::Kind::Stop, Tr("入力ファイルと同じファイルには書き出せません。"),
              Tr("入力: %1、出力: %2。別の名前か別のフォルダを指定してください。", input, output),
              {});
    return true;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Fail(int error) {
    failed_ = true;
    error_ = error;
    return false;
}

bool OutputFile::Open(const std::string& path, OutputPlace place) {
    Abandon();
    place_ = place;
    failed_ = false;
    error_ = 0;
    written_ = flushedTo_ = 0;
    path_ = path;
    toStdout_ = false;
    direct_ = false;
    inPlace_ = false;
    if (path == "-") {
        toStdout_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    // A new file gets 0666 less the umask, applied by the system when the file is created
    // (reading the umask would mean changing it, which races with other threads).
    bool keepMode = false;
    mode_t mode = 0666;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe is written in place: renaming a file over it would replace it.
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) return Fail(errno);
            direct_ = true;
            return true;
        }
        // A file written again keeps its permissions. Through a symbolic link the file it
        // points at is replaced, and the link stays.
        mode = st.st_mode & 07777;
        keepMode = true;
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            path_ = resolved;
            std::free(resolved);
        }
    }
    std::string dir = ".";
    size_t slash = path_.find_last_of('/');
    if (slash != std::string::npos) dir = slash == 0 ? "/" : path_.substr(0, slash);
    int error = 0;
    {
        // The file is known to the signal handler from the moment it exists.
        const Unbroken listed;
        fd_ = CreateTemporary(dir, tempPath_);
        if (fd_ >= 0)
            slot_ = Register(tempPath_);
        else
            error = errno;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        // A folder that may not take a new file may still hold a writable output file: it is
        // written in place, all at once when committed, so a conversion that stops before
        // leaves it as it was.
        const bool forbidden = error == EACCES || error == EPERM;
        if (forbidden && exists && (fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC)) >= 0) {
            inPlace_ = true;
            return true;
        }
        return Fail(error);
    }
    if (keepMode) ::fchmod(fd_, mode);
    buffer_.reserve(1 << 16);
    return true;
}

void OutputFile::WriteAll(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0 && !failed_) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
        written_ += n;
    }
    StartWriteBack();
}

void OutputFile::StartWriteBack() {
    // The disk starts on what is written while the rest is still being made, so that the sync
    // before the file takes its name has little left to wait for.
    constexpr off_t kStep = off_t(8) << 20;
    if (!Staged() || failed_ || written_ - flushedTo_ < kStep) return;
    StartWriteBackOf(fd_, flushedTo_, written_ - flushedTo_);
    flushedTo_ = written_;
}

void OutputFile::Flush() {
    WriteAll(buffer_);
    buffer_.clear();
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    if ((bytes.size() >= (1 << 16) || (buffer_.empty() && bytes.size() >= 4096)) && !inPlace_) {
        // A large piece goes out as it is, without a copy through the buffer (an in-place
        // write holds everything until it commits).
        Flush();
        WriteAll(bytes);
        return;
    }
    buffer_.append(bytes);
    if (!inPlace_ && buffer_.size() >= (1 << 16)) Flush();
}

namespace {

bool PreadAll(int fd, char* p, size_t n, off_t at) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        at += got;
    }
    return true;
}

bool PwriteAll(int fd, const char* p, size_t n, off_t at) {
    while (n > 0) {
        const ssize_t put = ::pwrite(fd, p, n, at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
        at += put;
    }
    return true;
}

}  // namespace

bool OutputFile::ReplaceStart(size_t length, std::string_view start) {
    if (!Staged() || failed_) return false;
    Flush();
    if (failed_) return false;
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < static_cast<off_t>(length)) return Fail(size < 0 ? errno : EINVAL);
    const off_t from = static_cast<off_t>(length);
    const off_t to = static_cast<off_t>(start.size());
    const off_t rest = size - from;
    if (from != to) {
        // The rest is moved a piece at a time, from its far end when it moves towards it.
        std::string piece(std::min<off_t>(rest, off_t(1) << 20), '\0');
        const off_t step = static_cast<off_t>(piece.size());
        for (off_t done = 0; done < rest;) {
            const off_t n = std::min(step, rest - done);
            const off_t at = to > from ? rest - done - n : done;
            if (!PreadAll(fd_, piece.data(), static_cast<size_t>(n), from + at) ||
                !PwriteAll(fd_, piece.data(), static_cast<size_t>(n), to + at))
                return Fail(errno != 0 ? errno : EIO);
            done += n;
        }
        if (to < from && ::ftruncate(fd_, to + rest) != 0) return Fail(errno);
    }
    if (!PwriteAll(fd_, start.data(), start.size(), 0)) return Fail(errno != 0 ? errno : EIO);
    if (::lseek(fd_, 0, SEEK_END) < 0) return Fail(errno);
    return true;
}

bool OutputFile::Overwrite(size_t at, std::string_view bytes) {
    if (!Staged() || failed_) return false;
    Flush();
    if (failed_) return false;
    if (static_cast<off_t>(at + bytes.size()) > written_) return Fail(EINVAL);
    errno = 0;
    if (!PwriteAll(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)))
        return Fail(errno != 0 ? errno : EIO);
    return true;
}

bool OutputFile::CommitInPlace() {
    // The old contents are replaced in one go that the end signals do not cut short.
    const Unbroken whole;
    const off_t size = static_cast<off_t>(buffer_.size());
    // The room for the new contents is taken first: a disk that cannot hold them refuses
    // before the old contents are touched.
    if (const int error = ::posix_fallocate(fd_, 0, size);
        error != 0 && error != EOPNOTSUPP && error != EINVAL)
        Fail(error);
    Flush();
    if (!failed_ && ::ftruncate(fd_, size) != 0) Fail(errno);
    if (!failed_ && SyncFile(fd_) != 0) Fail(errno);
    if (::close(fd_) != 0 && !failed_) Fail(errno);
    fd_ = -1;
    return !failed_;
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    if (inPlace_) return CommitInPlace();
    Flush();
    if (toStdout_) {
        fd_ = -1;
        return !failed_;
    }
    if (place_.group && !direct_ && !failed_) {
        try {
            // The disk starts on the rest now; the group waits for it with the others.
            StartWriteBackOf(fd_, flushedTo_, 0);
            place_.group->Add(
                {place_.order, path_, tempPath_, fd_, slot_, static_cast<uint64_t>(written_)});
            fd_ = -1;
            slot_ = -1;
            tempPath_.clear();
            return true;
        } catch (const std::bad_alloc&) {
            // No room to wait with the others: put in place alone, now.
        }
    }
    // On the disk before it takes its name, so that a power loss never leaves an empty or
    // partial file under the name.
    if (!direct_ && !failed_ && SyncFile(fd_) != 0) Fail(errno);
    if (::close(fd_) != 0 && !failed_) Fail(errno);
    fd_ = -1;
    if (direct_) return !failed_;
    if (!failed_ && ::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(errno);
    if (failed_) ::unlink(tempPath_.c_str());
    if (!failed_) SyncFolder(FolderOf(path_));
    // Released only now: a signal that comes in between removes a name that no longer exists.
    Unregister(slot_);
    slot_ = -1;
    tempPath_.clear();
    return !failed_;
}

void OutputFile::Abandon() {
    if (fd_ >= 0 && !toStdout_) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    Unregister(slot_);
    slot_ = -1;
    tempPath_.clear();
    buffer_.clear();
}

OutputGroup::~OutputGroup() {
    for (const File& w : waiting_) {
        ::close(w.fd);
        ::unlink(w.tempPath.c_str());
        Unregister(w.slot);
    }
}

void OutputGroup::Add(File file) {
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.push_back(std::move(file));
}

bool OutputGroup::Waits(size_t order) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [order](const File& w) { return w.order == order; });
}

void OutputGroup::Waiting(size_t upTo, size_t& files, uint64_t& bytes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    files = 0;
    bytes = 0;
    for (const File& w : waiting_) {
        if (w.order > upTo) continue;
        ++files;
        bytes += w.bytes;
    }
}

void OutputGroup::Settle(size_t upTo, const std::function<void(size_t order, int error)>& done) {
    std::vector<File> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto later = std::stable_partition(waiting_.begin(), waiting_.end(),
                                                 [upTo](const File& w) { return w.order <= upTo; });
        due.assign(std::make_move_iterator(waiting_.begin()), std::make_move_iterator(later));
        waiting_.erase(waiting_.begin(), later);
    }
    std::sort(due.begin(), due.end(),
              [](const File& a, const File& b) { return a.order < b.order; });
    std::vector<int> errors(due.size(), 0);
    // Every file on the disk before any takes its name. Their writing back was started as each
    // was handed over, so the first sync finds the others' under way and the rest little to do.
    for (size_t i = 0; i < due.size(); ++i) {
        if (SyncFile(due[i].fd) != 0) errors[i] = errno;
        if (::close(due[i].fd) != 0 && errors[i] == 0) errors[i] = errno;
    }
    std::vector<std::string> folders;
    for (size_t i = 0; i < due.size(); ++i) {
        File& w = due[i];
        if (errors[i] == 0 && ::rename(w.tempPath.c_str(), w.path.c_str()) != 0) errors[i] = errno;
        if (errors[i] != 0) ::unlink(w.tempPath.c_str());
        // Released only now: a signal that comes in between removes a name that no longer exists.
        Unregister(w.slot);
        if (errors[i] == 0 &&
            std::find(folders.begin(), folders.end(), FolderOf(w.path)) == folders.end())
            folders.push_back(FolderOf(w.path));
    }
    // The names durable, a folder once.
    for (const std::string& folder : folders)
        SyncFolder(folder);
    for (size_t i = 0; i < due.size(); ++i)
        done(due[i].order, errors[i]);
}
