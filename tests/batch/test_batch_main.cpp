// main() of a batched test executable: runs the one test that the variable
// QUELBY_BATCHED_TEST (or else the first argument) names, as that test's own
// program would, so CTest still runs every test in a process of its own.
#include "test_batch.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace quelby::test_batch {

namespace {

constexpr const char *kVariable = "QUELBY_BATCHED_TEST";

std::map<std::string, Main> &registry()
{
    static std::map<std::string, Main> tests;
    return tests;
}

} // namespace

bool add(const char *sourceFile, Main main)
{
    const std::string name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString();
    if (!registry().emplace(name, main).second) {
        std::fprintf(stderr, "test batch: two tests named %s\n", name.c_str());
        std::abort();
    }
    return true;
}

} // namespace quelby::test_batch

int main(int argc, char *argv[])
{
    using namespace quelby::test_batch;
    std::string name = qEnvironmentVariable(kVariable).toStdString();
    if (name.empty() && argc > 1 && registry().count(argv[1]) != 0) {
        name = argv[1];
        // The test's own arguments follow its name.
        std::memmove(argv + 1, argv + 2, sizeof(char *) * static_cast<size_t>(argc - 1));
        --argc;
    }
    const auto test = registry().find(name);
    if (test == registry().end()) {
        std::fprintf(
            stderr, "usage: %s TEST [test arguments] (or %s=TEST); tests here:\n", argv[0], kVariable);
        for (const auto &entry : registry())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // A test that starts its own program again (a child to kill, say) gets
    // the same test in it.
    qputenv(kVariable, QByteArray::fromStdString(name));
    QCoreApplication::setApplicationName(QString::fromStdString(name));
    return test->second(argc, argv);
}
