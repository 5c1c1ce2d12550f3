// The fields of one delivery address: what a picked place fills and reports,
// the offline street field and its delivery area, the defaults that are only
// shown, the required checks, and the swap between online and offline.
#include "l10n/app_localizations.h"
#include "models/pos_delivery_config.h"
#include "models/pos_delivery_street_area.h"
#include "order_terminal.h"
#include "places/place_records.h"
#include "screens/customers/customer_address_form.h"
#include "widget/form_dropdown.h"
#include "widget/form_input.h"
#include "widget/form_places_autocomplete.h"
#include "widget/form_street_autocomplete.h"
#include "widget/place_autocomplete_field.h"
#include "widget/small_button.h"
#include "widget_host.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// One report of the block, as the owner receives it.
struct Report
{
    QString key; // empty for several fields at once
    // For a single field the object holds just that one key, so a check reads the value by name in
    // the same way for both kinds of report.
    JsonObject values;
};

// Builds a prediction by hand, without a server. The coordinates are text and stay empty when left
// out, which placeValues has to turn into 0.
Prediction place(
    const QString &main, const QString &secondary, const QString &lat = {}, const QString &lng = {})
{
    Prediction p;
    p.structuredFormatting = StructuredFormatting {main, secondary};
    p.lat = lat;
    p.lng = lng;
    return p;
}

// Shorthand for an address object with just the named fields; a field left out is absent, not
// empty, and the tests on defaults and on setAddress rely on that difference.
JsonObject values(std::initializer_list<std::pair<QString, JsonValue>> entries)
{
    JsonObject o;
    for (const auto &[key, value] : entries)
        o.insert(key, value);
    return o;
}

// Setting the language leaves LanguageChange events in the queue. Sending them here, for all
// receivers (the null pointer) and for this event type alone, lets the widgets retranslate before
// the caller's next check.
void switchLanguage(const QString &language)
{
    AppLocalizations::setCurrent(QLocale(language));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

} // namespace

// One object runs all test functions and their data rows, so init and cleanup rebuild the terminal
// around each one and no state passes from one row to the next.
class TestCustomerAddressForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;
    // Declared after the terminal and so destroyed before it: the hosted form holds on to the
    // terminal's tree.
    std::unique_ptr<WidgetHost> _host;
    QList<Report> _reports;

    // Hosts a new form whose two callbacks append to _reports in the order they arrive. The
    // callbacks record and do nothing else; they never hand a value back to the form, so whatever
    // the form shows after an edit it has put there itself.
    CustomerAddressForm *show(const JsonObject &address, bool required = false, int number = 0)
    {
        auto *form = new CustomerAddressForm(*_t->tree,
            {.address = address,
                .onChanged =
                    [this](const QString &key, const JsonValue &value) {
                        // Wraps the single value as {key: value}; typing x after Bilbao gives the
                        // key city and the object {city: Bilbaox}.
                        _reports.append({key, values({{key, value}})});
                    },
                .onAddressChanged =
                    [this](const JsonObject &v) {
                        // The empty key marks a report of several fields, which applying a place
                        // and editing the offline street both send.
                        _reports.append({QString(), v});
                    },
                .required = required,
                .number = number,
                .placesBaseUrl = _t->hosts.balancer().baseUrl()});
        // A second call in the same test replaces the host, so a form from an earlier call must
        // not be used after it.
        _host = std::make_unique<WidgetHost>(form, 1000);
        return form;
    }

    // Sets the flag directly, with no server asked. Called before show it chooses the layout the
    // form is built with; called afterwards it makes the open form swap its fields.
    void setOnline(bool online) { _t->tree->sync().setStatusForTest(online, QString(), QString()); }

