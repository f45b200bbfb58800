// Bezier paths: reading the world's bezier file, linking and sampling the
// nodes, and the path queries (points, directions, lengths, closest points).
#include "core/actions/BezierMovers.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "world/WorldMgr.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr float DEFAULT_RIVER_WIDTHS[2] = {8.0f, 24.0f};
constexpr float FIRST_BEST_DISTANCE = 9999999.0f;
constexpr int CLOSEST_STEPS = 200;
constexpr double CLOSEST_STEP_SHARE = 0.005;

strBezierNode* g_Nodes = nullptr;     // newest first
int g_NodeCount = 0;
// The same nodes in a table, oldest first: the linking reads them without
// walking the list (on a large file the walk's reads, each waiting for the
// one before, cost more than all the rest of the linking).
std::vector<strBezierNode*> g_NodeTable;
uint8_t g_bWorldPaths = 0;            // the world's bezier file was read

vm::Vector Load(const vm::Float3& f) { return vm::LoadFloat3(f); }

vm::Float3 Store(vm::Vector v)
{
    vm::Float3 f;
    vm::StoreFloat3(f, v);
    return f;
}


float Token(const char* line, int n) { return static_cast<float>(CStrToDouble(GetToken(line, n))); }
bool Flag(const char* line) { return CStrToLong(GetToken(line, 1)) != 0; }

vm::Float3 Vector3(const char* line) { return vm::Float3{Token(line, 1), Token(line, 2), Token(line, 3)}; }

strBezierNode* NewNode(const char* line)
{
    strBezierNode* node = new strBezierNode{};
    node->fRiverWidth[0] = DEFAULT_RIVER_WIDTHS[0];
    node->fRiverWidth[1] = DEFAULT_RIVER_WIDTHS[1];
    const char* rest = GetLineRest(line);
    if (rest[0])
        safe_string_copy(rest, "bezier_node", BEZIER_NODE_NAME, node->szName);
    node->pOlder = g_Nodes;
    g_Nodes = node;
    g_NodeTable.push_back(node);
    ++g_NodeCount;
    return node;
}

void CopyNodeText(const char* line, const char* label, char* field)
{
    const char* rest = GetLineRest(line);
    if (rest[0])
        safe_string_copy(rest, label, BEZIER_NODE_TEXT, field);
}

constexpr const char* NODE_KEYWORDS[] = {
    "nr", "pos", "ksztalt1", "ksztalt2", "road_beginning", "generate_river", "fixed_rotation",
    "interpolation_rotation", "dont_follow", "emit_bomb", "gameai_set", "gameai_unset", "give_action_to_mesh",
    "blocker", "dont_render", "pause_in_node", "pause_pause_time", "values", "next_in_path_nr"};

bool IsNodeLine(const char* line)
{
    for (const char* keyword : NODE_KEYWORDS)
        if (IsKeyword(line, keyword))
            return true;
    return false;
}

// A node without its position (a file cut short ends this way).
void CheckPosition(bool positioned, CFileDamage* damage)
{
    if (!positioned)
        damage->Note("nodes without a pos line");
}

// One line of the file into the newest node.
void ReadNodeLine(const char* line, strBezierNode* node)
{
    if (IsKeyword(line, "nr"))
        node->nr = static_cast<int32_t>(CStrToLong(GetToken(line, 1)));
    if (IsKeyword(line, "pos"))
        node->pos = Vector3(line);
    if (IsKeyword(line, "ksztalt1"))
        node->ksztalt1 = Vector3(line);
    if (IsKeyword(line, "ksztalt2"))
        node->ksztalt2 = Vector3(line);
    if (IsKeyword(line, "road_beginning"))
        node->road_beginning = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "generate_river")) {
        node->generate_river = Flag(line) ? 1 : 0;
        node->fRiverWidth[0] = Token(line, 2);
        node->fRiverWidth[1] = Token(line, 3);
    }
    if (IsKeyword(line, "fixed_rotation"))
        node->fixed_rotation = Vector3(line);
    if (IsKeyword(line, "interpolation_rotation"))
        node->interpolation_rotation = Vector3(line);
    if (IsKeyword(line, "dont_follow"))
        node->dont_follow = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "emit_bomb"))
        node->emit_bomb = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "gameai_set"))
        CopyNodeText(line, "gameai_set", node->gameai_set);
    if (IsKeyword(line, "gameai_unset"))
        CopyNodeText(line, "gameai_unset", node->gameai_unset);
    if (IsKeyword(line, "give_action_to_mesh"))
        CopyNodeText(line, "give_action_to_mesh", node->give_action_to_mesh);
    if (IsKeyword(line, "blocker"))
        node->blocker = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "dont_render"))
        node->dont_render = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "pause_in_node"))
        node->pause_in_node = Flag(line) ? 1 : 0;
    if (IsKeyword(line, "pause_pause_time"))
        node->pause_pause_time = CStrToDouble(GetToken(line, 1));
    if (IsKeyword(line, "values"))
        for (int i = 0; i < 5; ++i)
            node->values[i] = Token(line, i + 1);
    if (IsKeyword(line, "next_in_path_nr"))
        node->next_in_path_nr = static_cast<int32_t>(CStrToLong(GetToken(line, 1)));
}

