// The program signs in, the server refuses the session of a round, the
// person signs in again and the program ends: the refusal ends the refused
// session only, and the program goes down cleanly after it (the sanitizer
// build runs this whole path).
#include "e2e_terminal.h"
#include "e2e_test.h"
#include "helpers/async.h"
#include "providers/provider_tree.h"
#include "screens/app_root.h"
#include "screens/functions/functions_list.h"
#include "screens/login/login_screen.h"
#include "standin_hosts.h"
#include "standin_server.h"
#include "sync/sync_provider.h"
#include "widget/route_names.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace quelby;
using namespace quelby::test;

namespace {

const QString kOrdersPath = u"/pos/sync-pos-orders/"_s + kDemoRestaurant;

} // namespace

class TestRefusedSession : public E2eTest
{
    Q_OBJECT

private slots:
    void aRefusedSessionThenASignInThenTheEnd_data()
    {
        QTest::addColumn<bool>("held"); // the person signs out before the refusal arrives
        QTest::newRow("refused at once") << false;
        QTest::newRow("refusal answered while signing in again") << true;
    }
    void aRefusedSessionThenASignInThenTheEnd()
    {
        QFETCH(bool, held);
        _till->signInFresh(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        if (QTest::currentTestFailed())
            return;
        standin::StandinServer &server = _service->hosts.balancer();
        standin::Fault refusal = standin::Fault::answer(401, "unauthorized");
        refusal.times = 1;
        if (held)
            refusal.delayMs = 1500;
        server.setFault(kOrdersPath, refusal);
        const qsizetype before = server.requests(kOrdersPath).size();
        SyncProvider &sync = _till->run()->root->providers()->sync();
        fireAndForget(
            [](SyncProvider *engine) -> QCoro::Task<> {
                QCoro::Task<bool> round = engine->syncOrders(false, true);
                co_await std::move(round);
            }(&sync),
            u"refused round"_s);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(kOrdersPath).size(), before + 1, kServerWaitMs);
        if (held) {
            // The person signs out and in again while the answer is on its way.
            _till->openFunction(FunctionsList::Tile::signOut);
        }
        QTRY_COMPARE_WITH_TIMEOUT(_till->route(), routes::login, kServerWaitMs);
        _till->signInHere(u"cashier@quelby.test"_s, u"cashier-secret"_s, routes::orders);
        if (QTest::currentTestFailed())
            return;
        // The refused round has ended; the new session stays signed in.
        QTRY_VERIFY_WITH_TIMEOUT(!_till->run()->root->providers()->sync().isSyncing(), kServerWaitMs);
        QVERIFY(_till->syncRound());
        QCOMPARE(_till->route(), routes::orders);
        _till->end();
    }
};

QTEST_MAIN(TestRefusedSession)
#include "tst_refused_session.moc"
