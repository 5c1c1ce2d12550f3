#pragma once

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace quelby {

// A one-time event that coroutines can await. It is held by a shared pointer,
// so that a waiting coroutine keeps it alive whoever else lets it go;
// completing it twice is harmless, and waiting on a completed one returns at
// once.
class Completion : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<Completion> create() { return std::make_shared<Completion>(); }

    bool isDone() const { return _done; }
    void complete();

    static QCoro::Task<> wait(std::shared_ptr<Completion> completion);

signals:
    void done();

private:
    bool _done = false;
};

} // namespace quelby
