#pragma once

#include "models/pos_delivery_config.h"
#include "models/pos_order_type.h"

#include "popup_frame.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quelby {

class PopupFrame;
class ProviderTree;
class SmallButton;

// The "New order" control: starts a new order of one of the restaurant's
// order types shown at the till. A dine-in type with the floor plan on goes
// to the floor plan to pick a table; any other type creates the order at
// once and opens it on the order screen under its edit lock. One offered
// type makes a plain button; several (or none) open a menu under it.
class NewOrderDropdown : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEntryHeight = 48;

    explicit NewOrderDropdown(ProviderTree &providers, QWidget *parent = nullptr);

    // The types offered: shown at the till, and for delivery and pick-up
    // only while the delivery configuration offers them.
    static QList<PosOrderType> offeredTypes(
        const QList<PosOrderType> &orderTypes, const std::optional<PosDeliveryConfig> &deliveryConfig);

    const QList<PosOrderType> &offered() const { return _offered; }
    bool isBusy() const { return _busy; }
    SmallButton *button() const { return _button; }
    // The open menu of types, if any.
    PopupFrame *menu() const { return _menu; }

    // Starts a new order of the type with that id.
    void select(qint64 typeId);

private:
    void refreshTypes();
    void pressed();
    void openMenu();
    QCoro::Task<> create(qint64 orderType);

    ProviderTree &_providers;
    SmallButton *_button;
    QPointer<PopupFrame> _menu;
    QList<PosOrderType> _offered;
    std::optional<std::pair<bool, bool>> _flags;
    bool _busy = false;
};

} // namespace quelby
