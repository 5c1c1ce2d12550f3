#pragma once

#include "models/pos_order_item.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;

namespace quelby {

class RestaurantProvider;
class SmallButton;

// The strip of modifier categories over the extras: one button per category
// id other than 0, labelled with the category's name (or "No category"),
// red when selected, with the number of units of its extras per product
// unit at its top right when above 0. It scrolls sideways and shows nothing
// for an empty list; 65 high in a dialog and 55 otherwise, on light green.
class MenuOptionCategories : public QWidget
{
    Q_OBJECT
public:
    MenuOptionCategories(RestaurantProvider *restaurant, QList<qint64> ids, std::optional<qint64> selected,
        qint64 quantity, QList<PosOrderItem> additions, bool isDialog,
        std::function<void(qint64)> onSelect, QWidget *parent = nullptr);

    void setState(std::optional<qint64> selected, qint64 quantity, QList<PosOrderItem> additions);
    // The button of a category id; null when the strip has none.
    SmallButton *button(qint64 id) const;
    // The count shown on a category's button; 0 when none is shown.
    qint64 count(qint64 id) const;
    QScrollArea *scrollArea() const { return _scroll; }

private:
    void refresh();
    QString label(qint64 id) const;

    RestaurantProvider *_restaurant;
    QList<qint64> _ids;
    std::optional<qint64> _selected;
    qint64 _quantity;
    QList<PosOrderItem> _additions;
    std::function<void(qint64)> _onSelect;
    QScrollArea *_scroll = nullptr;
    QHash<qint64, SmallButton *> _buttons;
    QHash<qint64, QWidget *> _badges;
};

} // namespace quelby
