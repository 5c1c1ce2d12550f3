// The settings download of SyncProvider: the restaurant's settings tables
// replaced by the server's, the downloaded pictures, the staff PINs of the
// stored sessions.
#include "db/db.h"
#include "db/db_merge.h"
#include "db/db_row_inserter.h"
#include "db/db_rows.h"
#include "helpers/exceptions.h"
#include "helpers/log_helper.h"
#include "helpers/plain_file_path.h"
#include "models/helpers/restaurant_rows.h"
#include "helpers/release_aside.h"
#include "network/network.h"
#include "network/sync_api.h"
#include "services/standard_app_directories.h"
#include "sync/foreign_records.h"
#include "sync/sync_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

struct TableRows
{
    QString table;
    DbRows rows;
};

// A restaurant's downloaded records, matched only with its own rows (or rows
// naming none) as the orders merge matches them: each restaurant's server
// ids are its own to this terminal, so a row of another restaurant holding
// the same id is never replaced; where the id is the table's key the record
// is left out, and the merge says so in the log.
// A record naming no restaurant is taken as the downloading one's and stored
// as its row: each table's key names the restaurant, so the row is the one
// this restaurant's next download replaces.
void storeWithin(DbConnection &db, const QString &table, const DbRows &rows, const QString &restaurantId)
{
    const qsizetype at = rows.column(restaurant_rows::kColumn);
    const bool named = at >= 0
        && std::all_of(rows.values.cbegin(), rows.values.cend(),
            [&](const QVariantList &row) { return row.at(at).toString() == restaurantId; });
    if (named) {
        DbMerge::updateList(db, table, u"id"_s, QVariant(), QVariant(), rows, restaurantId);
        return;
    }
    DbRows own = rows;
    own.setColumn(restaurant_rows::kColumn, restaurantId);
    DbMerge::updateList(db, table, u"id"_s, QVariant(), QVariant(), own, restaurantId);
}

// The values of `column` of the rows of `table` not yet uploaded; with a
// `restaurantId`, of that restaurant's rows only (another's row of the same
// id holds back nothing of this one's).
QSet<QString> unsentKeys(
    DbConnection &db, const QString &table, const QString &column, const QString &restaurantId)
{
    DbQuery options {.columns = {column}, .where = u"sync_date = 0"_s};
    if (!restaurantId.isEmpty())
        options = restaurant_rows::scoped(std::move(options), restaurantId);
    QSet<QString> keys;
    for (const Row &row : db.query(table, options))
        keys.insert(row.value(column).toString());
    return keys;
}

// Inserts the downloaded records except those whose local row waits for its
// upload: what was made on this terminal offline wins until the server has it.
// Each record becomes a row only as it is written, so a large download never
// holds all its rows at once beside its records; the row goes by position,
// without a map around it. With a `restaurantId` the records are matched
// within that restaurant (see storeWithin), a part of the list at a time.
template <class L>
void insertUnlessUnsent(DbConnection &db, const QString &table, const QString &column, const L &records,
    qint64 d, const QString &restaurantId = {})
{
    using Record = std::remove_cvref_t<decltype(*std::begin(records))>;
    const QSet<QString> unsent = unsentKeys(db, table, column, restaurantId);
    DbRowInserter inserter(db, table);
    const QStringList &columns = Record::dbColumns();
    const qsizetype markAt = columns.indexOf(u"sync_date"_s);
    const qsizetype keyAt = columns.indexOf(column);
    const qsizetype restaurantAt = columns.indexOf(restaurant_rows::kColumn);
    if (markAt < 0 || keyAt < 0)
        throw DatabaseException(table + u": no sync_date or "_s + column + u" column to download into"_s);
    constexpr qsizetype kPart = 1000;
    DbRows part {columns, {}};
    for (const auto &record : records) {
        QVariantList values = record.toDbValues();
        if (unsent.contains(values.at(keyAt).toString()))
            continue;
        values[markAt] = d;
        if (restaurantAt >= 0 && !restaurantId.isEmpty())
            values[restaurantAt] = restaurantId;
        if (restaurantId.isEmpty()) {
            inserter.insert(columns, values);
            continue;
        }
        part.values.append(std::move(values));
        if (part.size() == kPart) {
            storeWithin(db, table, part, restaurantId);
            part.values.clear();
        }
    }
    if (part.size() > 0)
        storeWithin(db, table, part, restaurantId);
}

} // namespace

