#pragma once

#include "form_dropdown.h"
#include "models/pos_delivery_config.h"
#include "models/pos_order_type.h"

#include <QMap>

#include <optional>

namespace quelby {

class WideWatcher;

// The order-type filter of the order list: "All orders" and the types shown
// at the till, each with its number of open orders. Until the order list's
// state holder exists, the caller feeds it the restaurant's order types, the
// delivery configuration, the counts and the chosen id, and receives picks.
class OrderTypeDropdown : public FormDropdown
{
    Q_OBJECT
public:
    static constexpr qint64 kAll = -1;

    struct Entry
    {
        qint64 id = kAll;
        qint64 orderType = kAll;
        QString name {};
        bool operator==(const Entry &) const = default;
    };

    // Called with the picked entry's id and order-type code.
    using OnPicked = std::function<void(qint64 id, qint64 orderType)>;

    explicit OrderTypeDropdown(OnPicked onPicked, QWidget *parent = nullptr);

    // The entries, in order: all orders first, then every type shown at the
    // till, without delivery while delivery is off and without pick-up while
    // pick-up is off.
    static QList<Entry> entries(
        const QList<PosOrderType> &orderTypes, const std::optional<PosDeliveryConfig> &deliveryConfig);

    void setOrderTypes(const QList<PosOrderType> &orderTypes);
    void setDeliveryConfig(const std::optional<PosDeliveryConfig> &deliveryConfig);
    // Open orders per order-type code; the code -1 holds the total.
    void setCounts(const QMap<qint64, int> &countsType);
    void setTypeId(qint64 typeId);

    const QList<Entry> &currentEntries() const { return _entries; }

private:
    void rebuild();

    OnPicked _onPicked;
    QList<PosOrderType> _orderTypes;
    std::optional<PosDeliveryConfig> _deliveryConfig;
    QMap<qint64, int> _counts;
    qint64 _typeId = kAll;
    QList<Entry> _entries;
    WideWatcher *_wide;
};

} // namespace quelby
