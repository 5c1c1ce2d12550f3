#pragma once

#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;

namespace quelby {

// The language chooser of the sign-in screens: the flag and name of the
// current language; a tap opens (or closes) the menu of the three languages.
class LangDropdown : public QWidget
{
    Q_OBJECT
public:
    struct Language
    {
        QString code {};
        QString name {};
    };
    // In the menu's order; the names are the same in every language.
    static QList<Language> languages();
    // The name of a language code; empty for another code.
    static QString nameOf(const QString &code);

    // `setLocale` switches the application's language to the picked code.
    // `current` is the language shown; empty: the default locale's.
    explicit LangDropdown(std::function<void(const QString &)> setLocale, const QString &current = {},
        QWidget *parent = nullptr);

    QString current() const { return _current; }
    // The application's language changed.
    void setCurrent(const QString &code);
    QPushButton *button() const { return _button; }
    QMenu *menu() const { return _menu; }
    // Picks a language as if chosen from the menu.
    void pick(const QString &code);

private:
    void toggleMenu();

    std::function<void(const QString &)> _setLocale {};
    QString _current;
    QPushButton *_button;
    QMenu *_menu;
};

} // namespace quelby
