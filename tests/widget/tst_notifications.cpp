// The notification toast and the notifications panel, with the providers on
// a private database: which new notifications the current waiter is shown
// (with the alert sound), and the panel marking fully visible rows read.
#include "db/db.h"
#include "network/network.h"
#include "order_terminal.h"
#include "widget/count_badge.h"
#include "widget/dialogs.h"
#include "widget/notification_box.h"
#include "widget/notification_toast.h"
#include "widget/notifications_list.h"
#include "widget/order_screen_arg.h"
#include "widget/overlay_route.h"
#include "widget/route_names.h"

#include <QGraphicsOpacityEffect>
#include <QHostAddress>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Builds one subscription of a waiter. The type is stored as its enum code, and enableAll widens
// the subscription to notifications meant for other waiters.
PosNotificationConfig config(NotificationType type, bool enable, bool enableAll = false)
{
    PosNotificationConfig c;
    c.type = enumCode(type);
    c.enable = enable;
    c.enableAll = enableAll;
    return c;
}

// Builds a notification for the terminal's own restaurant. The date is passed on as text without a
// check, so a test can hand in an unreadable one, and an empty userId names no particular waiter.
PosNotification notification(qint64 id, NotificationType type, const QString &eventDate,
    const QString &link = u"7"_s, const QString &userId = {})
{
    PosNotification n;
    n.id = id;
    n.restaurantId = OrderTerminal::kRestaurant;
    n.type = type;
    n.linkId = link;
    n.userId = userId;
    n.eventDate = eventDate;
    return n;
}

} // namespace

// Each test gets its own OrderTerminal. The toast tests hand a notification straight to the
// provider with addNotification(), while the panel tests write rows to the database and give the
// synchronisation a session so that the panel can read them.
class TestNotifications : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;

    // Makes "w1" the current waiter with the given subscriptions. The tests rely on that id: dish
    // notifications are addressed to it or to "w2", and the stored read marks must carry it.
    void setWaiter(const QList<PosNotificationConfig> &configs)
    {
        PosUser waiter(u"w1"_s, u"Valentina"_s, Role::waiter, 1);
        waiter.restaurantIds = {OrderTerminal::kRestaurant};
        waiter.notificationConfig = configs;
        _t->tree->sync().setWaiter(waiter);
    }

    // Stored notifications reach the panel through the synchronisation
    // engine's session. It starts a round against the stand-in, whose
    // connection check is answered here; cleanup waits for the round's end.
    void giveSyncTheSession()
    {
        // The resolver is set through a static function and so outlasts the terminal. It must be
        // in place before the session is set, because that starts the round which asks for it.
        Network::setHostResolver([](QString) -> QCoro::Task<QList<QHostAddress>> {
            co_return QList<QHostAddress> {QHostAddress::LocalHost};
        });
        _resolverSet = true;
        _t->tree->sync().setSession(_t->session);
    }
    // True from giveSyncTheSession() until cleanup, so tests that never start a round do not wait
    // for one.
    bool _resolverSet = false;

    // Counts back from the terminal's clock, not the system's, and writes the text form that event
    // dates use. For 14 minutes it subtracts 840 seconds.
    QString minutesAgo(int minutes) const
    {
        return _t->clock.now().addSecs(-60 * minutes).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }

