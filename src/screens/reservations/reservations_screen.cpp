/*
 * Runs the reservation book: it loads the reservations, shows them as a chart of one day or as a
 * list grouped by day, and puts the matching header above. A change of tab or day, or an update
 * signal from the providers, leads to loadData, whose coroutine fills the shared state and calls
 * showContent to build header and body anew. After a successful load the book reports its mode and
 * day to the screen, which words its title from them. The mode, the shown day and the load ticket
 * live in Reservations; the header and the date picker hold only copies and answer through
 * callbacks.
 */
#include "screens/reservations/reservations_screen.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/functions/functions_list.h"
#include "screens/reservations/reservation_open.h"
#include "screens/reservations/reservation_texts.h"
#include "screens/reservations/reservations_chart.h"
#include "screens/reservations/reservations_list.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/back_bar.h"
#include "widget/date_picker_popup.h"
#include "widget/follow_language.h"
#include "widget/loader.h"
#include "widget/main_bar.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget/tab_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

QDateTime localNow(const ProviderTree &providers)
{
    return providers.clock().now().toLocalTime();
}

// The day arrows of the header: the back arrow, mirrored for the next day.
QLabel *arrow(bool forward)
{
    const qreal ratio = 2.0;
    QPixmap picture
        = Assets::pixmap(u"arrow"_s, QSize(20, 20), ratio, SmallButton::colors(BtnStyle::green).label);
    // Scaling x by -1 mirrors the picture; transformed() moves the result back into view, so no
    // translation is needed.
    if (forward)
        picture = picture.transformed(QTransform().scale(-1, 1));
    picture.setDevicePixelRatio(ratio);
    auto *label = Theme::plainLabel();
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The stretches do the aligning: left gets one after the controls, right one before them, and the
// centre both.
QWidget *part(Qt::Alignment alignment, const QList<QWidget *> &controls)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (alignment != Qt::AlignLeft)
        row->addStretch();
    for (QWidget *control : controls)
        row->addWidget(control);
    if (alignment != Qt::AlignRight)
        row->addStretch();
    return box;
}

} // namespace

// ---- ReservationDatepicker

ReservationDatepicker::ReservationDatepicker(const QDateTime &shownDate, const QDateTime &now,
    std::function<void(int, std::optional<QDateTime>)> onDateChanged, QWidget *parent)
    : QAbstractButton(parent)
    , _shown(shownDate)
    , _now(now)
    , _onDateChanged(std::move(onDateChanged))
{
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::font(16, QFont::DemiBold));
    setMinimumHeight(48);
    connect(this, &QAbstractButton::clicked, this, [this] { openPicker(); });
    followLanguage(this, [this] {
        setText(
            _shown.date() == _now.date() ? tr("Today") : ReservationTexts::date(_shown, u"MMM d, yyyy"_s));
        updateGeometry();
        update();
    });
}

DatePickerPopup *ReservationDatepicker::openPicker()
{
    const QDate today = _now.date();
    // The first day of the next month: any day in May gives 1 June, and December carries over into
    // January.
    const QDate last = QDate(today.year(), today.month(), 1).addMonths(1);
    // A reload can delete the header, and this picker with it, while the popup is open; the
    // guarded pointer then lets the choice go unused.
    QPointer<ReservationDatepicker> self(this);
    auto *popup = new DatePickerPopup(_shown.date(), today, last, [self](QDate day) {
        if (self && self->_onDateChanged)
            self->_onDateChanged(0, QDateTime(day, QTime(0, 0)));
    });
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->showUnder(this);
    return popup;
}

QSize ReservationDatepicker::sizeHint() const
{
    // The 40 covers what paintEvent takes from the text's width, 4 on the left and 28 on the right
    // for the icon, with 8 to spare.
    return {fontMetrics().horizontalAdvance(text()) + 40, 48};
}

void ReservationDatepicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const QRect textBox = rect().adjusted(4, 0, -28, 0);
    painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, text());
    painter.drawPixmap(QPoint(width() - 24, (height() - 20) / 2),
        Assets::pixmap(u"dropdown_light"_s, QSize(20, 20), 1.0, Qt::white));
}

// ---- ReservationsHeader

