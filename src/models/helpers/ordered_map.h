#pragma once

// A small map that keeps its keys in the order they were first inserted, for
// the few groups of an order's lines (keyed by component id), where the
// order of first appearance is the order in which the groups are printed.
// Look-ups are linear: the maps hold a handful of keys.

#include <QList>

#include <utility>

namespace quelby {

template <class K, class V> class OrderedMap
{
public:
    using Entry = std::pair<K, V>;

    // The value under `key`, inserted default-constructed at the end when new.
    V &operator[](const K &key)
    {
        for (Entry &entry : _entries) {
            if (entry.first == key)
                return entry.second;
        }
        _entries.append(Entry(key, V()));
        return _entries.last().second;
    }

    bool contains(const K &key) const { return find(key) != nullptr; }
    V value(const K &key, const V &fallback = V()) const
    {
        const V *found = find(key);
        return found ? *found : fallback;
    }

    QList<K> keys() const
    {
        QList<K> out;
        out.reserve(_entries.size());
        for (const Entry &entry : _entries)
            out.append(entry.first);
        return out;
    }

    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    // Entries in insertion order.
    auto begin() const { return _entries.cbegin(); }
    auto end() const { return _entries.cend(); }

    bool operator==(const OrderedMap &) const = default;

private:
    const V *find(const K &key) const
    {
        for (const Entry &entry : _entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }

    QList<Entry> _entries;
};

} // namespace quelby
