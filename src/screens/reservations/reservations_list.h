#pragma once

#include "models/pos_reservation.h"

#include <QAbstractButton>
#include <QWidget>

namespace quelby {

class ProviderTree;
class WideWatcher;

// The columns of the book's list: their shares of the row and whether a
// narrow window shows them.
struct ReservationsListColumns
{
    enum Column { time, table, customer, phone, guests, duration, comment, count };
    // The x range of each column in a row of that width (an empty range for a
    // column the window does not show).
    static QList<std::pair<int, int>> ranges(int width, bool wide);
    static int inset(bool wide) { return wide ? 10 : 5; }
};

// One reservation of the list: its status mark, start, table, customer,
// phone, guests, duration and comment, on a light green ground when it was
// made online. A tap opens its details.
class ReservationsListRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    ReservationsListRow(
        ProviderTree &providers, const PosReservation &reservation, QWidget *parent = nullptr);

    const PosReservation &reservation() const { return _reservation; }
    // What each column shows now; a hidden column gives the empty text.
    QStringList cellTexts() const;
    QColor background() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProviderTree &_providers;
    PosReservation _reservation;
    WideWatcher *_wide;
};

// The list of the book: a fixed heading row over the day groups, each a
// light green strip with the day and the rows of that day in list order.
// It only shows what it is given.
class ReservationsList : public QWidget
{
    Q_OBJECT
public:
    ReservationsList(ProviderTree &providers, const QList<PosReservation> &reservations,
        const QStringList &dayLabels, QWidget *parent = nullptr);

    QList<ReservationsListRow *> rows() const;
    // The day strips' texts, top to bottom.
    QStringList groupTitles() const;

private:
    QList<ReservationsListRow *> _rows;
    QStringList _groups;
};

} // namespace quelby
