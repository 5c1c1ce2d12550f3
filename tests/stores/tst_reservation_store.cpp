// The reservation book: listing by day, loading with the group's tables,
// saving, status changes, putting reservations on tables (grouping), the
// change announcements and the session rule.
#include "helpers/exceptions.h"
#include "models/pos_duration.h"
#include "store_fixture.h"
#include "stores/reservation_store.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace quelby;
using namespace quelby::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a filled-in row for restaurant r1 that looks already synchronised. The client id and the
// notice carry the local id, so a test can tell whose values ended up in a row. With an empty
// local id they become just "client-" and "notice-", which no row saved under a real local id has.
PosReservation reservation(const QString &localId, const QString &table, ReservationStatus status,
    const QString &eventDate = u"2024-05-01 21:00:00"_s, const QString &group = {}, qint64 id = 0)
{
    PosReservation r;
    r.id = id;
    r.localId = localId;
    r.groupId = group;
    r.restaurantId = u"r1"_s;
    r.tableId = table;
    r.userId = u"u1"_s;
    r.clientId = u"client-"_s + localId;
    r.name = u"Guest"_s;
    r.phone = u"600 000 000"_s;
    r.eventDate = eventDate;
    r.duration = 90;
    // The end is the start plus the same 90 minutes as the duration, so 21:00:00 gives 22:30:00. A
    // start that does not parse gives an invalid date and therefore an empty end.
    r.endDate = QDateTime::fromString(eventDate, u"yyyy-MM-dd HH:mm:ss"_s)
                    .addSecs(90 * 60)
                    .toString(u"yyyy-MM-dd HH:mm:ss"_s);
    r.guestCount = 2;
    r.status = status;
    r.notice = u"notice-"_s + localId;
    // Any value other than 0 would do. A write that must be uploaded sets sync_date to 0, so a row
    // still showing 5 afterwards was left alone.
    r.syncDate = 5;
    return r;
}

// Inserts straight into the table, past the ReservationStore. Nothing is announced and the sync
// date stays as given, which makes it fit for setting up the state before an operation.
void store(const PosReservation &r)
{
    StoreFixture::insert(u"pos_reservation"_s, r.toJsonDB());
}

// Every stored row, by local id.
QMap<QString, PosReservation> stored()
{
    QMap<QString, PosReservation> out;
    // The map keeps one entry per local id, and deleted rows are included. The sizes compared in
    // the tests therefore count distinct ids, with rows that are merely flagged as deleted among
    // them.
    for (const Row &row : StoreFixture::rows(u"pos_reservation"_s))
        out.insert(row.value(u"local_id"_s).toString(), readRow<PosReservation>(row));
    return out;
}

// The live rows of a group, by table.
QMap<QString, PosReservation> group(const QString &groupId)
{
    QMap<QString, PosReservation> out;
    // Being keyed by table, the result has its keys sorted, so they can be compared with a plain
    // list. Two live rows on the same table would collapse into one entry.
    for (const Row &row :
        StoreFixture::rows(u"pos_reservation"_s, u"group_id = ? AND is_deleted = 0"_s, {groupId}))
        out.insert(row.value(u"table_id"_s).toString(), readRow<PosReservation>(row));
    return out;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QStringList localIds(const QList<PosReservation> &list)
{
    QStringList ids;
    for (const PosReservation &r : list)
        ids.append(r.localId);
    return ids;
}

// Gives the restaurant hours on a single weekday, counted as QDate does with Monday as 1. The
// other days have no entry, which is a different case from an entry that is disabled. A closing
// time earlier than the opening time, such as 18 to 2, stands for closing after midnight.
PosRestaurant restaurantOpen(int weekday, PosTime from, PosTime to, bool disabled = false)
{
    PosRestaurant restaurant;
    restaurant.id = u"r1"_s;
    PosOpeningHours hours;
    hours.timeFrom = from;
    hours.timeTo = to;
    hours.disabled = disabled;
    restaurant.restaurantOpeningHours.insert(weekday, hours);
    return restaurant;
}

PosTime at(int hour, int minute = 0)
{
    PosTime t;
    t.hour = hour;
    t.min = minute;
    return t;
}

using Operation = std::function<QCoro::Task<>(ReservationStore &)>;

} // namespace

// Both types are used as columns of test data, which QTest keeps as variants, so they have to be
// known to the meta-type system. The macro specialises a template and must stand outside the
// namespaces, before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(ReservationStatus)

class TestReservationStore : public QObject
{
    Q_OBJECT

private:
    // Declared before the store because the store is built on this fixture's context. Members are
    // destroyed in reverse order, so the store also goes first when the object itself is
    // destroyed.
    std::unique_ptr<StoreFixture> _f;
    // What the store's restaurant callback returns. Empty means that no restaurant, and so no
    // opening hours, is known; tests assign it to choose the hours.
    std::optional<PosRestaurant> _restaurant;
    std::unique_ptr<ReservationStore> _store;

    // Valid only between init and cleanup, since the pointer is null outside them.
    ReservationStore &book() { return *_store; }

