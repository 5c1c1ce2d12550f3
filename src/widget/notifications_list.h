#pragma once

#include "models/pos_notification.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quelby {

class ProviderTree;

// The notifications panel: its header over the waiter's notifications, newest
// first. A row counts as read once it has been fully visible; a tap on a row
// opens the reservation or the order it concerns. Each opening loads afresh.
class NotificationsList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    // Without providers the panel shows the empty list.
    explicit NotificationsList(ProviderTree *providers, QWidget *parent = nullptr);

    // The rows on show, in order (tests).
    QList<QWidget *> rows() const;

    // Opens an online reservation's details by its server id: the screens
    // install the dialog of a wide window and the page of a narrow one;
    // until then the details' route is pushed.
    using ReservationOpener = void (*)(QWidget *context, ProviderTree &providers, qint64 id);
    static void setReservationOpener(ReservationOpener opener);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> load();
    void showList(const QList<PosNotification> &list);
    void showEmpty();
    // Marks every unread row that is now fully visible.
    void checkVisibility();
    QCoro::Task<> markRead(qint64 id);
    void open(const PosNotification &notification);

    ProviderTree *_providers;
    QVBoxLayout *_column;
    QWidget *_body = nullptr;
    QScrollArea *_scroll = nullptr;
    QList<QWidget *> _rows;
    QList<PosNotification> _items;
};

} // namespace quelby
