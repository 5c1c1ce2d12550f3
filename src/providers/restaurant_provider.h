#pragma once

#include "helpers/clock.h"
#include "stores/customer_store.h"
#include "stores/report_store.h"
#include "stores/reservation_store.h"
#include "stores/shift_store.h"

#include <memory>

#include "models/api/table_info.h"
#include "models/helpers/uuid_gen.h"
#include "models/payment_type_map.h"
#include "models/pos_area.h"
#include "models/pos_client_group.h"
#include "models/pos_config.h"
#include "models/pos_delivery_config.h"
#include "models/pos_dictionary_category.h"
#include "models/pos_enums.h"
#include "models/pos_loyalty_config.h"
#include "models/pos_menu.h"
#include "models/pos_menu_filter.h"
#include "models/pos_order_type.h"
#include "models/pos_params.h"
#include "models/pos_payment_type.h"
#include "models/pos_receipt_config.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_station.h"
#include "models/pos_sync.h"
#include "models/pos_table.h"
#include "models/pos_user.h"
#include "models/printer_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace quelby {

// The in-memory cache of the current restaurant's settings and reference data,
// read from the local database, with the device's printers and parameters.
//
// It reloads by itself from two inputs: a change of session that moves to
// another restaurant (or arrives before any restaurant was loaded), and a
// settings download with a new date. Loaders are started without awaiting;
// each stores its result only while the session is still on the restaurant it
// was started for and no later run of the same loader has stored already, so
// a restaurant switch never leaves data of the previous restaurant behind a
// late answer. A loader that fails leaves its load state at `loading` and logs
// the failure once: reads do not start it again (a lasting database failure
// would otherwise run and log it on every read); the next settings download,
// change of restaurant or explicit call of the loader does.
//
// `changed` is emitted after each load (and when the selected menu filter is
// set) until `dispose`. The point-of-sale configuration, the service charge,
// the menu language and the menu index are class-wide: the order engine and
// the print code read them without an instance.
class RestaurantProvider : public QObject
{
    Q_OBJECT
public:
    // The cached properties that have a load state.
    enum class Property {
        posConfig,
        deliveryConfig,
        receiptConfig,
        loyaltyConfig,
        orderTypes,
        waiters,
        menu,
        clientGroups,
        paymentTypes,
        promoNames,
        printers,
        params,
        stations,
    };

    // Lists the server's tables of a restaurant (the online waiter mode).
    using TableSource = std::function<QCoro::Task<QList<TableInfo>>(QString restaurantId)>;

    // The key of the menu tree's root: the parent of every top-level category
    // (a view, so that it is ready before any static initialisation).
    static constexpr QStringView kMenuRoot {kZeroUuid};

    explicit RestaurantProvider(QObject *parent = nullptr);
    // `clock` gives "now" to the store operations; it must outlive the provider.
    explicit RestaurantProvider(const Clock &clock, QObject *parent = nullptr);
    ~RestaurantProvider() override;

    // --- inputs -------------------------------------------------------------

    const std::optional<PosSession> &session() const { return _session; }
    // Stores a changed session; a move to another restaurant (or a session
    // before any restaurant was loaded) resets the load states and reloads.
    void setSession(std::optional<PosSession> session);
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    // A settings download with a new date reloads everything but parameters.
    void setLastSync(std::optional<PosSync> sync);
    // Whether the pair differs from what the cache was loaded for.
    bool isChanged(const std::optional<PosSession> &session, const std::optional<PosSync> &sync) const;
    // What the provider tree calls whenever the synchronisation engine changes:
    // without a last-sync record nothing happens; otherwise, when the pair has
    // changed, the session and then the record are passed on.
    void update(const std::optional<PosSession> &session, const std::optional<PosSync> &sync);

    // --- loaders ------------------------------------------------------------