ReservationsHeader::ReservationsHeader(Options options, QWidget *parent)
    : QWidget(parent)
    , _staff(options.staff)
{
    const auto onAdd = options.onAdd;
    // Unlike onAdd, these two are called by the buttons below without a check, so whoever builds a
    // wide or a chart-mode header has to set them.
    const auto onTab = options.onTabChanged;
    const auto onDate = options.onDateChanged;
    _add = new SmallButton({.action =
                                [onAdd] {
                                    if (onAdd)
                                        onAdd();
                                },
        .style = _staff ? BtnStyle::red : BtnStyle::main,
        .fontSize = 16,
        .height = _staff ? 40 : 48});
    _add->setObjectName(u"reservationAdd"_s);

    auto *row = new QHBoxLayout(this);
    // The staff bar has a fixed height and changes the day through the date picker; the other
    // header uses the previous, today and next buttons. Both leave the tabs out of a narrow
    // window, which has no chart, and offer the day controls in chart mode only.
    if (_staff) {
        setFixedHeight(50);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(10);
        row->addWidget(_add);
        if (options.wide) {
            auto *chart = new TabButton(
                QString(), std::nullopt, [onTab] { onTab(true); }, options.chartMode);
            auto *list = new TabButton(
                QString(), std::nullopt, [onTab] { onTab(false); }, !options.chartMode);
            _chart = chart;
            _list = list;
            row->addWidget(chart);
            row->addWidget(list);
        }
        row->addStretch();
        if (options.chartMode) {
            _picker = new ReservationDatepicker(options.shownDate, options.now, onDate);
            row->addWidget(_picker);
        }
    } else {
        row->setContentsMargins(20, 10, 20, 10);
        row->setSpacing(10);
        QList<QWidget *> centre;
        if (options.wide) {
            auto *chart = new SmallButton({.action = [onTab] { onTab(true); },
                .style = options.chartMode ? BtnStyle::main : BtnStyle::white,
                .fontSize = 16});
            auto *list = new SmallButton({.action = [onTab] { onTab(false); },
                .style = options.chartMode ? BtnStyle::white : BtnStyle::main,
                .fontSize = 16});
            _chart = chart;
            _list = list;
            centre << chart << list;
        }
        QList<QWidget *> right;
        if (options.chartMode) {
            // The day never goes back before today through these buttons.
            const bool later = options.shownDate.date().toString(u"yyyy.MM.dd"_s)
                != options.now.date().toString(u"yyyy.MM.dd"_s);
            // The steps are those Reservations::onDateChanged reads: -1 and 1 move by a day, 0
            // without a date returns to now. While today is shown, the first two buttons are
            // disabled.
            _previous = new SmallButton({.action = [onDate] { onDate(-1, std::nullopt); },
                .style = BtnStyle::green,
                .child = arrow(false),
                .disabled = !later});
            _today = new SmallButton({.action = [onDate] { onDate(0, std::nullopt); },
                .style = BtnStyle::green,
                .fontSize = 16,
                .disabled = !later});
            _next = new SmallButton({.action = [onDate] { onDate(1, std::nullopt); },
                .style = BtnStyle::green,
                .child = arrow(true)});
            right << _previous << _today << _next;
        }
        // Three equal thirds keep the middle buttons centred; a third with
        // nothing in it gives its room to the others, so that "New
        // reservation" is not cut beside empty space.
        row->addWidget(part(Qt::AlignLeft, {_add}), 1);
        row->addWidget(part(Qt::AlignCenter, centre), centre.isEmpty() ? 0 : 1);
        row->addWidget(part(Qt::AlignRight, right), right.isEmpty() ? 0 : 1);
    }
    followLanguage(this, [this] {
        _add->setText(u"+ "_s + Reservations::tr("New reservation"));
        // The staff bar's tabs draw a label of their own.
        const auto name = [](QAbstractButton *choice, const QString &text) {
            // In a narrow window there are no tabs: the cast of a null pointer gives null, and the
            // second test then skips it.
            if (auto *tab = qobject_cast<TabButton *>(choice))
                tab->setLabel(text);
            else if (choice)
                choice->setText(text);
        };
        name(_chart, Reservations::tr("Diagram"));
        name(_list, Reservations::tr("List"));
        if (_today)
            _today->setText(Reservations::tr("Today"));
    });
}

