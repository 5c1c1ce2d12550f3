#pragma once

#include "helpers/exceptions.h"
#include "models/api/users_queue.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class AppContext;
class Clock;
class IconSmallButton;
class NoData;
class ProviderTree;
class QueueListItem;
class SmallButton;
class WideWatcher;

// The bar of the wait list: the online mode's entries at the left, the
// wait list active; the notifications, the menu button, the status light and
// the shift guard at the right.
class QueueAppBar : public QWidget
{
    Q_OBJECT
public:
    QueueAppBar(ProviderTree &providers, std::function<void()> onMenu, QWidget *parent = nullptr);

    IconSmallButton *ordersButton() const { return _orders; }
    IconSmallButton *tablesButton() const { return _tables; }
    IconSmallButton *posButton() const { return _pos; }

private:
    IconSmallButton *_orders;
    IconSmallButton *_tables;
    IconSmallButton *_pos;
};

// The captions above the wait list's rows, in the rows' column widths.
class QueueListHeader : public QWidget
{
    Q_OBJECT
public:
    explicit QueueListHeader(QWidget *parent = nullptr);
    QStringList captions() const;

private:
    QList<QLabel *> _captions;
};

// The screen of "/queue-api": the restaurant's wait list as the last poll of
// the online lists reported it. It holds no list of its own; rows are kept
// by entry so that an action's busy state survives a poll.
class QueueApiScreen : public QWidget
{
    Q_OBJECT
public:
    QueueApiScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);
    ~QueueApiScreen() override;

    QList<QueueListItem *> rows() const;
    QueueListItem *row(qint64 entryId) const { return _rows.value(entryId); }
    bool isLoading() const;
    bool isEmptyShown() const;
    QueueListHeader *header() const { return _header; }
    SmallButton *addButton() const { return _add; }
    QueueAppBar *appBar() const { return _bar; }

    void addQueue();
    void handleError(const std::optional<NetworkException> &error);

private:
    void refresh();
    // The side drawer comes with the online waiter mode's bar; until then the
    // menu button opens nothing.
    void openUserDrawerPlaceholder();

    ProviderTree &_providers;
    const Clock &_clock;
    WideWatcher *_wide;
    QueueAppBar *_bar;
    QLabel *_title;
    SmallButton *_add;
    QueueListHeader *_header;
    QStackedWidget *_content;
    QScrollArea *_scroll;
    QVBoxLayout *_list;
    NoData *_empty;
    QHash<qint64, QueueListItem *> _rows;
};

} // namespace quelby
