/*
 * Shows the extras and variants of an order line in a chooser and turns taps on it into engine
 * calls. Adding goes through plusExtra, which starts again from the top after each prompt with the
 * entered value filled in, and writes once nothing is missing. Each pass reads the entry, the
 * product and the line anew from the current menu and engine. Taking off is one engine call in the
 * editor's frame. For an item made of several component lines, _componentId says which of them the
 * section works on.
 */
#include "screens/order/order_item_modifiers.h"

#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "orders/order_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/menu/menu_modifiers.h"
#include "screens/menu/menu_price_form.h"
#include "screens/menu/menu_weight_form.h"
#include "screens/order/order_item_form.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"

#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

OrderItemModifiers::OrderItemModifiers(OrderItemForm &form, ProviderTree &providers, OrderProvider &engine,
    PosMenu product, bool embedded, QWidget *parent)
    : QWidget(parent)
    , _form(form)
    , _providers(providers)
    , _engine(engine)
    , _product(std::move(product))
    , _componentId(form.item().isMulti() ? form.item().menuSubId : kZeroId)
    , _chooser(nullptr)
{
    Q_UNUSED(embedded);
    // Made in the body because makeChooser reads the product, the providers and the component id,
    // which must be set by then.
    _chooser = makeChooser();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_chooser);
}

MenuModifiers *OrderItemModifiers::makeChooser()
{
    QPointer<OrderItemModifiers> self(this);
    // A chooser that refresh has replaced lives on until the event loop deletes it, so its
    // callbacks hold the section weakly and check it first.
    const auto add = [self](const PosMenu &entry, const QString &key) {
        if (self)
            fireAndForget(self->clcExtraPlus(entry, key), u"OrderItemForm _clcExtraPlus"_s);
    };
    const auto remove = [self](const PosMenu &entry, const QString &key) {
        if (self)
            fireAndForget(self->clcExtraMinus(entry, key), u"OrderItemForm _clcExtraMinus"_s);
    };
    // The entries this chooser is drawn from. Refresh compares them with the current menu to see
    // whether the cards are out of date.
    _drawn = _providers.restaurant().menu().value(_product.id);
    const std::optional<PosOrderItem> line = target(_componentId);
    return new MenuModifiers(&_providers.restaurant(),
        {.menu = _product,
            .item = line,
            .additions = line ? _engine.getItemOptions(*line) : QList<PosOrderItem> {},
            .lineKey = _componentId,
            .onAdd = add,
            .onRemove = remove});
}

// Searches by id among the entries of the same parent, and gives the menu's own copy rather than
// the one handed in.
std::optional<PosMenu> OrderItemModifiers::currentEntry(ProviderTree &providers, const PosMenu &entry)
{
    for (const PosMenu &now : providers.restaurant().menu().value(entry.parentId)) {
        if (now.id == entry.id)
            return now;
    }
    return std::nullopt;
}

std::optional<PosOrderItem> OrderItemModifiers::target(const QString &componentId) const
{
    return targetOf(_engine, _form.item(), componentId);
}

std::optional<PosOrderItem> OrderItemModifiers::targetOf(
    const OrderProvider &engine, const PosOrderItem &item, const QString &componentId)
{
    // The lines of one multi item share componentId and differ in menuSubId. If the item is
    // component A and B is asked for, the line with the same componentId and menuSubId B is
    // sought, and the answer is none when the engine holds no such line.
    if (item.isMulti() && item.menuSubId != componentId) {
        for (const PosOrderItem &line : engine.items()) {
            if (line.componentId == item.componentId && line.menuSubId == componentId)
                return line;
        }
        return std::nullopt;
    }
    const ItemId id = item.getItemId();
    for (const PosOrderItem &line : engine.items()) {
        if (line.getItemId() == id)
            return line;
    }
    // The item's own line falls back to the copy handed in when the engine does not list it, so
    // this branch gives a line in either case.
    return item;
}

qint64 OrderItemModifiers::limitOf(const PosMenu &extra) const
{
    return limitIn(_providers, _product, extra);
}

qint64 OrderItemModifiers::limitIn(ProviderTree &providers, const PosMenu &product, const PosMenu &extra)
{
    const auto &categories = providers.restaurant().dictionaryCategories();
    // A category's limit replaces the product's, whether smaller or larger: with 2 for the
    // category and 5 for the product the result is 2, and with an unknown category it is 5.
    // plusExtra takes a result below 1 as no limit.
    if (extra.dictionaryCategoryId > 0 && categories.contains(extra.dictionaryCategoryId))
        return categories.value(extra.dictionaryCategoryId).additionsLimit;
    return product.additionsLimit;
}

