#include "platform/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

namespace FileIO {
namespace {

// The mappings guarded against bus errors, one slot each (a mapping that finds no free slot is
// read instead): fixed slots of plain values, the only thing a signal handler may look at. The
// one process-wide table of the reader, as the signal it answers is the process's.
constexpr int kSlots = 64;
struct Guard {
    std::atomic<uintptr_t> start{0};  // 0: free
    std::atomic<uintptr_t> end{0};
    std::atomic<int> lost{0};
};
constinit Guard gGuards[kSlots];
static_assert(std::atomic<uintptr_t>::is_always_lock_free);
constinit struct sigaction gPrevious {};

// A page of a mapping that the file no longer backs becomes a page of zeros, and the read goes
// on; any other bus error is the previous handler's (by default the end of the program).
extern "C" void OnBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Guard& guard : gGuards) {
        const uintptr_t start = guard.start.load(), end = guard.end.load();
        if (start == 0 || at < start || at >= end) continue;
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* base = reinterpret_cast<void*>(at & ~(page - 1));
        if (::mmap(base, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            guard.lost = 1;
            return;
        }
        break;
    }
    if (gPrevious.sa_flags & SA_SIGINFO) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);  // returning re-runs the access, which now ends the program
}

constinit std::atomic<bool> gInstalled{false};
constinit std::atomic<bool> gInstalling{false};

void InstallHandler() {
    if (gInstalled.load()) return;
    if (gInstalling.exchange(true)) {
        // Another thread installs it: wait the moment it takes.
        while (!gInstalled.load())
            std::this_thread::yield();
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gPrevious);
    gInstalled = true;
}

// A free slot taken for a mapping; -1 when all are taken.
int TakeSlot(uintptr_t start, uintptr_t end) {
    for (int i = 0; i < kSlots; ++i) {
        uintptr_t expected = 0;
        if (!gGuards[i].start.compare_exchange_strong(expected, start)) continue;
        gGuards[i].lost = 0;
        gGuards[i].end = end;
        return i;
    }
    return -1;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, ReadError& error,
                                             std::string& detail, size_t minimum, size_t limit,
                                             const std::function<bool(std::string_view)>& accept,
                                             size_t peek) {
    error = ReadError::None;
    detail.clear();
    if (path == "-") return nullptr;
    // Only a regular file is mapped. Anything else (a named pipe, a device) is opened once, by
    // the read that follows: a pipe opened twice loses what its writer wrote in between, and the
    // second open waits for a writer that may never come.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;  // the read says why
    struct stat st {};
    std::unique_ptr<MappedFile> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) >= minimum) {
        const size_t size = static_cast<size_t>(st.st_size);
        if (size > limit) {
            error = ReadError::TooLarge;
        } else {
            std::string first(std::min(peek, size), '\0');
            const ssize_t n = first.empty() ? 0 : ::pread(fd, first.data(), first.size(), 0);
            first.resize(n > 0 ? static_cast<size_t>(n) : 0);
            if (accept && !accept(first)) {
                error = ReadError::Refused;
            } else {
                InstallHandler();
                // Mapped as it is read, a few pages at each fault, so that the pages already read
                // can leave again (ReleaseBefore): a long document never takes its size.
                void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (p != MAP_FAILED) {
                    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
                    const int slot = TakeSlot(start, start + size);
                    if (slot >= 0) {
                        ::madvise(p, size, MADV_SEQUENTIAL);
                        result.reset(new MappedFile(static_cast<const char*>(p), size, slot));
                    } else {
                        ::munmap(p, size);  // no guard left: read instead
                    }
                }
            }
        }
    }
    ::close(fd);
    return result;
}

MappedFile::~MappedFile() {
    ::munmap(const_cast<char*>(data_), size_);
    gGuards[slot_].end = 0;
    gGuards[slot_].start = 0;
}

void MappedFile::ReleaseBefore(size_t offset) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t end = std::min(offset, size_) / page * page;
    // Only in large steps: each step is a call into the system.
    if (end < released_ + (size_t(8) << 20)) return;
    ::madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

bool MappedFile::Lost() const {
    return gGuards[slot_].lost != 0;
}

}  // namespace FileIO
