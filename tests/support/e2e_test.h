#pragma once

// What every end-to-end program sets up alike: the application's theme once,
// and for each test a fresh service and till, gone again after it (the till
// first: it may still wait on the service's server). A program with more
// terminals, or a clock, adds them in `setUp` and lets them go in
// `tearDown`, which runs once the till has gone.

#include "e2e_terminal.h"

#include <QObject>

#include <memory>

namespace quelby::test {

class E2eTest : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<E2eService> _service;
    std::unique_ptr<E2eTerminal> _till;

    virtual void setUp() { }
    virtual void tearDown() { }

private slots:
    void initTestCase();
    void init();
    void cleanup();
};

} // namespace quelby::test
