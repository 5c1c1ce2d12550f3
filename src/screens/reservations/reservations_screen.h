#pragma once

#include "models/pos_reservation.h"
#include "screens/reservations/reservations_chart.h"
#include "screens/reservations/reservations_list.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quelby {

class AppContext;
class BackBar;
class DatePickerPopup;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The day button of the reservation staff's header: "Today" or the shown
// day, opening a calendar from today to the first of next month.
class ReservationDatepicker : public QAbstractButton
{
    Q_OBJECT
public:
    ReservationDatepicker(const QDateTime &shownDate, const QDateTime &now,
        std::function<void(int, std::optional<QDateTime>)> onDateChanged, QWidget *parent = nullptr);

    DatePickerPopup *openPicker();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime _shown;
    QDateTime _now;
    std::function<void(int, std::optional<QDateTime>)> _onDateChanged;
};

// The book's header row: the add button, the chart/list choice (wide
// windows) and, in chart mode, the day buttons (other roles) or the day
// button (reservation staff, on a teal bar).
class ReservationsHeader : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool staff = false; // role reservation
        bool chartMode = true;
        bool wide = true;
        QDateTime shownDate;
        QDateTime now;
        std::function<void()> onAdd {};
        std::function<void(bool)> onTabChanged {};
        std::function<void(int, std::optional<QDateTime>)> onDateChanged {};
    };
    explicit ReservationsHeader(Options options, QWidget *parent = nullptr);

    SmallButton *addButton() const { return _add; }
    QAbstractButton *chartChoice() const { return _chart; }
    QAbstractButton *listChoice() const { return _list; }
    SmallButton *previousDay() const { return _previous; }
    SmallButton *today() const { return _today; }
    SmallButton *nextDay() const { return _next; }
    ReservationDatepicker *datepicker() const { return _picker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _staff;
    SmallButton *_add = nullptr;
    QAbstractButton *_chart = nullptr;
    QAbstractButton *_list = nullptr;
    SmallButton *_previous = nullptr;
    SmallButton *_today = nullptr;
    SmallButton *_next = nullptr;
    ReservationDatepicker *_picker = nullptr;
};

// The body of the book: loads the live reservations (the shown day's in
// chart mode, every one from today on in list mode) and shows its header
// over the chart or the list. It reloads whenever reservations are written
// on this terminal or arrive with a synchronisation; the last load started
// decides what is shown.
class Reservations : public QWidget
{
    Q_OBJECT
public:
    using FilterChanged = std::function<void(bool chartMode, const QDateTime &date)>;

    Reservations(
        ProviderTree &providers, bool staff, FilterChanged onFilterChanged, QWidget *parent = nullptr);

    bool isBusy() const { return _busy; }
    bool chartMode() const { return _chartMode; }
    QDateTime shownDate() const { return _shownDate; }
    const std::optional<QString> &error() const { return _error; }
    const QList<PosReservation> &reservations() const { return _reservations; }
    const QStringList &dayLabels() const { return _dayLabels; }
    int loadsStarted() const { return _ticket; }
    ReservationsHeader *header() const { return _header; }
    ReservationsList *list() const { return _list; }
    ReservationsWrapper *wrapper() const { return _wrapper; }

    void loadData();
    void onTabChanged(bool chartMode);
    void onDateChanged(int step, std::optional<QDateTime> date = std::nullopt);
    void reservationAdd();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load(int ticket);
    void showContent();
    void checkNarrow();

    ProviderTree &_providers;
    bool _staff;
    FilterChanged _onFilterChanged;
    WideWatcher *_wide;
    QList<PosReservation> _reservations;
    QStringList _dayLabels;
    bool _busy = false;
    std::optional<QString> _error;
    QDateTime _shownDate;
    bool _chartMode = true;
    int _ticket = 0;
    QStackedWidget *_stack;
    QWidget *_content;
    QVBoxLayout *_contentColumn;
    QPointer<ReservationsHeader> _header;
    QPointer<ReservationsList> _list;
    QPointer<ReservationsWrapper> _wrapper;
};

// The screen of "/reservations": the main bar (reservation staff) or a back
// bar titled "Reservation" with the shown day in chart mode, over the book.
class ReservationsScreen : public QWidget
{
    Q_OBJECT
public:
    ReservationsScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    Reservations *body() const { return _body; }
    // The back bar's title; empty under the main bar.
    QString title() const;

private:
    void onFilterChanged(bool chartMode, const QDateTime &date);
    void refreshTitle();

    ProviderTree &_providers;
    BackBar *_bar = nullptr;
    Reservations *_body;
    bool _chartMode = true;
    QDateTime _date;
    bool _today = true;
};

} // namespace quelby
