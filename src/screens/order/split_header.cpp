/*
 * Draws the two buttons that switch between the views of a split order. A tap does nothing but
 * call the owner back; the red marking moves when setSplitView is called, so the buttons show the
 * view the owner has set and not the last tap.
 */
#include "screens/order/split_header.h"

#include "widget/follow_language.h"
#include "widget/small_button.h"
#include "widget/touch_target.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

SplitHeader::SplitHeader(bool splitView, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
    , _splitView(!splitView)
    , _cart(new SmallButton({.action = [onChanged] { onChanged(false); },
          .fontSize = 18,
          .height = kTouchTarget,
          .noShadow = true}))
    , _split(new SmallButton({.action = [onChanged] { onChanged(true); },
          .fontSize = 18,
          .height = kTouchTarget,
          .noShadow = true}))
{
    setObjectName(u"splitHeader"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#splitHeader { background: white; }"_s);
    setFixedHeight(kTouchTarget + 4);
    _cart->setObjectName(u"splitHeaderCart"_s);
    _split->setObjectName(u"splitHeaderSplit"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    row->addWidget(_cart, 1);
    row->addWidget(_split, 1);
    followLanguage(this, [this] {
        _cart->setText(tr("Cart"));
        _split->setText(tr("Split"));
    });
    // The member starts as the opposite of the wanted view, because setSplitView returns early on
    // an equal value and the buttons would then get no style for the first view.
    setSplitView(splitView);
}

void SplitHeader::setSplitView(bool splitView)
{
    if (_splitView == splitView)
        return;
    _splitView = splitView;
    _split->setButtonStyle(splitView ? BtnStyle::red : BtnStyle::main);
    _cart->setButtonStyle(splitView ? BtnStyle::main : BtnStyle::red);
}

} // namespace quelby