void ReservationsHeader::paintEvent(QPaintEvent *)
{
    if (!_staff)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::main);
}

// ---- Reservations

Reservations::Reservations(
    ProviderTree &providers, bool staff, FilterChanged onFilterChanged, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _staff(staff)
    , _onFilterChanged(std::move(onFilterChanged))
    , _wide(new WideWatcher(this))
    , _shownDate(localNow(providers))
    , _stack(new QStackedWidget)
    , _content(new QWidget)
{
    setObjectName(u"Reservations"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stack);
    auto *busy = new QWidget;
    auto *busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new Loader, 0, Qt::AlignCenter);
    _contentColumn = new QVBoxLayout(_content);
    _contentColumn->setContentsMargins(0, 0, 0, 0);
    _contentColumn->setSpacing(0);
    // The order fixes the page numbers that load and showContent switch to: 0 busy, 1 content, 2
    // failed.
    _stack->addWidget(busy);
    _stack->addWidget(_content);
    _stack->addWidget(new QWidget); // a failed load: nothing below the bar

    connect(&providers.restaurant(), &RestaurantProvider::reservationsUpdated, this, [this] { loadData(); });
    connect(&providers.sync(), &SyncProvider::reservationsUpdated, this, [this] { loadData(); });
    // Turning wide needs no new data, only a rebuild, and none while a load runs or after one
    // failed, because load has emptied the reservations by then. Turning narrow may change the
    // mode, which is checked from the event loop once the current event is done.
    connect(_wide, &WideWatcher::wideChanged, this, [this](bool wide) {
        if (!wide)
            QTimer::singleShot(0, this, &Reservations::checkNarrow);
        else if (!_busy && !_error)
            showContent();
    });
    loadData();
}

// checkNarrow does nothing while the book is hidden, so a window that turned narrow in the
// meantime is caught here.
void Reservations::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &Reservations::checkNarrow);
}

void Reservations::checkNarrow()
{
    // A narrow window has no chart: the book ends in list mode there.
    if (isVisible() && !_wide->wide() && _chartMode)
        onTabChanged(false);
}

void Reservations::loadData()
{
    fireAndForget(load(++_ticket), u"Reservations _loadData"_s);
}

// Each load carries the ticket it was started with. If load 4 is still waiting when load 5 starts,
// `_ticket` is 5 and the result of 4 is dropped whenever it comes, leaving the busy page to load
// 5. In chart mode the request is for the shown day; in list mode no day is passed.
QCoro::Task<> Reservations::load(int ticket)
{
    QPointer<Reservations> self(this);
    _busy = true;
    _error.reset();
    _reservations.clear();
    _stack->setCurrentIndex(0);
    std::optional<QDate> day;
    if (_chartMode)
        day = _shownDate.date();
    QList<PosReservation> found;
    QString failure;
    try {
        auto reading = _providers.restaurant().reservations().getReservations(day);
        found = co_await std::move(reading);
    } catch (const std::exception &e) {
        // Only noted here: the widget may have gone during the wait, so `self` has to be tested
        // before any member is touched, and a failure of an outdated load must not be shown.
        failure = ReservationTexts::failure(e, u"Reservations _loadData"_s);
    }
    // Only the last load started shows its result.
    if (!self || ticket != _ticket)
        co_return;
    _busy = false;
    if (!failure.isEmpty()) {
        // This path ends before `_onFilterChanged`, so the screen's title stays at the mode and
        // day of the last load that succeeded.
        _error = failure;
        _stack->setCurrentIndex(2);
        SnackBar::open(this, failure);
        co_return;
    }
    _reservations = found;
    _dayLabels.clear();
    if (_chartMode) {
        _dayLabels.append(ReservationTexts::date(_shownDate, u"d MMMM"_s));
    } else {
        // Each label is taken once, at its first appearance, so the groups follow the order of the
        // loaded reservations.
        for (const PosReservation &r : std::as_const(_reservations)) {
            if (!_dayLabels.contains(r.dayLabel))
                _dayLabels.append(r.dayLabel);
        }
    }
    showContent();
    if (_onFilterChanged)
        _onFilterChanged(_chartMode, _shownDate);
}

