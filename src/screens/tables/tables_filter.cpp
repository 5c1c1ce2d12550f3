/*
 * Lays out the band above the plan and reports the area the user picks through the callback given
 * at construction. The controls for the areas are thrown away and built anew by rebuild whenever
 * the areas, the current area or the width class changes. The band does not change the current
 * area on a pick: the owner does so by calling setAreas again. Pointers from tabButtons and
 * areaChooser are therefore good only until the next rebuild.
 */
#include "screens/tables/tables_filter.h"

#include "widget/dropdown_box.h"
#include "widget/new_order_dropdown.h"
#include "widget/tab_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quelby {

TablesFilter::TablesFilter(ProviderTree &providers, bool offerNewOrder,
    std::function<void(const QString &)> onChange, QWidget *parent)
    : QWidget(parent)
    , _onChange(std::move(onChange))
    , _wide(new WideWatcher(this))
    , _areaBox(new QWidget(this))
    , _areaRow(new QHBoxLayout(_areaBox))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    // Without the offer _newOrder stays null, so users of newOrder must expect that.
    if (offerNewOrder) {
        _newOrder = new NewOrderDropdown(providers, this);
        row->addWidget(_newOrder, 0, Qt::AlignVCenter);
    }
    _areaRow->setContentsMargins(0, 0, 0, 0);
    _areaRow->setSpacing(4);
    row->addWidget(_areaBox, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(_wide, &WideWatcher::wideChanged, this, &TablesFilter::rebuild);
    rebuild();
}

void TablesFilter::setAreas(const QList<PosArea> &areas, const QString &currentAreaId)
{
    _areas = areas;
    _current = currentAreaId;
    rebuild();
}

QList<TabButton *> TablesFilter::tabButtons() const
{
    QList<TabButton *> out;
    for (int i = 0; i < _areaRow->count(); ++i) {
        if (auto *tab = qobject_cast<TabButton *>(_areaRow->itemAt(i)->widget()))
            out.append(tab);
    }
    return out;
}

void TablesFilter::rebuild()
{
    // takeAt gives up the layout item but not its widget, so both need removing. A rebuild can run
    // inside the click callback of one of these tabs, through the owner's setAreas, so the widget
    // is hidden now and deleted only when control is back in the event loop.
    while (QLayoutItem *item = _areaRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old chooser is already due for deletion, and in a wide window no new one takes its
    // place.
    _chooser = nullptr;
    if (_wide->wide()) {
        for (const PosArea &area : std::as_const(_areas)) {
            // The callback keeps its own copy of the id, since _areas may be replaced while the
            // tab still exists.
            const QString id = area.id;
            _areaRow->addWidget(new TabButton(
                area.name, std::nullopt,
                [this, id] {
                    if (_onChange)
                        _onChange(id);
                },
                id == _current, false, _areaBox));
        }
        return;
    }
    _chooser = new DropdownBox(_areaBox);
    _chooser->setMinimumHeight(kHeight);
    _chooser->setMinimumWidth(190);
    QList<DropdownEntry> entries;
    for (const PosArea &area : std::as_const(_areas))
        entries.append({.value = area.id, .text = area.name});
    _chooser->setEntries(entries);
    // The value is set before the signal is connected, so filling the chooser cannot be taken for
    // a pick by the user.
    _chooser->setValue(_current);
    connect(_chooser, &DropdownBox::picked, this, [this](const QVariant &value) {
        // A pick without a value is reported as an empty area id.
        if (_onChange)
            _onChange(value.isValid() ? value.toString() : QString());
    });
    _areaRow->addWidget(_chooser);
}

void TablesFilter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::main);
}

} // namespace quelby
