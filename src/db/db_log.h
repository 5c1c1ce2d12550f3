#pragma once

#include "helpers/log_helper.h"
#include "models/pos_model.h"

namespace quelby {

// A debug line of the database layer. Debug lines reach only the console
// logger, which prints nothing outside development builds, so the text (often
// a whole row) is built only where it can show.
template <class MakeText> inline void dbTrace([[maybe_unused]] MakeText &&makeText)
{
#ifdef QUELBY_DEV_BUILD
    logd(makeText());
#endif
}

// A row as a log line shows it: JSON text without the secret entries
// ("pin", "token", "sid", ...).
inline QString rowLogText(const Row &row)
{
    return logJson(row);
}

} // namespace quelby
