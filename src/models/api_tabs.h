#pragma once

namespace quelby {

// The tab of the online waiter mode. Held in memory only.
enum class ApiTabs { orders, tables, queue };

} // namespace quelby