// The length of the loop through the node (0 when the node's path does not
// come back to it within the list).
double LoopLength(const strBezierNode* node)
{
    double length = 0.0;
    const strBezierNode* at = node;
    for (int i = 0; i <= g_NodeCount && at; ++i) {
        length += at->length;
        at = at->pNext;
        if (at == node)
            return length;
    }
    return 0.0;
}

void ClearVisited()
{
    for (strBezierNode* node = g_Nodes; node; node = node->pOlder)
        node->bVisited = 0;
}

} // namespace

// ---- Shared by the path walk and the movers ------------------------------------

void GetBezierSegment(const strBezierNode* node, int k, vm::Float3* a, vm::Float3* b)
{
    if (!node->pNext) {
        // A node without a next node: its one segment leaves `pos` along the
        // direction it was entered by.
        *a = node->pos;
        *b = Store(vm::VectorAdd(Load(node->pos), Load(node->vIncoming)));
        return;
    }
    *a = node->points[k];
    *b = node->points[k + 1];
}

vm::Float3 BezierSmoothedDirection(const strBezierNode* node, int k, float h)
{
    const vm::Float3* p = node->points;
    vm::Float3 previous;
    if (k > 0)
        previous = Lerp(p[k - 1], p[k], h);
    else
        previous = Store(vm::VectorAdd(vm::VectorSubtract(Load(p[0]), Load(node->vIncoming)),
                                       vm::VectorScale(Load(node->vIncoming), h)));
    vm::Float3 following;
    if (k + 2 < node->iNumPoints)
        following = Lerp(p[k + 1], p[k + 2], h);
    else if (node->pNext)
        following = Lerp(node->pNext->points[0], node->pNext->points[1], h);
    else
        following = node->pos;
    vm::Vector direction = vm::VectorSubtract(Load(following), Load(previous));
    if (vm::Vector3LengthSq(direction) == 0.0f) {
        vm::Float3 a, b;
        GetBezierSegment(node, k, &a, &b);
        direction = vm::VectorSubtract(Load(b), Load(a));
    }
    return Store(direction);
}

// ---- Reading --------------------------------------------------------------------

bool LoadBezierNodes(FILE* file, const char* path)
{
    if (!file)
        return true;
    CScriptFile text;
    const bool read = text.Read(file);
    std::fclose(file);
    if (!read) {
        Console.Print("ERROR in BezierMgr: bezier file too large!");
        LogFileFault(path, "not read, larger than 256 MiB");
    }
    CFileDamage damage(path);
    char line[SCRIPT_LINE_CHARS + 1];
    strBezierNode* current = nullptr;
    bool positioned = true;   // the newest node had a "pos" line
    do {
        text.ReadLine(line, SCRIPT_LINE_CHARS);
        if (IsKeyword(line, "bezier_node")) {
            if (current)
                CheckPosition(positioned, &damage);
            if (std::strlen(GetLineRest(line)) >= static_cast<size_t>(BEZIER_NODE_NAME))
                damage.Note("names cut to their field");
            current = NewNode(line);
            positioned = false;
            continue;
        }
        if (!IsNodeLine(line)) {
            damage.SkippedLine(line);
            continue;
        }
        if (!current) {
            damage.Note("lines before the first bezier_node skipped");
            continue;
        }
        positioned = positioned || IsKeyword(line, "pos");
        const bool named = IsKeyword(line, "gameai_set") || IsKeyword(line, "gameai_unset") ||
                           IsKeyword(line, "give_action_to_mesh");
        if (named && std::strlen(GetLineRest(line)) >= static_cast<size_t>(BEZIER_NODE_TEXT))
            damage.Note("names cut to their field");
        ReadNodeLine(line, current);
    } while (!text.AtEnd());
    if (current)
        CheckPosition(positioned, &damage);
    damage.CheckEnd(text);
    damage.Report();
    g_bWorldPaths = 1;
    LinkBezierNodes();
    SampleBezierNodes();
    return true;
}

