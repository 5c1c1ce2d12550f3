/*
 * Shows a panel saying that the order is missing, with one button that leads away from it. The
 * constructor nests the button in a NoData, and the followLanguage callback rewrites the title,
 * the text and the button. A press runs back(), which starts the lock release, if one was given,
 * and then clears the stack and goes to the orders route.
 */
#include "no_order.h"

#include "follow_language.h"
#include "helpers/async.h"
#include "navigator_helper.h"
#include "no_data.h"
#include "rounded_box.h"
#include "route_names.h"
#include "small_button.h"
#include "theme.h"

#include <QVBoxLayout>

namespace quelby {

NoOrder::NoOrder(ReleaseLock releaseLock, QWidget *parent)
    : QWidget(parent)
    , _releaseLock(std::move(releaseLock))
{
    _back = new SmallButton({.text = QString(),
        .action = [this] { back(); },
        .style = BtnStyle::white,
        .fontSize = 14,
        .height = 48,
        .radius = 10,
        .sideSpace = 16});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new RoundedBox(Theme::background);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(16, 16, 16, 16);
    // The text must not be empty here: NoData makes its text line only for a non-empty one, and
    // the later setText() would otherwise do nothing.
    auto *empty = new NoData({.title = tr("The order not found"),
        .text = tr("The information may be out of date, please get back and try again"),
        .control = _back,
        .icon = QStringLiteral("receipt"),
        .iconSize = 40,
        .iconColor = Theme::grey});
    // The full width, so that the texts wrap to the height they need.
    inner->addWidget(empty);
    layout->addWidget(panel);
    followLanguage(this, [this, empty] {
        _back->setText(tr("Back"));
        empty->setTitle(tr("The order not found"));
        empty->setText(tr("The information may be out of date, please get back and try again"));
    });
}

void NoOrder::back()
{
    // The release runs on its own; leaving does not wait for it.
    if (_releaseLock)
        _releaseLock();
    fireAndForget(NavigatorHelper::clearStackAndGo(this, routes::orders), QStringLiteral("NoOrder back"));
}

} // namespace quelby
