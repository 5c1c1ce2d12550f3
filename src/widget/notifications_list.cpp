/*
 * Fills a fixed-width dark panel with the notifications, marks them read as they come into view
 * and opens what a tapped one points to. The constructor puts up a header and a loader and starts
 * load(), which ends in showEmpty() or showList(); either one replaces the loader as the body.
 * Each row carries its id and read state as properties, and checkVisibility() uses them to decide
 * what to report through markRead(). A tap on a row runs open(), which closes the enclosing
 * overlay before it navigates.
 */
#include "notifications_list.h"

#include "assets.h"
#include "dialogs.h"
#include "follow_language.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "loader.h"
#include "navigator.h"
#include "navigator_helper.h"
#include "no_data.h"
#include "order_screen_arg.h"
#include "overlay_route.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "reservation_screen_args.h"
#include "route_names.h"
#include "sync/sync_provider.h"
#include "table_label.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// The bar over the list: the title with the unread count raised beside it,
// and a close button at the right, over a faint white line.
class NotificationListHeader : public QWidget
{
public:
    NotificationListHeader(ProviderTree *providers, QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(56);
        auto *row = new QHBoxLayout(this);
        // The left margin of 48 offsets the 48 px close button at the right, so the title sits
        // close to the middle of the bar.
        row->setContentsMargins(48, 0, 4, 0);
        row->setSpacing(0);
        row->addStretch(1);
        auto *title = Theme::label(QString(), 16, Qt::white);
        title->setObjectName(u"notificationsTitle"_s);
        followLanguage(title, [title] { title->setText(NotificationsList::tr("Notifications")); });
        row->addWidget(title);
        auto *count = Theme::label(QString(), 12, Qt::white);
        count->setObjectName(u"notificationsCount"_s);
        // The 8 px bottom margin together with the top alignment lifts the number above the
        // title's line.
        count->setContentsMargins(4, 0, 0, 8);
        row->addWidget(count, 0, Qt::AlignTop | Qt::AlignLeft);
        row->addStretch(1);
        const auto recount = [count, providers] {
            const int n = providers ? providers->sync().notificationsCount() : 0;
            count->setText(n > 0 ? QString::number(n) : QString());
            count->setVisible(n > 0);
        };
        recount();
        // The label is the connection's context object, so the callback, which writes to that
        // label, is dropped along with it.
        if (providers)
            connect(&providers->sync(), &SyncProvider::changed, count, recount);
        auto *close = new QToolButton;
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIcon(Assets::icon(u"close"_s, QSize(24, 24), Qt::white));
        close->setIconSize(QSize(24, 24));
        close->setFixedSize(48, 48);
        connect(close, &QToolButton::clicked, this, [this] {
            // Outside an overlay route there is nothing to close, and the click does nothing.
            if (auto *route = OverlayRoute::enclosing(this))
                route->finish();
        });
        row->addWidget(close);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 179));
    }
};

