#pragma once

#include "providers/history_provider.h"

#include <QWidget>

class QHBoxLayout;

namespace quelby {

class DropdownBox;
class HistoryPeriod;
class NewOrderDropdown;
class ProviderTree;
class TabButton;
class WideWatcher;

// The band over the receipt history: the new-order control, the payment
// filter (four tabs in a wide window, a chooser in a narrow one) and the day.
class HistoryFilter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    HistoryFilter(ProviderTree &providers, HistoryProvider &history, QWidget *parent = nullptr);

    static QString tabLabel(HistoryTab tab);
    static const QList<HistoryTab> &tabs();

    QList<TabButton *> tabButtons() const;
    DropdownBox *tabChooser() const { return _chooser; }
    HistoryPeriod *period() const { return _period; }
    NewOrderDropdown *newOrder() const { return _newOrder; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh(bool force = false);
    void choose(HistoryTab tab);

    HistoryProvider &_history;
    WideWatcher *_wide;
    NewOrderDropdown *_newOrder;
    QWidget *_tabBox;
    QHBoxLayout *_tabRow;
    DropdownBox *_chooser = nullptr;
    HistoryPeriod *_period;
    QString _signature;
};

} // namespace quelby
