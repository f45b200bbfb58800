// The world's bezier file (".bzr"): the node reader, then the path queries
// and one mover over every node, as the world start and the frames use them.
#include "tests/fuzz/FuzzTarget.h"

#include "core/actions/BezierMovers.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Water.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

bool Finite(const vm::Float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

FUZZ_TARGET(bezier_paths)(const uint8_t* data, size_t size)
{
    FreeBezierNodes();
    FUZZ_CHECK(LoadBezierNodes(fuzz::OpenInput(data, size)));

    std::set<const strBezierNode*> nodes;
    for (const strBezierNode* node = FirstBezierNode(); node; node = node->pOlder)
        FUZZ_CHECK(nodes.insert(node).second);
    FUZZ_CHECK(static_cast<int>(nodes.size()) == BezierNodeCount());
    for (const strBezierNode* node : nodes) {
        FUZZ_CHECK(fuzz::IsTerminated(node->szName, sizeof(node->szName)));
        FUZZ_CHECK(fuzz::IsTerminated(node->gameai_set, sizeof(node->gameai_set)));
        FUZZ_CHECK(fuzz::IsTerminated(node->gameai_unset, sizeof(node->gameai_unset)));
        FUZZ_CHECK(fuzz::IsTerminated(node->give_action_to_mesh, sizeof(node->give_action_to_mesh)));
        FUZZ_CHECK(!node->pNext || nodes.count(node->pNext) == 1);
        FUZZ_CHECK(node->iNumPoints == (node->pNext ? BEZIER_NODE_POINTS : 2));
    }

    // The queries of every named node: each ends, whatever the path's shape.
    int asked = 0;
    for (const strBezierNode* node : nodes) {
        if (!node->szName[0] || ++asked > 8)
            continue;
        vm::Float3 position{}, direction{};
        const double length = GetBezierPathLength(node->szName);
        FUZZ_CHECK(!(length < 0.0));
        GetBezierPointByName(&position, &direction, length * 0.5, node->szName);
        GetBezierPointByName(&position, &direction, 1e6, node->szName);
        vm::Float3 closest{};
        double along = -1.0;
        const vm::Float3 point{1.0f, 2.0f, 3.0f};
        FindClosestBezierPoint(node->szName, &point, &closest, &along);
        if (Finite(node->pos) && std::isfinite(length))
            FUZZ_CHECK(along >= 0.0);
    }

    // One mover started on the newest node, moved for a few long frames.
    const strBezierNode* first = FirstBezierNode();
    if (first && first->szName[0]) {
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        HOBJECT object = Engine.AddObject(&params);
        FUZZ_CHECK(object != nullptr);
        strBezierMovingParameter parameter;
        InitBezierMovingParameter(&parameter);
        std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "%s", first->szName);
        parameter.bEnabled = 1;
        parameter.iLaps = 2;
        SetObjectBezierParameter(&parameter, object);
        StartObjectBezier(object);
        for (int frame = 0; frame < 4; ++frame)
            MoveObjectOnBezier(object, 5.0f);
        FUZZ_CHECK(!object->pBezierState || !object->pBezierState->pNode ||
                   nodes.count(object->pBezierState->pNode) == 1);
        Engine.DeleteObject(object);
    }

    // The rivers' strips of the paths marked "generate_river": within the
    // vertex table whatever the widths and steps, every index on a vertex.
    EWater::BuildStrips();
    const uint32_t vertices = EWater::m_dwTriangles * 2;
    FUZZ_CHECK(vertices <= MAX_WATER_VERTICES);
    for (uint32_t i = 0; i < EWater::m_dwTriangles * 3; ++i)
        FUZZ_CHECK(EWater::m_pIndices[i] < vertices);
    FreeBezierNodes();
}
