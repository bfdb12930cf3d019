// Bounds-checked byte streams. The input file is held in memory and read through a cursor;
// a read past the end gives 0 (or a shorter string), never undefined behaviour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/MappedFile.h"

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::string bytes) : owned_(std::move(bytes)), data_(owned_) {}
    // Reads a mapped file, which it keeps mapped for as long as it lives.
    explicit ByteReader(std::unique_ptr<FileIO::MappedFile> mapped)
        : mapped_(std::move(mapped)), data_(mapped_->Bytes()) {}
    // Views bytes that live elsewhere, for as long as they do (a second reader of one input).
    struct View {};
    ByteReader(View, std::string_view bytes) : data_(bytes) {}
    // The bytes are viewed in place: a copy would view the original's.
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;
    // True when a mapped file lost pages while it was read (they read as zeros).
    bool Lost() const { return mapped_ && mapped_->Lost(); }
    // The bytes before offset will not be read again (a mapped file lets their pages go).
    void ReleaseBefore(size_t offset) {
        if (mapped_) mapped_->ReleaseBefore(offset);
    }

    uint8_t ReadUInt8() {
        if (pos_ < data_.size()) return static_cast<uint8_t>(data_[pos_++]);
        overrun_ = true;
        return 0;
    }
    uint16_t ReadUInt16() {
        uint16_t hi = ReadUInt8();
        return static_cast<uint16_t>((hi << 8) | ReadUInt8());
    }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint32_t ReadUInt32() {
        uint32_t hi = ReadUInt16();
        return (hi << 16) | ReadUInt16();
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

    // Up to count bytes; fewer at the end of the data, none for a count of 0 or below.
    std::string Read(int64_t count) {
        if (count <= 0) return {};
        if (static_cast<uint64_t>(count) > data_.size() - pos_) overrun_ = true;
        if (pos_ >= data_.size()) return {};
        size_t n = static_cast<size_t>(
            std::min<uint64_t>(static_cast<uint64_t>(count), data_.size() - pos_));
        std::string out(data_.substr(pos_, n));
        pos_ += n;
        return out;
    }
    // Moves forward by count bytes, stopping at the end; a count of 0 or below does nothing.
    void Skip(int64_t count) {
        if (count <= 0) return;
        uint64_t left = data_.size() - pos_;
        pos_ += static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), left));
    }

    // True once a read wanted more than the data held (and got zeros or a shorter string).
    bool Overrun() const { return overrun_; }
    size_t Position() const { return pos_; }
    void SetPosition(size_t pos) { pos_ = std::min(pos, data_.size()); }
    bool AtEnd() const { return pos_ >= data_.size(); }
    size_t Length() const { return data_.size(); }
    std::string_view Bytes() const { return data_; }

private:
    std::string owned_;
    std::unique_ptr<FileIO::MappedFile> mapped_;
    std::string_view data_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

// Growable output buffer with big-endian writes and back-patching.
class ByteWriter {
public:
    void WriteUInt8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
    void WriteInt16(int32_t v) {
        WriteUInt8(static_cast<uint8_t>(v >> 8));
        WriteUInt8(static_cast<uint8_t>(v));
    }
    void WriteUInt32(uint32_t v) {
        WriteUInt8(static_cast<uint8_t>(v >> 24));
        WriteUInt8(static_cast<uint8_t>(v >> 16));
        WriteUInt8(static_cast<uint8_t>(v >> 8));
        WriteUInt8(static_cast<uint8_t>(v));
    }
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void Write(std::string_view bytes) { data_.append(bytes); }
    void PatchUInt32(size_t pos, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_[pos + i] = static_cast<char>(v >> (24 - 8 * i));
    }
    size_t Position() const { return data_.size(); }
    const std::string& Bytes() const { return data_; }
    std::string& Buffer() { return data_; }
    void Clear() { data_.clear(); }

private:
    std::string data_;
};
