// The online layer's engine behind OnlinePeer: one ENet host, its links, the
// query socket, tickets. Only the layer's own files include this.
#pragma once

#include "platform/online/Online.h"

namespace plat {

class OnlineEndpoint;

} // namespace plat
