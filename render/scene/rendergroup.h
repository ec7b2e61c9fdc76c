// Render groups: the draw lists of the scene graph. The visibility pass empties them each frame
// and every visible object puts its renderables into groups by kind; the scene-graph manager then
// draws whole groups in a fixed order. RenderGroupManager is the registry of groups (the five
// fixed ones made on first use, custom groups after them), RenderGroup one list (it does not own
// its renderables), RenderGroupSorter the depth sort of a group drawn on its own.
#pragma once
#include "foundation/dynarray.h"

class GraphCamera;
class Renderable;

class RenderGroup {
public:
    enum ERenderGroup_SortMode { RENDER_FORWARD = 0, RENDER_BACKWARD = 1 };

    // Room for 500 entries, growing by 100.
    RenderGroup();
    // Forgets the list (its storage goes with its memory block).
    ~RenderGroup();

    // Empties the list, keeping its storage.
    void Reset() { m_aoRenderables.DeleteAll(); }
    void AddRenderable(Renderable* poRenderable) { m_aoRenderables.iAdd(poRenderable); }
    // Transparent ones first, then opaque ones, each nearest first (nothing without a camera).
    void Sort(GraphCamera* poCamera);
    // Draws every renderable in list order or in reverse; any other mode draws nothing.
    void Render(ERenderGroup_SortMode eMode);

    int iGetNbRenderables() const { return m_aoRenderables.iGetNbElem(); }
    Renderable* poGetRenderable(int i) const;

    MEM_DynamicArray<Renderable*> m_aoRenderables;
};

// A group is held by value in the registry's table, whose growth moves it by its bytes.
template <>
struct MEM_BitwiseMovable<RenderGroup> : std::true_type {};

class RenderGroupSorter {
public:
    RenderGroupSorter() { m_poCurrentCamera = nullptr; }

    // Sorts the group's list in place (not stable); a null camera leaves it as it is.
    void QuickSortGroup(RenderGroup* poGroup, GraphCamera* poCamera);
    // Transparent before opaque, then by squared depth from the current camera (equal, or not a
    // number: 0). Without a camera, 0.
    static int SortDepthComparer(const void* pA, const void* pB);

    static GraphCamera* m_poCurrentCamera;
};

class RenderGroupManager {
public:
    static constexpr int RG_SOLIDS = 0;
    static constexpr int RG_TRANSPARENT = 1;
    static constexpr int RG_SHADOWCASTERS = 2;
    static constexpr int RG_REFLECTIONCASTERS = 3;
    static constexpr int RG_SHADOWREFLECTIONCASTERS = 4;
    static constexpr int NB_FIXED_GROUPS = 5;

    // The five fixed groups. Every other call but Reset runs it first when it has not run.
    static void Init();
    // A new empty group; its index (5 for the first after Init).
    static int CreateRenderGroup();
    // Appends to the group; a group that does not exist (a negative index too) gets a message
    // and nothing is added.
    static void AddToGroup(Renderable* poRenderable, int iGroup);
    // The group of that index. Any other index is a fatal error.
    static RenderGroup* poGetGroup(int iGroup);
    static int iGetNbGroups();
    // Empties every group (their storage stays).
    static void ClearGroups();
    // Forgets every group and the table; the next use makes the fixed groups again (custom
    // groups must be made again by their owners).
    static void Reset();

    static MEM_DynamicArray<RenderGroup> m_aoGroups;
    static bool m_bInitialized;
};
