#pragma once

#include "models/pos_menu.h"
#include "screens/menu/menu_quantities.h"
#include "screens/menu/search_timer.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace quelby {

class BackBar;
class CardGrid;
class MenuCard;
class MenuFilters;
class MenuHeader;
class MenuSearchResults;
class OrderProvider;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The product menu from which dishes go on the open order, one level of the
// menu tree at a time, filtered and searchable. A tap on a product opens the
// weight prompt, the custom price prompt, the modifier form, or adds one
// unit at once. Embedded beside the order screen's cart it has no bar of its
// own and opens the modifier form as a dialog; as the page of "/menu" it has
// a back bar and "Back to order" and opens "/menu-add".
class MenuScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFastPayBand = 87;

    struct Options
    {
        bool embedded = false;
        SearchTimerFactory timer {};
        // Takes one unit of a product off the open order (the card's minus);
        // without it the order engine of the tree takes it off.
        std::function<QCoro::Task<>(PosMenu)> removeMenuItem {};
    };

    MenuScreen(ProviderTree &providers, Options options, QWidget *parent = nullptr);

    // The one selection action: navigation, or a product's prompts, modifier
    // form or direct addition (see the class comment), carried on below the
    // screen once the staff confirm a prompt (see MenuPick).
    void select(std::optional<PosMenu> entry, bool back = false);
    void searchToggle(bool open);
    void searchChange(const QString &text);

    const std::optional<PosMenu> &currentCategory() const { return _category; }
    bool isSearchOpen() const { return _searchOpen; }
    const QString &searchText() const { return _searchText; }
    bool isBusy() const { return _busy; }
    bool isEmbedded() const { return _options.embedded; }

    // The entries the grid shows now, in order: one cell each.
    QList<PosMenu> gridEntries() const;
    // The cards made now, in order: those of the cells shown and of a margin
    // around them (see CardGrid), not one per entry.
    QList<MenuCard *> cards() const;
    MenuCard *card(const QString &entryId) const;
    bool isGridShown() const;
    bool hasFastPayBand() const;

    BackBar *backBar() const { return _bar; }
    MenuHeader *header() const { return _header; }
    MenuFilters *filters() const { return _filters; }
    MenuSearchResults *searchResults() const { return _results; }
    SmallButton *backToOrderButton() const { return _backToOrder; }
    CardGrid *grid() const { return _grid; }
    QScrollArea *gridScroll() const { return _gridScroll; }

    // What the screen does when the order changes: the quantities on the
    // cards, in place, and the grid only when the delivery filter changed.
    void orderChanged();

private:
    void backToOrder();
    void remove(const PosMenu &entry);
    QCoro::Task<> removeOneUnit(PosMenu entry);
    void refreshGrid();
    void refreshQuantities();
    QHash<QString, MenuQuantity> currentQuantities() const;
    void refreshView();
    void applyWide(bool wide);
    QList<PosMenu> computeEntries() const;
    bool isDelivery() const;
    bool isNewOutsideOrder() const;
    void openPromotions();

    ProviderTree &_providers;
    QPointer<OrderProvider> _order;
    Options _options;
    std::optional<PosMenu> _category;
    bool _searchOpen = false;
    QString _searchText;
    bool _busy = false;
    bool _delivery = false;
    QList<PosMenu> _gridEntries;
    QList<bool> _gridCategories;
    QString _gridLook;
    // The order's quantities by entry, for the cards made as the staff scroll.
    QHash<QString, MenuQuantity> _quantities;

    BackBar *_bar = nullptr;
    MenuHeader *_header = nullptr;
    MenuFilters *_filters;
    QScrollArea *_gridScroll;
    CardGrid *_grid;
    MenuSearchResults *_results;
    QWidget *_band = nullptr;
    SmallButton *_backToOrder = nullptr;
    WideWatcher *_wide;
};

} // namespace quelby
