/*
 * Builds the body of a dialog about one kitchen line: a scrolling part with the dish's picture and
 * texts, and under it a footer with one or two buttons. The constructor does all the work in
 * order: it looks the dish up in the restaurant's menu, fills the scroll area, hands the callbacks
 * to the buttons and sets their captions last. The quantity comes from KitchenItemHeader and the
 * options from OrderItemCard, so a change to either shows here too.
 */
#include "screens/kitchen/order_item_action_confirm.h"

#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "screens/kitchen/kitchen_item_header.h"
#include "screens/kitchen/order_comment.h"
#include "screens/kitchen/order_item_card.h"
#include "screens/menu/menu_item_image.h"
#include "widget/follow_language.h"
#include "widget/form_dialog_footer.h"
#include "widget/small_button.h"
#include "widget/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

OrderItemActionConfirm::OrderItemActionConfirm(KitchenContext context, const PosOrderItem &line,
    std::function<QString()> confirmText, std::function<void()> confirm, std::function<void()> cancelDish, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QHash<QString, PosMenu> &menu = RestaurantProvider::menuMap();
    const auto item = menu.constFind(line.menuId);
    // Leaving here keeps an empty layout and both button pointers null, so a caller must test
    // confirmButton() as well as cancelButton() before using them.
    if (item == menu.constEnd())
        return;

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(20, 16, 20, 16);
    bodyColumn->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *picture = new QFrame(body);
    picture->setFixedSize(133, 100);
    if (item->filePdf.isEmpty())
        picture->setStyleSheet(u"QFrame { border: 1px solid %1; }"_s.arg(Theme::main.name()));
    auto *pictureBox = new QVBoxLayout(picture);
    pictureBox->setContentsMargins(1, 1, 1, 1);
    // The box is not filled: the initials stand on the dialog's light
    // background, as on a white card.
    pictureBox->addWidget(new MenuItemImage(&context.providers->restaurant(),
        {.menuId = item->id, .filePdf = item->filePdf, .name = item->name, .color = u"white"_s}, picture));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel *title = Theme::label(
        KitchenItemHeader::quantityText(line) + u' ' + line.getName(), 18, Theme::text, QFont::DemiBold, body);
    title->setWordWrap(true);
    texts->addWidget(title);
    // The comment is left out of the details (false) because it gets its own OrderComment box
    // below the row; passing true would show it twice.
    texts->addWidget(OrderItemCard::details(context, line, false));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    bodyColumn->addLayout(row);
    if (!line.comment.isEmpty())
        bodyColumn->addWidget(new OrderComment(line.comment, Theme::lightGreen, body));
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(20);
    // An empty function means there is nothing to cancel: _cancel stays null and the confirm
    // button fills the row. With both, the equal stretch of 1 shares the width between them.
    if (cancelDish) {
        _cancel = new SmallButton(
            {.action = std::move(cancelDish), .style = BtnStyle::white, .fontSize = 18, .height = 48, .radius = 10},
            buttons);
        buttonRow->addWidget(_cancel, 1);
    }
    _confirm = new SmallButton(
        {.action = std::move(confirm), .style = BtnStyle::red, .fontSize = 18, .height = 48,
            .radius = 10},
        buttons);
    buttonRow->addWidget(_confirm, 1);
    column->addWidget(new FormDialogFooter(buttons, 62, this));
    // The buttons are created without a caption and get it here. confirmText is a function, not a
    // string, so each run asks for the text anew in the current language; updateGeometry() makes
    // the layout reckon with the new text's width.
    followLanguage(this, [this, confirmText] {
        _confirm->setText(confirmText());
        _confirm->updateGeometry();
        if (_cancel) {
            _cancel->setText(tr("Cancel dish"));
            _cancel->updateGeometry();
        }
    });
}

} // namespace quelby
