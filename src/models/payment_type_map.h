#pragma once

#include "models/pos_enums.h"
#include "models/pos_payment_type.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace quelby {

// The restaurant's payment types, one per payment method, in the order they
// were first put in (the stored types in ascending id): the payment screen
// offers them in this order, its first type takes the amount of an order
// without a method, and the reports list their rows so. A later type of a
// method already held replaces it in its place.
class PaymentTypeMap
{
    using Entry = std::pair<PosPaymentMethod, PosPaymentType>;
    using List = QList<Entry>;

public:
    class const_iterator
    {
    public:
        const_iterator() = default;
        explicit const_iterator(List::const_iterator at)
            : _at(at)
        { }
        PosPaymentMethod key() const { return _at->first; }
        const PosPaymentType &value() const { return _at->second; }
        const PosPaymentType &operator*() const { return _at->second; }
        const PosPaymentType *operator->() const { return &_at->second; }
        const_iterator &operator++()
        {
            ++_at;
            return *this;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        List::const_iterator _at;
    };

    PaymentTypeMap() = default;
    PaymentTypeMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    void insert(PosPaymentMethod method, const PosPaymentType &type)
    {
        const auto found = findEntry(method);
        if (found != _entries.end())
            found->second = type;
        else
            _entries.append({method, type});
    }
    void remove(PosPaymentMethod method)
    {
        _entries.removeIf([method](const Entry &entry) { return entry.first == method; });
    }

    bool contains(PosPaymentMethod method) const { return constFind(method) != constEnd(); }
    PosPaymentType value(PosPaymentMethod method, const PosPaymentType &fallback = {}) const
    {
        const const_iterator found = constFind(method);
        return found == constEnd() ? fallback : found.value();
    }
    QList<PosPaymentMethod> keys() const
    {
        QList<PosPaymentMethod> out;
        for (const Entry &entry : _entries)
            out.append(entry.first);
        return out;
    }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    const_iterator constFind(PosPaymentMethod method) const
    {
        return const_iterator(std::find_if(_entries.cbegin(), _entries.cend(),
            [method](const Entry &entry) { return entry.first == method; }));
    }
    const_iterator cbegin() const { return const_iterator(_entries.cbegin()); }
    const_iterator cend() const { return const_iterator(_entries.cend()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    bool operator==(const PaymentTypeMap &) const = default;

private:
    List::iterator findEntry(PosPaymentMethod method)
    {
        return std::find_if(
            _entries.begin(), _entries.end(), [method](const Entry &entry) { return entry.first == method; });
    }

    List _entries;
};

} // namespace quelby
