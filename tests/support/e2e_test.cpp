/*
 * Builds and dismantles the fixtures that Qt Test wraps around test functions.
 */
#include "e2e_test.h"

#include "navigator_fixture.h"

namespace quelby::test {

void E2eTest::initTestCase()
{
    NavigatorFixture themed;
}

void E2eTest::init()
{
    _service = std::make_unique<E2eService>();
    _till = std::make_unique<E2eTerminal>();
    // Runs last, so an override can already use both members.
    setUp();
}

void E2eTest::cleanup()
{
    _till.reset();
    tearDown();
    _service.reset();
}

} // namespace quelby::test
