// Cash shifts with their waiter shifts, waiter shifts, cash movements,
// finance categories and the PIN check.
#include "helpers/exceptions.h"
#include "store_fixture.h"
#include "stores/shift_store.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

PosUserShift userShift(const QString &lid, const QString &restaurant, const QString &user,
    const QString &start, const QString &end = {}, qint64 syncDate = 5, qint64 id = 0)
{
    PosUserShift s;
    s.id = id;
    s.lid = lid;
    s.restaurantId = restaurant;
    s.userId = user;
    s.startDate = start;
    s.endDate = end;
    s.syncDate = syncDate;
    return s;
}

PosCashShift cashShift(const QString &lid, const QString &restaurant, const QString &start, bool open)
{
    PosCashShift s(lid);
    s.restaurantId = restaurant;
    s.userId = u"u1"_s;
    s.startDate = start;
    s.isOpen = open;
    s.syncDate = 5;
    return s;
}

PosUser user(const QString &id, const QString &pin)
{
    PosUser u(id, u"User "_s + id, Role::user, 1);
    u.pin = pin;
    return u;
}

PosFinanceCategory category(qint64 id, const QString &restaurant, bool displayPos)
{
    PosFinanceCategory c;
    c.id = id;
    c.restaurantId = restaurant;
    c.name = u"Category %1"_s.arg(id);
    c.displayPos = displayPos;
    return c;
}

QString columnText(const Row &row, const char *column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

qint64 columnNumber(const Row &row, const char *column)
{
    return row.value(QString::fromLatin1(column)).toLongLong();
}

using Write = std::function<QCoro::Task<QString>(ShiftStore &)>;

} // namespace

Q_DECLARE_METATYPE(Write)

class TestShiftStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StoreFixture> _f;
    std::unique_ptr<ShiftStore> _store;

    ShiftStore &store() { return *_store; }

