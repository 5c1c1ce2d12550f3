#include "screens/menu/menu_screen.h"
#include "screens/menu/promotion_form.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "models/helpers/uuid_gen.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/card_grid.h"
#include "screens/menu/menu_card.h"
#include "screens/menu/menu_failure.h"
#include "screens/menu/menu_filters.h"
#include "screens/menu/menu_header.h"
#include "screens/menu/menu_pick.h"
#include "screens/menu/menu_quantities.h"
#include "screens/menu/menu_search_results.h"
#include "screens/order/order_failure.h"
#include "widget/back_bar.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
const QString kRoot = QStringView(kZeroUuid).toString();
constexpr int kGridSpacing = 10;
constexpr int kGridMargin = 10;
// A card narrower than this shows only a few letters of its name (beside the
// cart in a small wide window): the grid takes fewer columns then.
constexpr int kLeastCardWidth = 130;
} // namespace

MenuScreen::MenuScreen(ProviderTree &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _order(providers.dependent<OrderProvider>())
    , _options(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    if (!_options.embedded) {
        _bar = new BackBar(
            {}, {}, [this] { select(std::nullopt, true); }, nullptr, this);
        column->addWidget(_bar);
    }
    _header = new MenuHeader(_order,
        {.category = std::nullopt,
            .onSelect = [this](std::optional<PosMenu> entry) { select(std::move(entry)); },
            .searchOpen = !_options.embedded,
            .onToggle = _options.embedded
                ? std::function<void(bool)>([this](bool open) { searchToggle(open); })
                : std::function<void(bool)>(),
            .onSearch = [this](const QString &text) { searchChange(text); },
            .embedded = _options.embedded,
            .onPromotions = [this] { openPromotions(); },
            .timer = _options.timer},
        this);
    column->addWidget(_header);
    _filters = new MenuFilters(
        _providers.restaurant(), _options.embedded, [this] { select(std::nullopt); }, this);
    column->addWidget(_filters);

    _gridScroll = new QScrollArea(this);
    _gridScroll->setFrameShape(QFrame::NoFrame);
    _gridScroll->setWidgetResizable(true);
    _gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid = new CardGrid;
    _grid->setLeastCardWidth(kLeastCardWidth);
    _gridScroll->setWidget(_grid);
    column->addWidget(_gridScroll, 1);

    _results = new MenuSearchResults(
        _providers.restaurant(), _order, _options.embedded, [this](const PosMenu &entry) { select(entry); },
        this);
    column->addWidget(_results, 1);

    if (_options.embedded) {
        _band = new QWidget(this);
        _band->setFixedHeight(kFastPayBand);
        column->addWidget(_band);
    } else {
        auto *bottom = new QWidget(this);
        bottom->setFixedHeight(75);
        auto *row = new QVBoxLayout(bottom);
        row->setContentsMargins(16, 12, 16, 12);
        _backToOrder
            = new SmallButton({.action = [this] { backToOrder(); }, .style = BtnStyle::red, .fontSize = 18});
        row->addWidget(_backToOrder);
        column->addWidget(bottom);
    }

    followLanguage(this, [this] {
        if (_bar)
            _bar->titleLabel()->setText(_category ? _category->name : tr("All products"));
        if (_backToOrder)
            _backToOrder->setText(tr("Back to order"));
    });

    _wide = new WideWatcher(this);
    connect(_wide, &WideWatcher::wideChanged, this, &MenuScreen::applyWide);
    connect(&_providers.restaurant(), &RestaurantProvider::changed, this, &MenuScreen::refreshGrid);
    if (_order)
        connect(_order, &OrderProvider::changed, this, &MenuScreen::orderChanged);
    _delivery = isDelivery();
    _filters->refresh();
    applyWide(_wide->wide());
    refreshGrid();
    refreshView();
}

bool MenuScreen::isDelivery() const
{
    return _order && _order->order() && _order->order()->orderType == 2;
}

bool MenuScreen::isNewOutsideOrder() const
{
    if (!_order || !_order->order() || !_order->isExternal())
        return false;
    return _order->order()->status == OrderStatus::isNew
        && _order->order()->statusKitchen == OrderStatusKitchen::isNew;
}

QList<PosMenu> MenuScreen::computeEntries() const
{
    RestaurantProvider &restaurant = _providers.restaurant();
    const QList<PosMenu> list = restaurant.menu().value(_category ? _category->id : kRoot);
    const qint64 filter = restaurant.filterId();
    const bool delivery = isDelivery();
    const auto shows = [&](const PosMenu &entry) {
        if (!_category && filter != 0 && entry.filterId != filter)
            return false;
        return !delivery || entry.delivery;
    };
    // Mostly every entry shows: the provider's list is then shared, not
    // copied entry by entry (a category may hold 20,000 products), and the
    // grid sees at once that nothing changed.
    const auto firstLeftOut = std::find_if_not(list.cbegin(), list.cend(), shows);
    if (firstLeftOut == list.cend())
        return list;
    QList<PosMenu> shown = list.first(firstLeftOut - list.cbegin());
    for (auto it = std::next(firstLeftOut); it != list.cend(); ++it) {
        if (shows(*it))
            shown.append(*it);
    }
    return shown;
}

QList<PosMenu> MenuScreen::gridEntries() const
{
    return _gridEntries;
}

QList<MenuCard *> MenuScreen::cards() const
{
    QList<MenuCard *> list;
    for (QWidget *w : _grid->cards())
        list.append(static_cast<MenuCard *>(w));
    return list;
}

MenuCard *MenuScreen::card(const QString &entryId) const
{
    for (MenuCard *c : cards()) {
        if (c->entry().id == entryId)
            return c;
    }
    return nullptr;
}

bool MenuScreen::isGridShown() const
{
    return !_gridScroll->isHidden();
}

bool MenuScreen::hasFastPayBand() const
{
    return _band && !_band->isHidden();
}

void MenuScreen::refreshGrid()
{
    const QList<PosMenu> entries = computeEntries();
    const QHash<QString, QList<PosMenu>> &menu = _providers.restaurant().menu();
    QList<bool> categories;
    categories.reserve(entries.size());
    for (const PosMenu &entry : entries) {
        const auto children = menu.constFind(entry.id);
        categories.append(children != menu.cend() && !children->isEmpty());
    }
    // What a card draws beside its entry: the settings may arrive, or
    // change, after the cards were made.
    const auto &config = RestaurantProvider::cachedPosConfig();
    const auto &restaurant = _providers.restaurant().restaurant();
    QString look;
    if (config) {
        look = QString::number(int(config->showFullNameOnPosProductsCards))
            + QString::number(int(config->menuShowPrice)) + QString::number(int(config->menuNameTwoRows))
            + u' ' + QString::number(config->menuButtonFontSize);
    }
    if (restaurant)
        look += u' ' + restaurant->getCurrencySymbol();
    // A reload may keep every id and change a price or a name: the cards are
    // kept only when every entry is what the provider holds now, since a
    // card's tap adds its own copy of the entry to the order.
    if (entries == _gridEntries && categories == _gridCategories && look == _gridLook
        && _grid->cellCount() == entries.size()) {
        refreshQuantities();
        return;
    }
    _gridEntries = entries;
    _gridCategories = categories;
    _gridLook = look;
    _quantities = currentQuantities();
    // A category may hold thousands of products: the grid makes the cards of
    // what it shows and of a margin around it, more as the staff scroll.
    _grid->setCardSource(int(entries.size()), [this](int index) -> QWidget * {
        auto *card = new MenuCard(&_providers.restaurant(),
            {.entry = _gridEntries.at(index),
                .embedded = _options.embedded,
                .isCategory = _gridCategories.at(index),
                .onTap = [this](const PosMenu &tapped) { select(tapped); },
                .onMinus = [this](const PosMenu &tapped) { remove(tapped); }},
            _grid);
        card->setWide(_wide->wide());
        if (!_options.embedded)
            card->setQuantity(_quantities.value(_gridEntries.at(index).id));
        return card;
    });
}

QHash<QString, MenuQuantity> MenuScreen::currentQuantities() const
{
    // Beside the cart no quantities are shown.
    if (_options.embedded || !_order)
        return {};
    return menuQuantities(_order->items());
}

void MenuScreen::refreshQuantities()
{
    // Beside the cart no quantities are shown: nothing to update.
    if (_options.embedded)
        return;
    _quantities = currentQuantities();
    for (QWidget *w : _grid->cards()) {
        auto *card = static_cast<MenuCard *>(w);
        card->setQuantity(_quantities.value(card->entry().id));
    }
}

void MenuScreen::orderChanged()
{
    const bool delivery = isDelivery();
    if (delivery != _delivery) {
        _delivery = delivery;
        refreshGrid();
    } else {
        refreshQuantities();
    }
    if (_band)
        _band->setVisible(!isNewOutsideOrder());
    if (!_results->isHidden() && !_options.embedded)
        _results->refreshRows();
}

void MenuScreen::refreshView()
{
    bool showResults = false;
    if (_options.embedded)
        showResults = _searchOpen && !_searchText.isEmpty();
    else
        showResults = !_searchText.isEmpty();
    _gridScroll->setVisible(!showResults);
    _results->setVisible(showResults);
    if (_band)
        _band->setVisible(!isNewOutsideOrder());
    if (_header) {
        _header->setCategory(_category);
        if (_options.embedded)
            _header->setSearchOpen(_searchOpen);
        // Beside the cart the header goes in a narrow window.
        _header->setVisible(!_options.embedded || _wide->wide());
    }
    if (_bar)
        _bar->titleLabel()->setText(_category ? _category->name : tr("All products"));
}

void MenuScreen::applyWide(bool wide)
{
    const int columns = wide ? 4 : 2;
    const qreal aspect = (_options.embedded && !wide) ? 1.0 : 4.0 / 3.0;
    _grid->setShape(columns, aspect, kGridSpacing, kGridMargin);
    for (MenuCard *card : cards())
        card->setWide(wide);
    refreshView();
}

void MenuScreen::searchToggle(bool open)
{
    if (!_options.embedded)
        return;
    _searchOpen = open;
    refreshView();
}

void MenuScreen::searchChange(const QString &text)
{
    _searchText = text;
    if (!text.isEmpty())
        _results->setSearch(text);
    refreshView();
}

void MenuScreen::backToOrder()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

void MenuScreen::select(std::optional<PosMenu> entry, bool back)
{
    // 1. Navigation.
    if (!entry || entry->parentId == kRoot) {
        if (!_options.embedded && !entry && !_category && back) {
            backToOrder();
            return;
        }
        _category = entry;
        refreshGrid();
        refreshView();
        return;
    }
    // 2. A product: one at a time, so that two quick taps add one unit.
    if (_busy)
        return;
    _busy = true;
    QPointer<MenuScreen> self(this);
    MenuPick pick;
    pick.providers = &_providers;
    pick.engine = _order;
    pick.orderId = _order && _order->order() ? _order->order()->id : QString();
    pick.opener = this;
    pick.host = Navigator::of(this);
    pick.product = *entry;
    pick.formDialog = _options.embedded;
    pick.failureText = [](const std::exception &e) {
        if (dynamic_cast<const DatabaseException *>(&e)) {
            loge(u"MenuScreen _select DatabaseException"_s, e);
            return menuDatabaseFailureText();
        }
        loge(u"MenuScreen _select error"_s, e);
        return menuFailureText(e);
    };
    pick.ended = [self] {
        if (self)
            self->_busy = false;
    };
    MenuPick::go(std::move(pick));
}

// The engine may go while the removal waits; the unit is then left alone.
// A refusal (a line beyond the quantity bound, a paid line, a locked order)
// is shown, not only logged.
QCoro::Task<> MenuScreen::removeOneUnit(PosMenu entry)
{
    QPointer<MenuScreen> self(this);
    QPointer<OrderProvider> engine = _order;
    std::optional<QString> failure;
    try {
        if (!engine)
            co_return;
        auto removing = engine->removeMenuItem(std::move(entry));
        co_await std::move(removing);
    } catch (const std::exception &e) {
        failure = OrderFailure::report(u"MenuScreen"_s, u"_remove"_s, e);
    }
    if (self && failure && self->isVisible())
        SnackBar::open(self, *failure);
}

void MenuScreen::remove(const PosMenu &entry)
{
    // The minus takes back one open unit. Without one, the engine's removal
    // would take a whole line sent to the kitchen or given a promotion off
    // the bill: a minus the card still showed from an older state of the
    // order is refused, and the card catches up.
    if (!_order || menuQuantities(_order->items()).value(entry.id).open <= 0) {
        refreshQuantities();
        return;
    }
    if (_options.removeMenuItem)
        fireAndForget(_options.removeMenuItem(entry), u"MenuScreen _remove"_s);
    else if (_order)
        fireAndForget(removeOneUnit(entry), u"MenuScreen _remove"_s);
}

void MenuScreen::openPromotions()
{
    if (_options.embedded) {
        fireAndForget(
            showFormDialog(this, tr("Promotions and bonuses"), new PromotionForm(_providers, true),
                {.titleText = [] { return MenuScreen::tr("Promotions and bonuses"); }, .width = 650}),
            u"MenuScreen promotions"_s);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(routes::promo);
}

} // namespace quelby
