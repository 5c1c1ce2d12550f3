#pragma once

#include "models/pos_reservation.h"
#include "widget/small_button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

class Loader;
class ProviderTree;
class SmallButton;
class WideWatcher;

// One reservation with its tables, and the moves through its statuses: a new
// booking is confirmed or rejected; a confirmed one is cancelled, marked as
// not arrived, or marked as arrived. "Edit" hands it to the form. Shown in a
// form dialog (wide windows) or on the page of "/reservation-details".
class ReservationDetails : public QWidget
{
    Q_OBJECT
public:
    ReservationDetails(
        ProviderTree &providers, qint64 id, const QString &localId, bool dialog, QWidget *parent = nullptr);

    const std::optional<PosReservation> &reservation() const { return _reservation; }
    bool isBusy() const { return _busy; }
    // None while loading; "No data found", an empty text while a status
    // change runs, or the failure's text.
    const std::optional<QString> &message() const { return _message; }
    // The footer's buttons on show now, left to right.
    QList<SmallButton *> footerButtons() const;
    // The row values under their labels, in order (the labels in English).
    QList<std::pair<QString, QString>> shownRows() const;

    void changeStatus(ReservationStatus status);
    void edit();

private:
    QCoro::Task<> loadData();
    QCoro::Task<> storeStatus(ReservationStatus status);
    void back();
    void refresh();
    void buildRows();
    void buildFooter();

    ProviderTree &_providers;
    qint64 _id;
    QString _localId;
    bool _dialog;
    std::optional<PosReservation> _reservation;
    bool _busy = false;
    std::optional<QString> _message;
    WideWatcher *_wide;
    Loader *_loader;
    QLabel *_messageLabel;
    QWidget *_scroll;
    QVBoxLayout *_rowsColumn;
    QPointer<QWidget> _rows;
    QPointer<QWidget> _footer;
    QList<QPointer<SmallButton>> _buttons;
    QVBoxLayout *_column;
    QList<std::pair<QString, QString>> _shownRows;
};

// The page of "/reservation-details": a back bar over the details.
class ReservationDetailsScreen : public QWidget
{
    Q_OBJECT
public:
    ReservationDetailsScreen(
        ProviderTree &providers, qint64 id, const QString &localId, QWidget *parent = nullptr);
    ReservationDetails *details() const { return _details; }

private:
    ReservationDetails *_details;
};

} // namespace quelby
