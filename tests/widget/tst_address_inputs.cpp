// The address inputs against the stand-in's maps proxy on 127.0.0.1: one
// autocomplete request per pause of typing with the exact query, a newer
// search cancelling the older, answers that fail, and choosing a suggestion;
// the offline street field over the stored delivery streets; a held maps
// proxy that answers a place's details only when told, so that a pick's
// answer can land after a later pick's.
#include "fake_platform.h"
#include "models/pos_delivery_street_area.h"
#include "order_terminal.h"
#include "places/place_records.h"
#include "places/place_search_client.h"
#include "stores/customer_store.h"
#include "widget/form_places_autocomplete.h"
#include "widget/form_street_autocomplete.h"
#include "widget/place_autocomplete_field.h"
#include "widget/small_button.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {
const QString kAutocomplete = u"/pos/proxy/google-maps/autocomplete"_s;
const QString kDetails = u"/pos/proxy/google-maps/details"_s;

// The two entries are what callers wait for with a suggestions count of 2, and the first one's
// description is the text choosingASuggestion() expects in the field after the pick.
QJsonObject predictions()
{
    return {{u"status"_s, u"OK"_s},
        {u"predictions"_s,
            QJsonArray {
                QJsonObject {{u"description"_s, u"Calle Mayor 1, Madrid"_s}, {u"place_id"_s, u"p1"_s}},
                QJsonObject {{u"description"_s, u"Calle Alcalá 2, Madrid"_s}, {u"place_id"_s, u"p2"_s}}}}};
}
// Two places a street apart, each with its coordinates.
struct HeldPlace
{
    // Kept as a plain C string because it is compared as std::string on the server's side and as
    // QLatin1String on the Qt side.
    const char *id;
    QString description;
    double lat;
    double lng;
};
// The coordinates have few digits on purpose of comparison: QString::number() keeps six
// significant digits, so 43.263 becomes "43.263" and can be matched with what the form hands on.
const HeldPlace kPlaceA {"pA", u"Calle Mayor 5, 48001 Bilbao"_s, 43.263, -2.935};
const HeldPlace kPlaceB {"pB", u"Calle Mayor 50, 48014 Bilbao"_s, 43.271, -2.946};

