// A growing array of trivially copyable items kept with realloc: a large array grows in
// place or has its pages moved by the system, where std::vector would copy every item
// and write a fresh, twice as large block. A million-row view grows this way.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class TrivialArray {
    // Items are moved by realloc and memmove, which keeps their values only for trivially copyable
    // types.
    static_assert(std::is_trivially_copyable_v<T>);

public:
    TrivialArray() = default;
    explicit TrivialArray(std::size_t count) { resize(count); }
    TrivialArray(const TrivialArray&) = delete;
    TrivialArray& operator=(const TrivialArray&) = delete;
    // The new object starts empty, so the swap leaves the source empty with nothing to free.
    TrivialArray(TrivialArray&& other) noexcept { swap(other); }
    TrivialArray& operator=(TrivialArray&& other) noexcept
    {
        // Going through a temporary keeps the contents on self-move; on a real move, the old
        // buffer is freed with the temporary.
        TrivialArray moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~TrivialArray() { std::free(items_); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& back() { return items_[size_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

    void push_back(const T& item)
    {
        if (size_ == capacity_)
            Reallocate(capacity_ < 64 ? 64 : capacity_ * 2);
        items_[size_++] = item;
    }
    void pop_back() { --size_; }
    // New items are value-initialised.
    void resize(std::size_t count)
    {
        // Grows to exactly count rather than doubling.
        if (count > capacity_)
            Reallocate(count);
        for (std::size_t i = size_; i < count; ++i)
            items_[i] = T();
        size_ = count;
    }
    void erase(std::size_t at)
    {
        // Shifts the tail down one slot over the erased item; at must be below size.
        std::memmove(items_ + at, items_ + at + 1, (size_ - at - 1) * sizeof(T));
        --size_;
    }
    // Keeps the buffer; only shrink_to_fit or the destructor releases it.
    void clear() { size_ = 0; }
    void shrink_to_fit()
    {
        if (size_ == 0) {
            std::free(items_);
            items_ = nullptr;
            capacity_ = 0;
        } else if (size_ < capacity_) {
            Reallocate(size_);
        }
    }
    void swap(TrivialArray& other) noexcept
    {
        std::swap(items_, other.items_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void Reallocate(std::size_t capacity)
    {
        // Throws before calling realloc when the byte count would overflow size_t.
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        void* grown = std::realloc(items_, capacity * sizeof(T));
        // A failed realloc leaves the old block in place, so the array stays valid after the
        // throw.
        if (grown == nullptr)
            throw std::bad_alloc();
        items_ = static_cast<T*>(grown);
        capacity_ = capacity;
    }

    T* items_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
