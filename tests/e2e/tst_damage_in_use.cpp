// The database file is found damaged while a till is in use: the error
// screen shows, and after "Continue" the program starts again from its start
// page under new providers; the sign-in that follows downloads the settings
// into the new file, so the floor plan, the menu and the staff are back
// without a restart.
#include "db/db.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "helpers/exceptions.h"
#include "models/helpers/uuid_gen.h"
#include "models/pos_finance_transaction.h"
#include "models/pos_invoice.h"
#include "models/pos_invoice_item.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_user_shift.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screens/app_root.h"
#include "screens/error/error_screen.h"
#include "test_db_env.h"
#include "widget/big_button.h"
#include "widget/route_names.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

qsizetype rowCount(const QString &table)
{
    return runTask(DB::query(table, {})).size();
}

// Lines enough for a tree of many pages, one of whose middle pages is then
// overwritten on disk.
void addBulkLines()
{
    QList<Row> lines;
    for (int i = 0; i < 3000; ++i) {
        lines.append({{u"id"_s, 0}, {u"local_id"_s, u"bulk-%1"_s.arg(i)}, {u"order_id"_s, u"bulk"_s},
            {u"comment"_s, QString(300, u'x')}});
    }
    runTask(DB::insertRows(u"pos_order_item"_s, lines));
}

// What the till holds and has not uploaded yet: an order paid in cash with
// its lines and invoice, a cash movement and a waiter shift.
struct Unsent
{
    QString orderId;
    QStringList lineIds;
    QString invoiceId;
    QString movementId;
    QString shiftLid;
};

Unsent addUnsent()
{
    Unsent u;
    PosOrder order(newTimeUuid());
    order.restaurantId = kDemoRestaurant;
    order.userId = kDemoCashier;
    order.status = OrderStatus::paid;
    order.comment = u"paid before the damage"_s;
    u.orderId = order.id;
    runTask(DB::insert(u"pos_order"_s, order.toJsonDB()));
    for (int i = 0; i < 2; ++i) {
        PosOrderItem line(u"m1"_s, u"Dish %1"_s.arg(i), 4.5, 1, 1);
        line.localId = newTimeUuid();
        line.orderId = order.id;
        line.restaurantId = kDemoRestaurant;
        u.lineIds.append(line.localId);
        runTask(DB::insert(u"pos_order_item"_s, line.toJsonDB()));
    }
    PosInvoice invoice = PosInvoice::makeNew(
        kDemoRestaurant, QString(), order.id, kDemoCashier, 1, u"2026-12-16 10:00:00"_s);
    invoice.status = InvoiceStatus::paid;
    invoice.amount = 9;
    u.invoiceId = invoice.id;
    runTask(DB::insert(u"pos_invoice"_s, invoice.toJsonDB()));
    PosInvoiceItem item;
    item.localId = newTimeUuid();
    item.invoiceId = invoice.id;
    runTask(DB::insert(u"pos_invoice_item"_s, item.toJsonDB()));
    PosFinanceTransaction move;
    move.localId = newTimeUuid();
    move.restaurantId = kDemoRestaurant;
    move.userId = kDemoCashier;
    move.comment = u"change for the till"_s;
    move.sumFrom = 20;
    u.movementId = move.localId;
    runTask(DB::insert(u"pos_finance_transaction"_s, move.toJsonDB()));
    PosUserShift shift;
    shift.lid = newTimeUuid();
    shift.restaurantId = kDemoRestaurant;
    shift.userId = kDemoCashier;
    shift.startDate = u"2026-12-16 08:00:00"_s;
    shift.endDate = u"2026-12-16 09:30:00"_s;
    u.shiftLid = shift.lid;
    runTask(DB::insert(u"pos_user_shift"_s, shift.toJsonDB()));
    return u;
}

} // namespace

class TestDamageInUse : public E2eTest
{
    Q_OBJECT

