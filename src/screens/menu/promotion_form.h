#pragma once

#include "models/pos_order_item.h"
#include "models/pos_promotion.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace quelby {

class CardGrid;
class NoData;
class OrderProvider;
class PromotionCard;
class PromotionProduct;
class ProviderTree;
class SmallButton;
class WideWatcher;

// The promotions of the open order, applied and taken off by hand: a card
// per promotion on offer with how often the order holds it, and for a
// promotion that rewards chosen products a view to choose them. It decides
// nothing itself: it shows the marks the order engine keeps, hands the
// engine the promotion (with the chosen products) and closes when the
// engine is done. In dialog mode it closes its dialog, on its page it pops.
class PromotionForm : public QWidget
{
    Q_OBJECT
public:
    // A chosen bonus product: the product's menu id, "_" and its option's id.
    using Chosen = QList<std::pair<QString, qint64>>;

    PromotionForm(ProviderTree &providers, bool isDialog, QWidget *parent = nullptr);

    // A card's plus, or "OK" of the bonus view (`fromOk`).
    void add(const PosPromotion &promotion, bool fromOk = false);
    // A card's minus.
    void remove(const PosPromotion &promotion);
    // A tap on a bonus product: one unit more while units are left.
    void addPromoProduct(const QString &menuId, const QString &menuSubId);
    // "Back" of the bonus view: the list again, nothing chosen.
    void back();

    static QString keyOf(const QString &menuId, const QString &menuSubId);

    bool isBusy() const { return _busy; }
    bool isDialog() const { return _isDialog; }
    std::optional<qint64> bonusPromotion() const;
    const Chosen &chosen() const { return _chosen; }
    qint64 chosenCount() const;
    QLabel *titleLabel() const { return _title; }
    NoData *noData() const { return _noData; }
    bool showsNoData() const;
    QList<PromotionCard *> cards() const;
    // The cards on show, in order.
    QList<PromotionCard *> shownCards() const;
    QList<PromotionProduct *> products() const;
    QWidget *footer() const { return _footer; }
    QLabel *leftLabel() const { return _left; }
    SmallButton *backButton() const { return _back; }
    SmallButton *okButton() const { return _ok; }

private:
    void refresh();
    void rebuildCards();
    void showBonusView(const PosPromotion &promotion);
    void refreshBonusView();
    void applyTexts();
    void arrange();
    Chosen preselection(const PosPromotion &promotion) const;
    static QList<PosOrderItem> bonusLines(const PosPromotion &promotion, const Chosen &chosen);
    const PosPromotion *loaded(qint64 id) const;
    qint64 timesApplied(qint64 id) const;
    void closeForm();
    QCoro::Task<> ask(PosPromotion promotion, std::optional<QList<PosOrderItem>> lines);

    ProviderTree &_providers;
    QPointer<OrderProvider> _engine;
    bool _isDialog;
    bool _busy = false;
    std::optional<PosPromotion> _bonus;
    Chosen _chosen;
    QList<qint64> _cardIds;

    WideWatcher *_wide;
    QStackedWidget *_pages;
    NoData *_noData;
    QLabel *_title;
    QScrollArea *_scroll;
    CardGrid *_grid;
    CardGrid *_productGrid;
    QWidget *_footer;
    QLabel *_left;
    SmallButton *_back;
    SmallButton *_ok;
};

} // namespace quelby
