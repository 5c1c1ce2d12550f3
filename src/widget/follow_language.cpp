#include "follow_language.h"

#include <QEvent>
#include <QObject>

namespace quelby {

namespace {
// Lives as a child of the owner and watches the owner's own events. It acts
// before the owner hands the language-change event on to its children: a
// widget walks a copy of its children list, so texts that rebuild children
// (tabs, rows) must run before that copy is taken, never from within it.
class LanguageFollower : public QObject
{
public:
    LanguageFollower(QObject *owner, std::function<void()> apply)
        : QObject(owner)
        , _apply(std::move(apply))
    {
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::LanguageChange && _apply)
            _apply();
        return QObject::eventFilter(watched, event);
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
