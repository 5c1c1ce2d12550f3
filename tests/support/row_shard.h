#pragma once

// One CTest entry of a long data table: the variable QUELBY_TEST_SHARD
// ("index/count", set by tests/CMakeLists.txt) gives each entry every
// count-th row of the table, so that no entry runs for long. Without the
// variable every row is taken.

#include <QByteArray>
#include <QList>
#include <QTest>
#include <QtGlobal>

// First in a data-driven test function: a table with no row in this entry
// still calls its function once, without data, which then skips.
#define QUELBY_SKIP_WITHOUT_ROWS()                                                                           \
    do {                                                                                                     \
        if (!QTest::currentDataTag())                                                                        \
            QSKIP("no row of this table runs in this entry");                                                \
    } while (false)

namespace quelby::test {

class RowShard
{
public:
    RowShard()
    {
        const QList<QByteArray> parts = qgetenv("QUELBY_TEST_SHARD").split('/');
        if (parts.size() != 2)
            return;
        bool indexRead = false;
        bool countRead = false;
        const int index = parts.at(0).toInt(&indexRead);
        const int count = parts.at(1).toInt(&countRead);
        if (indexRead && countRead && count > 0 && index >= 0 && index < count) {
            _index = index;
            _count = count;
        }
    }

    // Whether the next row of the table runs in this entry.
    bool take() { return _next++ % _count == _index; }
    // Whether a small table runs here as a whole (in the first entry).
    bool takeAll() const { return _index == 0; }

private:
    int _index = 0;
    int _count = 1;
    int _next = 0;
};

} // namespace quelby::test