    // One row per kind of write, each on the stored reservation "a".
    static void addWriteRows()
    {
        // The empty local id and the server id 0 make this the save of a new reservation. The
        // lambda is a coroutine of its own because saveReservation yields the saved reservation,
        // while an Operation yields nothing; the result is dropped here.
        QTest::newRow("save") << Operation([](ReservationStore &s) -> QCoro::Task<> {
            auto saving = s.saveReservation(reservation(QString(), u"t1"_s, ReservationStatus::isNew));
            co_await saving;
        });
        // Changes a confirmed reservation to arrived, one of the changes the store accepts. The
        // task already yields nothing, so it is handed on without a coroutine around it.
        QTest::newRow("status") << Operation([](ReservationStore &s) {
            return s.changeReservationStatus(
                reservation(u"a"_s, u"t1"_s, ReservationStatus::success), ReservationStatus::arrived);
        });
        // Two tables make this a write of more than one row, which still has to count as a single
        // announced change.
        QTest::newRow("tables") << Operation([](ReservationStore &s) {
            return s.completeReservation(
                reservation(u"a"_s, QString(), ReservationStatus::draft), {u"t1"_s, u"t2"_s});
        });
    }

private slots:
    // QTest runs this before each test function and again before each of its data rows, so every
    // row starts with a new fixture and a new store.
    void init()
    {
        _f = std::make_unique<StoreFixture>();
        // The test object is shared by all tests, so hours set by an earlier one would otherwise
        // still be there.
        _restaurant.reset();
        // The callback reads the member when it is called instead of taking a copy now. That lets
        // a test change the opening hours after the store has been built.
        _store = std::make_unique<ReservationStore>(_f->context(), [this] { return _restaurant; });
    }
    // Runs after each data row, also when a check failed. The store is released before the fixture
    // whose context it was given.
    void cleanup()
    {
        _store.reset();
        _f.reset();
    }

    void savingANewReservation_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<ReservationStatus>("given");
        QTest::addColumn<ReservationStatus>("expected");
        // Whether the synchronisation's query finds the row. Of the four cases only the draft
        // without a table is held back; a draft that gets a table turns into a confirmed
        // reservation and goes up like the others.
        QTest::addColumn<bool>("uploaded");

