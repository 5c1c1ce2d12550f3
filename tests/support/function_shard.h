#pragma once

// One CTest entry of a long test program: the variable
// QUELBY_TEST_FUNCTION_SHARD ("index/count", set by tests/CMakeLists.txt)
// gives each entry every count-th test function of the program, so that no
// entry runs for long. Without the variable the program runs as Qt Test
// runs it, every function or those its command line names (a command line with
// arguments is always taken as it is).

class QObject;

namespace quelby::test {

int execShard(QObject *testObject, int argc, char *argv[]);

} // namespace quelby::test
