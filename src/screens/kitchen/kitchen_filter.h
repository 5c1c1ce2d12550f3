#pragma once

#include "screens/kitchen/kitchen_context.h"

#include <QWidget>

class QHBoxLayout;

namespace quelby {

class DropdownBox;
class SmallButton;
class TabButton;
class WideWatcher;

// The order-type filter of the kitchen screens: "All orders" and the
// restaurant's shown order types with their counts (tabs in a wide window, a
// chooser in a narrow one), then, outside the history, the status board.
class KitchenFilter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    struct Entry
    {
        qint64 id = 0;
        QString name;
        qint64 orderType = 0;
    };

    explicit KitchenFilter(KitchenContext context, QWidget *parent = nullptr);

    // The entries the bar offers now; the narrow form starts with the
    // "Order type" placeholder.
    QList<Entry> entries(bool narrow) const;
    bool isWideForm() const { return _chooser == nullptr; }
    QList<TabButton *> tabs() const;
    DropdownBox *chooser() const { return _chooser; }
    // The status board control: a TabButton, or the red SmallButton that
    // marks the board while it is shown; null in the history.
    QWidget *boardControl() const { return _board; }
    void choose(qint64 entryId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    KitchenContext _context;
    WideWatcher *_wide;
    QHBoxLayout *_row;
    DropdownBox *_chooser = nullptr;
    QWidget *_board = nullptr;
    QString _signature;
};

} // namespace quelby
