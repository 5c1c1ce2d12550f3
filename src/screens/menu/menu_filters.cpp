/*
 * Keeps a row of filter buttons in step with the restaurant's filter list. The constructor builds
 * an empty scrolling row and ties refresh() to the provider's change signal and to the language.
 * refresh() then does the rest: it rebuilds the buttons if the filter ids differ and brings labels
 * and colours up to date either way. A press goes to the provider first, then to the callback.
 */
#include "screens/menu/menu_filters.h"

#include "l10n/app_localizations.h"
#include "providers/restaurant_provider.h"
#include "widget/follow_language.h"
#include "widget/small_button.h"

#include <QHBoxLayout>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace quelby {

MenuFilters::MenuFilters(
    RestaurantProvider &restaurant, bool embedded, std::function<void()> onSelect, QWidget *parent)
    : QWidget(parent)
    , _restaurant(restaurant)
    , _embedded(embedded)
    , _onSelect(std::move(onSelect))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *strip = new QWidget;
    _row = new QHBoxLayout(strip);
    _row->setContentsMargins(8, 6, 8, 6);
    _row->setSpacing(8);
    // This stretch stays the last item of the row and pushes the buttons to the left.
    _row->addStretch();
    scroll->setWidget(strip);
    outer->addWidget(scroll);
    setFixedHeight(_embedded ? 72 : 65);
    connect(&_restaurant, &RestaurantProvider::changed, this, &MenuFilters::refresh);
    followLanguage(this, [this] { refresh(); });
}

void MenuFilters::refresh()
{
    const QList<PosMenuFilter> &filters = _restaurant.menuFilters();
    QList<qint64> ids;
    for (const PosMenuFilter &filter : filters)
        ids.append(filter.id);
    setVisible(filters.size() >= 2);
    // The ids are compared in order, so a reordered list also rebuilds the row, while a renamed
    // filter keeps its button and only gets new text below.
    if (ids != _ids) {
        for (SmallButton *button : std::as_const(_buttons))
            delete button;
        _buttons.clear();
        _ids = ids;
        for (const PosMenuFilter &filter : filters) {
            // Copied, since the press comes long after this loop's reference has gone.
            const qint64 id = filter.id;
            auto *button = new SmallButton({.action = [this, id] {
                _restaurant.setFilterId(id);
                if (_onSelect)
                    _onSelect();
            },
                .style = BtnStyle::white,
                .fontSize = _embedded ? 20 : 16,
                .height = 48});
            // Inserting at count - 1 puts each button just before the stretch: with two buttons
            // and the stretch the count is 3, so the next goes to index 2.
            _row->insertWidget(_row->count() - 1, button);
            _buttons.append(button);
        }
    }
    const QString lang = AppLocalizations::current().localeName();
    for (qsizetype i = 0; i < _buttons.size() && i < filters.size(); ++i) {
        _buttons[i]->setText(filters[i].getName(lang));
        _buttons[i]->setButtonStyle(filters[i].id == _restaurant.filterId() ? BtnStyle::red : BtnStyle::white);
    }
}

} // namespace quelby