        QTest::newRow("with a table it is confirmed")
            << u"t1"_s << ReservationStatus::isNew << ReservationStatus::success << true;
        QTest::newRow("a draft with a table is confirmed")
            << u"t1"_s << ReservationStatus::draft << ReservationStatus::success << true;
        QTest::newRow("without a table it keeps its status")
            << QString() << ReservationStatus::isNew << ReservationStatus::isNew << true;
        QTest::newRow("a draft stays on the terminal")
            << QString() << ReservationStatus::draft << ReservationStatus::draft << false;
    }

    void savingANewReservation()
    {
        QFETCH(QString, table);
        QFETCH(ReservationStatus, given);
        QFETCH(ReservationStatus, expected);
        QFETCH(bool, uploaded);

        PosReservation form = reservation(QString(), table, given);
        // The form leaves the restaurant out, and the saved reservation must come back with r1, so
        // the store has to fill it in.
        form.restaurantId.clear();
        const PosReservation saved = runTask(book().saveReservation(form));
        // The form had no local id and a sync date of 5. Saving must give it an id, under which
        // the row is then looked up, and reset the date to 0.
        QVERIFY(!saved.localId.isEmpty());
        QCOMPARE(saved.restaurantId, u"r1"_s);
        QCOMPARE(saved.status, expected);
        QCOMPARE(saved.syncDate, 0);

        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(saved.localId).status, expected);
        QCOMPARE(rows.value(saved.localId).syncDate, 0);
        // What the orders synchronisation picks up.
        const QList<Row> toUpload = StoreFixture::rows(
            u"pos_reservation"_s, u"restaurant_id = ? AND status > -1 AND sync_date = 0"_s, {u"r1"_s});
        // A draft's row has sync_date 0 as well, as checked above, so it is the condition on the
        // status that keeps it out of the upload.
        QCOMPARE(toUpload.size(), uploaded ? 1 : 0);
    }

    void theEndFollowsStartAndDuration_data()
    {
        QTest::addColumn<QString>("eventDate");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QString>("endDate");

        // 21:00 plus 90 minutes is 22:30. The next row crosses the date: 23:00 plus 120 minutes is
        // 01:00 on 2 May, so the date part must move along with the time.
        QTest::newRow("same evening") << u"2024-05-01 21:00:00"_s << qint64(90) << u"2024-05-01 22:30:00"_s;
        QTest::newRow("past midnight") << u"2024-05-01 23:00:00"_s << qint64(120) << u"2024-05-02 01:00:00"_s;
        // Here the start cannot be parsed and the fixture's clock takes its place. The expected
        // end less the 30 minutes means that the clock stands at 13:04:05 on 1 May.
        QTest::newRow("unreadable start counts from now")
            << u"soon"_s << qint64(30) << u"2024-05-01 13:34:05"_s;
    }

    void theEndFollowsStartAndDuration()
    {
        QFETCH(QString, eventDate);
        QFETCH(qint64, duration);
        QFETCH(QString, endDate);

        PosReservation existing = reservation(u"a"_s, u"t1"_s, ReservationStatus::success);
        store(existing);
        // Only the start and the duration change, while the end in the form remains 22:30 from the
        // helper. The expected value can come out only if the save works out the end again instead
        // of trusting the form.
        existing.eventDate = eventDate;
        existing.duration = duration;
        const PosReservation saved = runTask(book().saveReservation(existing));
        QCOMPARE(saved.endDate, endDate);
        QCOMPARE(stored().value(u"a"_s).endDate, endDate);
        QCOMPARE(stored().value(u"a"_s).syncDate, 0);
    }

    void editingAReservationByItsServerId()
    {
        store(reservation(u"a"_s, u"t1"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, {}, 77));
        // The form has no local id, just the server id 77 of the stored row. The save must find
        // the row by that id and update it; a second row would show that it was taken for a new
        // reservation.
        PosReservation edited
            = reservation(QString(), u"t1"_s, ReservationStatus::success, u"2024-05-01 20:00:00"_s, {}, 77);
        edited.name = u"Renamed"_s;
        runTask(book().saveReservation(edited));
        const QList<Row> rows = StoreFixture::rows(u"pos_reservation"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"name"_s).toString(), u"Renamed"_s);
        QCOMPARE(rows[0].value(u"event_date"_s).toString(), u"2024-05-01 20:00:00"_s);
    }

    void editingKeepsWhatTheFormDoesNotEdit_data()
    {
        QTest::addColumn<QString>("formKey"); // the form's local id; empty: by server id
        QTest::addColumn<bool>("deleted"); // deleted on the server while the form was open
        QTest::newRow("by local id") << u"a"_s << false;
        QTest::newRow("by server id") << QString() << false;
        QTest::newRow("deleted meanwhile") << u"a"_s << true;
    }

    void editingKeepsWhatTheFormDoesNotEdit()
    {
        QFETCH(QString, formKey);
        QFETCH(bool, deleted);
        // A synchronisation cancelled the reservation after the form loaded it.
        PosReservation now
            = reservation(u"a"_s, u"t1"_s, ReservationStatus::canceled, u"2024-05-01 21:00:00"_s, {}, 77);
        // Only the stored row is marked as deleted. The form below knows nothing of it, as when
        // the deletion arrives while the form is open.
        now.isDeleted = deleted;
        store(now);
        // The form still says confirmed and names table t2, while the stored row is canceled on
        // t1. When the form key is empty, its client id and notice also differ from the stored
        // ones, so that data row shows that these two are kept as well.
        PosReservation edited
            = reservation(formKey, u"t2"_s, ReservationStatus::success, u"2024-05-01 20:00:00"_s, {}, 77);
        edited.name = u"Renamed"_s;
        runTask(book().saveReservation(edited));

        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 1);
        const PosReservation row = rows.value(u"a"_s);
        QCOMPARE(row.status, ReservationStatus::canceled);
        QCOMPARE(row.isDeleted, deleted);
        QCOMPARE(row.tableId, u"t1"_s);
        QCOMPARE(row.clientId, u"client-a"_s);
        QCOMPARE(row.notice, u"notice-a"_s);
        // A live row takes the new name and is marked for upload. A deleted one must stay exactly
        // as it was, down to its sync date of 5.
        QCOMPARE(row.name, deleted ? u"Guest"_s : u"Renamed"_s);
        QCOMPARE(row.syncDate, deleted ? 5 : 0);
    }

    // Another till changed the guest count and the length while the form was
    // open; the staff changed the name and the start. Save writes the name
    // and start over each row as stored now: the other till's guest count and
    // length stay, and the end follows the new start and the stored length.
    // A save that changed nothing writes nothing.
    void anEditWritesWhatTheStaffChangedOverTheStoredRow_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("staffChange");
        QTest::newRow("single") << QString() << true;
        QTest::newRow("group") << u"g"_s << true;
        QTest::newRow("nothing changed") << QString() << false;
    }
    void anEditWritesWhatTheStaffChangedOverTheStoredRow()
    {
        QFETCH(QString, group);
        QFETCH(bool, staffChange);
        // The reservation as the form loaded it. It is passed to the save next to the edited one,
        // and the difference between the two is what counts as changed by the staff.
        const PosReservation opened
            = reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, group);
        store(opened);
        if (!group.isEmpty())
            store(reservation(u"b"_s, u"B"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, group));
        // The other till's change, merged while the form was open.
        runTask(DB::rawUpdate(u"UPDATE pos_reservation SET guest_count = 6, duration = 120, "
                              "end_date = '2024-05-01 23:00:00', sync_date = 9"_s));
        // Starts from the values the form loaded, so it carries the old guest count of 2 and the
        // old duration of 90. Writing the whole form back would undo the other till's 6 and 120.
        PosReservation edited = opened;
        // The user differs in every data row, including the one named "nothing changed". A
        // different user alone is thus no reason to write; the new user is stored only along with
        // a real change.
        edited.userId = u"u2"_s;
        if (staffChange) {
            edited.name = u"Renamed"_s;
            edited.eventDate = u"2024-05-01 20:00:00"_s;
        }
        const PosReservation saved = runTask(book().saveReservation(edited, opened));

        const QMap<QString, PosReservation> rows = stored();
        for (const QString &id : group.isEmpty() ? QStringList {u"a"_s} : QStringList {u"a"_s, u"b"_s}) {
            const PosReservation r = rows.value(id);
            QCOMPARE(r.guestCount, 6);
            QCOMPARE(r.duration, 120);
            QCOMPARE(r.name, staffChange ? u"Renamed"_s : u"Guest"_s);
            QCOMPARE(r.eventDate, staffChange ? u"2024-05-01 20:00:00"_s : u"2024-05-01 21:00:00"_s);
            // With the staff's start and the other till's length the end is 20:00 plus 120
            // minutes, 22:00. Using the form's own 90 minutes would give 21:30. Without a change
            // the 23:00 from the other till stays.
            QCOMPARE(r.endDate, staffChange ? u"2024-05-01 22:00:00"_s : u"2024-05-01 23:00:00"_s);
            QCOMPARE(r.userId, staffChange ? u"u2"_s : u"u1"_s);
            // The 9 left by the other till's change survives a save that writes nothing; a real
            // edit resets it to 0 for upload.
            QCOMPARE(r.syncDate, staffChange ? 0 : 9);
        }
        // After a write the caller gets the merged values back, here the stored guest count of 6.
        // When nothing was written it gets the count its own form had, 2, although the row says 6.
        QCOMPARE(saved.guestCount, staffChange ? 6 : 2);
    }

    void editingAGroupedReservationChangesTheSharedDetailsOfEveryRow()
    {
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"b"_s, u"B"_s, ReservationStatus::arrived, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"other"_s, u"C"_s, ReservationStatus::success));
        // Deleted on the server, still naming the group.
        PosReservation gone
            = reservation(u"gone"_s, u"D"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s);
        gone.isDeleted = true;
        store(gone);

        // Table, status and client id in the form differ from the stored row on purpose. They
        // belong to the single row, not to the shared details, and none of them may reach a member
        // of the group.
        PosReservation edited
            = reservation(u"a"_s, u"Z"_s, ReservationStatus::canceled, u"2024-05-01 22:00:00"_s, u"g"_s);
        edited.name = u"Party"_s;
        edited.phone = u"611"_s;
        edited.email = u"party@example.com"_s;
        edited.comment = u"window"_s;
        edited.guestCount = 8;
        edited.userId = u"u2"_s;
        edited.clientId = u"someone else"_s;
        // No opened reservation is passed this time, so there is nothing to compare with and the
        // form's shared details are written to both live rows.
        runTask(book().saveReservation(edited));

        const QMap<QString, PosReservation> rows = stored();
        for (const QString &id : {u"a"_s, u"b"_s}) {
            const PosReservation r = rows.value(id);
            QCOMPARE(r.name, u"Party"_s);
            QCOMPARE(r.phone, u"611"_s);
            QCOMPARE(r.email, u"party@example.com"_s);
            QCOMPARE(r.comment, u"window"_s);
            QCOMPARE(r.guestCount, 8);
            QCOMPARE(r.userId, u"u2"_s);
            QCOMPARE(r.eventDate, u"2024-05-01 22:00:00"_s);
            // 22:00 plus the 90 minutes of the helper. Row b must get the new end too, though the
            // form was opened on row a.
            QCOMPARE(r.endDate, u"2024-05-01 23:30:00"_s);
            QCOMPARE(r.syncDate, 0);
            QCOMPARE(r.clientId, u"client-"_s + id);
            QCOMPARE(r.notice, u"notice-"_s + id);
        }
        // Each row keeps its own table and status: neither the form's Z and canceled nor the other
        // row's values have been copied over.
        QCOMPARE(rows.value(u"a"_s).tableId, u"A"_s);
        QCOMPARE(rows.value(u"a"_s).status, ReservationStatus::success);
        QCOMPARE(rows.value(u"b"_s).tableId, u"B"_s);
        QCOMPARE(rows.value(u"b"_s).status, ReservationStatus::arrived);
        QCOMPARE(rows.value(u"other"_s).name, u"Guest"_s);
        QCOMPARE(rows.value(u"other"_s).syncDate, 5);
        // The deleted row is neither edited nor marked for upload again.
        QCOMPARE(rows.value(u"gone"_s).name, u"Guest"_s);
        QCOMPARE(rows.value(u"gone"_s).eventDate, u"2024-05-01 21:00:00"_s);
        QCOMPARE(rows.value(u"gone"_s).syncDate, 5);
        QVERIFY(rows.value(u"gone"_s).isDeleted);
    }

    void statusChangesOnlyWhileNewOrConfirmed_data()
    {
        QTest::addColumn<ReservationStatus>("current");
        QTest::addColumn<bool>("deleted"); // by a synchronisation after the details loaded it
        QTest::addColumn<bool>("changes");

        // A change is accepted from new and confirmed. Failed, canceled and arrived are final, and
        // a deleted row does not change even when its status would allow it.
        QTest::newRow("new") << ReservationStatus::isNew << false << true;
        QTest::newRow("confirmed") << ReservationStatus::success << false << true;
        QTest::newRow("failed") << ReservationStatus::failure << false << false;
        QTest::newRow("canceled") << ReservationStatus::canceled << false << false;
        QTest::newRow("arrived") << ReservationStatus::arrived << false << false;
        QTest::newRow("confirmed, deleted meanwhile") << ReservationStatus::success << true << false;
    }

    void statusChangesOnlyWhileNewOrConfirmed()
    {
        QFETCH(ReservationStatus, current);
        QFETCH(bool, deleted);
        QFETCH(bool, changes);

        const PosReservation r = reservation(u"a"_s, u"t1"_s, current, u"2024-05-01 21:00:00"_s, {}, 12);
        PosReservation row = r;
        row.isDeleted = deleted;
        store(row);
        // The reservation passed in is not marked as deleted even when the stored row is. The
        // refusal in the last data row therefore has to come from the stored row and not from the
        // caller's copy.
        runTask(book().changeReservationStatus(r, ReservationStatus::arrived));
        const PosReservation after = stored().value(u"a"_s);
        QCOMPARE(after.status, changes ? ReservationStatus::arrived : current);
        // A refused change must leave the sync date at 5 as well, otherwise an untouched row would
        // be uploaded again.
        QCOMPARE(after.syncDate, changes ? 0 : 5);
    }

    void statusOfAGroupChangesOnItsLiveRows()
    {
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"b"_s, u"B"_s, ReservationStatus::isNew, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"c"_s, u"C"_s, ReservationStatus::failure, u"2024-05-01 21:00:00"_s, u"g"_s));
        PosReservation gone
            = reservation(u"d"_s, u"D"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s);
        gone.isDeleted = true;
        store(gone);

        // Called with row a, but the change goes through the whole group by each row's own state:
        // a (confirmed) and b (new) are canceled, c has already failed and keeps that, and d is
        // deleted and stays as it was.
        runTask(book().changeReservationStatus(stored().value(u"a"_s), ReservationStatus::canceled));
        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.value(u"a"_s).status, ReservationStatus::canceled);
        QCOMPARE(rows.value(u"b"_s).status, ReservationStatus::canceled);
        QCOMPARE(rows.value(u"c"_s).status, ReservationStatus::failure);
        QCOMPARE(rows.value(u"d"_s).status, ReservationStatus::success);
    }

    void completingADraftOnThreeTablesGroupsThem()
    {
        const PosReservation draft = reservation(u"draft"_s, QString(), ReservationStatus::draft);
        store(draft);
        // The draft's own row takes the first table and two further rows are added for B and C,
        // which makes three rows with one group id between them.
        runTask(book().completeReservation(draft, {u"A"_s, u"B"_s, u"C"_s}));

        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 3);
        const PosReservation first = rows.value(u"draft"_s);
        QCOMPARE(first.tableId, u"A"_s);
        QCOMPARE(first.status, ReservationStatus::success);
        QCOMPARE(first.syncDate, 0);
        QVERIFY(!first.groupId.isEmpty());

        const QMap<QString, PosReservation> members = group(first.groupId);
        QCOMPARE(members.keys(), (QStringList {u"A"_s, u"B"_s, u"C"_s}));
        QSet<QString> ids;
        for (const PosReservation &copy : members) {
            ids.insert(copy.localId);
            QCOMPARE(copy.status, ReservationStatus::success);
            QCOMPARE(copy.syncDate, 0);
            QCOMPARE(copy.name, draft.name);
            QCOMPARE(copy.eventDate, draft.eventDate);
            QCOMPARE(copy.clientId, draft.clientId);
        }
        // Every member needs a local id of its own. A copy that kept the draft's id would leave
        // fewer than three in the set.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(members.value(u"B"_s).id, 0);
    }

    void completingADraftOnOneTableLeavesItUngrouped()
    {
        const PosReservation draft = reservation(u"draft"_s, QString(), ReservationStatus::draft);
        store(draft);
        // One table needs neither a copy nor a group, so the draft's row is simply confirmed in
        // place.
        runTask(book().completeReservation(draft, {u"A"_s}));
        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.value(u"draft"_s).tableId, u"A"_s);
        QCOMPARE(rows.value(u"draft"_s).groupId, QString());
        QCOMPARE(rows.value(u"draft"_s).status, ReservationStatus::success);
    }

    void movingAGroupToOneTableDissolvesIt()
    {
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"b"_s, u"B"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"c"_s, u"C"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));

        // D is not one of the group's tables. The reservation passed in keeps its row and moves to
        // D without a group, while the rows of the other members are given up.
        runTask(book().completeReservation(stored().value(u"a"_s), {u"D"_s}));
        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.value(u"a"_s).tableId, u"D"_s);
        QCOMPARE(rows.value(u"a"_s).groupId, QString());
        QVERIFY(!rows.value(u"a"_s).isDeleted);
        QCOMPARE(rows.value(u"a"_s).status, ReservationStatus::success);
        for (const QString &id : {u"b"_s, u"c"_s}) {
            // The rows are flagged, not removed, and their sync date goes back to 0, so that the
            // deletion itself gets uploaded.
            QVERIFY(rows.value(id).isDeleted);
            QCOMPARE(rows.value(id).groupId, QString());
            QCOMPARE(rows.value(id).syncDate, 0);
        }
    }

    void regroupingKeepsTheTablesStillChosen()
    {
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        store(reservation(u"b"_s, u"B"_s, ReservationStatus::arrived, u"2024-05-01 21:00:00"_s, u"g"_s));

        // The reservation passed in sits on A, which is no longer chosen. Its row is deleted and
        // taken out of the group, b stays on B, and a new row is added for C: three stored rows,
        // two of them live under the same group id.
        runTask(book().completeReservation(stored().value(u"a"_s), {u"B"_s, u"C"_s}));
        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.value(u"a"_s).isDeleted);
        QCOMPARE(rows.value(u"a"_s).groupId, QString());
        QCOMPARE(rows.value(u"b"_s).syncDate, 5); // kept as it was

        const QMap<QString, PosReservation> members = group(u"g"_s);
        QCOMPARE(members.keys(), (QStringList {u"B"_s, u"C"_s}));
        QCOMPARE(members.value(u"B"_s).localId, u"b"_s);
        const PosReservation copy = members.value(u"C"_s);
        // The new row must not reuse the local id of the deleted row it was copied from.
        QVERIFY(copy.localId != u"a"_s);
        QCOMPARE(copy.status, ReservationStatus::success); // copied from the reservation moved
        QCOMPARE(copy.syncDate, 0);
    }

    void aSingleReservationGivenOtherTablesStartsAGroup()
    {
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::isNew));
        runTask(book().completeReservation(stored().value(u"a"_s), {u"B"_s, u"C"_s}));

        const QMap<QString, PosReservation> rows = stored();
        QCOMPARE(rows.size(), 3);
        const PosReservation own = rows.value(u"a"_s);
        QVERIFY(own.isDeleted);
        // Unlike a row leaving an existing group, this deleted row carries the id of the new
        // group, and that is where the test reads the id. It does not appear among the members,
        // because group() skips deleted rows.
        QVERIFY(!own.groupId.isEmpty());
        const QMap<QString, PosReservation> members = group(own.groupId);
        QCOMPARE(members.keys(), (QStringList {u"B"_s, u"C"_s}));
        for (const PosReservation &copy : members)
            QCOMPARE(copy.status, ReservationStatus::isNew);
    }

    void aFailedWriteChangesNothingAndAnnouncesNothing()
    {
        const PosReservation draft = reservation(u"draft"_s, QString(), ReservationStatus::draft);
        store(draft);
        // Two tables need a second row, so the operation has to insert and fails there. Whatever
        // it did to the draft's row before that point must be undone, which the checks on table,
        // status and group show.
        StoreFixture::failOn(u"INSERT"_s, u"pos_reservation"_s);
        QSignalSpy announced(&book(), &ReservationStore::reservationsUpdated);
        QVERIFY_THROWS_EXCEPTION(
            DatabaseException, runTask(book().completeReservation(draft, {u"A"_s, u"B"_s})));
        const PosReservation after = stored().value(u"draft"_s);
        QCOMPARE(after.tableId, QString());
        QCOMPARE(after.status, ReservationStatus::draft);
        QCOMPARE(after.groupId, QString());
        QCOMPARE(announced.size(), 0);
    }

    // Another restaurant on this device holds a reservation with the same
    // server id (each restaurant's server numbers its own), stored before or
    // after this one's: an edit, a status, a table move or a group's change
    // reaches this restaurant's row only, and opening the reservation by its
    // id shows this restaurant's booking.
    void anotherRestaurantsReservationWithTheSameIdStays_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("foreignFirst");
        // Builds the same values as the row the test stores as "ours", so that each operation
        // begins with a reservation matching the stored one. Operations that clear the group id
        // are meant to be handled as a single reservation.
        const auto ours = [] {
            PosReservation r = reservation(
                u"ours"_s, u"t1"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g-1"_s, 7);
            r.name = u"Beta"_s;
            return r;
        };
        const QList<std::pair<const char *, Operation>> operations {
            {"edit",
                [ours](ReservationStore &s) -> QCoro::Task<> {
                    PosReservation r = ours();
                    r.groupId.clear();
                    r.name = u"Gamma"_s;
                    auto saving = s.saveReservation(r);
                    co_await saving;
                }},
            {"edit of a group",
                [ours](ReservationStore &s) -> QCoro::Task<> {
                    PosReservation r = ours();
                    r.name = u"Gamma"_s;
                    auto saving = s.saveReservation(r);
                    co_await saving;
                }},
            {"status",
                [ours](ReservationStore &s) {
                    PosReservation r = ours();
                    r.groupId.clear();
                    return s.changeReservationStatus(r, ReservationStatus::arrived);
                }},
            {"status of a group",
                [ours](ReservationStore &s) {
                    return s.changeReservationStatus(ours(), ReservationStatus::arrived);
                }},
            {"one table", [ours](ReservationStore &s) { return s.completeReservation(ours(), {u"t5"_s}); }},
            {"more tables",
                [ours](ReservationStore &s) {
                    return s.completeReservation(ours(), {u"t1"_s, u"t5"_s});
                }},
            {"fewer tables",
                [ours](ReservationStore &s) {
                    PosReservation r = ours();
                    r.groupId.clear();
                    return s.completeReservation(r, {u"t5"_s, u"t6"_s});
                }},
        };
        for (const auto &[name, operation] : operations) {
            QTest::addRow("%s, theirs first", name) << operation << true;
            QTest::addRow("%s, theirs last", name) << operation << false;
        }
    }

    void anotherRestaurantsReservationWithTheSameIdStays()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, foreignFirst);
        PosReservation theirs = reservation(
            u"theirs"_s, u"t1"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g-1"_s, 7);
        theirs.restaurantId = u"r2"_s;
        theirs.name = u"Alpha"_s;
        PosReservation ours = reservation(
            u"ours"_s, u"t1"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g-1"_s, 7);
        ours.name = u"Beta"_s;
        // Both orders are run because a lookup by id alone might happen to return the right row
        // when it comes first, or last. Only a lookup that also looks at the restaurant passes in
        // both.
        if (foreignFirst)
            store(theirs);
        store(ours);
        if (!foreignFirst)
            store(theirs);
        // Reads the rows again on each call, so the same query serves for the state before and
        // after the operation.
        const auto theirRows
            = [] { return StoreFixture::rows(u"pos_reservation"_s, u"restaurant_id = 'r2'"_s); };
        const QList<Row> before = theirRows();
        const QList<Row> oursBefore = StoreFixture::rows(u"pos_reservation"_s, u"restaurant_id = 'r1'"_s);

        const std::optional<PosReservation> opened = runTask(book().getReservation(QString(), 7));
        QVERIFY(opened);
        QCOMPARE(opened->name, u"Beta"_s);
        // Both restaurants use the group id g-1 and the table t1. A list of tables gathered by the
        // group id alone would hold t1 twice.
        QCOMPARE(opened->tableIds, QStringList {u"t1"_s});

        // The operation is a local variable that lives until runTask returns. Some of the lambdas
        // are coroutines with captures, and these read them from the stored function object while
        // they run.
        runTask(operation(book()));
        QCOMPARE(theirRows(), before);
        // Makes sure that the operation did something; without this, one that wrote nothing at all
        // would pass the comparison above.
        QVERIFY(StoreFixture::rows(u"pos_reservation"_s, u"restaurant_id = 'r1'"_s) != oursBefore);
    }

    void everyWriteIsAnnouncedWithItsTime_data()
    {
        QTest::addColumn<Operation>("operation");
        addWriteRows();
    }

    void everyWriteIsAnnouncedWithItsTime()
    {
        QFETCH(Operation, operation);
        store(reservation(u"a"_s, u"t1"_s, ReservationStatus::success));
        QSignalSpy announced(&book(), &ReservationStore::reservationsUpdated);
        runTask(operation(book()));
        // Counts one signal per operation, not per row: putting the reservation on two tables
        // writes several rows and still announces once.
        QCOMPARE(announced.size(), 1);
        // The signal's argument is the time in milliseconds taken from the fixture's clock. The
        // comparison can be exact because that clock is the test's own and is not the system time.
        QCOMPARE(announced[0][0].toLongLong(), _f->clock.now().toMSecsSinceEpoch());
    }

    void operationsNeedASession_data()
    {
        QTest::addColumn<Operation>("operation");
        addWriteRows();
        // Reading is refused without a session just as writing is, so the two listings join the
        // write rows here. They are not in addWriteRows because they announce nothing.
        QTest::newRow("list") << Operation([](ReservationStore &s) -> QCoro::Task<> {
            auto listing = s.getReservations();
            co_await listing;
        });
        QTest::newRow("durations") << Operation([](ReservationStore &s) -> QCoro::Task<> {
            auto listing = s.getDurations();
            co_await listing;
        });
    }

    void operationsNeedASession()
    {
        QFETCH(Operation, operation);
        store(reservation(u"a"_s, QString(), ReservationStatus::draft));
        // Ends the session after the store was built, so the check has to happen when an operation
        // runs and not in the constructor.
        _f->session.reset();
        QSignalSpy announced(&book(), &ReservationStore::reservationsUpdated);
        try {
            runTask(operation(book()));
            QFAIL("the operation ran without a session");
        } catch (const HandledException &e) {
            // The exception is caught by hand because its code matters, not just its type. QFAIL
            // leaves the function when nothing was thrown.
            QCOMPARE(e.code, u"session_expired"_s);
        }
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().value(u"a"_s).syncDate, 5);
        QCOMPARE(announced.size(), 0);
        // Loading a single reservation is the exception: without a session it returns an empty
        // result instead of throwing, even though the row is there.
        QVERIFY(!runTask(book().getReservation(u"a"_s, 0)));
    }

    void aDayListsWhatOverlapsItsOpeningWindow()
    {
        // 2024-05-01 is a Wednesday (3); open 18:00 to 02:00.
        _restaurant = restaurantOpen(3, at(18), at(2));
        // Lasts from 12:00 to 13:30 and so ends before the window opens at 18:00. The one at 01:00
        // on 2 May still falls into the window, which closes at 02:00, and the one at 03:00 comes
        // too late.
        store(reservation(u"before opening"_s, u"t"_s, ReservationStatus::success, u"2024-05-01 12:00:00"_s));
        store(reservation(u"evening"_s, u"t"_s, ReservationStatus::success, u"2024-05-01 20:00:00"_s));
        store(reservation(u"after midnight"_s, u"t"_s, ReservationStatus::arrived, u"2024-05-02 01:00:00"_s));
        store(reservation(u"next night"_s, u"t"_s, ReservationStatus::isNew, u"2024-05-02 03:00:00"_s));
        // This and the next three lie at 20:30, well inside the window. Their time cannot be what
        // leaves them out; it has to be the status, the deletion mark or the other restaurant.
        store(reservation(u"draft"_s, QString(), ReservationStatus::draft, u"2024-05-01 20:30:00"_s));
        store(reservation(u"canceled"_s, u"t"_s, ReservationStatus::canceled, u"2024-05-01 20:30:00"_s));
        PosReservation deleted
            = reservation(u"deleted"_s, u"t"_s, ReservationStatus::success, u"2024-05-01 20:30:00"_s);
        deleted.isDeleted = true;
        store(deleted);
        PosReservation elsewhere
            = reservation(u"elsewhere"_s, u"t"_s, ReservationStatus::success, u"2024-05-01 20:30:00"_s);
        elsewhere.restaurantId = u"r2"_s;
        store(elsewhere);

        const QList<PosReservation> day = runTask(book().getReservations(QDate(2024, 5, 1)));
        QCOMPARE(localIds(day), (QStringList {u"evening"_s, u"after midnight"_s}));
        QVERIFY(!day[0].dayLabel.isEmpty());

        // A closed day (and a day without hours) spans the calendar day.
        _restaurant = restaurantOpen(3, at(18), at(2), true);
        // The stored hours are the same but disabled, so the day runs from midnight to midnight.
        // The reservation at 12:00 now belongs to it and the one at 01:00 on 2 May no longer does.
        QCOMPARE(localIds(runTask(book().getReservations(QDate(2024, 5, 1)))),
            (QStringList {u"before opening"_s, u"evening"_s}));
        _restaurant.reset();
        QCOMPARE(localIds(runTask(book().getReservations(QDate(2024, 5, 2)))),
            (QStringList {u"after midnight"_s, u"next night"_s}));

        // Without a date: everything from the start of today.
        _f->clock.set(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
        // It is 09:00 on 2 May, yet the reservation of 01:00 is still listed, because the limit is
        // the start of the day and not the current time. Those of 1 May are left out.
        QCOMPARE(localIds(runTask(book().getReservations())),
            (QStringList {u"after midnight"_s, u"next night"_s}));
    }

    void aReservationIsLoadedWithItsGroupsTables()
    {
        // Row a is the one with a server id, 31, which the lookup by server id below relies on.
        store(reservation(u"a"_s, u"A"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s, 31));
        store(reservation(u"b"_s, u"B"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s));
        PosReservation gone
            = reservation(u"c"_s, u"C"_s, ReservationStatus::success, u"2024-05-01 21:00:00"_s, u"g"_s);
        gone.isDeleted = true;
        store(gone);
        store(reservation(u"single"_s, u"S"_s, ReservationStatus::success));

        const std::optional<PosReservation> byLocalId = runTask(book().getReservation(u"b"_s, 0));
        QVERIFY(byLocalId);
        QCOMPARE(byLocalId->localId, u"b"_s);
        // Asking for b returns b itself, with the tables of the whole live group in order. C is
        // missing since its row is deleted.
        QCOMPARE(byLocalId->tableIds, (QStringList {u"A"_s, u"B"_s}));

        const std::optional<PosReservation> byServerId = runTask(book().getReservation(QString(), 31));
        QVERIFY(byServerId);
        QCOMPARE(byServerId->localId, u"a"_s);

        const std::optional<PosReservation> single = runTask(book().getReservation(u"single"_s, 0));
        QVERIFY(single);
        // The list of tables is filled for groups. A reservation without a group leaves it empty,
        // although its own table is set.
        QVERIFY(single->tableIds.isEmpty());

        QVERIFY(!runTask(book().getReservation(u"c"_s, 0)));
        // A local id that matches nothing is not replaced by the server id, even though 31 exists.
        // The server id counts when the local id is empty.
        QVERIFY(!runTask(book().getReservation(u"missing"_s, 31)));
        // A link that names no server id finds none of the rows still waiting for theirs.
        QVERIFY(!runTask(book().getReservation(QString(), 0)));
    }

    void durationsAreTheRestaurantsInAscendingOrder()
    {
        int id = 1;
        // The values go in unsorted, 120, 60 and 90 for r1, so the ascending result cannot come
        // from the insertion order. The 30 belongs to r2 and must not turn up.
        for (auto [restaurant, value] :
            {std::pair {u"r1"_s, 120}, {u"r1"_s, 60}, {u"r2"_s, 30}, {u"r1"_s, 90}}) {
            PosDuration d;
            d.id = id++;
            d.restaurantId = restaurant;
            d.value = value;
            StoreFixture::insert(u"pos_duration"_s, d.toJsonDB());
        }
        QCOMPARE(runTask(book().getDurations()), (QList<qint64> {60, 90, 120}));
    }
};

// Runs the tests on a QCoreApplication, with an event loop but without a display. The generated
// moc file is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestReservationStore)
#include "tst_reservation_store.moc"
