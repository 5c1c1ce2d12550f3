/*
 * Specialises BackBar for pages whose owner supplies the title, while the bar itself keeps the
 * back button's label in the current language.
 */
#include "screens/settings/settings_bar.h"

#include "widget/bar_back_button.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

namespace quelby {

SettingsBar::SettingsBar(const QString &title, std::function<void()> backAction, QWidget *parent)
    : BackBar(title, tr("Back"), std::move(backAction), nullptr, parent)
{ }

void SettingsBar::setTitle(const QString &title)
{
    titleLabel()->setText(title);
}

void SettingsBar::changeEvent(QEvent *event)
{
    BackBar::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        backButton()->setLabel(tr("Back"));
        // The bar makes room for the new label.
        QResizeEvent resize(size(), size());
        // Called directly because the bar's own size is unchanged, so Qt would send no resize
        // event.
        resizeEvent(&resize);
    }
}

} // namespace quelby