    QCoro::Task<> getRestaurant();
    QCoro::Task<> getTables();
    QCoro::Task<> getPosConfig();
    QCoro::Task<> getDeliveryConfig();
    QCoro::Task<> getReceiptConfig();
    QCoro::Task<> getLoyaltyConfig();
    QCoro::Task<> getOrderTypes();
    QCoro::Task<> getWaiters();
    QCoro::Task<> getClientGroups();
    QCoro::Task<> getPaymentTypes();
    QCoro::Task<> getPromoNames();
    QCoro::Task<> getMenu();
    QCoro::Task<> getStations();
    QCoro::Task<QMap<QString, PosParams>> getParams(bool forced = false);
    QCoro::Task<QList<PrinterSettings>> getPrinterConfig(bool forced = false);
    QCoro::Task<> getAppDirectory();

    // --- lazy getters: the value at once, starting its load when never loaded

    const std::optional<PosConfig> &posConfig();
    const std::optional<PosDeliveryConfig> &deliveryConfig();
    const std::optional<PosReceiptConfig> &receiptConfig();
    const std::optional<PosLoyaltyConfig> &loyaltyConfig();
    // Parent id to its entries in ascending "num"; kMenuRoot holds the
    // top-level categories.
    const QHash<QString, QList<PosMenu>> &menu();
    const QMap<qint64, PosClientGroup> &clientGroups();
    // One shown payment type per method.
    const PaymentTypeMap &paymentTypes();
    const QMap<qint64, QString> &promoNames();
    // Parameter name to parameter: the current restaurant's and the device's.
    const QMap<QString, PosParams> &params();
    // Every staff user of the local table, whatever the restaurant.
    const QList<PosUser> &waiters();
    const QList<PosOrderType> &orderTypes();
    const QList<PosStation> &stations();
    // The device's printers in ascending id.
    const QList<PrinterSettings> &printers();
    // Where downloaded menu pictures and the restaurant logo are looked up.
    const std::optional<QString> &appDir();
    // The path of a downloaded file (a menu picture, the logo) in appDir;
    // none while appDir is unknown or when the name is not a plain file name.
    std::optional<QString> appFile(const QString &name);

    PropertyState propertyState(Property property) const;

    // --- plain members --------------------------------------------------------

    const std::optional<PosRestaurant> &restaurant() const { return _here.restaurant; }
    // By area, then number.
    const QList<PosTable> &tables() const { return _here.tables; }
    const QHash<QString, PosTable> &tableMap() const { return _here.tableMap; }
    const QHash<QString, PosArea> &areaMap() const { return _here.areaMap; }
    // Top-level category id to its kitchen station.
    const QHash<QString, qint64> &categoryStations() const { return _here.categoryStations; }
    const QList<PosMenuFilter> &menuFilters() const { return _here.menuFilters; }
    qint64 filterId() const { return _here.filterId; }
    // Notifies also when the value is unchanged.
    void setFilterId(qint64 id);
    const QMap<qint64, PosDictionaryCategory> &dictionaryCategories() const
    {
        return _here.dictionaryCategories;
    }
    // None until loadTablesApi first succeeds.
    const std::optional<QMap<QString, TableInfo>> &tablesApi() const { return _here.tablesApi; }

    // --- class-wide values -------------------------------------------------

    // The cached point-of-sale configuration, without starting a load.
    static const std::optional<PosConfig> &cachedPosConfig();
    // The restaurant's service charge percentage; 0 until a restaurant loads.
    static double serviceCharge();
    // The restaurant's application language; "en" until a restaurant loads.
    static QString lang();
    // Every menu entry that is not a top-level category, by id.
    static const QHash<QString, PosMenu> &menuMap();

    // Stores a downloaded restaurant; the cache reloads with the settings
    // download that follows.
    static QCoro::Task<> save(PosRestaurant restaurant);
    // The printer disconnect delay the server's orders answer carries.
    static QCoro::Task<> updatePosConfig(QString restaurantId, qint64 delay);

    // --- menu, tables and search --------------------------------------------

