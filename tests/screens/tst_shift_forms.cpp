// Opening the cash shift and a waiter shift: the balance input, the rows the
// forms store, failures, a second press, and the forms in a dialog and on
// their own pages.
#include "fake_clock.h"
#include "fake_platform.h"
#include "helpers/async.h"
#include "navigator_fixture.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "providers/session_provider.h"
#include "restaurant_fixture.h"
#include "run_task.h"
#include "screens/cash_shift/cash_shift_add_form.h"
#include "screens/cash_shift/cash_shift_add_screen.h"
#include "screens/cash_shift/current_time.h"
#include "screens/user_shift/user_shift_add_form.h"
#include "screens/user_shift/user_shift_add_screen.h"
#include "standin_hosts.h"
#include "store_fixture.h"
#include "widget/back_bar.h"
#include "widget/bar_back_button.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/form_input.h"
#include "widget/login_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"
#include "widget_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// signIn() puts this id in the session, and the stored shift rows are later checked for the same
// id.
const QString kShiftRestaurant = u"r-demo"_s;
const QString kDatabaseError = u"An error occured while recieving data"_s;
const QString kAmountError = u"Enter an amount, for example 150.50"_s;

QList<Row> rows(const QString &table, const QString &where = {}, const QVariantList &args = {})
{
    return StoreFixture::rows(table, where, args);
}

// The sign-in page the forms go back to, recording its argument.
struct LoginPage : QWidget
{
    // Inside the initialiser, arg(std::move(arg)) moves the parameter into the member of the same
    // name. The member stays public so that a test can compare the whole argument once this page
    // is current.
    explicit LoginPage(LoginScreenArg arg)
        : arg(std::move(arg))
    { }
    LoginScreenArg arg;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// gets a new database, clock, platform and provider tree, already signed in. The tests build a
// form, press its open button, wait for the save callback or the snack bar, and then read the
// database rows themselves instead of trusting the form's state.
class TestShiftForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDbEnv> _env;
    // The platform context and the tree are both handed this clock and do not own it, so it has to
    // outlive them. cleanup() releases the members in the reverse order of init() for that reason.
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<FakePlatform> _platform;
    std::unique_ptr<StandinHosts> _hosts;
    std::unique_ptr<ProviderTree> _tree;

    // Signs in and hands the session to the restaurant's stores at once, as
    // the tree does after the first synchronisation.
    void signIn()
    {
        // The session is read back only after the save task has run, so the restaurant provider
        // receives the one just saved. The two providers are told separately; the no-session
        // failure case has to undo both steps in the same way.
        runTask(_tree->session().saveSession(sessionFor(kShiftRestaurant)));
        _tree->restaurant().setSession(SessionProvider::session());
    }

    // A form on a shown navigator page (so that snack bars have a window).
    template <class Form> Form *showForm(NavigatorFixture &fixture, int *saved, bool isDialog = false)
    {
        // The callback holds the caller's pointer, so the counter must exist for as long as the
        // form may call it. It counts calls instead of setting a flag, which lets a test notice a
        // form that reports its save twice.
        auto *form = new Form(
            _platform->context, *_tree, [saved] { ++*saved; }, isDialog);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        // Adding the form to the layout makes the page its parent, so the form is deleted along
        // with the page.
        layout->addWidget(form);
        fixture.navigator->pushPage(page);
        return form;
    }

    static QLineEdit *balanceEdit(CashShiftAddForm *form)
    {
        // findChild() searches all levels below the input and returns null if there is no line
        // edit there.
        return form->balanceInput()->findChild<QLineEdit *>();
    }

