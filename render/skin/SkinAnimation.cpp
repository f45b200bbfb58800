// Sampling the imported animations of a skinned model into bone matrices at
// 30 frames a second, so that posing an instance needs no interpolation.
#include "render/skin/SkinModel.h"

#include "core/console/Console.h"

#include <assimp/anim.h>
#include <assimp/scene.h>

#include <cmath>

namespace {

// Sampling takes the first key of a list at tick 0 and the last at
// duration - 1, whatever times the file gives them. Kept as the game samples
// its animations: the last key is reached one tick early.
template <typename Key>
double KeyTime(const Key* keys, uint32_t count, uint32_t k, double duration)
{
    if (k + 1 == count)
        return duration - 1.0;
    return k == 0 ? 0.0 : keys[k].mTime;
}

// One key list and its current key, which only moves forward.
template <typename Key>
struct strKeyCursor {
    const Key* keys;
    uint32_t count;
    double duration;
    uint32_t current = 0;

    // Moves to the key of `time`; true with the weight of the next key when
    // there is one to interpolate towards.
    bool Seek(double time, float* factor)
    {
        while (current + 1 < count && time > KeyTime(keys, count, current + 1, duration))
            ++current;
        if (current + 1 >= count)
            return false;
        const double start = KeyTime(keys, count, current, duration);
        const double span = KeyTime(keys, count, current + 1, duration) - start;
        // Keys at one time (or out of order) give the current key, not a division by 0.
        *factor = span > 0.0 ? static_cast<float>((time - start) / span) : 0.0f;
        return true;
    }
};

vm::Vector ToVector(const aiVector3D& v) { return vm::Vector{v.x, v.y, v.z, 0.0f}; }
vm::Vector ToQuaternion(const aiQuaternion& q) { return vm::Vector{q.x, q.y, q.z, q.w}; }

// Spherical interpolation the shorter way; nearly equal rotations blend linearly.
vm::Vector SlerpShorter(vm::Vector q0, vm::Vector q1, float t)
{
    float dot = vm::QuaternionDot(q0, q1);
    if (dot < 0.0f) {
        q1 = vm::VectorNegate(q1);
        dot = -dot;
    }
    float w0 = 1.0f - t;
    float w1 = t;
    if (1.0f - dot > 0.0001f) {
        const float omega = std::acos(dot);
        const float sinOmega = std::sin(omega);
        w0 = std::sin((1.0f - t) * omega) / sinOmega;
        w1 = std::sin(t * omega) / sinOmega;
    }
    return vm::VectorAdd(vm::VectorScale(q0, w0), vm::VectorScale(q1, w1));
}

vm::Vector SamplePosition(strKeyCursor<aiVectorKey>& cursor, double time, vm::Vector rest)
{
    if (cursor.count == 0)
        return rest;
    float factor = 0.0f;
    if (!cursor.Seek(time, &factor))
        return ToVector(cursor.keys[cursor.current].mValue);
    return vm::VectorLerp(ToVector(cursor.keys[cursor.current].mValue),
                          ToVector(cursor.keys[cursor.current + 1].mValue), factor);
}

vm::Vector SampleRotation(strKeyCursor<aiQuatKey>& cursor, double time)
{
    if (cursor.count == 0)
        return vm::QuaternionIdentity();
    float factor = 0.0f;
    if (!cursor.Seek(time, &factor))
        return ToQuaternion(cursor.keys[cursor.current].mValue);
    return SlerpShorter(ToQuaternion(cursor.keys[cursor.current].mValue),
                        ToQuaternion(cursor.keys[cursor.current + 1].mValue), factor);
}

// Scale first, then rotation, then translation.
vm::Float4x4 KeyMatrix(vm::Vector position, vm::Vector rotation, vm::Vector scale)
{
    vm::Matrix m = vm::MatrixMultiply(vm::MatrixScaling(scale.x, scale.y, scale.z),
                                      vm::MatrixRotationQuaternion(rotation));
    m.r[3] = vm::Vector{position.x, position.y, position.z, 1.0f};
    vm::Float4x4 out;
    vm::StoreFloat4x4(out, m);
    return out;
}

void SampleChannel(strSkinAnimation& animation, const aiNodeAnim* channel, const strBone* bone, double duration,
                   double ticks)
{
    strKeyCursor<aiVectorKey> positions{channel->mPositionKeys, channel->mNumPositionKeys, duration};
    strKeyCursor<aiQuatKey> rotations{channel->mRotationKeys, channel->mNumRotationKeys, duration};
    strKeyCursor<aiVectorKey> scalings{channel->mScalingKeys, channel->mNumScalingKeys, duration};
    vm::Float4x4* frames = &animation.Frames[static_cast<size_t>(bone->dwIndex) * animation.dwNumFrames];
    for (uint32_t k = 0; k < animation.dwNumFrames; ++k) {
        const double time = k / static_cast<double>(SKIN_FRAMES_PER_SECOND) * ticks;
        const vm::Vector position = SamplePosition(positions, time, vm::VectorZero());
        const vm::Vector rotation = SampleRotation(rotations, time);
        const vm::Vector scale = SamplePosition(scalings, time, vm::VectorSet(1.0f, 1.0f, 1.0f, 0.0f));
        frames[k] = KeyMatrix(position, rotation, scale);
    }
}

// The frame count of a length: whole frames plus the first; 0 when the length
// is not a usable number of seconds.
uint32_t FrameCount(float length)
{
    const float frames = length * static_cast<float>(SKIN_FRAMES_PER_SECOND);
    if (!(frames >= 0.0f) || frames >= static_cast<float>(MAX_ANIMATION_FRAMES))
        return 0;
    return static_cast<uint32_t>(frames) + 1;
}

void ConvertAnimation(strSkinMesh* model, const aiAnimation* source, strSkinAnimation& animation)
{
    double ticksPerSecond = source->mTicksPerSecond;
    if (ticksPerSecond <= 1e-8)
        ticksPerSecond = source->mDuration * 0.5;
    double factor = 1.0;
    if (const strAnimationDescription* description = FindAnimationDescription(model, source->mName.C_Str())) {
        factor = description->fSpeed;
        animation.bReversed = description->bReversed;
    }
    CopySkinName(animation.szName, sizeof(animation.szName), source->mName.C_Str(), "Animation");
    const double ticks = ticksPerSecond * factor;
    animation.fLength = static_cast<float>(source->mDuration / ticks);
    animation.dwNumFrames = FrameCount(animation.fLength);
    animation.dwNumChannels = source->mNumChannels;

    // A failed animation loses its name, so it can no longer be found.
    if (animation.dwNumChannels == 0) {
        LogStr4("ERROR: no dwNumChannels in animation ", animation.szName, " for ", model->szName);
        animation.szName[0] = 0;
        return;
    }
    if (animation.dwNumFrames == 0) {
        LogStr4("ERROR: no dwNumFrames in animation ", animation.szName, " for ", model->szName);
        animation.szName[0] = 0;
        animation.fLength = 0.0f;
        return;
    }

    // Bones without a channel keep their rest pose.
    animation.Frames.resize(static_cast<size_t>(model->dwNumBones) * animation.dwNumFrames);
    for (uint32_t b = 0; b < model->dwNumBones; ++b)
        for (uint32_t k = 0; k < animation.dwNumFrames; ++k)
            animation.Frames[static_cast<size_t>(b) * animation.dwNumFrames + k] = model->pBones[b]->mBindLocal;

    for (uint32_t c = 0; c < source->mNumChannels; ++c) {
        const aiNodeAnim* channel = source->mChannels[c];
        const strBone* bone = FindBone(model, channel->mNodeName.C_Str());
        if (!bone) {
            LogStr4("ERROR: animation ", animation.szName, " cannot find bone ", channel->mNodeName.C_Str());
            continue;
        }
        SampleChannel(animation, channel, bone, source->mDuration, ticks);
    }
}

} // namespace

void ConvertAnimations(strSkinMesh* model, const aiScene* scene)
{
    if (!model || !scene || scene->mNumAnimations == 0)
        return;
    model->Animations.resize(scene->mNumAnimations);
    for (uint32_t a = 0; a < scene->mNumAnimations; ++a)
        ConvertAnimation(model, scene->mAnimations[a], model->Animations[a]);
}
