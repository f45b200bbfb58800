// The sample world's terrain as "scripts\terrain\land.bin" holds it, read at
// its offsets: the 1,100-byte header, then the grid's width and height
// (uint32) and its positions (3 floats each, row by row); the ground between
// the vertices lies on the two triangles of each square, split from (r, c) to
// (r + 1, c + 1).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace sampleworld {

class SampleTerrain {
public:
    explicit SampleTerrain(std::string bytes) : m_Bytes(std::move(bytes))
    {
        if (m_Bytes.size() < 1108)
            return;
        m_Width = U32(1100);
        m_Height = U32(1104);
        if (m_Bytes.size() < 1108 + size_t{m_Width} * m_Height * 12 || m_Width < 2 || m_Height < 2)
            m_Width = m_Height = 0;
    }
    bool Ok() const { return m_Width > 0; }

    float Height(float x, float z) const
    {
        const Vertex origin = At(0, 0);
        const float spacing = At(0, 1).x - origin.x;
        const float fc = (x - origin.x) / spacing, fr = (z - origin.z) / spacing;
        const uint32_t c = static_cast<uint32_t>(std::clamp(std::floor(fc), 0.0f, static_cast<float>(m_Width - 2)));
        const uint32_t r = static_cast<uint32_t>(std::clamp(std::floor(fr), 0.0f, static_cast<float>(m_Height - 2)));
        const float tx = fc - static_cast<float>(c), tz = fr - static_cast<float>(r);
        const float h00 = At(r, c).y, h10 = At(r, c + 1).y, h01 = At(r + 1, c).y, h11 = At(r + 1, c + 1).y;
        if (tz >= tx)   // the triangle (r, c), (r + 1, c), (r + 1, c + 1)
            return h00 + tx * (h11 - h01) + tz * (h01 - h00);
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }

private:
    struct Vertex {
        float x, y, z;
    };
    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        std::memcpy(&v, m_Bytes.data() + at, 4);
        return v;
    }
    Vertex At(uint32_t r, uint32_t c) const
    {
        Vertex p;
        std::memcpy(&p, m_Bytes.data() + 1108 + (size_t{r} * m_Width + c) * 12, 12);
        return p;
    }

    std::string m_Bytes;
    uint32_t m_Width = 0, m_Height = 0;
};

} // namespace sampleworld
