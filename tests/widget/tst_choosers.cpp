/*
 * Checks the chooser widgets and the text highlighter by feeding them small hand-made records and
 * reading back the entries, shown text and callbacks. Filtering rules are tested directly through
 * static functions, with data tables for the cases. Widget tests then push data in through
 * setters, emit the inner box's signal in place of a user's click and compare what the callback
 * recorded. The fiscal regime tests replace the network lookup with one that suspends until the
 * test completes it, so the order of answers is decided by the test.
 */
#include "helpers/completion.h"
#include "l10n/app_localizations.h"
#include "navigator_fixture.h"
#include "test_env.h"
#include "widget/courier_dropdown.h"
#include "widget/dropdown_box.h"
#include "widget/fiscal_regime_dropdown.h"
#include "widget/highlight.h"
#include "widget/lang_dropdown.h"
#include "widget/order_type_dropdown.h"

#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace quelby;
using namespace Qt::StringLiterals;

// Lets QTest carry a list of parts through a data column. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace below, and name the type in full.
Q_DECLARE_METATYPE(QList<quelby::Highlight::Part>)

namespace {

// The default restaurant matches the restaurantId the tests pass in, so a courier is listed unless
// a test blocks it or gives another restaurant. The name derives from the id: "foot" becomes
// "Courier foot".
PosUser courier(
    const QString &id, CourierType type, bool blocked = false, const QString &restaurant = u"r1"_s)
{
    PosUser user(id, u"Courier "_s + id, Role::courier, 1);
    user.courierType = type;
    user.blockUser = blocked;
    user.restaurantIds = {restaurant};
    return user;
}

// The id and the code are separate numbers, and the name follows the id: orderType(3, 2) is shown
// as "Type 3" though its code is 2. Keeping them different lets a test notice when one is used for
// the other.
PosOrderType orderType(qint64 id, qint64 code, bool shown = true)
{
    PosOrderType type;
    type.id = id;
    type.orderType = code;
    type.name = u"Type %1"_s.arg(id);
    type.displayPos = shown;
    return type;
}

// The two flags switch delivery and pick-up separately. The listed rate "city" is tied to couriers
// by car, which is what the rate filter test relies on.
PosDeliveryConfig deliveryConfig(bool delivery, bool pickup)
{
    PosDeliveryConfig config;
    config.active = delivery;
    config.activePickup = pickup;
    PosDeliveryRate car;
    car.name = u"city"_s;
    car.courierType = CourierType::car;
    PosDeliveryRate any;
    any.name = u"open"_s;
    config.rates = QList<PosDeliveryRate> {car};
    return config;
}

QStringList texts(const QList<DropdownEntry> &entries)
{
    QStringList list;
    for (const auto &entry : entries)
        list << entry.text;
    return list;
}

// A regime lookup that answers when the test says so.
struct FakeLookup
{
    QMap<QString, std::shared_ptr<Completion>> pending;
    QStringList asked;

    FiscalRegimeDropdown::Fetch fetch()
    {
        // The returned function keeps a pointer to this object, so the lookup must outlive any
        // dropdown holding it. The tests declare the lookup first, which destroys it last.
        return [this](const QString &taxId) { return answer(taxId); };
    }

    // The tax id is taken by value because the coroutine reads it again after being suspended; a
    // reference could dangle by then. A QCoro task starts running when called, so the request is
    // already in asked and its gate in pending when the call returns. Completing the gate lets the
    // rest run.
    QCoro::Task<FiscalRegimeResponse> answer(QString taxId)
    {
        asked << taxId;
        auto gate = Completion::create();
        // Stored before the wait, since the test can only complete a gate it finds here. A second
        // request for the same tax id would replace the first one's gate.
        pending.insert(taxId, gate);
        co_await Completion::wait(gate);
        if (taxId == u"FAIL"_s)
            throw std::runtime_error("no_connection");
        FiscalRegimeResponse response;
        FiscalRegime regime;
        regime.name = u"Regime of "_s + taxId;
        // The last two characters of the tax id make the value: "AAA01" gives "601" and "BBB02"
        // gives "602". The tests choose their stored value to match or miss these.
        regime.value = u"6"_s + taxId.right(2);
        response.items = {regime};
        co_return response;
    }
};

} // namespace

