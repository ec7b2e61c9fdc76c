// The structure check of a finished actor.
//
// Nothing in the library checks indices against counts when it reads an actor, so an actor made
// from outside data is checked once, before it is handed out, for everything that an update or a
// draw reads by index:
//   1. levels of detail: the material lists and morph setup entries, and every node's levels,
//      cover the actor's level count; the bind pose holds a transform per node;
//   2. nodes: present, each at its own index, its parent before it, its children, the root
//      nodes, the repositioning node, node-group members and motion sources (other than none,
//      0xFFFF) below the node count;
//   3. meshes (and collision meshes) of every level: every per-vertex layer holds one attribute
//      per vertex, of the size its type needs; original vertex numbers below the original count;
//      skin influences one row per original vertex, inside their table, naming nodes below the
//      node count; indices below the vertex count; sub-meshes inside the vertex and index ranges,
//      their material below the level's material count (or none,
//      SubMesh::kNoMaterial) and their bones below the node count; a
//      deformer stack bound to the mesh of its slot;
//   4. morph targets: their nodes below the node count, deform records naming vertices of the
//      mesh of their node at the setup's level.
#pragma once

#include "animation/core/kstring.h"

namespace Kinema {

class Actor;

// True when the actor passes every rule; otherwise false, with `reason` (when given) naming the
// first failure, e.g. node 3 "Long_Head": its parent 7 does not come before it.
bool CheckActorStructure(Actor& actor, KCore::String* reason);

}  // namespace Kinema
