#pragma once

#include "models/pos_station.h"
#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QHBoxLayout;

namespace quelby {

class BarButton;
class DropdownBox;
class WideWatcher;

// The station menu of the kitchen bar: a tab per station of the user and
// "Order history" in a wide window, one chooser in a narrow one. A station
// reloads the display, or leaves the history for it; "Order history" opens
// the history. Both screens replace each other without a back step.
class KitchenBarMenu : public QWidget
{
    Q_OBJECT
public:
    explicit KitchenBarMenu(KitchenContext context, QWidget *parent = nullptr);

    // The restaurant's stations that the user works at (all of them when the
    // user has none here), in the restaurant's order.
    static QList<PosStation> stations(ProviderTree &providers);

    bool isWideForm() const { return _chooser == nullptr; }
    QList<BarButton *> buttons() const;
    DropdownBox *chooser() const { return _chooser; }
    // What a tab or chooser entry does: "orders_<id>" or "history_0".
    void choose(const QString &value);

private:
    void refresh();

    KitchenContext _context;
    WideWatcher *_wide;
    QHBoxLayout *_row;
    DropdownBox *_chooser = nullptr;
    QString _signature;
};

} // namespace quelby