// QTest runs the private slots in order of declaration on this one object. A slot whose name ends
// in _data fills the table for the slot of the same name, which then runs once per row.
class TestChoosers : public QObject
{
    Q_OBJECT
    test::TestEnv _env;

private slots:
    // The fixture is gone when this slot ends, so the later tests can use only what its set-up
    // leaves behind.
    void initTestCase() { test::NavigatorFixture themed; }

    void highlightMarksEveryMatch_data()
    {
        using Parts = QList<Highlight::Part>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<Parts>("parts");
        QTest::newRow("both capitalised")
            << u"Coca Cola"_s << u"co"_s
            << Parts {{u"Co"_s, true}, {u"ca "_s, false}, {u"Co"_s, true}, {u"la"_s, false}};
        QTest::newRow("empty search") << u"Coca Cola"_s << QString() << Parts {{u"Coca Cola"_s, false}};
        QTest::newRow("no match") << u"Water"_s << u"co"_s << Parts {{u"Water"_s, false}};
        // After a match the search goes on behind it: "aa" takes the first two letters, and the
        // single "a" left is too short to match again.
        QTest::newRow("not overlapping") << u"aaa"_s << u"AA"_s << Parts {{u"aa"_s, true}, {u"a"_s, false}};
        QTest::newRow("whole") << u"Tea"_s << u"tea"_s << Parts {{u"Tea"_s, true}};
        // Letters whose lower case is longer or shorter than they are: the
        // marks stay on the matched letters as written.
        QTest::newRow("dotted capital I before the match")
            << u"İstanbul Kebab"_s << u"kebab"_s << Parts {{u"İstanbul "_s, false}, {u"Kebab"_s, true}};
        QTest::newRow("dotted capital I searched")
            << u"Pide İstanbul"_s << u"İSTA"_s
            << Parts {{u"Pide "_s, false}, {u"İsta"_s, true}, {u"nbul"_s, false}};
        // The capital matches through the "i" in its lower case form, and the whole letter is
        // marked, not a fraction of it.
        QTest::newRow("dotted capital I found by its letter")
            << u"İzmir"_s << u"i"_s
            << Parts {{u"İ"_s, true}, {u"zm"_s, false}, {u"i"_s, true}, {u"r"_s, false}};
        // The "ß" in "Weißbier" is followed by "b", so it must stay unmarked; only the capital
        // form followed by "E" matches.
        QTest::newRow("sharp s") << u"Weißbier STRAẞE"_s << u"ße"_s
                                 << Parts {{u"Weißbier STRA"_s, false}, {u"ẞE"_s, true}};
        // These letters take two UTF-16 units each. A split that counted them as one would cut a
        // pair in half or shift the later marks.
        QTest::newRow("outside the basic plane")
            << u"𐐀 Tea 𐐨 tea"_s << u"𐐨 T"_s
            << Parts {{u"𐐀 T"_s, true}, {u"ea "_s, false}, {u"𐐨 t"_s, true}, {u"ea"_s, false}};
    }

