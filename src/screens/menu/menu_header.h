#pragma once

#include "models/pos_menu.h"
#include "screens/menu/search_timer.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace quelby {

class BadgedButton;
class CountBadge;
class MenuSearchForm;
class OrderProvider;
class SmallButton;

// The row over the menu grid: "All products" at the top level, or an arrow
// back and the category's name inside one (both hidden while the search is
// open); the search form; "Promotions" with the number of promotions
// available now on a red badge (hidden at 0 and while the order is split
// between several people); and "Back" inside a category unless the search
// is open beside the cart.
class MenuHeader : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<PosMenu> category {};
        std::function<void(std::optional<PosMenu>)> onSelect {};
        bool searchOpen = false;
        std::function<void(bool)> onToggle {};
        std::function<void(const QString &)> onSearch {};
        bool embedded = false;
        std::function<void()> onPromotions {};
        SearchTimerFactory timer {};
    };

    MenuHeader(OrderProvider *order, Options options, QWidget *parent = nullptr);

    void setCategory(std::optional<PosMenu> category);
    void setSearchOpen(bool open);
    // Reads the promotions count from the order again.
    void refreshBadge();

    // The number of the order's promotions available now; none while the
    // order is split between more than one person.
    static std::optional<qint64> availablePromotions(OrderProvider *order);

    QLabel *title() const { return _title; }
    QToolButton *arrow() const { return _arrow; }
    MenuSearchForm *searchForm() const { return _search; }
    BadgedButton *promotionsButton() const { return _promotions; }
    CountBadge *badge() const { return _badge; }
    SmallButton *backButton() const { return _back; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    void placeBadge();

    OrderProvider *_order;
    Options _options;
    QToolButton *_arrow;
    QLabel *_title;
    MenuSearchForm *_search;
    BadgedButton *_promotions;
    CountBadge *_badge;
    SmallButton *_back;
};

} // namespace quelby
