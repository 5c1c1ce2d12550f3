#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quelby {

// The handle of one print job. Whoever starts a job keeps its handle and
// cancels through it: a cancel ends that job's connection only, never the
// connection of a job started before or after it.
class PrintJob
{
public:
    static std::shared_ptr<PrintJob> create() { return std::make_shared<PrintJob>(); }

    bool isCancelled() const { return _cancelled; }
    // Whether the job holds a connection a cancel would end.
    bool holdsConnection() const { return static_cast<bool>(_close); }

    // Ends the job's connection now or, when it holds none yet, the one it
    // opens later. A cancel after the job ended does nothing.
    void cancel()
    {
        _cancelled = true;
        if (std::function<void()> close = std::exchange(_close, nullptr))
            close();
    }

    // For the transport: how to end the connection the job holds from now
    // on. A job cancelled already has it ended at once.
    void holds(std::function<void()> close)
    {
        if (_cancelled) {
            close();
            return;
        }
        _close = std::move(close);
    }
    // For the transport: the job holds no connection any more.
    void released() { _close = nullptr; }

private:
    bool _cancelled = false;
    std::function<void()> _close;
};

using PrintJobPtr = std::shared_ptr<PrintJob>;

} // namespace quelby
