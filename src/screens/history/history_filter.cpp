/*
 * Lays out the history's top band and keeps its payment filter in step with HistoryProvider. The
 * provider owns the chosen tab; a tap on a button or a pick in the chooser goes through choose()
 * to setTab, and refresh() then rebuilds the controls from the provider. Changes of window width
 * and language lead to the same rebuild.
 */
#include "screens/history/history_filter.h"

#include "providers/provider_tree.h"
#include "screens/history/history_period.h"
#include "widget/dropdown_box.h"
#include "widget/follow_language.h"
#include "widget/new_order_dropdown.h"
#include "widget/tab_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quelby {

HistoryFilter::HistoryFilter(ProviderTree &providers, HistoryProvider &history, QWidget *parent)
    : QWidget(parent)
    , _history(history)
    , _wide(new WideWatcher(this))
    , _newOrder(new NewOrderDropdown(providers, this))
    , _tabBox(new QWidget(this))
    , _tabRow(new QHBoxLayout(_tabBox))
    , _period(new HistoryPeriod(history, providers.clock(), this))
{
    setMinimumHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 1, 12, 1);
    row->setSpacing(12);
    row->addWidget(_newOrder, 0, Qt::AlignVCenter);
    _tabRow->setContentsMargins(0, 0, 0, 0);
    _tabRow->setSpacing(4);
    row->addWidget(_tabBox, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(_period, 0, Qt::AlignVCenter);
    connect(&history, &HistoryProvider::changed, this, [this] { refresh(); });
    connect(_wide, &WideWatcher::wideChanged, this, [this] { refresh(); });
    // The signature does not cover the language, so the rebuild is forced here; otherwise the old
    // texts would stay.
    followLanguage(this, [this] { refresh(true); });
}

const QList<HistoryTab> &HistoryFilter::tabs()
{
    static const QList<HistoryTab> all {HistoryTab::all, HistoryTab::cash, HistoryTab::card, HistoryTab::refunds};
    return all;
}

QString HistoryFilter::tabLabel(HistoryTab tab)
{
    switch (tab) {
    case HistoryTab::all:
        return tr("All orders");
    case HistoryTab::cash:
        return tr("Cash");
    case HistoryTab::card:
        return tr("Card");
    case HistoryTab::refunds:
        return tr("Refunds");
    }
    return {};
}

QList<TabButton *> HistoryFilter::tabButtons() const
{
    // Only direct children count, so buttons that refresh() has detached but not yet deleted are
    // left out. In a narrow window the list is empty.
    return _tabBox->findChildren<TabButton *>(Qt::FindDirectChildrenOnly);
}

void HistoryFilter::choose(HistoryTab tab)
{
    _history.setTab(tab);
    // The reload notifies only with a session; the mark follows at once.
    refresh();
}

void HistoryFilter::refresh(bool force)
{
    const bool wide = _wide->wide();
    // The signature is the width's letter and the tab's number, the two things the controls depend
    // on. Other changes of the provider leave it equal and cost no rebuild; narrowing the window
    // turns the "w" into "n" and does.
    const QString signature = (wide ? u"w"_s : u"n"_s) + QString::number(int(_history.tab()));
    if (!force && signature == _signature)
        return;
    _signature = signature;
    while (QLayoutItem *item = _tabRow->takeAt(0)) {
        // Gone from the bar at once; deleted once the tap that may have
        // brought the change has returned.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over the layout item alone, so it is deleted separately from its widget.
        delete item;
    }
    // The old chooser, if there was one, is on its way to deletion, so the pointer must not
    // outlive it. It stays null in a wide window, and callers of tabChooser() have to expect that.
    _chooser = nullptr;
    if (wide) {
        for (HistoryTab tab : tabs()) {
            _tabRow->addWidget(new TabButton(
                tabLabel(tab), std::nullopt, [this, tab] { choose(tab); }, tab == _history.tab(), false, _tabBox));
        }
        return;
    }
    _chooser = new DropdownBox(_tabBox);
    _chooser->setMinimumHeight(40);
    _chooser->setMinimumWidth(170);
    QList<DropdownEntry> entries;
    // Each entry carries its tab as an int, which the picked handler below casts back.
    for (HistoryTab tab : tabs())
        entries.append({.value = int(tab), .text = tabLabel(tab)});
    _chooser->setEntries(entries);
    _chooser->setValue(int(_history.tab()));
    connect(_chooser, &DropdownBox::picked, this, [this](const QVariant &value) { choose(HistoryTab(value.toInt())); });
    _tabRow->addWidget(_chooser);
}

void HistoryFilter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::main);
}

} // namespace quelby
