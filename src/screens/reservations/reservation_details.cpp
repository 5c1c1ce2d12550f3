/*
 * Shows one stored reservation and moves it through its statuses. The constructor lays out a
 * loader, a message and a scroll area and starts loadData, which reads the reservation and has
 * buildRows and buildFooter make the content anew. What is visible follows from _busy, _message
 * and _reservation, so refresh has to run after they change for the screen to follow. A footer
 * button leads through changeStatus to storeStatus, which stores the status, reads the booking
 * again and either closes the view or shows what it found. Both coroutines watch the widget
 * through a QPointer and stop if it was deleted while they waited.
 */
#include "screens/reservations/reservation_details.h"

#include "helpers/async.h"
#include "models/helpers/date_text.h"
#include "providers/orders_provider.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/reservations/reservation_details_row.h"
#include "screens/reservations/reservation_form.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservation_texts.h"
#include "widget/assets.h"
#include "widget/back_bar.h"
#include "widget/dialogs.h"
#include "widget/flex_row.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/loader.h"
#include "widget/navigator.h"
#include "widget/reservation_screen_args.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The picture a footer button shows in a narrow window; `crossed` strikes
// it through (the person who did not come).
QLabel *buttonIcon(const QString &asset, const QColor &tint, bool crossed)
{
    const qreal ratio = 2.0;
    QPixmap picture = Assets::pixmap(asset, QSize(26, 26), ratio, tint);
    // The ratio is set before the painter starts, so the painter counts in logical units: the
    // stroke from 3 to 23 leaves 3 units free at both ends of the 26 by 26 box and covers device
    // pixels 6 to 46.
    picture.setDevicePixelRatio(ratio);
    // A null pixmap cannot be painted on, so without a picture the stroke is left out as well.
    if (crossed && !picture.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tint, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(3, 3), QPointF(23, 23));
    }
    auto *label = Theme::plainLabel();
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Stacks the rows of one half of the details. The trailing stretch keeps a short half at the top
// beside a longer one, and the equal stretch factor of both halves lets them share the width
// evenly.
QWidget *column(const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *row : rows)
        layout->addWidget(row);
    layout->addStretch();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    box->setSizePolicy(policy);
    return box;
}

} // namespace

// The providers are kept by reference and must outlive the widget. With `dialog` the width is
// capped here, edit() dismisses the dialog first and back() is told to close a dialog rather than
// a page.
ReservationDetails::ReservationDetails(
    ProviderTree &providers, qint64 id, const QString &localId, bool dialog, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _id(id)
    , _localId(localId)
    , _dialog(dialog)
    , _wide(new WideWatcher(this))
    , _loader(new Loader)
    , _messageLabel(Theme::label(QString(), 16, Theme::text))
{
    setObjectName(u"ReservationDetails"_s);
    if (_dialog)
        setMaximumWidth(850);
    _messageLabel->setWordWrap(true);
    _messageLabel->setAlignment(Qt::AlignCenter);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    _rowsColumn = new QVBoxLayout(inner);
    _rowsColumn->setContentsMargins(20, 10, 20, 10);
    _rowsColumn->addStretch(); // the rows go in above it, at the top
    scroll->setWidget(inner);
    _scroll = scroll;

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    // Loader and scroll area have the same stretch but are not visible together, so whichever is
    // shown takes the height the message and footer leave.
    _column->addWidget(_loader, 1, Qt::AlignCenter);
    _column->addWidget(_messageLabel);
    _column->addWidget(_scroll, 1);

    // Only the footer depends on the window's width (text or picture, and the spacing), so the
    // rows are left alone.
    connect(_wide, &WideWatcher::wideChanged, this, [this] { buildFooter(); });
    // Rows and buttons hold texts translated when they were built, so a new language means
    // building them again. Until a reservation has been read both builders return without making
    // anything.
    followLanguage(this, [this] {
        if (_message && _message == u"No data found"_s)
            _messageLabel->setText(tr("No data found"));
        buildRows();
        buildFooter();
    });
    refresh();
    // A QCoro task runs at once up to its first suspension, so the layouts and labels it touches
    // must exist by this point.
    fireAndForget(loadData(), u"ReservationDetails _loadData"_s);
}

// Reads the reservation once and ends in one of three states: a failure text in _message, "No data
// found" in _message, or a reservation with no message.
QCoro::Task<> ReservationDetails::loadData()
{
    QPointer<ReservationDetails> self(this);
    _busy = true;
    _message.reset();
    refresh();
    std::optional<PosReservation> found;
    QString failure;
    try {
        // An online booking's notice may carry no usable number: with
        // neither id the details say nothing was found rather than show a
        // reservation still waiting for its server id.
        if (_localId.isEmpty() && _id < 1) {
            found.reset();
        } else {
            auto reading = _providers.restaurant().reservations().getReservation(_localId, _id);
            found = co_await std::move(reading);
        }
    } catch (const std::exception &e) {
        failure = ReservationTexts::failure(e, u"ReservationDetails _loadData"_s);
    }
    // The widget may have been deleted during the wait, on the failing path too, so no member may
    // be touched before this check.
    if (!self)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        _message = failure;
        SnackBar::open(this, failure);
    } else {
        _reservation = found;
        // The message is kept in English and serves as a mark: refresh and the language callback
        // recognise this exact text and show its translation, so all places must spell it alike.
        if (!_reservation)
            _message = u"No data found"_s;
    }
    buildRows();
    buildFooter();
    refresh();
}

