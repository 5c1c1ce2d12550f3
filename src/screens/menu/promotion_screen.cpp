/*
 * Stacks a back bar over the promotions form in a column without margins, where the form takes all
 * the height left over.
 */
#include "screens/menu/promotion_screen.h"

#include "screens/menu/promotion_form.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

PromotionScreen::PromotionScreen(ProviderTree &providers, QWidget *parent)
    : QWidget(parent)
{
    _bar = new BackBar({}, {}, [this] {
        // Looked up at the tap, as the page need not be inside a navigator while it is being
        // built.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    followLanguage(_bar, [this] { _bar->titleLabel()->setText(tr("Promotions and bonuses")); });
    _form = new PromotionForm(providers, false);
    // Without this Qt would not fill the widget with the palette's Window colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::background);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_form, 1);
}

} // namespace quelby
