/*
 * Fills the page with one bold grey label, centred both ways, that holds the route string as
 * given, without translation.
 */
#include "screens/placeholder_screen.h"

#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

PlaceholderScreen::PlaceholderScreen(const QString &route, QWidget *parent)
    : QWidget(parent)
    , _route(route)
{
    auto *name = Theme::label(route, 28, Theme::grey, QFont::Bold);
    name->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name);
}

} // namespace quelby
