/*
 * Shows one entry of the wait list as a row and carries out the cancel, invite and seat actions
 * that its status offers. New entry data comes in through setEntry() and is spread over the
 * labels, the status box and the waiting counter by redraw(), which also decides which buttons are
 * shown. The three actions all go through run(), a coroutine that keeps the row busy, sends one
 * request and then either polls the lists, offers a retry or waits for a fresh read. The row may
 * be destroyed during such a wait, so code that resumes afterwards checks a QPointer before
 * touching a member.
 */
#include "screens/queue/queue_list_item.h"

#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/log_helper.h"
#include "network/queue_api.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/network_failure.h"
#include "screens/queue/queue_dialogs.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/assets.h"
#include "widget/dialogs.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/small_button.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// A date, optionally followed by a blank or "T" and a time of day; local
// time without a zone.
QDateTime readDateTime(const QString &text)
{
    // Index 10 is the first character after a ten-character date, so "yyyy-MM-dd HH:mm" becomes
    // "yyyy-MM-ddTHH:mm" before it is parsed.
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // A bare date counts from the first moment of that day. When this fails too, the invalid value
    // is returned, and both callers test isValid().
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (day.isValid())
            parsed = day.startOfDay();
    }
    return parsed;
}

QLabel *cellLabel(int pixelSize = 16, const QColor &color = Theme::text)
{
    // The Ignored width policy keeps a long text from widening its cell: the stretch factors of
    // the row set the width, and the text wraps inside it.
    QLabel *label = Theme::label(QString(), pixelSize, color);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

SmallButton *iconButton(BtnStyle style, const QString &icon, const QColor &tint, std::function<void()> action)
{
    // The picture lies on top of the button as its child, so it must let mouse events through or
    // it would take the clicks meant for the button.
    auto *picture = Theme::plainLabel();
    picture->setPixmap(Assets::pixmap(icon, QSize(24, 24), 2.0, tint));
    picture->setAlignment(Qt::AlignCenter);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    return new SmallButton({.action = std::move(action),
        .style = style,
        .child = picture,
        .height = 48,
        .radius = 10,
        .noSideSpace = true,
        .noShadow = true});
}

} // namespace

// ---- WaitingTime

