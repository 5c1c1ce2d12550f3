#include "function_shard.h"

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QTest>

#include <vector>

namespace quelby::test {

namespace {

// The functions Qt Test runs: private slots without arguments that are not
// a data function or one of the four fixtures.
QList<QByteArray> testFunctions(const QMetaObject *meta)
{
    static const QList<QByteArray> fixtures {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    QList<QByteArray> names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || method.returnMetaType().id() != QMetaType::Void)
            continue;
        const QByteArray name = method.name();
        if (name.endsWith("_data") || fixtures.contains(name))
            continue;
        names.append(name);
    }
    return names;
}

} // namespace

int execShard(QObject *testObject, int argc, char *argv[])
{
    // A child the test starts from its own program must not take the share
    // again, nor one given functions on its command line.
    const QList<QByteArray> shard = qgetenv("QUELBY_TEST_FUNCTION_SHARD").split('/');
    qunsetenv("QUELBY_TEST_FUNCTION_SHARD");
    bool indexRead = false;
    bool countRead = false;
    const int index = shard.size() == 2 ? shard.at(0).toInt(&indexRead) : -1;
    const int count = shard.size() == 2 ? shard.at(1).toInt(&countRead) : 0;
    if (!indexRead || !countRead || count < 1 || index < 0 || index >= count || argc > 1)
        return QTest::qExec(testObject, argc, argv);

    QList<QByteArray> chosen;
    const QList<QByteArray> all = testFunctions(testObject->metaObject());
    for (qsizetype i = index; i < all.size(); i += count)
        chosen.append(all.at(i));
    if (chosen.isEmpty())
        return 0;
    std::vector<char *> arguments(argv, argv + argc);
    for (QByteArray &name : chosen)
        arguments.push_back(name.data());
    arguments.push_back(nullptr);
    return QTest::qExec(testObject, static_cast<int>(arguments.size()) - 1, arguments.data());
}

} // namespace quelby::test
