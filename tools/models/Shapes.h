// Geometry builders for the sample models: vertices with normals and texture
// coordinates, faces wound clockwise as seen from their front (the game's
// convention), each face tagged with a material of the mesh.
#pragma once

#include "tools/models/SampleModels.h"
#include "tools/models/XWriter.h"
#include "tools/textures/Paints.h"

#include <string>
#include <vector>

namespace xgen {

// A socket of a mesh: its name and its point (x right, y up, z forward).
struct Socket {
    const char* name;
    Vec3 at;
};

// The text of a socket file for the mesh: "mesh_filename", then one
// "socket name x z y" line per socket (CR LF).
std::string SocketFile(const char* meshFile, const std::vector<Socket>& sockets);

// A machine body written at the game's mesh path ('\\' between folders) with
// its socket file "scripts/mesh_sockets/<socketFile>".
std::vector<SampleFile> BodyFiles(const char* meshFile, const XFile& body, const char* socketFile,
                                  const std::vector<Socket>& sockets);

Vec3 Add(Vec3 a, Vec3 b);
Vec3 Sub(Vec3 a, Vec3 b);
Vec3 Scale(Vec3 a, float s);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalise(Vec3 a);

// Appends one vertex; returns its index.
uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal, Vec2 uv);
// Appends a triangle, its corners ordered so that it is clockwise seen from
// the side `facing` points to.
void AddFace(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 facing, uint32_t material);

// A quad centred at `centre` with half-axes `right` and `up` as seen from its
// front (the front is opposite right x up).
void AddQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material);
// The same quad seen from both sides: the back has the same positions and
// texture coordinates, the opposite normal and winding.
void AddDoubleQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material);
// An axis-aligned box of six quads (24 vertices, 12 faces).
void AddBox(Mesh& mesh, Vec3 centre, Vec3 size, uint32_t material);
// An upright cylinder standing on `base`: smooth sides and a top cap.
void AddCylinder(Mesh& mesh, Vec3 base, float radius, float height, int segments, uint32_t material);
// An upright cone standing on `base`.
void AddCone(Mesh& mesh, Vec3 base, float radius, float height, int segments, uint32_t material);
// A closed cylinder lying on its side, its axis along x through `centre`
// (a wheel or a round bale).
void AddClosedCylinderX(Mesh& mesh, Vec3 centre, float radius, float width, int segments, uint32_t material);
// A flat square grid facing up: (cells + 1)^2 shared vertices, 2 * cells^2 faces.
void AddGrid(Mesh& mesh, int cells, float size, uint32_t material);

// A material painted with one of the sample paints (its texture carries the
// colour), or with another texture.
Material Painted(const char* name, const samplepaint::Paint& paint);
Material Textured(const char* name, const char* texture);

// A file with one frame (identity) holding the given meshes.
XFile OneFrame(std::vector<Material> materials, std::vector<Mesh> meshes);
Mesh NewMesh(const char* name, std::vector<std::string> refs);

} // namespace xgen
