// A skinned-mesh instance: one skinned object's model, animation clock and
// pose.
//
// Until the skinned models are built, Load leaves the instance invalid (no
// model is imported); a stand-in mesh manager may hand out instances of a
// class derived from this one.
#pragma once

#include <cstdint>

class ESkinMesh {
public:
    ESkinMesh();
    virtual ~ESkinMesh();
    ESkinMesh(const ESkinMesh&) = delete;
    ESkinMesh& operator=(const ESkinMesh&) = delete;

    // Loads the model of a file into the instance; m_bValid is set when it is
    // ready to draw.
    virtual void Load(const char* fileName);
    // Releases what Load made.
    virtual void Release();

    uint8_t m_bValid = 0;
    float m_fRadius = 1.0f;   // bounding radius of the model
};
