// The save-stream primitives over a damaged stream: the input's first byte
// gives the number of reads, the next bytes which read each is (and the
// buffer a text is read into), the rest is the file they read.
#include "tests/fuzz/FuzzTarget.h"

#include "core/base/Orientation.h"
#include "core/base/SaveStream.h"
#include "platform/math/VMath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

FUZZ_TARGET(save_stream)(const uint8_t* data, size_t size)
{
    size_t reads = size > 0 ? data[0] % 32 : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    if (reads > size)
        reads = size;
    const uint8_t* ops = data;
    data += reads;
    size -= reads;
    FILE* file = fuzz::OpenInput(data, size);
    for (size_t i = 0; i < reads; ++i) {
        const uint8_t op = ops[i];
        switch (op % 7) {
        case 0: {
            int32_t v = 7;
            if (!ReadInt32(&v, file))
                FUZZ_CHECK(v == 7);   // a failed read leaves its output alone
            break;
        }
        case 1: {
            float v = 0.5f;
            if (!ReadFloat(&v, file))
                FUZZ_CHECK(v == 0.5f);
            break;
        }
        case 2: {
            bool v = false;
            ReadBool(&v, file);
            break;
        }
        case 3: {
            vm::Float3 v{1.0f, 2.0f, 3.0f};
            if (!ReadVector3(&v, file))
                FUZZ_CHECK(v.x == 1.0f && v.y == 2.0f && v.z == 3.0f);
            break;
        }
        case 4: {
            // Texts into buffers from 1 to 256 bytes, on the heap so that a
            // byte written past the end is caught.
            const size_t capacity = 1 + (op >> 3) * 8;
            std::vector<char> text(capacity, 'x');
            const bool read = ReadString(file, text.data(), capacity);
            FUZZ_CHECK(fuzz::IsTerminated(text.data(), capacity));
            if (!read)
                FUZZ_CHECK(text[0] == 0);
            break;
        }
        case 5: {
            strOrientation o{};
            ReadOrientation(file, &o);
            break;
        }
        case 6: {
            std::vector<uint8_t> bytes(op >> 3);
            ReadBytes(bytes.data(), file, bytes.size());
            break;
        }
        }
    }
    std::fclose(file);
}
