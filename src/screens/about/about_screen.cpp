/*
 * Stacks a back bar over the About box on a white page. The navigator is looked up when the bar's
 * callback runs, and without one nothing happens.
 */
#include "screens/about/about_screen.h"

#include "screens/about/about_info.h"
#include "widget/back_bar.h"
#include "widget/follow_language.h"
#include "widget/navigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

AboutScreen::AboutScreen(QWidget *parent)
    : QWidget(parent)
{
    _bar = new BackBar(title(), {}, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    followLanguage(_bar, [this] { _bar->titleLabel()->setText(title()); });
    _info = new AboutInfo(false);
    setAutoFillBackground(true);
    // The Window colour is what the automatic background fill paints with.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_info, 1);
}

} // namespace quelby