WaitingTime::WaitingTime(const QString &date, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _clock(clock)
    , _label(Theme::label(QString(), 16, Theme::text))
{
    const QDateTime read = readDateTime(date);
    _start = read.isValid() ? read : clock.now();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
    // Set before calcOrderTime() below, which starts the timer without an argument and so relies
    // on this interval.
    _timer.setInterval(kTickMs);
    connect(&_timer, &QTimer::timeout, this, &WaitingTime::calcOrderTime);
    followLanguage(this, [this] { redraw(); });
    calcOrderTime();
}

QString WaitingTime::text() const
{
    return _label->text();
}

void WaitingTime::calcOrderTime()
{
    // The timer is stopped first and restarted only while the start lies less than 86,400 seconds
    // away, in the past or in the future. At 86,399 seconds it still starts; the next tick, about
    // a minute later, finds the limit passed, shows 1440 minutes and leaves the timer stopped.
    _elapsedSecs = _start.secsTo(_clock.now());
    constexpr qint64 kDaySecs = 86400;
    _timer.stop();
    if (std::abs(_elapsedSecs) < kDaySecs)
        _timer.start();
    redraw();
}

void WaitingTime::redraw()
{
    // Whole minutes only: 125 seconds show 2, while 59 seconds or a start in the future leave the
    // label empty. The stored seconds are used, so a change of language alone does not move the
    // count.
    const qint64 minutes = _elapsedSecs / 60;
    _label->setText(minutes > 0 ? QString::number(minutes) + u' ' + tr("min(s)") : QString());
}

// ---- QueueStatusBox

QueueStatusBox::QueueStatusBox(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _label(Theme::label(QString(), 12, Theme::text))
    , _table(cellLabel(14))
{
    _label->setFont(Theme::font(12, QFont::Bold));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(_label);
    layout->addWidget(_table);
    // The status text is translated at the moment it is drawn, so a new language needs a redraw.
    followLanguage(this, [this] { redraw(); });
    // The table's and its area's names as the restaurant's data holds them now.
    connect(&providers.restaurant(), &RestaurantProvider::changed, this, &QueueStatusBox::redraw);
}

void QueueStatusBox::setEntry(UsersQueueStatus status, const QString &tableId)
{
    _status = status;
    _tableId = tableId;
    redraw();
}

QString QueueStatusBox::statusText(UsersQueueStatus status)
{
    switch (status) {
    case UsersQueueStatus::none:
        return {};
    case UsersQueueStatus::isNew:
        return tr("New");
    case UsersQueueStatus::notification:
        return tr("Notified");
    case UsersQueueStatus::cancelClient:
    case UsersQueueStatus::cancelWaiter:
        return tr("Canceled");
    case UsersQueueStatus::invitation:
        return tr("Invited");
    case UsersQueueStatus::seated:
        return tr("Seated");
    case UsersQueueStatus::close:
        return tr("Closed");
    }
    // Reached for a value that matches none of the cases, which then shows no text, as none does.
    return {};
}

QColor QueueStatusBox::statusColor(UsersQueueStatus status)
{
    switch (status) {
    case UsersQueueStatus::isNew:
    case UsersQueueStatus::close:
        return QColor(0xED, 0x43, 0x21);
    case UsersQueueStatus::notification:
    case UsersQueueStatus::invitation:
    case UsersQueueStatus::seated:
        return QColor(0x2C, 0x5C, 0x5D);
    case UsersQueueStatus::cancelClient:
    case UsersQueueStatus::cancelWaiter:
        return QColor(0xB9, 0xBE, 0xBD);
    case UsersQueueStatus::none:
        break;
    }
    // An invalid colour, for none and for unmatched values. redraw() does not put the colour of
    // none into a style sheet.
    return {};
}

QString QueueStatusBox::labelText() const
{
    return _label->text();
}

QColor QueueStatusBox::labelColor() const
{
    // Derived from the status and not read back from the label, whose style sheet keeps the
    // previous colour while the status is none.
    return statusColor(_status);
}

int QueueStatusBox::labelPixelSize() const
{
    return _label->font().pixelSize();
}

QString QueueStatusBox::tableText() const
{
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also be
    // false while a parent is not shown yet.
    return _table->isHidden() ? QString() : _table->text();
}

void QueueStatusBox::redraw()
{
    _label->setText(statusText(_status).toUpper());
    _label->setVisible(_status != UsersQueueStatus::none);
    // A style sheet of its own, so the row's style sheet cannot drop it.
    if (_status != UsersQueueStatus::none)
        _label->setStyleSheet(u"color: %1;"_s.arg(statusColor(_status).name()));
    QString table;
    RestaurantProvider &restaurant = _providers.restaurant();
    // An empty id, or one the restaurant's data does not hold, leaves the text empty and hides the
    // line. A known table whose area is missing shows its name alone; otherwise the text reads
    // like "Terrace - 5".
    if (!_tableId.isEmpty() && restaurant.tableMap().contains(_tableId)) {
        const PosTable &t = restaurant.tableMap().value(_tableId);
        const auto area = restaurant.areaMap().constFind(t.areaId);
        table = area == restaurant.areaMap().constEnd() ? t.name : area->name + u" - "_s + t.name;
    }
    _table->setText(table);
    _table->setVisible(!table.isEmpty());
}

// ---- QueueListItem

const QList<int> &QueueListItem::columnWidths()
{
    // Time, Customer, Guests, Waiting, Status, Comment, two action cells.
    static const QList<int> widths {1, 2, 1, 2, 2, 2, 1, 1};
    // These are stretch factors with a sum of 12, so a factor of 2 takes about a sixth of a wide
    // row. Hidden cells drop out of the layout, and in a narrow row the remaining factors add up
    // to 8.
    return widths;
}

QueueListItem::QueueListItem(
    const UsersQueue &entry, ProviderTree &providers, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _entry(entry)
    , _providers(providers)
    , _clock(clock)
    , _wide(new WideWatcher(this))
    , _time(cellLabel())
    , _name(cellLabel())
    , _people(cellLabel(13, Theme::darkGrey))
    , _narrowComment(cellLabel(13, Theme::darkGrey))
    , _guests(cellLabel())
    , _waitingCell(new QWidget)
    , _status(new QueueStatusBox(providers))
    , _comment(cellLabel())
{
    // A subclass of QWidget paints a style sheet background only with this attribute. The selector
    // by object name keeps the border and background off the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(u"queueRow"_s);
    setStyleSheet(u"#queueRow { background: white; border-bottom: 1px solid #E4E4E4; }"_s);
    QPointer<QueueListItem> self(this);
    _cancel = iconButton(BtnStyle::white, u"delete"_s, Theme::red, [self] {
        if (self)
            self->openCancel();
    });
    _invite = iconButton(BtnStyle::red, u"phone_callback"_s, Qt::white, [self] {
        if (self)
            self->openInvitation();
    });
    _seat = iconButton(BtnStyle::red, u"tick"_s, Qt::white, [self] {
        if (self)
            self->seated();
    });

    auto *customer = new QWidget;
    auto *customerColumn = new QVBoxLayout(customer);
    customerColumn->setContentsMargins(0, 0, 0, 0);
    customerColumn->setSpacing(2);
    customerColumn->addWidget(_name);
    customerColumn->addWidget(_people);
    customerColumn->addWidget(_narrowComment);
    // The cell stays empty here. rebuildCounter() adds the counter to this layout, so the layout
    // has to exist before the call at the end of the constructor.
    auto *waitingLayout = new QHBoxLayout(_waitingCell);
    waitingLayout->setContentsMargins(0, 0, 0, 0);

    auto *firstAction = new QWidget;
    auto *firstLayout = new QHBoxLayout(firstAction);
    firstLayout->setContentsMargins(4, 0, 4, 0);
    firstLayout->addWidget(_cancel);
    auto *secondAction = new QWidget;
    auto *secondLayout = new QHBoxLayout(secondAction);
    secondLayout->setContentsMargins(4, 0, 4, 0);
    // Invite and seat share one cell: redraw() shows the first for isNew and the second for
    // invitation, so the two are not shown together.
    secondLayout->addWidget(_invite);
    secondLayout->addWidget(_seat);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    const QList<QWidget *> cells {
        _time, customer, _guests, _waitingCell, _status, _comment, firstAction, secondAction};
    // The position in this list is also the index into columnWidths(), so a cell added or moved
    // here needs the same change there.
    for (int i = 0; i < cells.size(); ++i) {
        cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(cells[i], columnWidths().at(i), Qt::AlignVCenter);
    }
    // Must be filled before arrange() runs below. In a narrow row the guest count and the comment
    // appear under the customer's name instead.
    _wideOnly = {_time, _guests, _comment};
    connect(_wide, &WideWatcher::wideChanged, this, &QueueListItem::arrange);
    followLanguage(this, [this] { redraw(); });
    // A row waiting to learn what its lost post did gives its buttons back
    // with the first poll sent after it that answers.
    connect(providers.sync().polling(), &OrderPolling::changed, this, &QueueListItem::settleIfRead);
    rebuildCounter();
    arrange(_wide->wide());
}

bool QueueListItem::isWide() const
{
    return _wide->wide();
}

QString QueueListItem::waitingKey() const
{
    return QString::number(_entry.id) + u'-' + QString::number(static_cast<int>(_entry.status));
}

void QueueListItem::setEntry(const UsersQueue &entry)
{
    _entry = entry;
    // With the same id and status the existing counter stays, and with it the start moment it read
    // when it was built.
    if (waitingKey() != _key)
        rebuildCounter();
    redraw();
}

void QueueListItem::rebuildCounter()
{
    _key = waitingKey();
    // Null on the first call, where delete does nothing. Later the deleted widget leaves the
    // layout by itself, so the cell holds one counter at a time.
    delete _waiting;
    // An invited guest's wait is counted from the invitation, in any other status from the entry's
    // start date.
    const QString start
        = _entry.status == UsersQueueStatus::invitation ? _entry.invitationDate : _entry.startDate;
    _waiting = new WaitingTime(start, _clock, _waitingCell);
    _waitingCell->layout()->addWidget(_waiting);
}

QString QueueListItem::timeText() const
{
    return _time->text();
}

QString QueueListItem::customerText() const
{
    return _name->text();
}

QString QueueListItem::guestsText() const
{
    // Returns the text of the label in use: "4" in a wide row, "4 people" in a narrow one.
    return isWide() ? _guests->text() : _people->text();
}

void QueueListItem::arrange(bool wide)
{
    for (QWidget *cell : std::as_const(_wideOnly))
        cell->setVisible(wide);
    redraw();
}

void QueueListItem::redraw()
{
    const bool wide = _wide->wide();
    // An unreadable start date leaves the time blank, although the counter falls back to the
    // present moment.
    const QDateTime start = readDateTime(_entry.startDate);
    _time->setText(start.isValid() ? start.toString(u"HH:mm"_s) : QString());
    _name->setText(_entry.name);
    _guests->setText(QString::number(_entry.guestCount));
    _comment->setText(_entry.comment);
    _people->setText(QString::number(_entry.guestCount) + u' ' + tr("people"));
    _people->setVisible(!wide);
    _narrowComment->setText(_entry.comment);
    _narrowComment->setVisible(!wide && !_entry.comment.isEmpty());
    _status->setEntry(_entry.status, _entry.tableId);
    // A new entry can be cancelled or invited and an invited one seated; the other statuses offer
    // no button.
    _cancel->setVisible(_entry.status == UsersQueueStatus::isNew);
    _invite->setVisible(_entry.status == UsersQueueStatus::isNew);
    _seat->setVisible(_entry.status == UsersQueueStatus::invitation);
    // Applied on each redraw, so entry data that arrives during a request does not enable the
    // buttons again.
    for (SmallButton *button : {_cancel, _invite, _seat})
        button->setDisabledFlag(_busy);
}

void QueueListItem::settleIfRead()
{
    const OrderPolling *polling = _providers.sync().polling();
    if (!_unsureSince || !polling || !polling->ordersAnsweredAfter(*_unsureSince))
        return;
    // Cleared before the staff are told, so that a further call, from the changed signal or from
    // run(), returns at the test above and the message appears once.
    _unsureSince.reset();
    setBusy(false);
    NetworkFailure::tellMayHaveHappened(this, &NetworkFailure::listReadAgainText);
}

void QueueListItem::setBusy(bool busy)
{
    _busy = busy;
    redraw();
}

void QueueListItem::openCancel()
{
    // The dialog can still be open when a poll removes the row; its confirmation then does
    // nothing.
    QPointer<QueueListItem> self(this);
    auto *form = new QueueCancel([self](const QString &message) {
        if (self)
            self->cancel(message);
    });
    FormDialogOptions options;
    options.height = 400;
    options.titleText = [] { return QueueCancel::tr("Cancel"); };
    fireAndForget(showFormDialog(this, QueueCancel::tr("Cancel"), form, options), u"QueueListItem cancel"_s);
}

void QueueListItem::openInvitation()
{
    QPointer<QueueListItem> self(this);
    auto *form = new QueueInvitation(_providers.restaurant(), [self](const QString &tableId) {
        if (self)
            self->invite(tableId);
    });
    FormDialogOptions options;
    options.height = 300;
    options.titleText = [] { return QueueInvitation::tr("Invitation"); };
    fireAndForget(
        showFormDialog(this, QueueInvitation::tr("Invitation"), form, options), u"QueueListItem invite"_s);
}

void QueueListItem::invite(const QString &tableId)
{
    fireAndForget(run(Action::invite, tableId), u"QueueListItem invite"_s);
}

void QueueListItem::seated()
{
    // The seat request in run() does not use the value, so it is passed empty.
    fireAndForget(run(Action::seat, {}), u"QueueListItem seated"_s);
}

void QueueListItem::cancel(const QString &message)
{
    fireAndForget(run(Action::cancel, message), u"QueueListItem cancel"_s);
}

// The value is taken by copy because the coroutine outlives the call that started it; a reference
// could dangle after the first suspension.
QCoro::Task<> QueueListItem::run(Action action, QString value)
{
    // A second trigger during a request, or while a lost one is unsettled, sends nothing.
    if (_busy)
        co_return;
    QPointer<QueueListItem> self(this);
    setBusy(true);
    const auto &restaurant = _providers.restaurant().restaurant();
    const QString restaurantId = restaurant ? restaurant->id : QString();
    const qint64 entryId = _entry.id;
    std::optional<NetworkException> failure;
    // The catch block only records the outcome, since co_await is not allowed inside a handler;
    // the waiting and the dialogs follow after the try.
    bool lost = false;
    try {
        QCoro::Task<QString> sending = action == Action::invite
            ? QueueApi::invite(restaurantId, entryId, value)
            : action == Action::seat ? QueueApi::seated(restaurantId, entryId)
                                     : QueueApi::cancel(restaurantId, entryId, value);
        const QString status = co_await std::move(sending);
        // The row may have been destroyed during the wait, so no member is touched before this
        // test. The handler below repeats it for the path that throws.
        if (!self)
            co_return;
        if (status != u"ok")
            failure = NetworkFailure::unexpected();
    } catch (const std::exception &e) {
        // An answer without a readable status is a failure too: the row
        // leaves its busy state and says so.
        loge(u"QueueListItem action failed"_s);
        if (!self)
            co_return;
        // Only a request that cannot have arrived gets the retry dialog. Repeating one that may
        // have been carried out could do it twice.
        if (NetworkFailure::mayHaveArrived(e))
            lost = true;
        else
            failure = NetworkFailure::of(e);
    }
    if (lost) {
        // The server may have carried it out: the buttons stay disabled
        // until the list is read again, and then follow the entry's status
        // there, so that only what did not happen is offered again.
        const QPointer<OrderPolling> polling = _providers.sync().polling();
        // The mark is taken before the new read starts, so that only an answer to a poll sent
        // after this point counts. It is stored before the wait, which lets the changed signal
        // settle the row while this coroutine is still suspended.
        const quint64 mark = polling->ordersPollMark();
        _unsureSince = mark;
        // Looked up now, because the row can no longer be used to find it once the read has
        // removed it.
        const QPointer<QWidget> host = Navigator::of(this);
        auto reading = polling->loadOrdersApi(true);
        co_await std::move(reading);
        // Does nothing if the signal has already settled the row. If this read got no answer,
        // _unsureSince stays set and a later poll settles it.
        if (self) {
            settleIfRead();
        } else if (host && polling && polling->ordersAnsweredAfter(mark)) {
            // The read took the row away with its entry: the list tells.
            NetworkFailure::tellMayHaveHappened(host, &NetworkFailure::listReadAgainText);
        }
        // Leaves without setBusy(false): ending the busy state is up to settleIfRead().
        co_return;
    }
    setBusy(false);
    if (!failure) {
        fireAndForget(_providers.sync().polling()->loadOrdersApi(true), u"QueueListItem poll"_s);
        co_return;
    }
    NetworkFailure dialog;
    dialog.switchMode = true;
    // Runs after this coroutine has ended, so it captures copies. The busy flag was cleared above,
    // which lets the repeated run() pass its first test.
    dialog.onButton = [self, action, value] {
        if (self)
            fireAndForget(self->run(action, value), u"QueueListItem retry"_s);
    };
    dialog.show(this, *failure);
}

} // namespace quelby
