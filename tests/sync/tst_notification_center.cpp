// The waiter's notifications: the selection by subscription, the unread
// count, read marks, the list with its details and the new-notification signal.
#include "store_fixture.h"
#include "sync/notification_center.h"

#include <QSignalSpy>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

using Configs = QList<PosNotificationConfig>;
// Makes the list type known to Qt's metatype system, which is how a test-data column carries it
// from the _data method to QFETCH.
Q_DECLARE_METATYPE(Configs)

namespace {

// The two switches work apart from each other. For ready dishes, enable alone covers the waiter's
// own, while enableAll covers everyone's even with enable off.
PosNotificationConfig config(NotificationType type, bool enable, bool enableAll)
{
    PosNotificationConfig c;
    c.type = enumCode(type);
    c.enable = enable;
    c.enableAll = enableAll;
    return c;
}

// The link's form depends on the type: a shift's id for the shift types, and the order id and
// order line id joined by a bar for a ready dish, as in o1|100. Records left at the default r1
// belong to the restaurant the session starts in.
PosNotification notification(qint64 id, NotificationType type, const QString &link, const QString &user,
    const QString &date, bool deleted = false, const QString &restaurant = u"r1"_s)
{
    PosNotification n;
    n.id = id;
    n.restaurantId = restaurant;
    n.type = type;
    n.linkId = link;
    n.userId = user;
    n.eventDate = date;
    n.isDeleted = deleted;
    return n;
}

} // namespace

