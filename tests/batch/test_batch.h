// Included before every test source of a batched build (QUELBY_UNITY), where
// several test programs are compiled as one executable: each QTEST_*MAIN then
// registers its test under its file's name instead of defining main(), and
// test_batch_main.cpp runs the test that QUELBY_BATCHED_TEST names.
#pragma once

#include <QtTest/qtest.h>

#include "../support/function_shard.h"

namespace quelby::test_batch {

using Main = int (*)(int argc, char *argv[]);

// Registers the test of the given source file; always true.
bool add(const char *sourceFile, Main main);

} // namespace quelby::test_batch

// The body of Qt's own QTEST_MAIN_WRAPPER, in a function of its own, run
// through execShard (function_shard.h).
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    static int quelbyBatchedMain_##TestObject(int argc, char *argv[])                                        \
    {                                                                                                        \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return quelby::test::execShard(&tc, argc, argv);                                                     \
    }                                                                                                        \
    [[maybe_unused]] static const bool quelbyBatched_##TestObject                                            \
        = quelby::test_batch::add(__FILE__, &quelbyBatchedMain_##TestObject);

// A test whose program must start its own way (a child process to kill runs
// before any application exists) names the function that does main()'s work;
// here it is registered like any other test of the batch.
#define QUELBY_TEST_OWN_MAIN(function)                                                                       \
    [[maybe_unused]] static const bool quelbyBatchedOwn_##function                                           \
        = quelby::test_batch::add(__FILE__, &function);
