// The two 3-D panels that show the baked menu pages in front of the scene camera. A page pushed
// on an empty stack slides in with the enter animation of one panel while the other plays its
// exit; the last page's pop plays an exit. The real push or pop happens half-way through the
// animation and the host's pointer input is off until an animation ends. Pushes over a shown page
// and pops that leave pages behind happen at once.
//
// The panel's look is its shader parameter 2, (a, b, 0, 0): an enter takes it from (1, 0) to
// (0, 1), an exit from (0, 1) to (1, 0); the panel material blends the two baked images by it.
#pragma once
#include <vector>

class SceneGraphManager;
class SceneNode;

namespace sorvo {
class Engine;
class Page;
}  // namespace sorvo

namespace SorvoCorvane {

class Sorvo3DController {
public:
    static constexpr const char* PANEL_ACTOR = "data/menus/models/menus3d/sorvoMenu00.xac";
    static constexpr const char* ENTER_ANIM = "data/menus/models/menus3d/sorvoMenu00_enter.xsm";
    static constexpr const char* EXIT_ANIM = "data/menus/models/menus3d/sorvoMenu00_exit.xsm";

    // One panel animation under way. An enter carries the pages to push half-way, in the order
    // they were asked for (any number); an exit may carry a pop to make half-way.
    struct AnimInfo {
        enum Type { EXIT = 0, ENTER = 1 };
        int eType = EXIT;
        int iActor = -1;
        int iAnim = -1;
        std::vector<sorvo::Page*> apoPages;  // enter: pages still to push
        bool bPopPending = false;            // exit: pop half-way
    };

    Sorvo3DController() = default;
    Sorvo3DController(const Sorvo3DController&) = delete;
    Sorvo3DController& operator=(const Sorvo3DController&) = delete;

    // Loads the two panel actors under a node of its own (not drawn by the scene graph) and the
    // two animations, in the block. A missing file is reported by the actor and animation
    // managers; the panels then do nothing visible.
    void Init(sorvo::Engine* poEngine, SceneGraphManager* poSceneGraph, int iMemBlock);
    // Shader parameters, half-way pushes and pops, and the end of finished animations.
    void Update(float fDeltaTime);
    // Draws the panels at the scene camera: the front panel with depth test and write, the other
    // without.
    void Render();
    // The panels' Render; nothing for null (no menu host).
    static void Render(Sorvo3DController* poPanels) {
        if (poPanels) poPanels->Render();
    }
    // True when the panels take the push over.
    bool OnPushPage(sorvo::Page* poPage, bool bUnused, char cUnused);
    // True when the panels take the pop over.
    bool OnPopPage(bool bUnused, char cUnused, bool bUnused2);

    bool bIsAnimating() const { return !m_oAnimQueue.empty(); }
    const std::vector<AnimInfo>& roGetQueue() const { return m_oAnimQueue; }
    int iGetPanel(int i) const { return m_aiPanel[i]; }
    int iGetFrontPanel() const { return m_iFrontPanel; }
    // The node of both panels, outside the scene graph (it goes with the memory block).
    SceneNode* poGetPanelNode() const { return m_poPanelNode; }
    // The shader parameter 2 last given to panel i (a and b).
    float fGetParameterA(int i) const { return m_afParameter[i][0]; }
    float fGetParameterB(int i) const { return m_afParameter[i][1]; }

    // Stops the coach's speech when the front end's last page leaves; set by the workout side at
    // start-up (the coach script lives there). Null: nothing.
    static void (*ms_pfnStopSpeech)();

    // Where the panels stand relative to the scene camera.
    static constexpr float OFFSET_X = -40.0f, OFFSET_Y = 850.0f, OFFSET_Z = -85.0f;

private:
    int iPageCount() const;
    void Play(int iActor, int iAnim);
    void SetParameter(int iActor, float fA, float fB);
    int iOther(int iPanel) const { return iPanel == 0 ? 1 : 0; }
    void SetInput(bool bEnabled);

    std::vector<AnimInfo> m_oAnimQueue;
    sorvo::Engine* m_poEngine = nullptr;
    int m_iMemBlock = -1;
    int m_aiPanel[2] = {-1, -1};
    int m_iFrontPanel = 0;
    int m_iEnterAnim = -1;
    int m_iExitAnim = -1;
    SceneGraphManager* m_poSceneGraph = nullptr;
    SceneNode* m_poPanelNode = nullptr;
    float m_afParameter[2][2] = {};
};

}  // namespace SorvoCorvane
