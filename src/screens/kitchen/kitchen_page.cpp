/*
 * Keeps a strip of cards in step with the kitchen store and decides whether the loader, the empty
 * state or the strip is on view. The first show calls the subclass's build(), which can call
 * load() or waitForStations(); store and restaurant changes then arrive in refresh(). That
 * compares a signature per order, asks makeCard() for new or changed ones, drops the rest and
 * hands over to placeCards(). While a load is running or a station is awaited, refresh() touches
 * no card.
 */
#include "screens/kitchen/kitchen_page.h"

#include "helpers/async.h"
#include "models/helpers/json.h"
#include "providers/kitchen_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/kitchen_bar.h"
#include "screens/kitchen/kitchen_bar_menu.h"
#include "screens/kitchen/kitchen_filter.h"
#include "widget/drag_scroll.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/no_data.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Folds ids, names and their order into one string, so a renamed or moved station counts as a
// change too. Stations 3 "Grill" and 5 "Bar" give "3:Grill|5:Bar|".
QString stationsSignature(ProviderTree &providers)
{
    QString out;
    for (const PosStation &station : KitchenBarMenu::stations(providers))
        out += QString::number(station.id) + u':' + station.name + u'|';
    return out;
}

} // namespace

// The context is initialised before the bar and the filter, which are built from it. It holds
// plain pointers, so the providers and the clock must outlive the page.
KitchenPage::KitchenPage(ProviderTree &providers, const Clock &clock, bool flow, QWidget *parent)
    : QWidget(parent)
    , _context {&providers, &kitchenStoreOf(providers), &clock}
    , _bar(new KitchenBar(_context, this))
    , _filter(new KitchenFilter(_context, this))
    , _wide(new WideWatcher(this))
    , _stack(new QStackedWidget(this))
    , _loader(new Loader(this))
    , _empty(new NoData({.title = u" "_s, .icon = u"receipt"_s, .iconSize = 40, .iconColor = Theme::grey}, this))
    , _scroll(new QScrollArea(this))
    , _strip(new QWidget)
    , _flow(flow)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_filter);
    column->addWidget(_stack, 1);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_strip);
    // A narrow window shows one whole card and the edge of the next: staff
    // reach the others by dragging the strip with a finger.
    new DragScroll(_scroll);
    new QHBoxLayout(_strip);
    _strip->layout()->setContentsMargins(kGap, kGap, kGap, kGap);
    _strip->layout()->setSpacing(kGap);
    _stack->addWidget(_loader);
    _stack->addWidget(_empty);
    _stack->addWidget(_scroll);
    _stack->setCurrentWidget(_loader);
    connect(_context.store, &KitchenProvider::changed, this, &KitchenPage::refresh);
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, [this] {
        // Names of tables, waiters and order types may have changed.
        _signatures.clear();
        // Stations go first: if build() starts a load, the refresh below sees it and leaves the
        // cards alone until the data is in.
        stationsMaybeChanged();
        refresh();
    });
    connect(_wide, &WideWatcher::windowSizeChanged, this, &KitchenPage::placeCards);
    followLanguage(this, [this] { _empty->setTitle(tr("All orders are completed")); });
}

void KitchenPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_started)
        return;
    // build() is pure virtual and so cannot run from the constructor; it waits for the first show.
    // The flag keeps later shows from building again, and the stations are noted so that only a
    // real difference triggers a rebuild.
    _started = true;
    _stations = stationsSignature(*_context.providers);
    build();
}

void KitchenPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the flowing layout breaks its columns by height, so only it must be laid out again
    // here; window width changes come through WideWatcher.
    if (_flow)
        placeCards();
}

void KitchenPage::stationsMaybeChanged()
{
    if (!_started)
        return;
    const QString now = stationsSignature(*_context.providers);
    if (now == _stations)
        return;
    _stations = now;
    build();
}

void KitchenPage::waitForStations()
{
    // Holds refresh() on the loader until load() clears the flag, even if the store reports
    // changes meanwhile.
    _waiting = true;
    _stack->setCurrentWidget(_loader);
}

void KitchenPage::load(std::optional<bool> history, qint64 stationId)
{
    _waiting = false;
    // A counter rather than a flag, because loads may overlap: with two running, the first to end
    // leaves 1 and the loader stays up. It is raised before the coroutine starts, as that can end
    // at once.
    ++_loads;
    _stack->setCurrentWidget(_loader);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame; captures would die with the temporary lambda at the first suspension.
    // QPointer lets the page or store vanish while the load is pending.
    fireAndForget(
        [](QPointer<KitchenPage> self, QPointer<KitchenProvider> store, std::optional<bool> history,
            qint64 stationId) -> QCoro::Task<> {
            // Its destructor runs on a normal end, an early return and an exception alike, so a
            // failed load cannot leave the page busy for good.
            struct Done
            {
                QPointer<KitchenPage> page;
                ~Done()
                {
                    if (page) {
                        --page->_loads;
                        page->refresh();
                    }
                }
            } done {self};
            if (!store)
                co_return;
            auto loading = store->getOrders(history, false, stationId);
            co_await std::move(loading);
        }(this, _context.store, history, stationId),
        u"KitchenPage getOrders"_s);
}

