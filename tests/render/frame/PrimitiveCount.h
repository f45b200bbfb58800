// How many triangles a draw hands to the rasteriser (after tessellation,
// before clipping), counted by a query on the current GL context.
#pragma once

#include "platform/gpu/GlFunctions.h"

#include <functional>

namespace tvtest {

inline GLuint PrimitivesGenerated(const std::function<void()>& draw)
{
    GLuint query = 0, count = 0;
    plat::gl::GenQueries(1, &query);
    plat::gl::BeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    plat::gl::EndQuery(GL_PRIMITIVES_GENERATED);
    plat::gl::GetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    plat::gl::DeleteQueries(1, &query);
    return count;
}

} // namespace tvtest
