// The bytes a track makes for the output, in blocks: a long track is handed to the file a block
// at a time, and blocks already touched are used again for the next track.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A block of a track's bytes, backed by a huge page where the system offers one (fresh memory in
// small pages costs a fault every 4 KB).
class Piece {
public:
    static constexpr size_t kSize = size_t(2) << 20;
    Piece();
    ~Piece();
    Piece(Piece&& other) noexcept;
    Piece& operator=(Piece&& other) noexcept;
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    std::string_view View() const { return {data_, size_}; }
    bool HasBlock() const { return data_ != nullptr; }
    size_t Room() const { return data_ ? kSize - size_ : 0; }
    // Appends as much of bytes as there is room for; returns how much.
    size_t Append(std::string_view bytes);
    void Clear() { size_ = 0; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};
using Pieces = std::vector<Piece>;

// The pieces of tracks already written, given back to be used again: memory that is already
// touched, instead of new pages for every piece. Shared by the threads of one read.
class PiecePool {
public:
    // An empty piece.
    Piece Take();
    void Give(Pieces&& pieces);
    void Give(Piece&& piece);
    // Appends bytes to the last of pieces, taking new ones as it fills.
    void Append(Pieces& pieces, std::string_view bytes);

private:
    std::mutex mutex_;
    Pieces free_;
};
