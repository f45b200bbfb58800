// Random bytes from the kernel (getrandom), for identities and nonces.

#include "platform/os/Os.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace plat {

bool GetRandomBytes(void* out, size_t size)
{
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t got = getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // getrandom may deliver less than asked: after 256 of 1000 bytes, the next pass asks for
        // the remaining 744.
        p += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

uint64_t RandomNonZeroU64()
{
    uint64_t value = 0;
    // Zero is reserved for failure, so a zero that was really drawn is thrown away and drawn
    // again.
    while (value == 0) {
        if (!GetRandomBytes(&value, sizeof(value)))
            return 0;
    }
    return value;
}

} // namespace plat
