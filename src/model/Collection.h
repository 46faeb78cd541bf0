#pragma once
// The typed collection that every record type shares: an ordered list of records with
// 1-based positions in insertion order. Each record type's collection derives from it and
// adds its own Add (see ColumnTable.h); Item, Count, Remove and iteration live here.
//
// The collection holds its records through shared pointers, so a record stays where it is
// (references to it stay valid) while records are appended, and releasing the collection
// releases every record that nothing else holds. The collection keeps no index: a lookup by
// identifier is a linear scan by the caller.

#include "core/modErrorHandling.h"

#include <QString>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace CollectionErr {
constexpr int32_t DuplicateKey = 457;
}

template <class Rec> class Collection {
    struct Entry {
        std::shared_ptr<Rec> record;
        QString key; // the optional lookup key given to Add; empty when none
    };

public:
    using RecordType = Rec;

    // Number of records held.
    int32_t Count() const { return int32_t(m_items.size()); }

    // The record at a 1-based position; a position outside 1..Count fails with error 9
    // (subscript out of range).
    Rec& Item(int32_t index) { return *m_items[Offset(index)].record; }
    const Rec& Item(int32_t index) const { return *m_items[Offset(index)].record; }

    // The record registered under a lookup key (letter case ignored); an unknown key fails
    // with error 5 (invalid procedure call).
    Rec& Item(const QString& key) { return *m_items[KeyOffset(key)].record; }
    const Rec& Item(const QString& key) const { return *m_items[KeyOffset(key)].record; }

    // Removes the record at a position (error 9 outside 1..Count) or under a key (error 5).
    void Remove(int32_t index) { m_items.erase(m_items.begin() + std::ptrdiff_t(Offset(index))); }
    void Remove(const QString& key) { m_items.erase(m_items.begin() + std::ptrdiff_t(KeyOffset(key))); }

    // Iteration over the records in position order.
    template <class It, class R> class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<R>;
        using difference_type = std::ptrdiff_t;
        using pointer = R*;
        using reference = R&;

        Iterator() = default;
        explicit Iterator(It it) : m_it(it) {}
        R& operator*() const { return *m_it->record; }
        R* operator->() const { return m_it->record.get(); }
        Iterator& operator++() {
            ++m_it;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_it;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_it == other.m_it; }

    private:
        It m_it;
    };
    using iterator = Iterator<typename std::vector<Entry>::iterator, Rec>;
    using const_iterator = Iterator<typename std::vector<Entry>::const_iterator, const Rec>;
    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

protected:
    // Appends a record, registered under sKey when that is not empty (a key already in use,
    // in any letter case, fails with error 457 and appends nothing). Returns the record.
    Rec& Append(std::shared_ptr<Rec> record, const QString& sKey) {
        if (!sKey.isEmpty() && FindKey(sKey) >= 0)
            ThrowRuntimeError(CollectionErr::DuplicateKey, {},
                              QStringLiteral("This key is already associated with an element of this "
                                             "collection"));
        m_items.push_back(Entry{std::move(record), sKey});
        return *m_items.back().record;
    }

private:
    size_t Offset(int32_t index) const {
        if (index < 1 || index > Count()) ThrowRuntimeError(Err::SubscriptOutOfRange);
        return size_t(index - 1);
    }
    std::ptrdiff_t FindKey(const QString& key) const {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
                return std::ptrdiff_t(i);
        return -1;
    }
    size_t KeyOffset(const QString& key) const {
        const std::ptrdiff_t i = FindKey(key);
        if (i < 0) ThrowRuntimeError(Err::InvalidProcedureCall);
        return size_t(i);
    }

    std::vector<Entry> m_items;
};
