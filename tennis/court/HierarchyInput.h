// A hierarchy's bone matrices made only when what they are made from
// changed: a figure standing in a held pose (most officials, most of the
// time) gives its skeleton the same keyframes frame after frame.
#pragma once

#include "rphanim.h"

#include <vector>

// What a local-space hierarchy's matrices and bones' modelling matrices were
// last made from. Made again from the very same input they would come out
// the same to the bit, checks on the rotations included, so they are left as
// they are: the bones stay unmarked, and their world matrices, made from
// those same modelling matrices, stay valid (a moved root marks its whole
// tree itself). When only some standard keyframes changed (a head turned
// on a held body), only those nodes and the nodes below them are made again,
// and every bone is marked as a whole update marks it. Whatever else writes
// the matrices or the bones, or makes the hierarchy anew, calls Forget.
class CHierarchyInput {
public:
    // RpHAnimHierarchyUpdateMatrices(h) unless h's input is the last one;
    // in part when only keys changed.
    void UpdateMatrices(RpHAnimHierarchy *h);
    void Forget() { m_bKnown = false; }

    // What an update reads of the hierarchy itself.
    struct Header {
        RwInt32 flags;
        RwInt32 numNodes;
        RwInt32 keySize;
        const void *matrices;
        const void *nodeInfo;
        const void *anim;
        const void *applyCB;
    };
    // What it reads of each node of a standard hierarchy: the node's ID,
    // flags and frame and its keyframe's rotation and translation, as bits.
    struct Node {
        RwInt32 id;
        RwInt32 flags;
        const void *frame;
        RwUInt32 key[7];
    };

private:
    bool m_bKnown = false;
    Header m_Header = {};
    std::vector<Node> m_Nodes;          // standard keyframes; sized once
    std::vector<RwUInt8> m_Changed;     // per node: its input differed at the last compare
    std::vector<unsigned char> m_Other; // any other keyframes, whole
};