// Brings visibility in line with the state without building anything. While busy only the loader
// shows. After a failed status change the message and the rows show together, because the
// reservation is still there.
void ReservationDetails::refresh()
{
    _loader->setVisible(_busy);
    // An empty message, set while a status is being stored, counts as nothing to show.
    const bool message = !_busy && _message && !_message->isEmpty();
    if (_message && *_message == u"No data found"_s)
        _messageLabel->setText(tr("No data found"));
    else if (_message)
        _messageLabel->setText(*_message);
    _messageLabel->setVisible(message);
    _scroll->setVisible(!_busy && _reservation);
    if (_footer) {
        // An arrived booking has no footer at all, not even "Edit", although buildFooter still
        // makes one for it.
        _footer->setVisible(!_busy && _reservation && _reservation->status != ReservationStatus::arrived);
        for (SmallButton *button : _footer->findChildren<SmallButton *>())
            button->setDisabledFlag(_busy);
    }
}

// Replaces the whole block of rows from _reservation. _shownRows is filled in step with the
// widgets, left half first, and is cleared even when there is nothing to show.
void ReservationDetails::buildRows()
{
    delete _rows;
    _shownRows.clear();
    if (!_reservation)
        return;
    const PosReservation &r = *_reservation;
    // A start that cannot be parsed is replaced by the clock's present moment, so the date row
    // always has a moment to format.
    QDateTime start = parseDateText(r.eventDate);
    if (!start.isValid())
        start = _providers.clock().now().toLocalTime();
    const QStringList tables = ReservationTexts::tables(_providers.restaurant(), r.tableIds, r.tableId);
    QList<QWidget *> left;
    QList<QWidget *> right;
    // The label comes in as the untranslated literal, marked with QT_TR_NOOP so that the
    // translation tools collect it. It is translated for the widget here, while _shownRows keeps
    // the literal.
    const auto add = [this](QList<QWidget *> &side, const char *label, const QString &value) {
        side.append(new ReservationDetailsRow(tr(label), value, false));
        _shownRows.append({QString::fromUtf8(label), value});
    };
    add(left, QT_TR_NOOP("Time and date"), ReservationTexts::date(start, u"d MMM yyyy, HH:mm"_s));
    add(left, QT_TR_NOOP("Guest count"), QString::number(r.guestCount));
    add(left, QT_TR_NOOP("Duration"), ReservationTexts::duration(r.duration));
    add(left, QT_TR_NOOP("Table"), tables.join(u'\n'));
    add(right, QT_TR_NOOP("Guest name"), r.name);
    // Phone, comment and notice get a row only when filled, so the right half has between one and
    // four rows.
    if (!r.phone.isEmpty())
        add(right, QT_TR_NOOP("Phone"), r.phone);
    if (!r.comment.isEmpty())
        add(right, QT_TR_NOOP("Comment"), r.comment);
    if (!r.notice.isEmpty())
        add(right, QT_TR_NOOP("Notice"), r.notice);
    auto *rows = new FlexRow({column(left), column(right)});
    rows->layout()->setSpacing(20);
    _rows = rows;
    // Index 0 lies above the stretch added in the constructor. Appending instead would put the
    // rows below it and push them to the bottom.
    _rowsColumn->insertWidget(0, rows);
}

