/*
 * Binds the four text keys of a terminal record to members in a table built on first use.
 */
#include "models/api/dojo_terminal.h"

namespace quelby {

const Fields<DojoTerminal> &DojoTerminal::fields()
{
    static const Fields<DojoTerminal> f {
        text("tid", &DojoTerminal::tid),
        text("status", &DojoTerminal::status),
        text("currency", &DojoTerminal::currency),
        text("location", &DojoTerminal::location),
    };
    return f;
}

} // namespace quelby
