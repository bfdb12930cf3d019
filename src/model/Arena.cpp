#include "model/Arena.h"

#include <algorithm>

namespace {

// Blocks grow from small (a small song touches little memory) to large (a long song needs few).
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kLargestBlock = size_t(8) << 20;

}  // namespace

void Arena::NewBlock(size_t atLeast) {
    // A block kept by a rewind is used again when the object fits.
    if (!blocks_.empty() && current_ + 1 < blocks_.size() &&
        blocks_[current_ + 1].size >= atLeast) {
        const Block& b = blocks_[++current_];
        next_ = b.data;
        end_ = b.data + b.size;
        return;
    }
    const size_t grown =
        blocks_.empty() ? kFirstBlock : std::min(blocks_[current_].size * 2, kLargestBlock);
    const size_t size = std::max(grown, atLeast);
    char* data = static_cast<char*>(BigMemory::Allocate(size, true));
    const size_t at = blocks_.empty() ? 0 : current_ + 1;
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(at), {data, size});
    current_ = at;
    next_ = data;
    end_ = data + size;
}

void Arena::Reset() {
    for (const Owner& o : owners_)
        o.destroy(o.object);
    owners_.clear();
    owners_.shrink_to_fit();
    for (const Block& b : blocks_)
        BigMemory::Free(b.data, b.size);
    blocks_.clear();
    next_ = end_ = nullptr;
    used_ = 0;
    current_ = 0;
}

void Arena::RewindTo(const Mark& mark) {
    while (owners_.size() > mark.owners) {
        const Owner o = owners_.back();
        owners_.pop_back();
        o.destroy(o.object);
    }
    used_ = mark.used;
    if (mark.next == nullptr) {
        // Nothing was allocated at the mark: start again at the first block.
        current_ = 0;
        next_ = blocks_.empty() ? nullptr : blocks_[0].data;
        end_ = blocks_.empty() ? nullptr : blocks_[0].data + blocks_[0].size;
        return;
    }
    current_ = mark.block;
    next_ = mark.next;
    end_ = blocks_[current_].data + blocks_[current_].size;
}
