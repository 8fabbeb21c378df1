// A vector that readers can walk while it changes: Read() pins the current contents, and a change
// made while any reader holds them writes to a fresh copy, so the reader keeps seeing the contents
// as they were when it started. Walking allocates nothing; a change during a walk copies once.
// The count of readers is not atomic: one thread only.
#pragma once

#include <utility>
#include <vector>

namespace zemra::detail {

template <typename T> class SnapshotList {
    struct Block {
        std::vector<T> items;
        int refs = 1;
    };

public:
    class Snapshot {
    public:
        explicit Snapshot(Block *block) : _block(block) {
            if (_block) ++_block->refs;
        }
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;
        ~Snapshot() { Release(_block); }

        const std::vector<T> &Items() const { return _block ? _block->items : Empty(); }

    private:
        Block *_block;
    };

    SnapshotList() = default;
    SnapshotList(const SnapshotList &) = delete;
    SnapshotList &operator=(const SnapshotList &) = delete;
    ~SnapshotList() { Release(_block); }

    const std::vector<T> &Items() const { return _block ? _block->items : Empty(); }
    Snapshot Read() const { return Snapshot(_block); }

    // The contents to change; copied first when a reader holds them.
    std::vector<T> &Write() {
        if (!_block) {
            _block = new Block();
        } else if (_block->refs > 1) {
            auto *copy = new Block{_block->items};
            Release(_block);
            _block = copy;
        }
        return _block->items;
    }

    // Empties the contents, keeping the storage when no reader holds it.
    void Clear() {
        if (!_block) return;
        if (_block->refs > 1) {
            Release(_block);
            _block = nullptr;
        } else {
            _block->items.clear();
        }
    }

private:
    static const std::vector<T> &Empty() {
        static const std::vector<T> empty;
        return empty;
    }
    static void Release(Block *block) {
        if (block && --block->refs == 0) delete block;
    }

    Block *_block = nullptr;
};

} // namespace zemra::detail
