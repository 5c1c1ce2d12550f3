/*
 * Checks that debounce runs just the last call of a burst, after its delay, and that results and
 * errors come back through the awaited task. Recorder supplies the wrapped function and keeps the
 * arguments it was run with, caught turns a thrown error into a string that can be compared, and
 * test::runTask takes each task to its result.
 */
#include "helpers/debounce.h"
#include "run_task.h"

#include <QElapsedTimer>
#include <QTest>

using namespace quelby;

namespace {

struct Recorder
{
    QList<int> calls;

    std::function<QCoro::Task<int>(int)> function()
    {
        // The lambda holds a bare pointer to the recorder, so the recorder must outlive the
        // debounced wrapper; the tests declare it first.
        return [this](int value) -> QCoro::Task<int> { return record(value); };
    }

    QCoro::Task<int> record(int value)
    {
        calls << value;
        co_return value * 10;
    }
};

// The text of the error the task ends with; empty when it ends normally.
template <class T> QCoro::Task<QString> caught(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

class TestDebounce : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheLastOfABurstRuns()
    {
        Recorder recorder;
        auto debounced = debounce<int, int>(recorder.function(), 50);
        auto first = debounced(1);
        auto second = debounced(2);
        auto third = debounced(3);
        // The replaced calls end without a result and without a run.
        QCOMPARE(test::runTask(std::move(first)), std::nullopt);
        QCOMPARE(test::runTask(std::move(second)), std::nullopt);
        QCOMPARE(test::runTask(std::move(third)), std::optional<int>(30));
        QCOMPARE(recorder.calls, QList<int> {3});
    }

    void aSingleCallRunsAfterTheDelay()
    {
        Recorder recorder;
        auto debounced = debounce<int, int>(recorder.function(), 100);
        QElapsedTimer clock;
        clock.start();
        auto call = debounced(7);
        QVERIFY(!call.isReady());
        QVERIFY(recorder.calls.isEmpty());
        QCOMPARE(test::runTask(std::move(call)), std::optional<int>(70));
        // Accepts 90 ms for a delay of 100, so a timer that fires slightly early does not fail the
        // test.
        QVERIFY(clock.elapsed() >= 90);
        QCOMPARE(recorder.calls, QList<int> {7});
    }

    void wrappersKeepTheirOwnTimers()
    {
        Recorder recorder;
        auto a = debounce<int, int>(recorder.function(), 30);
        auto b = debounce<int, int>(recorder.function(), 30);
        // Both calls are pending together: with a shared timer b(2) would replace a(1), and the
        // first result would be nullopt instead of 10.
        auto fromA = a(1);
        auto fromB = b(2);
        QCOMPARE(test::runTask(std::move(fromA)), std::optional<int>(10));
        QCOMPARE(test::runTask(std::move(fromB)), std::optional<int>(20));
    }

    void theFunctionsErrorReachesTheCaller()
    {
        auto failing = debounce<int, int>(
            [](int) -> QCoro::Task<int> {
                throw std::runtime_error("search failed");
                // Never reached, but co_return makes the lambda a coroutine, so the exception is
                // kept in the task instead of leaving the call itself.
                co_return 0;
            },
            10);
        QCOMPARE(test::runTask(caught(failing(1))), QStringLiteral("search failed"));
    }

    void timerStates()
    {
        DebounceTimer timer(10);
        QVERIFY(!timer.isCompleted());
        timer.cancel();
        QVERIFY(timer.isCompleted());
        // A future taken after cancel() still ends with the cancellation error.
        QCOMPARE(test::runTask(caught(timer.future())), QStringLiteral("debounce cancelled"));
        DebounceTimer normal(10);
        test::runTask(normal.future());
        QVERIFY(normal.isCompleted());
    }
};

QTEST_GUILESS_MAIN(TestDebounce)
#include "tst_debounce.moc"
