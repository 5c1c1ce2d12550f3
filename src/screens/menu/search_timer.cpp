/*
 * Implements the search delay with a single-shot QTimer that runs the callback given last.
 */
#include "screens/menu/search_timer.h"

#include <QPointer>
#include <QTimer>

namespace quelby {

namespace {
class QtSearchTimer final : public SearchTimer
{
public:
    explicit QtSearchTimer(QObject *owner)
        : _timer(new QTimer(owner))
    {
        _timer->setSingleShot(true);
        QObject::connect(_timer, &QTimer::timeout, _timer, [this] {
            if (_onTimeout)
                _onTimeout();
        });
    }
    ~QtSearchTimer() override
    {
        // The timer belongs to its owner and may outlive this object; stopped, it cannot call the
        // lambda with a dangling `this`.
        if (_timer)
            _timer->stop();
    }
    void start(int ms, std::function<void()> onTimeout) override
    {
        _onTimeout = std::move(onTimeout);
        // Starting a running timer restarts it: start(300) repeated after 100 ms fires at 400.
        if (_timer)
            _timer->start(ms);
    }
    void stop() override
    {
        if (_timer)
            _timer->stop();
    }
    bool isActive() const override { return _timer && _timer->isActive(); }

private:
    // Becomes null if the owner is destroyed first.
    QPointer<QTimer> _timer;
    std::function<void()> _onTimeout;
};
} // namespace

std::unique_ptr<SearchTimer> SearchTimer::system(QObject *owner)
{
    return std::make_unique<QtSearchTimer>(owner);
}

} // namespace quelby
