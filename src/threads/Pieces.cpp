/*
 * Hands out fixed blocks of kSize bytes from BigMemory, each owned by one move-only Piece.
 * PiecePool keeps returned blocks under a mutex so threads can reuse them, and Append spreads
 * bytes over a list of pieces, taking a fresh one whenever the last is full.
 */
#include "threads/Pieces.h"

#include <algorithm>
#include <cstring>

#include "memory/BigMemory.h"

Piece::Piece() : data_(static_cast<char*>(BigMemory::Allocate(kSize, true))) {}

Piece::~Piece() {
    BigMemory::Free(data_, kSize);
}

// The moved-from piece is left with no block, so HasBlock is false and Give skips it.
Piece::Piece(Piece&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

Piece& Piece::operator=(Piece&& other) noexcept {
    if (this != &other) {
        BigMemory::Free(data_, kSize);
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

size_t Piece::Append(std::string_view bytes) {
    // Room is zero for a piece without a block, so nothing is copied into it.
    const size_t n = std::min(bytes.size(), Room());
    std::memcpy(data_ + size_, bytes.data(), n);
    size_ += n;
    return n;
}

Piece PiecePool::Take() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_.empty()) {
            Piece piece = std::move(free_.back());
            free_.pop_back();
            // Clear resets only the size; later appends overwrite the block's old bytes.
            piece.Clear();
            return piece;
        }
    }
    // Allocated outside the lock, so making a new block does not hold up other threads.
    return Piece();
}

void PiecePool::Give(Pieces&& pieces) {
    // All are kept: a piece taken from here is one fewer made, so the pool never holds more
    // than the most pieces that were in use at once (the tracks in flight).
    std::lock_guard<std::mutex> lock(mutex_);
    for (Piece& piece : pieces)
        if (piece.HasBlock()) free_.push_back(std::move(piece));
    pieces.clear();
}

void PiecePool::Give(Piece&& piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (piece.HasBlock()) free_.push_back(std::move(piece));
}

void PiecePool::Append(Pieces& pieces, std::string_view bytes) {
    while (!bytes.empty()) {
        // For example, 5 MB appended to no pieces fills 2 MB, then 2 MB, then 1 MB, over three
        // passes.
        if (pieces.empty() || pieces.back().Room() == 0) pieces.push_back(Take());
        bytes.remove_prefix(pieces.back().Append(bytes));
    }
}