// Builds header and body from the state already held, without loading. The header gets its values
// once, so a change of mode, day or width reaches it only through a new one; its idea of today is
// likewise the moment of this call.
void Reservations::showContent()
{
    delete _header;
    delete _list;
    delete _wrapper;
    QPointer<Reservations> self(this);
    const bool wide = _wide->wide();
    _header = new ReservationsHeader({.staff = _staff,
        .chartMode = _chartMode,
        .wide = wide,
        .shownDate = _shownDate,
        .now = localNow(_providers),
        .onAdd =
            [self] {
                if (self)
                    self->reservationAdd();
            },
        .onTabChanged =
            [self](bool chart) {
                if (self)
                    self->onTabChanged(chart);
            },
        .onDateChanged =
            [self](int step, std::optional<QDateTime> date) {
                if (self)
                    self->onDateChanged(step, date);
            }});
    _contentColumn->addWidget(_header);
    _stack->setCurrentIndex(1);
    if (wide && _chartMode) {
        // The book itself is the body the wrapper measures for the chart's width.
        _wrapper = new ReservationsWrapper(_providers, this, _shownDate, _reservations);
        _contentColumn->addWidget(_wrapper, 1);
    } else {
        // Also reached in chart mode when the window is narrow, until checkNarrow switches the
        // book to list mode.
        _list = new ReservationsList(_providers, _reservations, _dayLabels);
        _contentColumn->addWidget(_list, 1);
    }
}

void Reservations::onTabChanged(bool chartMode)
{
    // The two modes ask for different reservations, so a switch has to load again. The shown day
    // is kept, and a return to the chart opens on it.
    _chartMode = chartMode;
    loadData();
}

void Reservations::onDateChanged(int step, std::optional<QDateTime> date)
{
    // A given date wins over the step: the picker sends 0 with a date, the today button 0 without
    // one.
    if (date)
        _shownDate = *date;
    else if (step == -1)
        _shownDate = _shownDate.addSecs(-86400);
    else if (step == 1)
        _shownDate = _shownDate.addSecs(86400);
    else
        _shownDate = localNow(_providers);
    loadData();
}

void Reservations::reservationAdd()
{
    ReservationOpen::add(this, _providers, QString());
}

// ---- ReservationsScreen

ReservationsScreen::ReservationsScreen(AppContext &context, ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _date(localNow(providers))
{
    setObjectName(u"reservationsScreen"_s);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(u"#reservationsScreen { background: white; }"_s);
    // The reservation role gets the main bar and `_bar` stays unset, which title() and
    // refreshTitle() test for; other roles get a bar that leads back.
    const bool staff = FunctionsList::actingRole() == Role::reservation;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (staff) {
        column->addWidget(new MainBar(context, providers, u"reservations"_s));
    } else {
        QPointer<ReservationsScreen> self(this);
        _bar = new BackBar(QString(), QString(), [self] {
            if (!self)
                return;
            if (Navigator *navigator = Navigator::of(self))
                navigator->pop();
        });
        column->addWidget(_bar);
    }
    // Made after the bar, because the book starts loading in its constructor and its report ends
    // in refreshTitle, which uses `_bar`.
    _body = new Reservations(providers, staff,
        [this](bool chartMode, const QDateTime &date) { onFilterChanged(chartMode, date); });
    column->addWidget(_body, 1);
    followLanguage(this, [this] { refreshTitle(); });
}

QString ReservationsScreen::title() const
{
    if (!_bar)
        return QString();
    QString text = Reservations::tr("Reservation");
    // The day is named only when the chart shows another day than today, as in "Reservation 5
    // Jun"; the list spans several days and today needs no mention.
    if (_chartMode && !_today)
        text += u' ' + ReservationTexts::date(_date, u"d MMM"_s);
    return text;
}

void ReservationsScreen::onFilterChanged(bool chartMode, const QDateTime &date)
{
    _chartMode = chartMode;
    _date = date;
    // Worked out only when the book reports a load, so the title does not change by itself at
    // midnight.
    _today = date.date() == localNow(_providers).date();
    refreshTitle();
}

void ReservationsScreen::refreshTitle()
{
    if (_bar)
        _bar->titleLabel()->setText(title());
}

} // namespace quelby