// Replaces the footer with the buttons that suit the current status and width. Deleting the old
// footer also destroys its buttons, and _buttons is emptied with it.
void ReservationDetails::buildFooter()
{
    delete _footer;
    _buttons.clear();
    if (!_reservation)
        return;
    const ReservationStatus status = _reservation->status;
    const bool wide = _wide->wide();
    QPointer<ReservationDetails> self(this);
    // Makes one button and records it in _buttons, so the order of the calls below is the order
    // footerButtons() returns. The action goes through the QPointer and does nothing once the
    // details are gone.
    const auto button = [&](const char *text, BtnStyle style, const QString &icon, bool crossed,
                            std::function<void(ReservationDetails &)> run) {
        SmallButton::Options options {.text = tr(text),
            .action =
                [self, run] {
                    if (self)
                        run(*self);
                },
            .style = style,
            .fontSize = 16,
            .height = 48};
        if (!wide)
            options.child = buttonIcon(icon, SmallButton::colors(style).label, crossed);
        auto *b = new SmallButton(options);
        // The object name is the English literal, so a button can be found by the same name in
        // every language.
        b->setObjectName(QString::fromUtf8(text));
        _buttons.append(b);
        return b;
    };
    // Turns a target status into a button action: to(ReservationStatus::arrived) yields a callback
    // that calls changeStatus(arrived) on the details it is given.
    const auto to = [](ReservationStatus s) { return [s](ReservationDetails &d) { d.changeStatus(s); }; };
    QList<QWidget *> leftGroup;
    QList<QWidget *> rightGroup;
    // Only a booking still new or confirmed can move on: the store leaves
    // every other status as it is.
    if (status == ReservationStatus::isNew) {
        leftGroup << button(
            QT_TR_NOOP("Reject"), BtnStyle::green, u"delete"_s, false, to(ReservationStatus::failure));
    } else if (status == ReservationStatus::success) {
        leftGroup << button(QT_TR_NOOP("Cancel booking"), BtnStyle::green, u"delete"_s, false,
            to(ReservationStatus::canceled));
        leftGroup << button(
            QT_TR_NOOP("Not arrived"), BtnStyle::green, u"person"_s, true, to(ReservationStatus::failure));
    }
    rightGroup << button(QT_TR_NOOP("Edit"), BtnStyle::green, u"calendar_edit"_s, false,
        [](ReservationDetails &d) { d.edit(); });
    if (status == ReservationStatus::isNew) {
        rightGroup << button(
            QT_TR_NOOP("Confirm"), BtnStyle::red, u"tick"_s, false, to(ReservationStatus::success));
    } else if (status == ReservationStatus::success) {
        rightGroup << button(
            QT_TR_NOOP("Guests arrived"), BtnStyle::red, u"tick"_s, false, to(ReservationStatus::arrived));
    }
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wide ? 20 : 10);
    for (QWidget *b : leftGroup)
        layout->addWidget(b);
    // The stretch between the groups keeps refusals and cancelling at the left edge, away from
    // "Edit" and the confirming button at the right.
    layout->addStretch();
    for (QWidget *b : rightGroup)
        layout->addWidget(b);
    _footer = new FormDialogFooter(row, 62);
    _column->addWidget(_footer);
    // A new footer knows nothing of the current state: without this call it would show for an
    // arrived booking, or have enabled buttons when the language changes while a status is being
    // stored.
    refresh();
}

