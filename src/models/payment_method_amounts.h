#pragma once

#include "models/pos_enums.h"

#include <QList>

#include <utility>

namespace quelby {

// Amounts by payment method, kept in the order the methods were first added.
class PaymentMethodAmounts
{
public:
    using Entry = std::pair<PosPaymentMethod, double>;

    // Adds `amount` to the method's amount (a new method starts at 0).
    void add(PosPaymentMethod method, double amount)
    {
        for (Entry &entry : m_entries) {
            if (entry.first == method) {
                entry.second += amount;
                return;
            }
        }
        m_entries.append({method, amount});
    }

    // Sets the method's amount, keeping its place.
    void set(PosPaymentMethod method, double amount)
    {
        for (Entry &entry : m_entries) {
            if (entry.first == method) {
                entry.second = amount;
                return;
            }
        }
        m_entries.append({method, amount});
    }

    // 0 for a method that was never added.
    double value(PosPaymentMethod method) const
    {
        for (const Entry &entry : m_entries) {
            if (entry.first == method)
                return entry.second;
        }
        return 0;
    }

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &entries() const { return m_entries; }

    bool operator==(const PaymentMethodAmounts &) const = default;

private:
    QList<Entry> m_entries;
};

} // namespace quelby
