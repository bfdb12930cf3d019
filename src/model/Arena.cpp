#include "model/Arena.h"

#include <algorithm>

namespace {

// Blocks grow from small (a small song touches little memory) to large (a long song needs few).
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kLargestBlock = size_t(8) << 20;

}  // namespace

void Arena::NewBlock(size_t atLeast) {
    const size_t grown =
        blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
    const size_t size = std::max(grown, atLeast);
    char* data = static_cast<char*>(BigMemory::Allocate(size, true));
    blocks_.push_back({data, size});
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
}
