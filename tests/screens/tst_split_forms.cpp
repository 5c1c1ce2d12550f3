// The forms that split the open order's bill and pay part of it, against
// fixture orders on a private database: the equal split's bills and the
// counts it refuses, the split by person's tabs, ticks and guest groups, the
// part payment's way to the payment screen, the cart's bill rows, and what
// each form shows when the engine refuses.
#include "foreign_lock.h"
#include "helpers/async.h"
#include "l10n/app_localizations.h"
#include "network/network.h"
#include "order_terminal.h"
#include "orders/equal_bills.h"
#include "screens/order/cart_footer.h"
#include "screens/order/engine_order_calls.h"
#include "screens/order/part_payment_form.h"
#include "screens/order/split_equal_form.h"
#include "screens/order/split_header.h"
#include "screens/order/split_item.h"
#include "screens/order/split_person_form.h"
#include "widget/dialog_guard.h"
#include "widget/dialogs.h"
#include "widget/navigator.h"
#include "widget/numeric_pad_button.h"
#include "widget/payment_screen_arg.h"
#include "widget/route_names.h"
#include "widget/small_button.h"
#include "widget/snack_bar.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// A unit-test order line with its quantity parts prepared. The grouping is set before
// prepareQtyParts() so that the line is complete when its parts are made; a grouping of 0 puts the
// line in no guest group, and the split by person then opens without tabs.
PosOrderItem dish(const QString &name, double price, qint64 quantity = 1, qint64 grouping = 0)
{
    PosOrderItem line = OrderTerminal::line(name, price, quantity);
    line.grouping = grouping;
    line.prepareQtyParts();
    return line;
}

// Flattens the rows to strings so that order, names and ticks are compared in one go: a ticked
// Wine reads "Wine*", an unticked one "Wine".
QStringList titles(const QList<UnitRow *> &rows)
{
    QStringList out;
    for (const UnitRow *row : rows)
        out.append(row->title() + (row->ticked() ? u"*"_s : QString()));
    return out;
}

} // namespace

// Each test calls open() to build its own terminal and order, puts a form on the page with show(),
// drives it by key presses and clicks, and then reads both the form and the database tables. Saves
// run asynchronously, so what follows a save is awaited with the QTRY macros, while ticks and
// count keys take effect at once and are compared directly.
class TestSplitForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Set by open(); the row queries and the raw updates of one order are bound to it.
    QString _orderId;
    // What reached the payment route, in order of arrival. The route opens an empty widget instead
    // of the real screen, so a test checks the argument and not a payment.
    QList<PaymentScreenArg> _payments;

    // An open dine-in order of the lines, loaded by the engine.
    void open(const QList<PosOrderItem> &lines, bool lockedElsewhere = false)
    {
        // The new terminal comes first because the sign-ins, the restaurant load and the order
        // below all work on it.
        _t = std::make_unique<OrderTerminal>();
        // A restaurant the stand-in knows: the edit locks are asked there.
        _t->restaurantId = u"5b0f8a7e-1c2d-4e3f-8a9b-0c1d2e3f4a01"_s;
        _t->hosts.signIn();
        // The connectivity probe answers from here, never from a name service.
        Network::setHostResolver(
            [](QString) -> QCoro::Task<QList<QHostAddress>> { co_return {QHostAddress::LocalHost}; });
        _t->signIn(Role::manager);
        runTask(_t->tree->restaurant().getRestaurant());
        _orderId = _t->addOrder(0, lines);
        // The foreign lock is placed after the order exists and before the engine loads it, so the
        // engine meets an order that is already held elsewhere. The form still opens on it; the
        // refusal comes when something is saved.
        if (lockedElsewhere)
            holdForeignLock(_t->hosts, *_t->engine, _t->restaurantId, _orderId, _t->clock.now());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder));
        _payments.clear();
        // The route records its argument in the test object, which outlives the window that holds
        // the callback.
        _t->window->get()->addRoute<PaymentScreenArg>(routes::payment, [this](const PaymentScreenArg &arg) {
            _payments.append(arg);
            return new QWidget;
        });
    }

    // The form in its dialog, as the order screen's actions menu opens it.
    template <class Form> Form *show(Form *form)
    {
        // The dialog's task ends only when the dialog closes, so it is started and not awaited;
        // waiting for it here would block the test before it could touch the form. settle() then
        // lets the dialog come up, and the caller gets the form back to drive it.
        fireAndForget(showFormDialog(_t->window->page(), u"Split"_s, form), u"test dialog"_s);
        settle();
        return form;
    }

    // Reads the stored order and not the engine's copy, so a test sees what was really written.
    // first() needs the row to exist, which open() has seen to.
    Row orderRow() const
    {
        return runTask(DB::query(u"pos_order"_s, {.where = u"id = ?"_s, .whereArgs = {_orderId}})).first();
    }

    // Counts the rows not marked deleted, since a split that is replaced or dropped may leave its
    // old rows in the table with is_deleted set.
    int liveSplitRows() const
    {
        return int(runTask(DB::query(u"pos_order_split"_s,
                               {.where = u"order_id = ? AND is_deleted = 0"_s, .whereArgs = {_orderId}}))
                       .size());
    }

    // A form counts as shown while the guard holds a route for it, so this turns false once the
    // dialog has closed, even though the test may still hold the form's pointer.
    static bool formShown() { return DialogGuard::form().route() != nullptr; }

    // Gives an empty string when no snack bar is up, so QTRY_COMPARE can poll it until the message
    // appears.
    QString snack() const
    {
        SnackBar *bar = SnackBar::current(_t->window->page());
        return bar ? bar->text() : QString();
    }

