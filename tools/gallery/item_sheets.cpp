/*
 * Builds two gallery sheets, one with row and dialog widgets and one with the widgets shown when
 * there is nothing to list. The helpers put small widgets together and return them without a
 * parent; column() then lays them out and so takes them over. Everything is made from fixed texts
 * when a sheet's function runs, with no database, provider or state kept between sheets, so
 * neither sheet has a readiness check.
 */
#include "gallery.h"
#include "widget/accented_item.h"
#include "widget/alterable_item.h"
#include "widget/back_bar.h"
#include "widget/color_time_line.h"
#include "widget/expandable_item.h"
#include "widget/flex_row.h"
#include "widget/form_dialog_footer.h"
#include "widget/form_dialog_header.h"
#include "widget/highlight.h"
#include "widget/loader.h"
#include "widget/no_data.h"
#include "widget/no_order.h"
#include "widget/points_line.h"
#include "widget/small_button.h"
#include "widget/start_logo.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby::gallery {

namespace {

// The line between the labels has the sole stretch, so it takes the spare width and pushes the
// value to the right edge.
QWidget *leaderRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Theme::label(label, 14, Theme::text));
    layout->addWidget(new PointsLine, 1);
    layout->addWidget(Theme::label(value, 14, Theme::text, QFont::Bold));
    return row;
}

QWidget *flexRow()
{
    QList<QWidget *> parts;
    for (const QString &name : {u"First part"_s, u"Second part"_s, u"Third part"_s}) {
        auto *part = new SmallButton({.text = name, .style = BtnStyle::green, .noShadow = true});
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The same stretch on each button asks for equal shares, a third of the width each,
        // whatever the length of the text.
        policy.setHorizontalStretch(1);
        part->setSizePolicy(policy);
        parts << part;
    }
    return new FlexRow(parts);
}

// The captions state the second argument: 0 leaves the button its own size, while 2 and 1 divide
// the remaining width, so 300 spare pixels would go 200 to 100.
QWidget *alterableRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new AlterableItem(new SmallButton({.text = u"Own size"_s, .style = BtnStyle::white}), 0));
    layout->addWidget(new AlterableItem(new SmallButton({.text = u"Share 2"_s, .style = BtnStyle::red}), 2));
    layout->addWidget(new AlterableItem(new SmallButton({.text = u"Share 1"_s, .style = BtnStyle::main}), 1));
    return row;
}

QWidget *expandable(bool open)
{
    auto *item = new ExpandableItem(
        Theme::label(open ? u"Order #12 (open)"_s : u"Order #13 (closed)"_s, 16, Theme::navy, QFont::Bold),
        Theme::label(u"2 x Coca Cola\n1 x Pizza margherita"_s, 14, Theme::text));
    // The item starts closed, so a single toggle opens it; a second one would close it again.
    if (open)
        item->toggle();
    return item;
}

// Header, body and footer share the width of 450 and have no spacing or margins between them, so
// they join up like one dialog. Change the width in all of them together, including the header's
// own argument.
QWidget *dialogParts()
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new FormDialogHeader(
        u"Form dialog header with a title long enough to wrap onto two lines"_s, 450, [] {});
    header->setFixedWidth(450);
    layout->addWidget(header);
    auto *body = new QLabel(u"  form content"_s);
    body->setAutoFillBackground(true);
    body->setFixedSize(450, 60);
    layout->addWidget(body);
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons are made without a text; appText supplies it from the context and source text
    // given, so those two must match an entry for a translation to be found.
    row->addWidget(
        appText(new SmallButton({.style = BtnStyle::white, .noShadow = true}), "Dialogs", "Cancel"));
    row->addWidget(appText(new SmallButton({.style = BtnStyle::red, .noShadow = true}), "quelby::CommentForm", "Save"));
    auto *footer = new FormDialogFooter(buttons, 62);
    footer->setFixedWidth(450);
    layout->addWidget(footer);
    return holder;
}

} // namespace

QList<Sheet> itemSheets()
{
    return {
        {u"items"_s,
            [] {
                // The widgets are created inside the function, so each making of the sheet gets
                // fresh ones; widgets kept with the list could not be handed to a second column.
                // The sheet is marked with spinner because it contains a Loader.
                return column(u"Items"_s,
                    {new BackBar(
                         u"Back bar"_s, u"Return"_s, [] {},
                         new SmallButton({.text = u"Action"_s, .style = BtnStyle::red})),
                        new AccentedItem(Theme::label(u"Accented content"_s, 16, Theme::navy)),
                        alterableRow(), flexRow(), expandable(false), expandable(true),
                        new Highlight(u"Coca Cola"_s, u"co"_s), leaderRow(u"Cash desk"_s, u"12.50"_s),
                        leaderRow(u"Card terminal"_s, u"3.00"_s), new ColorTimeLine(0.35, Theme::red),
                        new ColorTimeLine(0.8, Theme::main), new Loader, dialogParts()});
            },
            {}, {}, {.spinner = true}},
        {u"empty_states"_s,
            [] {
                return column(u"Empty states"_s,
                    {new StartLogo,
                        new NoData({.title = u"No orders"_s,
                            .text = u"New orders show here"_s,
                            .icon = u"receipt"_s,
                            .iconColor = Theme::grey}),
                        new NoOrder});
            },
            {}},
    };
}

} // namespace quelby::gallery
