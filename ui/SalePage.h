// Stand-in for the menus' sale page (bale buyer and sale points) until the
// menus and HUD work builds it: only its pay-out, without a page. Main
// thread only.
#pragma once

#include <cstdint>

namespace SalePage {

// The player is paid the value of the goods the stations valued last
// (`Money` += the delivered value) and the goods at the current station are
// taken; what was paid.
int32_t PayOut();

} // namespace SalePage
