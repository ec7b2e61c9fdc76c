// Simple geometry: one drawable piece of indexed geometry. GEOM_Simple keeps parallel per-vertex
// lists (positions, normals, colours, two texture-coordinate sets) with an optional 16-bit index
// list and optional strip lengths. It draws immediately, sending one 16-bit index per present
// attribute and vertex, or compiles that index stream once into a display list (GCNDL); the
// vertex lists stay in memory and are bound again at every draw, so positions and normals may be
// rewritten between the lock and unlock calls without compiling again.
//
// GEOM_CompositeGeometry is a named group of parts with a bounding box: the actor layer builds
// one per mesh and level of detail and hands it to the geometry-entity factory.
//
// Memory: Create allocates, zero-filled and in the current memory block, only the lists whose
// flag is set and that were not passed; passed lists are used in place. Nothing here frees a
// list: geometry goes with its block.
#pragma once
#include "render/display/displaycontext.h"

class GEOM_Mat;

class GEOM_Simple {
public:
    // Lists Create takes.
    static constexpr int FLAG_COLORS = 0x1;
    static constexpr int FLAG_POINTS = 0x2;
    static constexpr int FLAG_UVS = 0x10;
    static constexpr int FLAG_UVS2 = 0x20;  // only when passed; never allocated
    static constexpr int FLAG_UV4 = 0x40;   // an allocated uv list holds 4 floats a vertex
    static constexpr int FLAG_NORMALS = 0x100;
    static constexpr int FLAG_INDICES = 0x20000;
    static constexpr int FLAG_STRIPS = 0x40000;

    // Attribute mask of a display list's vertex format.
    static constexpr int MASK_POSITION = 1;
    static constexpr int MASK_NORMAL = 2;
    static constexpr int MASK_COLOR = 8;
    static constexpr int MASK_UV = 16;
    static constexpr int MASK_UV2 = 32;

    // Sets the geometry up; see the flags. Refused, with a message and the geometry left empty
    // (it draws nothing): a vertex count below 1, a face type other than triangle list (2) or
    // strip (0), negative counts, passed indices at or past the vertex count, strip lengths below
    // 0 or adding up to more than the index list (or, without one, the vertices), or a list that
    // cannot be allocated. True otherwise.
    bool Create(int nVertices, E3D_EFaceType eFaceType, int iFlags, float* pfPoints, float* pfUVs, float* pfUVs2,
                int* piColors, float* pfNormals, int nIndices, unsigned short* pusIndices, int nStrips,
                int* piStripLengths);
    // Create with face type 2.
    bool Create_Triangles(int nVertices, int iFlags, float* pfPoints, float* pfUVs, float* pfUVs2, int* piColors,
                          float* pfNormals, int nIndices, unsigned short* pusIndices, int nStrips, int* piStripLengths);

    // The lists for writing (no state changes).
    float* pfLockPntLst() { return m_pfPoints; }
    float* pfLockMapLst() { return m_pfUVs; }
    float* pfLockNrmLst() { return m_pfNormals; }
    // Flush the list from the data cache; nothing when it is absent.
    void UnLockPntLst();
    void UnLockNrmLst();
    void UnLockMapLst();

    // Records the index stream into the next display list. Past the table's 4095 lists, or when
    // the stream does not fit one list, the geometry stays uncompiled (one warning) and draws
    // immediately.
    void Compile(bool bUnused = false);
    // Through the display list once compiled, immediately otherwise.
    void CleanRender();
    void Render_NotCompiled();
    void Render_Compiled(int iUnused = 0);

    // Stores both lists. Tangents (4 floats a vertex: direction and handedness) without
    // bitangents get bitangents (t x n) times the handedness, normalised: made in the current
    // block, and only when the geometry has normals. Has-tangents is true when both lists exist.
    void SetTangentAndBitangent(float* pfTangents, float* pfBitangents);

    // The attribute mask of the lists present (position always).
    int iGetAttributeMask() const;
    bool bIsEmpty() const { return m_iNbVertices < 1 || !m_pfPoints; }

    E3D_EFaceType m_eFaceType = E3D_FT_TRIANGLE_STRIP;
    int m_iCompiled = 0;
    int m_iFlags = 0;
    int m_iNbVertices = 0;
    int m_iNbIndices = 0;
    unsigned short* m_pusIndices = nullptr;
    int m_iNbStrips = 0;
    int* m_piStripLengths = nullptr;
    float* m_pfPoints = nullptr;
    int* m_piColors = nullptr;  // RGBA, 8 bits a channel, red first in memory
    float* m_pfUVs = nullptr;
    float* m_pfUVs2 = nullptr;
    float* m_pfTangents = nullptr;
    float* m_pfBitangents = nullptr;
    bool m_bHasTangents = false;
    float* m_pfNormals = nullptr;
    GEOM_Mat* m_poMaterial = nullptr;  // set by the group's builder; the geometry never uses it
    const char* m_szName = nullptr;    // set by the group's builder (not owned); may be null
    int m_iDisplayList = -1;           // GCNDL slot, -1 while none

private:
    void Clear();
    void SetUpVertices() const;
    void BindArrays() const;
    void SendPrimitives(int iVtxFormat) const;
};

class GEOM_CompositeGeometry {
public:
    static constexpr int MAX_NAME_LENGTH = 16;

    GEOM_CompositeGeometry() = default;
    GEOM_CompositeGeometry(const GEOM_CompositeGeometry&) = delete;
    GEOM_CompositeGeometry& operator=(const GEOM_CompositeGeometry&) = delete;

    // Names the group and makes its zero-filled parts in the current block. The three record
    // counts are stored only: nothing fills or reads such records, so none are made. Refused
    // with a message (the group unchanged): a name over 16 characters, a negative count, parts
    // that cannot be allocated.
    bool Init(const char* szName, int nParts, int nRecords0, int nRecords1, int nRecords2, int, int);
    // Compiles every part in order.
    void Compile();

    GEOM_Simple* poGetPart(int i) const { return i >= 0 && i < m_iNbParts ? &m_poParts[i] : nullptr; }
    const char* szGetName() const { return m_szName; }

    char m_szName[MAX_NAME_LENGTH + 1] = "";
    GEOM_Simple* m_poParts = nullptr;
    int m_iNbParts = 0;
    int m_aiNbRecords[3] = {0, 0, 0};
    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    float m_afBox[6] = {0, 0, 0, 0, 0, 0};
};
