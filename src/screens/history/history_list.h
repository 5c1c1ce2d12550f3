#pragma once

#include <QHash>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class HistoryListItem;
class HistoryProvider;
class Loader;
class NoData;
class ProviderTree;

// The day's receipts on a light green ground, most recently changed first:
// the busy ring while a load started here runs, "No receipts" for an empty
// day, otherwise one row per order. Rows are kept by order id and refreshed
// in place, so the scroll position survives each reload.
class HistoryList : public QWidget
{
    Q_OBJECT
public:
    HistoryList(ProviderTree &providers, HistoryProvider &history, QWidget *parent = nullptr);

    // Reloads the day's list, showing the busy ring until it is in.
    void reload();
    bool isLoading() const { return _loading; }
    QList<HistoryListItem *> rows() const;
    NoData *noData() const { return _empty; }
    bool showsNoData() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ProviderTree &_providers;
    HistoryProvider &_history;
    QStackedWidget *_stack;
    Loader *_loader;
    NoData *_empty;
    QScrollArea *_scroll;
    QVBoxLayout *_rows;
    QHash<QString, HistoryListItem *> _items;
    bool _loading = false;
    quint64 _loads = 0;
};

} // namespace quelby
