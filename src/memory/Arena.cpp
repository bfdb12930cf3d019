#include "memory/Arena.h"

#include <algorithm>

#include "platform/Sanitizer.h"

namespace {

// Blocks grow from small (a small song touches little memory) to large (a long song needs few).
constexpr size_t kFirstBlock = size_t(64) << 10;
constexpr size_t kLargestBlock = size_t(8) << 20;
// Where many objects are expected, the first block is a huge page.
constexpr size_t kManyFirstBlock = size_t(2) << 20;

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
    // Each new block as large as all before it together: the blocks of a song that starts
    // large add up to what the small ones would have, so that neither holds more room unused.
    size_t before = 0;
    for (const Block& b : blocks_)
        before += b.size;
    const size_t grown =
        blocks_.empty() ? (many_ ? kManyFirstBlock : kFirstBlock) : std::min(before, kLargestBlock);
    const size_t size = std::max(grown, atLeast);
    char* data = static_cast<char*>(BigMemory::Allocate(size, true));
    Sanitizer::Poison(data, size);
    const size_t at = blocks_.empty() ? 0 : current_ + 1;
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(at), {data, size});
    current_ = at;
    next_ = data;
    end_ = data + size;
}

void Arena::DestroyOwners(const void* until) {
    while (owners_ != until) {
        const Owner o = *owners_;
        owners_ = o.previous;
        o.destroy(o.object);
    }
}

void Arena::Reset() {
    DestroyOwners(nullptr);
    for (const Block& b : blocks_) {
        Sanitizer::Unpoison(b.data, b.size);
        BigMemory::Free(b.data, b.size);
    }
    blocks_.clear();
    next_ = end_ = nullptr;
    used_ = 0;
    current_ = 0;
    many_ = false;
}

void Arena::ExpectMany() {
    many_ = true;
}

void Arena::RewindTo(const Mark& mark) {
    DestroyOwners(mark.owners);
    used_ = mark.used;
    // What came after the mark is given back: a pointer still held to it is caught by the
    // address sanitizer until the memory is handed out again.
    if (!blocks_.empty()) {
        const size_t first = mark.next == nullptr ? 0 : mark.block;
        for (size_t i = first; i < blocks_.size(); ++i) {
            char* from = i == first && mark.next != nullptr ? mark.next : blocks_[i].data;
            Sanitizer::Poison(from, static_cast<size_t>(blocks_[i].data + blocks_[i].size - from));
        }
    }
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
