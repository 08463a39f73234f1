// ChildList.h - the children of a node: a sequence in a gap buffer, so that a change next to the
// last one costs the same however many children there are.
//
// The free room (the gap) stands where the last insertion or removal was; a change there moves
// nothing, and a change elsewhere moves only the children between the two places. Each child
// keeps the slot it occupies (Node::slot_), which the list rewrites for the children it moves, so
// that a child's index is read in constant time. Reading is that of a vector: size, [i], front,
// back, iteration in order. Only Node changes the list.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace platform::dom {

class Node;

class ChildList {
public:
    using value_type = std::shared_ptr<Node>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::shared_ptr<Node>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        const_iterator(const ChildList* list, std::size_t i) : list_(list), i_(i) {}
        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const { return (*list_)[static_cast<std::size_t>(static_cast<difference_type>(i_) + n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { auto t = *this; ++i_; return t; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { auto t = *this; --i_; return t; }
        const_iterator& operator+=(difference_type n) { i_ = static_cast<std::size_t>(static_cast<difference_type>(i_) + n); return *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

    private:
        const ChildList* list_ = nullptr;
        std::size_t i_ = 0;
    };

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;

    std::size_t size() const { return slots_.size() - gap(); }
    bool empty() const { return size() == 0; }
    const value_type& operator[](std::size_t i) const { return slots_[i < gapStart_ ? i : i + gap()]; }
    const value_type& front() const { return (*this)[0]; }
    const value_type& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // A copy of the children, for a walk that changes the tree as it goes.
    operator std::vector<value_type>() const { return {begin(), end()}; }

    // The index of the child in `slot`.
    std::size_t indexOfSlot(std::size_t slot) const { return slot < gapStart_ ? slot : slot - gap(); }

private:
    friend class Node;
    std::size_t gap() const { return gapEnd_ - gapStart_; }
    // Puts the gap at index i with room for at least `room` children.
    void openAt(std::size_t i, std::size_t room);
    // Inserts the nodes at index i, in order.
    void insert(std::size_t i, std::vector<value_type> nodes);
    void insert(std::size_t i, value_type node);
    // Takes `count` children out from index i, in order.
    std::vector<value_type> erase(std::size_t i, std::size_t count);
    value_type erase(std::size_t i);
    // Puts `node` in place of the child at index i.
    void replace(std::size_t i, value_type node);
    // Every child, in order, leaving the list empty.
    std::vector<value_type> takeAll();
    void setSlot(std::size_t slot);

    std::vector<value_type> slots_;
    std::size_t gapStart_ = 0, gapEnd_ = 0;
};

}  // namespace platform::dom
