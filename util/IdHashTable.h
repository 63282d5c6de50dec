// A compact hash index of 32-bit ids (line or section numbers) whose keys
// live elsewhere: a slot holds the id and its key's 32-bit hash, the caller
// tells whether an id with that hash is the key sought. Large files are
// indexed with it at 8 bytes a slot, up to three quarters full; the table
// has any size (no power of two), so a reserved one is no larger than needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IdHashTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    void Reserve(std::size_t count)
    {
        const std::size_t size = count / 3 * 4 + 16;
        if (size > slots_.size())
            Rehash(size);
    }

    template <class IsSought>
    std::uint32_t Find(std::uint32_t hash, const IsSought& isSought) const
    {
        if (slots_.empty())
            return kNone;
        for (std::size_t i = Home(hash);; i = Next(i)) {
            const Slot& slot = slots_[i];
            if (slot.id == kEmpty)
                return kNone;
            if (slot.hash == hash && slot.id != kErased && isSought(slot.id))
                return slot.id;
        }
    }

    // The id must not be in the table yet.
    void Insert(std::uint32_t hash, std::uint32_t id)
    {
        if ((used_ + 1) * 4 > slots_.size() * 3)
            // Twice the size, or the same size when erased marks fill it.
            Rehash(slots_.empty() ? 16 : (count_ + 1) * 2 > slots_.size() ? slots_.size() * 2 : slots_.size());
        Place(hash, id);
        ++used_;
        ++count_;
    }

    void Erase(std::uint32_t hash, std::uint32_t id)
    {
        if (slots_.empty())
            return;
        for (std::size_t i = Home(hash); slots_[i].id != kEmpty; i = Next(i))
            if (slots_[i].id == id) {
                slots_[i].id = kErased; // counted in used_ until the next rehash
                --count_;
                return;
            }
    }

    void Clear()
    {
        slots_.clear();
        used_ = count_ = 0;
    }

    std::size_t Count() const { return count_; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kErased = 0xFFFFFFFE;
    struct Slot {
        std::uint32_t id = kEmpty;
        std::uint32_t hash = 0;
    };

    // The hash scaled onto the table, and the slot after a slot.
    std::size_t Home(std::uint32_t hash) const
    {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * slots_.size()) >> 32);
    }
    std::size_t Next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

    void Place(std::uint32_t hash, std::uint32_t id)
    {
        std::size_t i = Home(hash);
        while (slots_[i].id != kEmpty)
            i = Next(i);
        slots_[i] = Slot{id, hash};
    }

    void Rehash(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(slots_);
        used_ = count_ = 0;
        for (const Slot& slot : old)
            if (slot.id != kEmpty && slot.id != kErased) {
                Place(slot.hash, slot.id);
                ++used_;
                ++count_;
            }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // ids and erased marks
    std::size_t count_ = 0; // ids
};