    void highlightMarksEveryMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QList<Highlight::Part>, parts);
        QCOMPARE(Highlight::split(text, search), parts);
    }

    void highlightShowsTextNotMarkup()
    {
        // The search splits the text right after "<b>", so the escaped tag is still found in one
        // piece. Unescaped, a name like this would be rendered as bold instead of being shown as
        // typed.
        Highlight label(u"<b>Fish & chips</b>"_s, u"fish"_s);
        QVERIFY(label.text().contains(u"&lt;b&gt;"_s));
        QVERIFY(label.text().contains(u"&amp;"_s));
    }

    void couriersOfARate_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("withConfig");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("rate by car") << u"city"_s << true << QStringList {u"car"_s};
        QTest::newRow("rate without types") << u"other"_s << true << QStringList {u"foot"_s, u"car"_s};
        QTest::newRow("no configuration") << u"city"_s << false << QStringList {u"foot"_s, u"car"_s};
    }

    void couriersOfARate()
    {
        QFETCH(QString, rate);
        QFETCH(bool, withConfig);
        QFETCH(QStringList, ids);
        PosUser waiter(u"w"_s, u"Waiter"_s, Role::waiter, 1);
        waiter.restaurantIds = {u"r1"_s};
        // Besides the two expected couriers, each other person fails one condition: the waiter by
        // role, "blocked" by the block flag and "elsewhere" by restaurant. The result keeps the
        // order of this list, hence "foot" before "car". Without a configuration the rate "city"
        // cannot narrow by type, so both remain.
        CourierDropdown::RestaurantData data {
            .waiters = {courier(u"foot"_s, CourierType::onFoot), waiter,
                courier(u"blocked"_s, CourierType::car, true), courier(u"car"_s, CourierType::car),
                courier(u"elsewhere"_s, CourierType::car, false, u"r2"_s)},
            .deliveryConfig = withConfig ? std::optional(deliveryConfig(true, true)) : std::nullopt,
            .restaurantId = u"r1"_s};
        QStringList found;
        for (const PosUser &user : CourierDropdown::couriers(data, rate))
            found << user.id;
        QCOMPARE(found, ids);
    }

    void courierChooserEntries()
    {
        // The callback writes to this list by reference, so it is declared before the dropdown and
        // outlives it.
        QStringList changed;
        CourierDropdown dropdown({.value = u"blocked"_s,
            .courierType = CourierType::car,
            .dimOtherTypes = true,
            .onChanged = [&](const QString &v) { changed << v; }});
        dropdown.setRestaurantData(
            {.waiters = {courier(u"foot"_s, CourierType::onFoot),
                 courier(u"blocked"_s, CourierType::car, true), courier(u"car"_s, CourierType::car)},
                .restaurantId = u"r1"_s,
                .enableExternalCourier = true});
        const auto &entries = dropdown.box()->entries();
        QCOMPARE(texts(entries),
            (QStringList {
                u"Choose a courier"_s, u"Courier foot"_s, u"Courier car"_s, u"External Courier"_s}));
        QCOMPARE(entries.at(1).subtitle, u"On foot or by bike"_s);
        QCOMPARE(entries.at(1).opacity, 0.6); // another type than the order's
        QCOMPARE(entries.at(2).opacity, 1.0);
        // A courier blocked since shows as none chosen.
        QCOMPARE(dropdown.box()->shownText(), u"Choose a courier"_s);
        QVERIFY(dropdown.box()->isEnabled());
        // Entry 0 is the placeholder; picking it reports an empty id, which means no courier.
        emit dropdown.box()->activated(0);
        QCOMPARE(changed, QStringList {QString()});

        // The external system is a fixed choice: its text replaces the placeholder and the box can
        // no longer be opened.
        dropdown.setCourier(u"external"_s);
        QCOMPARE(dropdown.box()->shownText(), u"External system"_s);
        QVERIFY(!dropdown.box()->isEnabled());
    }

    // Beside "Deliver" in the cart of an 800 pixel window the chooser is
    // 214 pixels wide: its placeholder still shows whole in every language.
    void courierPlaceholderShowsWholeWhenNarrow_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : {u"en"_s, u"es"_s, u"it"_s})
            QTest::newRow(qPrintable(language)) << language;
    }

    void courierPlaceholderShowsWholeWhenNarrow()
    {
        QFETCH(QString, language);
        AppLocalizations::setCurrent(QLocale(language));
        // Changing the language may post LanguageChange events; delivering them now keeps them
        // from reaching the dropdown in the middle of the measurement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        CourierDropdown dropdown({});
        dropdown.setRestaurantData({.restaurantId = u"r1"_s});
        dropdown.resize(214, dropdown.sizeHint().height());
        dropdown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dropdown));
        DropdownBox *box = dropdown.box();
        // The readings are copied while the language is still set, and English is restored before
        // they are compared. A failed check returns from the function at once, and other tests
        // compare English texts.
        const QString shown = box->shownText();
        const QString label = box->shownLabel();
        const int pixels = box->shownFont().pixelSize();
        AppLocalizations::setCurrent(QLocale(u"en"_s));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QVERIFY(!shown.isEmpty());
        // A label cut to fit would differ from the full text. The font may shrink to make room,
        // but not below 12 pixels.
        QCOMPARE(label, shown);
        QVERIFY2(pixels >= 12, qPrintable(QString::number(pixels)));
    }

    void orderTypeEntries_data()
    {
        QTest::addColumn<QList<PosOrderType>>("types");
        QTest::addColumn<std::optional<PosDeliveryConfig>>("config");
        QTest::addColumn<QList<qint64>>("ids");
        // The ids differ from the codes, and type 4 is hidden from the till, so it is missing in
        // every row. With delivery off the type with code 2 goes; with no configuration the one
        // with code 1 goes too. The leading -1 is the entry for all orders, present even when
        // there are no types.
        const QList<PosOrderType> all {
            orderType(1, 0), orderType(2, 1), orderType(3, 2), orderType(4, 0, false)};
        QTest::newRow("delivery and pick-up on")
            << all << std::optional(deliveryConfig(true, true)) << QList<qint64> {-1, 1, 2, 3};
        QTest::newRow("delivery off")
            << all << std::optional(deliveryConfig(false, true)) << QList<qint64> {-1, 1, 2};
        QTest::newRow("no configuration")
            << all << std::optional<PosDeliveryConfig>() << QList<qint64> {-1, 1};
        QTest::newRow("no types") << QList<PosOrderType> {} << std::optional(deliveryConfig(true, true))
                                  << QList<qint64> {-1};
    }

    void orderTypeEntries()
    {
        QFETCH(QList<PosOrderType>, types);
        QFETCH(std::optional<PosDeliveryConfig>, config);
        QFETCH(QList<qint64>, ids);
        QList<qint64> found;
        for (const auto &entry : OrderTypeDropdown::entries(types, config))
            found << entry.id;
        QCOMPARE(found, ids);
    }

    void orderTypeChooser()
    {
        QList<std::pair<qint64, qint64>> picks;
        OrderTypeDropdown dropdown([&](qint64 id, qint64 code) { picks.append({id, code}); });
        dropdown.setOrderTypes({orderType(1, 0), orderType(3, 2)});
        dropdown.setDeliveryConfig(deliveryConfig(true, false));
        // Counts are keyed by order type code, with -1 for the total. The 4 under code 2 therefore
        // lands on "Type 3", while "Type 1" has code 0, finds no count and shows "0".
        dropdown.setCounts({{-1, 7}, {2, 4}});
        const auto &entries = dropdown.box()->entries();
        QCOMPARE(texts(entries), (QStringList {u"All orders"_s, u"Type 1"_s, u"Type 3"_s}));
        QCOMPARE(entries.at(0).trailing, u"7"_s); // the total
        QCOMPARE(entries.at(1).trailing, u"0"_s);
        QCOMPARE(entries.at(2).trailing, u"4"_s);
        QCOMPARE(dropdown.box()->shownText(), u"Order type"_s);
        // The signal carries the position in the list, and the callback gets id and code: position
        // 2 is "Type 3", so {3, 2}. Until a pick is made the box shows its caption rather than the
        // first entry.
        emit dropdown.box()->activated(2);
        QCOMPARE(picks, (QList<std::pair<qint64, qint64>> {{3, 2}}));
        QCOMPARE(dropdown.box()->shownText(), u"Type 3"_s);
    }

    void fiscalRegimesWithoutTaxIdSendNothing()
    {
        FakeLookup lookup;
        FiscalRegimeDropdown dropdown({.fetch = lookup.fetch()});
        QVERIFY(lookup.asked.isEmpty());
        QCOMPARE(texts(dropdown.box()->entries()), QStringList {u"Fiscal regime"_s});
        QCOMPARE(dropdown.caption()->text(), u"Fiscal regime"_s);
    }

    void fiscalRegimesShowTheLatestAnswer()
    {
        FakeLookup lookup;
        QStringList changed;
        // The stored value "602" belongs to the second tax id's answer; the first would list
        // "601". Showing the wrong answer would thus fail both the entry and the value check.
        FiscalRegimeDropdown dropdown({.taxId = u"AAA01"_s,
            .value = u"602"_s,
            .onChanged = [&](const QString &v) { changed << v; },
            .fetch = lookup.fetch()});
        QCOMPARE(lookup.asked, QStringList {u"AAA01"_s});
        QCOMPARE(texts(dropdown.box()->entries()), QStringList {u"Fiscal regime"_s}); // while it runs
        QSignalSpy loaded(&dropdown, &FiscalRegimeDropdown::regimesLoaded);
        dropdown.setTaxId(u"BBB02"_s);
        // The newer answer comes first, the older one after it.
        lookup.pending.value(u"BBB02"_s)->complete();
        lookup.pending.value(u"AAA01"_s)->complete();
        QTRY_COMPARE(loaded.size(), 1);
        // Gives a late second signal the chance to arrive, so that the count of one below means
        // something.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(loaded.size(), 1); // the older answer is dropped
        QCOMPARE(texts(dropdown.box()->entries()), (QStringList {u"Fiscal regime"_s, u"Regime of BBB02"_s}));
        QCOMPARE(dropdown.value(), QVariant(u"602"_s)); // the stored regime shows once listed
        QVERIFY(changed.isEmpty());
        dropdown.setTaxId(u"BBB02"_s); // the same tax id asks nothing
        QCOMPARE(lookup.asked.size(), 2);
    }

    void fiscalRegimeFailureLeavesThePlaceholder()
    {
        // The signal also comes when the lookup throws, which is what the test can wait for. The
        // stored "601" is not listed, so the placeholder stays.
        FakeLookup lookup;
        FiscalRegimeDropdown dropdown({.taxId = u"FAIL"_s, .value = u"601"_s, .fetch = lookup.fetch()});
        QSignalSpy loaded(&dropdown, &FiscalRegimeDropdown::regimesLoaded);
        lookup.pending.value(u"FAIL"_s)->complete();
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(texts(dropdown.box()->entries()), QStringList {u"Fiscal regime"_s});
        QCOMPARE(dropdown.box()->shownText(), u"Fiscal regime"_s);
    }

    void languageChooser()
    {
        QStringList set;
        LangDropdown dropdown([&](const QString &code) { set << code; }, u"it"_s);
        QCOMPARE(dropdown.button()->text(), u"Italiano"_s);
        QVERIFY(!dropdown.button()->icon().isNull());
        dropdown.pick(u"es"_s);
        QCOMPARE(set, QStringList {u"es"_s});
        QCOMPARE(dropdown.button()->text(), u"Español"_s);
        // A code the chooser has no entry for leaves the button without text instead of keeping
        // the former language's name.
        dropdown.setCurrent(u"fr"_s);
        QCOMPARE(dropdown.button()->text(), QString());
    }
};

// A Q_OBJECT class defined in a source file needs its moc output included after the class; without
// it the program does not link.
QTEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
