// The database file is found damaged while a till is in use: the error
// screen shows, and after "Continue" the program starts again from its start
// page under new providers; the sign-in that follows downloads the settings
// into the new file, so the floor plan, the menu and the staff are back
// without a restart.
#include "db/db.h"
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "helpers/exceptions.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "run_task.h"
#include "screens/app_root.h"
#include "screens/error/error_screen.h"
#include "test_db_env.h"
#include "widget/big_button.h"
#include "widget/route_names.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

qsizetype rowCount(const QString &table)
{
    return runTask(DB::query(table, {})).size();
}

} // namespace

class TestDamageInUse : public E2eTest
{
    Q_OBJECT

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

        // Lines enough for a tree of many pages; one of its middle pages is
        // then overwritten on disk.
        QList<Row> lines;
        for (int i = 0; i < 3000; ++i) {
            lines.append({{u"id"_s, 0}, {u"local_id"_s, u"bulk-%1"_s.arg(i)}, {u"order_id"_s, u"bulk"_s},
                {u"comment"_s, QString(300, u'x')}});
        }
        runTask(DB::insertRows(u"pos_order_item"_s, lines));
        QVERIFY(damageMiddlePage(QDir(DB::documentsPath()).filePath(DB::fileName()), u"pos_order_item"_s));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, runTask(DB::query(u"pos_order_item"_s)));
        QTRY_VERIFY(root->errorScreen());
        QVERIFY(!root->providers());

        QStringList routesShown;
        connect(root, &AppRoot::screenShown, root, [root, &routesShown] {
            if (Navigator *navigator = root->navigator())
                routesShown.append(Navigator::routeName(navigator->currentPage()));
        });
        QTest::mouseClick(root->errorScreen()->continueButton(), Qt::LeftButton);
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
};

QTEST_MAIN(TestDamageInUse)
#include "tst_damage_in_use.moc"
