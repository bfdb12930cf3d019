#include "platform/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace FileIO {
namespace {

// The one mapping guarded against bus errors (a second one at the same time is read instead).
std::atomic<uintptr_t> gStart{0};
std::atomic<uintptr_t> gEnd{0};
volatile sig_atomic_t gLost = 0;
struct sigaction gPrevious {};

// A page of the mapping that the file no longer backs becomes a page of zeros, and the read
// goes on; any other bus error is the previous handler's (by default the end of the program).
extern "C" void OnBusError(int signal, siginfo_t* info, void* context) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    const uintptr_t start = gStart.load(), end = gEnd.load();
    if (start != 0 && at >= start && at < end) {
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* base = reinterpret_cast<void*>(at & ~(page - 1));
        if (::mmap(base, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            gLost = 1;
            return;
        }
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

void InstallHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &gPrevious);
    });
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path, ReadError& error,
                                             std::string& detail, size_t minimum, size_t limit,
                                             const std::function<bool(std::string_view)>& accept,
                                             size_t peek) {
    error = ReadError::None;
    detail.clear();
    if (path == "-") return nullptr;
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
                uintptr_t expected = 0;
                InstallHandler();
                // Mapped whole at once: a fault every few pages would cost more.
                void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                if (p != MAP_FAILED) {
                    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
                    if (gStart.compare_exchange_strong(expected, start)) {
                        ::madvise(p, size, MADV_SEQUENTIAL);
                        gLost = 0;
                        gEnd = start + size;
                        result.reset(new MappedFile(static_cast<const char*>(p), size));
                    } else {
                        ::munmap(p, size);  // another mapping holds the guard: read instead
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
    gEnd = 0;
    gStart = 0;
}

bool MappedFile::Lost() const {
    return gLost != 0;
}

}  // namespace FileIO
