/*
 * Puts the receipt history together and decides which of its two panes is visible. Filter, list
 * and receipt share one HistoryProvider, so a selection reaches this screen through the store's
 * change signal. That signal and a change of window width both end in place(), which sets the
 * visibility and reloads the list when needed.
 */
#include "screens/history/history_screen.h"

#include "providers/history_provider.h"
#include "providers/provider_tree.h"
#include "screens/history/history_filter.h"
#include "screens/history/history_list.h"
#include "screens/history/history_receipt.h"
#include "widget/main_bar.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// Runs in the initialiser list before the child widgets are created, so a missing store throws
// before any of them could use it.
HistoryProvider &storeOf(ProviderTree &providers)
{
    auto *store = providers.dependent<HistoryProvider>();
    if (!store)
        throw std::logic_error("the receipt history needs its store in the provider tree");
    return *store;
}

} // namespace

HistoryScreen::HistoryScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _history(storeOf(providers))
    , _wide(new WideWatcher(this))
    , _filter(new HistoryFilter(providers, _history, this))
    , _list(new HistoryList(providers, _history, this))
    , _receipt(new HistoryReceipt(providers, _history, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MainBar(context, providers, u"history"_s, this));
    column->addWidget(_filter);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(_list, 2);
    row->addWidget(_receipt, 4);
    column->addLayout(row, 1);
    // A change of the store does not reload a list that is already in view; a change of width
    // does.
    connect(&_history, &HistoryProvider::changed, this, [this] { place(false); });
    connect(_wide, &WideWatcher::wideChanged, this, [this] { place(true); });
    place(true);
}

void HistoryScreen::place(bool reload)
{
    const bool wide = _wide->wide();
    const bool selected = !_history.selected().isEmpty();
    // A wide window shows both panes, even with nothing selected.
    const bool list = wide || !selected;
    _list->setVisible(list);
    _receipt->setVisible(wide || selected);
    // The list loads the day afresh each time it comes (back) into view.
    if (list && (reload || !_listShown))
        _list->reload();
    // Remembered for the next call: when a narrow window closes its receipt, the list goes from
    // hidden to shown and is reloaded.
    _listShown = list;
}

} // namespace quelby
