// The field square "models\fields\field_square.x": a unit square in the
// x-z plane (x and z from -0.5 to 0.5, y 0) facing up. A world object of it,
// scaled to the field's width and depth and turned about y, gives a field
// its rectangle. It is never drawn: its one material's texture,
// "do_not_render.dds", is described as "do_not_render" in
// "scripts\textures.txt", which keeps it out of the draw lists.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

namespace xgen {

std::vector<SampleFile> BuildFieldModels()
{
    const Material hidden = Textured("mat_field_square", "do_not_render.dds");
    Mesh mesh = NewMesh("field_square", {hidden.name});
    // Right along +x and up along +z: the front faces +y.
    AddQuad(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.5f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 0.5f}, 0);
    return {{"models/fields/field_square.x", WriteXText(OneFrame({hidden}, {mesh}))}};
}

} // namespace xgen
