#pragma once

#include "models/pos_promotion.h"

#include <QFrame>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;

namespace quelby {

// One promotion of the promotions form: its name over a minus, the number of
// times the order holds it and a plus. The minus takes it off (not while it
// is not applied or applies itself); the plus adds it (not while it is not
// applicable). A promotion neither applicable nor applied is dimmed.
class PromotionCard : public QFrame
{
    Q_OBJECT
public:
    PromotionCard(const PosPromotion &promotion, std::function<void(const PosPromotion &)> onAdd,
        std::function<void(const PosPromotion &)> onRemove, QWidget *parent = nullptr);

    // The promotion's marks and how often the order holds it, as they are now.
    void setState(const PosPromotion &promotion, qint64 applied);

    qint64 promotionId() const { return _promotion.id; }
    QString nameText() const;
    QString countText() const;
    QToolButton *minusButton() const { return _minus; }
    QToolButton *plusButton() const { return _plus; }
    bool isDimmed() const;

private:
    void paintIcons();

    PosPromotion _promotion;
    std::function<void(const PosPromotion &)> _onAdd;
    std::function<void(const PosPromotion &)> _onRemove;
    QLabel *_name;
    QLabel *_count;
    QToolButton *_minus;
    QToolButton *_plus;
    QGraphicsOpacityEffect *_dim;
};

} // namespace quelby
