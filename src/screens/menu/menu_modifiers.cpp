/*
 * Lays out the option and extra cards of one product and keeps them in step with the order line it
 * is given. The cards are built once in the constructor from the provider's menu; after that,
 * refresh works out each card's count, weight, price and callbacks from the stored line and
 * additions. Taps go out through onAdd and onRemove and change nothing here, so the owner must
 * call setLine to show their effect. The chosen category is the one state changed from inside, and
 * it only decides which extras are visible.
 */
#include "screens/menu/menu_modifiers.h"

#include "providers/restaurant_provider.h"
#include "screens/menu/card_grid.h"
#include "screens/menu/menu_option_card.h"
#include "screens/menu/menu_option_categories.h"
#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kSpacing = 5;
} // namespace

MenuModifiers::MenuModifiers(RestaurantProvider *restaurant, Options options, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _options(std::move(options))
{
    if (_restaurant)
        _selected = _restaurant->getFirstCategoryId(_options.menu.id);
    // Both lists are filled before any card is made, because an empty list leaves out its whole
    // section, heading included.
    for (const PosMenu &entry : entries()) {
        if (entry.isOption)
            _optionEntries.append(entry);
        else
            _extraEntries.append(entry);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignTop);

    // The product must itself be flagged withOption; option entries under a product without the
    // flag get no cards.
    if (_options.menu.withOption && !_optionEntries.isEmpty()) {
        _optionHeading = Theme::label(_options.menu.optionName, 18, Theme::text, QFont::Bold);
        column->addWidget(_optionHeading);
        _optionGrid = new CardGrid;
        QList<QWidget *> cards;
        for (const PosMenu &option : std::as_const(_optionEntries)) {
            auto *card = new MenuOptionCard(_restaurant, {.entry = option, .limit = 1, .color = _options.menu.color});
            _optionCards.append(card);
            cards.append(card);
        }
        _optionGrid->setCards(cards);
        column->addWidget(_optionGrid);
    }

    if (!_extraEntries.isEmpty()) {
        _extraHeading = Theme::label({}, 18, Theme::text, QFont::Bold);
        column->addWidget(_extraHeading);
        _maximum = Theme::label({}, 15, Theme::darkGrey);
        // A limit of 0 is not announced, though the same 0 is still passed to the extra cards.
        _maximum->setVisible(_options.menu.additionsLimit != 0);
        column->addWidget(_maximum);
        // One callback fills both labels, since they are made together and _maximum exists
        // whenever the heading does.
        followLanguage(_extraHeading, [this] {
            _extraHeading->setText(tr("Extra"));
            _maximum->setText(tr("Maximum: ") + u" "_s + QString::number(_options.menu.additionsLimit));
        });

        const std::optional<PosConfig> &config = RestaurantProvider::cachedPosConfig();
        QList<qint64> ids;
        // Collects each category once, in the order the extras first name it.
        for (const PosMenu &extra : std::as_const(_extraEntries)) {
            if (!ids.contains(extra.dictionaryCategoryId))
                ids.append(extra.dictionaryCategoryId);
        }
        // A strip needs something to choose between: ids {0} give none, while {7} and {0, 7} do. A
        // missing configuration also means no strip.
        if (config && config->useOptionCategories && (ids.size() >= 2 || (ids.size() == 1 && ids.front() != 0))) {
            _categories = new MenuOptionCategories(_restaurant, ids, _selected,
                _options.item ? _options.item->quantity : 1, _options.additions, _options.isDialog,
                [this](qint64 id) { select(id); });
            column->addWidget(_categories);
        }

        _extraGrid = new CardGrid;
        QList<QWidget *> cards;
        for (const PosMenu &extra : std::as_const(_extraEntries)) {
            auto *card = new MenuOptionCard(
                _restaurant, {.entry = extra, .limit = _options.menu.additionsLimit, .color = _options.menu.color});
            _extraCards.append(card);
            cards.append(card);
        }
        _extraGrid->setCards(cards);
        column->addWidget(_extraGrid);
    }
    column->addStretch();

    _wide = new WideWatcher(this);
    connect(_wide, &WideWatcher::wideChanged, this, &MenuModifiers::applyWide);
    applyWide(_wide->wide());
    // The cards were made without counts or callbacks, so this first pass gives them their state.
    refresh();
}

QList<PosMenu> MenuModifiers::entries() const
{
    if (!_restaurant)
        return {};
    return _restaurant->menu().value(_options.menu.id);
}

// With no line yet the answer is yes, so that a first tap can report an add. Otherwise one failed
// condition is enough to lock the line, for example a non-zero promoId.
bool MenuModifiers::isEditable(const std::optional<PosOrderItem> &item)
{
    if (!item)
        return true;
    const auto kitchen = item->statusKitchen;
    return !item->printed && !item->sentToPrint && kitchen != OrderItemStatusKitchen::delivered
        && kitchen != OrderItemStatusKitchen::cancelled && kitchen != OrderItemStatusKitchen::removed
        && item->promoId == 0;
}

// Replaces the line and its additions together, as the counts are worked out from both. The
// product, line key and callbacks stay, and the menu is not read again, so another product needs a
// new widget.
void MenuModifiers::setLine(std::optional<PosOrderItem> item, QList<PosOrderItem> additions)
{
    _options.item = std::move(item);
    _options.additions = std::move(additions);
    refresh();
}

// Each call replaces the earlier marks: cards whose id is not in the set are unmarked, and an
// empty set clears them all.
void MenuModifiers::setMarked(const QSet<QString> &entryIds)
{
    for (MenuOptionCard *card : std::as_const(_optionCards))
        card->setMarked(entryIds.contains(card->options().entry.id));
}

QList<MenuOptionCard *> MenuModifiers::shownExtraCards() const
{
    QList<MenuOptionCard *> shown;
    for (MenuOptionCard *card : _extraCards) {
        // isHidden reports the card's own state, so the result is right even while the window is
        // not on screen; isVisible would be false then.
        if (!card->isHidden())
            shown.append(card);
    }
    return shown;
}

MenuOptionCard *MenuModifiers::card(const QString &entryId) const
{
    for (MenuOptionCard *card : _optionCards + _extraCards) {
        if (card->options().entry.id == entryId)
            return card;
    }
    return nullptr;
}

// Works as a toggle: tapping category 7 narrows the extras to it, tapping 7 again drops the
// selection and shows them all.
void MenuModifiers::select(qint64 categoryId)
{
    if (_selected == categoryId)
        _selected.reset();
    else
        _selected = categoryId;
    refresh();
}

void MenuModifiers::applyWide(bool wide)
{
    for (CardGrid *grid : {_optionGrid, _extraGrid}) {
        // A grid is null when its section was left out.
        if (!grid)
            continue;
        if (wide) {
            grid->setShape(5, 4.0 / 3.0, kSpacing, 0);
            grid->setCardShare(20.0 / 103.0);
        } else {
            grid->setShape(2, 1.0, kSpacing, 0);
            grid->setCardShare(10.0 / 21.0);
        }
    }
}

void MenuModifiers::refresh()
{
    const bool editable = isEditable(_options.item);
    const bool hasItem = _options.item.has_value();
    // An empty function is how a card learns that an action is barred. The entry is captured by
    // value, while the callbacks and the line key are read from _options at the time of the tap.
    const auto actionsFor = [this, editable, hasItem](const PosMenu &entry) {
        std::function<void()> add;
        std::function<void()> remove;
        // A weighed entry keeps its add on a locked line, but not its remove.
        if (editable || (entry.isWeight && hasItem)) {
            add = [this, entry] {
                if (_options.onAdd)
                    _options.onAdd(entry, _options.lineKey);
            };
        }
        if (editable) {
            remove = [this, entry] {
                if (_options.onRemove)
                    _options.onRemove(entry, _options.lineKey);
            };
        }
        return std::pair {add, remove};
    };

    for (MenuOptionCard *card : std::as_const(_optionCards)) {
        const PosMenu &option = card->options().entry;
        // The line names its option in menuSubId, so at most the cards with that id are chosen and
        // the others fall back to 0.
        const bool chosen = hasItem && _options.item->menuSubId == option.id;
        auto [add, remove] = actionsFor(option);
        card->setState(chosen ? _options.item->quantity : 0, chosen && option.isWeight ? _options.item->weight : 0,
            chosen && option.isCustomPrice ? _options.item->price : 0, add, remove);
    }

    // Without a line the divisor is 1, the same value the constructor gives the strip.
    const qint64 quantity = hasItem ? _options.item->quantity : 1;
    for (MenuOptionCard *card : std::as_const(_extraCards)) {
        const PosMenu &extra = card->options().entry;
        const PosOrderItem *line = nullptr;
        // The first addition with the extra's id is used; a later one with the same id does not
        // count.
        for (const PosOrderItem &addition : std::as_const(_options.additions)) {
            if (addition.menuId == extra.id) {
                line = &addition;
                break;
            }
        }
        // Shows extras per portion: 6 on a line of 2 give 3, and 5 on a line of 2 give 2, as the
        // division drops the remainder. The quantity test keeps a line of 0 from dividing by zero.
        const qint64 count = line && quantity > 0 ? line->quantity / quantity : 0;
        auto [add, remove] = actionsFor(extra);
        card->setState(count, line && extra.isWeight ? line->weight : 0,
            line && extra.isCustomPrice ? line->price : 0, add, remove);
        // The category only hides cards; hidden ones are still updated and are current when shown
        // again.
        card->setVisible(!_selected || extra.dictionaryCategoryId == *_selected);
    }
    // Comes after the loop, when every extra card has its new visibility.
    if (_extraGrid)
        _extraGrid->relayout();
    if (_categories)
        _categories->setState(_selected, quantity, _options.additions);
}

} // namespace quelby
