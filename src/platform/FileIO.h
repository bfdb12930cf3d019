// Whole-file input and safe output: the output goes to a temporary file in the same folder and
// replaces the chosen name only when every write and the close succeeded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace FileIO {

enum class ReadError {
    None,
    NotFound,
    NoPermission,
    IsDirectory,
    NotRegular,  // a named pipe, a device or a socket
    Refused,
    TooLarge,
    Other
};

// The largest input read: far beyond any real song, and it keeps an endless input (a device or
// a pipe that never ends) from taking all memory.
constexpr size_t kInputLimit = size_t(512) << 20;

// Reads the whole file ("-": standard input) into bytes, at most limit bytes. Only a regular
// file is read by its name: a named pipe, a device or a socket is refused before it is opened
// (opening a pipe waits for a writer that may never come); standard input is "-". accept, when
// given, sees the first bytes (up to peek of them) before the rest is read and refuses the
// input by returning false. On failure gives the reason and a system text.
ReadError ReadWholeFile(const std::string& path, std::string& bytes, std::string& detail,
                        size_t limit = kInputLimit,
                        const std::function<bool(std::string_view)>& accept = {}, size_t peek = 0);

// The system's text for an error number, safe to call from any thread.
std::string SystemErrorText(int error);

// The user-facing explanation of a read failure.
std::string ReadErrorText(ReadError error, const std::string& detail);

// True when both names point at the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// The last part of a path ("dir/song.mid" gives "song.mid").
std::string DisplayName(const std::string& path);

// Removes the temporary files of outputs still being written when SIGINT, SIGTERM, SIGHUP or
// SIGPIPE ends the program, which then ends by that signal as before; a signal that is ignored (as
// under nohup) stays ignored. For programs that have no handlers of their own for these signals.
// A write beyond the file-size limit (SIGXFSZ, ignored from then on) fails with its reason.
void RemoveTemporariesOnSignals();
// Removes the temporary files of outputs still being written; safe in a signal handler.
void RemoveTemporaries();

// That another program may hold the file, as the reason of a failed output with the system's
// error number: only when the system's reason is that the file is busy or locked; empty
// otherwise.
std::string WriteFailureHint(int error);
// The explanation of a writer's stop message: the hint above, then the system's reason in
// parentheses (none for an error number of 0).
std::string WriteFailureText(int error);

// Refuses to write an output that is the input itself, by any name (a symbolic or hard link, or
// another letter case on a file system that ignores it): shows the stop message naming both on
// sink and returns true. Standard input and output ("-") are never the same file.
bool RefuseOwnInput(const std::string& input, const std::string& output, Message::Sink& sink);

}  // namespace FileIO

class OutputGroup;

// Where a file written to the side takes its name: at its Commit(), or with a group of files, at
// its order among them.
struct OutputPlace {
    OutputGroup* group = nullptr;
    size_t order = 0;
};

// Buffered output. "-" writes to standard output, and an existing device or pipe is written in
// place; otherwise nothing lands under the chosen name unless Commit() returns true. An existing
// file in a folder that takes no temporary file is overwritten in place, at Commit().
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool Open(const std::string& path, OutputPlace place = {});
    void Write(std::string_view bytes);
    // Flushes, closes and moves the file into place; false when anything failed on the way. A
    // file of a group is handed to the group instead, which puts it in place with the others.
    bool Commit();
    // Drops what was written; the chosen name is left as it was.
    void Abandon();
    bool Failed() const { return failed_; }
    // The system's error number of the failure, 0 while nothing failed.
    int Error() const { return error_; }
    // True when what is written goes to a temporary file that only Commit() puts in place.
    bool Staged() const { return fd_ >= 0 && !toStdout_ && !direct_ && !inPlace_; }
    // Replaces the first `length` bytes written so far with `start`, moving what follows (a
    // staged file only); false when that failed (the file is then failed too).
    bool ReplaceStart(size_t length, std::string_view start);
    // Writes bytes over those written so far from offset at on (a staged file only); false when
    // that failed (the file is then failed too).
    bool Overwrite(size_t at, std::string_view bytes);

private:
    void Flush();
    void WriteAll(std::string_view bytes);
    void StartWriteBack();
    bool CommitInPlace();
    // Marks the file failed with the system's error number; returns false.
    bool Fail(int error);

    std::string path_;
    OutputPlace place_;
    std::string tempPath_;
    int slot_ = -1;  // the temporary file's entry for the signal handler
    int fd_ = -1;
    bool toStdout_ = false;
    bool direct_ = false;   // an existing device or pipe, written without a temporary file
    bool inPlace_ = false;  // an existing file overwritten at Commit(), without temporary file
    bool failed_ = false;
    off_t written_ = 0;    // bytes written to the temporary file so far
    off_t flushedTo_ = 0;  // how far its writing back to the disk has been started
    int error_ = 0;
    std::string buffer_;
};

// Files written to the side that take their names together, as a batch writes them: each is
// handed here once written (OutputFile::Commit), and Settle puts them on the disk at once (the
// disk then takes many files in about the time of one), gives each its name in their order, and
// then makes the names durable, a folder once. Until then each is a temporary file that the end
// signals remove; a crash leaves no partial file under a final name.
class OutputGroup {
public:
    OutputGroup() = default;
    ~OutputGroup();  // what was never settled is removed
    OutputGroup(const OutputGroup&) = delete;
    OutputGroup& operator=(const OutputGroup&) = delete;

    // Whether the file of this order waits; the files waiting whose order is at most upTo, and
    // their bytes.
    bool Waits(size_t order) const;
    void Waiting(size_t upTo, size_t& files, uint64_t& bytes) const;
    // Settles the files waiting whose order is at most upTo, in their order; done hears of each
    // (its order, and 0 or the system's error number when it could not be put in place, its
    // temporary file then removed).
    void Settle(size_t upTo, const std::function<void(size_t order, int error)>& done);

private:
    friend class OutputFile;
    struct File {
        size_t order;
        std::string path;
        std::string tempPath;
        int fd;
        int slot;
        uint64_t bytes;
    };
    void Add(File file);

    mutable std::mutex mutex_;
    std::vector<File> waiting_;
};
