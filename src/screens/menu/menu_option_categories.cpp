/*
 * Builds one button and one badge per category id when the strip is created, then updates them in
 * place. Both setState and a language change end in refresh, which works out every label, colour
 * and count again from the stored selection, quantity and additions. The ids are fixed at
 * construction, so a different set of categories needs a new strip. A tap only reports its id
 * through the callback; the red button moves once setState brings the new selection.
 */
#include "screens/menu/menu_option_categories.h"

#include "l10n/app_localizations.h"
#include "providers/restaurant_provider.h"
#include "widget/count_badge.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace quelby {

MenuOptionCategories::MenuOptionCategories(RestaurantProvider *restaurant, QList<qint64> ids,
    std::optional<qint64> selected, qint64 quantity, QList<PosOrderItem> additions, bool isDialog,
    std::function<void(qint64)> onSelect, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _ids(std::move(ids))
    , _selected(selected)
    , _quantity(quantity)
    , _additions(std::move(additions))
    , _onSelect(std::move(onSelect))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With no ids the constructor returns before the scroll area exists, so scrollArea() stays
    // null and a later setState finds no buttons to update.
    if (_ids.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    setFixedHeight(isDialog ? 65 : 55);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::paleGreen);
    setPalette(palette);

    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: #E3F9F2; }"_s);
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(8, 4, 8, 2);
    buttons->setSpacing(8);
    for (qint64 id : std::as_const(_ids)) {
        if (id == 0)
            continue;
        auto *button = new SmallButton({.action = [this, id] {
            if (_onSelect)
                _onSelect(id);
        },
            .style = BtnStyle::main,
            .fontSize = 15,
            .height = 40,
            .noShadow = true});
        // The badge is a child of the button but in no layout, so refresh has to size and place it
        // by hand.
        auto *badge = new CountBadge({}, Qt::white, button);
        badge->hide();
        _buttons.insert(id, button);
        _badges.insert(id, badge);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    _scroll->setWidget(row);
    outer->addWidget(_scroll);
    followLanguage(this, [this] { refresh(); });
}

QString MenuOptionCategories::label(qint64 id) const
{
    if (id > 0 && _restaurant && _restaurant->dictionaryCategories().contains(id))
        return _restaurant->dictionaryCategories()
            .value(id)
            .getName(AppLocalizations::current().localeName());
    return tr("No category");
}

void MenuOptionCategories::setState(std::optional<qint64> selected, qint64 quantity, QList<PosOrderItem> additions)
{
    _selected = selected;
    _quantity = quantity;
    _additions = std::move(additions);
    refresh();
}

SmallButton *MenuOptionCategories::button(qint64 id) const
{
    return _buttons.value(id, nullptr);
}

qint64 MenuOptionCategories::count(qint64 id) const
{
    // Guards the division at the end against a zero quantity.
    if (_quantity <= 0)
        return 0;
    const QHash<QString, PosMenu> &entries = RestaurantProvider::menuMap();
    qint64 units = 0;
    for (const PosOrderItem &line : _additions) {
        const auto entry = entries.constFind(line.menuId);
        if (entry != entries.cend() && entry->dictionaryCategoryId == id)
            units += line.quantity;
    }
    // Whole division: 6 units over a quantity of 3 give 2, while 5 over 3 give 1 and 2 over 3 give
    // 0, which hides the badge.
    return units / _quantity;
}

void MenuOptionCategories::refresh()
{
    for (auto it = _buttons.cbegin(); it != _buttons.cend(); ++it) {
        const qint64 id = it.key();
        SmallButton *button = it.value();
        button->setText(label(id));
        // An empty selection equals no id, so every button then keeps the main style.
        button->setButtonStyle(_selected == id ? BtnStyle::red : BtnStyle::main);
        const qint64 units = count(id);
        QWidget *badge = _badges.value(id);
        auto *countBadge = static_cast<CountBadge *>(badge);
        countBadge->setText(units > 0 ? QString::number(units) : QString());
        countBadge->setVisible(units > 0);
        countBadge->adjustSize();
        // Placed after adjustSize so that the width belongs to the new text; a badge wider than
        // the button's hint starts at the left edge instead of a negative position.
        countBadge->move(qMax(0, button->sizeHint().width() - countBadge->width()), 0);
    }
}

} // namespace quelby