private slots:
    void init()
    {
        _t = std::make_unique<OrderTerminal>();
        PosDeliveryConfig config;
        config.id = u"cfg"_s;
        config.restaurantId = OrderTerminal::kRestaurant;
        config.city = u"Bilbao"_s;
        PosDeliveryRate centro;
        centro.name = u"Centro"_s;
        PosDeliveryRate deusto;
        deusto.name = u"Deusto"_s;
        // Centro stands twice among the rates, so the forms of all tests are built from a
        // configuration with a repeated area name.
        config.rates = QList<PosDeliveryRate> {centro, deusto, centro};
        // The row has to be stored before the configuration is asked for below, or the form would
        // have neither the default city nor any area to offer.
        insertRows(u"pos_delivery_config"_s, {config.toJsonDB()});
        _t->signIn(Role::manager);
        // Called for the load it starts; the result is not used. drainLoads then lets the load
        // end, so a form shown by a test finds the configuration ready.
        _t->tree->restaurant().deliveryConfig();
        drainLoads();
        _reports.clear();
    }

    void cleanup()
    {
        // The form goes first and what it left pending is settled while the terminal still exists;
        // the terminal goes last.
        _host.reset();
        settle();
        _t.reset();
    }

    void placeFillsTheFields_data()
    {
        QTest::addColumn<Prediction>("picked");
        QTest::addColumn<JsonObject>("expected");
        // Expected result of one pick. The second address line, the zip and the area are empty in
        // every row because a new place makes the old ones meaningless, and the coordinates
        // default to 0.
        const auto filled = [](const QString &address1, const QString &state, const QString &city,
                                const QString &country, double lat = 0, double lng = 0) {
            return values({{u"address1"_s, address1}, {u"address2"_s, QString()}, {u"state"_s, state},
                {u"city"_s, city}, {u"country"_s, country}, {u"latitude"_s, lat}, {u"longitude"_s, lng},
                {u"zip"_s, QString()}, {u"delivery_rate"_s, QString()}});
        };
        QTest::newRow("four parts") << place(u"main"_s, u"P1, P2, P3, P4"_s, u"43.26"_s, u"-2.93"_s)
                                    << filled(u"main, P1"_s, u"P2"_s, u"P3"_s, u"P4"_s, 43.26, -2.93);
        QTest::newRow("five parts") << place(u"main"_s, u"P1, P2, P3, P4, P5"_s)
                                    << filled(u"main, P1, P2"_s, u"P3"_s, u"P4"_s, u"P5"_s);
        QTest::newRow("three parts") << place(u"main"_s, u"P1, P2, P3"_s)
                                     << filled(u"main"_s, u"P1"_s, u"P2"_s, u"P3"_s);
        QTest::newRow("two parts") << place(u"main"_s, u"P1, P2"_s)
                                   << filled(u"main"_s, {}, u"P1"_s, u"P2"_s);
        QTest::newRow("one part: only the country")
            << place(u"main"_s, u"Spain"_s) << filled(u"main"_s, {}, {}, u"Spain"_s);
        QTest::newRow("no secondary text") << place(u"main"_s, {}) << filled(u"main"_s, {}, {}, {});
        // The separator is a comma followed by a blank. "P1,P2, P3" therefore has two parts, the
        // city "P1,P2" and the country "P3".
        QTest::newRow("a comma without a blank does not split")
            << place(u"main"_s, u"P1,P2, P3"_s) << filled(u"main"_s, {}, u"P1,P2"_s, u"P3"_s);
        // The two texts fail differently: "north" is no number at all, while Qt reads "nan"
        // successfully as a not-a-number value. Both must end as 0.
        QTest::newRow("unreadable coordinates are 0")
            << place(u"main"_s, u"P1"_s, u"north"_s, u"nan"_s) << filled(u"main"_s, {}, {}, u"P1"_s);
    }

    void placeFillsTheFields()
    {
        QFETCH(Prediction, picked);
        QFETCH(JsonObject, expected);
        const JsonObject got = CustomerAddressForm::placeValues(picked);
        // The field names are compared first, so a missing or extra field shows up as such before
        // the values are compared.
        QCOMPARE(got.keys(), expected.keys());
        QCOMPARE(got, expected);
        // The coordinate is a double also in the rows without coordinates, where it is 0.
        QVERIFY(got.value(u"latitude"_s).isDouble());
    }

    // Applying a place online fills the shown fields (the comment keeps its
    // text), reports every field with an empty zip and area, and then the
    // area that the server names.
    void applyingAPlaceReportsFieldsThenTheArea()
    {
        _t->hosts.signIn();
        // Set before show, so that the form is built with the place search.
        setOnline(true);
        // setFault with a jsonAnswer serves the given body for that path; here it supplies
        // successful answers. This prediction carries no coordinates.
        _t->hosts.balancer().setFault(u"/pos/proxy/google-maps/autocomplete"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"OK"_s},
                {u"predictions"_s,
                    QJsonArray {
                        QJsonObject {{u"description"_s, u"Gran Via 1, Bilbao"_s}, {u"place_id"_s, u"p1"_s},
                            {u"structured_formatting"_s,
                                QJsonObject {{u"main_text"_s, u"Gran Via 1"_s},
                                    {u"secondary_text"_s, u"Abando, Bizkaia, Bilbao, Spain"_s}}}}}}}));
        // The coordinates of the picked place come from this second answer; 43.2 is the latitude
        // expected in the first report.
        _t->hosts.balancer().setFault(u"/pos/proxy/google-maps/details"_s,
            standin::Fault::jsonAnswer({{u"result"_s,
                QJsonObject {{u"geometry"_s,
                    QJsonObject {{u"location"_s, QJsonObject {{u"lat"_s, 43.2}, {u"lng"_s, -2.9}}}}}}}}));
        // The zone differs from the stored area Centro, so Deusto in the second report can only
        // come from this answer.
        _t->hosts.balancer().setFault(u"/client/check-delivery"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s}, {u"zone_name"_s, u"Deusto"_s}}));
        // Zip, second line and area start filled so that their clearing can be seen; the comment
        // starts filled to show that it is kept.
        CustomerAddressForm *form = show(values({{u"zip"_s, u"48001"_s}, {u"address2"_s, u"2B"_s},
            {u"comment"_s, u"ring twice"_s}, {u"delivery_rate"_s, u"Centro"_s}}));
        QVERIFY(form->isOnlineLayout());
        QVERIFY(!form->street());
        form->search()->field()->setFocus();
        QTest::keyClicks(form->search()->field(), u"gran"_s);
        QTRY_COMPARE(form->search()->field()->suggestions().size(), 1);
        form->search()->field()->choose(form->search()->field()->suggestions().first());
        // The pick is complete only when its details have arrived; Apply is clicked after that.
        QTRY_VERIFY(form->search()->chosen().has_value());
        QTest::mouseClick(form->search()->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(_reports.size(), 2);

        QVERIFY(_reports.at(0).key.isEmpty());
        const JsonObject filled = _reports.at(0).values;
        // The secondary text has four parts, so the first, Abando, joins the main text and
        // Bizkaia, Bilbao and Spain become state, city and country.
        QCOMPARE(filled.value(u"address1"_s).toString(), u"Gran Via 1, Abando"_s);
        QCOMPARE(filled.value(u"city"_s).toString(), u"Bilbao"_s);
        QCOMPARE(filled.value(u"zip"_s).toString(), QString());
        QCOMPARE(filled.value(u"delivery_rate"_s).toString(), QString());
        QCOMPARE(filled.value(u"latitude"_s).toDouble(), 43.2);
        QCOMPARE(_reports.at(1).key, u"delivery_rate"_s);
        QCOMPARE(_reports.at(1).values.value(u"delivery_rate"_s).toString(), u"Deusto"_s);

        // The test does not pass the reported values back, so these texts show that the form fills
        // its own fields.
        QCOMPARE(form->shownText(u"address1"_s), u"Gran Via 1, Abando"_s);
        QCOMPARE(form->shownText(u"state"_s), u"Bizkaia"_s);
        QCOMPARE(form->shownText(u"zip"_s), QString());
        QCOMPARE(form->shownText(u"address2"_s), QString());
        QCOMPARE(form->shownText(u"comment"_s), u"ring twice"_s);
        QCOMPARE(form->deliveryArea()->value().toString(), u"Deusto"_s);
    }

    // Offline, address line 1 completes the stored streets; every edit after
    // a pick reports that street's area, an emptied field reports none until
    // another pick, and each report clears the coordinates.
    void offlineStreetCarriesItsArea()
    {
        setOnline(false);
        PosDeliveryStreetArea street;
        street.id = 1;
        street.restaurantId = OrderTerminal::kRestaurant;
        street.street = u"Calle Mayor"_s;
        street.areaName = u"Centro"_s;
        insertRows(u"pos_delivery_street_area"_s, {street.toJsonDB()});
        // The latitude starts at 4.5, so the 0.0 reported after the pick is a real clearing and
        // not the value it had before.
        CustomerAddressForm *form = show(values({{u"address1"_s, u"old"_s}, {u"latitude"_s, 4.5}}));
        QVERIFY(!form->isOnlineLayout());
        QVERIFY(!form->search());
        QLineEdit *field = form->street()->field();
        QCOMPARE(field->text(), u"old"_s);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, u"Calle"_s);
        QTRY_COMPARE(form->street()->offered().size(), 1);
        form->street()->pick(0);
        const JsonObject picked = _reports.last().values;
        // The whole object is compared: a pick reports these four fields and leaves the others,
        // such as the zip, out.
        QCOMPARE(picked,
            values({{u"address1"_s, u"Calle Mayor"_s}, {u"delivery_rate"_s, u"Centro"_s},
                {u"latitude"_s, 0.0}, {u"longitude"_s, 0.0}}));
        // The text no longer equals the stored street, yet the area stays, since a house number
        // does not move the street to another area.
        QTest::keyClicks(field, u" 5"_s);
        QCOMPARE(_reports.last().values.value(u"address1"_s).toString(), u"Calle Mayor 5"_s);
        QCOMPARE(_reports.last().values.value(u"delivery_rate"_s).toString(), u"Centro"_s);
        QCOMPARE(form->deliveryArea()->value().toString(), u"Centro"_s);
        // Emptying the field drops the picked street. Plaza, typed without a pick, therefore
        // reports an empty area, and the dropdown below loses its value too.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, u"Plaza"_s);
        QCOMPARE(_reports.last().values.value(u"address1"_s).toString(), u"Plaza"_s);
        QCOMPARE(_reports.last().values.value(u"delivery_rate"_s).toString(), QString());
        QCOMPARE(_reports.last().values.value(u"latitude"_s).toDouble(), 0.0);
        QVERIFY(form->deliveryArea()->value().isNull());
    }

    // The configuration's city and the restaurant's country are shown for an
    // address without them, but nothing is reported until an edit.
    void defaultsAreOnlyShown()
    {
        CustomerAddressForm *form = show(values({{u"zip"_s, u"48001"_s}}));
        QCOMPARE(form->shownText(u"city"_s), u"Bilbao"_s);
        QCOMPARE(form->shownText(u"country"_s), u"ES"_s);
        QVERIFY(_reports.isEmpty());
        // The key goes to the line edit inside the input. It lands after the default text, so the
        // report holds Bilbaox: an edit turns the shown default into part of the value.
        QTest::keyClicks(form->input(u"city"_s)->findChild<QLineEdit *>(), u"x"_s);
        QCOMPARE(_reports.size(), 1);
        QCOMPARE(_reports.first().key, u"city"_s);
        QCOMPARE(_reports.first().values.value(u"city"_s).toString(), u"Bilbaox"_s);
    }

    void heading_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("heading");
        QTest::newRow("0: none") << 0 << QString();
        QTest::newRow("2") << 2 << u"Address # 2"_s;
    }

    void heading()
    {
        QFETCH(int, number);
        QFETCH(QString, heading);
        CustomerAddressForm *form = show({}, false, number);
        // Number 0 builds no heading label at all, so the null pointer is read as an empty text.
        QCOMPARE(form->heading() ? form->heading()->text() : QString(), heading);
    }

    // With `required`, City, Address line 1 and a Delivery area among the
    // restaurant's names must be given, online and offline; without it
    // nothing fails.
    void requiredFields_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("area");
        QTest::addColumn<bool>("valid");
        QTest::newRow("online, required, empty") << true << true << QString() << false;
        QTest::newRow("offline, required, empty") << false << true << QString() << false;
        // Old town is not among the configuration's rates, so the dropdown has no value for it and
        // the check fails as if no area were given.
        QTest::newRow("required, a stored area no longer offered") << true << true << u"Old town"_s << false;
        QTest::newRow("not required") << true << false << QString() << true;
        QTest::newRow("offline, not required") << false << false << u"Old town"_s << true;
    }

    void requiredFields()
    {
        QFETCH(bool, online);
        QFETCH(bool, required);
        QFETCH(QString, area);
        QFETCH(bool, valid);
        setOnline(online);
        CustomerAddressForm *form = show(values({{u"delivery_rate"_s, area}}), required);
        // The default city fills the city, so only the other two can fail.
        QCOMPARE(form->validate(), valid);
        const QString fill = valid ? QString() : u"Fill in the field"_s;
        QCOMPARE(form->deliveryArea()->error(), fill);
        QCOMPARE(online ? form->input(u"address1"_s)->error() : form->streetError(), fill);
        QCOMPARE(form->input(u"city"_s)->error(), QString());
        // Holds in every row: an area that is not offered leaves the dropdown without a value,
        // even where nothing is required.
        QVERIFY(form->deliveryArea()->value().isNull());
        if (!required)
            return;
        // Offline every street edit reports its area (none before a pick), so
        // the owner's area is set after the typing.
        if (online)
            QTest::keyClicks(form->input(u"address1"_s)->findChild<QLineEdit *>(), u"Calle"_s);
        else
            QTest::keyClicks(form->street()->field(), u"Calle"_s);
        QVERIFY(!form->validate());
        // The new address names just the area. The form is valid afterwards, so the line typed
        // before is still in place.
        form->setAddress(values({{u"delivery_rate"_s, u"Centro"_s}}));
        QVERIFY(form->validate());
    }

    // The required fields' errors on show read in the language switched to,
    // the offline street field's too.
    void requiredErrorsFollowALanguageSwitch_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("language");
        // Two languages in both layouts give four rows.
        for (const char *language : {"es", "it"}) {
            QTest::addRow("online, %s", language) << true << QString::fromLatin1(language);
            QTest::addRow("offline, %s", language) << false << QString::fromLatin1(language);
        }
    }
    void requiredErrorsFollowALanguageSwitch()
    {
        QFETCH(bool, online);
        QFETCH(QString, language);
        setOnline(online);
        CustomerAddressForm *form = show(values({}), true);
        // The errors are put up in English first; the loop then checks that errors already on show
        // are retranslated.
        QVERIFY(!form->validate());
        const auto lineError
            = [form, online] { return online ? form->input(u"address1"_s)->error() : form->streetError(); };
        // The language belongs to the whole process, so it is put back even when a failed check
        // leaves the function early.
        const auto english = qScopeGuard([] { switchLanguage(u"en"_s); });
        // The second pass goes back to English, so the text has to follow more than one switch.
        for (const QString &to : {language, u"en"_s}) {
            switchLanguage(to);
            const QString fill = CustomerAddressForm::tr("Fill in the field");
            // Without a translation the English text would satisfy the comparisons below and the
            // test would prove nothing.
            if (to != u"en"_s)
                QVERIFY(fill != u"Fill in the field"_s);
            QCOMPARE(form->deliveryArea()->error(), fill);
            QCOMPARE(lineError(), fill);
            QVERIFY(form->deliveryArea()->errorLabel()->isVisible());
            QCOMPARE(form->deliveryArea()->errorLabel()->text(), fill);
        }
    }

    // Going online or offline swaps the search and the street field at once,
    // keeping the address line typed so far.
    void onlineFlagSwapsTheFields()
    {
        setOnline(true);
        CustomerAddressForm *form = show(values({{u"address1"_s, u"Calle Luna"_s}}));
        QVERIFY(form->search());
        QCOMPARE(form->input(u"address1"_s)->text(), u"Calle Luna"_s);
        setOnline(false);
        // Checked without waiting, since the swap has to be finished when the flag's setter
        // returns.
        QVERIFY(!form->search());
        QVERIFY(form->street());
        QCOMPARE(form->street()->field()->text(), u"Calle Luna"_s);
        // Typing while offline shows that the current text is carried over, and not the address
        // the form was built with.
        QTest::keyClicks(form->street()->field(), u" 3"_s);
        setOnline(true);
        QVERIFY(form->search());
        QVERIFY(!form->street());
        QCOMPARE(form->input(u"address1"_s)->text(), u"Calle Luna 3"_s);
    }
};

// The test class is declared in this source file, so the generated moc code is included after it;
// Q_OBJECT's definitions come from there.
QTEST_MAIN(TestCustomerAddressForm)
#include "tst_customer_address_form.moc"
