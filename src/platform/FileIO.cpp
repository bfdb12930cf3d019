#include "FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace FileIO {

ReadError ReadWholeFile(const std::string& path, std::string& bytes, std::string& detail,
                        size_t limit, const std::function<bool(std::string_view)>& accept,
                        size_t peek) {
    bytes.clear();
    detail.clear();
    const bool standardInput = path == "-";
    int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    auto fail = [&](int err) {
        detail = std::strerror(err);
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
    // Reads up to want bytes in all; false at a read error.
    auto fill = [&](size_t want, bool& atEnd) {
        char chunk[1 << 16];
        while (bytes.size() < want) {
            ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, want - bytes.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) {
                atEnd = true;
                return true;
            }
            bytes.append(chunk, static_cast<size_t>(n));
        }
        return true;
    };
    bool atEnd = false;
    if (accept) {
        if (!fill(peek, atEnd)) return finish(fail(errno));
        if (!accept(bytes)) return finish(ReadError::Refused);
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    // One byte past the limit tells an input that is too large from one that just fits.
    if (!atEnd && !fill(limit + 1, atEnd)) return finish(fail(errno));
    if (bytes.size() > limit) return finish(ReadError::TooLarge);
    return finish(ReadError::None);
}

std::string ReadErrorText(ReadError error, const std::string& detail) {
    switch (error) {
        case ReadError::None:
            return {};
        case ReadError::NotFound:
            return "ファイルが見つかりません。";
        case ReadError::NoPermission:
            return "ファイルを読む権限がありません。";
        case ReadError::IsDirectory:
            return "フォルダはファイルとして読み込めません。";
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

// Creates a new file with a unique name in dir, mode 0666 less the umask; -1 when none could be
// made. Like mkstemp, but without its fixed mode 0600.
int CreateTemporary(const std::string& dir, std::string& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = dir + "/.kadenzo-";
        for (int i = 0; i < 8; ++i)
            path += kLetters[random() % (sizeof kLetters - 1)];
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path) {
    Abandon();
    failed_ = false;
    path_ = path;
    if (path == "-") {
        toStdout_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    toStdout_ = false;
    direct_ = false;
    // A new file gets 0666 less the umask, applied by the system when the file is created
    // (reading the umask would mean changing it, which races with other threads).
    bool keepMode = false;
    mode_t mode = 0666;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            failed_ = true;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe is written in place: renaming a file over it would replace it.
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) {
                failed_ = true;
                return false;
            }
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
    fd_ = CreateTemporary(dir, tempPath_);
    if (fd_ < 0) {
        tempPath_.clear();
        failed_ = true;
        return false;
    }
    if (keepMode) ::fchmod(fd_, mode);
    buffer_.reserve(1 << 16);
    return true;
}

void OutputFile::Flush() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0 && !failed_) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    buffer_.clear();
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    buffer_.append(bytes);
    if (buffer_.size() >= (1 << 16)) Flush();
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    Flush();
    if (toStdout_) {
        fd_ = -1;
        return !failed_;
    }
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (direct_) return !failed_;
    if (!failed_ && ::rename(tempPath_.c_str(), path_.c_str()) != 0) failed_ = true;
    if (failed_) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    return true;
}

void OutputFile::Abandon() {
    if (fd_ >= 0 && !toStdout_) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    buffer_.clear();
}