QList<SmallButton *> ReservationDetails::footerButtons() const
{
    QList<SmallButton *> buttons;
    // isHidden asks for the footer's own flag, which refresh sets, and not whether the window is
    // on screen, so the answer also holds before the window is shown.
    if (!_footer || _footer->isHidden())
        return buttons;
    for (const QPointer<SmallButton> &b : _buttons) {
        if (b)
            buttons.append(b);
    }
    return buttons;
}

QList<std::pair<QString, QString>> ReservationDetails::shownRows() const
{
    return _shownRows;
}

void ReservationDetails::changeStatus(ReservationStatus status)
{
    // storeStatus reads _reservation without checking it, so it relies on this guard, which also
    // keeps a second tap from starting another change while one runs.
    if (_busy || !_reservation)
        return;
    fireAndForget(storeStatus(status), u"ReservationDetails _cancel"_s);
}

QCoro::Task<> ReservationDetails::storeStatus(ReservationStatus status)
{
    QPointer<ReservationDetails> self(this);
    // The orders provider may go away during the waits as well, so it is held weakly and tested
    // before use.
    QPointer<OrdersProvider> orders(_providers.dependent<OrdersProvider>());
    _busy = true;
    _message = QString();
    refresh();
    QString failure;
    std::optional<PosReservation> after;
    // A copy in the coroutine's frame stays valid across the waits, whatever happens to the widget
    // and its member.
    const PosReservation current = *_reservation;
    try {
        ReservationStore &store = _providers.restaurant().reservations();
        auto changing = store.changeReservationStatus(current, status);
        co_await std::move(changing);
        // The store moves only a booking that is still new or confirmed; one
        // moved on meanwhile (by another terminal) stays as it is and is
        // shown again rather than closed as if done.
        auto reading = store.getReservation(current.localId, current.id);
        after = co_await std::move(reading);
    } catch (const std::exception &e) {
        failure = ReservationTexts::failure(e, u"ReservationDetails _cancel"_s);
    }
    if (!self)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        _message = failure;
        SnackBar::open(this, failure);
        refresh();
        co_return;
    }
    // The reserved tables are read again even when the booking turned out to have another status,
    // since that too may differ from what was loaded before.
    if (orders)
        orders->startGetTablesReserved();
    // For example, "Guests arrived" was tapped but the booking reads back as canceled: the details
    // stay open with the canceled status and its buttons. A booking that is no longer found counts
    // as done and closes the view.
    if (after && after->status != status) {
        _reservation = after;
        _message.reset();
        buildRows();
        buildFooter();
        refresh();
        co_return;
    }
    back();
}

void ReservationDetails::edit()
{
    if (_busy || !_reservation)
        return;
    const PosReservation r = *_reservation;
    // The navigator is looked up before the dialog is dismissed, so the lookup does not depend on
    // what dismissing does to this widget.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (_dialog)
        dismissFormDialog(this);
    if (WideWatcher::isWide(navigator)) {
        // The form needs only the ids here: it reads the stored reservation itself and uses a
        // passed table only for a new one.
        fireAndForget(
            showFormDialog(navigator, ReservationForm::tr("Edit"),
                new ReservationForm(_providers, {.id = r.id, .localId = r.localId}, true),
                {.titleText = [] { return ReservationForm::tr("Edit"); }, .height = 400, .width = 850}),
            u"ReservationDetails _edit"_s);
        return;
    }
    navigator->push(routes::reservationAdd, ReservationAddScreenArg {r.tableId, r.id, r.localId});
}

void ReservationDetails::back()
{
    ReservationOpen::back(this, _dialog);
}

// ---- ReservationDetailsScreen

ReservationDetailsScreen::ReservationDetailsScreen(
    ProviderTree &providers, qint64 id, const QString &localId, QWidget *parent)
    : QWidget(parent)
    , _details(new ReservationDetails(providers, id, localId, false))
{
    setObjectName(u"reservationDetailsScreen"_s);
    // The title is passed as a function and not as a text, so it can be asked for again in the
    // language then in use.
    ReservationOpen::framePage(this, _details, [] { return ReservationDetails::tr("Reservation details"); });
}

} // namespace quelby
