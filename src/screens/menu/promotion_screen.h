#pragma once

#include <QWidget>

namespace quelby {

class BackBar;
class PromotionForm;
class ProviderTree;

// The page of "/promo": a back bar titled "Promotions and bonuses" over the
// promotions form on a light grey ground.
class PromotionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PromotionScreen(ProviderTree &providers, QWidget *parent = nullptr);

    PromotionForm *form() const { return _form; }
    BackBar *backBar() const { return _bar; }

private:
    BackBar *_bar;
    PromotionForm *_form;
};

} // namespace quelby
