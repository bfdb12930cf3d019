// The song's order made from chunks that are each in song order: a merge that hands each event
// on as it comes, to a list or to a step that needs no list of its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/Events.h"

// Calls emit(e) for every event of the chunks in song order; of equal keys the earlier chunk's
// event comes first. (Keys of song events are never time-only.)
template <class Emit>
void MergeChunks(const std::vector<TrackPtr>& chunks, Emit emit) {
    // A heap of the next event of each chunk, its key held as two numbers that compare as the
    // key does.
    struct Cursor {
        uint64_t high;  // time, track
        uint64_t low;   // serial, channel + 1
        const EventList* list;
        size_t at;
        size_t chunk;
        void Load() {
            const EventType& e = *(*list)[at];
            high = (uint64_t(uint32_t(e.Time)) << 32) | uint32_t(e.TrackNumber);
            low = (uint64_t(uint32_t(e.SortOrder)) << 32) | (uint32_t(e.Channel) + 1u);
        }
    };
    auto later = [](const Cursor& a, const Cursor& b) {
        if (a.high != b.high) return a.high > b.high;
        if (a.low != b.low) return a.low > b.low;
        return a.chunk > b.chunk;
    };
    std::vector<Cursor> heap;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i]->Events.empty()) continue;
        heap.push_back({0, 0, &chunks[i]->Events, 0, i});
        heap.back().Load();
    }
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor& c = heap.back();
        // A chunk usually goes on for a while before another one's turn comes.
        do {
            emit((*c.list)[c.at]);
            if (++c.at == c.list->size()) break;
            c.Load();
        } while (heap.size() == 1 || !later(c, heap.front()));
        if (c.at < c.list->size())
            std::push_heap(heap.begin(), heap.end(), later);
        else
            heap.pop_back();
    }
}

template <class F>
void SongEvents::ForEach(F f) const {
    if (pending_.empty() || !pendingSorted_) {
        for (const EventPtr e : List())
            f(e);
        return;
    }
    for (const EventPtr e : list_)
        f(e);
    MergeChunks(pending_, f);
}
