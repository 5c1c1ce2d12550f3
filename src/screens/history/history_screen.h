#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class HistoryFilter;
class HistoryList;
class HistoryProvider;
class HistoryReceipt;
class ProviderTree;
class WideWatcher;

// The receipt history ("/history"): the main bar over the filter band, then
// the day's list beside the selected receipt. A narrow window shows the list
// while nothing is selected and the receipt while something is.
class HistoryScreen : public QWidget
{
    Q_OBJECT
public:
    HistoryScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    HistoryFilter *filter() const { return _filter; }
    HistoryList *list() const { return _list; }
    HistoryReceipt *receipt() const { return _receipt; }

private:
    void place(bool reload);

    HistoryProvider &_history;
    WideWatcher *_wide;
    HistoryFilter *_filter;
    HistoryList *_list;
    HistoryReceipt *_receipt;
    bool _listShown = false;
};

} // namespace quelby