QCoro::Task<bool> SyncProvider::syncSettings(bool first, bool forced)
{
    QPointer<SyncProvider> self(this);
    auto checking = checkOnline();
    co_await std::move(checking);
    if (!self)
        co_return false;
    notify();

    // A forced download (the server asked for it, and asks only once) waits
    // for the running round instead of refusing itself.
    while (forced && _syncing && _syncReleased) {
        auto waiting = Completion::wait(_syncReleased);
        co_await std::move(waiting);
        if (!self)
            co_return false;
    }
    if (!_online || _syncing || (_firstSync && !first && !forced) || !sessionUsable()) {
        co_return refuseRun(u"syncSettings"_s, first, forced);
    }
    takeSyncFlag();
    notify();
    const PosSession session = *_session;
    const quint64 sessionRun = _sessionRun;
    try {
        auto downloading = SyncApi::syncPosSettings(session.restaurantId, session.deviceId, first);
        SyncSettings download = co_await std::move(downloading);
        if (!self || retired(self, "SyncProvider syncSettings"))
            co_return false;
        refuseForeignRecords(foreignRecords(download, session.restaurantId));
        auto merging = mergeSettings(std::move(download), session.id);
        co_await std::move(merging);
        if (!self || retired(self, "SyncProvider syncSettings"))
            co_return false;
        releaseSyncFlag();
        _syncError.clear();
        _serverError.clear();
        // The pictures follow the download without holding the flag.
        startPictures();
        auto reloading = getRestaurant();
        co_await std::move(reloading);
        if (!self)
            co_return false;
        notify();
        co_return true;
    } catch (...) {
        if (!self)
            throw;
        failed("SyncProvider syncSettings", std::current_exception(), first, sessionRun);
    }
    co_return false;
}