void LinkBezierNodes()
{
    // Each number names the first node of the list that has it, the newest:
    // the map is filled newest first and keeps the first node of a number, so
    // a large file links in time proportional to its nodes. The numbers are
    // first copied out of the nodes in one tight pass (on a large file the
    // nodes' memory is far: reads kept apart by the map's work would wait
    // for it one by one).
    struct strLink {
        int32_t nr;
        int32_t next;
        strBezierNode* node;
    };
    std::vector<strLink> links;
    links.reserve(g_NodeTable.size());
    for (strBezierNode* node : g_NodeTable)
        links.push_back({node->nr, node->next_in_path_nr, node});
    std::unordered_map<int32_t, strBezierNode*> byNumber;
    byNumber.reserve(links.size());
    for (auto newest = links.rbegin(); newest != links.rend(); ++newest)
        byNumber.try_emplace(newest->nr, newest->node);
    for (const strLink& link : links) {
        const auto next = byNumber.find(link.next);
        link.node->pNext = next != byNumber.end() ? next->second : nullptr;
    }
}

void SampleBezierNodes()
{
    for (strBezierNode* node = g_Nodes; node; node = node->pOlder) {
        node->length = 0.0;
        if (!node->pNext) {
            node->iNumPoints = 2;
            node->points[0] = node->pos;
            node->points[1] = node->pos;
            continue;
        }
        node->iNumPoints = BEZIER_NODE_POINTS;
        for (int i = 0; i < BEZIER_NODE_POINTS; ++i)
            GetBezierCubicPoint(node, &node->points[i], i, BEZIER_NODE_POINTS - 1);
        for (int i = 1; i < BEZIER_NODE_POINTS; ++i)
            node->length += Distance(node->points[i], node->points[i - 1]);
        if (node->length == 0.0)
            Console.Print("ERROR in BezierMgr: Bezier Node length is zero!");
        node->pNext->vIncoming = Store(vm::VectorSubtract(Load(node->points[BEZIER_NODE_POINTS - 1]),
                                                          Load(node->points[BEZIER_NODE_POINTS - 2])));
    }
}

strBezierNode* FirstBezierNode()
{
    return g_Nodes;
}

void ClearBezierWorldByte()
{
    g_bWorldPaths = 0;
}

void FreeBezierNodes()
{
    ForgetBezierNodesOfMovers();
    while (g_Nodes) {
        strBezierNode* older = g_Nodes->pOlder;
        delete g_Nodes;
        g_Nodes = older;
    }
    std::vector<strBezierNode*>().swap(g_NodeTable);
    g_NodeCount = 0;
}

int BezierNodeCount()
{
    return g_NodeCount;
}

// ---- Queries ------------------------------------------------------------------------

strBezierNode* FindBezierNode(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (strBezierNode* node = g_Nodes; node; node = node->pOlder)
        if (StrCmpNoCase(node->szName, name) == 0)
            return node;
    return nullptr;
}

void GetBezierCubicPoint(const strBezierNode* node, vm::Float3* out, int i, int n)
{
    if (!node || !out)
        return;
    if (!node->pNext || i < 0 || n <= 0) {
        *out = node->pos;
        return;
    }
    if (i > n) {
        *out = node->pNext->pos;
        return;
    }
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1.0f - t;
    vm::Vector point = vm::VectorScale(Load(node->pos), u * u * u);
    point = vm::VectorAdd(point, vm::VectorScale(Load(node->ksztalt1), 3.0f * t * u * u));
    point = vm::VectorAdd(point, vm::VectorScale(Load(node->ksztalt2), 3.0f * t * t * u));
    point = vm::VectorAdd(point, vm::VectorScale(Load(node->pNext->pos), t * t * t));
    *out = Store(point);
}