// Runs each test on a fresh store and a fresh center. The tests change the signed-in waiter or the
// session between calls and ask the same center again, which shows that it takes both as they are
// at the time of the call.
class TestNotificationCenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;
    // The center reads this through the callback given in init(). An empty value stands for nobody
    // being signed in.
    std::optional<PosUser> waiter;
    // Declared after fx, so it is destroyed before the fixture whose context it was built on.
    std::unique_ptr<NotificationCenter> center;

    // Replaces the waiter without telling the center. The count stays what it was until recount()
    // runs.
    void setWaiter(const QString &id, const Configs &configs)
    {
        PosUser user(id, u"Ann"_s, Role::user, 1);
        user.notificationConfig = configs;
        waiter = user;
    }
    // Runs the check to its end before reading the count, since notificationsCount() only returns
    // what the last check found.
    int recount()
    {
        runTask(center->checkNotifications());
        return center->notificationsCount();
    }

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        // Qt Test runs all test methods on one object, so a waiter left by the previous test would
        // still be here.
        waiter.reset();
        center = std::make_unique<NotificationCenter>(fx->context(), [this] { return waiter; });
        // Restaurant r1 has four live notifications, 1 to 4. Number 5 is deleted and 6 belongs to
        // r2. The dates do not follow the ids: newest first, the live ones are 2, 3, 1, 4, so a
        // list sorted by id would not pass for one sorted by date.
        const QList<PosNotification> stored {
            notification(1, NotificationType::userShiftStart, u"10"_s, {}, u"2024-05-01 10:00:00"_s),
            notification(2, NotificationType::kitchenReady, u"o1|100"_s, u"w1"_s, u"2024-05-01 12:00:00"_s),
            notification(3, NotificationType::kitchenReady, u"o1|101"_s, u"w2"_s, u"2024-05-01 11:00:00"_s),
            notification(4, NotificationType::onlineReservation, u"7"_s, {}, u"2024-05-01 09:00:00"_s),
            notification(5, NotificationType::userShiftEnd, u"11"_s, {}, u"2024-05-01 13:00:00"_s, true),
            notification(
                6, NotificationType::userShiftEnd, u"12"_s, {}, u"2024-05-01 14:00:00"_s, false, u"r2"_s),
        };
        for (const PosNotification &n : stored)
            StoreFixture::insert(u"pos_notification"_s, n.toJsonDB());
    }
    void cleanup()
    {
        // The center goes first because it works on the fixture's context.
        center.reset();
        fx.reset();
    }

    void countFollowsSubscriptions_data()
    {
        QTest::addColumn<Configs>("configs");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << Configs {} << 0;
        // Being listed in the settings is not enough: with both switches off a type counts like
        // one that is not listed.
        QTest::newRow("all off") << Configs {config(NotificationType::userShiftStart, false, false),
            config(NotificationType::kitchenReady, false, false)}
                                 << 0;
        // Of the two dish notifications only number 2 names w1, so number 3, for w2, is left out.
        QTest::newRow("own dishes only")
            << Configs {config(NotificationType::kitchenReady, true, false)} << 1;
        // enable is off here, yet both dishes count: enableAll does not depend on it.
        QTest::newRow("every dish") << Configs {config(NotificationType::kitchenReady, false, true)} << 2;
        QTest::newRow("shifts and own dishes")
            << Configs {config(NotificationType::userShiftStart, true, false),
                   config(NotificationType::kitchenReady, true, false)}
            << 2;
        // One shift start, one reservation and two dishes make 4. The shift end subscription adds
        // nothing, as 5 is deleted and 6 is of r2.
        QTest::newRow("everything") << Configs {config(NotificationType::userShiftStart, true, true),
            config(NotificationType::userShiftEnd, true, true),
            config(NotificationType::onlineReservation, true, false),
            config(NotificationType::kitchenReady, true, true)}
                                    << 4; // the deleted and the other restaurant's never count
    }
    void countFollowsSubscriptions()
    {
        QFETCH(Configs, configs);
        QFETCH(int, count);
        setWaiter(u"w1"_s, configs);
        QSignalSpy changed(center.get(), &NotificationCenter::countChanged);
        QCOMPARE(recount(), count);
        // Holds for the rows with a count of 0 too: the first check announces its result even when
        // there is nothing to count.
        QCOMPARE(changed.size(), 1);
        // Nothing is read yet, so the list and the unread count must agree. The cast is there
        // because QCOMPARE wants both sides of one type.
        QCOMPARE(runTask(center->getNotifications()).size(), qsizetype(count));
    }

    void noWaiterOrSessionCountsNothing()
    {
        setWaiter(u"w1"_s, {config(NotificationType::kitchenReady, true, true)});
        // A count above zero first, so that the 0 below shows the old value being cleared and not
        // merely never set.
        QCOMPARE(recount(), 2);
        fx->session.reset();
        QCOMPARE(recount(), 0);
        waiter.reset();
        QVERIFY(runTask(center->getNotifications()).isEmpty());
    }

    void readMarksAreEachWaitersOwn()
    {
        setWaiter(u"w1"_s, {config(NotificationType::kitchenReady, true, true)});
        QCOMPARE(recount(), 2);
        QSignalSpy changed(center.get(), &NotificationCenter::countChanged);
        QVERIFY(runTask(center->readNotification(3)));
        // QTRY_COMPARE waits in the event loop, which leaves room for the count to be brought up
        // to date after readNotification() has finished.
        QTRY_COMPARE(center->notificationsCount(), 1);
        const auto rows = StoreFixture::rows(u"pos_notification_read"_s);
        // One row is written, carrying the reader's id and the time of the fixture's clock.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"user_id"_s).toString(), u"w1"_s);
        QCOMPARE(rows.first().value(u"read_date"_s).toString(), fx->nowText());

        const auto list = runTask(center->getNotifications());
        // Reading lowers the count but keeps the notification listed. Newest first, 2 (12:00) is
        // still unread and 3 (11:00) is read.
        QCOMPARE(list.size(), 2);
        QVERIFY(!list.at(0).read);
        QVERIFY(list.at(1).read);

        // The store still holds w1's mark on 3. For w2 both dishes stay unread, since a mark
        // counts only for the waiter who made it.
        setWaiter(u"w2"_s, {config(NotificationType::kitchenReady, true, true)});
        QCOMPARE(recount(), 2);
    }

    // Two restaurants on one terminal may hold notifications of the same id:
    // a waiter who read one restaurant's has not read the other's.
    void aReadMarkIsOfItsRestaurantsNotification()
    {
        // Shares id 3 with a dish of r1 but differs in its link, by which the list below tells
        // them apart.
        StoreFixture::insert(u"pos_notification"_s,
            notification(3, NotificationType::kitchenReady, u"o9|101"_s, u"w2"_s, u"2024-05-01 11:30:00"_s,
                false, u"r2"_s)
                .toJsonDB());
        setWaiter(u"w1"_s, {config(NotificationType::kitchenReady, true, true)});
        QVERIFY(runTask(center->readNotification(3)));
        // In r1 the unread ones are 2 and 3 less the one just read.
        QCOMPARE(recount(), 1);

        // Only the session's restaurant changes. r2 has the dish with id 3 and the unsubscribed
        // shift end 6, so 1 is right; a mark matched by id alone would give 0.
        fx->session->restaurantId = u"r2"_s;
        QCOMPARE(recount(), 1);
        const auto list = runTask(center->getNotifications());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().linkId, u"o9|101"_s);
        QVERIFY(!list.first().read);
    }

    void readWithoutWaiterWritesNothing()
    {
        // init() left no waiter, so there is nobody to write the mark for and the call reports
        // false.
        QVERIFY(!runTask(center->readNotification(1)));
        QVERIFY(StoreFixture::rows(u"pos_notification_read"_s).isEmpty());
    }

    void listIsNewestFirstWithDetails()
    {
        // The oldest of the set, so it comes last, and its link has no numeric line part.
        StoreFixture::insert(u"pos_notification"_s,
            notification(7, NotificationType::kitchenReady, u"o1|x"_s, u"w1"_s, u"2024-05-01 08:00:00"_s)
                .toJsonDB());
        // Id 10 is what notification 1 links to. The details take the user from this row, as the
        // notification itself names none.
        StoreFixture::insert(u"pos_user_shift"_s, Row {{u"id"_s, 10}, {u"user_id"_s, u"w9"_s}});
        StoreFixture::insert(u"pos_order"_s,
            Row {{u"id"_s, u"o1"_s}, {u"table_id"_s, u"t5"_s}, {u"code"_s, u"A-1"_s}, {u"order_type"_s, 0},
                {u"user_id"_s, u"w1"_s}});
        // Id 100 matches the link o1|100 of notification 2, while the 101 of notification 3 gets
        // no row.
        StoreFixture::insert(u"pos_order_item"_s,
            Row {{u"id"_s, 100}, {u"order_id"_s, u"o1"_s}, {u"name"_s, u"Soup"_s}, {u"status_kitchen"_s, 3}});
        setWaiter(u"w1"_s,
            {config(NotificationType::userShiftStart, true, false),
                config(NotificationType::kitchenReady, true, true)});

        const auto list = runTask(center->getNotifications());
        QList<qint64> ids;
        for (const auto &n : list)
            ids << n.id;
        // By event time: 12:00, 11:00, 10:00 and 08:00. The reservation, number 4, is missing
        // because w1 has no subscription for it.
        QCOMPARE(ids, (QList<qint64> {2, 3, 1, 7}));
        QVERIFY(list.at(0).info);
        // The dish name comes from the order line, the table and the code from the order that the
        // link's first part names.
        QCOMPARE(list.at(0).info->orderItemName, u"Soup"_s);
        QCOMPARE(list.at(0).info->tableId, u"t5"_s);
        QCOMPARE(list.at(0).info->orderCode, u"A-1"_s);
        QVERIFY(!list.at(1).info); // line 101 is not stored
        QVERIFY(list.at(2).info);
        QCOMPARE(list.at(2).info->userId, u"w9"_s);
        QVERIFY(!list.at(3).info); // link without a line number
    }

    void dishInfoOnlyForReadyLines()
    {
        StoreFixture::insert(u"pos_order"_s, Row {{u"id"_s, u"o1"_s}, {u"code"_s, u"A-1"_s}});
        StoreFixture::insert(u"pos_order_item"_s,
            Row {{u"id"_s, 100}, {u"order_id"_s, u"o1"_s}, {u"name"_s, u"Soup"_s}, {u"status_kitchen"_s, 3}});
        StoreFixture::insert(u"pos_order_item"_s,
            Row {{u"id"_s, 101}, {u"order_id"_s, u"o1"_s}, {u"name"_s, u"Fish"_s}, {u"status_kitchen"_s, 1}});
        const auto ready = runTask(center->getNotificationInfo(u"o1|100"_s));
        QVERIFY(ready);
        QCOMPARE(ready->orderItemName, u"Soup"_s);
        QVERIFY(!runTask(center->getNotificationInfo(u"o1|101"_s)));
        // A line part that is no number, or an empty link, gives no details rather than an error.
        QVERIFY(!runTask(center->getNotificationInfo(u"o1|abc"_s)));
        QVERIFY(!runTask(center->getNotificationInfo({})));
    }

    // Another restaurant on this device holds a dish and a waiter shift with
    // the same server ids as the ones the notifications name (each
    // restaurant's server numbers its own), stored before or after this
    // one's: the list and the dish's details name this restaurant's dish,
    // order and waiter.
    void detailsNameThisRestaurantsRecords_data()
    {
        QTest::addColumn<bool>("foreignFirst");
        QTest::newRow("theirs stored first") << true;
        QTest::newRow("theirs stored last") << false;
    }

    void detailsNameThisRestaurantsRecords()
    {
        QFETCH(bool, foreignFirst);
        const auto storeFor = [](const QString &restaurant, const QString &order, const QString &dish,
                                  const QString &waiter) {
            StoreFixture::insert(u"pos_user_shift"_s,
                Row {{u"id"_s, 10}, {u"restaurant_id"_s, restaurant}, {u"user_id"_s, waiter}});
            StoreFixture::insert(u"pos_order"_s,
                Row {{u"id"_s, order}, {u"restaurant_id"_s, restaurant}, {u"table_id"_s, u"t-"_s + order},
                    {u"code"_s, u"C-"_s + order}, {u"order_type"_s, 0}, {u"user_id"_s, waiter}});
            StoreFixture::insert(u"pos_order_item"_s,
                Row {{u"id"_s, 100}, {u"restaurant_id"_s, restaurant}, {u"order_id"_s, order},
                    {u"name"_s, dish}, {u"status_kitchen"_s, 3}});
        };
        // Run in both orders of storing, so that a lookup by id alone, taking either the first or
        // the last match, would name the wrong restaurant's record in one of the rows.
        if (foreignFirst)
            storeFor(u"r2"_s, u"o-theirs"_s, u"Fish"_s, u"w-theirs"_s);
        storeFor(u"r1"_s, u"o1"_s, u"Soup"_s, u"w9"_s);
        if (!foreignFirst)
            storeFor(u"r2"_s, u"o-theirs"_s, u"Fish"_s, u"w-theirs"_s);
        setWaiter(u"w1"_s,
            {config(NotificationType::userShiftStart, true, false),
                config(NotificationType::kitchenReady, true, true)});

        const auto list = runTask(center->getNotifications());
        // Notifications 2, 3 and 1, in that order, so index 0 is the soup and index 2 the shift.
        QCOMPARE(list.size(), 3);
        QVERIFY(list.at(0).info);
        QCOMPARE(list.at(0).info->orderItemName, u"Soup"_s);
        QCOMPARE(list.at(0).info->orderCode, u"C-o1"_s);
        QCOMPARE(list.at(0).info->tableId, u"t-o1"_s);
        QVERIFY(list.at(2).info);
        QCOMPARE(list.at(2).info->userId, u"w9"_s);
        // The lookup by link is a second way to the same details and has to keep to the restaurant
        // as well.
        const auto ready = runTask(center->getNotificationInfo(u"o1|100"_s));
        QVERIFY(ready);
        QCOMPARE(ready->orderItemName, u"Soup"_s);
        QCOMPARE(ready->orderCode, u"C-o1"_s);
    }

    void onlyLiveNotificationsAreAnnounced()
    {
        QList<qint64> announced;
        connect(center.get(), &NotificationCenter::notificationAdded, this,
            [&announced](const PosNotification &n) { announced << n.id; });
        // Neither a waiter nor a stored row is needed for the signal: init() leaves the waiter
        // empty and this record is not in the store.
        center->addNotification(notification(8, NotificationType::kitchenReady, {}, {}, {}));
        center->addNotification(notification(9, NotificationType::kitchenReady, {}, {}, {}, true));
        QCOMPARE(announced, QList<qint64> {8});
    }
};

// Runs on a QCoreApplication without any GUI, which still gives the event loop that the QTRY
// checks wait in.
QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_notification_center.moc"