QCoro::Task<> SyncProvider::mergeSettings(SyncSettings settings, QString userId)
{
    QPointer<SyncProvider> self(this);
    bool ok = false;
    const qint64 d = settings.syncDate.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("the download's sync_date is not a number");

    PosRestaurant restaurant = settings.restaurant;
    const QString restaurantId = restaurant.id;
    restaurant.orderSeries = settings.orderSeries;
    restaurant.dojoEnabled = settings.dojoEnabled;
    PosSync record;
    record.syncType = PosSync::kSettings;
    record.restaurantId = restaurantId;
    record.userId = userId;
    record.syncDate = d;

    const auto clean = [&restaurantId](DbConnection &db, const QString &table) {
        db.rawDelete(u"DELETE FROM "_s + table + u" WHERE restaurant_id = ?"_s, {restaurantId});
    };
    // One transaction: a failure part-way leaves every table as it was.
    auto handle = co_await DB::getDb();
    if (retired(self, "SyncProvider mergeSettings"))
        co_return;
    // Returns the staff rows kept over the download because they wait for
    // their upload.
    auto storing = handle.transaction([&](DbConnection &db) -> QList<Row> {
        // The records become rows here, on the database worker: a large menu
        // or customer list is never turned into rows on the window's thread.
        const Row restaurantRow = restaurant.toJsonDB();
        const qint64 downloadedInvoiceNumber = settings.invoiceNumber;

        // Every table this restaurant's settings replace, in order.
        const QList<TableRows> byRestaurant {{u"pos_area"_s, DbRows::of(settings.areas)},
            {u"pos_table"_s, DbRows::of(settings.tables)},
            {u"pos_payment_type"_s, DbRows::of(settings.paymentTypes)},
            {u"pos_order_type"_s, DbRows::of(settings.orderTypes)},
            {u"pos_station"_s, DbRows::of(settings.stations)},
            {u"pos_menu_filter"_s, DbRows::of(settings.menuFilter)}};
        // The option categories and the finance accounts name only their
        // company: each is stored as a row of the restaurant whose download
        // brought it.
        DbRows dictionary = DbRows::of(settings.dictionaryCategory);
        dictionary.setColumn(restaurant_rows::kColumn, restaurantId);
        const std::optional<DbRows> streetAreas = settings.deliveryStreetArea
            ? std::optional<DbRows>(DbRows::of(*settings.deliveryStreetArea))
            : std::nullopt;
        const DbRows financeCategories = DbRows::of(settings.financeCategories);
        DbRows financeAccounts = DbRows::of(settings.financeAccount);
        financeAccounts.setColumn(restaurant_rows::kColumn, restaurantId);
        const DbRows clientGroups = DbRows::of(settings.clientGroup);
        const QList<TableRows> promotions {{u"pos_loyalty_config"_s, DbRows::of(settings.loyaltyCfg)},
            {u"pos_promotion"_s, DbRows::of(settings.promotions)}};
        QList<std::pair<QString, std::optional<DbRows>>> singles;
        const auto single = [](const auto &record) -> std::optional<DbRows> {
            if (!record || record->restaurantId.isEmpty())
                return std::nullopt;
            return DbRows::of(QList {*record});
        };
        singles.append({u"pos_delivery_config"_s, single(settings.deliveryConfig)});
        singles.append({u"pos_receipt_config"_s, single(settings.receiptConfig)});
        singles.append({u"pos_config"_s, single(settings.posConfig)});
        const DbRows durations = DbRows::of(settings.duration);

        // The terminal's own invoice counter survives every download once started.
        Row restaurantOut = restaurantRow;
        const QList<Row> local
            = db.query(u"pos_restaurant"_s, {.where = u"id = ?"_s, .whereArgs = {restaurantId}});
        const qint64 localNumber
            = local.isEmpty() ? 0 : local.first().value(u"invoice_number"_s).toLongLong();
        restaurantOut.insert(u"invoice_number"_s, localNumber != 0 ? localNumber : downloadedInvoiceNumber);
        db.insert(u"pos_restaurant"_s, restaurantOut);

        for (const TableRows &t : byRestaurant) {
            clean(db, t.table);
            storeWithin(db, t.table, t.rows, restaurantId);
        }
        clean(db, u"pos_dictionary_category"_s);
        storeWithin(db, u"pos_dictionary_category"_s, dictionary, restaurantId);
        if (streetAreas) {
            clean(db, u"pos_delivery_street_area"_s);
            storeWithin(db, u"pos_delivery_street_area"_s, *streetAreas, restaurantId);
        }

        // Staff: a PIN set on this terminal and not yet uploaded stays.
        db.rawDelete(u"DELETE FROM pos_user WHERE sync_date <> 0"_s);
        insertUnlessUnsent(db, u"pos_user"_s, u"id"_s, settings.users, d);
        QList<PosUserPin> pins;
        for (const Row &row : db.query(u"pos_user"_s, {.columns = {u"id"_s, u"pin"_s}})) {
            PosUserPin pin;
            pin.id = row.value(u"id"_s).toString();
            pin.pin = row.value(u"pin"_s).toString();
            pins.append(pin);
        }
        for (const PosUserPin &pin : pins)
            db.rawUpdate(u"UPDATE pos_session SET pin = ? WHERE id = ?"_s, {pin.pin, pin.id});
        const QList<Row> unsentUsers = db.query(u"pos_user"_s, {.where = u"sync_date = 0"_s});

        clean(db, u"pos_menu"_s);
        storeWithin(db, u"pos_menu"_s, DbRows::of(settings.menu), restaurantId);
        clean(db, u"pos_finance_category"_s);
        storeWithin(db, u"pos_finance_category"_s, financeCategories, restaurantId);
        clean(db, u"pos_finance_account"_s);
        storeWithin(db, u"pos_finance_account"_s, financeAccounts, restaurantId);

        insertUnlessUnsent(db, u"pos_client"_s, u"id"_s, settings.clients, d, restaurantId);
        clean(db, u"pos_client_group"_s);
        storeWithin(db, u"pos_client_group"_s, clientGroups, restaurantId);
        // Addresses made offline and not yet uploaded stay.
        db.rawDelete(
            u"DELETE FROM pos_client_address WHERE restaurant_id = ? AND sync_date <> 0"_s, {restaurantId});
        insertUnlessUnsent(db, u"pos_client_address"_s, u"sync_id"_s, settings.clientAddress, d);

        for (const TableRows &t : promotions) {
            clean(db, t.table);
            storeWithin(db, t.table, t.rows, restaurantId);
        }
        for (const auto &[table, row] : singles) {
            clean(db, table);
            if (row)
                storeWithin(db, table, *row, restaurantId);
        }
        clean(db, u"pos_duration"_s);
        storeWithin(db, u"pos_duration"_s, durations, restaurantId);
        return unsentUsers;
    });
    const QList<Row> unsentUsers = co_await std::move(storing);
    auto savingMark = saveSync(record);
    record.id = co_await std::move(savingMark);

    if (self) {
        if (self->_waiter) {
            for (const PosUser &user : settings.users) {
                if (user.id != self->_waiter->id)
                    continue;
                // The copy in memory follows the stored row: where the
                // waiter's own change waits for its upload, that row stayed.
                const auto kept = std::find_if(unsentUsers.cbegin(), unsentUsers.cend(),
                    [&user](const Row &row) { return row.value(u"id"_s).toString() == user.id; });
                self->_waiter = kept != unsentUsers.cend() ? PosUser::fromJsonDB(*kept) : user;
                self->_notes->startRecount();
            }
        }
        self->_lastSync = record;
        self->notify();
    }

    // The pictures come afterwards, once the flag is free; they never fail
    // the download. A newer download replaces the pictures still waiting.
    if (!self)
        co_return;
    self->_pendingPictures = PendingPictures {restaurantId, restaurant.fileLogo, settings.menu};
    if (!self->_syncing)
        self->startPictures();
    // The download's records are freed on a pool thread: letting go of a
    // large menu and customer list is work the window's thread does not wait for.
    releaseAside(std::move(settings));
}