void GetBezierPoint(const strBezierNode* node, vm::Float3* outPos, vm::Float3* outDir, double distance)
{
    if (!node)
        return;
    if (distance < 0.0)
        distance = 0.0;
    // Whole nodes first. A loop of nodes that add no length would be walked
    // for ever: once more nodes than the path has were passed without the
    // distance shrinking, the walk ends. On any other loop, once more nodes
    // than the list holds were passed, the whole laps are taken off at once:
    // a long distance on a short loop would take for ever, an endless one
    // never end.
    int idle = 0;
    int passed = 0;
    bool lapsTaken = false;
    while (node->pNext && distance > node->length) {
        distance -= node->length;
        idle = node->length > 0.0 ? 0 : idle + 1;
        node = node->pNext;
        if (idle > g_NodeCount)
            break;
        if (++passed <= g_NodeCount)
            continue;
        const double lap = LoopLength(node);
        if (lapsTaken || !(lap > 0.0) || !std::isfinite(distance))
            break;
        distance = std::fmod(distance, lap);
        lapsTaken = true;
        passed = 0;
    }
    vm::Float3 position = node->pos;
    vm::Float3 direction = node->vIncoming;
    if (node->pNext) {
        const vm::Float3* p = node->points;
        const int last = node->iNumPoints - 1;
        position = p[last];
        direction = Store(vm::VectorSubtract(Load(p[last]), Load(p[last - 1])));
        for (int k = 0; k < last; ++k) {
            const double segment = Distance(p[k + 1], p[k]);
            if (distance <= segment) {
                const float h = segment > 0.0 ? static_cast<float>(distance / segment) : 0.0f;
                position = Lerp(p[k], p[k + 1], h);
                direction = BezierSmoothedDirection(node, k, h);
                break;
            }
            distance -= segment;
        }
    }
    if (outPos)
        *outPos = position;
    if (outDir) {
        const vm::Vector d = Load(direction);
        const float length = vm::Vector3Length(d);
        *outDir = Store(vm::VectorScale(d, 1.0f / (length > 0.0f ? length : 1.0f)));
    }
}

void GetBezierPointByName(vm::Float3* outPos, vm::Float3* outDir, double distance, const char* name)
{
    GetBezierPoint(FindBezierNode(name), outPos, outDir, distance);
}

double GetBezierPathLength(const char* name)
{
    ClearVisited();
    strBezierNode* node = FindBezierNode(name);
    double length = 0.0;
    while (node && !node->bVisited) {
        node->bVisited = 1;
        length += node->length;
        node = node->pNext;
    }
    return length;
}

void FindClosestBezierPoint(const char* name, const vm::Float3* point, vm::Float3* outPos, double* outDistance)
{
    if (!name || !point || !outPos || !outDistance || !g_Nodes)
        return;
    *outDistance = 0.0;
    ClearVisited();
    strBezierNode* node = FindBezierNode(name);
    if (!node)
        return;
    if (!node->pNext) {
        *outPos = node->pos;
        return;
    }
    float best = FIRST_BEST_DISTANCE;
    bool first = true;
    double before = 0.0;   // lengths of the nodes walked before this one
    while (node && !node->bVisited) {
        vm::Float3 previous = node->pos;
        double walked = 0.0;
        const int last = node->iNumPoints - 1;
        for (int i = 1; i <= CLOSEST_STEPS; ++i) {
            int index = static_cast<int>(i * last * CLOSEST_STEP_SHARE);
            index = index < 0 ? 0 : (index > last ? last : index);
            const float d = Distance(previous, *point);
            if (first || d < best) {
                first = false;
                best = d;
                *outPos = previous;
                *outDistance = before + walked;
            }
            walked += Distance(node->points[index], previous);
            previous = node->points[index];
        }
        node->bVisited = 1;
        before += node->length;
        node = node->pNext;
        if (node && !node->pNext)
            break;
    }
}
