#pragma once

#include "helpers/async_mutex.h"
#include "helpers/clock.h"
#include "models/api/api_response.h"
#include "models/api/order_lock.h"
#include "models/helpers/item_id.h"
#include "models/helpers/print_task.h"
#include "models/payment_method_amounts.h"
#include "models/payment_type_map.h"
#include "models/pos_client.h"
#include "models/pos_client_address.h"
#include "models/pos_client_group.h"
#include "models/pos_delivery_config.h"
#include "models/pos_enums.h"
#include "models/pos_invoice.h"
#include "models/pos_menu.h"
#include "models/pos_order.h"
#include "models/pos_order_item.h"
#include "models/pos_order_part.h"
#include "models/pos_order_split.h"
#include "models/pos_payment_type.h"
#include "models/pos_promotion.h"
#include "models/pos_restaurant.h"
#include "models/pos_session.h"
#include "models/pos_sync.h"
#include "models/pos_tax_data.h"
#include "models/pos_user.h"
#include "orders/order_batch.h"
#include "promotions/promo_stat_memo.h"
#include "promotions/promo_stats.h"
#include "promotions/promo_times.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

namespace quelby {

class ProviderTree;

// Option lines by the key of the line they belong to (a local id or a server
// id), and the lines of each multi-component product by component id.
using OptionMap = std::map<ItemId, QList<PosOrderItem>>;
using MemberMap = std::map<QString, QList<PosOrderItem>>;

// A line of the open order as the outcome of a confirmed dialog names it,
// whatever became of the widget that asked: the order's id, the line's
// restaurant and its identity (its UUID, else its integer id).
struct LineAddress
{
    QString orderId;
    QString restaurantId;
    ItemId id;
};

// The named extras of a payment.
struct PaymentExtras
{
    double change = 0; // handed back in cash
    double discount = 0; // special discount typed at payment
    QString extendedInvoice;
    bool extendedTbai = false;
    bool isDiscountPercent = false;
    // The amount the person confirmed paying (`amountToPay` of the payment's
    // person when asked, or the amount of the draft paid). A payment that
    // records no card charge is refused before anything is written when the
    // order, as it stands once the payment has its turn, asks another amount
    // ("amount_changed"), or when the customer's balance no longer covers the
    // bonus confirmed ("bonus_changed"). A charge the card terminal took is
    // recorded whatever the order asks by then.
    std::optional<double> confirmedDue;
};
// The seven rate values an order copies from a delivery rate, in column order.
struct DeliveryRateValues
{
    QString deliveryRate;
    double deliveryPrice = 0;
    CourierType courierType = CourierType::none;
    QString courierId;
    double deliveryBasePrice = 0;
    double deliveryExclusiveTax = 0;
    QString deliveryDate;
    QVariantList args() const;
    // The open order takes exactly what was written to its row: computed
    // again after the write, the expected delivery time would follow the
    // clock or the courier just set, and the next save would write it back.
    void applyTo(PosOrder &order) const;
};

// A customer as a form opened it (the record and its addresses as stored
// then): a save writes over the stored rows only what the staff changed
// since, so that what another till changed meanwhile stays.
struct ClientOpened
{
    PosClient client;
    QList<PosClientAddress> addresses;
};

// The one order open on this terminal, held in memory and mirrored into the
// database. It is the only writer of the open order's lines and bill split.
//
// Every change follows one pattern: the edit lock is checked, the engine's one
// mutex is taken, the order is marked as being edited (so that a merge of the
// server's answer leaves it alone) before anything is written, the new state
// is built on copies and written in one transaction, and only after the commit
// are the copies swapped in, the totals recomputed and listeners told once.
// A failed write therefore leaves memory exactly as the database still has it.
class OrderProvider : public QObject
{
    Q_OBJECT
public:
    explicit OrderProvider(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~OrderProvider() override;

    // --- state ---------------------------------------------------------------
    bool loading() const { return _loading; }
    const QString &orderId() const { return _orderId; }
    const QString &tableId() const { return _tableId; }
    const std::optional<RestaurantIntegration> &integration() const { return _here.integration; }
    std::optional<bool> integrationLoaded() const { return _here.integrationLoaded; }
    bool multicomponentRoundUp() const { return _here.multicomponentRoundUp; }
    const std::optional<PosSession> &session() const { return _session; }
    const std::optional<PosSync> &lastSync() const { return _lastSync; }
    const std::optional<PosSync> &lastSyncSettings() const { return _lastSyncSettings; }
    const std::optional<PosOrder> &order() const { return _order; }
    double total() const { return _total; }
    double subtotal() const { return _subtotal; }
    double discounts() const { return _discounts; }
    double discountsPromo() const { return _discountsPromo; }
    double serviceCharge() const { return _serviceCharge; }
    double totalDue() const { return _totalDue; }
    // How much a special discount of `amount` takes off the open order once
    // it is spread over the lines not yet paid. A discount is kept only on
    // lines: the service and delivery charges are not discounted, and the
    // cents of exclusive taxes may move the result by a cent.
    //
    // With `invoiceId` that of the draft made last, the units that draft pays
    // take it, as its payment places it.
    double specialDiscountPlaced(double amount, const QString &invoiceId = {}) const;
    // What a payment of the whole order is for: the total less the order's
    // paid invoices, leaving out the approved card charge the payment
    // records (it is part of this payment, not paid before it).
    double dueBefore(const std::optional<PosInvoice> &card) const;
    // What paying the share of `person` (0: the whole order) asks: that
    // share's due while it is still unpaid, else what the order still owes.
    double amountToPay(qint64 person) const;
    // A special discount typed at payment as an amount: itself, or its
    // percentage of `base`, what the payment is for. The payment form and
    // the engine both count it here, so the amount the terminal is asked for
    // is the amount stored.
    static double specialDiscountAsked(double discount, bool percent, double base);
    qint64 person() const { return _person; }
    bool splitMode() const { return _splitMode; }
    const QList<PosOrder> &similar() const { return _similar; }
    const QList<PosOrderItem> &items() const { return _items; }
    const OptionMap &options() const { return _options; }
    const MemberMap &members() const { return _members; }
    const QList<PosTaxData> &taxData() const { return _taxData; }
    const QList<PosInvoice> &invoices() const { return _invoices; }
    const std::optional<PosInvoice> &draftInvoice() const { return _draftInvoice; }
    // What a paid part-payment draft was left short of, by its id: the bonus
    // the engine cut from it (another till lowered the customer's balance
    // while the card terminal took the rest). Empty when it was paid whole.
    std::optional<double> draftShortfall(const QString &invoiceId) const
    {
        const auto found = _draftShortfalls.constFind(invoiceId);
        return found == _draftShortfalls.cend() ? std::nullopt : std::optional<double>(*found);
    }
    const QMap<qint64, PosOrderPart> &parts() const { return _parts; }
    // The units of a split by person that no bill lists (a line that joined
    // from another till, lines regrouped since the split), with their
    // figures: never charged on a bill, due until the staff split again or
    // take them with no bill chosen. Empty when the order is not split by
    // person or every unit has its bill.
    const PosOrderPart &unassigned() const { return _unassigned; }
    // What each bill of an equal split among `persons` would be charged now,
    // bill 1 first: the shares the engine builds once the split is stored.
    // Empty when the order cannot be split so.
    QList<double> equalSplitBills(qint64 persons) const;
    const std::optional<PosDeliveryConfig> &deliveryConfig() const { return _deliveryConfig; }
    bool readOnly() const { return _readOnly; }
    const std::optional<PosClient> &client() const { return _client; }
    const std::optional<PosClientAddress> &clientAddress() const { return _clientAddress; }
    const std::optional<PosClientGroup> &clientGroup() const { return _clientGroup; }
    double discountPercent() const { return _discountPercent; }
    double cashbackPercent() const { return _cashbackPercent; }
    PropertyState promoState() const { return _here.promoState; }
    // The restaurant's promotions; the first read starts loading them.
    const QList<PosPromotion> &promo();
    const std::optional<OrderLock> &orderLock() const { return _orderLock; }
    bool locked() const { return _locked; }
    bool isExternal() const { return _isExternal; }
    // What the outside channel said of the open order: paid online, and
    // whether it has said so yet (until then the paid state is unknown). An
    // answer read for another order says nothing of this one.
    bool isExternalPaid() const { return externalPaidKnown() && _isExternalPaid; }
    bool externalPaidKnown() const;
    // An order of an outside channel that the channel reports paid online,
    // or has not answered for yet: the till takes no money for it then.
    bool externalPaymentBlocked() const;
    const QList<qint64> &groups() const { return _groups; }
    qint64 groupNum() const { return _groupNum; }
    const QList<PosClientAddress> &addresses() const { return _addresses; }
    qint64 waitLockTime() const { return _here.waitLockTime; }

    // A second tap on the selected person clears the choice.
    void setPerson(qint64 person);
    void setSplitMode(bool splitMode);
    void setGroupNum(qint64 groupNum);
    // Takes the channel's answer for `orderId`; dropped when that order is
    // no longer the open one.
    void setIsExternalPaid(const QString &orderId, bool paid);

    // --- wiring to the synchronisation engine --------------------------------
    // Creates the engine as a dependent of the tree's synchronisation engine.
    static OrderProvider &addTo(ProviderTree &tree, const Clock &clock);
    // The provider tree's rule, run after each notification of the engine.
    void update(const std::optional<PosSession> &current, const std::optional<PosSync> &last);
    bool isChanged(const std::optional<PosSession> &current, const std::optional<PosSync> &sync) const;
    bool isSettingsChanged(const std::optional<PosSync> &sync) const;
    void setSession(const std::optional<PosSession> &session);
    // A new orders synchronisation reloads the open order (keeping the
    // selected person, split view and lock).
    void setLastSync(const std::optional<PosSync> &sync);
    // A new settings download re-reads the restaurant settings and promotions.
    void setLastSyncSettings(const std::optional<PosSync> &sync);
    // Signed in to another restaurant: its settings and promotions are read,
    // and an order still open of the previous one is let go.
    void reloadRestaurantData();

    // --- line maps -----------------------------------------------------------
    QList<PosOrderItem> getItemOptions(const PosOrderItem &line) const;
    QList<PosOrderItem> getItemMembers(const PosOrderItem &line) const;
    QList<PosOrderItem> getItemOptionsAll(const PosOrderItem &line) const;
    static QList<PosOrderItem> itemOptions(const PosOrderItem &line, const OptionMap &map);
    static QList<PosOrderItem> itemMembers(const PosOrderItem &line, const MemberMap &map);
    // The key and position of the line's first option with that menu id; -1 when none.
    static std::pair<ItemId, qsizetype> itemOptionIndex(
        const PosOrderItem &line, const QString &menuId, const OptionMap &map);
    static void removeItemOptions(const PosOrderItem &line, OptionMap &map);
    static void replaceItemOptions(
        const PosOrderItem &line, const QList<PosOrderItem> &optionLines, OptionMap &map);
    // The key an option line is filed under.
    static ItemId parentKey(const PosOrderItem &option);

    // --- loading -------------------------------------------------------------
    QCoro::Task<> getOrder(QString orderId, std::optional<RestaurantIntegration> integration,
        bool reload = false, QString tableId = {});
    QCoro::Task<> getSimilar();
    QCoro::Task<> getInvoices();

    // --- edit lock -----------------------------------------------------------
    QCoro::Task<bool> loadOrderLock(bool doCheck = true, QString event = {}, QString orderId = {});
    QCoro::Task<> checkIsLocked(QString orderId = {});
    // The staff leave the open order: this terminal's own lock is given
    // back, and until the order is opened again nothing asks for its lock.
    QCoro::Task<> clearOrderLock();
    bool orderLeft() const { return _orderLeft; }

    // --- totals --------------------------------------------------------------
    void calcTotal();
    static void calcTaxTotal(const PosOrderItem &line, QList<PosTaxData> &list);

    // --- adding lines ----------------------------------------------------------
    QCoro::Task<qint64> addMenuItem(PosMenu menu, qint64 weight = 0, double customPrice = 0);
    // `lines`, `options` and `waived` are keyed by entry (the zero UUID for a
    // plain product, each component's menu id for a multi-component one), in
    // the product's order.
    QCoro::Task<bool> addItemWithOptions(QList<std::pair<QString, PosOrderItem>> lines,
        QMap<QString, QList<PosOrderItem>> options, QMap<QString, double> waived = {});
    QCoro::Task<qint64> clcPlus(PosOrderItem line, qint64 n = 1);
    QCoro::Task<qint64> clcCopy(PosOrderItem line);
    qsizetype findExistedItem(const PosOrderItem &first, const QList<std::pair<QString, PosOrderItem>> &lines,
        const QMap<QString, QList<PosOrderItem>> &options) const;

    // --- unit parts --------------------------------------------------------------
    // What a cut does with the promotion a line carries: apply `promotion`
    // to both halves again (none clears it), or share the line's promotion
    // amounts out by units, as a part payment does with what the guests owe.
    enum class SplitPromotion { reapply, shareOut };
    // Cuts lines[index] so that `keep` units stay and the rest moves to a new
    // line (with its share of options and components), inside the caller's batch.
    void splitUpItem(qsizetype index, qint64 keep, QList<PosOrderItem> &lines, MemberMap &membersMap,
        OptionMap &optionsMap, OrderBatch &batch, const PosPromotion *promotion = nullptr,
        bool insertAfter = false, SplitPromotion promotionRule = SplitPromotion::reapply) const;
    // One copy per quantity part of every unpaid line and option, with its
    // share of discounts and taxes.
    QList<PosOrderItem> singleOutItems() const;

    // --- bill splits and courses -------------------------------------------------
    // Reads the split rows and rebuilds `parts`.
    QCoro::Task<> getSplits();
    QCoro::Task<bool> splitOrder(
        qint64 persons, SplitType type, QList<std::pair<QString, qint64>> assignment = {});
    QCoro::Task<bool> cancelSplitOrder();
    QCoro::Task<> addGroup();
    QCoro::Task<> removeGroup(qint64 course);
    // The two keys a unit copy is named by.
    static QString unitKey(const PosOrderItem &unit, bool serverForm);

    // --- order header edits (any order by id, open or not) ---------------------
    QCoro::Task<QString> updateOrderTableId(QString orderId, QString tableId, qint64 orderType);
    QCoro::Task<int> updateOrderComment(QString orderId, QString comment);
    QCoro::Task<QString> updateOrderWaiter(QString orderId, QString userId);
    QCoro::Task<int> updateOrderGuestCount(QString orderId, qint64 guestCount);

    // --- lowering, removing and merging lines, options, price, weight, comment --
    // One unit less of a product (all its components and options), or the
    // removal of an option line; the product's new quantity, else 0.
    QCoro::Task<qint64> clcMinus(PosOrderItem line);
    // The whole product with its components and options, or one option line.
    QCoro::Task<> clcDismiss(PosOrderItem line);
    // The menu grid's minus: lowers the product's first open line, else
    // removes its first printed, sent or promotion-bound line; never a paid one.
    QCoro::Task<qint64> removeMenuItem(PosMenu menu);
    // `part` (a line cut from `whole`) now stands for `whole` in its kitchen
    // marks: a waiting ticket's marks reach it, and it shares the printers
    // that printed `whole`. Nothing for a line never sent.
    void linkPart(OrderBatch &batch, const PosOrderItem &part, const PosOrderItem &whole) const;
    // `survivor` takes over the kitchen marks this terminal keeps of `gone`,
    // a line merged into it and deleted in the same batch.
    void mergeLineMarks(OrderBatch &batch, const PosOrderItem &survivor, const PosOrderItem &gone) const;
    // Folds lines[index] into an equal ordinary line of the caller's working
    // state, inside the caller's batch; the index of the grown line, or -1.
    qsizetype mergeItem(qsizetype index, QList<PosOrderItem> &list, MemberMap &membersMap,
        OptionMap &optionsMap, OrderBatch &batch) const;
    QCoro::Task<bool> clcPlusExtra(PosOrderItem line, PosMenu menu, qint64 weight = 0, double price = 0);
    QCoro::Task<bool> clcMinusExtra(PosOrderItem line, PosMenu menu);
    // The choice of a single-choice group changes from `replaced` to `menu`
    // in one transaction: the line never holds neither or both.
    QCoro::Task<bool> clcReplaceExtra(
        PosOrderItem line, PosMenu replaced, PosMenu menu, qint64 weight = 0, double price = 0);
    QCoro::Task<bool> clcSelectOption(
        PosOrderItem line, PosMenu variant, PosMenu product, qint64 weight = 0, double price = 0);
    // The price or weight now in force (unchanged when refused).
    QCoro::Task<double> clcPrice(PosOrderItem line, double price);
    QCoro::Task<qint64> clcWeight(PosOrderItem line, qint64 weight);
    QCoro::Task<bool> updateOrderItemComment(PosOrderItem line, QString comment);

    // --- line edits confirmed in a dialog ---------------------------------------
    LineAddress addressOf(const PosOrderItem &line) const;
    // The live line at the address; none once it left the order. Refused
    // with "order_invalid" while the engine holds another order, or none:
    // nothing is changed then.
    std::optional<PosOrderItem> lineAt(const LineAddress &at) const;
    // clcMinus, clcDismiss, clcPrice and clcWeight of the live line at the
    // address; a line that left is not touched (0, false, none).
    QCoro::Task<qint64> clcMinusAt(LineAddress at);
    QCoro::Task<bool> clcDismissAt(LineAddress at);
    QCoro::Task<std::optional<double>> clcPriceAt(LineAddress at, double price);
    QCoro::Task<std::optional<qint64>> clcWeightAt(LineAddress at, qint64 weight);

    // --- customer and delivery data ------------------------------------------
    QCoro::Task<> getClient(bool force = false);
    QCoro::Task<> getAddresses();
    QCoro::Task<> getDeliveryConfig();
    std::optional<PosClientAddress> getDeliveryAddress() const;
    bool isDeliveryZoneMissing() const;

    // --- promotions ----------------------------------------------------------------
    // Every promotion write takes the engine's mutex, builds the new lines on
    // copies, stores them with the order's promotion list and bonus in one
    // transaction and swaps them in after the commit.
    QCoro::Task<> getPromo(bool check = true);
    // The flags and counts of every promotion for the open order, and the
    // automatic promotions applied.
    QCoro::Task<> checkPromo();
    // Each applied promotion kept, re-fitted to the changed lines or removed.
    QCoro::Task<> checkAppliedPromo();
    QCoro::Task<> onPromoBonusChanged(QString orderId);
    // True when the promotion rewarded something; `chosen` are the bonus
    // products the cashier picked for a reward-products promotion.
    QCoro::Task<bool> applyPromocode(PosPromotion promotion, QList<PosOrderItem> chosen = {});
    QCoro::Task<bool> removePromocode(PosPromotion promotion, bool quiet = false);
    // The promotions of the line and of the lines of its deals.
    QCoro::Task<bool> removePromocodeItem(PosOrderItem line, bool silent = false);
    QCoro::Task<bool> changePromocodePart(PosPromotion promotion, qint64 units);

private:
    struct PromoWork;
    struct PromoContext;
    PromoWork promoWork() const;
    PosPromotion *loadedPromo(qint64 id);
    // Runs the tests of one promotion on the open order; false when there is
    // no order to evaluate.
    bool evaluatePromo(PosPromotion &promotion, const PromoContext &context) const;
    // The counts of the lines as they are now, and the time, for evaluatePromo.
    PromoContext promoContext() const;
    bool evaluateLoadedPromo(qint64 id);
    bool bindPromo(const PosPromotion &promotion, const QList<PosOrderItem> &chosen, PromoWork &work) const;
    void bindDiscounts(const PosPromotion &promotion, PromoWork &work, bool refit) const;
    void bindRewardUnits(const PosPromotion &promotion, qint64 units, PromoWork &work) const;
    void bindBonusProduct(
        const PosPromotion &promotion, const PosOrderItem &chosen, bool made, PromoWork &work) const;
    // Gives the promotion to every line of the product at `index` (and, for
    // a deal, adds each to `links`).
    void rewardMembers(const PosPromotion &promotion, qsizetype index, const promotions::PromoStats *stats,
        PromoWork &work, QList<PosPromoRelated> *links) const;
    void applyPromocodeCond(
        const PosPromotion &promotion, const PosPromotionCondition &condition, PromoWork &work) const;
    void unbindPromo(const PosPromotion &promotion, PromoWork &work) const;
    bool unbindPromoItem(const PosOrderItem &line, PromoWork &work) const;
    // Whole deals of one line are bound at once: one line of their free
    // units and the lines of the units bought, linked to it. This cuts one
    // deal's units off them, the units of `line` first, and links the rest
    // to the rest of the free units, so that each stays a deal of its own.
    // Paid lines are never cut and stay with the other deals. Nothing when
    // the deal of `line` is one deal, its units do not divide into whole
    // deals or too few of them are unpaid to make one.
    void cutOneDeal(const PosOrderItem &line, PromoWork &work) const;
    bool refitPromo(const PosPromotion &promotion, qint64 units, PromoWork &work) const;
    void unbindSurplus(const PosPromotion &promotion, const PosPromotionCondition &condition, qint64 surplus,
        PromoWork &work) const;
    // Clears the promotion from up to `units` units of the line at `index`,
    // cut from it first when it has more; returns the units cleared.
    qint64 takeBackUnits(qsizetype index, qint64 units, const PosPromotion &promotion, PromoWork &work,
        bool withOptions) const;
    bool refitChangesNothing(const PromoWork &work) const;
    // What the re-check decides for one applied promotion: 0 keep, 1 remove,
    // 2 re-fit with `units`.
    int recheckPromo(PosPromotion &promotion, qint64 &units) const;
    // The removal of a free delivery, on the working order.
    void restoreDelivery(PromoWork &work) const;
    // Stores the working state in one transaction and swaps it in.
    QCoro::Task<> storePromoWork(PromoWork &work);
    void promoWritten(bool renew);
    // The same operations for a caller that holds the engine's mutex.
    QCoro::Task<bool> removePromocodeHeld(PosPromotion promotion);
    // With `oneDeal`, a line of a deal laid out for several deals at once
    // gives back the units of one deal only (cutOneDeal), as a line of one
    // deal does.
    QCoro::Task<bool> removePromocodeItemHeld(PosOrderItem line, bool oneDeal = false);

public:
    // --- kitchen dispatch and print marks ----------------------------------------
    // Orders the chosen lines (top-level line key -> serving) from the kitchen.
    // False without a session, an open order or a selection; "item_not_found"
    // when a chosen line was sent already.
    QCoro::Task<bool> sendToKitchen(
        QMap<QString, qint64> feeds, bool served = false, bool duplicateReceipt = false);
    // One dispatch from the kitchen form: the chosen lines (`feeds`) go to be
    // cooked and the `served` ones straight to delivered, and with
    // `sentToPrint` they are marked as waiting for their kitchen ticket, all
    // in one transaction, so a failure leaves every line as it was. Answers
    // the top-level lines as committed; none without a session, an open order
    // or a selection; "item_not_found" when a chosen line was sent already.
    QCoro::Task<std::optional<QList<PosOrderItem>>> dispatchToKitchen(
        QMap<QString, qint64> feeds, QMap<QString, qint64> served, bool duplicateReceipt, bool sentToPrint);
    // `items` less one entry per line the database holds as printed. For the
    // ticket of `printer` (above 0), a line that this terminal printed on
    // other printers only stays printed for those: it is dropped when
    // `printer` printed it, or when no printer of this terminal did.
    QCoro::Task<QList<PosOrderItem>> checkPrinted(
        QString orderId, QList<PosOrderItem> items, qint64 printer = 0);
    // The marks of a kitchen ticket of any order by id: printed (and no longer
    // queued), or queued / not queued. They skip the edit lock, so printing
    // goes on while another device holds the order. Every mark also reaches
    // the lines split off from a line of the ticket since it was queued. The
    // ticket of `printer` (above 0) notes it among the line's printers.
    QCoro::Task<> printed(QString orderId, QList<PosOrderItem> items,
        QMap<ItemId, QList<PosOrderItem>> options, qint64 printer = 0);
    QCoro::Task<> sentToPrint(
        QString orderId, QList<PosOrderItem> items, QMap<ItemId, QList<PosOrderItem>> options, bool value);
    // The ticket of these lines failed (`uncertain`: it may have printed):
    // they count as not sent again (still new, they become unsent, so the
    // kitchen form offers them; taken up by the kitchen, they keep their
    // status), are no longer queued, and this terminal remembers that their
    // ticket failed or may have printed until they are sent again; with
    // `printer` (above 0), also which printer's ticket it was, kept even when
    // another printer prints the lines.
    QCoro::Task<> ticketFailed(QString orderId, QList<PosOrderItem> items,
        QMap<ItemId, QList<PosOrderItem>> options, bool uncertain, qint64 printer = 0);
    // The order's first receipt print time; a later print keeps it.
    QCoro::Task<> orderPrinted(QString orderId);

    // --- payment, closing, delivery steps, the customer and delivery rates -------
    // The receipt of the last part payment, for the payment screen to queue.
    const std::shared_ptr<PrintTask> &receiptTask() const { return _receiptTask; }
    QCoro::Task<OrderStatus> payOrder(PaymentMethodAmounts payments, std::optional<PosInvoice> dojoInvoice,
        QString invoiceId, PaymentTypeMap paymentTypes, qint64 person, double tips, QString userId,
        PaymentExtras extras = {});
    // A card payment started on the terminal, stored at once and kept out of
    // the upload; it is no money (not counted, never uploaded as paid) until
    // the terminal approves it.
    QCoro::Task<> addDojoInvoice(PosInvoice invoice);
    // The terminal's outcome of a card payment, stored at once whoever holds
    // the edit lock: approved, the charge counts as received and waits for
    // the next payment of its order to record it; otherwise it is kept as
    // removed and never counts.
    QCoro::Task<> settleDojoInvoice(PosInvoice invoice, bool approved);
    // An approved card charge of the open order that no payment has recorded
    // yet (of that person; any with 0): the next payment resumes from it.
    std::optional<PosInvoice> approvedCardCharge(qint64 person) const;
    static bool isUnrecordedCharge(const PosInvoice &invoice);
    // A card payment stored as started that the terminal has not ended yet.
    static bool isStartedCardAttempt(const PosInvoice &invoice);
    // The read of every unresolved card payment of a restaurant (one bound
    // value: the restaurant id), which the asking pass runs every few seconds.
    static const QString &unresolvedCardQuery();
    // A started card payment of the open order; while there is one, no new
    // card payment of the order starts.
    std::optional<PosInvoice> unresolvedCardAttempt() const;
    // The open card dialog owns its attempt: nobody else asks the terminal
    // about it until the dialog lets it go.
    void claimCardAttempt(const QString &invoiceId, bool claimed);
    // What a card payment is started with.
    struct CardStartRequest
    {
        QString terminalId {};
        qint64 person = 0;
        double amount = 0; // without the tips
        double tips = 0;
        QString currency {};
    };
    // The server's answer to a card start, and the attempt as stored after
    // it (with the transaction id when the server started one).
    struct CardStart
    {
        ApiResponse answer {};
        std::optional<PosInvoice> invoice {};
    };
    // Starts a card payment of the open order at the terminal. The edit
    // lock is checked first; then the attempt is written down (order,
    // amount, tips, terminal, time, its own id) before the start request
    // leaves the till, so that a stop at any later point leaves it on record.
    // A failed write sends nothing (the error is thrown). The server's
    // answer is recorded with no wait on the server in between; when that
    // write fails, the transaction is cancelled at the terminal and
    // "card_attempt_cancelled" is thrown. A refused start is never money.
    // The caller owns the attempt (claimCardAttempt) until it lets it go.
    QCoro::Task<CardStart> startCardPayment(CardStartRequest request);
    // The terminal a card attempt was started at (empty when not known).
    static QCoro::Task<QString> cardAttemptTerminal(QString invoiceId);
    // The cashier's word on a card attempt whose answer was lost (no
    // transaction id to ask the terminal about): charged, it is recorded as
    // money received as the dialog's "Yes" is; not charged, it never counts.
    QCoro::Task<> answerLostCardAttempt(QString invoiceId, bool charged);
    // Cancels a card attempt of the open order at the terminal, then asks
    // the terminal how it ended.
    QCoro::Task<> cancelCardAttempt(QString invoiceId);
    // The terminal is asked about every unresolved card attempt nobody owns
    // this often for as long as the program runs (0 stops it); the engine
    // of the window starts it with kAskTerminalMs.
    static constexpr int kAskTerminalMs = 5000;
    void keepAskingTerminal(int intervalMs);
    // For tests: called with "checking", "written", "answered" and "recorded" as a card
    // start passes each step.
    static void setCardStepHook(std::function<void(const QString &)> hook);
    // Asks the terminal about every started card payment nobody owns, of
    // one order or (empty) of every order of the restaurant, as at start:
    // an approved one is recorded as received and queued for upload
    // whatever the order looks like by then; a declined or cancelled one
    // never counts; one still running stays started. Answers how many are
    // still unresolved.
    QCoro::Task<int> resolveCardAttempts(QString orderId = {});
    // An approved charge of the open order that no payment recorded yet is
    // recorded on its own, as much as the terminal took.
    QCoro::Task<bool> recordCardCharge(PosInvoice invoice);
    // Every approved charge of the open order that no payment recorded and
    // no form holds, recorded.
    QCoro::Task<> recordKeptCharges();
    // What the paid invoices of the open order hold above its total.
    double overpaid() const { return _overpaid; }
    QCoro::Task<std::optional<PosPaymentMethod>> applyPaymentMethodToOrder(PosPaymentMethod method);
    // A draft invoice of the chosen units (by unit key); "" when none was made.
    QCoro::Task<QString> partPaymentInvoice(QStringList selection);
    QCoro::Task<std::optional<OrderStatus>> closeOrder(QString orderId = {});
    // Refused ("card_attempt_open", "card_charge_taken") while the terminal
    // has not ended a card payment of the order or took money no payment
    // recorded yet; that money is recorded first.
    QCoro::Task<std::optional<OrderStatus>> closeOrderWithoutPayment(OrderCloseReason reason);
    // Closes an order stored here without a payment, removed with `reason`
    // and marked for upload, as closeOrderWithoutPayment closes the open
    // one, whichever order the engine holds meanwhile: another open order
    // stays as it is (the open one itself is closed as such). The order's
    // edit lock, when it is this terminal's, is given back. Refused as that
    // closing is ("session_expired", also for another restaurant's order;
    // "order_locked" while another device or user holds it;
    // "card_attempt_open", "card_charge_taken"); none when the restaurant
    // holds no such order still open.
    QCoro::Task<std::optional<OrderStatus>> closeStoredOrderWithoutPayment(
        QString restaurantId, QString orderId, OrderCloseReason reason);
    // Accepts an order from an outside channel and sends its lines that have
    // not gone to the kitchen yet, each as the first serving.
    QCoro::Task<std::optional<OrderStatus>> confirmOrder();
    QCoro::Task<bool> clearOrder(QString orderId);
    QCoro::Task<std::optional<OrderStatusKitchen>> readyOrder(QString orderId = {});
    QCoro::Task<std::optional<OrderStatusKitchen>> deliverOrder(PosUser courier, QString orderId = {});
    QCoro::Task<std::optional<OrderStatusKitchen>> deliveredOrder(QString orderId = {});
    QCoro::Task<bool> sendToExternal(QString orderId = {});
    QCoro::Task<QString> updateOrderClientId(QString clientId);
    QCoro::Task<QString> applyClientAddressToOrder(std::optional<PosClientAddress> address);
    // The saves of a form name the order they were typed for (`orderId`;
    // empty: the order open when called): when another order is open by the
    // time the lock check and the look-ups have answered, nothing is written
    // and "order_invalid" is thrown.
    QCoro::Task<QString> addClientAddressAndApplyToOrder(PosClientAddress address, QString orderId = {});
    // With `opened` (the address as the form showed it at opening, or as it
    // last stored it), only the fields that differ from it are written.
    QCoro::Task<QString> saveClientAddress(PosClientAddress address, QString orderId = {},
        std::optional<PosClientAddress> opened = std::nullopt);
    // With `opened`, the customer's row and its addresses take only what
    // differs from it; a stored address it did not hold (another till's) is
    // kept. Without it (a new customer), the customer is written whole.
    QCoro::Task<QString> addClientAndApplyToOrder(PosClient client, QList<PosClientAddress> addresses,
        std::optional<ClientOpened> opened = std::nullopt, QString orderId = {});
    // `column` is "courier_id" or "delivery_date"; any other is refused.
    QCoro::Task<bool> saveOrderDeliveryDetails(
        QString column, QString value, std::optional<qint64> minutes = std::nullopt);
    QCoro::Task<bool> saveOrderCourier(PosUser user);
    QCoro::Task<int> updateOrderType(QString orderId, qint64 orderType);
    QCoro::Task<PosClientAddress> getDeliveryZone(PosClientAddress address, bool save = true);
    QCoro::Task<std::optional<PosDeliveryRate>> getNewDeliveryRate(std::optional<PosClientAddress> address);
    QCoro::Task<std::optional<PosDeliveryRate>> getNewDeliveryRateByCourier(PosUser user);
    DeliveryRateValues getDeliveryRateParams(const std::optional<PosDeliveryRate> &rate,
        bool checkFree = true, const std::optional<QString> &newCourierId = std::nullopt) const;
    bool hasFreeDelivery() const;
    // Writes every line's customer discount and taxes.
    QCoro::Task<> updateDiscount();

signals:
    void changed();
    // The local id of each line just added or raised.
    void itemAdded(const QString &localId);

private:
    friend class OrderProviderTest;

    QCoro::Task<> getRestaurantIntegration();
    // One pass of getOrder: every read and the swap under the mutex.
    QCoro::Task<> loadOpenOrder(QString orderId, bool reload);
    void setReadOnly();
    // A person of the split bill has paid their share.
    bool somebodyPaid() const;
    // Whether the session is still one of the open order's restaurant: an
    // operation checks it again after its waits, so that a sign-out or a
    // switch to another restaurant meanwhile ends it before it writes.
    bool ownsOpenOrder() const;
    // Rebuilds `parts` from the split rows held in memory and the lines,
    // totals and invoices as they are now: the shares always add up to what
    // is due.
    void buildParts();
    struct Shares
    {
        QMap<qint64, PosOrderPart> parts;
        PosOrderPart unassigned;
    };
    // The shares of a split of the open order as given, from its lines,
    // totals and invoices as they are now.
    Shares computeShares(SplitType type, qint64 persons, const QList<PosOrderSplit> &rows) const;
    // The totals and the shares, after anything that moves the total.
    void refreshTotals();
    void updateItemMembers();
    // The new state of the lines one change touches, built on copies of
    // those lines only (not of the whole order) and put in place once the
    // change is written: each line with its index in `_items`, and each new
    // option list with the line it belongs to.
    struct LineEdits
    {
        QList<std::pair<qsizetype, PosOrderItem>> lines;
        QList<std::pair<PosOrderItem, QList<PosOrderItem>>> options;
    };
    void applyLineEdits(const LineEdits &edits);
    void addItemMembers(
        const PosOrderItem &head, const QList<PosOrderItem> &lines, const OptionMap &optionMap);
    qsizetype indexOf(const PosOrderItem &line) const;
    const PosPromotion *findPromo(qint64 id) const;
    QString lineCategory(const PosOrderItem &line) const;
    QString currentUser() const;
    QString now() const;
    void notify();
    // Refuses with "order_locked" when another holder has the order.
    QCoro::Task<> requireUnlocked();
    // Throws while a card payment of the open order is unresolved or its
    // approved charge was not recorded (which it records first).
    QCoro::Task<> refuseEndWithCardMoney();
    // resolveCardAttempts for a caller that goes on without its answer.
    QCoro::Task<> askTerminalAgain(QString orderId);
    // Refuses a change of what the guests already paid: any line of a split
    // order with a paid bill ("order_read_only"), or a line, or an option of
    // a line, paid by a part payment ("item_paid"). Under the mutex.
    // Refuses an edit of a paid line, of a line of a read-only order, and,
    // unless the edit removes it whole, of a product beyond the quantity bound.
    void requireChangeable(const PosOrderItem &line, bool removal = false) const;
    // Refuses ("order_read_only") a delivery amount other than the order's
    // on a split order with a paid bill: the delivery is shared among its
    // bills, so a new amount would move what a paid bill was paid for.
    void requireDeliveryKept(const DeliveryRateValues &values) const;
    // False when `values` would move the delivery amount of a split order
    // with a paid bill.
    bool deliveryKept(const DeliveryRateValues &values) const;
    // Writes the batch and the order's "updated, sync_date 0" in one
    // transaction, after marking the order as being edited.
    QCoro::Task<> commit(OrderBatch batch, QString orderId);
    // The shared end of a change: totals, listeners, promotion checks, the
    // edit mark and the lock renewal.
    QCoro::Task<> finishChange(QString orderId, bool bonusChanged, bool notifyAfterChecks = false);
    void renewLock();
    // One statement on an order's row (the column, "updated", sync_date 0)
    // and the patch of the open order, with the order's existence checked
    // first when a condition is given, all under the engine's mutex.
    QCoro::Task<int> writeOrderColumn(QString orderId, QString sql, QVariant value,
        std::function<void(PosOrder &)> patch, QString existsWhere = {}, QVariantList existsArgs = {});
    bool isOpen(const QString &orderId) const;
    QCoro::Task<> requireOrder(QString where, QVariantList args);
    // Refuses with "order_locked" while another device or user holds the order.
    QCoro::Task<> requireUnlocked(QString orderId);
    // The edit lock the server holds on an order, asked without touching the
    // open order's own lock; none when there is none, no lock time is set or
    // the server does not answer.
    QCoro::Task<std::optional<OrderLock>> storedOrderLock(QString orderId);
    bool isOwnLock(const OrderLock &lock) const;
    // Gives back this terminal's edit lock of an order the engine does not hold.
    QCoro::Task<> giveBackStoredLock(QString orderId, QString userId = {});
    QCoro::Task<bool> prepareOpenOrderEnd();
    void completeNewLine(PosOrderItem &line) const;
    void removeItemMembers(const PosOrderItem &line);
    // Deletes one option line (with the mutex held); false when it is not there.
    QCoro::Task<bool> removeOption(PosOrderItem option, QString orderId);
    // The option changes on working copies; each adds its statements to the batch.
    void plusExtra(const PosOrderItem &line, const PosMenu &menu, qint64 weight, double price,
        OptionMap &working, OrderBatch &batch) const;
    bool minusExtra(
        const PosOrderItem &line, const QString &menuId, OptionMap &working, OrderBatch &batch) const;
    // The round-up rule of multi-component products on working copies; true
    // when prices changed.
    bool adjustMulticomponentPrices(const PosOrderItem &line, QList<PosOrderItem> &working,
        OptionMap &workingOptions, OrderBatch &batch, bool &bonusChanged) const;
    // Runs an option change of one product line under the mutex: the change
    // itself, the round-up, one transaction, the swap and the shared end.
    QCoro::Task<bool> changeOptions(
        PosOrderItem line, std::function<bool(const PosOrderItem &, OptionMap &, OrderBatch &)> change);
    // Sets the price (and with `withWeight` the weight) that `plan` gives for
    // the found line on every line of its product; `plan` refuses with none.
    // The line as it now stands (the passed one when it is not in the order).
    QCoro::Task<PosOrderItem> repriceLine(PosOrderItem line, bool withWeight,
        std::function<std::optional<std::pair<double, qint64>>(const PosOrderItem &)> plan);
    // The shared road of printed and sentToPrint: `set` is the statement's SET
    // part, `mark` puts the same marks on a line in memory.
    QCoro::Task<> writeLineMarks(QString orderId, QList<PosOrderItem> items,
        QMap<ItemId, QList<PosOrderItem>> options, QString set, QVariantList setArgs,
        std::function<void(PosOrderItem &)> mark,
        std::function<void(OrderBatch &, const PosOrderItem &)> journal = {});

    // --- payment, closing, delivery steps, the customer (private part) ------
    QCoro::Task<OrderStatus> payDraftInvoice(QString invoiceId, double tips, PaymentMethodAmounts payments,
        QString userId, PaymentExtras extras, std::optional<PosInvoice> dojoInvoice,
        PaymentTypeMap paymentTypes);
    // The units a draft pays, by line identity.
    static std::map<ItemId, qint64> draftQuantities(const QList<PosInvoiceItem> &draftLines);
    // What paying a draft does to the lines, on copies of the open order's:
    // each unit paid is cut from its line and marked paid, the special
    // discount taken off the paid lines and their extras, and their invoice
    // lines written; all into `batch`.
    struct DraftLines
    {
        QList<PosOrderItem> working;
        OptionMap options;
        MemberMap members;
        QList<PosOrderItem> paid;
        double inclusiveTax = 0;
        double exclusiveTax = 0;
        double left = 0; // the special discount that found no place
        bool stale = false; // a unit of the draft was paid since it was made
    };
    DraftLines payDraftLines(std::map<ItemId, qint64> toPay, double special, const QString &mainInvoiceId,
        OrderBatch &batch) const;
    // Writes a card invoice with sync_date 1 and puts it among the open
    // order's invoices; the caller holds the mutex.
    QCoro::Task<> storeCardInvoice(PosInvoice invoice, bool upload = false);
    // The person's share is paid even without the card invoice being
    // recorded now.
    bool sharePaidWithout(qint64 person, const std::optional<PosInvoice> &card) const;
    double applySpecialDiscount(double amount, PosOrderItem &line, OrderBatch &batch) const;
    // Spreads the amount over the lines not yet paid; returns what found no
    // place (below 0 when the taxes' cents took a cent more).
    double spreadSpecialDiscount(
        double amount, QList<PosOrderItem> &lines, OptionMap &optionMap, OrderBatch &batch) const;
    // The receipt of a part payment: `settled` is what the payment settles,
    // the draft's amount less the special discount it put on the paid lines.
    void generatePrintTask(
        double settled, const QList<PosOrderItem> &paidLines, const QList<PosInvoice> &newInvoices);
    // The bonus a payment may take: the asked amount within the customer's
    // balance and the restaurant's loyalty share of `amount`.
    QCoro::Task<double> allowedBonus(double asked, double amount);
    // Throws "bonus_changed" when a confirmed payment without a card charge
    // would record less bonus than was confirmed.
    static void refuseCutBonus(const PaymentExtras &extras, const std::optional<PosInvoice> &dojoInvoice,
        double asked, double allowed);
    // Runs the batch as one transaction, the order marked as being edited first.
    QCoro::Task<> writeBatch(OrderBatch batch, QString orderId);
    // The batch and, when the order is still open, the patch of the order in
    // memory, as one step under the engine's mutex.
    QCoro::Task<> writeOrderPatch(OrderBatch batch, QString orderId, std::function<void()> patch);
    // One statement on an order's row under the engine's mutex, the order
    // marked first; the number of rows changed.
    QCoro::Task<int> writeOrderRow(QString orderId, QString sql, QVariantList args);
    // Without an open order false; throws "session_expired" (when asked),
    // "order_locked", and "order_invalid" when `orderId` (empty: the order
    // open when called) is not, or no longer after the waits, the open order;
    // loads the delivery configuration.
    QCoro::Task<bool> customerChecks(bool needSession, QString orderId = {});
    QCoro::Task<> bindingTail(QString orderId, bool force);
    QCoro::Task<std::optional<PosClientAddress>> firstAddressOf(QString clientId);
    // A new address is inserted, an edited one written over its row; either is then the order's.
    QCoro::Task<QString> storeAddressAndApply(PosClientAddress address, bool fresh, QString orderId,
        std::optional<PosClientAddress> opened = std::nullopt);
    // The ready and delivered steps of an order's kitchen status.
    QCoro::Task<std::optional<OrderStatusKitchen>> kitchenStep(QString orderId, OrderStatusKitchen step);
    std::shared_ptr<PrintTask> _receiptTask;

    const Clock &_clock;
    bool _loading = false;
    // A reload asked while one was running: one more pass follows.
    bool _reloadPending = false;
    AsyncMutex _mutex;
    QString _orderId;
    QString _tableId;
    // What the engine reads of the signed-in restaurant (its integration,
    // lock wait, rounding rule and promotions): a sign-in to another
    // restaurant replaces it whole (reloadRestaurantData), so none of the
    // last one's deals or settings is applied to the new one's orders while
    // its own loads. The open order and everything read with it is re-read at
    // each load, within the session's restaurant.
    struct PerRestaurant
    {
        // The restaurant's, or the one the open order was loaded with.
        std::optional<RestaurantIntegration> integration;
        std::optional<bool> integrationLoaded;
        qint64 waitLockTime = 0;
        bool multicomponentRoundUp = false;
        PropertyState promoState = PropertyState::none;
        QList<PosPromotion> promo;
        // Read once, asked at every evaluation.
        mutable promotions::PromoTimes promoTimes;
    };
    PerRestaurant _here;
    std::optional<PosSession> _session;
    // The restaurant of the last session with one (kept over a sign-out).
    QString _servedRestaurant;
    std::optional<PosSync> _lastSync;
    std::optional<PosSync> _lastSyncSettings;
    std::optional<PosOrder> _order;
    double _total = 0;
    double _subtotal = 0;
    double _discounts = 0;
    double _discountsPromo = 0;
    double _serviceCharge = 0;
    double _totalDue = 0;
    double _overpaid = 0;
    QSet<QString> _claimedAttempts;
    QTimer *_askTimer = nullptr;
    bool _askingOnly = false; // a pass of the timer: the terminal is asked, nothing else
    std::vector<std::unique_ptr<OrderProvider>> _startResolvers;
    bool _resolving = false;
    bool _resolvingAll = false;
    qint64 _person = 0;
    bool _splitMode = false;
    QList<PosOrder> _similar;
    QList<PosOrderItem> _items;
    OptionMap _options;
    MemberMap _members;
    QList<PosTaxData> _taxData;
    QList<PosInvoice> _invoices;
    // See draftShortfall(); a draft's id is never used again.
    QHash<QString, double> _draftShortfalls;
    std::optional<PosInvoice> _draftInvoice;
    QMap<qint64, PosOrderPart> _parts;
    PosOrderPart _unassigned;
    // The open order's live split rows, as the database holds them.
    QList<PosOrderSplit> _splitRows;
    std::optional<PosDeliveryConfig> _deliveryConfig;
    bool _readOnly = false;
    // How the promotion writes reach the database: tests write each
    // statement as given, to compare what the two store.
    OrderBatch::Writes _promoWrites = OrderBatch::Writes::joined;
    std::optional<PosClient> _client;
    std::optional<PosClientAddress> _clientAddress;
    std::optional<PosClientGroup> _clientGroup;
    double _discountPercent = 0;
    double _cashbackPercent = 0;
    // Counts of the lines, shared by every promotion judged on one state of
    // them; recounted after any write to the lines.
    mutable promotions::PromoStatMemo _promoStats;
    std::optional<OrderLock> _orderLock;
    bool _locked = false;
    // The staff have left the open order (its screen let go of the lock):
    // a reload after a sync round reads it without asking for its lock, so
    // a till idling on the lists never claims an order another till took.
    // Opening an order (a load with reload, or of another order) ends it.
    bool _orderLeft = false;
    // How many times the staff have left an order: a lock answer that
    // arrives after a leave it did not see is not this till's lock.
    quint64 _leaves = 0;
    bool _isExternal = false;
    bool _isExternalPaid = false;
    // The order the channel's answer was read for; empty before any.
    QString _externalPaidOrderId;
    QList<qint64> _groups;
    qint64 _groupNum = 0;
    QList<PosClientAddress> _addresses;
};

} // namespace quelby