bool KitchenPage::isBusy() const
{
    return _stack->currentWidget() == _loader;
}

NoData *KitchenPage::emptyState() const
{
    return _stack->currentWidget() == _empty ? _empty : nullptr;
}

QList<QWidget *> KitchenPage::cards() const
{
    QList<QWidget *> out;
    // The hash has no order of its own, so _order supplies it; a card destroyed elsewhere reads as
    // null and is skipped.
    for (const QString &key : _order) {
        if (QWidget *card = _cards.value(key))
            out << card;
    }
    return out;
}

// Gathers the store data a card depends on into one string, down to options and members of each
// line. Data a card starts to show from the store must be added here, or the card will keep its
// old content.
QString KitchenPage::signatureOf(const PosOrder &order) const
{
    const KitchenProvider &store = *_context.store;
    QByteArray out = json::serialize(order.toJson());
    // The comma keeps neighbours apart: feeds 1 and 12 give "1,12,", whereas 11 and 2 give
    // "11,2,".
    for (qint64 feed : store.feeds().value(order.id))
        out += QByteArray::number(feed) + ',';
    const bool board = store.typeId() == KitchenProvider::kBoard;
    if (board)
        out += QByteArray::number(_context.store->countsStatus().value(order.id.toLongLong(), 0));
    const KitchenProvider::Servings servings = store.items().value(order.id);
    for (auto it = servings.cbegin(); it != servings.cend(); ++it) {
        for (const PosOrderItem &line : it.value()) {
            out += json::serialize(line.toJson());
            for (const PosOrderItem &other : store.getItemOptionsAll(line) + store.getItemMembers(line))
                out += json::serialize(other.toJson());
            // On the board a line may belong to any order, so that order's own data counts as
            // well.
            if (board)
                out += json::serialize(store.ordersById().value(line.orderId).toJson());
        }
    }
    return QString::fromUtf8(out);
}

void KitchenPage::refresh()
{
    if (_waiting || _loads > 0 || !_started) {
        _stack->setCurrentWidget(_loader);
        return;
    }
    const KitchenProvider &store = *_context.store;
    const bool board = store.typeId() == KitchenProvider::kBoard;
    QStringList order;
    for (const PosOrder &o : store.orders()) {
        // The board's columns and order cards never share a key.
        const QString key = (board ? u"s:"_s : u"o:"_s) + o.id;
        const QString signature = signatureOf(o);
        order << key;
        // A match keeps the existing widget and its state. Both tests are needed: the card may be
        // gone while its signature remains, and cleared signatures force a new card.
        if (_cards.value(key) && _signatures.value(key) == signature)
            continue;
        if (QWidget *old = _cards.value(key))
            old->deleteLater();
        _cards.insert(key, makeCard(o));
        _signatures.insert(key, signature);
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        // Orders no longer in the store lose both card and signature. erase() returns the next
        // position, so the iterator is advanced only in the other branch.
        if (!order.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            _signatures.remove(it.key());
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    // Must be set before placeCards(), which reads the cards through it.
    _order = order;
    _stack->setCurrentWidget(order.isEmpty() ? static_cast<QWidget *>(_empty) : _scroll);
    placeCards();
}

void KitchenPage::placeCards()
{
    auto *row = static_cast<QHBoxLayout *>(_strip->layout());
    // Empties the row without deleting cards: a layout item does not own its widget. Column
    // layouts are emptied first, then deleted as items of the row.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0))
                delete innerItem;
        }
        delete item;
    }
    const int windowWidth = window() ? window()->width() : width();
    const QList<QWidget *> shown = cards();
    for (QWidget *card : shown)
        fitCard(card, windowWidth);
    if (!_flow) {
        for (QWidget *card : shown) {
            card->setParent(_strip);
            row->addWidget(card);
            // Adopting a new card with setParent() hides it, so it has to be shown explicitly.
            card->show();
        }
        row->addStretch(1);
        return;
    }
    // Top to bottom, then on in a new column to the right.
    const int height = std::max(_scroll->viewport()->height() - 2 * kGap, 100);
    QVBoxLayout *column = nullptr;
    int used = 0;
    for (QWidget *card : shown) {
        card->setParent(_strip);
        const int needed = card->sizeHint().height();
        // With height 600, cards of 300 and 280 share a column (300 + 10 + 280 = 590); a third of
        // 200 would reach 800 and opens the next. A card taller than the column still gets one to
        // itself, since an empty column accepts whatever comes.
        if (!column || (used > 0 && used + kGap + needed > height)) {
            column = new QVBoxLayout;
            column->setSpacing(kGap);
            column->setAlignment(Qt::AlignTop);
            row->addLayout(column);
            used = 0;
        }
        column->addWidget(card, 0, Qt::AlignTop | Qt::AlignLeft);
        card->show();
        used += (used > 0 ? kGap : 0) + needed;
    }
    // Runs before the row gets its own stretch; the trailing space in each column keeps its cards
    // at the top.
    for (int i = 0; i < row->count(); ++i) {
        if (auto *each = qobject_cast<QVBoxLayout *>(row->itemAt(i)->layout()))
            each->addStretch(1);
    }
    row->addStretch(1);
}

} // namespace quelby
