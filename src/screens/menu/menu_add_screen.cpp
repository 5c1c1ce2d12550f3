/*
 * Stacks a back bar over the form for one product; the bar pops the page, and the form gets the
 * argument with isDialog false.
 */
#include "screens/menu/menu_add_screen.h"

#include "screens/menu/menu_add_form.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"
#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

MenuAddScreen::MenuAddScreen(ProviderTree &providers, MenuAddScreenArg arg, QWidget *parent)
    : QWidget(parent)
{
    // Copied out first because arg is moved into the form below, while the title callback still
    // needs the name.
    const QString name = arg.menu.name;
    _bar = new BackBar(name, {}, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    followLanguage(_bar, [this, name] { _bar->titleLabel()->setText(name + u" - "_s + tr("Modifiers")); });
    _form = new MenuAddForm(providers, std::move(arg), false);
    // A child widget paints its Window colour only with auto-fill on.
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