// The maps proxy on 127.0.0.1 in the test's hand: it suggests both places
// at once, and answers a place's details only once the test releases that
// place, so the answers land in the order a case names.
class HeldMapsProxy
{
public:
    // Handlers are registered and the port is bound before the thread starts, so baseUrl() is
    // valid as soon as the constructor returns.
    HeldMapsProxy()
    {
        // Answers whatever was typed with the same two places. It reads constants alone, so unlike
        // the details handler it takes no lock.
        _server.Get(
            "/pos/proxy/google-maps/autocomplete", [](const httplib::Request &, httplib::Response &res) {
                QJsonArray list;
                for (const HeldPlace &p : {kPlaceA, kPlaceB})
                    list.append(QJsonObject {
                        {u"description"_s, p.description}, {u"place_id"_s, QString::fromLatin1(p.id)}});
                const QJsonObject answer {{u"status"_s, u"OK"_s}, {u"predictions"_s, list}};
                res.set_content(QJsonDocument(answer).toJson().toStdString(), "application/json");
            });
        // Runs on one of the server's worker threads while the test runs on the main thread, hence
        // the mutex around the shared counters and sets.
        _server.Get(
            "/pos/proxy/google-maps/details", [this](const httplib::Request &req, httplib::Response &res) {
                const std::string id = req.get_param_value("placeid");
                std::unique_lock lock(_mutex);
                // Counted before the wait, so that asked() already shows 1 while the answer is
                // still held back; the test relies on this to know the request has arrived.
                ++_asked[id];
                // The wait gives the mutex up, so requests for both places can be held at the same
                // time. A release is remembered in the set, so one that comes before its request
                // isn't lost, and a released place stays released. _stopping ends the wait at
                // teardown.
                _changed.wait(lock, [&] { return _stopping || _released.count(id) > 0; });
                // An id other than pA is answered with B's coordinates.
                const HeldPlace &p = id == kPlaceA.id ? kPlaceA : kPlaceB;
                const QJsonObject location {{u"lat"_s, p.lat}, {u"lng"_s, p.lng}};
                const QJsonObject answer {
                    {u"result"_s, QJsonObject {{u"geometry"_s, QJsonObject {{u"location"_s, location}}}}}};
                res.set_content(QJsonDocument(answer).toJson().toStdString(), "application/json");
            });
        // One request a connection: nothing idles open to hold up stop().
        _server.set_keep_alive_max_count(1);
        // The system picks a free port, so parallel runs don't collide on a fixed number.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // The listener must be up before the constructor returns: stop() acts on a running server,
        // so a stop that came earlier could leave join() waiting for a loop that starts
        // afterwards.
        while (!_server.is_running())
            std::this_thread::yield();
    }
    // The order matters. Held handlers are woken first, because the server waits for its workers
    // when it shuts down, and a details request still held would keep join() from returning. This
    // happens in the row where pick B is left unanswered.
    ~HeldMapsProxy()
    {
        {
            // The flag is set under the mutex so that a handler can't check it, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _server.stop();
        _thread.join();
    }
    // The handlers and the thread hold this object's address, so a copy couldn't share them.
    HeldMapsProxy(const HeldMapsProxy &) = delete;
    HeldMapsProxy &operator=(const HeldMapsProxy &) = delete;

    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(_port); }
    // Not const, because operator[] adds a zero entry for an id nobody has asked for yet; such an
    // id reads as 0.
    int asked(const std::string &id)
    {
        std::lock_guard lock(_mutex);
        return _asked[id];
    }
    // Lets the held request for this place, and later ones, be answered. The lock is dropped
    // before notifying so the woken handler can take it at once.
    void release(const std::string &id)
    {
        {
            std::lock_guard lock(_mutex);
            _released.insert(id);
        }
        _changed.notify_all();
    }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    // Guards _asked, _released and _stopping. _port needs no guard: it is written once, before the
    // listening thread starts.
    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::string, int> _asked;
    std::set<std::string> _released;
    bool _stopping = false;
};

} // namespace

class TestAddressInputs : public QObject
{
    Q_OBJECT

    std::unique_ptr<OrderTerminal> _t;

    FormPlacesAutocomplete *showForm(const QString &country)
    {
        auto *form = new FormPlacesAutocomplete(*_t->tree,
            {.label = u"Address search"_s,
                .country = country,
                .restaurantId = u"R"_s,
                .baseUrl = _t->hosts.balancer().baseUrl()});
        showOnPage(form);
        form->field()->setFocus();
        return form;
    }

    // The stretch below the form takes the spare height, so the form keeps its own size at the top
    // of the page.
    void showOnPage(QWidget *form)
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->addWidget(form);
        column->addStretch();
        _t->window->get()->pushPage(page);
        settle();
    }

