#pragma once

#include "models/api/users_queue.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quelby {

class Clock;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The minutes since a moment, refreshed every minute during the first day
// and then left at the value it last showed.
class WaitingTime : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 60000;

    // A text that does not read as a date-time starts the count now.
    WaitingTime(const QString &date, const Clock &clock, QWidget *parent = nullptr);

    QString text() const;
    QTimer *timer() { return &_timer; }
    // Recomputes the elapsed time and restarts or stops the timer.
    void calcOrderTime();

private:
    void redraw();

    const Clock &_clock;
    QDateTime _start;
    qint64 _elapsedSecs = 0;
    QTimer _timer;
    QLabel *_label;
};

// The status label of a wait-list entry in its colour and, under it, the
// table it was invited to.
class QueueStatusBox : public QWidget
{
    Q_OBJECT
public:
    QueueStatusBox(ProviderTree &providers, QWidget *parent = nullptr);
    void setEntry(UsersQueueStatus status, const QString &tableId);

    QString labelText() const;
    QColor labelColor() const;
    int labelPixelSize() const;
    QString tableText() const;

    // The label of a status in the interface language; empty for none.
    static QString statusText(UsersQueueStatus status);
    static QColor statusColor(UsersQueueStatus status);

private:
    void redraw();

    ProviderTree &_providers;
    UsersQueueStatus _status = UsersQueueStatus::none;
    QString _tableId;
    QLabel *_label;
    QLabel *_table;
};

// One row of the wait list: the entry's data and the actions its status
// offers. An action sends one request, then forces a poll of the online
// lists; the row shows what the server reports afterwards. While an action
// waits, the row is busy and its buttons are disabled.
class QueueListItem : public QWidget
{
    Q_OBJECT
public:
    enum class Action { invite, seat, cancel };

    QueueListItem(
        const UsersQueue &entry, ProviderTree &providers, const Clock &clock, QWidget *parent = nullptr);

    const UsersQueue &entry() const { return _entry; }
    // A new state of the same place of the list; the counter starts afresh
    // when the entry's id or status changed.
    void setEntry(const UsersQueue &entry);

    bool isBusy() const { return _busy; }
    bool isWide() const;
    WaitingTime *waitingTime() const { return _waiting; }
    QueueStatusBox *statusBox() const { return _status; }
    SmallButton *cancelButton() const { return _cancel; }
    SmallButton *inviteButton() const { return _invite; }
    SmallButton *seatButton() const { return _seat; }
    QString timeText() const;
    QString customerText() const;
    QString guestsText() const;

    // The counter's key: the entry's id, "-" and its status code.
    QString waitingKey() const;

    // The row's actions (the dialogs' confirmations and the seat button).
    void invite(const QString &tableId);
    void seated();
    void cancel(const QString &message);

    // The relative widths of the columns, shared with the caption row.
    static const QList<int> &columnWidths();

private:
    QCoro::Task<> run(Action action, QString value);
    // After a post whose answer was lost: the first poll sent since that
    // answers ends the busy state and tells the staff.
    void settleIfRead();
    void setBusy(bool busy);
    void redraw();
    void arrange(bool wide);
    void openCancel();
    void openInvitation();
    void rebuildCounter();

    UsersQueue _entry;
    ProviderTree &_providers;
    const Clock &_clock;
    bool _busy = false;
    // Set while a lost post's outcome is unknown: the poll mark it was lost at.
    std::optional<quint64> _unsureSince;
    QString _key;
    WideWatcher *_wide;
    QLabel *_time;
    QLabel *_name;
    QLabel *_people;
    QLabel *_narrowComment;
    QLabel *_guests;
    QWidget *_waitingCell;
    WaitingTime *_waiting = nullptr;
    QueueStatusBox *_status;
    QLabel *_comment;
    SmallButton *_cancel;
    SmallButton *_invite;
    SmallButton *_seat;
    QList<QWidget *> _wideOnly;
};

} // namespace quelby
