#include "zemra/runtime/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace zemra {
namespace {

struct Item final : HeapNode {
    explicit Item(int key) : key(key) {}
    bool LessThan(const HeapNode &other) const override { return key < static_cast<const Item &>(other).key; }
    int key;
};

// The heap invariant: every node sits where its Index says and is not less than its parent.
void ExpectValid(const Heap<Item> &heap) {
    for (int i = 0; i < heap.Count(); ++i) {
        ASSERT_NE(heap.Get(i), nullptr);
        EXPECT_EQ(heap.Get(i)->Index, i);
        if (i > 0) {
            EXPECT_FALSE(heap.Get(i)->LessThan(*heap.Get((i - 1) / 2))) << "at " << i;
        }
    }
}

std::vector<int> PopAll(Heap<Item> &heap) {
    std::vector<int> keys;
    while (Item *item = heap.Pop()) {
        EXPECT_EQ(item->Index, -1);
        keys.push_back(item->key);
    }
    return keys;
}

TEST(HeapTest, CapacityStartsAtFourForZeroAndDoublesWhenFull) {
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 5; ++i) items.push_back(std::make_unique<Item>(i));
    Heap<Item> heap(0);
    EXPECT_EQ(heap.Capacity(), 4);
    for (int i = 0; i < 4; ++i) heap.Push(items[i].get());
    EXPECT_EQ(heap.Capacity(), 4);
    heap.Push(items[4].get());
    EXPECT_EQ(heap.Capacity(), 8);
    EXPECT_EQ(Heap<Item>(-3).Capacity(), 4);
}

TEST(HeapTest, PopsEveryNodeInOrder) {
    std::mt19937 random(7);
    std::vector<std::unique_ptr<Item>> items;
    std::vector<int> keys;
    Heap<Item> heap(2);
    for (int i = 0; i < 200; ++i) {
        keys.push_back(static_cast<int>(random() % 50)); // with duplicates
        items.push_back(std::make_unique<Item>(keys.back()));
        heap.Push(items.back().get());
    }
    ExpectValid(heap);
    EXPECT_EQ(heap.Top()->key, *std::min_element(keys.begin(), keys.end()));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(PopAll(heap), keys);
    EXPECT_TRUE(heap.Empty());
    EXPECT_EQ(heap.Pop(), nullptr);
    EXPECT_EQ(heap.Top(), nullptr);
}

TEST(HeapTest, RemoveKeepsTheHeapValid) {
    // Each case removes one node from a heap of keys 0..n-1 pushed in order.
    struct Case {
        int size;
        int removed; // heap position
    };
    for (Case c : {Case{1, 0}, Case{5, 4}, Case{5, 0}, Case{7, 3}, Case{9, 1}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " position " << c.removed);
        std::vector<std::unique_ptr<Item>> items;
        Heap<Item> heap;
        for (int i = 0; i < c.size; ++i) {
            items.push_back(std::make_unique<Item>(i));
            heap.Push(items.back().get());
        }
        Item *removed = heap.Get(c.removed);
        EXPECT_TRUE(heap.Remove(removed));
        EXPECT_EQ(removed->Index, -1);
        EXPECT_FALSE(heap.Contains(removed));
        EXPECT_FALSE(heap.Remove(removed));
        EXPECT_EQ(heap.Count(), c.size - 1);
        ExpectValid(heap);
        std::vector<int> expected;
        for (int i = 0; i < c.size; ++i) {
            if (i != removed->key) expected.push_back(i);
        }
        EXPECT_EQ(PopAll(heap), expected);
    }
}

// A node whose key the heap keeps beside its pointer.
struct KeyedItem final : HeapNode {
    explicit KeyedItem(int key) : key(key) {}
    bool LessThan(const HeapNode &other) const override { return key < static_cast<const KeyedItem &>(other).key; }
    int HeapKey() const { return key; }
    static bool HeapKeyLess(int a, int b) { return a < b; }
    int key;
};

template <typename Node> void UpdateMovesAChangedNode() {
    std::vector<std::unique_ptr<Node>> items;
    Heap<Node> heap;
    for (int key : {10, 20, 30, 40, 50, 60, 70}) {
        items.push_back(std::make_unique<Node>(key));
        heap.Push(items.back().get());
    }
    Node *last = items[6].get();
    last->key = 5;
    EXPECT_TRUE(heap.Update(last));
    EXPECT_EQ(heap.Top(), last);
    Node *first = items[0].get();
    first->key = 65;
    EXPECT_TRUE(heap.Update(last)); // unchanged key: stays on top
    EXPECT_TRUE(heap.Update(first));
    std::vector<int> keys;
    while (Node *node = heap.Pop()) keys.push_back(node->key);
    EXPECT_EQ(keys, (std::vector<int>{5, 20, 30, 40, 50, 60, 65}));
}

TEST(HeapTest, UpdateMovesAChangedNodeUpOrDown) {
    UpdateMovesAChangedNode<Item>();
    UpdateMovesAChangedNode<KeyedItem>();
}

// The timer's order: expiries within 1e-5 tie and go by start order, which is not transitive.
struct TieNode final : HeapNode {
    TieNode(float expire, int order) : expire(expire), order(order) {}
    bool LessThan(const HeapNode &other) const override {
        const auto &o = static_cast<const TieNode &>(other);
        if (std::fabs(expire - o.expire) <= 1e-5f) return order < o.order;
        return expire < o.expire;
    }
    float expire;
    int order;
};

TEST(HeapTest, SiftDownWeighsTheLeftChildAgainstTheNodeFirst) {
    TieNode node(1, 1), left(2, 2), right(3, 3);
    Heap<TieNode> heap;
    for (TieNode *n : {&node, &left, &right}) heap.Push(n);
    ASSERT_EQ(heap.Top(), &node);
    // Now the left child ties with the node and loses on order, the right child is earlier than the
    // node beyond the tie window, yet ties with the left child and loses to it on order.
    node.expire = 1e-5f, node.order = 3;
    left.expire = 0, left.order = 5;
    right.expire = -5e-6f, right.order = 9;
    ASSERT_TRUE(heap.Update(&node));
    EXPECT_EQ(heap.Top(), &right);
    EXPECT_EQ(right.Index, 0);
    EXPECT_EQ(node.Index, 2);
}

TEST(HeapTest, NodesOutsideTheHeapAreNotContained) {
    Item inHeap(1), fresh(2), other(3);
    Heap<Item> heap, otherHeap;
    heap.Push(&inHeap);
    otherHeap.Push(&other);
    // A fresh node (Index 0) and a node of another heap at position 0 are not taken for the top.
    EXPECT_FALSE(heap.Contains(&fresh));
    EXPECT_FALSE(heap.Remove(&fresh));
    EXPECT_FALSE(heap.Update(&other));
    EXPECT_EQ(heap.Count(), 1);
    EXPECT_EQ(heap.Get(1), nullptr);
    EXPECT_EQ(heap.Get(-1), nullptr);
    heap.Clear();
    EXPECT_EQ(heap.Count(), 0);
    EXPECT_EQ(inHeap.Index, 0); // left as it was
    EXPECT_FALSE(heap.Contains(&inHeap));
}

} // namespace
} // namespace zemra
