/*
 * Turns the orders held by HistoryProvider into a column of row widgets and switches between three
 * stacked pages: loader, empty notice and scrolled rows. reload() starts the provider's download
 * and tracks it with _loading and _loads, while refresh() does all the drawing and also runs on
 * changes of the history or the restaurant. The _items hash maps order ids to the row widgets in
 * use.
 */
#include "screens/history/history_list.h"

#include "helpers/async.h"
#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/history/history_list_item.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/no_data.h"
#include "widget/theme.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

HistoryList::HistoryList(ProviderTree &providers, HistoryProvider &history, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _history(history)
    , _stack(new QStackedWidget(this))
    , _loader(new Loader(this))
    , _empty(new NoData({.title = {},
                            .text = u" "_s,
                            .control = nullptr,
                            .icon = u"receipt"_s,
                            .iconSize = 40,
                            .iconColor = Theme::grey},
          this))
    , _scroll(new QScrollArea(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stack);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    _rows = new QVBoxLayout(content);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(0);
    // This stretch pushes the rows to the top. It must stay the last item, since refresh() counts
    // on it when emptying and filling the layout.
    _rows->addStretch(1);
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    _stack->addWidget(_loader);
    _stack->addWidget(_empty);
    _stack->addWidget(_scroll);
    connect(&history, &HistoryProvider::changed, this, &HistoryList::refresh);
    // The rows show the restaurant's tables, order types and currency, which
    // a settings download may change under them.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &HistoryList::refresh);
    followLanguage(this, [this] { _empty->setText(tr("No receipts")); });
    refresh();
}

void HistoryList::reload()
{
    _loading = true;
    // Each load takes a number, and only the newest may end the loading state. If load 2 starts
    // while load 1 runs, the end of load 1 finds _loads at 2 and changes nothing, so the loader
    // stays until load 2 ends.
    const quint64 load = ++_loads;
    refresh();
    fireAndForget(
        [](QPointer<HistoryList> self, HistoryProvider *history, quint64 load) -> QCoro::Task<> {
            // A failed load keeps the store's previous list, shown below.
            try {
                auto loading = history->getHistory();
                co_await std::move(loading);
            } catch (...) {
                if (self && load == self->_loads) {
                    self->_loading = false;
                    self->refresh();
                }
                // The loading state is cleared first, then the error goes on to fireAndForget with
                // its label.
                throw;
            }
            if (self && load == self->_loads) {
                self->_loading = false;
                self->refresh();
            }
        }(this, &_history, load),
        u"HistoryList getHistory"_s);
}

QList<HistoryListItem *> HistoryList::rows() const
{
    QList<HistoryListItem *> out;
    for (int i = 0; i < _rows->count(); ++i) {
        // The stretch has no widget, so the cast yields null and skips it.
        if (auto *item = qobject_cast<HistoryListItem *>(_rows->itemAt(i)->widget()))
            out.append(item);
    }
    return out;
}

bool HistoryList::showsNoData() const
{
    return _stack->currentWidget() == _empty;
}

void HistoryList::refresh()
{
    // Changes arriving during a load do not touch the rows; the refresh() at its end catches up.
    if (_loading) {
        _stack->setCurrentWidget(_loader);
        return;
    }
    const QList<PosOrder> &orders = _history.orders();
    if (orders.isEmpty()) {
        _stack->setCurrentWidget(_empty);
    } else {
        _stack->setCurrentWidget(_scroll);
    }
    QHash<QString, HistoryListItem *> kept;
    // Out of the layout (the stretch stays last), then back in the store's order.
    while (_rows->count() > 1) {
        QLayoutItem *item = _rows->takeAt(0);
        // This deletes only the layout's item; the row widget lives on in _items.
        delete item;
    }
    for (const PosOrder &order : orders) {
        // Taking a row out of _items marks it as still needed. With rows A and B and orders B and
        // C, B is reused, C is created, and A is left in _items for the loop below to delete.
        HistoryListItem *row = _items.take(order.id);
        if (!row)
            row = new HistoryListItem(_providers, _history, _scroll->widget());
        row->setOrder(order, order.id == _history.selected());
        _rows->insertWidget(_rows->count() - 1, row);
        kept.insert(order.id, row);
    }
    for (HistoryListItem *gone : std::as_const(_items))
        gone->deleteLater();
    _items = std::move(kept);
}

void HistoryList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paleGreen);
}

} // namespace quelby
