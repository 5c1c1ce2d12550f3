#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace quelby {

// The restartable delay of the menu search: start() (re)arms it, and when it
// runs out the callback given to start() runs. Tests give the search form a
// timer they fire themselves, so that no test waits for real time.
class SearchTimer
{
public:
    virtual ~SearchTimer() = default;
    virtual void start(int ms, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // The timer of the running program, on the event loop.
    static std::unique_ptr<SearchTimer> system(QObject *owner);
};

using SearchTimerFactory = std::function<std::unique_ptr<SearchTimer>(QObject *owner)>;

} // namespace quelby
