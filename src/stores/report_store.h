#pragma once

#include "models/cash_shift_report.h"
#include "models/couriers_report.h"
#include "models/payment_type_map.h"
#include "models/pos_cash_shift.h"
#include "models/pos_delivery_config.h"
#include "models/pos_menu.h"
#include "models/pos_menu_filter.h"
#include "models/pos_payment_type.h"
#include "models/pos_restaurant.h"
#include "stores/store_context.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>

#include <functional>
#include <optional>

namespace quelby {

// The printable shift reports, computed from the local database alone so
// that they work offline: the cash-shift report and the couriers'
// settlement of everything created since a cash shift began. Nothing is
// written. Without a session neither report is made.
class ReportStore
{
public:
    // What the reports take from the restaurant cache, as it is cached when
    // a report is asked for; nothing is loaded for them.
    struct Cache
    {
        std::optional<PosRestaurant> restaurant;
        double serviceCharge = 0; // percent
        std::optional<PosDeliveryConfig> deliveryConfig;
        PaymentTypeMap paymentTypes;
        QList<PosMenuFilter> menuFilters; // ascending `num`
        QList<PosMenu> topCategories; // the menu entries under the zero parent
        QHash<QString, PosMenu> menuMap; // every entry but the top-level categories
    };
    using CacheSource = std::function<Cache()>;

    ReportStore(StoreContext context, CacheSource cache);

    QCoro::Task<std::optional<CashShiftReport>> getCashShiftReport(PosCashShift shift);
    QCoro::Task<std::optional<CouriersReport>> getCouriersReport(PosCashShift shift);

    // The menu filter of the top-level category above a menu entry; 0 when
    // there is none (also when the parent links run in a circle).
    static qint64 getFilterId(const QString &menuId, const Cache &cache);

private:
    StoreContext _context;
    CacheSource _cache;
};

} // namespace quelby
