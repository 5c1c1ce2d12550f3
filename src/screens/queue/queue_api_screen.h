#pragma once

#include "helpers/exceptions.h"
#include "models/api/users_queue.h"

#include <QList>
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
class ListCutNote;
class NoData;
class ProviderTree;
class QueueAppBar;
class QueueListItem;
class SmallButton;
class WideWatcher;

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
    // The first row of that entry id.
    QueueListItem *row(qint64 entryId) const;
    bool isLoading() const;
    bool isEmptyShown() const;
    QueueListHeader *header() const { return _header; }
    // Says so when the server listed more guests than are taken.
    ListCutNote *cutNote() const { return _cut; }
    SmallButton *addButton() const { return _add; }
    QueueAppBar *appBar() const { return _bar; }

    void addQueue();
    void handleError(const std::optional<NetworkException> &error);

private:
    void refresh();
    ProviderTree &_providers;
    const Clock &_clock;
    WideWatcher *_wide;
    QueueAppBar *_bar;
    QLabel *_title;
    SmallButton *_add;
    QueueListHeader *_header;
    ListCutNote *_cut;
    QStackedWidget *_content;
    QScrollArea *_scroll;
    QVBoxLayout *_list;
    NoData *_empty;
    QList<QueueListItem *> _rows; // in list order
};

} // namespace quelby