    // The dictionary category the modifier view opens on, for the options
    // under `parentId`; none when option categories are off or unclear.
    std::optional<qint64> getFirstCategoryId(const QString &parentId) const;
    // The products directly under a top-level category whose name holds every
    // word of `query`.
    static QCoro::Task<QList<PosMenu>> searchMenu(QString query, QString restaurantId, bool delivery);
    // The product directly under a top-level category, or the option, with
    // this PLU; the first by name.
    static QCoro::Task<std::optional<PosMenu>> searchMenuByPlu(
        QString plu, QString restaurantId, bool delivery);
    // An empty area id means every area.
    static QCoro::Task<QList<PosTable>> getTableList(QString restaurantId, QString areaId);
    static QCoro::Task<QList<PosArea>> getAreaList(QString restaurantId);
    // The server's tables of the loaded restaurant by id; an empty map, without
    // a call, while no restaurant is loaded. Needs a table source.
    QCoro::Task<QMap<QString, TableInfo>> loadTablesApi();
    void setTableSource(TableSource source);

    // --- store operations (shifts and cash movements, reservations,
    // customers, reports), all for the current session -----------------------

    ShiftStore &shifts() { return *_shifts; }
    ReservationStore &reservations() { return *_reservations; }
    CustomerStore &customers() { return _customers; }
    ReportStore &reports() { return *_reports; }

    // --- device parameters and printer configurations -------------------------

    QCoro::Task<std::optional<PosParams>> saveParam(PosParams param);
    QCoro::Task<std::optional<PrinterSettings>> savePrinterConfig(PrinterSettings config);
    QCoro::Task<> deletePrinterConfig(PrinterSettings config);
    // Printer id to the stations, of those given, whose tickets it prints.
    QMap<qint64, QList<qint64>> getPrinterStations(const QList<qint64> &stationIds) const;
    // The switched-on printer that opens the cash drawer (the one with that
    // id, when a number other than 0 is given).
    std::optional<PrinterSettings> getPrinterToOpenCashBox(std::optional<qint64> printerNumber = {}) const;

    // Stops the change notifications; loaders still store their values.
    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    // After each load, and when the menu filter is set.
    void changed();
    // The restaurant's application language, each time a restaurant row loads.
    void appLanguage(const QString &language);
    // After each reservation write, with the time it finished (ms since epoch).
    void reservationsUpdated(qint64 finishedAtMs);

private:
    // The load state of one property and the runs of its loader.
    struct LoadSlot
    {
        PropertyState state = PropertyState::none;
        quint64 started = 0; // ticket of the latest run begun
        quint64 stored = 0; // ticket of the run whose result is held
    };
    // One run of a loader; `restaurantId` is none for a run that does not
    // depend on the restaurant.
    struct LoadRun
    {
        LoadSlot *slot = nullptr;
        quint64 ticket = 0;
        std::optional<QString> restaurantId;
    };

    std::optional<LoadRun> beginRestaurantLoad(LoadSlot &slot);
    static LoadRun beginDeviceLoad(LoadSlot &slot);
    bool mayStore(const LoadRun &run) const;
    static void finishLoad(const LoadRun &run);
    static void abandonLoad(const LoadRun &run);
    // After a run failed: the property is not loaded again before the next
    // settings download, change of restaurant or explicit load.
    static void failLoad(const LoadRun &run);
    // Whether the run may store its result; one that may not gives up its
    // load state.
    bool claim(const LoadRun &run);
    // After a run has stored its result.
    void stored(const LoadRun &run);

    // The common loader: one query by restaurant ("?" of `where` takes the
    // session's restaurant id), read by `parse`, stored by `assign`.
    template <class Parse, class Assign>
    QCoro::Task<> loadRows(
        LoadSlot &slot, QString table, QString where, QString order, Parse parse, Assign assign);