private slots:
    void init()
    {
        _t = std::make_unique<OrderTerminal>();
        _t->signIn(Role::manager);
    }

    void cleanup()
    {
        if (_resolverSet) {
            // The outcome is kept and verified only after the resolver is put back: QVERIFY
            // returns from the function on failure, which would leave the replacement resolver
            // installed for the next test. The wait is limited to 60 seconds.
            const bool ended = QTest::qWaitFor([this] { return !_t->tree->sync().isSyncing(); }, 60000);
            Network::setHostResolver({});
            _resolverSet = false;
            QVERIFY(ended);
        }
        // Pending events and loads are worked off while the terminal still exists, since they may
        // use it. Only then is it destroyed.
        settle();
        drainLoads();
        _t.reset();
    }

    void toastShowsFreshNotificationsTheWaiterReceives_data()
    {
        // Counts only when eventDate is empty; otherwise that text is used as it stands.
        QTest::addColumn<int>("minutesOld");
        QTest::addColumn<QString>("eventDate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("texts"); // title and subtitle; empty: no card

        // The types travel through the table as plain integers and are cast back to
        // NotificationType in the test.
        const auto reservation = int(NotificationType::onlineReservation);
        const auto shift = int(NotificationType::userShiftStart);
        const QStringList booked {u"Reservation"_s, u"New online reservation"_s};
        // This row and the next one enclose the age limit: at 14 minutes the card appears, at 16
        // it does not.
        QTest::newRow("14 minutes old") << 14 << QString() << true << reservation << u"7"_s << booked;
        QTest::newRow("16 minutes old") << 16 << QString() << true << reservation << u"7"_s << QStringList();
        QTest::newRow("unreadable date")
            << 0 << u"yesterday"_s << true << reservation << u"7"_s << QStringList();
        // The enabled column switches only the reservation subscription; the shift subscription is
        // on in every row.
        QTest::newRow("type not chosen") << 1 << QString() << false << reservation << u"7"_s << QStringList();
        QTest::newRow("shift of a known user") << 1 << QString() << true << shift << u"41"_s
                                               << QStringList {u"Start of user shift"_s, u"Account"_s};
        QTest::newRow("shift not found: the title alone")
            << 1 << QString() << true << shift << u"99"_s << QStringList {u"Start of user shift"_s};
        // The link has to be a number as a whole. If "41x" were read as 41, the subtitle "Account"
        // would appear.
        QTest::newRow("shift link not a number")
            << 1 << QString() << true << shift << u"41x"_s << QStringList {u"Start of user shift"_s};
        // Another restaurant on the terminal holds a shift 41 too (stored
        // first), and a 43 of its own: its waiter is never named here.
        QTest::newRow("shift only another restaurant holds")
            << 1 << QString() << true << shift << u"43"_s << QStringList {u"Start of user shift"_s};
    }

    void toastShowsFreshNotificationsTheWaiterReceives()
    {
        QFETCH(int, minutesOld);
        QFETCH(QString, eventDate);
        QFETCH(bool, enabled);
        QFETCH(int, type);
        QFETCH(QString, link);
        QFETCH(QStringList, texts);
        const QString elsewhere = u"r-elsewhere"_s;
        insertRows(u"pos_user"_s,
            {{{u"id"_s, u"w-elsewhere"_s}, {u"name"_s, u"Waiter elsewhere"_s},
                {u"restaurant_ids"_s, elsewhere}}});
        // Shift ids are unique only within a restaurant. A lookup by id alone could name "Waiter
        // elsewhere" for 41, and would name that waiter for 43, which this restaurant does not
        // have.
        insertRows(u"pos_user_shift"_s,
            {{{u"id"_s, 41}, {u"restaurant_id"_s, elsewhere}, {u"user_id"_s, u"w-elsewhere"_s}},
                {{u"id"_s, 41}, {u"restaurant_id"_s, OrderTerminal::kRestaurant},
                    {u"user_id"_s, u"u-account"_s}},
                {{u"id"_s, 43}, {u"restaurant_id"_s, elsewhere}, {u"user_id"_s, u"w-elsewhere"_s}}});
        QWidget frame;
        frame.resize(1024, 700);
        // The frame owns the toast and is local to the test, so the toast is gone before cleanup
        // destroys the terminal it was built on.
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        frame.show();
        setWaiter({config(NotificationType::onlineReservation, enabled),
            config(NotificationType::userShiftStart, true)});
        const QString date = eventDate.isEmpty() ? minutesAgo(minutesOld) : eventDate;
        _t->tree->sync().notifications()->addNotification(
            notification(1, NotificationType(type), date, link));
        if (!texts.isEmpty()) {
            QTRY_VERIFY(toast->card());
            QCOMPARE(_t->platform.sound->played, QStringList {u"alert.wav"_s});
            // Labels are found by object name and a missing one is skipped, so a list with the
            // title alone means that the card has no subtitle label at all, not an empty one.
            QStringList shown;
            for (const QString &name : {u"toastTitle"_s, u"toastSubtitle"_s}) {
                if (const auto *label = toast->card()->findChild<QLabel *>(name))
                    shown.append(label->text());
            }
            QCOMPARE(shown, texts);
            // Taps pass through the card to the page.
            QVERIFY(toast->card()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(toast->card()->y(), 50);
        } else {
            // Nothing signals that a card will not come, so loads and events are worked off first;
            // otherwise the check could pass simply by being too early.
            drainLoads();
            settle();
            QVERIFY(!toast->card());
            QVERIFY(_t->platform.sound->played.isEmpty());
        }
    }

    // The card stays opaque while it slides in and stands, and fades while
    // it slides out (the animation is stepped, not waited for).
    void toastFadesAsItSlidesOut()
    {
        QWidget frame;
        frame.resize(1024, 700);
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        frame.show();
        setWaiter({config(NotificationType::onlineReservation, true)});
        _t->tree->sync().notifications()->addNotification(
            notification(1, NotificationType::onlineReservation, minutesAgo(1)));
        QTRY_VERIFY(toast->card());
        QWidget *card = toast->card();
        // The sequence and the opacity effect are taken from the card itself, so the test moves
        // the same animation that the toast runs.
        auto *steps = card->findChild<QSequentialAnimationGroup *>();
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
        QVERIFY(steps);
        QVERIFY(fade);
        // The sequence is slide in, stay, slide out. This is the moment when the stay ends and the
        // slide out begins.
        const int standing = NotificationToast::kSlideMs + NotificationToast::kStayMs;
        // Jumps to a moment of the sequence and reads position and opacity together. No event loop
        // runs between the samples, so real time does not move the card in the meantime.
        const auto at = [&](int ms) {
            steps->setCurrentTime(ms);
            return std::pair {card->x(), fade->opacity()};
        };
        const auto [inX, inOpacity] = at(NotificationToast::kSlideMs / 2);
        const auto [shownX, shownOpacity] = at(standing - 1);
        const auto [outX, outOpacity] = at(standing + NotificationToast::kSlideMs / 2);
        // One millisecond before the end, so the sequence has not finished when the card is read.
        // That is also why the last opacity is compared with 0.05 and not with zero.
        const auto [goneX, goneOpacity] = at(standing + NotificationToast::kSlideMs - 1);
        // A larger x lies further right: the card comes in from the right, and x grows again as it
        // leaves the same way.
        QVERIFY(inX > shownX);
        QCOMPARE(inOpacity, 1.0);
        QCOMPARE(shownOpacity, 1.0);
        QVERIFY(outX > shownX);
        QVERIFY2(outOpacity < 1.0 && outOpacity > 0.0, qPrintable(QString::number(outOpacity)));
        QVERIFY(goneX > outX);
        QVERIFY(goneOpacity < 0.05);
    }

    void noToastWithoutSubscriptions()
    {
        QWidget frame;
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        // An empty list subscribes the waiter to nothing, so even a notification one minute old
        // brings neither card nor sound.
        setWaiter({});
        _t->tree->sync().notifications()->addNotification(
            notification(1, NotificationType::onlineReservation, minutesAgo(1)));
        settle();
        QVERIFY(!toast->card());
        QVERIFY(_t->platform.sound->played.isEmpty());
    }

    // A dish-ready notification for another waiter's order needs enable_all;
    // one whose line is no longer ready shows nothing and plays nothing.
    void kitchenReadyFollowsTheWaitersChoice_data()
    {
        QTest::addColumn<bool>("enableAll");
        // The user the notification is addressed to, compared with the current waiter "w1".
        QTest::addColumn<QString>("forUser");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("shown");
        QTest::newRow("own dish") << false << u"w1"_s << true << true;
        // This row and the next differ only in enableAll: a dish of "w2" stays hidden from "w1"
        // without it and is shown with it.
        QTest::newRow("another waiter's, own only") << false << u"w2"_s << true << false;
        QTest::newRow("another waiter's, all") << true << u"w2"_s << true << true;
        // Here the subscription and the user both fit, so the line's delivered status alone keeps
        // the card away.
        QTest::newRow("no longer ready") << true << u"w1"_s << false << false;
    }

    void kitchenReadyFollowsTheWaitersChoice()
    {
        QFETCH(bool, enableAll);
        QFETCH(QString, forUser);
        QFETCH(bool, ready);
        QFETCH(bool, shown);
        PosOrderItem line = OrderTerminal::line(
            u"Risotto"_s, 12, 1, ready ? OrderItemStatusKitchen::ready : OrderItemStatusKitchen::delivered);
        // Must equal the number after the bar in the link "o|77", by which the notification finds
        // its dish.
        line.id = 77;
        _t->addOrder(0, {line});
        QWidget frame;
        frame.resize(1024, 700);
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        frame.show();
        setWaiter({config(NotificationType::kitchenReady, true, enableAll)});
        _t->tree->sync().notifications()->addNotification(
            notification(2, NotificationType::kitchenReady, minutesAgo(2), u"o|77"_s, forUser));
        // Worked off for both outcomes: a card that is due may need the loads, and a card that is
        // not due must have had its chance to appear.
        drainLoads();
        settle();
        if (shown) {
            QTRY_VERIFY(toast->card());
            QCOMPARE(toast->card()->findChild<QLabel *>(u"toastSubtitle"_s)->text(), u"Risotto"_s);
            QCOMPARE(_t->platform.sound->played.size(), 1);
        } else {
            QVERIFY(!toast->card());
            QVERIFY(_t->platform.sound->played.isEmpty());
        }
    }

    // Stored notifications reach the panel through the synchronisation
    // engine's session and its current waiter (whose subscriptions choose
    // them). A row is marked read once it
    // has been wholly on screen, for that waiter, in the database; the bell's
    // badge and the panel's count follow each stored mark. A row read earlier
    // is not marked again when the panel opens anew.
    void panelMarksWhollyVisibleRowsRead()
    {
        giveSyncTheSession();
        setWaiter({config(NotificationType::onlineReservation, true)});
        // Id 1 is one minute old and id 4 is four minutes old. The panel lists the newest first,
        // so the first three rows are ids 1, 2 and 3.
        for (qint64 id = 1; id <= 4; ++id) {
            insertRows(u"pos_notification"_s,
                {notification(id, NotificationType::onlineReservation, minutesAgo(int(id))).toJsonDB()});
        }
        auto *page = new QWidget;
        auto *bell = new NotificationBox(*_t->tree, page);
        _t->window->get()->pushPage(page);
        // The rows were written straight to the table, past the provider, so the count has to be
        // asked for before the badge can show 4.
        _t->tree->sync().notifications()->startRecount();
        QTRY_COMPARE(_t->tree->sync().notificationsCount(), 4);
        QTRY_VERIFY(bell->badge()->isVisible());
        QCOMPARE(bell->badge()->text(), u"4"_s);

        // At first not one row fits wholly under the header.
        Navigator *nav = _t->window->get();
        nav->resize(QSize(1024, 56 + 30));
        settle();
        // Reads the marks from the database each time it is called, so QTRY_COMPARE sees new ones
        // as they arrive. The ids are sorted because the query asks for no order, while duplicates
        // are kept and would fail the comparison.
        const auto readIds = [] {
            QList<qint64> ids;
            for (const Row &row : runTask(DB::query(u"pos_notification_read"_s, {})))
                ids.append(row.value(u"notification_id"_s).toLongLong());
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        bell->click();
        settle();
        auto *list = nav->overlays().first()->findChild<NotificationsList *>();
        QVERIFY(list);
        QTRY_COMPARE(list->rows().size(), 4);
        const int rowHeight = list->rows().first()->height();
        // Confirms what the first size relies on: with only 30 pixels beside the 56, a row no
        // taller than that would fit and rightly be marked.
        QVERIFY(rowHeight > 30);
        // Gives a wrong mark time to reach the database before the list is expected to be empty.
        drainLoads();
        settle();
        QCOMPARE(readIds(), QList<qint64>());

        // Then three rows and a half do.
        nav->resize(QSize(1024, 56 + rowHeight * 7 / 2));
        QTRY_COMPARE(readIds(), (QList<qint64> {1, 2, 3}));
        QTRY_COMPARE(_t->tree->sync().notificationsCount(), 1);
        QTRY_COMPARE(bell->badge()->text(), u"1"_s);
        QCOMPARE(list->findChild<QLabel *>(u"notificationsCount"_s)->text(), u"1"_s);
        // The mark belongs to the waiter and not to the signed-in manager.
        for (const Row &row : runTask(DB::query(u"pos_notification_read"_s, {})))
            QCOMPARE(row.value(u"user_id"_s).toString(), u"w1"_s);
        // The marked rows keep their unread look while the panel stays open.
        QCOMPARE(list->rows().first()->findChild<QLabel *>(u"notificationTitle"_s)->font().weight(),
            QFont::Medium);

        // The fourth row is read once it is scrolled wholly into view.
        QScrollBar *scroll = list->findChild<QScrollArea *>()->verticalScrollBar();
        // The end of the range brings the bottom of the last row into view, and with it the whole
        // row.
        scroll->setValue(scroll->maximum());
        QTRY_COMPARE(readIds(), (QList<qint64> {1, 2, 3, 4}));
        QTRY_COMPARE(_t->tree->sync().notificationsCount(), 0);
        QTRY_VERIFY(!bell->badge()->isVisible());
        QTRY_VERIFY(!list->findChild<QLabel *>(u"notificationsCount"_s)->isVisible());

        // Opened anew, every row shows as read and none is marked twice.
        _t->window->get()->overlays().first()->finish();
        // The old panel must be gone before the next one opens, because the list is looked up
        // again in the first overlay.
        QTRY_VERIFY(_t->window->get()->overlays().isEmpty());
        showNotificationsDialog(_t->window->get(), _t->tree.get());
        settle();
        list = _t->window->get()->overlays().first()->findChild<NotificationsList *>();
        QTRY_COMPARE(list->rows().size(), 4);
        QCOMPARE(list->rows().first()->findChild<QLabel *>(u"notificationTitle"_s)->font().weight(),
            QFont::Normal);
        drainLoads();
        settle();
        // Still the four marks from the first opening; a repeated mark stored as a new row would
        // raise the number.
        QCOMPARE(runTask(DB::query(u"pos_notification_read"_s, {})).size(), 4);
    }

    // Each kind of row: its texts (a shift names its user; a ready dish its
    // line and its table, under the area when the area is known) and what a
    // tap opens. Only a dish with its line found leads anywhere.
    void panelRowsByKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("link");
        // The table the order is placed on. Left empty for the shift rows, where the order plays
        // no part and goes to "t1".
        QTest::addColumn<QString>("tableId");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("opens"); // the order opened by a tap; empty: nothing

        const auto shiftStart = int(NotificationType::userShiftStart);
        const auto ready = int(NotificationType::kitchenReady);
        QTest::newRow("shift start, user known")
            << shiftStart << u"41"_s << QString() << QStringList {u"Start of user shift"_s, u"Account"_s}
            << QString();
        QTest::newRow("shift end, shift not found")
            << int(NotificationType::userShiftEnd) << u"99"_s << QString()
            << QStringList {u"End of user shift"_s} << QString();
        // Table "t1" is named "4" and lies in area "a1", named "Terrace", which gives "Terrace -
        // 4".
        QTest::newRow("dish, table in its area")
            << ready << u"o|77"_s << u"t1"_s
            << QStringList {u"The dish is ready"_s, u"Risotto"_s, u"Terrace - 4"_s} << u"t1"_s;
        // Table "t2" refers to area "a9", which is never stored, so its name "9" stands alone. The
        // tap still opens the order.
        QTest::newRow("dish, table without a known area")
            << ready << u"o|77"_s << u"t2"_s << QStringList {u"The dish is ready"_s, u"Risotto"_s, u"9"_s}
            << u"t2"_s;
        QTest::newRow("dish, line not found")
            << ready << u"o|78"_s << u"t1"_s << QStringList {u"The dish is ready"_s} << QString();
    }

    void panelRowsByKind()
    {
        QFETCH(int, type);
        QFETCH(QString, link);
        QFETCH(QString, tableId);
        QFETCH(QStringList, texts);
        QFETCH(QString, opens);

        const QString restaurant = OrderTerminal::kRestaurant;
        insertRows(u"pos_area"_s,
            {{{u"id"_s, u"a1"_s}, {u"restaurant_id"_s, restaurant}, {u"name"_s, u"Terrace"_s}}});
        insertRows(u"pos_table"_s,
            {{{u"id"_s, u"t1"_s}, {u"restaurant_id"_s, restaurant}, {u"area_id"_s, u"a1"_s},
                 {u"name"_s, u"4"_s}},
                {{u"id"_s, u"t2"_s}, {u"restaurant_id"_s, restaurant}, {u"area_id"_s, u"a9"_s},
                    {u"name"_s, u"9"_s}}});
        // The tables are loaded only now, after the area and table rows have been stored, so that
        // the load can find them.
        runTask(_t->tree->restaurant().getTables());
        insertRows(u"pos_user_shift"_s, {{{u"id"_s, 41}, {u"user_id"_s, u"u-account"_s}}});
        PosOrderItem line = OrderTerminal::line(u"Risotto"_s, 12, 1, OrderItemStatusKitchen::ready);
        line.id = 77;
        const QString orderId = _t->addOrder(0, {line}, {}, tableId.isEmpty() ? u"t1"_s : tableId);

        Navigator *nav = _t->window->get();
        // The order route below records its argument here and returns a simple label, so the test
        // sees what a tap asked for without building the real order screen.
        QList<OrderScreenArg> opened;
        nav->addRoute<OrderScreenArg>(routes::order, [&opened](const OrderScreenArg &arg) {
            opened.append(arg);
            return new QLabel(u"order"_s);
        });
        giveSyncTheSession();
        // Subscribed with enableAll and addressed to "w1", so the row is listed whatever its type,
        // and only its texts and its tap are under test.
        setWaiter({config(NotificationType(type), true, true)});
        insertRows(u"pos_notification"_s,
            {notification(1, NotificationType(type), minutesAgo(1), link, u"w1"_s).toJsonDB()});
        showNotificationsDialog(nav, _t->tree.get());
        auto *list = nav->overlays().first()->findChild<NotificationsList *>();
        QTRY_COMPARE(list->rows().size(), 1);
        QWidget *row = list->rows().first();
        QStringList shown;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            // Leaves out empty labels, icons and any text with a colon, such as a time of day.
            // What remains is compared in the order in which findChildren() meets the labels.
            if (!label->text().isEmpty() && label->pixmap().isNull() && !label->text().contains(u':'))
                shown.append(label->text());
        }
        QCOMPARE(shown, texts);

        QTest::mouseClick(row, Qt::LeftButton);
        if (opens.isEmpty()) {
            // A tap that leads nowhere must also leave the panel open, hence the one overlay still
            // expected.
            settle();
            QVERIFY(opened.isEmpty());
            QCOMPARE(nav->overlays().size(), 1);
        } else {
            QTRY_COMPARE(
                opened, (QList<OrderScreenArg> {{.id = orderId, .tableId = opens, .tab = std::nullopt}}));
            QTRY_VERIFY(nav->overlays().isEmpty());
            // One page with the order opened means that the order took the place of the page below
            // and was not stacked on it.
            QCOMPARE(nav->pageCount(), 1);
        }
    }

    void emptyPanel()
    {
        setWaiter({});
        showNotificationsDialog(_t->window->get(), _t->tree.get());
        settle();
        auto *list = _t->window->get()->overlays().first()->findChild<NotificationsList *>();
        QVERIFY(list);
        // The lambda is called again on each try and searches the labels anew, so a label created
        // later or given its text later is still found.
        QTRY_VERIFY([list] {
            const auto now = list->findChildren<QLabel *>();
            return std::any_of(
                now.cbegin(), now.cend(), [](QLabel *l) { return l->text() == u"The list is empty"_s; });
        }());
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