    static void registerLogin(Navigator *navigator)
    {
        // The tests that leave a screen for the sign-in need this route before they press
        // anything. LoginPage takes the place of the real page and only keeps the argument it was
        // opened with.
        navigator->addRoute<LoginScreenArg>(
            routes::login, [](const LoginScreenArg &arg) -> QWidget * { return new LoginPage(arg); });
    }

private slots:
    void init()
    {
        _env = std::make_unique<TestDbEnv>();
        // A fixed start time lets the tests compare start_date with a literal, 2024-05-01
        // 13:04:05.
        _clock = std::make_unique<FakeClock>(QDateTime(QDate(2024, 5, 1), QTime(13, 4, 5)));
        _platform = std::make_unique<FakePlatform>(_env->documentsPath(), _env->supportPath());
        _platform->context.setClock(*_clock);
        // Whatever the engine might send goes to the stand-in on 127.0.0.1.
        _hosts = std::make_unique<StandinHosts>();
        // The interval is an hour in milliseconds, far longer than a test runs, so no periodic
        // synchronisation falls in the middle of one. loadSession is off because signIn() supplies
        // the session.
        _tree = std::make_unique<ProviderTree>(
            ProviderTree::Options {.clock = _clock.get(), .syncIntervalMs = 3'600'000, .loadSession = false});
        signIn();
    }

    void cleanup()
    {
        // Work still pending gets its turn while the tree and the database exist. Qt Test calls
        // cleanup() after a failed check too, so a test may have stopped halfway.
        settle();
        // The guard is reached through a static call and is not owned by this fixture, so a dialog
        // left open by one test would still be set in the next.
        DialogGuard::form().dismiss();
        settle();
        _tree.reset();
        // The current session is static as well and is not a member of this fixture, so it is
        // cleared by hand after the tree is gone.
        SessionProvider::forgetCurrent();
        _hosts.reset();
        _platform.reset();
        _clock.reset();
        _env.reset();
    }

    // ---- the balance

    void balanceKeepsOnlyAnAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The message stands while the last key was dropped.
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("stored");

