// Included before every test source of a test program built alone: its
// QTEST_*MAIN runs the test through execShard, which can split the program's
// functions between several CTest entries (function_shard.h).
#pragma once

#include <QtTest/qtest.h>

#include "function_shard.h"

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return quelby::test::execShard(&tc, argc, argv);                                                     \
    }

// A test whose program must start its own way (a child process to kill runs
// before any application exists) names the function that does main()'s work.
#define QUELBY_TEST_OWN_MAIN(function)                                                                       \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        return function(argc, argv);                                                                         \
    }
