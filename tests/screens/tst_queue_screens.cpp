// The wait list against the stand-in server: the rows by status, the three
// actions and their failures, the waiting counter on the injected clock, the
// invitation and cancel dialogs, and the new-entry form.
#include "answer_relay.h"
#include "db/db.h"
#include "l10n/app_localizations.h"
#include "message_dialog_probe.h"
#include "models/helpers/json.h"
#include "models/pos_table.h"
#include "navigator_fixture.h"
#include "network/network.h"
#include "network/server_url.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/online/online_controls.h"
#include "screens/online/order_app_bar.h"
#include "screens/queue/queue_api_screen.h"
#include "screens/queue/queue_dialogs.h"
#include "screens/queue/queue_form.h"
#include "screens/queue/queue_list_item.h"
#include "sign_in_fixture.h"
#include "standin_restaurants.h"
#include "standin_server.h"
#include "standin_state.h"
#include "sync/order_polling.h"
#include "sync/sync_provider.h"
#include "widget/dialog_guard.h"
#include "widget/dropdown_box.h"
#include "widget/form_button_group.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(quelby::UsersQueueStatus)

namespace {

const QString kRestaurant = SignInFixture::kRestaurant;
// One of the tables signIn() loads, so a row that carries this id can show it as "Terrace -
// Terrace 10", the area followed by the table.
const QString kTableId = u"7a000000-0000-4000-8000-001000000004"_s; // Terrace 10

// Builds one entry as the poll delivers it. Only the id, status and table vary; the name follows
// the id, so 40 gives "Guest 40", and the fixed start date gives each row the time 12:00.
QJsonObject entryJson(qint64 id, int status, const QString &tableId = {})
{
    return QJsonObject {{u"id"_s, id}, {u"session_id"_s, QString()}, {u"restaurant_id"_s, kRestaurant},
        {u"guest_count"_s, 3}, {u"name"_s, u"Guest %1"_s.arg(id)}, {u"phone"_s, QString()},
        {u"email"_s, QString()}, {u"comment"_s, QString()}, {u"start_date"_s, u"2024-05-01 12:00:00"_s},
        {u"invitation_date"_s, QString()}, {u"waiting_date"_s, QString()}, {u"avg_waiting"_s, 0},
        {u"table_id"_s, tableId}, {u"user_id"_s, QString()}, {u"waiter_message"_s, QString()},
        {u"pre_status"_s, 0}, {u"status"_s, status}};
}

// Changing the language posts LanguageChange events. They are delivered here, and no other kind
// with them, so a caller can compare the new texts on the next line without running the event
// loop.
void switchLanguage(const QString &language)
{
    AppLocalizations::setCurrent(QLocale(language));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QJsonObject bodyOf(const standin::RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace


class TestQueueScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInFixture> _f;
    // Holds the pages under test. cleanup() drops it before _f, because those pages were built on
    // the fixture's tree.
    std::unique_ptr<NavigatorFixture> _nav;
    // Names of the routes opened through the placeholders of showScreen(), in the order they were
    // opened.
    QStringList _pushed;

    standin::StandinServer &server() { return _f->hosts->balancer(); }
    // A dropped connection moves the terminal to the direct host: both count.
    QList<standin::RecordedRequest> received(const QString &path)
    {
        // The balancer's requests come first and the direct host's after them, whatever their real
        // order, so use the result for counting and not for sequence.
        return _f->hosts->balancer().requests(path) + _f->hosts->direct().requests(path);
    }
    // The answer to the next post on `path` is lost: after the server carried
    // it out, or with the connection dropped once the post was read.
    // With `timedOut`, no answer comes at all and nothing is carried out.
    void loseNextAnswer(const QString &path, bool carriedOut, bool timedOut = false)
    {
        // The fault goes to the host in use at this moment, so call this right before the action
        // that is to lose its answer. If the terminal changed hosts in between, the post would
        // meet no fault.
        standin::StandinServer &host = ServerUrl::useBalancer() ? _f->hosts->balancer() : _f->hosts->direct();
        // carriedOut wins over timedOut, so the second flag matters only when the server is not to
        // act.
        const standin::Fault loss = carriedOut ? standin::Fault::lostAnswer()
            : timedOut                         ? standin::Fault::timeout()
                                               : standin::Fault::drop();
        // Spent on one post: when the test repeats the action, it is answered normally.
        host.setFault(path, loss.once());
    }
    // Counts the rows instead of finding one, so a guest listed twice is noticed.
    static int rowsNamed(QueueApiScreen *screen, const QString &name)
    {
        int found = 0;
        for (QueueListItem *row : screen->rows())
            found += row->customerText() == name ? 1 : 0;
        return found;
    }

    void signIn()
    {
        // The order matters: the sync needs the session, and the restaurant and its tables are
        // read after the settings have been synced. A failed check here fails init(), and QtTest
        // then skips the test function.
        _f->signIn(_f->session(u"u-owner"_s, Role::manager));
        _f->tree->updateSync();
        QVERIFY(runTask(_f->tree->sync().syncSettings()));
        // Both conditions are needed, as "not syncing" alone also holds before a sync has begun.
        QTRY_VERIFY(!_f->tree->sync().isSyncing() && _f->tree->sync().lastSync());
        runTask(_f->tree->restaurant().getRestaurant());
        runTask(_f->tree->restaurant().getTables());
        drainLoads();
    }

    // The default size is wide enough for the header and the form dialog; a test of the folded
    // layout passes a narrower one.
    QueueApiScreen *showScreen(QSize size = QSize(1280, 800))
    {
        _nav = std::make_unique<NavigatorFixture>(size);
        // These routes get an empty widget that records its name, so leaving the list can be
        // checked without building the sign-in or order screens.
        for (const QString &route : {routes::queueAddApi, routes::login, routes::ordersApi}) {
            _nav->get()->addUntypedRoute(route, [this, route](const std::any &) -> QWidget * {
                _pushed << route;
                return new QWidget;
            });
        }
        auto *screen = new QueueApiScreen(_f->platform.context, *_f->tree);
        _nav->get()->pushPage(screen);
        // Only warns on a time-out: QVERIFY returns without a value, so it cannot be used in a
        // function that returns a pointer. The caller's own checks fail next.
        if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }))
            qWarning("the wait list stayed loading");
        return screen;
    }

    // The wait list the next polls report.
    void reportEntries(const QJsonArray &entries, int times = -1)
    {
        const QJsonObject answer {
            {u"status"_s, u"ok"_s}, {u"items"_s, QJsonArray {}}, {u"user_queue_items"_s, entries}};
        standin::Fault fault = standin::Fault::jsonAnswer(answer);
        fault.times = times;
        server().setFault(u"/api/list-orders"_s, fault);
        // Polls at once instead of waiting for the timer.
        runTask(_f->tree->sync().polling()->loadOrdersApi(true));
        // A poll already on the wire may have answered with the old list.
        QTRY_COMPARE(_f->tree->sync().polling()->usersQueue().size(), entries.size());
    }

    static SmallButton *buttonOf(QWidget *root, const QString &text)
    {
        for (SmallButton *button : root->findChildren<SmallButton *>()) {
            if (button->text() == text && button->isVisible())
                return button;
        }
        return nullptr;
    }

    // Both dialogs are reached through static guards and not through the fixture, so they have to
    // be ended explicitly, or one left open would still be found by the next test.
    void dismissAll()
    {
        if (OverlayRoute *route = DialogGuard::message().route())
            route->finish();
        if (OverlayRoute *route = DialogGuard::form().route())
            route->finish();
        settle();
    }

    // Null when no form dialog is open, which the tests also use to check that it has closed.
    static QWidget *formDialog() { return DialogGuard::form().route(); }
    // The new-entry form, as a dialog over the list or as a page of its own;
    // none when the dialog did not come.
    QueueForm *openForm(QueueApiScreen *screen, bool dialog)
    {
        // The page is pushed directly and not through the "Add to queue" button, because at the
        // default width that button opens the dialog.
        if (!dialog) {
            auto *form = new QueueForm(*_f->tree, _f->clock, false);
            _nav->get()->pushPage(form);
            return form;
        }
        screen->addButton()->click();
        // The dialog appears some time after the click. On a time-out the null result is left for
        // the caller's QVERIFY to report.
        if (!QTest::qWaitFor([] { return formDialog() != nullptr; }))
            return nullptr;
        return formDialog()->findChild<QueueForm *>();
    }

