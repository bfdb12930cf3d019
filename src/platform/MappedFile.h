// A regular file's bytes mapped into memory instead of copied: a long input is neither zeroed
// nor copied page by page, and its pages stay the system's file cache. Should the file be cut
// short by someone else while it is mapped, the pages lost read as zeros (rather than the bus
// error the system would raise) and Lost() says so.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace FileIO {

class MappedFile {
public:
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps path when it is a regular file of at least minimum bytes and at most limit; accept
    // sees its first bytes (up to peek) first, as ReadWholeFile's does. Null with error None
    // when the file is better read than mapped (not a regular file, small, or mapping failed);
    // null with the error otherwise.
    static std::unique_ptr<MappedFile> Open(
        const std::string& path, ReadError& error, std::string& detail, size_t minimum,
        size_t limit = kInputLimit, const std::function<bool(std::string_view)>& accept = {},
        size_t peek = 0);

    std::string_view Bytes() const { return {data_, size_}; }
    // The bytes before offset will not be read again: their pages leave this process's memory
    // (they stay in the system's file cache, and would be read back if they were).
    void ReleaseBefore(size_t offset);
    // True when pages of the file vanished while it was mapped (their bytes read as zeros).
    bool Lost() const;

private:
    MappedFile(const char* data, size_t size, int slot) : data_(data), size_(size), slot_(slot) {}
    const char* data_;
    size_t size_;
    int slot_;  // its guard against bus errors
    size_t released_ = 0;
};

}  // namespace FileIO