void OrderItemModifiers::refresh()
{
    // A menu download while the editor is open: the cards are drawn again
    // from the menu as it is now, with its prices and without what it no
    // longer offers.
    const auto live = RestaurantProvider::menuMap().constFind(_product.id);
    if (live != RestaurantProvider::menuMap().cend()
        && (*live != _product || _providers.restaurant().menu().value(_product.id) != _drawn)) {
        // Must come before makeChooser, which draws from _product.
        _product = *live;
        MenuModifiers *old = _chooser;
        _chooser = makeChooser();
        // replaceWidget hands the old layout item to the caller, who has to delete it. The old
        // widget is not deleted with it and is dealt with below.
        delete layout()->replaceWidget(old, _chooser);
        old->hide();
        // Deferred, because refresh can be running inside a tap handler of this very chooser, by
        // way of clcExtraPlus.
        old->deleteLater();
        return;
    }
    const std::optional<PosOrderItem> line = target(_componentId);
    _chooser->setLine(line, line ? _engine.getItemOptions(*line) : QList<PosOrderItem> {});
}

QCoro::Task<> OrderItemModifiers::clcExtraPlus(
    PosMenu entry, QString componentId, qint64 weight, double price)
{
    if (_form.busy())
        co_return;
    // A component's entry switches the section to that component.
    if (_form.item().isMulti() && entry.isOption) {
        // Nothing is written here: the tap only changes which component's line the section shows.
        _componentId = entry.id;
        refresh();
        co_return;
    }
    // Copies of what the add needs, so that it can go on after this section is deleted. The
    // providers are held as a plain pointer and must outlive an open prompt.
    const Scope scope {QPointer<OrderProvider>(&_engine), &_providers, _product, _form.item()};
    auto adding = plusExtra(scope, this, Navigator::of(this), entry, componentId, weight, price);
    co_await std::move(adding);
}

