// The terrain's collision: 20 x 20 static triangle-mesh strips over the
// terrain's height grid, each with a BVH over its own vertices.
#include "physics/Physics.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "environment/Terrain.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* TERRAIN_MARKER_FILE = "prefabs\\special\\marker.x";
constexpr const char* TERRAIN_MARKER_NAME = "terrain physics";
constexpr float TERRAIN_FRICTION = 1.0f;
// Neighbouring strips share this many rows or columns.
constexpr uint32_t STRIP_OVERLAP = 2;

// The grid rows (or columns) of band `band` of a side of `count` vertices:
// bands of `count / 20` (at least 1) that overlap their neighbour by two,
// the last one reaching the grid's last row. False when the band starts at
// or past the last row and so holds no quad.
bool StripBand(uint32_t band, uint32_t count, uint32_t* first, uint32_t* rows)
{
    const uint32_t step = std::max<uint32_t>(1, count / TERRAIN_STRIP_BANDS);
    *first = band * step;
    if (*first + 1 >= count)
        return false;
    const uint32_t left = count - *first;
    *rows = band + 1 < static_cast<uint32_t>(TERRAIN_STRIP_BANDS) ? std::min(step + STRIP_OVERLAP, left) : left;
    return true;
}

} // namespace

void EPhysics::CreateTerrainPhysics()
{
    m_hTerrainMarker = Engine.AddObjectFromFile(OBJECT_MESH, TERRAIN_MARKER_FILE, 0, 0, nullptr, nullptr, nullptr);
    if (m_hTerrainMarker) {
        std::snprintf(m_hTerrainMarker->szName, sizeof(m_hTerrainMarker->szName), "%s", TERRAIN_MARKER_NAME);
        m_hTerrainMarker->bTerrain = 1;
        m_hTerrainMarker->bWorldFile = 1;
        m_TerrainMarkerPesel = m_hTerrainMarker->Pesel;
    }

    const strTerrainGrid grid = Terrain.GetGrid();
    if (!grid.pPositions || grid.dwWidth == 0 || grid.dwHeight == 0) {
        Console.Print("Terrain data missing!");
        return;
    }
    if (!m_dynamicsWorld) {
        Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
        return;
    }
    const btVector3 worldMin(m_vWorldMin.x, m_vWorldMin.y, m_vWorldMin.z);
    const btVector3 worldMax(m_vWorldMax.x, m_vWorldMax.y, m_vWorldMax.z);

    for (uint32_t i = 0; i < static_cast<uint32_t>(TERRAIN_STRIP_BANDS); ++i) {
        uint32_t r0 = 0;
        uint32_t rows = 0;
        if (!StripBand(i, grid.dwHeight, &r0, &rows))
            continue;
        for (uint32_t j = 0; j < static_cast<uint32_t>(TERRAIN_STRIP_BANDS); ++j) {
            uint32_t c0 = 0;
            uint32_t columns = 0;
            if (!StripBand(j, grid.dwWidth, &c0, &columns))
                continue;
            strTerrainStrip& strip = m_TerrainStrips[i * TERRAIN_STRIP_BANDS + j];

            strip.pVertices = new float[static_cast<size_t>(rows) * columns * 4];
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c) {
                    const vm::Float3& p = grid.pPositions[static_cast<size_t>(r0 + r) * grid.dwWidth + c0 + c];
                    float* v = strip.pVertices + (static_cast<size_t>(r) * columns + c) * 4;
                    v[0] = p.x;
                    v[1] = p.y;
                    v[2] = p.z;
                    v[3] = 0.0f;
                }
            const uint32_t triangles = 2 * (rows - 1) * (columns - 1);
            strip.pIndices = new int32_t[static_cast<size_t>(triangles) * 3];
            int32_t* index = strip.pIndices;
            for (uint32_t r = 0; r + 1 < rows; ++r)
                for (uint32_t c = 0; c + 1 < columns; ++c) {
                    const int32_t v = static_cast<int32_t>(r * columns + c);
                    const int32_t below = v + static_cast<int32_t>(columns);
                    *index++ = v;
                    *index++ = below;
                    *index++ = below + 1;
                    *index++ = v;
                    *index++ = below + 1;
                    *index++ = v + 1;
                }

            strip.pIndexVertexArray =
                new btTriangleIndexVertexArray(static_cast<int>(triangles), strip.pIndices, 3 * sizeof(int32_t),
                                               static_cast<int>(rows * columns), strip.pVertices, 4 * sizeof(float));
            if (!strip.pIndexVertexArray) {
                Console.Print("FAILED to create Terrain Physics indvertexArray");
                continue;
            }
            strip.pShape = new btBvhTriangleMeshShape(strip.pIndexVertexArray, true, worldMin, worldMax, true);
            if (!strip.pShape) {
                Console.Print("FAILED to create Terrain Physics trimeshShape");
                continue;
            }
            strip.pMotionState = new btDefaultMotionState(btTransform::getIdentity());
            strip.pBody = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, strip.pMotionState, strip.pShape));
            if (!strip.pBody) {
                Console.Print("FAILED to create Terrain Physics pRigidBody");
                continue;
            }
            AddToWorld(strip.pBody);
            strip.pBody->setUserPointer(m_hTerrainMarker);
            strip.pBody->setFriction(TERRAIN_FRICTION);
        }
    }
}

void EPhysics::DeleteTerrainPhysics()
{
    // The world's objects may have been deleted before: only the marker
    // itself is deleted, never another object in its slot.
    if (m_hTerrainMarker && m_hTerrainMarker->bActive && m_hTerrainMarker->Pesel == m_TerrainMarkerPesel)
        Engine.DeleteObject(m_hTerrainMarker);
    m_hTerrainMarker = nullptr;
    Console.Print("EPhysics::DeleteTerrainPhysics");
    // Before a terrain loads, and in worlds without one, every record is empty.
    for (strTerrainStrip& strip : m_TerrainStrips) {
        if (strip.pBody && m_dynamicsWorld)
            m_dynamicsWorld->removeRigidBody(strip.pBody);
        delete strip.pBody;
        delete strip.pShape;
        delete strip.pIndexVertexArray;
        delete strip.pMotionState;
        delete[] strip.pIndices;
        delete[] strip.pVertices;
        strip = strTerrainStrip{};
    }
    Console.Print("exiting EPhysics::DeleteTerrainPhysics ok");
}
