#include "functions_button.h"

#include "assets.h"
#include "dialogs.h"
#include "helpers/async.h"
#include "navigator.h"
#include "route_names.h"
#include "theme.h"
#include "wide_watcher.h"

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
// Stands in the dialog until the functions menu is installed.
QWidget *functionsMenuPlaceholder()
{
    auto *placeholder = new QWidget;
    placeholder->setObjectName(u"functionsMenuPlaceholder"_s);
    placeholder->setMinimumHeight(240);
    return placeholder;
}
FunctionsButton::MenuFactory &menuFactory()
{
    static FunctionsButton::MenuFactory factory;
    return factory;
}
} // namespace

void FunctionsButton::setMenuFactory(MenuFactory factory)
{
    menuFactory() = std::move(factory);
}

FunctionsButton::FunctionsButton(QWidget *parent)
    : QToolButton(parent)
    , _wide(new WideWatcher(this))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSize, kSize);
    setIconSize(QSize(28, 28));
    setIcon(Assets::icon(u"menu"_s, QSize(28, 28), Theme::main));
    setStyleSheet(u"QToolButton { border: none; }"_s);
    connect(this, &QToolButton::clicked, this, &FunctionsButton::open);
}

void FunctionsButton::open()
{
    if (_wide->wide()) {
        QWidget *menu = menuFactory() ? menuFactory()() : functionsMenuPlaceholder();
        // The menu's rows whole in the window where they fit (its last row,
        // "Settings", was cut at 1280x800 by the default height).
        fireAndForget(showFormDialog(this, tr("Functions"), menu,
                          {.titleText = [] { return tr("Functions"); },
                              .width = kDialogWidth,
                              .contentHeight = heightForWidthOf(menu)}),
            u"FunctionsButton showFormDialog"_s);
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(routes::functions);
}

} // namespace quelby
