#pragma once

#include "promotions/promo_stats.h"

#include <array>

namespace quelby::promotions {

// The statistics of the engine's lines for the re-checks after a change:
// each kind (free or every line, with or without the paid ones) counted once
// per state of the lines and then shared by every promotion judged on that
// state. The memo keeps a shared copy of the list it counted: any write to
// the caller's list detaches it from that copy, so a changed list never
// matches and is counted anew, and an unchanged one costs no count at all.
class PromoStatMemo
{
public:
    const PromoStats &of(const QList<PosOrderItem> &lines, bool includePromo = false, bool skipPaid = false);

private:
    struct Entry
    {
        QList<PosOrderItem> lines;
        PromoStats stats;
        bool counted = false;
    };
    std::array<Entry, 4> _entries;
};

} // namespace quelby::promotions
