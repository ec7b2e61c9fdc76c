// The scene-graph manager: owns one scene graph and runs its frame passes.
// Stand-in until the scene-graph manager is built: only the current graph camera, which the
// lights read to move their positions into view space.
#pragma once

class GraphCamera;

class SceneGraphManager {
public:
    // The camera of the visibility pass, the depth sort and the lights.
    void SetCurrentGraphCamera(GraphCamera* poCamera) { m_poCurrentCamera = poCamera; }
    GraphCamera* poGetCurrentGraphCamera() const { return m_poCurrentCamera; }

private:
    GraphCamera* m_poCurrentCamera = nullptr;
};