    using Loader = QCoro::Task<> (RestaurantProvider::*)();
    // Starts a loader without awaiting it; a failure is logged under `name`.
    void start(Loader loader, QStringView name);
    // A lazy getter: starts the loader when nothing is held and the property
    // was not loaded since the last reset.
    template <class V>
    const V &lazily(const V &value, bool empty, const LoadSlot &slot, Loader loader, QStringView name);
    QCoro::Task<> loadParams();
    QCoro::Task<> loadPrinters();
    void startLoaders(bool withParams);
    void notify();
    QString sessionForLog() const;
    const LoadSlot &slotOf(Property property) const;

    bool _disposed = false;
    std::optional<PosSession> _session;
    std::optional<PosSync> _lastSync;
    // What belongs to the signed-in restaurant, with the load state of each
    // value: a move to another restaurant (a sign-in elsewhere or a sign-out)
    // replaces it whole, so nothing of one restaurant (a table, a menu entry,
    // a chosen menu filter, a payment type, a device parameter naming its
    // card terminal) is shown or used in another while the new one loads.
    // A run started for the one left never stores into it (see mayStore).
    struct PerRestaurant
    {
        std::optional<PosRestaurant> restaurant;
        LoadSlot restaurantLoad;
        LoadSlot tablesLoad;
        QList<PosTable> tables;
        QHash<QString, PosTable> tableMap;
        QHash<QString, PosArea> areaMap;
        LoadSlot deliveryConfigLoad;
        std::optional<PosDeliveryConfig> deliveryConfig;
        LoadSlot receiptConfigLoad;
        std::optional<PosReceiptConfig> receiptConfig;
        LoadSlot loyaltyConfigLoad;
        std::optional<PosLoyaltyConfig> loyaltyConfig;
        LoadSlot orderTypesLoad;
        QList<PosOrderType> orderTypes;
        LoadSlot menuLoad;
        QHash<QString, QList<PosMenu>> menu;
        QHash<QString, qint64> categoryStations;
        QList<PosMenuFilter> menuFilters;
        // Within one restaurant a chosen filter stays while the restaurant
        // still has it.
        qint64 filterId = 0;
        QMap<qint64, PosDictionaryCategory> dictionaryCategories;
        LoadSlot clientGroupsLoad;
        QMap<qint64, PosClientGroup> clientGroups;
        LoadSlot paymentTypesLoad;
        PaymentTypeMap paymentTypes;
        LoadSlot promoNamesLoad;
        QMap<qint64, QString> promoNames;
        // The server's table list, loaded once per restaurant when first
        // asked for.
        std::optional<QMap<QString, TableInfo>> tablesApi;
        LoadSlot paramsLoad;
        QMap<QString, PosParams> params;
        LoadSlot stationsLoad;
        QList<PosStation> stations;
    };
    PerRestaurant _here;
    // Kept across a sign-in: the session and settings mark (inputs), what
    // belongs to the device rather than a restaurant (its staff users, its
    // printers, the pictures folder, the server table source), the stores,
    // which read the session at each call (the customer store is told the
    // restaurant at each change). Of the class-wide values below, the menu
    // index, the service charge and the point-of-sale configuration go with
    // the restaurant's values; the screens' language stays until a
    // restaurant row names another (a sign-out keeps the sign-in screen in
    // the language it was in).
    LoadSlot _waitersLoad;
    QList<PosUser> _waiters;
    std::optional<QString> _appDir;
    TableSource _tableSource;
    LoadSlot _printersLoad;
    QList<PrinterSettings> _printers;

    std::unique_ptr<ShiftStore> _shifts;
    std::unique_ptr<ReservationStore> _reservations;
    CustomerStore _customers;
    std::unique_ptr<ReportStore> _reports;

    // Class-wide.
    static QHash<QString, PosMenu> _menuMap;
    static LoadSlot _posConfigLoad;
    // Tickets of every run, device's and restaurant's: a run begun before the
    // restaurant's values were replaced never matches a slot's latest run.
    static quint64 _lastTicket;
    static std::optional<PosConfig> _posConfig;
    static double _serviceCharge;
    static QString _lang;
};

} // namespace quelby
