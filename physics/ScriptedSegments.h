// What the stand-in segment test (`EPhysics::IntersectSegment`) hits: points
// on objects that tests place, reported in the order they were placed, as
// the physics world reports its hits. The physics world replaces this.
#pragma once

#include "core/ObjectHandle.h"
#include "platform/math/VMath.h"

constexpr int MAX_SCRIPTED_SEGMENT_HITS = 64;

// A surface point of the object (null: a body without an engine object) with
// its normal; a segment passing within 0.001 of the point hits it. False when
// the list is full.
bool AddScriptedSegmentHit(HOBJECT object, const vm::Float3& point, const vm::Float3& normal);
void ClearScriptedSegmentHits();
