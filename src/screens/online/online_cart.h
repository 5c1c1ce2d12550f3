#pragma once

#include "models/api/order_full.h"
#include "models/api/order_full_list.h"
#include "models/api/order_item.h"
#include "models/pos_enums.h"

#include <QColor>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace quelby {

// The cart of the online order detail: the rows of one server order, or of
// every open order of a table, as they are shown, edited and printed. The
// orders of a table are never merged on screen: each keeps its header, its
// lines and its own "Discount" and "Delivery cost" rows.
//
// Rows are told apart by their server line id (header and info rows have
// id 0); option rows live apart from `items`, under their line's id.
class OnlineCart
{
    Q_DECLARE_TR_FUNCTIONS(OnlineCart)

public:
    QList<OrderItem> items;
    QMap<qint64, QList<OrderItem>> options;
    QMap<QString, QList<OrderItem>> components;

    // The rows of one server order, in the server's order of its lines. A
    // line id the cart already holds is left out: quantities are edited and
    // sent by id, so a repeated line would show a count the save overwrites.
    void addHeader(const OrderOut &order);
    void addLines(const OrderOut &order, const QList<OrderItemOut> &lines);
    void clear();

    // The plus and minus of a row; the options of a line follow it.
    void plus(qint64 id, bool option);
    void minus(qint64 id, bool option);
    // Edit cancelled: every line and option back to its stored quantity and
    // every row taken off back in its place, so no later save sends any of
    // the cancelled edit.
    void restore();
    // Takes a line (with its options) or an option off the cart; a later
    // save sends each of them with quantity 0, so the server drops them.
    void remove(qint64 id, bool option);
    // What a save sends: every line and option by id with its quantity, 0
    // included, and the rows taken off at 0.
    QMap<qint64, qint64> saveData() const;
    // After the server accepted `data`: the quantities become the stored ones.
    void saved(const QMap<qint64, qint64> &data);
    // A confirmation that gathered the orders `mergedIds` into `mergeId`:
    // one header, titled by the merged order's code, over all their lines.
    void merge(const QString &mergeId, const QString &mergeCode, const QStringList &mergedIds);
    // The header and info rows in the active language.
    void retitle();

    OrderItem *find(qint64 id, bool option);
    // A line's amount: price times count over split, to the cent.
    static double amount(const OrderItem &row);
    static QString headerTitle(const QString &code);

private:
    struct Titles
    {
        QString order;
        QString discount;
        QString delivery;
    };
    static Titles currentTitles();

    // A row taken off the cart, kept until a save sends it or a cancel
    // puts it back: a line with its options (parent 0), or an option.
    struct Taken
    {
        qint64 parent = 0;
        qsizetype index = 0;
        OrderItem row;
        QList<OrderItem> options;
    };

    QSet<qint64> _removed;
    QList<Taken> _taken;
    QSet<qint64> _lineIds; // every line and option id loaded
    Titles _titles = currentTitles();
};

// What the detail screen shows besides its cart; each load sets its part.
struct OnlineDetail
{
    bool editMode = false;
    bool showPayment = false;
    bool hideEdit = false;
    PosPaymentMethod paymentMethod = PosPaymentMethod::cash;
    qint64 itemCount = 0;
    QString time;
    // The minutes waited, or (once no action is open) the creation day.
    std::optional<qint64> waitingMinutes;
    QString waitingDate;
    QString comment;
    QColor statusColor = QColor(0xF9, 0xC8, 0x4E);
    bool actionsEnabled = false;
    bool tableMode = false;
    bool showPendingPayment = false;
    double paid = 0;
    double due = 0;
    qint64 orderType = 0;
    QString orderNumber;
    QString deliveryAddress;
    std::optional<PosClient> client;
    std::optional<OrderFull> order;
    std::optional<OrderFullList> tableOrders;
    bool externalInProgress = false;
    bool noReceipt = false;
    bool isExternal = false;
    OnlineCart cart;

    // The loads; `integration` is none without a restaurant.
    void loadTable(const OrderFullList &answer, std::optional<RestaurantIntegration> integration);
    void loadOrder(const OrderFull &answer, std::optional<RestaurantIntegration> integration);

    // "40 min(s)", or the day; "3 items" - in the active language.
    QString waitingText() const;
    QString itemsCountText() const;

    static QColor statusColorOf(qint64 statusCode);
    static QString minutesUnit();
};

} // namespace quelby