void SyncProvider::startPictures()
{
    if (_fetchingPictures || !_pendingPictures)
        return;
    _fetchingPictures = true;
    startDetached([](SyncProvider &p) { return p.fetchPictures(); }, u"SyncProvider pictures"_s);
}

QCoro::Task<> SyncProvider::fetchPictures()
{
    QPointer<SyncProvider> self(this);
    while (self && self->_pendingPictures) {
        PendingPictures next = *std::exchange(self->_pendingPictures, std::nullopt);
        auto logo = saveRestaurantLogo(next.restaurantId, next.fileLogo);
        co_await std::move(logo);
        auto pictures = saveMenuPictures(next.menu);
        co_await std::move(pictures);
        // The last hold on the downloaded menu, freed on a pool thread.
        releaseAside(std::move(next));
    }
    if (self)
        self->_fetchingPictures = false;
}

QCoro::Task<> SyncProvider::updateSessions(QList<PosUserPin> pins)
{
    if (pins.isEmpty())
        co_return;
    auto handle = co_await DB::getDb();
    auto writing = handle.transaction([pins](DbConnection &db) {
        for (const PosUserPin &pin : pins)
            db.rawUpdate(u"UPDATE pos_session SET pin = ? WHERE id = ?"_s, {pin.pin, pin.id});
    });
    co_await std::move(writing);
}

QString SyncProvider::picturesDirectory()
{
    return StandardAppDirectories::picturesPath();
}

QCoro::Task<QByteArray> SyncProvider::fetchPicture(QString path)
{
    auto fetching = Network::rawRequest(path);
    const HttpResponse response = co_await std::move(fetching);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw std::runtime_error((u"File "_s + path + u" is not available"_s).toStdString());
    co_return QByteArray(response.body);
}

void SyncProvider::writePicture(const QString &directory, const QString &name, const QByteArray &bytes)
{
    if (directory.isEmpty())
        throw std::runtime_error("no folder for pictures");
    if (isProgramFileName(name))
        throw std::runtime_error((u"a picture cannot be named "_s + name).toStdString());
    const std::optional<QString> path = plainFilePath(directory, name);
    if (!path)
        throw std::runtime_error((u"not a plain file name: "_s + name).toStdString());
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error((u"cannot write "_s + *path).toStdString());
}

QCoro::Task<> SyncProvider::saveRestaurantLogo(QString restaurantId, QString fileLogo)
{
    if (fileLogo.isEmpty())
        co_return;
    try {
        if (!plainFilePath(u"."_s, fileLogo) || isProgramFileName(fileLogo))
            throw std::runtime_error((u"not a picture's file name: "_s + fileLogo).toStdString());
        const QString directory = picturesDirectory();
        const QString path = u"/auth/restaurant/"_s + Network::pathSegment(restaurantId) + u"/i/"_s
            + Network::pathSegment(fileLogo);
        auto fetching = fetchPicture(path);
        const QByteArray bytes = co_await std::move(fetching);
        writePicture(directory, fileLogo, bytes);
    } catch (const std::exception &e) {
        logd(u"SyncProvider saveRestaurantLogo error: "_s + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> SyncProvider::saveMenuPictures(QList<PosMenu> menu)
{
    if (menu.isEmpty())
        co_return;
    const QString directory = picturesDirectory();
    // Read-only: a plain loop would copy the whole shared menu first.
    for (const PosMenu &entry : std::as_const(menu)) {
        if (entry.filePdf.isEmpty())
            continue;
        try {
            const QString name = u"360_360_"_s + entry.filePdf;
            if (!plainFilePath(directory, name))
                throw std::runtime_error((u"not a plain file name: "_s + entry.filePdf).toStdString());
            const QString path
                = u"/auth/menu/"_s + Network::pathSegment(entry.id) + u"/i/"_s + Network::pathSegment(name);
            auto fetching = fetchPicture(path);
            const QByteArray bytes = co_await std::move(fetching);
            writePicture(directory, name, bytes);
        } catch (const std::exception &e) {
            logd(u"Error on loading menu picture: "_s + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace quelby
