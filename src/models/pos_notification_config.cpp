#include "models/pos_notification_config.h"

namespace quelby {

const Fields<PosNotificationConfig> &PosNotificationConfig::fields()
{
    using R = PosNotificationConfig;
    // The two switches are plain JSON booleans: a number such as 1 is refused.
    static const Fields<R> f {
        integer("type", &R::type),
        boolean("enable", &R::enable),
        boolean("enable_all", &R::enableAll),
    };
    return f;
}

} // namespace quelby