private slots:
    void init()
    {
        _f = std::make_unique<StoreFixture>();
        _store = std::make_unique<ShiftStore>(_f->context());
    }
    void cleanup()
    {
        _store.reset();
        _f.reset();
    }

    void openingACashShiftStartsAWaiterShiftForTheSameUser()
    {
        PosCashShift shift(u"cash-lid"_s);
        shift.userId = u"u1"_s;
        shift.startOfShift = 150.5;
        shift.startComm = u"float counted"_s;
        QCOMPARE(runTask(store().addCashShift(shift)), u"cash-lid"_s);

        const QList<Row> cash = StoreFixture::rows(u"pos_cash_shift"_s);
        QCOMPARE(cash.size(), 1);
        QCOMPARE(columnText(cash[0], "lid"), u"cash-lid"_s);
        QCOMPARE(columnText(cash[0], "restaurant_id"), u"r1"_s);
        QCOMPARE(columnText(cash[0], "start_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnText(cash[0], "end_date"), QString());
        QCOMPARE(columnNumber(cash[0], "is_open"), 1);
        QCOMPARE(columnNumber(cash[0], "sync_date"), 0);
        QCOMPARE(cash[0].value(u"start_of_shift"_s).toDouble(), 150.5);

        const QList<Row> waiter = StoreFixture::rows(u"pos_user_shift"_s);
        QCOMPARE(waiter.size(), 1);
        QVERIFY(!columnText(waiter[0], "lid").isEmpty());
        QVERIFY(columnText(waiter[0], "lid") != u"cash-lid"_s);
        QCOMPARE(columnNumber(waiter[0], "id"), 0);
        QCOMPARE(columnText(waiter[0], "user_id"), u"u1"_s);
        QCOMPARE(columnText(waiter[0], "restaurant_id"), u"r1"_s);
        QCOMPARE(columnText(waiter[0], "start_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnText(waiter[0], "end_date"), QString());
        QCOMPARE(columnNumber(waiter[0], "sync_date"), 0);
    }

    void aCashShiftIsNeverStoredWithoutItsWaiterShift()
    {
        StoreFixture::failOn(u"INSERT"_s, u"pos_user_shift"_s);
        PosCashShift shift(u"cash-lid"_s);
        shift.userId = u"u1"_s;
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(store().addCashShift(shift)));
        QCOMPARE(StoreFixture::rows(u"pos_cash_shift"_s).size(), 0);
    }

    void closingACashShiftEndsEveryRunningWaiterShiftOfItsRestaurant()
    {
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s).toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w2"_s, u"r1"_s, u"u2"_s, u"2024-05-01 09:00:00"_s).toJsonDB());
        StoreFixture::insert(u"pos_user_shift"_s,
            userShift(u"w3"_s, u"r1"_s, u"u3"_s, u"2024-05-01 07:00:00"_s, u"2024-05-01 08:30:00"_s)
                .toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w4"_s, u"r2"_s, u"u4"_s, u"2024-05-01 08:00:00"_s).toJsonDB());

        const std::optional<PosCashShift> open = runTask(store().getOpenCashShift());
        QVERIFY(open);
        PosCashShift closing = *open;
        closing.endOfShift = 320;
        closing.endComm = u"counted"_s;
        QCOMPARE(runTask(store().closeCashShift(closing)), u"c1"_s);

        const QList<Row> cash = StoreFixture::rows(u"pos_cash_shift"_s);
        QCOMPARE(cash.size(), 1);
        QCOMPARE(columnNumber(cash[0], "is_open"), 0);
        QCOMPARE(columnText(cash[0], "end_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(cash[0].value(u"end_of_shift"_s).toDouble(), 320.0);
        QCOMPARE(columnText(cash[0], "end_comm"), u"counted"_s);
        QCOMPARE(columnNumber(cash[0], "sync_date"), 0);

        const QList<Row> waiters = StoreFixture::rows(u"pos_user_shift"_s, {}, {}, u"lid"_s);
        QCOMPARE(waiters.size(), 4);
        for (int i : {0, 1}) {
            QCOMPARE(columnText(waiters[i], "end_date"), u"2024-05-01 13:04:05"_s);
            QCOMPARE(columnNumber(waiters[i], "sync_date"), 0);
        }
        // Already ended, and another restaurant's: untouched.
        QCOMPARE(columnText(waiters[2], "end_date"), u"2024-05-01 08:30:00"_s);
        QCOMPARE(columnNumber(waiters[2], "sync_date"), 5);
        QCOMPARE(columnText(waiters[3], "end_date"), QString());
        QCOMPARE(columnNumber(waiters[3], "sync_date"), 5);
        QVERIFY(!runTask(store().getOpenCashShift()));
    }

    // A synchronisation round lands between the form reading the open shift
    // and the close: the server id and number it gave the shift are kept.
    void aRoundBeforeTheCloseKeepsTheServerIds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Write>("close");
        QTest::newRow("cash shift")
            << u"pos_cash_shift"_s << Write([](ShiftStore &s) -> QCoro::Task<QString> {
                   const std::optional<PosCashShift> open = co_await s.getOpenCashShift();
                   co_await DB::rawUpdate(u"UPDATE pos_cash_shift SET id = 77, num = 12, sync_date = 9"_s);
                   co_return co_await s.closeCashShift(*open);
               });
        QTest::newRow("waiter shift")
            << u"pos_user_shift"_s << Write([](ShiftStore &s) -> QCoro::Task<QString> {
                   const std::optional<PosUserShift> open = co_await s.getOpenUserShift(u"u1"_s);
                   co_await DB::rawUpdate(u"UPDATE pos_user_shift SET id = 77, sync_date = 9"_s);
                   co_return co_await s.closeUserShift(*open);
               });
    }

    void aRoundBeforeTheCloseKeepsTheServerIds()
    {
        QFETCH(QString, table);
        QFETCH(Write, close);
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s).toJsonDB());
        runTask(close(store()));
        const QList<Row> rows = StoreFixture::rows(table);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(columnNumber(rows[0], "id"), 77);
        if (table == u"pos_cash_shift"_s) {
            QCOMPARE(columnNumber(rows[0], "num"), 12);
            QCOMPARE(columnNumber(rows[0], "is_open"), 0);
        }
        QCOMPARE(columnText(rows[0], "end_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnNumber(rows[0], "sync_date"), 0);
    }

    // A close writes exactly the row it means: the shift as stored now
    // (whatever lid a round gave it), never a shift ended elsewhere, never
    // two rows it cannot tell apart; a miss stores nothing and says so.
    void closingAWaiterShiftWritesExactlyItsRow_data()
    {
        QTest::addColumn<QList<PosUserShift>>("stored");
        QTest::addColumn<QString>("refusal"); // empty: the first stored row ends
        const PosUserShift again
            = userShift(u"w-round"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s, {}, 9, 77);
        QTest::newRow("stored again under another lid") << QList<PosUserShift> {again} << QString();
        QTest::newRow("without lid, beside others without lid")
            << QList<PosUserShift> {userShift({}, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s, {}, 9, 501),
                   userShift({}, u"r1"_s, u"u2"_s, u"2024-05-01 08:01:00"_s, {}, 9, 502),
                   userShift({}, u"r2"_s, u"u1"_s, u"2024-05-01 08:00:00"_s, {}, 9, 503)}
            << QString();
        QTest::newRow("ended elsewhere") << QList<PosUserShift> {userShift(
            u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s, u"2024-05-01 12:00:00"_s, 9)}
                                         << u"shift_not_found"_s;
        QTest::newRow("two rows of one shift") << QList<PosUserShift> {again, again} << u"row_ambiguous"_s;
    }

    void closingAWaiterShiftWritesExactlyItsRow()
    {
        QFETCH(QList<PosUserShift>, stored);
        QFETCH(QString, refusal);
        for (const PosUserShift &shift : stored)
            StoreFixture::insert(u"pos_user_shift"_s, shift.toJsonDB());
        const QList<Row> before = StoreFixture::rows(u"pos_user_shift"_s);
        // What the form read before the round.
        const PosUserShift read = userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s);
        try {
            runTask(store().closeUserShift(read));
            QVERIFY2(refusal.isEmpty(), "the close went through");
        } catch (const HandledException &e) {
            QCOMPARE(e.code, refusal);
        }
        const QList<Row> after = StoreFixture::rows(u"pos_user_shift"_s);
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (i == 0 && refusal.isEmpty()) {
                QCOMPARE(columnText(after[i], "end_date"), u"2024-05-01 13:04:05"_s);
                QCOMPARE(columnNumber(after[i], "sync_date"), 0);
                QCOMPARE(columnNumber(after[i], "id"), columnNumber(before[i], "id"));
            } else {
                QCOMPARE(after[i], before[i]);
            }
        }
    }

    // A cash shift that came without a lid is closed by its server id: the
    // other shifts without one keep their ends.
    void aCashShiftWithoutLidClosesAlone()
    {
        PosCashShift closed = cashShift(QString(), u"r1"_s, u"2024-04-30 08:00:00"_s, false);
        closed.id = 10;
        closed.endDate = u"2024-04-30 20:00:00"_s;
        PosCashShift open = cashShift(QString(), u"r1"_s, u"2024-05-01 08:00:00"_s, true);
        open.id = 11;
        StoreFixture::insert(u"pos_cash_shift"_s, closed.toJsonDB());
        StoreFixture::insert(u"pos_cash_shift"_s, open.toJsonDB());
        runTask(store().closeCashShift(*runTask(store().getOpenCashShift())));
        const QList<Row> rows = StoreFixture::rows(u"pos_cash_shift"_s);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(columnText(rows[0], "end_date"), u"2024-04-30 20:00:00"_s);
        QCOMPARE(columnNumber(rows[0], "sync_date"), 5);
        QCOMPARE(columnNumber(rows[1], "is_open"), 0);
        QCOMPARE(columnText(rows[1], "end_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnNumber(rows[1], "sync_date"), 0);
        QVERIFY_THROWS_EXCEPTION(HandledException, runTask(store().closeCashShift(open)));
    }

    void aCashShiftStaysOpenWhenItsWaiterShiftsCannotBeClosed()
    {
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s).toJsonDB());
        StoreFixture::failOn(u"UPDATE"_s, u"pos_user_shift"_s);
        const PosCashShift open = *runTask(store().getOpenCashShift());
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(store().closeCashShift(open)));
        const std::optional<PosCashShift> still = runTask(store().getOpenCashShift());
        QVERIFY(still);
        QCOMPARE(still->syncDate, 5);
    }

    void theOpenCashShiftIsTheOneStartedLastInTheRestaurant()
    {
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"early"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"late"_s, u"r1"_s, u"2024-05-01 10:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"closed"_s, u"r1"_s, u"2024-05-01 12:00:00"_s, false).toJsonDB());
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"other"_s, u"r2"_s, u"2024-05-01 11:00:00"_s, true).toJsonDB());

        const std::optional<PosCashShift> open = runTask(store().getOpenCashShift());
        QVERIFY(open);
        QCOMPARE(open->lid, u"late"_s);
        QVERIFY(open->isOpen);

        _f->session.reset();
        QVERIFY(!runTask(store().getOpenCashShift()));
        _f->session = PosSession {};
        QVERIFY(!runTask(store().getOpenCashShift()));
    }

    void waiterShiftsOpenAndClosePerUserAndRestaurant()
    {
        StoreFixture::insert(u"pos_user_shift"_s,
            userShift(u"elsewhere"_s, u"r2"_s, u"u1"_s, u"2024-05-01 12:00:00"_s).toJsonDB());
        QVERIFY(!runTask(store().getOpenUserShift(u"u1"_s)));

        PosUserShift shift;
        shift.lid = u"w-new"_s;
        shift.userId = u"u1"_s;
        QCOMPARE(runTask(store().addUserShift(shift)), u"w-new"_s);

        std::optional<PosUserShift> open = runTask(store().getOpenUserShift(u"u1"_s));
        QVERIFY(open);
        QCOMPARE(open->lid, u"w-new"_s);
        QCOMPARE(open->restaurantId, u"r1"_s);
        QCOMPARE(open->startDate, u"2024-05-01 13:04:05"_s);
        QCOMPARE(open->syncDate, 0);
        QVERIFY(!runTask(store().getOpenUserShift(u"u2"_s)));

        _f->clock.advanceSecs(3600);
        PosUserShift stored = *open;
        stored.syncDate = 9;
        QCOMPARE(runTask(store().closeUserShift(stored)), u"w-new"_s);
        QVERIFY(!runTask(store().getOpenUserShift(u"u1"_s)));
        const QList<Row> rows = StoreFixture::rows(u"pos_user_shift"_s, u"lid = ?"_s, {u"w-new"_s});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(columnText(rows[0], "end_date"), u"2024-05-01 14:04:05"_s);
        QCOMPARE(columnNumber(rows[0], "sync_date"), 0);
    }

    // Another restaurant on this terminal numbers its shifts on its own: its
    // shift of the same server id (stored first), or of an id only it has,
    // never names its waiter here.
    void theStaffMemberOfAWaiterShiftIsFoundByTheShiftsServerId()
    {
        StoreFixture::insert(u"pos_user"_s, user(u"u1"_s, u"1111"_s).toJsonDB());
        StoreFixture::insert(u"pos_user"_s, user(u"u2"_s, u"2222"_s).toJsonDB());
        StoreFixture::insert(u"pos_user_shift"_s,
            userShift(u"w2"_s, u"r2"_s, u"u2"_s, u"2024-05-01 07:00:00"_s, {}, 5, 42).toJsonDB());
        StoreFixture::insert(u"pos_user_shift"_s,
            userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s, {}, 5, 42).toJsonDB());
        StoreFixture::insert(u"pos_user_shift"_s,
            userShift(u"w3"_s, u"r2"_s, u"u2"_s, u"2024-05-01 07:00:00"_s, {}, 5, 44).toJsonDB());

        const std::optional<PosUser> found = runTask(store().getShiftUser(42));
        QVERIFY(found);
        QCOMPARE(found->id, u"u1"_s);
        QVERIFY(!runTask(store().getShiftUser(43)));
        QVERIFY(!runTask(store().getShiftUser(44)));
        QVERIFY(!runTask(store().getShiftUser(0)));
        _f->session.reset();
        QVERIFY(!runTask(store().getShiftUser(42)));
    }

    void aCashMovementIsStoredUnderANewLocalId()
    {
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        PosFinanceTransaction movement(0, 7, u"change for the till"_s, 3, 0, u"c1"_s,
            ShiftTransactionType::income, 0, 25.5, TransactionType::income, u"u1"_s);
        movement.localId = u"caller-id"_s;
        const QString localId = runTask(store().addFinanceTransaction(movement));
        QVERIFY(!localId.isEmpty());
        QVERIFY(localId != u"caller-id"_s);

        const QList<Row> rows = StoreFixture::rows(u"pos_finance_transaction"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(columnText(rows[0], "local_id"), localId);
        QCOMPARE(columnText(rows[0], "restaurant_id"), u"r1"_s);
        QCOMPARE(columnText(rows[0], "tr_date"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnText(rows[0], "created"), u"2024-05-01 13:04:05"_s);
        QCOMPARE(columnText(rows[0], "shift_lid"), u"c1"_s);
        QCOMPARE(rows[0].value(u"sum_to"_s).toDouble(), 25.5);
        QCOMPARE(columnNumber(rows[0], "sync_date"), 0);
    }

    // A movement is filed under the cash shift it names only while that
    // shift is stored as open in the restaurant, with the shift's ids as
    // stored then; otherwise nothing is stored and the caller is told.
    void aCashMovementNeedsItsShiftOpenAsStored_data()
    {
        QTest::addColumn<QString>("lid"); // of the shift the movement names
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<qint64>("storedId");
        QTest::addColumn<QString>("storedLid");
        QTest::newRow("open, by its lid") << u"c1"_s << qint64(0) << QString() << qint64(11) << u"c1"_s;
        QTest::newRow("open, by the server's id of a shift without a lid")
            << QString() << qint64(12) << QString() << qint64(12) << QString();
        QTest::newRow("closed") << u"c2"_s << qint64(0) << u"cash_shift_closed"_s << qint64(0) << QString();
        QTest::newRow("of another restaurant")
            << u"c3"_s << qint64(0) << u"cash_shift_closed"_s << qint64(0) << QString();
        QTest::newRow("unknown") << u"c9"_s << qint64(0) << u"cash_shift_closed"_s << qint64(0) << QString();
        QTest::newRow("none named") << QString() << qint64(0) << u"cash_shift_closed"_s << qint64(0)
                                    << QString();
    }

    void aCashMovementNeedsItsShiftOpenAsStored()
    {
        QFETCH(QString, lid);
        QFETCH(qint64, id);
        QFETCH(QString, refused);
        QFETCH(qint64, storedId);
        QFETCH(QString, storedLid);
        PosCashShift open = cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true);
        open.id = 11;
        PosCashShift fromServer = cashShift(QString(), u"r1"_s, u"2024-05-01 08:00:00"_s, true);
        fromServer.id = 12;
        PosCashShift closed = cashShift(u"c2"_s, u"r1"_s, u"2024-05-01 07:00:00"_s, false);
        PosCashShift elsewhere = cashShift(u"c3"_s, u"r2"_s, u"2024-05-01 08:00:00"_s, true);
        for (const PosCashShift &shift : {open, fromServer, closed, elsewhere})
            StoreFixture::insert(u"pos_cash_shift"_s, shift.toJsonDB());
        const PosFinanceTransaction movement(0, 7, QString(), 3, id, lid, ShiftTransactionType::income, 0, 5,
            TransactionType::income, u"u1"_s);
        QString code;
        try {
            runTask(store().addFinanceTransaction(movement));
        } catch (const HandledException &e) {
            code = e.code;
        }
        QCOMPARE(code, refused);
        const QList<Row> rows = StoreFixture::rows(u"pos_finance_transaction"_s);
        QCOMPARE(rows.size(), refused.isEmpty() ? 1 : 0);
        if (rows.isEmpty())
            return;
        QCOMPARE(columnNumber(rows[0], "shift_id"), storedId);
        QCOMPARE(columnText(rows[0], "shift_lid"), storedLid);
    }

    void onlyTheCategoriesShownOnTheTerminalAreListed()
    {
        StoreFixture::insert(u"pos_finance_category"_s, category(1, u"r1"_s, true).toJsonDB());
        StoreFixture::insert(u"pos_finance_category"_s, category(2, u"r1"_s, false).toJsonDB());
        StoreFixture::insert(u"pos_finance_category"_s, category(3, u"r2"_s, true).toJsonDB());
        StoreFixture::insert(u"pos_finance_category"_s, category(4, u"r1"_s, true).toJsonDB());

        const QList<PosFinanceCategory> list = runTask(store().getFinanceCategoryList());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, 1);
        QCOMPARE(list[1].id, 4);

        _f->session.reset();
        QVERIFY(runTask(store().getFinanceCategoryList()).isEmpty());
    }

    void checkPin_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("passes");

        QTest::newRow("own PIN") << u"u1"_s << u"1234"_s << true;
        QTest::newRow("another user's PIN") << u"u1"_s << u"9876"_s << false;
        QTest::newRow("wrong PIN") << u"u1"_s << u"1235"_s << false;
        QTest::newRow("part of the PIN") << u"u1"_s << u"123"_s << false;
        QTest::newRow("PIN with a space") << u"u1"_s << u"1234 "_s << false;
        QTest::newRow("unknown user") << u"nobody"_s << u"1234"_s << false;
        QTest::newRow("letters differ in case") << u"u3"_s << u"ab12"_s << false;
        QTest::newRow("empty PIN of a user without one") << u"u4"_s << QString() << false;
        // The staff table holds the company's colleagues of other restaurants.
        QTest::newRow("colleague of another restaurant alone") << u"u5"_s << u"5555"_s << false;
        QTest::newRow("colleague of both restaurants") << u"u6"_s << u"6666"_s << true;
    }

    void checkPin()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pin);
        QFETCH(bool, passes);
        StoreFixture::insert(u"pos_user"_s, user(u"u1"_s, u"1234"_s).toJsonDB());
        StoreFixture::insert(u"pos_user"_s, user(u"u2"_s, u"9876"_s).toJsonDB());
        StoreFixture::insert(u"pos_user"_s, user(u"u3"_s, u"AB12"_s).toJsonDB());
        StoreFixture::insert(u"pos_user"_s, user(u"u4"_s, QString()).toJsonDB());
        PosUser elsewhere = user(u"u5"_s, u"5555"_s);
        elsewhere.restaurantIds = {u"r2"_s};
        PosUser both = user(u"u6"_s, u"6666"_s);
        both.restaurantIds = {u"r2"_s, u"r1"_s};
        StoreFixture::insert(u"pos_user"_s, elsewhere.toJsonDB());
        StoreFixture::insert(u"pos_user"_s, both.toJsonDB());
        QCOMPARE(runTask(store().checkPin(userId, pin)), passes);
    }

    void writesNeedASession_data()
    {
        QTest::addColumn<Write>("write");
        QTest::newRow("addCashShift") << Write([](ShiftStore &s) {
            PosCashShift shift(u"c"_s);
            shift.userId = u"u1"_s;
            return s.addCashShift(shift);
        });
        QTest::newRow("closeCashShift") << Write([](ShiftStore &s) {
            return s.closeCashShift(cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true));
        });
        QTest::newRow("addUserShift") << Write(
            [](ShiftStore &s) { return s.addUserShift(userShift(u"w"_s, QString(), u"u1"_s, QString())); });
        QTest::newRow("closeUserShift") << Write([](ShiftStore &s) {
            return s.closeUserShift(userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s));
        });
        QTest::newRow("addFinanceTransaction") << Write([](ShiftStore &s) {
            return s.addFinanceTransaction(PosFinanceTransaction(0, 7, QString(), 3, 0, u"c1"_s,
                ShiftTransactionType::income, 0, 5, TransactionType::income, u"u1"_s));
        });
    }

    void writesNeedASession()
    {
        QFETCH(Write, write);
        StoreFixture::insert(
            u"pos_cash_shift"_s, cashShift(u"c1"_s, u"r1"_s, u"2024-05-01 08:00:00"_s, true).toJsonDB());
        StoreFixture::insert(
            u"pos_user_shift"_s, userShift(u"w1"_s, u"r1"_s, u"u1"_s, u"2024-05-01 08:00:00"_s).toJsonDB());
        _f->session.reset();
        try {
            runTask(write(store()));
            QFAIL("the write went through without a session");
        } catch (const HandledException &e) {
            QCOMPARE(e.code, u"session_expired"_s);
        }
        for (const QString &table :
            {u"pos_cash_shift"_s, u"pos_user_shift"_s, u"pos_finance_transaction"_s}) {
            for (const Row &row : StoreFixture::rows(table))
                QCOMPARE(columnNumber(row, "sync_date"), 5);
        }
        QCOMPARE(StoreFixture::rows(u"pos_cash_shift"_s).size(), 1);
        QCOMPARE(StoreFixture::rows(u"pos_user_shift"_s).size(), 1);
        QCOMPARE(StoreFixture::rows(u"pos_finance_transaction"_s).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestShiftStore)
#include "tst_shift_store.moc"
