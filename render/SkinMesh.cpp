/*
 * Loads nothing, so Load never makes a base instance valid.
 */
#include "render/SkinMesh.h"

ESkinMesh::ESkinMesh() = default;
ESkinMesh::~ESkinMesh() = default;

void ESkinMesh::Load(const char*) {}

void ESkinMesh::Release()
{
    m_bValid = 0;
}