private slots:
    // Sets the two-place answer as the default for autocomplete; a case that needs another one
    // calls setFault() again for the same path. The "fault" here is an ordinary good answer.
    void init()
    {
        _t = std::make_unique<OrderTerminal>();
        _t->signIn(Role::manager);
        _t->hosts.balancer().setFault(kAutocomplete, standin::Fault::jsonAnswer(predictions()));
    }

    // Settles while the terminal still exists, and destroys it only afterwards.
    void cleanup()
    {
        settle();
        _t.reset();
    }

    void typingQuicklySendsOneRequest_data()
    {
        // The null country of the second row must drop the whole components parameter, not send it
        // empty.
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("query");
        QTest::newRow("country ES") << u"ES"_s << u"input=cal&language=en&rid=R&components=country:ES"_s;
        QTest::newRow("no country") << QString() << u"input=cal&language=en&rid=R"_s;
    }

    // The keys c, a, l go in without a delay. One request with input=cal shows that neither "c"
    // nor "ca" was sent by itself.
    void typingQuicklySendsOneRequest()
    {
        QFETCH(QString, country);
        QFETCH(QString, query);
        FormPlacesAutocomplete *form = showForm(country);
        QTest::keyClicks(form->field(), u"cal"_s);
        QTRY_COMPARE(form->field()->suggestions().size(), 2);
        const auto requests = _t->hosts.balancer().requests(kAutocomplete);
        // Counted after the suggestions are in, so the request is known to have been made and
        // answered.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query, query);
        QCOMPARE(requests.first().method, u"GET"_s);
        // No session token goes to the maps proxy.
        QVERIFY(!requests.first().hasHeader("Authorization"));
        QVERIFY(form->field()->overlay());
    }

    // A search still under way is cancelled by the next one; only the newer
    // answer is shown.
    void newerSearchCancelsTheOlder()
    {
        PlaceSearchClient client(_t->hosts.balancer().baseUrl());
        // Takes effect for one request, which leaves the first search without an answer and still
        // open when the second begins.
        _t->hosts.balancer().setFault(kAutocomplete, standin::Fault::timeout().once());
        QString firstFailure;
        bool firstDone = false;
        // The client and results are passed as parameters, not captured: the lambda object is gone
        // at the end of this statement while its coroutine is still suspended, and captures would
        // die with it. The referenced locals live on.
        auto first = [](PlaceSearchClient &c, QString &failure, bool &done) -> QCoro::Task<> {
            try {
                co_await c.autocomplete(u"ca"_s, u"R"_s, {});
            } catch (const std::exception &e) {
                failure = PlaceSearchClient::errorMessage(e);
            }
            // Set after the try block, so it turns true on success as well as on failure; the
            // message checked at the end tells the two apart.
            done = true;
        }(client, firstFailure, firstDone);
        QTRY_COMPARE(_t->hosts.balancer().requests(kAutocomplete).size(), 1);
        _t->hosts.balancer().setFault(kAutocomplete, standin::Fault::jsonAnswer(predictions()));
        const PlacesAutocompleteResponse second = runTask(client.autocomplete(u"cal"_s, u"R"_s, {}));
        QCOMPARE(second.predictions->size(), 2);
        // The cancelled coroutine finishes in its own time and writes to this function's locals,
        // so it is waited for before they are read.
        QTRY_VERIFY(firstDone);
        QCOMPARE(firstFailure, u"Request to API server was cancelled"_s);
    }

    void failuresLeaveTheScreenAlone_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The first three rows are answers with status 200 whose body is unusable, and they share
        // one fixed message; the proxy's own word "denied" isn't passed on.
        QTest::newRow("error_message") << QByteArray(R"({"error_message":"denied","predictions":[]})") << 200
                                       << u"The Provided API key is invalid"_s;
        QTest::newRow("not an object") << QByteArray("[1,2]") << 200 << u"The Provided API key is invalid"_s;
        // Valid JSON of the right outline, but the description is a number where a string belongs.
        QTest::newRow("wrong kind") << QByteArray(R"({"predictions":[{"description":5}]})") << 200
                                    << u"The Provided API key is invalid"_s;
        // With an error status, the message from the body is the one reported.
        QTest::newRow("status with message") << QByteArray(R"({"message":"quota"})") << 500 << u"quota"_s;
    }

    // Asks the client directly, without a form. If the search didn't throw, failure would stay
    // empty and match none of the rows.
    void failuresLeaveTheScreenAlone()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        PlaceSearchClient client(_t->hosts.balancer().baseUrl());
        _t->hosts.balancer().setFault(
            kAutocomplete, standin::Fault::answer(status, body, "application/json"));
        QString failure;
        try {
            runTask(client.autocomplete(u"cal"_s, u"R"_s, {u"ES"_s}));
        } catch (const std::exception &e) {
            failure = PlaceSearchClient::errorMessage(e);
        }
        QCOMPARE(failure, message);
    }

    // An answer of any length shows at most a screenful of suggestions, the
    // answer's first; clearing takes the list away in one step.
    void aLongAnswerShowsAScreenful_data()
    {
        // The counts are a small one, the limit itself and one far above it.
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 3;
        QTest::newRow("a screenful") << int(GooglePlaceAutoCompleteTextField::kMostShown);
        QTest::newRow("ten thousand") << 10000;
    }

    // Numbers the places from 0, so the last id shown tells which part of the answer was kept:
    // with count 3 the last is p2, and with ten thousand it is p followed by kMostShown - 1.
    void aLongAnswerShowsAScreenful()
    {
        QFETCH(int, count);
        QJsonArray many;
        for (int i = 0; i < count; ++i)
            many.append(QJsonObject {
                {u"description"_s, u"Street %1, Madrid"_s.arg(i)}, {u"place_id"_s, u"p%1"_s.arg(i)}});
        _t->hosts.balancer().setFault(kAutocomplete,
            standin::Fault::jsonAnswer(QJsonObject {{u"status"_s, u"OK"_s}, {u"predictions"_s, many}}));
        FormPlacesAutocomplete *form = showForm(u"ES"_s);
        GooglePlaceAutoCompleteTextField *field = form->field();
        QTest::keyClicks(field, u"str"_s);
        QTRY_VERIFY(field->overlay());
        const int shown = qMin(count, int(GooglePlaceAutoCompleteTextField::kMostShown));
        QCOMPARE(field->suggestions().size(), shown);
        QCOMPARE(field->suggestions().last().placeId, u"p%1"_s.arg(shown - 1));
        // The overlay's labels are counted as well as the field's data, so rows built beyond the
        // limit would show up here. The "Street" prefix picks out the suggestion labels.
        QStringList rows;
        for (const QLabel *label : field->overlay()->findChildren<QLabel *>()) {
            if (label->text().startsWith(u"Street"_s))
                rows << label->text();
        }
        QCOMPARE(rows.size(), shown);
        QCOMPARE(rows.first(), u"Street 0, Madrid"_s);
        // No event loop runs between this call and the checks, so the overlay and suggestions must
        // be gone when it returns.
        field->clearData();
        QVERIFY(!field->overlay());
        QVERIFY(field->suggestions().isEmpty());
    }

    // Choosing a suggestion sets the text and, once its coordinates came,
    // shows "Apply"; details without a location show no "Apply".
    void choosingASuggestion_data()
    {
        // The location mixes kinds on purpose of coverage: lat is a JSON number and lng the string
        // "2". Both must be accepted, and the form gives them as text, "41.3851" and "2.0".
        QTest::addColumn<QByteArray>("details");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<QString>("lat");
        QTest::newRow("with location")
            << QByteArray(R"({"result":{"geometry":{"location":{"lat":41.3851,"lng":"2"}}}})") << true
            << u"41.3851"_s;
        QTest::newRow("no location") << QByteArray(R"({"result":{"geometry":{}}})") << false << QString();
    }

    // The text and the closed overlay are checked right after choose(), without waiting, since
    // they mustn't depend on the details answer.
    void choosingASuggestion()
    {
        QFETCH(QByteArray, details);
        QFETCH(bool, apply);
        QFETCH(QString, lat);
        _t->hosts.balancer().setFault(kDetails, standin::Fault::answer(200, details, "application/json"));
        FormPlacesAutocomplete *form = showForm(u"ES"_s);
        QTest::keyClicks(form->field(), u"cal"_s);
        QTRY_COMPARE(form->field()->suggestions().size(), 2);
        form->field()->choose(form->field()->suggestions().first());
        QCOMPARE(form->field()->text(), u"Calle Mayor 1, Madrid"_s);
        QVERIFY(!form->field()->overlay());
        if (apply) {
            QTRY_VERIFY(form->chosen().has_value());
            QVERIFY(form->applyButton()->isVisible());
            QCOMPARE(form->chosen()->lat, lat);
            QCOMPARE(form->chosen()->lng, u"2.0"_s);
        } else {
            // Nothing visible marks a details answer without a location, so the case waits for the
            // request and then settles. Checking sooner would pass merely because no answer had
            // come yet.
            QTRY_COMPARE(_t->hosts.balancer().requests(kDetails).size(), 1);
            settle();
            QVERIFY(!form->chosen());
            QVERIFY(!form->applyButton()->isVisible());
        }
    }

    // Only the staff's latest pick fills the form: an earlier pick's
    // coordinates that arrive after a later pick, or after the staff typed
    // over the pick, are dropped, and "Apply" waits for the latest pick's
    // own. What "Apply" hands on (address and coordinates) and the address
    // whose delivery zone it asks for are the latest pick's.
    void onlyTheLatestPickIsApplied_data()
    {
        // A small script: "pick X" chooses a listed place, "type" adds a character, and "answer X"
        // lets the proxy reply for that place. An empty "applied" means there must be nothing to
        // apply.
        QTest::addColumn<QStringList>("steps"); // "pick A", "type", "answer A" ...
        QTest::addColumn<QString>("applied"); // the place "Apply" fills, or none
        QTest::newRow("one pick") << QStringList {u"pick A"_s, u"answer A"_s} << u"A"_s;
        QTest::newRow("two picks answered in order")
            << QStringList {u"pick A"_s, u"answer A"_s, u"pick B"_s, u"answer B"_s} << u"B"_s;
        QTest::newRow("the earlier pick answered last")
            << QStringList {u"pick A"_s, u"pick B"_s, u"answer B"_s, u"answer A"_s} << u"B"_s;
        QTest::newRow("the earlier pick answered last, typed between")
            << QStringList {u"pick A"_s, u"type"_s, u"pick B"_s, u"answer B"_s, u"answer A"_s} << u"B"_s;
        QTest::newRow("typed over a pick still loading")
            << QStringList {u"pick A"_s, u"type"_s, u"answer A"_s} << QString();
        QTest::newRow("typed over a pick with its coordinates")
            << QStringList {u"pick A"_s, u"answer A"_s, u"type"_s} << QString();
        // A's coordinates are already in when B is picked, so they have to be withdrawn and not
        // offered under B's address.
        QTest::newRow("another pick still loading")
            << QStringList {u"pick A"_s, u"answer A"_s, u"pick B"_s} << QString();
    }

    void onlyTheLatestPickIsApplied()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, applied);
        _t->hosts.signIn();
        _t->hosts.balancer().setFault(u"/client/check-delivery"_s,
            standin::Fault::jsonAnswer({{u"status"_s, u"ok"_s}, {u"zone_name"_s, u"Deusto"_s}}));
        HeldMapsProxy proxy;
        QList<Prediction> selected;
        QStringList zones;
        auto *form = new FormPlacesAutocomplete(*_t->tree,
            {.label = u"Address search"_s,
                .country = u"ES"_s,
                .restaurantId = u"R"_s,
                .onSelected = [&selected](const Prediction &p) { selected.append(p); },
                .onZone = [&zones](const QString &zone) { zones.append(zone); },
                .baseUrl = proxy.baseUrl()});
        showOnPage(form);
        GooglePlaceAutoCompleteTextField *field = form->field();
        field->setFocus();
        // Attached before the first pick so that each settled answer is counted.
        QSignalSpy settled(field, &GooglePlaceAutoCompleteTextField::detailsSettled);
        QTest::keyClicks(field, u"calle mayor"_s);
        QTRY_COMPARE(field->suggestions().size(), 2);
        // Looks at the last letter alone, so it serves the steps ("pick A", "answer A") and the
        // bare "A" of the applied column.
        const auto placeOf = [](const QString &step) { return step.endsWith(u'A') ? kPlaceA : kPlaceB; };
        for (const QString &step : std::as_const(steps)) {
            if (step == u"type") {
                QTest::keyClicks(field, u"0"_s);
            } else if (step.startsWith(u"pick")) {
                const HeldPlace place = placeOf(step);
                // Read without waiting, so the field must still hold both suggestions after an
                // earlier pick or a typed character.
                const auto listed = field->suggestions();
                const auto it = std::find_if(listed.cbegin(), listed.cend(),
                    [&](const Prediction &p) { return p.placeId == QLatin1String(place.id); });
                QVERIFY(it != listed.cend());
                field->choose(*it);
                QCOMPARE(field->text(), place.description);
            } else {
                const HeldPlace place = placeOf(step);
                // Makes sure the request is being held before it is released, and that the pick
                // asked for its details exactly once.
                QTRY_COMPARE(proxy.asked(place.id), 1);
                // Taken before the release, as the signal may come at any moment after it. The
                // signal is expected for outdated answers too, which is how the case knows that a
                // late answer has been handled before it checks that nothing changed.
                const qsizetype before = settled.size();
                proxy.release(place.id);
                QTRY_COMPARE(settled.size(), before + 1);
                QCOMPARE(settled.last().at(0).toString(), QLatin1String(place.id));
            }
        }

        if (applied.isEmpty()) {
            QVERIFY(!form->chosen());
            QVERIFY(!form->applyButton()->isVisible());
            // Called directly because the button is hidden; without a chosen place it must neither
            // report a selection nor ask for a zone.
            runTask(form->apply());
            QVERIFY(selected.isEmpty());
            QVERIFY(_t->hosts.balancer().requests(u"/client/check-delivery"_s).isEmpty());
            return;
        }
        const HeldPlace place = placeOf(applied);
        QVERIFY(form->chosen());
        QVERIFY(form->applyButton()->isVisible());
        QTest::mouseClick(form->applyButton(), Qt::LeftButton);
        QTRY_COMPARE(zones, QStringList {u"Deusto"_s});
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().description, place.description);
        QCOMPARE(selected.first().lat, QString::number(place.lat));
        QCOMPARE(selected.first().lng, QString::number(place.lng));
        const auto asked = _t->hosts.balancer().requests(u"/client/check-delivery"_s);
        QCOMPARE(asked.size(), 1);
        // The request must carry the latest pick's address; after A and then B that is "Calle
        // Mayor 50, 48014 Bilbao".
        QCOMPARE(QJsonDocument::fromJson(asked.first().body).object().value(u"address"_s).toString(),
            place.description);
    }

    // The offline street field offers the restaurant's delivery streets
    // that begin with the typed text, whatever its case and with "%" and
    // "_" taken as they are; a pick reports the street and its area, and a
    // failed read turns the field red and offers nothing.
    void streetFieldOffersStoredStreets_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // "Via Verdi" begins with "via" too, but belongs to another restaurant and so must be
        // missing.
        QTest::newRow("any case") << u"via"_s << QStringList {u"Via Po"_s, u"Via Roma"_s};
        QTest::newRow("whole beginning") << u"Via R"_s << QStringList {u"Via Roma"_s};
        // Read as a wildcard, "%" would match all of the restaurant's streets, and "V_a" in the
        // next row would match "Via Po" and "Via Roma".
        QTest::newRow("a percent sign is a character") << u"%"_s << QStringList {u"%Plaza"_s};
        QTest::newRow("an underscore is a character") << u"V_a"_s << QStringList();
        // This name is also compared in the test body to switch on the failure, so both places
        // must change together.
        QTest::newRow("a failed read") << u"via"_s << QStringList();
    }

    void streetFieldOffersStoredStreets()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QList<Row> streets;
        qint64 id = 0;
        for (const auto &[restaurant, street, area] :
            {std::tuple {OrderTerminal::kRestaurant, u"Via Roma"_s, u"Centro"_s},
                std::tuple {OrderTerminal::kRestaurant, u"Via Po"_s, u"Borgo"_s},
                std::tuple {OrderTerminal::kRestaurant, u"Corso Italia"_s, u"Centro"_s},
                std::tuple {OrderTerminal::kRestaurant, u"%Plaza"_s, u"Centro"_s},
                std::tuple {u"another"_s, u"Via Verdi"_s, u"Centro"_s}}) {
            PosDeliveryStreetArea s;
            s.id = ++id;
            s.restaurantId = restaurant;
            s.areaName = area;
            s.street = street;
            streets.append(s.toJsonDB());
        }
        insertRows(u"pos_delivery_street_area"_s, streets);
        const bool failing = QByteArray(QTest::currentDataTag()) == "a failed read";
        // With the table under another name the field's query fails in the database itself. The
        // rename has to follow the inserts, which need the usual name.
        if (failing)
            runTask(DB::rawUpdate(u"ALTER TABLE pos_delivery_street_area RENAME TO pos_street_away"_s));
        QStringList reported;
        auto *form = new FormStreetAutocomplete(*_t->tree,
            {.label = u"Street"_s, .onChanged = [&reported](const QString &street, const QString &area) {
                 // Each call replaces the list, so it holds the last report and not those made
                 // while typing.
                 reported = {street, area};
             }});
        showOnPage(form);
        form->field()->setFocus();
        QTest::keyClicks(form->field(), typed);
        if (failing) {
            QTRY_VERIFY(form->hasError());
            QVERIFY(form->offered().isEmpty());
            runTask(DB::rawUpdate(u"ALTER TABLE pos_street_away RENAME TO pos_delivery_street_area"_s));
            return;
        }
        // Sorted, because the rows check which streets are offered and not their order.
        const auto streetsOffered = [form] {
            QStringList names;
            for (const PosDeliveryStreetArea &s : form->offered())
                names.append(s.street);
            names.sort();
            return names;
        };
        // An empty offer can't be waited for: the list is empty before the search has run as well.
        // The store's answer for the same text is checked instead.
        if (offered.isEmpty()) {
            // What the field would offer, asked directly.
            const auto found = runTask(
                _t->tree->restaurant().customers().getDeliveryStreets(OrderTerminal::kRestaurant, typed));
            QVERIFY(found.isEmpty());
            return;
        }
        QTRY_COMPARE(streetsOffered(), offered);
        QVERIFY(!form->hasError());
        // The index refers to the form's own order, not the sorted names, so the expected street
        // and area are taken from offered().
        form->pick(0);
        QCOMPARE(form->field()->text(), form->offered().first().street);
        QCOMPARE(reported, (QStringList {form->offered().first().street, form->offered().first().areaName}));
    }

    // The suggestions are a pop-up of the form: hidden with it and gone with
    // it, never a window left behind on the screen.
    void suggestionListGoesWithItsForm()
    {
        PosDeliveryStreetArea street;
        street.id = 1;
        street.restaurantId = OrderTerminal::kRestaurant;
        street.areaName = u"Centro"_s;
        street.street = u"Via Roma"_s;
        insertRows(u"pos_delivery_street_area"_s, {street.toJsonDB()});
        auto *form = new FormStreetAutocomplete(*_t->tree, {.label = u"Street"_s});
        showOnPage(form);
        form->field()->setFocus();
        QTest::keyClicks(form->field(), u"via"_s);
        // A QPointer turns null when its object is destroyed, which makes it possible to check the
        // list after the form is deleted.
        QPointer<QListWidget> list = form->list();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->parent(), form);
        form->hide();
        QVERIFY(!list->isVisible());
        // Deleted directly, not through deleteLater(), so its child list must be gone by the next
        // line.
        delete form;
        QVERIFY(list.isNull());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAddressInputs)
#include "tst_address_inputs.moc"