// One notification: icon, title, subtitle lines and the time; unread rows in
// white, read ones at half opacity.
class NotificationListItem : public QWidget
{
public:
    // The first entry of texts becomes the title and each later non-empty one a line of its own
    // below it. An empty onTap makes the row ignore taps; tappable itself only sets the cursor, so
    // the caller has to keep the two in agreement.
    NotificationListItem(const PosNotification &n, const QStringList &texts, bool tappable,
        std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , _onTap(std::move(onTap))
    {
        setObjectName(u"notificationRow_%1"_s.arg(n.id));
        setMinimumHeight(64);
        if (tappable)
            setCursor(Qt::PointingHandCursor);
        const QColor colour = n.read ? Theme::withOpacity(Qt::white, 0.5) : QColor(Qt::white);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        QString icon;
        QColor iconColour;
        switch (n.type) {
        case NotificationType::userShiftStart:
        case NotificationType::userShiftEnd:
            icon = u"tick"_s;
            iconColour = Theme::lightGreen;
            break;
        case NotificationType::onlineReservation:
            icon = u"calendar"_s;
            iconColour = Theme::red;
            break;
        case NotificationType::kitchenReady:
            icon = u"bell"_s;
            iconColour = Theme::red;
            break;
        case NotificationType::none:
            break;
        }
        auto *picture = Theme::plainLabel();
        // The 28 px slot is kept even when the type has no icon, so that the texts of all rows
        // start at the same x.
        picture->setFixedSize(28, 28);
        if (!icon.isEmpty()) {
            picture->setPixmap(Assets::pixmap(icon, QSize(28, 28), devicePixelRatioF(),
                n.read ? Theme::withOpacity(iconColour, 0.5) : iconColour));
        }
        row->addWidget(picture, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        auto *title = Theme::label(QString(), 14, colour, n.read ? QFont::Normal : QFont::Medium);
        title->setObjectName(u"notificationTitle"_s);
        const QString titleText = texts.value(0);
        // Cut to 200 px by the label's own font, which differs between read and unread rows; the
        // tooltip keeps the whole title.
        title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideRight, 200));
        Theme::setPlainToolTip(title, titleText);
        column->addWidget(title);
        for (qsizetype i = 1; i < texts.size(); ++i) {
            // Names that were not found arrive as empty strings and must not leave a blank line.
            if (texts.at(i).isEmpty())
                continue;
            auto *line = Theme::label(texts.at(i), 14, colour, QFont::Light);
            line->setWordWrap(true);
            column->addWidget(line);
        }
        row->addLayout(column, 1);
        const QDateTime event = QDateTime::fromString(n.eventDate, u"yyyy-MM-dd HH:mm:ss"_s);
        // A date that cannot be parsed falls back to the present time, so the column is filled
        // either way.
        const QString time = (event.isValid() ? event : QDateTime::currentDateTime()).toString(u"HH:mm"_s);
        row->addWidget(Theme::label(time, 14, colour, QFont::Light), 0, Qt::AlignTop);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the row does not count, so a press can be called off by dragging away.
        if (_onTap && rect().contains(event->position().toPoint()))
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

const QString kDateFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// One opener shared by all lists. As a local static it exists from its first use, whichever
// function asks first, and it is null until setReservationOpener() stores one.
NotificationsList::ReservationOpener &reservationOpener()
{
    static NotificationsList::ReservationOpener opener = nullptr;
    return opener;
}

} // namespace

void NotificationsList::setReservationOpener(ReservationOpener opener)
{
    reservationOpener() = opener;
}

NotificationsList::NotificationsList(ProviderTree *providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _column(new QVBoxLayout(this))
{
    setFixedWidth(kWidth);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(new NotificationListHeader(providers, this));
    // Without providers there is nothing to load, so the empty state is put up at once. The code
    // that follows, including load(), relies on _providers being set.
    if (!providers) {
        showEmpty();
        return;
    }
    _body = new Loader(this);
    _column->addWidget(_body, 1);
    fireAndForget(load(), u"NotificationsList load"_s);
}

QList<QWidget *> NotificationsList::rows() const
{
    return _rows;
}

// A failed request is logged and leaves the list empty, so the user sees the same empty state as
// with no notifications. The wait may outlast the widget, hence the check of self before any
// member is used.
QCoro::Task<> NotificationsList::load()
{
    QPointer<NotificationsList> self(this);
    QList<PosNotification> list;
    try {
        QCoro::Task<QList<PosNotification>> loading = _providers->sync().notifications()->getNotifications();
        list = co_await loading;
    } catch (const std::exception &e) {
        loge(u"NotificationsList getNotifications error"_s, e);
    }
    if (!self)
        co_return;
    if (list.isEmpty())
        showEmpty();
    else
        showList(list);
}

void NotificationsList::showEmpty()
{
    // The old body has to go before the new one is added; otherwise both would share the column
    // under the header.
    delete _body;
    auto *empty = new NoData(
        {.icon = u"tick"_s, .iconSize = 30, .iconColor = Qt::white, .textColor = Qt::white});
    followLanguage(empty, [empty] { empty->setTitle(tr("The list is empty")); });
    auto *holder = new QWidget(this);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(empty);
    // The stretch takes the spare height, which keeps the message at the top of the panel.
    column->addStretch();
    _body = holder;
    _column->addWidget(_body, 1);
}

// Builds one row per notification, in the order received. load() calls it at most once, so _rows
// is filled from empty and matches the rows on screen.
void NotificationsList::showList(const QList<PosNotification> &list)
{
    delete _body;
    _items = list;
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area and its contents must not paint a background, or they would hide the dark
    // one drawn by paintEvent().
    _scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const RestaurantProvider &restaurant = _providers->restaurant();
    for (const PosNotification &n : list) {
        QStringList texts;
        bool tappable = false;
        switch (n.type) {
        case NotificationType::userShiftStart:
        case NotificationType::userShiftEnd: {
            texts << (n.type == NotificationType::userShiftStart ? tr("Start of user shift")
                                                                 : tr("End of user shift"));
            QString name;
            // The name is found by matching the details' user id against the restaurant's waiters.
            // With no details or no match it stays empty, and the row then shows just its title.
            if (n.info) {
                for (const PosUser &u : _providers->restaurant().waiters()) {
                    if (u.id == n.info->userId)
                        name = u.name;
                }
            }
            texts << name;
            break;
        }
        case NotificationType::onlineReservation:
            texts << tr("Reservation") << tr("New online reservation");
            tappable = true;
            break;
        case NotificationType::kitchenReady: {
            texts << tr("The dish is ready") << (n.info ? n.info->orderItemName : QString());
            // The table line is added only if the details name a table and a label is found for
            // it, so a ready dish takes up to three lines: title, dish and table.
            if (n.info && !n.info->tableId.isEmpty()) {
                const QString table = tableLabel(restaurant, n.info->tableId);
                if (!table.isEmpty())
                    texts << table;
            }
            // open() needs the order and table ids from the details, so a row without them gets no
            // tap handler.
            tappable = n.info.has_value();
            break;
        }
        case NotificationType::none:
            texts << QString();
            break;
        }
        // The handler keeps its own copy of the notification, because the list passed in need not
        // live as long as the row.
        auto *row = new NotificationListItem(n, texts, tappable,
            tappable ? std::function<void()>([this, n] { open(n); }) : std::function<void()>(), inner);
        row->setProperty("notificationId", n.id);
        row->setProperty("read", n.read);
        column->addWidget(row);
        _rows.append(row);
    }
    column->addStretch();
    _scroll->setWidget(inner);
    _body = _scroll;
    _column->addWidget(_body, 1);
    _scroll->viewport()->installEventFilter(this);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationsList::checkVisibility);
    // Queued, so that the check runs after the current call returns and the new rows can be laid
    // out first; before that their positions mean nothing.
    QMetaObject::invokeMethod(this, &NotificationsList::checkVisibility, Qt::QueuedConnection);
}

bool NotificationsList::eventFilter(QObject *watched, QEvent *event)
{
    // A resize or a first show can bring rows into view without any scrolling, so the scroll bar's
    // signal alone would miss them.
    if (_scroll && watched == _scroll->viewport()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QMetaObject::invokeMethod(this, &NotificationsList::checkVisibility, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void NotificationsList::checkVisibility()
{
    // While the list is hidden nobody has seen the rows, so none may be marked.
    if (!_scroll || !isVisible())
        return;
    const QRect viewport = _scroll->viewport()->rect();
    for (QWidget *row : std::as_const(_rows)) {
        if (row->property("read").toBool())
            continue;
        // Only a row wholly inside the viewport counts as seen. In a viewport 300 px high, a 64 px
        // row at y = 236 just fits, while one at y = 250 would end at 314 and has to wait for more
        // scrolling.
        const QRect inViewport(row->mapTo(_scroll->viewport(), QPoint(0, 0)), row->size());
        if (!viewport.contains(inViewport))
            continue;
        // Set before the request starts, because scrolling calls this function again and again and
        // each row should be reported once. The row's colours stay as they were built.
        row->setProperty("read", true);
        fireAndForget(markRead(row->property("notificationId").toLongLong()), u"NotificationsList"_s);
    }
}

// Nobody waits for the result, so an exception is logged here and the returned flag is not used.
QCoro::Task<> NotificationsList::markRead(qint64 id)
{
    try {
        QCoro::Task<bool> marking = _providers->sync().notifications()->readNotification(id);
        co_await marking;
    } catch (const std::exception &e) {
        loge(u"NotificationsList _onVisibilityChanged error"_s, e);
    }
}

void NotificationsList::open(const PosNotification &n)
{
    QWidget *context = parentWidget();
    if (auto *route = OverlayRoute::enclosing(this)) {
        // Navigation needs a widget that remains after the overlay closes, so the route's parent
        // is taken before finish(). Outside an overlay the list's own parent serves.
        context = route->parentWidget();
        route->finish();
    }
    if (!context)
        return;
    if (n.type == NotificationType::onlineReservation) {
        // The link is the reservation's server id; a text that is no number
        // points to nothing (0), which the details answer with "No data found".
        const qint64 id = n.linkNumber();
        // A registered opener takes precedence. Without one the details page is pushed, which
        // works only if the context is itself a Navigator; with any other widget nothing opens.
        if (reservationOpener())
            reservationOpener()(context, *_providers, id);
        else if (auto *navigator = qobject_cast<Navigator *>(context))
            navigator->push(routes::reservationDetails, ReservationDetailsScreenArg {id, QString()});
        return;
    }
    // Shift notifications match neither case, so they would only close the overlay; showList()
    // gives their rows no tap handler.
    if (n.type == NotificationType::kitchenReady && n.info) {
        fireAndForget(NavigatorHelper::clearStackAndGo(
                          context, routes::order, OrderScreenArg {n.info->orderId, n.info->tableId, std::nullopt}),
            u"NotificationsList open order"_s);
    }
}

void NotificationsList::paintEvent(QPaintEvent *)
{
    // Painted before the children, so the header and rows lie on top of it.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 204)); // black at 80 %
}

} // namespace quelby
