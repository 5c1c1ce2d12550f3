/*
 * Shows the current language on a button and offers the known ones in a menu. A choice in the menu
 * goes to pick(), which calls the owner's setLocale and then updates the button through
 * setCurrent(). setCurrent() alone changes just what is shown, so the owner can call it after a
 * language change without setting off another one.
 */
#include "lang_dropdown.h"

#include "assets.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

namespace quelby {

QList<LangDropdown::Language> LangDropdown::languages()
{
    // Each code is also the asset name of its flag, so a new language needs an icon of that name.
    return {{QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("it"), QStringLiteral("Italiano")}};
}

QString LangDropdown::nameOf(const QString &code)
{
    for (const Language &language : languages()) {
        if (language.code == code)
            return language.name;
    }
    return {};
}

LangDropdown::LangDropdown(
    std::function<void(const QString &)> setLocale, const QString &current, QWidget *parent)
    : QWidget(parent)
    , _setLocale(std::move(setLocale))
    , _button(new QPushButton(this))
    , _menu(new QMenu(this))
{
    _button->setFixedSize(150, 48);
    _button->setFlat(true);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setFont(Theme::font(16));
    _button->setIconSize(QSize(30, 20));
    // The click that closes the open menu must not open it again.
    _button->setAttribute(Qt::WA_NoMouseReplay);
    connect(_button, &QPushButton::clicked, this, &LangDropdown::toggleMenu);
    for (const Language &language : languages()) {
        QAction *action = _menu->addAction(Assets::icon(language.code, QSize(30, 20)), language.name);
        connect(action, &QAction::triggered, this, [this, code = language.code] { pick(code); });
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_button);
    // The locale's name holds language and country: "es_ES" is cut at the underscore to "es".
    setCurrent(current.isEmpty() ? QLocale().name().section(u'_', 0, 0) : current);
}

void LangDropdown::setCurrent(const QString &code)
{
    _current = code;
    const QString name = nameOf(code);
    _button->setText(name);
    // A code outside languages() leaves the button without text or icon, though current() still
    // returns it.
    _button->setIcon(name.isEmpty() ? QIcon() : Assets::icon(code, QSize(30, 20)));
}

void LangDropdown::toggleMenu()
{
    if (_menu->isVisible()) {
        _menu->close();
        return;
    }
    _menu->popup(_button->mapToGlobal(QPoint(0, _button->height())));
}

void LangDropdown::pick(const QString &code)
{
    _menu->close();
    if (_setLocale)
        _setLocale(code);
    setCurrent(code);
}

} // namespace quelby
