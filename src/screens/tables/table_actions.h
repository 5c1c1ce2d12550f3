#pragma once

#include "screens/tables/table_look.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace quelby {

class PopupFrame;

// What the boxes and rows of one tables screen do when tapped: the screen's
// callbacks and what the screen is for. Boxes and rows share one instance.
struct TableActions
{
    TablesContext context;
    // A free table was chosen (guests none), a guest count was chosen from
    // the menu (1 to 50), or a new reservation was asked for (−1).
    std::function<void(const QString &tableId, std::optional<int> guests)> onSelected;
    std::function<void(const QString &tableId)> onReservedSelected;
    // An occupied table was tapped: its order opens.
    std::function<void(const QString &orderId, const QString &tableId)> onOpenOrder;

    // A tap on a box or row in button form.
    void tap(const QString &tableId, const TableLook &look) const;
    // A tap on a box or row: in menu form it opens the menu at `globalAt`, or
    // closes the one open; otherwise as tap().
    void activate(QWidget *control, QPointer<PopupFrame> &menu, QPoint globalAt, int maxHeight,
        const QString &tableId, const TableLook &look) const;
};

// The menu a box or row opens in menu form: the guest counts or the
// new-reservation entry.
class TableMenu : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGuestCounts = 50;
    static constexpr int kEntryHeight = 44;

    // The entries, each closing `popup` (when given) before it calls back.
    static QWidget *content(const TableActions &actions, const QString &tableId, QWidget *popup = nullptr);
    // The entries in a scrolling frame as wide as they need and at most
    // `maxHeight` tall.
    static QWidget *frame(const TableActions &actions, const QString &tableId, int maxHeight,
        QWidget *popup = nullptr, QWidget *parent = nullptr);
    // Opens at a global position, at most `maxHeight` tall.
    static PopupFrame *open(
        QWidget *anchor, QPoint globalAt, int maxHeight, const TableActions &actions, const QString &tableId);
};

} // namespace quelby