private slots:
    // Runs before each data row too, so faults, request logs and pushed routes start afresh each
    // time.
    void init()
    {
        _f = std::make_unique<SignInFixture>();
        _pushed.clear();
        signIn();
    }

    void cleanup()
    {
        // Dialogs go first, then the pages, then the loads still running are drained, and the
        // fixture that all of them use goes last.
        dismissAll();
        _nav.reset();
        settle();
        drainLoads();
        _f.reset();
    }

    // ---- rows

    void rowShowsLabelAndActionsOfItsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("cancelAndInvite");
        QTest::addColumn<bool>("seat");
        // An empty colour means that the colour is not compared for this status, as there is no
        // label to paint.
        QTest::newRow("none") << 0 << QString() << QString() << false << false;
        QTest::newRow("isNew") << 1 << u"NEW"_s << u"#ed4321"_s << true << false;
        QTest::newRow("notification") << 2 << u"NOTIFIED"_s << u"#2c5c5d"_s << false << false;
        QTest::newRow("cancelClient") << 3 << u"CANCELED"_s << u"#b9bebd"_s << false << false;
        QTest::newRow("cancelWaiter") << 4 << u"CANCELED"_s << u"#b9bebd"_s << false << false;
        QTest::newRow("invitation") << 5 << u"INVITED"_s << u"#2c5c5d"_s << false << true;
        QTest::newRow("seated") << 6 << u"SEATED"_s << u"#2c5c5d"_s << false << false;
        QTest::newRow("close") << 7 << u"CLOSED"_s << u"#ed4321"_s << false << false;
    }

    void rowShowsLabelAndActionsOfItsStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        QFETCH(bool, cancelAndInvite);
        QFETCH(bool, seat);
        // The entry has a table whatever its status, so the table text is expected in all eight
        // cases, even where the label is empty.
        reportEntries({entryJson(70, status, kTableId)});
        QueueApiScreen *screen = showScreen();
        QCOMPARE(screen->rows().size(), 1);
        QueueListItem *row = screen->rows().first();
        QCOMPARE(row->statusBox()->labelText(), label);
        if (!colour.isEmpty())
            QCOMPARE(row->statusBox()->labelColor().name(), colour);
        QCOMPARE(row->statusBox()->labelPixelSize(), 12);
        QCOMPARE(row->statusBox()->tableText(), u"Terrace - Terrace 10"_s);
        QCOMPARE(row->cancelButton()->isVisible(), cancelAndInvite);
        QCOMPARE(row->inviteButton()->isVisible(), cancelAndInvite);
        QCOMPARE(row->seatButton()->isVisible(), seat);
        QCOMPARE(row->timeText(), u"12:00"_s);
        // The key joins id and status, for example "70-5" for an invited entry, so a change of
        // status gives the same entry a different key.
        QCOMPARE(row->waitingKey(), u"70-%1"_s.arg(status));
    }

    // One row for each entry of the last poll, in its order, however often
    // the server repeats an id; rows of entries gone go with them.
    void eachPollShowsOneRowPerEntry()
    {
        // Id 40 comes twice with different statuses. Rows found by id alone would merge the first
        // and third entries and leave two rows where three are expected.
        const QJsonArray repeated {entryJson(40, 1), entryJson(41, 1), entryJson(40, 5)};
        reportEntries(repeated);
        QueueApiScreen *screen = showScreen();
        // The same list is polled twice more, so rows added again on each poll would push the
        // count past 3.
        for (int poll = 0; poll < 2; ++poll) {
            reportEntries(repeated);
            QCOMPARE(screen->rows().size(), 3);
            QCOMPARE(screen->rows().at(2)->statusBox()->labelText(), u"INVITED"_s);
        }
        // Of the two entries with id 40 the invited one stays. The row left for that id must show
        // INVITED, not the NEW that the first row showed before.
        reportEntries({entryJson(40, 5)});
        QCOMPARE(screen->rows().size(), 1);
        QCOMPARE(screen->row(40)->statusBox()->labelText(), u"INVITED"_s);
    }

    void narrowWindowFoldsColumnsIntoTheCustomer()
    {
        QueueApiScreen *screen = showScreen(QSize(699, 800));
        QVERIFY(screen->header()->isHidden());
        QCOMPARE(screen->rows().size(), 2);
        QueueListItem *row = screen->rows().first();
        QCOMPARE(row->customerText(), u"Ane"_s);
        QCOMPARE(row->guestsText(), u"4 people"_s);
        // "Add to queue" opens the page instead of the dialog.
        screen->addButton()->click();
        QCOMPARE(_pushed, QStringList {routes::queueAddApi});
        QVERIFY(!formDialog());
    }

    void emptyListSaysSo()
    {
        reportEntries({});
        QueueApiScreen *screen = showScreen();
        // What an earlier poll held may show until the next answer arrives.
        QTRY_VERIFY(screen->isEmptyShown());
        // The header keeps its captions although there are no rows below it.
        QCOMPARE(screen->header()->captions(),
            (QStringList {u"Time"_s, u"Customer"_s, u"Guests"_s, u"Waiting"_s, u"Status"_s, u"Comment"_s}));
    }

    // ---- actions

    void actionPostsOncePollsAndShowsTheServersState_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        // The expected keys are in alphabetical order because the test sorts the sent keys before
        // comparing. The whole list is compared, so an extra key fails as well as a missing one.
        QTest::newRow("invite") << u"/api/user-queue/invite"_s
                                << QStringList {u"restaurant_id"_s, u"table_id"_s, u"user_queue_id"_s};
        QTest::newRow("cancel") << u"/api/user-queue/cancel"_s
                                << QStringList {u"message"_s, u"restaurant_id"_s, u"user_queue_id"_s};
    }

    void actionPostsOncePollsAndShowsTheServersState()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        QueueApiScreen *screen = showScreen();
        QueueListItem *row = screen->row(31);
        QVERIFY(row);
        if (path.endsWith(u"invite"))
            row->invite(kTableId);
        else
            row->cancel(u"Sorry"_s);
        // Checked with no event loop in between, so the row has to turn busy within the call
        // itself and not when the answer arrives.
        QVERIFY(row->isBusy());
        QVERIFY(!row->inviteButton()->isEnabled());
        // A poll after the action reached the stand-in: the list's own timed
        // poll may also land before the action is sent.
        const auto polledAfterTheAction = [this, &path] {
            // Walks the log in order of arrival and accepts a poll only if the action stands
            // before it: poll, invite gives false, while poll, invite, poll gives true at the
            // third request.
            bool acted = false;
            for (const standin::RecordedRequest &request : server().requests()) {
                if (request.path == path)
                    acted = true;
                else if (acted && request.path == u"/api/list-orders"_s)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(polledAfterTheAction());
        const QList<standin::RecordedRequest> sent = server().requests(path);
        // Counted after the poll, so a repeated post sent along with the refresh would show up
        // here.
        QCOMPARE(sent.size(), 1);
        QStringList sentKeys = bodyOf(sent.first()).keys();
        sentKeys.sort();
        QCOMPARE(sentKeys, keys);
        QCOMPARE(bodyOf(sent.first()).value(u"user_queue_id"_s).toInteger(), 31);
        if (path.endsWith(u"invite")) {
            // The row now shows the invitation the stand-in reports.
            QTRY_COMPARE(screen->row(31)->statusBox()->labelText(), u"INVITED"_s);
            QCOMPARE(screen->row(31)->statusBox()->tableText(), u"Terrace - Terrace 10"_s);
            QVERIFY(screen->row(31)->seatButton()->isVisible());
            // A poll of its own can bring the invitation before the invite's
            // answer reaches the row; the row leaves its busy state on that answer.
            QTRY_VERIFY(!screen->row(31)->isBusy());
        } else {
            QTRY_VERIFY(!screen->row(31));
        }
    }

    // An action whose answer was lost may have been carried out: the row's
    // buttons stay off until the list has been read again, the staff are
    // told so, and the entry's state in that list decides what is offered
    // again.
    void actionWhoseAnswerWasLostReadsTheListAgain_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<bool>("timedOut");
        // Three actions with three kinds of loss give nine rows. A time-out is never combined with
        // a post that was carried out, as loseNextAnswer() would ignore it.
        for (const QString &action : {u"invite"_s, u"seat"_s, u"cancel"_s}) {
            QTest::addRow("%s, carried out", qPrintable(action)) << action << true << false;
            QTest::addRow("%s, dropped", qPrintable(action)) << action << false << false;
            QTest::addRow("%s, timed out", qPrintable(action)) << action << false << true;
        }
    }

    void actionWhoseAnswerWasLostReadsTheListAgain()
    {
        QFETCH(QString, action);
        QFETCH(bool, carriedOut);
        QFETCH(bool, timedOut);
        QueueApiScreen *screen = showScreen();
        const QString path = u"/api/user-queue/"_s + action;
        // Looks the row up afresh on each call, because the list may have been read again and the
        // row replaced before the second use. The actions are called on the row directly, so even
        // a new entry, whose seat button is hidden, can be seated.
        const auto act = [screen, action] {
            QueueListItem *row = screen->row(31);
            QVERIFY(row);
            if (action == u"invite"_s)
                row->invite(kTableId);
            else if (action == u"seat"_s)
                row->seated();
            else
                row->cancel(u"Sorry"_s);
        };
        loseNextAnswer(path, carriedOut, timedOut);
        // Taken before the action, so the comparison further down shows that the list was read
        // again afterwards.
        const qsizetype polls = received(u"/api/list-orders"_s).size();
        // A time-out is fixed as the post leaves: a short one for it, the
        // usual one for the read that follows.
        if (timedOut)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        // The time-out is a static setting that outlasts the test. The guard puts it back even
        // when a failed check leaves the function early.
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        act();
        QTRY_COMPARE(received(path).size(), 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(
            MessageDialogProbe::texts().contains(u"The server did not confirm the action; it may have taken "
                                                 u"it. The list shows what the server holds now"_s));
        // OK is the only button. Offering a retry here could carry out a second time what the
        // server may already have done.
        QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
        QVERIFY(received(u"/api/list-orders"_s).size() > polls);
        QCOMPARE(received(path).size(), 1);
        QVERIFY(MessageDialogProbe::press(u"OK"_s));
        QTRY_VERIFY(!MessageDialogProbe::isShown());
        if (carriedOut) {
            // Invited: only the seat is offered; seated or cancelled: gone.
            if (action == u"invite"_s) {
                // The earlier row pointer is not reused, because reading the list again may have
                // built new rows.
                QueueListItem *row = screen->row(31);
                QVERIFY(row);
                QCOMPARE(row->statusBox()->labelText(), u"INVITED"_s);
                QVERIFY(!row->inviteButton()->isVisible() && !row->cancelButton()->isVisible());
                QVERIFY(row->seatButton()->isVisible() && row->seatButton()->isEnabled());
            } else {
                QVERIFY(!screen->row(31));
            }
            return;
        }
        // Nothing happened: the entry is still new, and its actions are
        // offered again and carried out.
        QueueListItem *row = screen->row(31);
        QVERIFY(row);
        QVERIFY(!row->isBusy());
        QCOMPARE(row->statusBox()->labelText(), u"NEW"_s);
        QVERIFY(row->inviteButton()->isEnabled() && row->cancelButton()->isEnabled());
        // The fault was good for one post, so this attempt reaches the server and is answered. The
        // total of 2 is the lost post plus this one.
        act();
        QTRY_COMPARE(received(path).size(), 2);
        if (action == u"invite"_s)
            QTRY_COMPARE(screen->row(31)->statusBox()->labelText(), u"INVITED"_s);
        else
            QTRY_VERIFY(!screen->row(31));
    }

    // An answer that is not the server's readable word, after the server
    // carried the post out (a gateway's 502 or 504, a body that cannot be
    // read or is cut off, a drop, no answer in time): the list is read
    // again, the staff are told what it shows, and the post is never sent
    // a second time: the guest is listed once, invited once, seated or
    // cancelled once. A refusal the server reads out is still offered again.
    void postSpoiledAfterTheServerActedIsNeverRepeated_data()
    {
        using Relay = AnswerRelay;
        QTest::addColumn<QString>("action");
        QTest::addColumn<Relay::Misbehaviour>("how");
        // Four actions with six ways to spoil the answer make 24 rows, and the refusal added below
        // makes 25.
        for (const QString &action : {u"add"_s, u"invite"_s, u"seat"_s, u"cancel"_s}) {
            for (const Relay::Misbehaviour how : {Relay::Misbehaviour::drop, Relay::Misbehaviour::hold,
                     Relay::Misbehaviour::badGateway, Relay::Misbehaviour::gatewayTimeout,
                     Relay::Misbehaviour::unreadable, Relay::Misbehaviour::cut}) {
                QTest::addRow("%s, %s", qPrintable(action), qPrintable(Relay::name(how))) << action << how;
            }
        }
        // The one case where a retry is right: the refusal can be read, so the terminal knows that
        // nothing was done.
        QTest::newRow("invite, refused") << u"invite"_s << Relay::Misbehaviour::refused;
    }

    void postSpoiledAfterTheServerActedIsNeverRepeated()
    {
        QFETCH(QString, action);
        QFETCH(AnswerRelay::Misbehaviour, how);
        AnswerRelay relay(server().baseUrl());
        _f->hosts->pointBalancerAt(relay.baseUrl());
        QueueApiScreen *screen = showScreen();
        const QString path = u"/api/user-queue/"_s + action;
        // Set after the screen has loaded and for this path alone, so the polls keep passing
        // through the relay unharmed.
        relay.misbehave(path, how);
        // The form may go away by itself after the save, and this pointer then turns null instead
        // of dangling.
        QPointer<QueueForm> form;
        if (action == u"add"_s) {
            form = openForm(screen, false);
            QVERIFY(form);
            QTest::keyClicks(form->nameInput()->findChild<QLineEdit *>(), u"Mikel"_s);
            QTest::keyClicks(form->phoneInput()->findChild<QLineEdit *>(), u"600"_s);
        }
        // A time-out is fixed as the post leaves: a short one for the one
        // held past it.
        if (how == AnswerRelay::Misbehaviour::hold)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        if (action == u"add"_s) {
            form->saveButton()->click();
        } else {
            QueueListItem *row = screen->row(31);
            QVERIFY(row);
            if (action == u"invite"_s)
                row->invite(kTableId);
            else if (action == u"seat"_s)
                row->seated();
            else
                row->cancel(u"Sorry"_s);
        }
        // Passed on, the post has its time-out: the reads that follow get
        // the usual one.
        QTRY_VERIFY(relay.passedOn(path) + relay.spoiled(path) >= 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));
        QTRY_COMPARE(relay.spoiled(path), 1);

        if (how == AnswerRelay::Misbehaviour::refused) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
            QCOMPARE(received(path).size(), 0);
            QCOMPARE(screen->row(31)->statusBox()->labelText(), u"NEW"_s);
            return;
        }
        // The list shows what the server did, once.
        if (action == u"add"_s) {
            QTRY_COMPARE(rowsNamed(screen, u"Mikel"_s), 1);
        } else if (action == u"invite"_s) {
            // The three conditions are awaited together, since a timed poll can show INVITED while
            // the row is still busy with its own post.
            QTRY_VERIFY(screen->row(31) && screen->row(31)->statusBox()->labelText() == u"INVITED"_s
                && !screen->row(31)->isBusy());
            QVERIFY(!screen->row(31)->inviteButton()->isVisible());
        } else {
            QTRY_VERIFY(!screen->row(31));
        }
        // Told what the read shows, until seen. (A poll that lands while the
        // post is out may show the seated or cancelled entry gone first: the
        // list then says it, and its row has nobody left to tell.)
        const QString told = action == u"add"_s
            ? u"The server did not confirm the save, but the guest is on the waiting list"_s
            : u"The server did not confirm the action; it may have taken it. The list shows what the server "
              u"holds now"_s;
        if (action == u"add"_s || action == u"invite"_s)
            QTRY_VERIFY(MessageDialogProbe::isShown());
        if (MessageDialogProbe::isShown()) {
            // On failure the texts that were shown are printed, joined by a bar, instead of a bare
            // "false".
            QVERIFY2(MessageDialogProbe::texts().contains(told),
                qPrintable(MessageDialogProbe::texts().join(u'|')));
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"OK"_s});
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
            QTRY_VERIFY(!MessageDialogProbe::isShown());
        }
        settle();
        // The server acted once.
        QCOMPARE(received(path).size(), 1);
        QCOMPARE(relay.passedOn(path), 1);
    }

    void notOkAnswerOffersRetryThatResendsTheSameRequest()
    {
        QueueApiScreen *screen = showScreen();
        // The answer arrives as readable JSON whose status is not "ok", so it counts as a refusal
        // and not as a lost answer. It is given once, which lets the retry succeed.
        server().setFault(
            u"/api/user-queue/cancel"_s, standin::Fault::jsonAnswer({{u"status"_s, u"error"_s}}).once());
        screen->row(32)->cancel(u"Closed kitchen"_s);
        QTRY_VERIFY(MessageDialogProbe::isShown());
        // The row is released while the message is still open, and not only after the staff have
        // answered it.
        QVERIFY(!screen->row(32)->isBusy());
        QVERIFY(MessageDialogProbe::buttons().contains(u"retry"_s));
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_COMPARE(server().requests(u"/api/user-queue/cancel"_s).size(), 2);
        const auto sent = server().requests(u"/api/user-queue/cancel"_s);
        // Equal bodies show that the retry keeps the entry and the typed message and does not ask
        // for them again.
        QCOMPARE(bodyOf(sent.at(1)), bodyOf(sent.at(0)));
        QCOMPARE(bodyOf(sent.at(1)).value(u"message"_s).toString(), u"Closed kitchen"_s);
        QTRY_VERIFY(!screen->row(32));
    }

    void answerWithoutStatusLeavesBusyAndShowsFailure()
    {
        QueueApiScreen *screen = showScreen();
        // Valid JSON without a status must be treated as a failure: taken for success, the row
        // would show no message.
        server().setFault(u"/api/user-queue/seat"_s, standin::Fault::jsonAnswer({{u"done"_s, true}}).once());
        screen->row(31)->seated();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QVERIFY(!screen->row(31)->isBusy());
        QVERIFY(screen->row(31)->cancelButton()->isEnabled());
    }

    void pollDuringActionKeepsRowAndBusyState()
    {
        QueueApiScreen *screen = showScreen();
        QueueListItem *row = screen->row(31);
        // The delay of 400 ms keeps the invitation unanswered while the poll below completes.
        server().setFault(u"/api/user-queue/invite"_s, standin::Fault::delay(400).once());
        row->invite(kTableId);
        runTask(_f->tree->sync().polling()->loadOrdersApi(true));
        // Compares pointers: the very same row object has to survive the poll, because it holds
        // the busy state and awaits the answer.
        QCOMPARE(screen->row(31), row);
        QVERIFY(row->isBusy());
        // A second tap while busy sends nothing more.
        row->invite(kTableId);
        QTRY_VERIFY(!row->isBusy());
        QCOMPARE(server().requests(u"/api/user-queue/invite"_s).size(), 1);
    }

    // "Login" of a row's refused action leads to sign-in even when a poll
    // has taken the row away meanwhile.
    void loginOfARowsFailureOutlivesTheRow()
    {
        QueueApiScreen *screen = showScreen();
        // Status 401 makes the failure message offer "Login". The action is refused once, and no
        // other path is affected.
        server().setFault(
            u"/api/user-queue/seat"_s, standin::Fault::answer(401, "{}", "application/json").once());
        screen->row(31)->seated();
        QTRY_VERIFY(MessageDialogProbe::isShown());
        // The new list holds 32 alone, so the row that raised the message is gone while the
        // message is still open. The button must work without it.
        reportEntries({entryJson(32, 1)});
        QVERIFY(!screen->row(31));
        QVERIFY(MessageDialogProbe::press(u"Login"_s));
        QTRY_VERIFY(_pushed.contains(routes::login));
    }

    void pollErrorOffersLoginOrRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("401") << 401 << QStringList {u"Login"_s};
        QTest::newRow("500") << 500 << QStringList {u"retry"_s, u"Continue offline"_s};
    }

    void pollErrorOffersLoginOrRetry()
    {
        QFETCH(int, status);
        QFETCH(QStringList, buttons);
        QueueApiScreen *screen = showScreen();
        // An error signal that carries no error must not open a message.
        emit _f->tree->sync().apiError(std::nullopt);
        QVERIFY(!MessageDialogProbe::isShown());
        screen->handleError(NetworkException(status, u"failed"_s, u"unauthorized"_s));
        QTRY_VERIFY(MessageDialogProbe::isShown());
        QStringList shown = MessageDialogProbe::buttons();
        // The size and then each text are compared, so the order in which the dialog lists its
        // buttons does not matter.
        QCOMPARE(shown.size(), buttons.size());
        for (const QString &b : buttons)
            QVERIFY2(shown.contains(b), qPrintable(shown.join(u',')));
        // Presses the first expected button: "Login" for 401, "retry" for 500. Only the first
        // leads to another route that can be checked.
        QVERIFY(MessageDialogProbe::press(buttons.first()));
        if (status == 401)
            QTRY_VERIFY(_pushed.contains(routes::login));
    }

    // Whatever tab the online lists were left on (signing in for the wait
    // list sets none), the wait list's bar shows the wait list active and
    // leads to the lists from "Orders" and "Tables".
    void barShowsTheWaitListActiveAndLeadsToTheLists_data()
    {
        // The tabs travel as int, and the test converts them back to ApiTabs.
        QTest::addColumn<int>("leftOn");
        QTest::addColumn<int>("pressed");
        QTest::newRow("left on orders, Orders") << int(ApiTabs::orders) << int(ApiTabs::orders);
        QTest::newRow("left on orders, Tables") << int(ApiTabs::orders) << int(ApiTabs::tables);
        QTest::newRow("left on tables, Tables") << int(ApiTabs::tables) << int(ApiTabs::tables);
        QTest::newRow("left on the queue, Orders") << int(ApiTabs::queue) << int(ApiTabs::orders);
    }

    void barShowsTheWaitListActiveAndLeadsToTheLists()
    {
        QFETCH(int, leftOn);
        QFETCH(int, pressed);
        OrderPolling *polling = _f->tree->sync().polling();
        // Set before the screen is built, so the bar gets the chance to take over the old tab,
        // which it must not do.
        polling->setApiTab(ApiTabs(leftOn));
        QueueApiScreen *screen = showScreen();
        QueueAppBar *bar = screen->appBar();
        QCOMPARE(bar->activeTab(), ApiTabs::queue);
        QVERIFY(bar->queueButton()->button()->isActive());
        QVERIFY(!bar->ordersButton()->isActive());
        QVERIFY(!bar->tablesButton()->isActive());

        OnlineIconSmallButton *button
            = ApiTabs(pressed) == ApiTabs::orders ? bar->ordersButton() : bar->tablesButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // Both buttons open the same route, so the route cannot tell them apart. The tab kept by
        // the polling, checked next, says which list will be shown.
        QTRY_COMPARE(_pushed, QStringList {routes::ordersApi});
        QCOMPARE(polling->apiTab(), ApiTabs(pressed));
    }

    // ---- counter

    void counterCountsMinutesOnTheInjectedClock()
    {
        // Fixed at 13:00 on 2 May. From 12:00 on 1 May that is 25 hours, or 25 x 60 = 1500
        // minutes.
        FakeClock clock(QDateTime(QDate(2024, 5, 2), QTime(13, 0, 0)));
        // 25 hours: shown and never refreshed.
        WaitingTime old(u"2024-05-01 12:00:00"_s, clock);
        QCOMPARE(old.text(), u"1500 min(s)"_s);
        QVERIFY(!old.timer()->isActive());
        // 59 seconds: nothing until the first tick.
        WaitingTime fresh(u"2024-05-02T12:59:01"_s, clock);
        QCOMPARE(fresh.text(), QString());
        QVERIFY(fresh.timer()->isActive());
        // The 59 seconds become 119, which is one full minute: minutes are counted down to the
        // last whole one, not rounded to 2.
        clock.advanceSecs(60);
        // Fires the timer by hand, so the test need not wait a real minute for the tick.
        QMetaObject::invokeMethod(fresh.timer(), "timeout");
        QCOMPARE(fresh.text(), u"1 min(s)"_s);
        // An unreadable date counts from now.
        WaitingTime unread(QString(), clock);
        // The count starts when the object was built, so 120 seconds later it stands at 2 minutes.
        clock.advanceSecs(120);
        unread.calcOrderTime();
        QCOMPARE(unread.text(), u"2 min(s)"_s);
    }

    // ---- dialogs

    // The dialog and the status box follow the restaurant's tables as each
    // reload brings them, the dialog open all along.
    void invitationOffersTablesOfKnownAndUnknownAreas()
    {
        QStringList chosen;
        // The dialog's content is used on its own, without a navigator, and the callback collects
        // what it would send.
        QueueInvitation form(_f->tree->restaurant(), [&chosen](const QString &id) { chosen << id; });
        PosTable stray;
        stray.id = u"7a000000-0000-4000-8000-0000000000aa"_s;
        stray.restaurantId = kRestaurant;
        stray.name = u"Bar 1"_s;
        // No area with this id exists, which makes "Bar 1" the table of an unknown area.
        stray.areaId = u"7b000000-0000-4000-8000-0000000000ff"_s;
        QueueStatusBox box(*_f->tree);
        // The entry names a table that is not stored yet, so the text is empty at first. It has to
        // fill in after the reload without a second call to setEntry().
        box.setEntry(UsersQueueStatus::invitation, stray.id);
        QCOMPARE(box.tableText(), QString());
        PosTable loose = stray;
        loose.id = u"7a000000-0000-4000-8000-0000000000bb"_s;
        loose.name = u"Nowhere"_s;
        loose.areaId = u"00000000-0000-0000-0000-000000000000"_s;
        // The rows are written straight to the database, so it takes the getTables() below to make
        // the open dialog and the box see them.
        runTask(DB::insert(u"pos_table"_s, stray.toJsonDB()));
        runTask(DB::insert(u"pos_table"_s, loose.toJsonDB()));
        runTask(_f->tree->restaurant().getTables());
        drainLoads();

        QStringList texts;
        for (const DropdownEntry &entry : form.tableChoice()->box()->entries())
            texts << entry.text;
        // The first entry is the prompt and not a table, so confirming while it is selected sends
        // nothing.
        QCOMPARE(texts.first(), u"Choose a table"_s);
        QVERIFY(texts.contains(u"Dining room - T1"_s));
        // A table with a known area reads "area - table". With an unknown area the first part is
        // empty and the separator stays, unlike in the status box below.
        QVERIFY(texts.contains(u" - Bar 1"_s));
        QVERIFY(!texts.contains(u" - Nowhere"_s) && !texts.contains(u"Nowhere"_s));
        // The status box names an unknown area's table alone.
        QCOMPARE(box.tableText(), u"Bar 1"_s);
        // Nothing chosen: nothing sent.
        form.confirm();
        QVERIFY(chosen.isEmpty());
        // A chosen table that a reload takes away is no longer chosen.
        emit form.tableChoice()->box()->picked(stray.id);
        // Removed from the database and then reloaded: the form has to drop a choice that is no
        // longer on offer, or confirm() would send the id of a table that is gone.
        runTask(DB::remove(u"pos_table"_s, u"id"_s, stray.id));
        runTask(_f->tree->restaurant().getTables());
        drainLoads();
        form.confirm();
        QVERIFY(chosen.isEmpty());
        // A pick that is still on offer goes through. This is the single call the callback
        // receives in the whole test.
        emit form.tableChoice()->box()->picked(kTableId);
        form.confirm();
        QCOMPARE(chosen, QStringList {kTableId});
    }

    void cancelSendsTheMessageEvenEmpty()
    {
        QStringList sent;
        QueueCancel form([&sent](const QString &message) { sent << message; });
        // Unlike the invitation, which needs a table, a cancellation may go out with nothing
        // typed: the callback must still run, with an empty message.
        form.confirm();
        QCOMPARE(sent, QStringList {QString()});
        QCOMPARE(sent.first(), u""_s);
    }

    // ---- new entry

    void phoneKeepsLeadingPlusAndDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // The text is kept up to the first character that does not fit and the rest is dropped, so
        // "600 123" gives "600" and not "600123".
        QTest::newRow("letter at end") << u"+3460a"_s << u"+3460"_s;
        QTest::newRow("blank in middle") << u"600 123"_s << u"600"_s;
        // The number is handled as text, so its leading zeros stay.
        QTest::newRow("leading zeros") << u"0034600"_s << u"0034600"_s;
        // A lone plus is kept, since it is how typing an international number begins. The form's
        // validation refuses it all the same, as the next test shows.
        QTest::newRow("plus alone") << u"+"_s << u"+"_s;
        QTest::newRow("second plus") << u"+34+1"_s << u"+34"_s;
    }

    void phoneKeepsLeadingPlusAndDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(QueueForm::phonePrefix(typed), kept);
    }

    void formChecksFieldsAndSendsNothingWhenInvalid()
    {
        QueueApiScreen *screen = showScreen();
        auto *form = new QueueForm(*_f->tree, _f->clock, false);
        _nav->get()->pushPage(form);
        // Neither field has been touched, so it is the save that validates both and marks them.
        form->saveButton()->click();
        QCOMPARE(form->nameInput()->error(), u"Fill in the field"_s);
        QCOMPARE(form->phoneInput()->error(), u"The field is invalid"_s);
        QVERIFY(SnackBar::current(form));
        QCOMPARE(SnackBar::current(form)->text(), u"The form is invalid"_s);
        // A message on show follows a language switch.
        const auto english = qScopeGuard([] { switchLanguage(u"en"_s); });
        switchLanguage(u"es"_s);
        // The error was set in English and has to be translated again while shown, without another
        // validation.
        QCOMPARE(form->nameInput()->error(), u"El campo no puede estar vacío"_s);
        switchLanguage(u"en"_s);
        // Touched fields check themselves while typing.
        QLineEdit *name = form->nameInput()->findChild<QLineEdit *>();
        QTest::keyClicks(name, u"M"_s);
        QCOMPARE(form->nameInput()->error(), QString());
        // Emptying the field again has to bring the error back at once, without another save.
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(form->nameInput()->error(), u"Fill in the field"_s);
        QLineEdit *phone = form->phoneInput()->findChild<QLineEdit *>();
        QTest::keyClicks(phone, u"+"_s);
        QCOMPARE(form->phoneInput()->error(), u"The field is invalid"_s);
        QTest::keyClicks(phone, u"34"_s);
        QCOMPARE(form->phoneInput()->error(), QString());
        // Setting the text from code must be judged by the same rule as typing it.
        form->phoneInput()->setText(u"+"_s);
        QVERIFY(!form->phoneInput()->validate());
        // Checked last, so it covers the save above as well as all the typing.
        QVERIFY(server().requests(u"/api/user-queue/add"_s).isEmpty());
        Q_UNUSED(screen);
    }

    void formSendsAllKeysAndPollsOnSuccess()
    {
        showScreen();
        auto *form = new QueueForm(*_f->tree, _f->clock, false);
        _nav->get()->pushPage(form);
        QTest::keyClicks(form->nameInput()->findChild<QLineEdit *>(), u"Mikel"_s);
        QTest::keyClicks(form->phoneInput()->findChild<QLineEdit *>(), u"0034600"_s);
        QCOMPARE(form->guestCount()->buttons().size(), 20);
        // Counted with the form already pushed, so a successful save is expected to leave one page
        // fewer.
        const int pages = _nav->get()->pageCount();
        const qsizetype polls = server().requests(u"/api/list-orders"_s).size();
        form->saveButton()->click();
        QTRY_COMPARE(server().requests(u"/api/user-queue/add"_s).size(), 1);
        const QJsonObject sent = bodyOf(server().requests(u"/api/user-queue/add"_s).first());
        // Unfilled fields are sent too. The count matters because a missing key would also read as
        // an empty string in the email and comment checks below.
        QCOMPARE(sent.size(), 17);
        // Nothing was picked among the 20 buttons, so this is the preselected number of guests.
        QCOMPARE(sent.value(u"guest_count"_s).toInteger(), 1);
        QCOMPARE(sent.value(u"email"_s).toString(), u""_s);
        QCOMPARE(sent.value(u"comment"_s).toString(), u""_s);
        QCOMPARE(sent.value(u"phone"_s).toString(), u"0034600"_s);
        QCOMPARE(sent.value(u"restaurant_id"_s).toString(), kRestaurant);
        // No waiter: the signed-in account.
        QCOMPARE(sent.value(u"user_id"_s).toString(), u"u-owner"_s);
        // The date comes from the injected clock, which is why it can be compared to the second.
        // It is sent as local time, in the format the list itself uses.
        QCOMPARE(sent.value(u"start_date"_s).toString(),
            _f->clock.now().toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QTRY_COMPARE(_nav->get()->pageCount(), pages - 1);
        QTRY_VERIFY(server().requests(u"/api/list-orders"_s).size() > polls);
    }

    // A save whose answer was lost may have added the guest: the list is
    // read again; a guest on it is listed once and the form goes, a guest
    // not on it can be saved again.
    void saveWhoseAnswerWasLostListsTheGuestOnce_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("dialog, added") << true << true << false;
        QTest::newRow("page, added") << false << true << false;
        QTest::newRow("dialog, dropped") << true << false << false;
        QTest::newRow("page, dropped") << false << false << false;
        QTest::newRow("page, timed out") << false << false << true;
    }

    void saveWhoseAnswerWasLostListsTheGuestOnce()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, carriedOut);
        QFETCH(bool, timedOut);
        QueueApiScreen *screen = showScreen();
        // Counted before the form opens, unlike in the test above, so equality later on means that
        // the form has gone.
        const int pages = _nav->get()->pageCount();
        QueueForm *form = openForm(screen, dialog);
        QVERIFY(form);
        QTest::keyClicks(form->nameInput()->findChild<QLineEdit *>(), u"Mikel"_s);
        QTest::keyClicks(form->phoneInput()->findChild<QLineEdit *>(), u"600"_s);
        const QString path = u"/api/user-queue/add"_s;
        loseNextAnswer(path, carriedOut, timedOut);
        const qsizetype polls = received(u"/api/list-orders"_s).size();
        // Tells whether the form outlived the failed save. It is checked before the plain pointer
        // is used again, which would dangle if the form had gone.
        QPointer<QueueForm> watched(form);
        // A time-out is fixed as the post leaves: a short one for it, the
        // usual one for the read that follows.
        if (timedOut)
            Network::setTimeoutSecond(std::chrono::milliseconds(40));
        const auto restore = qScopeGuard([] { Network::setTimeoutSecond(std::chrono::seconds(1)); });
        form->saveButton()->click();
        QTRY_COMPARE(received(path).size(), 1);
        Network::setTimeoutSecond(std::chrono::seconds(1));
        if (carriedOut) {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::texts().contains(
                u"The server did not confirm the save, but the guest is on the waiting list"_s));
            QVERIFY(received(u"/api/list-orders"_s).size() > polls);
            QVERIFY(!formDialog());
            QTRY_COMPARE(_nav->get()->pageCount(), pages);
            // Exactly one row: the guest comes from the list that was read again, and no second
            // entry was made by repeating the save.
            QCOMPARE(rowsNamed(screen, u"Mikel"_s), 1);
            QCOMPARE(received(path).size(), 1);
            return;
        }
        const QString notListed
            = u"The server did not confirm the save and the guest is not on the waiting list: save again"_s;
        // The dialog shows the failure in a snack bar of its own and stays open, while the page
        // form uses the message dialog, which has to be closed before the test can go on.
        if (dialog) {
            QTRY_VERIFY(SnackBar::current(form) && SnackBar::current(form)->text() == notListed);
        } else {
            QTRY_VERIFY(MessageDialogProbe::isShown());
            QVERIFY(MessageDialogProbe::texts().contains(notListed));
            QVERIFY(MessageDialogProbe::press(u"OK"_s));
        }
        QVERIFY(watched);
        // The form must be usable again and keep what was typed, so that the guest can be saved
        // without entering it all once more.
        QVERIFY(!form->isBusy());
        QCOMPARE(form->nameInput()->text(), u"Mikel"_s);
        QCOMPARE(rowsNamed(screen, u"Mikel"_s), 0);
        // The fault was good for one post, so this save is carried out. The first never was, which
        // is why one row is expected and not two.
        form->saveButton()->click();
        QTRY_COMPARE(received(path).size(), 2);
        QTRY_COMPARE(rowsNamed(screen, u"Mikel"_s), 1);
    }

    void formFailureInDialogAndOnPage_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("status");
        QTest::newRow("dialog 500") << true << 500;
        QTest::newRow("page 500") << false << 500;
        QTest::newRow("dialog 401") << true << 401;
    }

    // The page's form lies on a white ground, its field area included.
    void addPageIsWhite()
    {
        QueueAddScreen page(*_f->tree, _f->clock);
        // The size is fixed so that the pixels examined below lie inside the page: x = 8 is close
        // to its left edge, with one height in the middle of the 900 and one further down.
        page.resize(600, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = page.grab().toImage();
        QCOMPARE(image.pixelColor(8, 450).name(), u"#ffffff"_s);
        QCOMPARE(image.pixelColor(8, 700).name(), u"#ffffff"_s);
    }

    void formFailureInDialogAndOnPage()
    {
        QFETCH(bool, dialog);
        QFETCH(int, status);
        QueueApiScreen *screen = showScreen();
        // Set before the form opens and good for one post, so the retry at the end of the test
        // gets a normal answer.
        server().setFault(
            u"/api/user-queue/add"_s, standin::Fault::answer(status, "{}", "application/json").once());
        QueueForm *form = openForm(screen, dialog);
        QVERIFY(form);
        QTest::keyClicks(form->nameInput()->findChild<QLineEdit *>(), u"Mikel"_s);
        QTest::keyClicks(form->phoneInput()->findChild<QLineEdit *>(), u"600"_s);
        form->saveButton()->click();
        // A server error leaves the dialog open with its input and reports in the snack bar, so no
        // message dialog covers the form.
        if (dialog && status == 500) {
            QTRY_VERIFY(SnackBar::current(form));
            QVERIFY(formDialog());
            QVERIFY(!MessageDialogProbe::isShown());
            QVERIFY(!form->isBusy());
            QCOMPARE(form->nameInput()->text(), u"Mikel"_s);
            return;
        }
        // Reached by two of the three rows: the page with a 500 and the dialog with a 401.
        QTRY_VERIFY(MessageDialogProbe::isShown());
        if (status == 401) {
            // The form's dialog went first.
            QVERIFY(!formDialog());
            QCOMPARE(MessageDialogProbe::buttons(), QStringList {u"Login"_s});
            return;
        }
        // Only the page with the 500 gets here. Its retry must send the same entry again, so the
        // two bodies are compared as a whole.
        QVERIFY(MessageDialogProbe::press(u"retry"_s));
        QTRY_COMPARE(server().requests(u"/api/user-queue/add"_s).size(), 2);
        const auto sent = server().requests(u"/api/user-queue/add"_s);
        QCOMPARE(bodyOf(sent.at(1)), bodyOf(sent.at(0)));
    }
};

QTEST_MAIN(TestQueueScreens)
#include "tst_queue_screens.moc"