    // "Continue" on the error screen; when the new file could not take
    // everything over, the screen names what was left behind, and
    // "Continue" again goes on. Returns what was named.
    QString continueFromTheErrorScreen(AppRoot *root)
    {
        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
        const auto naming = [root] {
            const ErrorScreen *screen = root->errorScreen();
            return screen && !screen->busy() && screen->notCarried()->isVisible();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(root->navigator() || naming(), kServerWaitMs); }();
        if (!naming())
            return QString();
        const QString named = root->errorScreen()->notCarried()->text();
        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
        return named;
    }

private slots:
    void continueStartsAgainAndTheSignInBringsTheSettingsBack()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        if (QTest::currentTestFailed())
            return;
        // The shift opened at the sign-in is on the server.
        QVERIFY(_till->syncRound());
        AppRoot *root = _till->run()->root;
        const ProviderTree *before = root->providers();
        QVERIFY(before);
        QVERIFY(!before->restaurant().tables().isEmpty());
        const qsizetype tables = rowCount(u"pos_table"_s);
        const qsizetype menu = rowCount(u"pos_menu"_s);
        const qsizetype staff = rowCount(u"pos_user"_s);
        QVERIFY(tables > 0 && menu > 0 && staff > 0);

        addBulkLines();
        QVERIFY(damageMiddlePage(QDir(DB::documentsPath()).filePath(DB::fileName()), u"pos_order_item"_s));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_order_item"_s)));
        QTRY_VERIFY(root->errorScreen());
        QVERIFY(!root->providers());

        QStringList routesShown;
        connect(root, &AppRoot::screenShown, root, [root, &routesShown] {
            if (Navigator *navigator = root->navigator())
                routesShown.append(Navigator::routeName(navigator->currentPage()));
        });
        continueFromTheErrorScreen(root);
        QTRY_VERIFY_WITH_TIMEOUT(root->navigator(), kServerWaitMs);
        QCOMPARE(routesShown, QStringList {routes::start});
        const ProviderTree *after = root->providers();
        QVERIFY(after && after != before);
        QCOMPARE(rowCount(u"pos_table"_s), 0);

        // The stored session goes on to the sign-in, whose first step
        // downloads the settings into the new file.
        _till->signInAgainHere(kDemoCashier, routes::orders);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(root->providers(), after);
        QCOMPARE(rowCount(u"pos_table"_s), tables);
        QCOMPARE(rowCount(u"pos_menu"_s), menu);
        QCOMPARE(rowCount(u"pos_user"_s), staff);
        QTRY_COMPARE(after->restaurant().tables().size(), before->restaurant().tables().size());
    }

    // What the till had not uploaded when its file was found damaged is
    // carried into the new file, also from past the damaged page, and
    // reaches the server once after "Continue" and the PIN.
    void unsentRecordsReachTheServerOnceAfterContinue()
    {
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_till->syncRound());
        AppRoot *root = _till->run()->root;
        // The unsent records come after the bulk lines, so that a reading of
        // the lines in order meets the damaged page before them.
        addBulkLines();
        const Unsent unsent = addUnsent();
        QVERIFY(damageMiddlePage(QDir(DB::documentsPath()).filePath(DB::fileName()), u"pos_order_item"_s));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_order_item"_s)));
        QTRY_VERIFY(root->errorScreen());
        QCOMPARE(_service->uploadsCarrying(unsent.orderId), 0);

        continueFromTheErrorScreen(root);
        QTRY_VERIFY_WITH_TIMEOUT(root->navigator(), kServerWaitMs);
        _till->signInAgainHere(kDemoCashier, routes::orders);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(_till->syncUntil([&] { return _service->paidOnServer(unsent.orderId); }));
        QVERIFY(_till->syncRound());

        const auto &sync = _service->hosts.balancer().state().restaurants().sync();
        const auto held = [&](const QString &list, const QString &column, const QString &value) {
            return sync
                .records(kDemoRestaurant, list,
                    [&](const QJsonObject &r) { return r.value(column).toString() == value; })
                .size();
        };
        QCOMPARE(_service->uploadsCarrying(unsent.orderId), 1);
        for (const QString &line : unsent.lineIds)
            QCOMPARE(held(u"order_items"_s, u"local_id"_s, line), 1);
        QCOMPARE(held(u"invoices"_s, u"id"_s, unsent.invoiceId), 1);
        QCOMPARE(held(u"transactions"_s, u"local_id"_s, unsent.movementId), 1);
        QCOMPARE(_service->uploadsCarrying(unsent.movementId), 1);
        QCOMPARE(held(u"user_shifts"_s, u"start_date"_s, u"2026-12-16 08:00:00"_s), 1);
        QCOMPARE(_service->uploadsCarrying(unsent.shiftLid), 1);
    }
};

QTEST_MAIN(TestDamageInUse)
#include "tst_damage_in_use.moc"