private slots:
    // Qt Test runs this after each test function and each data row, also when a comparison failed
    // and the function returned early. The language and the host resolver are process-wide and
    // would otherwise leak into the next test.
    void cleanup()
    {
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        if (_t) {
            // The pages go before the terminal does: the forms hold references to its tree and
            // engine, and loads still under way could touch them. Resetting first would leave both
            // pointing at destroyed objects.
            runTask(_t->window->get()->clearStackAndGoToPage(new QWidget));
            settle();
            drainLoads();
        }
        _t.reset();
        Network::setHostResolver({});
    }

    // --- equal split ------------------------------------------------------------

    void equalBills_data()
    {
        // Every bill but the last is the rounded share, and the last takes what remains. For 100
        // in 6 the share is 16.67, five of them make 83.35, and the last bill is 16.65. The last
        // may so be above the others, as in 100 by 3, or below them.
        QTest::addColumn<double>("price");
        QTest::addColumn<QList<qint64>>("taps");
        QTest::addColumn<QStringList>("bills");
        const auto eur = [](const QStringList &amounts) {
            QStringList out;
            for (const QString &a : amounts)
                out.append(a + u" EUR"_s);
            return out;
        };
        QTest::newRow("100 in 3") << 100.0 << QList<qint64> {3} << eur({u"33.33"_s, u"33.33"_s, u"33.34"_s});
        QTest::newRow("100 in 6") << 100.0 << QList<qint64> {6}
                                  << eur({u"16.67"_s, u"16.67"_s, u"16.67"_s, u"16.67"_s, u"16.67"_s,
                                         u"16.65"_s});
        QTest::newRow("10 in 7") << 10.0 << QList<qint64> {7}
                                 << eur({u"1.43"_s, u"1.43"_s, u"1.43"_s, u"1.43"_s, u"1.43"_s, u"1.43"_s,
                                        u"1.42"_s});
        QTest::newRow("nothing due") << 0.0 << QList<qint64> {3} << eur({u"0.00"_s, u"0.00"_s, u"0.00"_s});
        // A second tap replaces the count and does not add to it: the three bills of the last tap
        // remain.
        QTest::newRow("5 then 3") << 100.0 << QList<qint64> {5, 3}
                                  << eur({u"33.33"_s, u"33.33"_s, u"33.34"_s});
        // The lowest case still allowed: the share 0.0086 rounds to 0.01, six of them use up the
        // 0.06, and the last bill is exactly zero. In 8 parts seven bills of 0.01 would make 0.07
        // and leave -0.01 for the last.
        QTest::newRow("0.06 in 7") << 0.06 << QList<qint64> {7}
                                   << eur({u"0.01"_s, u"0.01"_s, u"0.01"_s, u"0.01"_s, u"0.01"_s, u"0.01"_s,
                                          u"0.00"_s});
        // A last bill below zero would make the guests pay more than is due.
        QTest::newRow("0.06 in 8 refused") << 0.06 << QList<qint64> {8} << QStringList {};
        QTest::newRow("not split") << 100.0 << QList<qint64> {} << QStringList {};
    }

    // Taps the keys in order, then compares the bills on show and the highlighted key. A refused
    // count shows no bills and highlights no key, just as if nothing had been tapped.
    void equalBills()
    {
        QFETCH(double, price);
        QFETCH(QList<qint64>, taps);
        QFETCH(QStringList, bills);
        open({dish(u"Menu"_s, price)});
        auto *form = show(new SplitEqualForm(*_t->tree, *_t->engine));
        for (qint64 n : taps)
            QTest::mousePress(form->keys()->key(n), Qt::LeftButton);
        QCOMPARE(form->billTexts(), bills);
        // The emptiness check stands first for a reason: the row without taps has an empty list,
        // and last() must not be called on it.
        for (qint64 n = SplitCountKeys::kFirst; n <= SplitCountKeys::kLast; ++n)
            QCOMPARE(form->keys()->key(n)->selectedFlag(), !bills.isEmpty() && n == taps.last());
    }

    // The bills on show are the bills the engine charges once the split is
    // stored, whatever the service charge does to the cents.
    void theBillsShownAreTheBillsCharged_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("serviceCharge");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("bills");
        // The charge is rounded per bill: 33.33 plus 3.33 gives 36.66, where dividing 110 by 3
        // directly would give 36.67. The last bill is 110.00 less 73.32, so 36.68.
        QTest::newRow("100 and 10 % in 3")
            << 100.0 << 10.0 << qint64(3) << QStringList {u"36.66 EUR"_s, u"36.66 EUR"_s, u"36.68 EUR"_s};
        // The total is 11.25. Six bills of 1.43 plus 0.18 are 1.61 each and make 9.66, which
        // leaves 1.59 for the last.
        QTest::newRow("10 and 12.5 % in 7")
            << 10.0 << 12.5 << qint64(7)
            << QStringList {u"1.61 EUR"_s, u"1.61 EUR"_s, u"1.61 EUR"_s, u"1.61 EUR"_s, u"1.61 EUR"_s,
                   u"1.61 EUR"_s, u"1.59 EUR"_s};
        QTest::newRow("no charge") << 100.0 << 0.0 << qint64(3)
                                   << QStringList {u"33.33 EUR"_s, u"33.33 EUR"_s, u"33.34 EUR"_s};
    }

    void theBillsShownAreTheBillsCharged()
    {
        QFETCH(double, price);
        QFETCH(double, serviceCharge);
        QFETCH(qint64, count);
        QFETCH(QStringList, bills);
        open({dish(u"Menu"_s, price)});
        // The rate is written straight to the table, so what was loaded before is stale. The
        // restaurant is read again first and the order after it, so that the order is loaded with
        // the new rate in place.
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET service_charge = ?"_s, {serviceCharge}));
        runTask(_t->tree->restaurant().getRestaurant());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        auto *form = show(new SplitEqualForm(*_t->tree, *_t->engine));
        QTest::mousePress(form->keys()->key(count), Qt::LeftButton);
        QCOMPARE(form->billTexts(), bills);
        form->saveButton()->click();
        // The save runs asynchronously and the form closes when it has succeeded; the engine's
        // parts are read only after that.
        QTRY_VERIFY(!formShown());
        QStringList charged;
        // The parts come in the order of their bill numbers, so they line up with the bills the
        // form listed. Formatting them with two decimals compares them as the guests read them.
        for (const PosOrderPart &part : _t->engine->parts())
            charged.append(QString::number(part.due, 'f', 2) + u" EUR"_s);
        QCOMPARE(charged, bills);
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET service_charge = 0"_s));
        runTask(_t->tree->restaurant().getRestaurant());
    }

    // Bills by person add up to the order's total: they take the service
    // charge the total takes, and an outside channel's order takes none.
    void personBillsTakeTheOrdersServiceCharge_data()
    {
        QTest::addColumn<QString>("externalSystem");
        QTest::addColumn<QList<double>>("charges");
        QTest::addColumn<QList<double>>("bills");
        // Ten percent of 5 and of 12: the bills are 5.50 and 13.20, together the order's 18.70.
        // For the outside channel the same rate is set on the restaurant, yet the bills stay at 5
        // and 12.
        QTest::newRow("own order") << QString() << QList<double> {0.5, 1.2} << QList<double> {5.5, 13.2};
        QTest::newRow("outside channel") << u"outside"_s << QList<double> {0, 0} << QList<double> {5, 12};
    }
    void personBillsTakeTheOrdersServiceCharge()
    {
        QFETCH(QString, externalSystem);
        QFETCH(QList<double>, charges);
        QFETCH(QList<double>, bills);
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)});
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET service_charge = 10"_s));
        // The order is marked in the table before the reload below, so the engine sees the channel
        // and the rate together when it works out the total.
        runTask(DB::rawUpdate(
            u"UPDATE pos_order SET external_system = ? WHERE id = ?"_s, {externalSystem, _orderId}));
        runTask(_t->tree->restaurant().getRestaurant());
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        // The assignment maps a unit's key to its bill number, counted from 1. The units come in
        // the order of the lines, so Soup goes to bill 1 and Fish to bill 2.
        runTask(_t->engine->splitOrder(2, SplitType::person,
            {{OrderProvider::unitKey(units.at(0), true), 1},
                {OrderProvider::unitKey(units.at(1), true), 2}}));
        QList<double> charged;
        QList<double> due;
        qint64 sum = 0;
        for (const PosOrderPart &part : _t->engine->parts()) {
            charged.append(part.serviceCharge);
            due.append(part.due);
            // The bills are summed in whole cents, so that binary fractions such as those of 13.2
            // cannot make equal sums differ.
            sum += std::llround(part.due * 100);
        }
        QCOMPARE(charged, charges);
        QCOMPARE(due, bills);
        QCOMPARE(sum, std::llround(_t->engine->total() * 100));
        runTask(DB::rawUpdate(u"UPDATE pos_restaurant SET service_charge = 0"_s));
        runTask(_t->tree->restaurant().getRestaurant());
    }

    void aCountWithABillBelowZeroCannotBeChosen()
    {
        open({dish(u"Menu"_s, 0.06)});
        auto *form = show(new SplitEqualForm(*_t->tree, *_t->engine));
        // The keys up to 7 stay usable for 0.06 and those above are disabled, so a count that
        // would give a negative last bill cannot even be tapped.
        for (qint64 n = SplitCountKeys::kFirst; n <= SplitCountKeys::kLast; ++n)
            QCOMPARE(form->keys()->key(n)->disabledFlag(), n > 7);
        // The engine refuses it as well, and stores nothing.
        bool refused = false;
        // The engine is called directly, past the disabled keys. The flag is set only for this
        // error code, so another exception would fail the test as well.
        try {
            runTask(_t->engine->splitOrder(8, SplitType::equal));
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what()) == u"amount_invalid"_s;
        }
        QVERIFY(refused);
        QCOMPARE(orderRow().value(u"split_person"_s).toLongLong(), 0);
        QCOMPARE(liveSplitRows(), 0);
        // The same order is then split in 7, which shows that the refusal left nothing behind that
        // blocks a valid split.
        QVERIFY(runTask(_t->engine->splitOrder(7, SplitType::equal)));
        QCOMPARE(liveSplitRows(), 7);
    }

    // The way through when nothing stands against it: the count and the type land on the order
    // row, one split row is stored per bill, and the engine moves to bill 1 as the chosen one.
    void equalSaveStoresTheSplitAndCloses()
    {
        open({dish(u"Menu"_s, 100)});
        auto *form = show(new SplitEqualForm(*_t->tree, *_t->engine));
        QTest::mousePress(form->keys()->key(3), Qt::LeftButton);
        form->saveButton()->click();
        QTRY_VERIFY(!formShown());
        const Row row = orderRow();
        QCOMPARE(row.value(u"split_person"_s).toLongLong(), 3);
        QCOMPARE(row.value(u"split_type"_s).toLongLong(), enumCode(SplitType::equal));
        QCOMPARE(liveSplitRows(), 3);
        QCOMPARE(_t->engine->person(), 1);
    }

    // Choosing a count needs no lock, so the key press works and the refusal comes on saving. The
    // form must then still be open with the count of 3, ready for another try, and the order must
    // still be unsplit.
    void equalSaveOnAnOrderLockedElsewhereStaysOpen()
    {
        open({dish(u"Menu"_s, 100)}, true);
        auto *form = show(new SplitEqualForm(*_t->tree, *_t->engine));
        QTest::mousePress(form->keys()->key(3), Qt::LeftButton);
        form->saveButton()->click();
        QTRY_COMPARE(snack(), u"Unexpected error ocurred"_s);
        // The message may appear before the save has fully wound down, so the end of the busy
        // state is awaited before the form is examined.
        QTRY_VERIFY(!form->busy());
        QVERIFY(formShown());
        QCOMPARE(form->count(), 3);
        QCOMPARE(orderRow().value(u"split_person"_s).toLongLong(), 0);
    }

    // A split count another till or the server stored out of range shows no
    // split in either form rather than a bill or a tab per person.
    void aStoredSplitCountOutOfRangeShowsNoSplit_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("4") << qint64(4) << 4;
        // The limit itself lies in kMaxSplitPersons; one more is the smallest count that must be
        // ignored. The large and the negative count guard against a form that builds widgets from
        // the number as it stands.
        QTest::newRow("one above the most") << kMaxSplitPersons + 1 << 0;
        QTest::newRow("100000") << qint64(100000) << 0;
        QTest::newRow("negative") << qint64(-3) << 0;
    }

    void aStoredSplitCountOutOfRangeShowsNoSplit()
    {
        QFETCH(qint64, stored);
        QFETCH(int, shown);
        open({dish(u"Menu"_s, 100)});
        runTask(DB::rawUpdate(u"UPDATE pos_order SET split_person = ? WHERE id = ?"_s, {stored, _orderId}));
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder));
        // The engine passes the stored number on unchanged. It is the forms that take an
        // out-of-range count as no split, which is why both are checked below.
        QCOMPARE(_t->engine->order()->splitPerson, stored);
        // These forms are never put in a dialog, so nothing else owns them and the test deletes
        // each itself.
        auto *equal = new SplitEqualForm(*_t->tree, *_t->engine);
        QCOMPARE(equal->billTexts().size(), shown);
        delete equal;
        auto *person = new SplitPersonForm(*_t->engine);
        QCOMPARE(person->count(), qint64(shown));
        QCOMPARE(person->tabs()->count(), shown);
        delete person;
    }

    // --- split by person --------------------------------------------------------

    void guestGroupsOpenAsTheFirstBills()
    {
        // Groups 1, 2 and 5 become bills 1, 2 and 3: the bills are numbered without gaps, whatever
        // the group numbers are. Soup and Tea share group 1 and so share the first bill, though
        // they are not neighbours in the order.
        open({dish(u"Soup"_s, 5, 1, 1), dish(u"Fish"_s, 12, 1, 2), dish(u"Cake"_s, 4, 1, 5),
            dish(u"Tea"_s, 2, 1, 1)});
        auto *form = show(new SplitPersonForm(*_t->engine));
        QCOMPARE(form->count(), 3);
        QCOMPARE(form->tabs()->count(), 3);
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup*"_s, u"Tea*"_s}));
        form->tabs()->setCurrentIndex(1);
        QCOMPARE(titles(form->visibleRows()), QStringList {u"Fish*"_s});
        form->tabs()->setCurrentIndex(2);
        QCOMPARE(titles(form->visibleRows()), QStringList {u"Cake*"_s});
        for (qint64 n = SplitCountKeys::kFirst; n <= SplitCountKeys::kLast; ++n)
            QCOMPARE(form->keys()->key(n)->selectedFlag(), n == 3);
    }

    // A long order's rows below the fold come after the form opens, in order,
    // ticked and shown for the bill chosen as the first ones are.
    void aLongOrdersLaterRowsFollowTheBill()
    {
        QList<PosOrderItem> lines;
        QStringList first;
        QStringList second;
        // Even dishes belong to group 1 and odd ones to group 2, so both bills have rows at the
        // top and far down the list: 30 each.
        for (int i = 0; i < 60; ++i) {
            const QString name = u"Dish %1"_s.arg(i);
            lines.append(dish(name, 2, 1, 1 + i % 2));
            (i % 2 ? second : first).append(name + u"*"_s);
        }
        open(lines);
        auto *form = show(new SplitPersonForm(*_t->engine));
        // Waits for the rows built after the form opened. The search through the children also
        // finds the hidden rows of the other bill, hence 60 and not 30.
        QTRY_COMPARE(form->findChildren<UnitRow *>().size(), 60);
        QCOMPARE(titles(form->visibleRows()), first);
        form->tabs()->setCurrentIndex(1);
        QCOMPARE(titles(form->visibleRows()), second);
    }

    void aTickHidesTheUnitFromTheOtherBills()
    {
        open({dish(u"Soup"_s, 5), dish(u"Wine"_s, 6, 3)});
        auto *form = show(new SplitPersonForm(*_t->engine));
        // Without guest groups and without a stored split there is no bill to assign to, so the
        // form shows neither tabs nor rows until a count is chosen.
        QCOMPARE(form->tabs()->count(), 0);
        QVERIFY(form->visibleRows().isEmpty());
        QTest::mousePress(form->keys()->key(2), Qt::LeftButton);
        // Three pieces of wine are three rows, each free for any bill.
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup"_s, u"Wine"_s, u"Wine"_s, u"Wine"_s}));
        form->visibleRows().at(1)->click();
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup"_s, u"Wine*"_s, u"Wine"_s, u"Wine"_s}));
        form->tabs()->setCurrentIndex(1);
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup"_s, u"Wine"_s, u"Wine"_s}));
        // The first piece is hidden here, so index 1 is the second piece of wine. Bill 1 then
        // still lists its own piece and the third one, which nobody has taken.
        form->visibleRows().at(1)->click();
        form->tabs()->setCurrentIndex(0);
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup"_s, u"Wine*"_s, u"Wine"_s}));
        // Unticked in its own bill, a unit is free for every bill again.
        form->visibleRows().at(1)->click();
        form->tabs()->setCurrentIndex(1);
        QCOMPARE(titles(form->visibleRows()), (QStringList {u"Soup"_s, u"Wine"_s, u"Wine*"_s, u"Wine"_s}));
    }

    // Lines with the same component id show as a single row, and one click assigns or frees all of
    // their units, options included. Otherwise the parts of one product could end up on different
    // bills.
    void aMultiComponentProductMovesAsOneRow()
    {
        QList<PosOrderItem> lines;
        for (const QString &part : {u"Burger"_s, u"Fries"_s, u"Cola"_s}) {
            // The name holds the product and the component with a separator between them: the row
            // takes "Combo" as its title and lists "Burger", "Fries" and "Cola" in its details.
            PosOrderItem line = dish(u"Combo[nbsp]"_s + part, 3);
            line.componentId = u"c-1"_s;
            // Each component needs a local id of its own: the option below names its parent by it.
            line.localId = newTimeUuid();
            lines.append(line);
        }
        PosOrderItem cheese = dish(u"Cheese"_s, 1, 2);
        // dish() has already prepared the parts for a quantity of 2; this call redoes them for one
        // piece of the parent. The cheese so stays one unit reading "x 2" and not two units that
        // could be split up.
        cheese.prepareQtyParts(1); // follows its one-piece parent
        cheese.localParentId = lines.first().localId;
        lines.append(cheese);
        lines.append(dish(u"Water"_s, 2));
        open(lines);
        auto *form = show(new SplitPersonForm(*_t->engine));
        QTest::mousePress(form->keys()->key(2), Qt::LeftButton);
        const QList<UnitRow *> rows = form->visibleRows();
        QCOMPARE(titles(rows), (QStringList {u"Combo"_s, u"Water"_s}));
        QCOMPARE(rows.first()->details(), u"Burger: Cheese x 2\nFries: \nCola: "_s);
        // Three components at 3 and two portions of cheese at 1 give 11.00, so the row's amount
        // includes the option.
        QCOMPARE(rows.first()->amountText(), u"11.00"_s);
        rows.first()->click();
        // Three components and their option, all in bill 1.
        QCOMPARE(form->assignment().size(), 4);
        for (qint64 bill : form->assignment())
            QCOMPARE(bill, 1);
        rows.first()->click();
        QVERIFY(form->assignment().isEmpty());
    }

    void fewerBillsFreeTheUnitsOfTheBillsDropped()
    {
        open({dish(u"A"_s, 1), dish(u"B"_s, 1), dish(u"C"_s, 1), dish(u"D"_s, 1)});
        auto *form = show(new SplitPersonForm(*_t->engine));
        QTest::mousePress(form->keys()->key(4), Qt::LeftButton);
        // Units taken by earlier bills are hidden, so the first visible row is a new dish in each
        // round: A for bill 1, B for bill 2, and so on to D.
        for (int bill = 0; bill < 4; ++bill) {
            form->tabs()->setCurrentIndex(bill);
            form->visibleRows().first()->click();
        }
        QCOMPARE(form->assignment().size(), 4);
        QTest::mousePress(form->keys()->key(2), Qt::LeftButton);
        QCOMPARE(form->tabs()->count(), 2);
        QList<qint64> bills = form->assignment().values();
        // The assignment is keyed by unit, so its values come in no useful order of bills; sorting
        // makes the comparison independent of the keys.
        std::sort(bills.begin(), bills.end());
        QCOMPARE(bills, (QList<qint64> {1, 2}));
        // Going back to 4 bills does not bring the dropped ticks back: C and D stay free and have
        // to be assigned anew.
        QTest::mousePress(form->keys()->key(4), Qt::LeftButton);
        QCOMPARE(form->assignment().size(), 2);
    }

    // Guest groups may give more bills than the keys offer. With 12 the tabs all appear but no key
    // is highlighted, and tapping 11 drops the last bill, which leaves 11 of the 12 units
    // assigned.
    void twelveGuestGroupsGiveTwelveTabs()
    {
        QList<PosOrderItem> lines;
        for (qint64 g = 1; g <= 12; ++g)
            lines.append(dish(u"Dish %1"_s.arg(g), 1, 1, g));
        open(lines);
        auto *form = show(new SplitPersonForm(*_t->engine));
        QCOMPARE(form->tabs()->count(), 12);
        for (qint64 n = SplitCountKeys::kFirst; n <= SplitCountKeys::kLast; ++n)
            QVERIFY(!form->keys()->key(n)->selectedFlag());
        QTest::mousePress(form->keys()->key(11), Qt::LeftButton);
        QCOMPARE(form->assignment().size(), 11);
    }

    // One unit is assigned and the other is not, so the save is refused with a message and neither
    // split rows nor a count are written. The same form then takes the missing tick and saves, so
    // a refusal does not spoil it.
    void savingWithAUnitUnassignedStoresNothing()
    {
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)});
        auto *form = show(new SplitPersonForm(*_t->engine));
        QTest::mousePress(form->keys()->key(2), Qt::LeftButton);
        form->visibleRows().first()->click();
        form->saveButton()->click();
        QTRY_COMPARE(snack(), u"Please assign all the items to the bills"_s);
        QTRY_VERIFY(!form->busy());
        QVERIFY(formShown());
        QCOMPARE(liveSplitRows(), 0);
        QCOMPARE(orderRow().value(u"split_person"_s).toLongLong(), 0);

        // Every unit assigned, the split is stored and the form closes.
        form->tabs()->setCurrentIndex(1);
        // Soup belongs to bill 1 and is hidden here, so the last row of bill 2 is the Fish that
        // was still missing.
        form->visibleRows().last()->click();
        form->saveButton()->click();
        QTRY_VERIFY(!formShown());
        QCOMPARE(liveSplitRows(), 2);
        QCOMPARE(orderRow().value(u"split_type"_s).toLongLong(), enumCode(SplitType::person));
    }

    // Another till is paid one bill of the split while this one's form is
    // open: the new split is refused, nothing stored changes, the form stays
    // with the staff's choice and they read why.
    void aBillPaidElsewhereWhileTheFormIsOpenSplitsNothing_data()
    {
        QTest::addColumn<bool>("byPerson");
        QTest::newRow("equal") << false;
        QTest::newRow("by person") << true;
    }

    // A split by person in 2 is stored first, then a form is opened and set to 3 bills. The
    // payment arrives between the choice and the save, so the engine has to check at the moment of
    // saving and cannot rely on what held when the form opened.
    void aBillPaidElsewhereWhileTheFormIsOpenSplitsNothing()
    {
        QFETCH(bool, byPerson);
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)});
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        const QString soup = OrderProvider::unitKey(units.at(0), true);
        const QString fish = OrderProvider::unitKey(units.at(1), true);
        runTask(_t->engine->splitOrder(2, SplitType::person, {{soup, 1}, {fish, 2}}));
        // Compares the rows' ids and not just their number: a split deleted and stored again with
        // as many rows would otherwise pass unnoticed. They are sorted because the query asks for
        // no order.
        const auto splitIds = [this] {
            QStringList ids;
            for (const Row &row : runTask(DB::query(u"pos_order_split"_s,
                     {.where = u"order_id = ? AND is_deleted = 0"_s, .whereArgs = {_orderId}})))
                ids.append(row.value(u"local_id"_s).toString());
            ids.sort();
            return ids;
        };
        const QStringList before = splitIds();
        QCOMPARE(before.size(), 2);

        SplitEqualForm *equal = nullptr;
        SplitPersonForm *person = nullptr;
        if (byPerson) {
            person = show(new SplitPersonForm(*_t->engine));
            QTest::mousePress(person->keys()->key(3), Qt::LeftButton);
        } else {
            equal = show(new SplitEqualForm(*_t->tree, *_t->engine));
            QTest::mousePress(equal->keys()->key(3), Qt::LeftButton);
        }

        // The other till's payment of the first bill arrives with a round.
        PosInvoice paid;
        // A paid invoice for bill 1 over its 5.00, written directly to the table as if it had come
        // in from outside; this terminal's own payment calls are not involved.
        paid.id = u"invoice-other-till"_s;
        paid.restaurantId = _t->restaurantId;
        paid.orderId = _orderId;
        paid.person = 1;
        paid.paymentMethod = PosPaymentMethod::cash;
        paid.amount = 5;
        paid.status = InvoiceStatus::paid;
        paid.created = paid.updated = paid.paidDate = u"2025-03-03 11:30:00"_s;
        runTask(DB::insert(u"pos_invoice"_s, paid.toJsonDB()));
        // The engine learns of the payment by this reload, while the form stays open with its
        // earlier choice.
        runTask(_t->engine->getOrder(_orderId, RestaurantIntegration::menuOrder, true));

        (byPerson ? person->saveButton() : equal->saveButton())->click();
        QTRY_COMPARE(snack(), u"A bill of this order was paid meanwhile: nothing was split"_s);
        QTRY_VERIFY(!(byPerson ? person->busy() : equal->busy()));
        QVERIFY(formShown());
        // The form keeps the 3 the staff chose, while the order keeps the 2 bills by person it
        // had: refusing must neither reset the one nor touch the other.
        QCOMPARE(byPerson ? person->count() : equal->count(), 3);
        QCOMPARE(splitIds(), before);
        QCOMPARE(orderRow().value(u"split_person"_s).toLongLong(), 2);
        QCOMPARE(orderRow().value(u"split_type"_s).toLongLong(), enumCode(SplitType::person));
    }

    // --- the cart's bill rows ---------------------------------------------------

    void billRowsShowPaidAndToggleTheSelection()
    {
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)});
        const QList<PosOrderItem> units = _t->engine->singleOutItems();
        runTask(_t->engine->splitOrder(2, SplitType::person,
            {{OrderProvider::unitKey(units.at(0), true), 1},
                {OrderProvider::unitKey(units.at(1), true), 2}}));
        PaymentMethodAmounts cash;
        // Pays exactly what bill 1 owes, 5.00. The parts are keyed by bill number and not by
        // position, so value(1) is the first bill.
        cash.set(PosPaymentMethod::cash, _t->engine->parts().value(1).due);
        runTask(_t->engine->payOrder(cash, std::nullopt, {}, {}, 1, 0, {}));
        QCOMPARE(_t->engine->parts().value(1).status, InvoiceStatus::paid);

        QList<SplitItem *> items;
        // The rows are built from the parts after the payment, so each carries the status its bill
        // has by now.
        for (const PosOrderPart &part : _t->engine->parts()) {
            items.append(new SplitItem({.split = part,
                .selected = part.person == _t->engine->person(),
                .onTap = [this](qint64 p) { _t->engine->setPerson(p); },
                .currency = u"EUR"_s}));
        }
        // Asks isHidden() and not isVisible(): the rows are never shown, and a child of an unshown
        // widget is not visible whether or not its own flag hides it.
        QVERIFY(!items.at(0)->paidBadge()->isHidden());
        QVERIFY(items.at(1)->paidBadge()->isHidden());
        QCOMPARE(items.at(1)->totalLabel()->text(), u"12.00 EUR"_s);
        QCOMPARE(items.at(1)->unitRows(), (QList<QStringList> {{u"Fish"_s, u"1"_s, u"12.00"_s, u"12.00"_s}}));
        items.at(1)->click();
        QCOMPARE(_t->engine->person(), 2);
        // A tap on the bill already chosen takes the choice back, and 0 stands for no bill chosen.
        items.at(1)->click();
        QCOMPARE(_t->engine->person(), 0);
        // The rows were made without a parent, so they are deleted here.
        qDeleteAll(items);

        QList<bool> asked;
        // The header only reports which view was asked for: the cart button sends false and the
        // split button true. Which of the two is highlighted comes from the flag given on
        // construction.
        SplitHeader header(true, [&asked](bool on) { asked.append(on); });
        QCOMPARE(header.splitButton()->buttonStyle(), BtnStyle::red);
        QCOMPARE(header.cartButton()->buttonStyle(), BtnStyle::main);
        header.cartButton()->click();
        header.splitButton()->click();
        QCOMPARE(asked, (QList<bool> {false, true}));
    }

    // --- part payment -----------------------------------------------------------

    void cartPayOpensTheChosenBill_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<qint64>("chosen");
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("part");
        QTest::newRow("unsplit: the whole order") << false << qint64(0) << u"Pay 17.00 EUR"_s << qint64(0);
        QTest::newRow("split, bill 2 chosen") << true << qint64(2) << u"Pay 12.00 EUR"_s << qint64(2);
    }

    // The cart's "Pay" under a chosen bill opens the payment of that bill.
    void cartPayOpensTheChosenBill()
    {
        QFETCH(bool, split);
        QFETCH(qint64, chosen);
        QFETCH(QString, label);
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)});
        if (split) {
            const QList<PosOrderItem> units = _t->engine->singleOutItems();
            runTask(_t->engine->splitOrder(2, SplitType::person,
                {{OrderProvider::unitKey(units.at(0), true), 1},
                    {OrderProvider::unitKey(units.at(1), true), 2}}));
            // Bill 2 is chosen explicitly, so the label and the payment must follow the choice and
            // not simply the first bill.
            _t->engine->setPerson(chosen);
        }
        const OrderCalls calls = engineOrderCalls(*_t->tree);
        auto *footer
            = new CartFooter(_t->platform.context, *_t->tree, *_t->engine, calls, _t->window->page());
        footer->show();
        // The label is awaited because the footer may fill it in after it is shown. It carries the
        // sum of what will be paid: 17.00 for the order, or 12.00 for the Fish alone.
        QTRY_COMPARE(footer->mainButton()->text(), label);
        QTest::mouseClick(footer->mainButton(), Qt::LeftButton);
        QTRY_COMPARE(_payments.size(), 1);
        QCOMPARE(_payments.first().orderId, _orderId);
        QCOMPARE(_payments.first().tableId, u"t1"_s);
        QTEST(_payments.first().part, "part");
        // A whole order or a whole bill is paid without a draft invoice; the part number alone
        // tells the payment what is meant.
        QVERIFY(_payments.first().invoiceId.isEmpty());
    }

    // The rows are Soup at 0 and the two pieces of wine at 1 and 2. Ticking all three is the same
    // as paying the order, so no draft is made; a single piece of wine needs a draft with one
    // line; no tick leads to no payment at all.
    void partPayment_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("draftLines");
        QTest::newRow("everything: the whole order") << QList<int> {0, 1, 2} << true << 0;
        QTest::newRow("one of two pieces: a draft") << QList<int> {1} << true << 1;
        QTest::newRow("nothing: only closes") << QList<int> {} << false << 0;
    }

    void partPayment()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, opened);
        QFETCH(int, draftLines);
        open({dish(u"Soup"_s, 5), dish(u"Wine"_s, 6, 2)});
        auto *form = show(new PartPaymentForm(*_t->tree, *_t->engine));
        QCOMPARE(form->rows().size(), 3);
        for (int i : ticked)
            form->rows().at(i)->click();
        form->proceedButton()->click();
        QTRY_VERIFY(!formShown());
        QCOMPARE(_payments.size(), opened ? 1 : 0);
        // Only drafts are counted, since a draft is how a selection smaller than the order reaches
        // the payment screen.
        const QList<Row> drafts = runTask(DB::query(u"pos_invoice"_s,
            {.where = u"order_id = ? AND status = ?"_s,
                .whereArgs = {_orderId, enumCode(InvoiceStatus::draft)}}));
        QCOMPARE(drafts.size(), draftLines > 0 ? 1 : 0);
        // Nothing was opened in this case, so there is no first payment to look at.
        if (!opened)
            return;
        QCOMPARE(_payments.first().orderId, _orderId);
        QCOMPARE(_payments.first().tableId, u"t1"_s);
        // The payment screen must get the id of the very draft just stored, or an empty id when
        // the whole order is paid.
        QCOMPARE(_payments.first().invoiceId,
            drafts.isEmpty() ? QString() : drafts.first().value(u"id"_s).toString());
        if (draftLines > 0) {
            const QList<Row> lines = runTask(DB::query(u"pos_invoice_item"_s,
                {.where = u"invoice_id = ?"_s, .whereArgs = {drafts.first().value(u"id"_s)}}));
            QCOMPARE(lines.size(), draftLines);
            QCOMPARE(lines.first().value(u"name"_s).toString(), u"Wine"_s);
        }
    }

    // Preparing the payment needs the order, which is held elsewhere: the form reports the
    // failure, stays open with its ticks and opens no payment.
    void partPaymentLockedElsewhereKeepsTheTicks()
    {
        open({dish(u"Soup"_s, 5), dish(u"Fish"_s, 12)}, true);
        auto *form = show(new PartPaymentForm(*_t->tree, *_t->engine));
        form->rows().first()->click();
        form->proceedButton()->click();
        QTRY_COMPARE(snack(), u"Unexpected error ocurred"_s);
        QTRY_VERIFY(!form->busy());
        QVERIFY(formShown());
        QVERIFY(form->rows().first()->ticked());
        QVERIFY(!form->selection().isEmpty());
        QVERIFY(_payments.isEmpty());
    }

    // The language changes while the form is open, and the tabs and the button must change with it
    // and not wait for the form to be opened again. cleanup() sets English again.
    void textsFollowTheLanguage()
    {
        open({dish(u"Soup"_s, 5)});
        auto *form = show(new SplitPersonForm(*_t->engine));
        QTest::mousePress(form->keys()->key(2), Qt::LeftButton);
        AppLocalizations::setCurrent(QLocale(u"es"_s));
        settle();
        QCOMPARE(form->tabs()->tabText(1), u"Cuenta # 2"_s);
        QCOMPARE(form->saveButton()->text(), u"Guardar"_s);
    }
};

// Supplies main() with the application object that widgets need and runs the private slots as
// tests; a slot whose name ends in _data feeds its rows to the test of the same name.
QTEST_MAIN(TestSplitForms)
#include "tst_split_forms.moc"