        QTest::newRow("empty opens with nothing counted") << QString() << QString() << false << 0.0;
        QTest::newRow("whole") << u"150"_s << u"150"_s << false << 150.0;
        // A typed comma turns into a point, so the text and the number read from it agree: 150,5
        // becomes 150.5.
        QTest::newRow("decimal comma") << u"150,5"_s << u"150.5"_s << false << 150.5;
        QTest::newRow("two decimals") << u"99.99"_s << u"99.99"_s << false << 99.99;
        // An unfinished decimal is left as typed and still counts as the whole number before the
        // point.
        QTest::newRow("trailing point") << u"150."_s << u"150."_s << false << 150.0;
        // The 5 would be a third decimal and is dropped. It is also the last key, so the message
        // is still standing when the test looks.
        QTest::newRow("third decimal") << u"12.345"_s << u"12.34"_s << true << 12.34;
        QTest::newRow("letters") << u"abc"_s << QString() << true << 0.0;
        // The minus is dropped first, but the accepted 2 and 0 come after it and clear the
        // message, so refused is false here.
        QTest::newRow("sign dropped") << u"-20"_s << u"20"_s << false << 20.0;
        // The second point is dropped and the 3 then joins the decimals, giving 1.23. That last
        // good key clears the message again.
        QTest::newRow("second separator dropped") << u"1.2.3"_s << u"1.23"_s << false << 1.23;
        QTest::newRow("letter after digits") << u"7a"_s << u"7"_s << true << 7.0;
    }

    void balanceKeepsOnlyAnAmount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        QFETCH(double, stored);

        NavigatorFixture fixture;
        int saved = 0;
        auto *form = showForm<CashShiftAddForm>(fixture, &saved);
        QLineEdit *edit = balanceEdit(form);
        QVERIFY(edit);
        QCOMPARE(edit->placeholderText(), u"0"_s);
        // keyClicks() sends one key event per character, so the input judges each key in turn as
        // it would for a person typing. The dropped keys and the message depend on that.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // The form's own value is compared apart from the widget's text, since it could lag behind
        // what the field shows.
        QCOMPARE(form->balanceText(), shown);
        QCOMPARE(form->balanceInput()->error(), refused ? kAmountError : QString());

        form->openButton()->click();
        // The click only starts the save, so the test polls until the callback has run before it
        // reads the table.
        QTRY_COMPARE(saved, 1);
        const QList<Row> cash = rows(u"pos_cash_shift"_s);
        QCOMPARE(cash.size(), 1);
        QCOMPARE(cash.first().value(u"start_of_shift"_s).toDouble(), stored);
    }

    void aGoodKeyClearsTheMessage()
    {
        NavigatorFixture fixture;
        int saved = 0;
        auto *form = showForm<CashShiftAddForm>(fixture, &saved);
        // The 5 is kept and the x refused, which raises the message. The 0 typed next is added to
        // the kept 5, giving 50, and takes the message away.
        QTest::keyClicks(balanceEdit(form), u"5x"_s);
        QCOMPARE(form->balanceInput()->error(), kAmountError);
        QTest::keyClicks(balanceEdit(form), u"0"_s);
        QCOMPARE(balanceEdit(form)->text(), u"50"_s);
        QVERIFY(form->balanceInput()->error().isEmpty());
    }

    // ---- the stored rows

    void openingStoresTheCashShiftAndAWaiterShift_data()
    {
        QTest::addColumn<bool>("withWaiter");
        QTest::addColumn<QString>("user");
        QTest::newRow("signed-in user") << false << u"u1"_s;
        // With a waiter added to the session, both rows must carry w7 and not the signed-in u1.
        QTest::newRow("current waiter") << true << u"w7"_s;
    }

    void openingStoresTheCashShiftAndAWaiterShift()
    {
        QFETCH(bool, withWaiter);
        QFETCH(QString, user);
        if (withWaiter) {
            PosUser waiter(u"w7"_s, u"Wendy"_s, Role::waiter, 1);
            // The user row is stored first, then the session takes the waiter on by id alone.
            StoreFixture::insert(u"pos_user"_s, waiter.toJsonDB());
            QVERIFY(runTask(_tree->session().addWaiter(u"w7"_s)));
        }
        NavigatorFixture fixture;
        int saved = 0;
        auto *form = showForm<CashShiftAddForm>(fixture, &saved);
        QTest::keyClicks(balanceEdit(form), u"80"_s);
        form->openButton()->click();
        QTRY_COMPARE(saved, 1);
        // It stays busy: the form is about to be replaced.
        QVERIFY(form->isBusy());

        const QList<Row> cash = rows(u"pos_cash_shift"_s);
        QCOMPARE(cash.size(), 1);
        const Row &shift = cash.first();
        // The stored lid must be that of the form's own item, which ties the row to this form.
        QCOMPARE(shift.value(u"lid"_s).toString(), form->item().lid);
        QCOMPARE(shift.value(u"restaurant_id"_s).toString(), kShiftRestaurant);
        QCOMPARE(shift.value(u"user_id"_s).toString(), user);
        QCOMPARE(shift.value(u"is_open"_s).toInt(), 1);
        QCOMPARE(shift.value(u"sync_date"_s).toLongLong(), 0);
        QCOMPARE(shift.value(u"start_date"_s).toString(), u"2024-05-01 13:04:05"_s);

        // One press on the cash form also stores a waiter shift, for the same user and the same
        // start time.
        const QList<Row> waiters = rows(u"pos_user_shift"_s);
        QCOMPARE(waiters.size(), 1);
        QCOMPARE(waiters.first().value(u"user_id"_s).toString(), user);
        QCOMPARE(waiters.first().value(u"start_date"_s).toString(), u"2024-05-01 13:04:05"_s);
        // A database null also reads as an empty string here, so this check holds for null and for
        // empty text.
        QCOMPARE(waiters.first().value(u"end_date"_s).toString(), QString());
        // The two rows are separate records, so the waiter shift must not reuse the lid of the
        // cash shift.
        QVERIFY(waiters.first().value(u"lid"_s).toString() != form->item().lid);
    }

    void openingAWaiterShiftStoresOneRow()
    {
        NavigatorFixture fixture;
        int saved = 0;
        auto *form = showForm<UserShiftAddForm>(fixture, &saved);
        form->openButton()->click();
        QTRY_COMPARE(saved, 1);
        // Unlike the cash form, this one is free again after its save.
        QVERIFY(!form->isBusy());
        const QList<Row> shifts = rows(u"pos_user_shift"_s);
        QCOMPARE(shifts.size(), 1);
        QCOMPARE(shifts.first().value(u"lid"_s).toString(), form->item().lid);
        QCOMPARE(shifts.first().value(u"id"_s).toLongLong(), 0);
        QCOMPARE(shifts.first().value(u"user_id"_s).toString(), u"u1"_s);
        QCOMPARE(shifts.first().value(u"restaurant_id"_s).toString(), kShiftRestaurant);
        QCOMPARE(shifts.first().value(u"start_date"_s).toString(), u"2024-05-01 13:04:05"_s);
        QCOMPARE(shifts.first().value(u"end_date"_s).toString(), QString());
        QCOMPARE(shifts.first().value(u"sync_date"_s).toLongLong(), 0);
        // The dependence runs one way: a cash shift brings a waiter shift with it, but a waiter
        // shift opens no cash shift.
        QVERIFY(rows(u"pos_cash_shift"_s).isEmpty());
    }

    void aSecondPressWhileSavingStoresNothingMore_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::newRow("cash shift") << true;
        QTest::newRow("waiter shift") << false;
    }

    void aSecondPressWhileSavingStoresNothingMore()
    {
        QFETCH(bool, cash);
        NavigatorFixture fixture;
        int saved = 0;
        SmallButton *open = cash ? showForm<CashShiftAddForm>(fixture, &saved)->openButton()
                                 : showForm<UserShiftAddForm>(fixture, &saved)->openButton();
        {
            // Both clicks are made before the gate opens, so the second one arrives while the
            // first save is still unfinished. Without the gate the first save might end early and
            // the test would prove nothing.
            DbGate gate;
            open->click();
            open->click();
            gate.open();
        }
        QTRY_COMPARE(saved, 1);
        // The wait above ends as soon as the counter reaches 1. Draining the remaining work and
        // comparing again catches a second save that would come in later.
        drainLoads();
        QCOMPARE(saved, 1);
        QCOMPARE(rows(cash ? u"pos_cash_shift"_s : u"pos_user_shift"_s).size(), 1);
    }

    // ---- failures

    void aFailureKeepsTheFormAndTellsWhy_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("cash, database") << true << true << kDatabaseError;
        QTest::newRow("cash, no session") << true << false << u"Session expired"_s;
        QTest::newRow("waiter, database") << false << true << kDatabaseError;
        QTest::newRow("waiter, no session") << false << false << u"Session expired"_s;
    }

    void aFailureKeepsTheFormAndTellsWhy()
    {
        QFETCH(bool, cash);
        QFETCH(bool, database);
        QFETCH(QString, message);
        const QString table = cash ? u"pos_cash_shift"_s : u"pos_user_shift"_s;
        // The database case makes inserts into this one table fail; the other case takes the
        // session away from both the session provider and the restaurant provider.
        if (database)
            StoreFixture::failOn(u"INSERT"_s, table);
        else {
            runTask(_tree->session().signOut());
            _tree->restaurant().setSession(std::nullopt);
        }

        NavigatorFixture fixture;
        int saved = 0;
        QWidget *form = nullptr;
        SmallButton *open = nullptr;
        QString lid;
        if (cash) {
            auto *cashForm = showForm<CashShiftAddForm>(fixture, &saved);
            QTest::keyClicks(balanceEdit(cashForm), u"42,5"_s);
            form = cashForm;
            open = cashForm->openButton();
            // The lid is noted before the first press and compared after the retry, which shows
            // that the retry stores the same shift and not a new one.
            lid = cashForm->item().lid;
        } else {
            auto *userForm = showForm<UserShiftAddForm>(fixture, &saved);
            form = userForm;
            open = userForm->openButton();
            lid = userForm->item().lid;
        }
        open->click();
        QTRY_VERIFY(SnackBar::current(form));
        QCOMPARE(SnackBar::current(form)->text(), message);
        QCOMPARE(saved, 0);
        QVERIFY(rows(table).isEmpty());
        // A failed save must release the form, or the second press further down would do nothing.
        QVERIFY(!(cash ? qobject_cast<CashShiftAddForm *>(form)->isBusy()
                       : qobject_cast<UserShiftAddForm *>(form)->isBusy()));
        // The typed amount survives the failure, in its normalised form: 42,5 was typed and 42.5
        // is shown.
        if (cash)
            QCOMPARE(balanceEdit(qobject_cast<CashShiftAddForm *>(form))->text(), u"42.5"_s);

        // Put right, the same shift goes through.
        if (database)
            runTask(DB::rawUpdate(u"DROP TRIGGER fail_insert_"_s + table));
        else
            signIn();
        // This is the same button on the same form; only the cause of the failure has been
        // removed.
        open->click();
        QTRY_COMPARE(saved, 1);
        const QList<Row> stored = rows(table);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value(u"lid"_s).toString(), lid);
    }

    // ---- dialog and page

    void inADialogTheDialogClosesBeforeOnSave_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::newRow("cash shift") << true;
        QTest::newRow("waiter shift") << false;
    }

    void inADialogTheDialogClosesBeforeOnSave()
    {
        QFETCH(bool, cash);
        NavigatorFixture fixture;
        // Three states are needed: empty means onSave has not run, and a value tells whether the
        // dialog was still open when it did. A plain bool could not tell "not called" from
        // "closed".
        std::optional<bool> dialogOpenAtSave;
        auto onSave = [&dialogOpenAtSave] { dialogOpenAtSave = DialogGuard::form().isSet(); };
        QWidget *form = nullptr;
        SmallButton *open = nullptr;
        if (cash) {
            auto *f = new CashShiftAddForm(_platform->context, *_tree, onSave, true);
            form = f;
            open = f->openButton();
        } else {
            auto *f = new UserShiftAddForm(_platform->context, *_tree, onSave, true);
            form = f;
            open = f->openButton();
        }
        // The dialog task is started without waiting for it, because the test has to press the
        // button while the dialog is open. The cash form is given no height, the waiter form 200;
        // both ask for a width of 650, which is checked below as an upper limit.
        fireAndForget(showFormDialog(fixture.page(), cash ? u"Start cash shift"_s : u"Start shift"_s, form,
                          {.height = cash ? std::optional<int> {} : std::optional<int> {200}, .width = 650}),
            u"test dialog"_s);
        QTRY_VERIFY(DialogGuard::form().isSet());
        QTRY_VERIFY(form->isVisible());
        QVERIFY(form->width() <= 650);

        open->click();
        QTRY_VERIFY(dialogOpenAtSave.has_value());
        QCOMPARE(*dialogOpenAtSave, false);
        // The dialog is not a navigator page, so the count stays at the fixture's single page
        // throughout.
        QCOMPARE(fixture.navigator->pageCount(), 1);
    }

    void onItsPageOpeningGoesOnWithTheSignIn_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QString>("title");
        QTest::newRow("cash shift") << true << u"Start cash shift"_s;
        QTest::newRow("waiter shift") << false << u"Start shift"_s;
    }

    void onItsPageOpeningGoesOnWithTheSignIn()
    {
        QFETCH(bool, cash);
        QFETCH(QString, title);
        NavigatorFixture fixture;
        registerLogin(fixture.get());
        SmallButton *open = nullptr;
        BackBar *bar = nullptr;
        if (cash) {
            auto *screen = new CashShiftAddScreen(_platform->context, *_tree);
            open = screen->form()->openButton();
            bar = screen->backBar();
            QVERIFY(!screen->form()->isDialog());
            fixture.navigator->pushPage(screen);
        } else {
            auto *screen = new UserShiftAddScreen(_platform->context, *_tree);
            open = screen->form()->openButton();
            bar = screen->backBar();
            QVERIFY(!screen->form()->isDialog());
            fixture.navigator->pushPage(screen);
        }
        QCOMPARE(bar->titleLabel()->text(), title);
        // The two pages are the fixture's first page and the screen just pushed.
        QCOMPARE(fixture.navigator->pageCount(), 2);

        open->click();
        // LoginPage has no Q_OBJECT macro, so qobject_cast cannot be used on it. The dynamic_cast
        // gives null until the sign-in page is the current one, and that is what the polling waits
        // for.
        QTRY_VERIFY(dynamic_cast<LoginPage *>(fixture.navigator->currentPage()));
        // The count falls from 2 to 1: after a successful opening, the sign-in page is the only
        // one left and there is no page to go back to.
        QCOMPARE(fixture.navigator->pageCount(), 1);
        const LoginScreenArg arg = static_cast<LoginPage *>(fixture.navigator->currentPage())->arg;
        // The extra parentheses keep the commas between the braces from being read as separate
        // macro arguments.
        QCOMPARE(arg, (LoginScreenArg {.offline = true, .queue = false, .skipPin = true, .userId = {}}));
        QCOMPARE(rows(cash ? u"pos_cash_shift"_s : u"pos_user_shift"_s).size(), 1);
    }

    void backOnThePageStartsTheSignInAgain_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::newRow("cash shift") << true;
        QTest::newRow("waiter shift") << false;
    }

    void backOnThePageStartsTheSignInAgain()
    {
        QFETCH(bool, cash);
        NavigatorFixture fixture;
        registerLogin(fixture.get());
        // The cast gives both branches the common type QWidget *, which the conditional needs
        // because the two screens are different classes.
        QWidget *screen = cash ? static_cast<QWidget *>(new CashShiftAddScreen(_platform->context, *_tree))
                               : new UserShiftAddScreen(_platform->context, *_tree);
        fixture.navigator->pushPage(screen);
        BackBar *bar = cash ? static_cast<CashShiftAddScreen *>(screen)->backBar()
                            : static_cast<UserShiftAddScreen *>(screen)->backBar();
        bar->backButton()->click();
        QTRY_VERIFY(dynamic_cast<LoginPage *>(fixture.navigator->currentPage()));
        // The page is replaced, not stacked over; nothing was stored.
        QCOMPARE(fixture.navigator->pageCount(), 2);
        // Going back passes a default argument, unlike the offline, skipPin sign-in that follows a
        // successful opening.
        QCOMPARE(static_cast<LoginPage *>(fixture.navigator->currentPage())->arg, LoginScreenArg {});
        QVERIFY(rows(u"pos_cash_shift"_s).isEmpty());
        QVERIFY(rows(u"pos_user_shift"_s).isEmpty());
    }

    // ---- the clock

    void theClockShowsTheTimeAndTicks()
    {
        // The widget's text and the expected text are both formatted with the default locale, so
        // it is fixed before the widget is created.
        QLocale::setDefault(QLocale::c());
        auto *clock = new CurrentTime(*_clock);
        WidgetHost host(clock);
        QCOMPARE(clock->text(), QLocale().toString(_clock->now().toLocalTime(), u"d MMM yyyy HH:mm:ss"_s));
        QVERIFY(clock->font().bold());
        QVERIFY(clock->isTicking());
        // 61 seconds move the time from 13:04:05 to 13:05:06, so the minutes and the seconds both
        // change. The fake clock only supplies the time; the test then polls until the widget's
        // next tick shows it.
        _clock->advanceSecs(61);
        const QString later = QLocale().toString(_clock->now().toLocalTime(), u"d MMM yyyy HH:mm:ss"_s);
        QTRY_COMPARE(clock->text(), later);
        // A hidden clock must stop ticking.
        clock->hide();
        QVERIFY(!clock->isTicking());
        // The default locale belongs to the whole process, so it is put back for whatever runs
        // next.
        QLocale::setDefault(QLocale::system());
    }
};

// The macro supplies main(), which runs the private slots as tests. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestShiftForms)
#include "tst_shift_forms.moc"
