/*
 * Builds one sheet of button widgets in their styles and states, as samples with no database or
 * session behind them. Four functions each return a new widget holding one group of buttons, and
 * the sheet's builder stacks these with two big buttons. Labels come in two kinds: plain literals
 * that stay as written, and texts given as a translation context and source string so that they
 * can follow the app's language.
 */
#include "gallery.h"
#include "widget/assets.h"
#include "widget/badged_button.h"
#include "widget/bar_back_button.h"
#include "widget/bar_button.h"
#include "widget/bar_tab_button.h"
#include "widget/big_button.h"
#include "widget/courier_button.h"
#include "widget/icon_small_button.h"
#include "widget/restore_button.h"
#include "widget/rounded_box.h"
#include "widget/small_button.h"
#include "widget/tab_button.h"
#include "widget/tab_pad_button.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

QWidget *smallButtons()
{
    const QList<std::pair<BtnStyle, QString>> styles {{BtnStyle::green, u"green"_s},
        {BtnStyle::white, u"white"_s}, {BtnStyle::violet, u"violet"_s}, {BtnStyle::yellow, u"yellow"_s},
        {BtnStyle::red, u"red"_s}, {BtnStyle::payRed, u"payRed"_s}, {BtnStyle::grey, u"grey"_s},
        {BtnStyle::main, u"main"_s}, {BtnStyle::none, u"none"_s}};
    QList<QWidget *> parts;
    // Nine styles, each once enabled and once disabled, give 18 buttons; the four special cases
    // below bring the grid to 22.
    for (const auto &[style, name] : styles) {
        parts << new SmallButton({.text = name, .style = style});
        parts << new SmallButton({.text = name + u" off"_s, .style = style, .disabled = true});
    }
    parts << new SmallButton({.text = u"A long label that is cut"_s, .style = BtnStyle::main, .width = 150});
    parts << new SmallButton({.text = u"No side space"_s, .style = BtnStyle::green, .noSideSpace = true});
    parts << new SmallButton({.text = u"Strong border"_s, .style = BtnStyle::green, .strongBorder = true});
    // A child widget takes the place of the text here. Designated initialisers must keep the order
    // in which the struct declares its fields, and those left out take their defaults.
    parts << new SmallButton({.style = BtnStyle::white, .child = new QLabel(u"control"_s), .radius = 24});
    return grid(parts, 6);
}

QWidget *barButtons()
{
    auto *image = new QLabel;
    image->setPixmap(Assets::pixmap(u"orders_light"_s, QSize(28, 28), 2.0));
    const char *bar = "quelby::BarMenu";
    auto *back = new BarBackButton(QString(), [] {});
    // The lambda translates anew on each run instead of keeping a finished string. Where context
    // and source text match no translation, translate returns the source text itself.
    followLanguage(back, [back] { back->setLabel(QCoreApplication::translate("quelby::NoOrder", "Back")); });
    QList<QWidget *> parts {appText(new BarButton(QString(), {}, true), bar, "Orders"),
        appText(new BarButton(QString(), {}, false), bar, "Tables"),
        appText(new BarButton(QString(), {}, true, image), bar, "Orders"), back};
    auto *tabs = new QWidget;
    auto *row = new QHBoxLayout(tabs);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new BarTabButton(u"Bills"_s, {}, true));
    row->addWidget(new BarTabButton(u"Client card"_s, {}, false, true));
    row->addWidget(new BarTabButton(u"A very long delivery tab label"_s, {}, false));
    tabs->setMinimumWidth(520);
    // The order bar's tabs on a row of their own: they take the width.
    auto *holder = new QWidget;
    // This local hides the column() helper for the rest of the function, so the helper cannot be
    // called by its plain name here.
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(grid(parts, 4));
    column->addWidget(tabs);
    return holder;
}

QWidget *tabButtons()
{
    auto *bar = new RoundedBox(Theme::main);
    auto *row = new QHBoxLayout(bar);
    row->addWidget(new TabButton(u"All"_s, 12, {}, true));
    row->addWidget(new TabButton(u"On hold"_s, 3, {}, false, true));
    // No count at all, which is not the same as a count of 0.
    row->addWidget(new TabButton(u"Shut"_s, std::nullopt, {}, false));
    row->addStretch();
    auto *pad = new QWidget;
    auto *padRow = new QHBoxLayout(pad);
    padRow->setContentsMargins(0, 0, 0, 0);
    padRow->addWidget(appText(new TabPadButton(QString(), [] {}, false, true), "quelby::TransactionForm", "Income"));
    padRow->addWidget(appText(new TabPadButton(QString(), [] {}), "quelby::TransactionForm", "Expense"));
    // The third argument disables the button. Income passes false there to reach the fourth, and
    // Expense leaves both at their defaults.
    padRow->addWidget(new TabPadButton(
        u"Disabled"_s, [] {}, true));
    pad->setFixedHeight(56);
    return grid({bar, pad}, 1);
}

QWidget *otherButtons()
{
    // For BadgedButton an empty badge text is the case without a badge.
    QList<QWidget *> parts {
        new IconSmallButton({.text = u"Guest"_s, .icon = u"edit"_s, .prefix = u"+"_s}),
        new IconSmallButton({.text = u"Remove"_s, .icon = u"delete"_s, .style = IconBtnStyle::red}),
        new IconSmallButton({.text = u"Off"_s, .icon = u"edit"_s, .disabled = true}),
        appText(new BadgedButton(QString(), u"3"_s, [] {}), "quelby::MenuHeader", "Promotions"),
        new BadgedButton(u"No badge"_s, QString(), [] {}),
        new RestoreButton([] {}),
    };
    // The temporary list lives until the loop ends, so the references into it stay valid.
    for (const auto &[style, name] : QList<std::pair<CourierBtnStyle, QString>> {
             {CourierBtnStyle::main, u"Directions"_s}, {CourierBtnStyle::red, u"Start page"_s},
             {CourierBtnStyle::redOutlined, u"+34 600 000 000"_s}, {CourierBtnStyle::grey, u"Cancel"_s}}) {
        auto *button = new CourierButton({.text = name, .style = style});
        // Only this label is also given as a translatable text; the other three stay literals.
        if (style == CourierBtnStyle::grey)
            appText(button, "Dialogs", "Cancel");
        button->setFixedWidth(180);
        parts << button;
    }
    auto *off = new CourierButton({.text = u"Disabled"_s, .style = CourierBtnStyle::red, .disabled = true});
    off->setFixedWidth(180);
    parts << off;
    return grid(parts, 3);
}

} // namespace

QList<Sheet> buttonSheets()
{
    return {
        {u"buttons"_s,
            [] {
                // Runs when the sheet is built, so each run makes new widgets. The last big button
                // gets {} as its action, the one before it an action that does nothing.
                return column(u"Buttons"_s,
                    {smallButtons(), barButtons(), tabButtons(), otherButtons(),
                        appText(new BigButton(QString(), [] {}), "quelby::LoginForm", "Sign in"),
                        new BigButton(u"Sign in (no action)"_s, {})});
            },
            {}},
    };
}

} // namespace quelby::gallery
