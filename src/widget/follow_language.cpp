#include "follow_language.h"

#include <QEvent>
#include <QObject>

namespace quelby {

namespace {
// A child of the owner: a widget hands the language-change event on to its
// children, plain objects included.
class LanguageFollower : public QObject
{
public:
    LanguageFollower(QObject *owner, std::function<void()> apply)
        : QObject(owner)
        , _apply(std::move(apply))
    { }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange && _apply)
            _apply();
        return QObject::event(event);
    }

private:
    std::function<void()> _apply;
};
} // namespace

void followLanguage(QObject *owner, std::function<void()> apply)
{
    if (apply)
        apply();
    new LanguageFollower(owner, std::move(apply));
}

} // namespace quelby