QCoro::Task<> OrderItemModifiers::plusExtra(Scope scope, QPointer<OrderItemModifiers> self,
    QPointer<QWidget> host, PosMenu entry, QString componentId, qint64 weight, double price)
{
    // A weight or price of 0 means not entered yet. For a new extra that needs both, the first
    // pass opens the price prompt, the second comes with 4.50 and weight 0 and opens the weight
    // prompt, and the third comes with 4.50 and 250 and writes. The checks run in each pass, so a
    // limit reached while a prompt was open still holds.
    if (!scope.engine)
        co_return;
    const auto &menuMap = RestaurantProvider::menuMap();
    // Prices, limits and choices are the menu's as it is at the tap, never
    // those of the moment the editor (or its chooser) was drawn: an entry
    // taken off the menu since is not added.
    const std::optional<PosMenu> current = currentEntry(*scope.providers, entry);
    if (!current) {
        logi(u"OrderItemForm _clcExtraPlus: the entry is no longer on the menu"_s);
        if (self)
            self->refresh();
        co_return;
    }
    entry = *current;
    // The limit is taken from the editor's product. The `product` below is the entry's parent,
    // which can be another one when the line belongs to a component.
    if (const auto editorProduct = menuMap.constFind(scope.product.id); editorProduct != menuMap.cend())
        scope.product = *editorProduct;
    const auto productFound = menuMap.constFind(entry.parentId);
    if (productFound == menuMap.cend())
        co_return;
    const PosMenu product = *productFound;
    const std::optional<PosOrderItem> line = targetOf(*scope.engine, scope.item, componentId);
    if (!line)
        co_return;

    std::optional<PosOrderItem> existing;
    std::optional<PosMenu> replaced;
    // Variants are not counted against the limits.
    if (!entry.isOption) {
        const qint64 limit = limitIn(*scope.providers, scope.product, entry);
        const QList<PosOrderItem> options = scope.engine->getItemOptions(*line);
        for (const PosOrderItem &option : options) {
            if (option.menuId == entry.id) {
                existing = option;
                break;
            }
        }
        // A weighed extra already on the line is weighed again, not counted.
        if (!options.isEmpty() && limit >= 1 && !(entry.isWeight && existing)) {
            // With a limit of 1, a tap on the extra already chosen changes nothing.
            if (limit == 1 && existing)
                co_return;
            // The limit is shared by the extras of one category under the same parent; additions
            // outside that group do not count.
            QSet<QString> group;
            for (const PosMenu &other : scope.providers->restaurant().menu().value(entry.parentId)) {
                if (!other.isOption && other.dictionaryCategoryId == entry.dictionaryCategoryId)
                    group.insert(other.id);
            }
            if (limit > 1) {
                // Quantities count, not lines: with a limit of 3, extras of 2 and 1 make 3 and end
                // the tap, while a single one of 2 lets another in.
                qint64 units = 0;
                for (const PosOrderItem &option : options) {
                    if (group.contains(option.menuId))
                        units += option.quantity;
                }
                if (units >= limit)
                    co_return;
            } else {
                // A limit of 1 turns the tap into an exchange: the first extra of the group found
                // on the line is noted as `replaced`, and the write at the end swaps it for the
                // entry.
                for (const PosOrderItem &option : options) {
                    if (group.contains(option.menuId)) {
                        const auto chosen = menuMap.constFind(option.menuId);
                        if (chosen != menuMap.cend())
                            replaced = *chosen;
                        break;
                    }
                }
            }
        }
    }

    if (entry.isCustomPrice && !entry.isWeight && existing)
        price = existing->price;
    // A value entered in a prompt is added whether or not the editor is still
    // there by then; a prompt that follows one is shown on the page.
    QWidget *where = self ? static_cast<QWidget *>(self.data()) : host.data();
    if (entry.isCustomPrice && !(price > 0)) {
        // With neither the editor nor the page left there is nowhere to ask, so the add ends
        // without a write.
        if (!where)
            co_return;
        // The prompt starts at the line's price for a variant and at the extra's own price when it
        // is already on the line; otherwise it starts empty.
        std::optional<double> start;
        if (entry.isOption)
            start = line->price;
        else if (existing)
            start = existing->price;
        auto *prompt = new MenuPriceForm(
            [scope, self, host, entry, componentId, weight](double entered) {
                fireAndForget(plusExtra(scope, self, host, entry, componentId, weight, entered),
                    u"OrderItemForm _clcExtraPlus"_s);
            },
            {}, start);
        fireAndForget(
            showPromptDialog(where,
                product.name + u' ' + entry.name + u" - "_s + OrderItemForm::tr("Custom price"), prompt),
            u"OrderItemForm price prompt"_s);
        co_return;
    }
    // A variant of a weighed product is priced by the line's weight: a line
    // stored without one (another till's, an old row) is weighed first
    // rather than made free.
    const bool unweighedLine = entry.isOption && product.isWeight && line->weight < 1;
    if ((entry.isWeight || unweighedLine) && weight <= 0) {
        if (!where)
            co_return;
        std::optional<qint64> start;
        if (entry.isOption)
            start = line->weight;
        else if (existing)
            start = existing->weight;
        // The price, which may come from an earlier prompt, is passed on so that the next pass
        // does not ask for it again.
        auto *prompt = new MenuWeightForm(
            [scope, self, host, entry, componentId, price](qint64 grams) {
                fireAndForget(plusExtra(scope, self, host, entry, componentId, grams, price),
                    u"OrderItemForm _clcExtraPlus"_s);
            },
            {}, start);
        fireAndForget(showPromptDialog(where,
                          product.name + u' ' + entry.name + u" - "_s + OrderItemForm::tr("Weight"), prompt),
            u"OrderItemForm weight prompt"_s);
        co_return;
    }

    const QPointer<OrderProvider> engine = scope.engine;
    const PosOrderItem targetLine = *line;
    // A missing section gives a null form here, which runConfirmed takes as an editor that is
    // gone: the write is still made, and a failure is shown on the host.
    auto adding = OrderItemForm::runConfirmed(self ? &self->_form : nullptr, host, u"_clcExtraPlus"_s,
        [engine, targetLine, entry, product, replaced, weight, price]() -> QCoro::Task<bool> {
            if (!engine)
                throw std::runtime_error("session_expired");
            QCoro::Task<bool> writing = entry.isOption
                ? engine->clcSelectOption(targetLine, entry, product, weight, price)
                // The old choice goes and the new one comes in one write.
                : replaced ? engine->clcReplaceExtra(targetLine, *replaced, entry, weight, price)
                           : engine->clcPlusExtra(targetLine, entry, weight, price);
            co_await std::move(writing);
            co_return false;
        });
    co_await std::move(adding);
}

QCoro::Task<> OrderItemModifiers::clcExtraMinus(PosMenu entry, QString componentId)
{
    // Minus applies to extras only; a variant is changed by selecting another one.
    if (_form.busy() || entry.isOption)
        co_return;
    // Unlike adding, this does not look the entry up in the menu again, so an extra that has left
    // the menu meanwhile can still be taken off.
    const std::optional<PosOrderItem> line = target(componentId);
    if (!line)
        co_return;
    OrderProvider *engine = &_engine;
    const PosOrderItem targetLine = *line;
    // No prompt comes between the tap and the write, so the editor's own frame is enough and
    // runConfirmed is not needed.
    auto running = _form.runAction(u"_clcExtraMinus"_s, [engine, targetLine, entry]() -> QCoro::Task<bool> {
        auto writing = engine->clcMinusExtra(targetLine, entry);
        co_await std::move(writing);
        co_return false;
    });
    co_await std::move(running);
}

} // namespace quelby
