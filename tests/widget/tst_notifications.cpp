// The notification toast and the notifications panel, with the providers on
// a private database: which new notifications the current waiter is shown
// (with the alert sound), and the panel marking fully visible rows read.
#include "order_terminal.h"
#include "widget/dialogs.h"
#include "widget/notification_toast.h"
#include "widget/notifications_list.h"
#include "widget/overlay_route.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSequentialAnimationGroup>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

PosNotificationConfig config(NotificationType type, bool enable, bool enableAll = false)
{
    PosNotificationConfig c;
    c.type = enumCode(type);
    c.enable = enable;
    c.enableAll = enableAll;
    return c;
}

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

class TestNotifications : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;

    void setWaiter(const QList<PosNotificationConfig> &configs)
    {
        PosUser waiter(u"w1"_s, u"Valentina"_s, Role::waiter, 1);
        waiter.restaurantIds = {OrderTerminal::kRestaurant};
        waiter.notificationConfig = configs;
        _t->tree->sync().setWaiter(waiter);
    }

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
        settle();
        drainLoads();
        _t.reset();
    }

    void toastShowsFreshNotificationsTheWaiterReceives_data()
    {
        QTest::addColumn<int>("minutesOld");
        QTest::addColumn<QString>("eventDate");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("shown");

        QTest::newRow("14 minutes old") << 14 << QString() << true << true;
        QTest::newRow("16 minutes old") << 16 << QString() << true << false;
        QTest::newRow("unreadable date") << 0 << u"yesterday"_s << true << false;
        QTest::newRow("type not chosen") << 1 << QString() << false << false;
    }

    void toastShowsFreshNotificationsTheWaiterReceives()
    {
        QFETCH(int, minutesOld);
        QFETCH(QString, eventDate);
        QFETCH(bool, enabled);
        QFETCH(bool, shown);
        QWidget frame;
        frame.resize(1024, 700);
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        frame.show();
        setWaiter({config(NotificationType::onlineReservation, enabled),
            config(NotificationType::userShiftStart, true)});
        const QString date = eventDate.isEmpty() ? minutesAgo(minutesOld) : eventDate;
        _t->tree->sync().notifications()->addNotification(
            notification(1, NotificationType::onlineReservation, date));
        if (shown) {
            QTRY_VERIFY(toast->card());
            QCOMPARE(_t->platform.sound->played, QStringList {u"alert.wav"_s});
            const auto labels = toast->card()->findChildren<QLabel *>();
            QStringList texts;
            for (QLabel *l : labels)
                texts.append(l->text());
            QVERIFY(texts.contains(u"Reservation"_s));
            QVERIFY(texts.contains(u"New online reservation"_s));
            // Taps pass through the card to the page.
            QVERIFY(toast->card()->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(toast->card()->y(), 50);
        } else {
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
        auto *steps = card->findChild<QSequentialAnimationGroup *>();
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card->graphicsEffect());
        QVERIFY(steps);
        QVERIFY(fade);
        const int standing = NotificationToast::kSlideMs + NotificationToast::kStayMs;
        const auto at = [&](int ms) {
            steps->setCurrentTime(ms);
            return std::pair {card->x(), fade->opacity()};
        };
        const auto [inX, inOpacity] = at(NotificationToast::kSlideMs / 2);
        const auto [shownX, shownOpacity] = at(standing - 1);
        const auto [outX, outOpacity] = at(standing + NotificationToast::kSlideMs / 2);
        const auto [goneX, goneOpacity] = at(standing + NotificationToast::kSlideMs - 1);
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
        QTest::addColumn<QString>("forUser");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("shown");
        QTest::newRow("own dish") << false << u"w1"_s << true << true;
        QTest::newRow("another waiter's, own only") << false << u"w2"_s << true << false;
        QTest::newRow("another waiter's, all") << true << u"w2"_s << true << true;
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
        line.id = 77;
        _t->addOrder(0, {line});
        QWidget frame;
        frame.resize(1024, 700);
        auto *toast = new NotificationToast(*_t->tree, _t->platform.context, &frame);
        frame.show();
        setWaiter({config(NotificationType::kitchenReady, true, enableAll)});
        _t->tree->sync().notifications()->addNotification(
            notification(2, NotificationType::kitchenReady, minutesAgo(2), u"o|77"_s, forUser));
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

    void emptyPanel()
    {
        setWaiter({});
        showNotificationsDialog(_t->window->get(), _t->tree.get());
        settle();
        auto *list = _t->window->get()->overlays().first()->findChild<NotificationsList *>();
        QVERIFY(list);
        QTRY_VERIFY([list] {
            const auto now = list->findChildren<QLabel *>();
            return std::any_of(
                now.cbegin(), now.cend(), [](QLabel *l) { return l->text() == u"The list is empty"_s; });
        }());
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
