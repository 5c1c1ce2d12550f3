#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace quelby::standin {

// The orders synchronisation as the server keeps it: every record a terminal
// uploads is stored per restaurant, upserted by its key, stamped with the
// server's synchronisation time, and each upload is answered with every
// record of the restaurant stamped after the mark the terminal sent (all of
// them when it sent none). Uploaded logs and settings downloads are kept for
// inspection.
class StandinSync
{
public:
    struct UploadedLog
    {
        QString restaurantId;
        QString deviceId;
        QString fileName;
        QByteArray content;
    };
    struct SettingsDownload
    {
        QString restaurantId;
        QString deviceId;
        bool reset = false;
    };

    QJsonObject upload(const QString &restaurantId, const QJsonObject &request, qint64 printerDelay);

    // How new records get their server ids: one sequence per list shared by
    // every restaurant (the default), or one per restaurant and list, as a
    // server that numbers records per restaurant does, so that two
    // restaurants' records carry the same ids.
    void setIdsPerRestaurant(bool perRestaurant);

    // Records the server changed itself (an order confirmed in the online
    // waiter mode, say), in the shape of an upload: stored and stamped as an
    // upload's are, so that every terminal gets them with its next round.
    void publish(const QString &restaurantId, const QJsonObject &records);

    // The next answer for the restaurant asks for a settings download / the log.
    void requestForcedSync(const QString &restaurantId);
    void requestForcedLog(const QString &restaurantId);

    void keepLog(UploadedLog log);
    QList<UploadedLog> logs() const;
    void noteSettingsDownload(SettingsDownload download);
    QList<SettingsDownload> settingsDownloads() const;

    // The highest invoice number of the series that the restaurant's stored
    // orders carry ("D-00000042" is 42 of the series "D"); 0 when none does.
    qint64 lastInvoiceNumber(const QString &restaurantId, const QString &series) const;

    // A stored record of one list of the protocol ("orders", "order_items",
    // ...) by its key (waiter shifts by their server id, else by their local
    // id); none when unknown.
    std::optional<QJsonObject> record(
        const QString &restaurantId, const QString &list, const QString &key) const;
    // The stored records of one list that `wanted` accepts, in no set
    // order.
    QList<QJsonObject> records(const QString &restaurantId, const QString &list,
        const std::function<bool(const QJsonObject &)> &wanted) const;
    // A change the server makes itself (a courier's status, say): the
    // fields are replaced and the record stamped anew, so every terminal
    // gets it with the answer to its next upload. False when unknown.
    bool amend(
        const QString &restaurantId, const QString &list, const QString &key, const QJsonObject &fields);

private:
    struct Stored
    {
        QJsonObject json;
        qint64 stamp = 0;
    };
    struct Restaurant
    {
        QHash<QString, QHash<QString, Stored>> lists; // list -> key -> record
        bool forcedSync = false;
        bool forcedLog = false;
        QHash<QString, qint64> lastIds; // list -> the last id given, numbering per restaurant
    };

    qint64 nextStamp();
    // The next server id of a list: one sequence per table for every
    // restaurant, as a server's database numbers its rows (or the
    // restaurant's own, see setIdsPerRestaurant).
    qint64 nextId(Restaurant &r, const QString &list);
    // Stores the lists of an upload; an order carries all of its lines.
    void storeRecords(Restaurant &r, const QJsonObject &request, qint64 stamp);
    void store(Restaurant &r, const QString &list, QJsonObject record, qint64 stamp);
    void storeByServerId(Restaurant &r, const QString &list, QJsonObject record, qint64 stamp);
    QJsonArray changed(const Restaurant &r, const QString &list, qint64 mark) const;

    mutable std::mutex _mutex;
    QHash<QString, Restaurant> _restaurants;
    QList<UploadedLog> _logs;
    QList<SettingsDownload> _downloads;
    qint64 _lastStamp = 0;
    QHash<QString, qint64> _lastIds; // list -> the last id given
    bool _idsPerRestaurant = false;
};

} // namespace quelby::standin
