#pragma once

#include "screens/order/order_calls.h"

namespace quelby {

class ProviderTree;

// The order screen's calls, run by the order engine and the open-order store
// of the tree. Each call finds them when it runs, so a screen outliving a
// sign-out calls nothing that is gone; without the engine a call refuses
// with "session_expired", as the engine does without a session.
OrderCalls engineOrderCalls(ProviderTree &providers);

} // namespace quelby
