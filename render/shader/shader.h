// Shaders: a complete programming of the pixel pipeline, read from a ".tev" text file
// ("data/Others/Shaders/NAME.tev") into a TEVStageSettings record and applied for each pass
// drawn with it.
#pragma once
#include "render/shader/tevsettings.h"

class GEOM_MatShaderBase {
public:
    static constexpr int NAME_SIZE = 67;

    GEOM_MatShaderBase() = default;
    virtual ~GEOM_MatShaderBase() = default;
    GEOM_MatShaderBase(const GEOM_MatShaderBase&) = delete;
    GEOM_MatShaderBase& operator=(const GEOM_MatShaderBase&) = delete;

    virtual void LoadShader(const char*) {}
    virtual void SetAsCurrent() {}
    // Clears a validity flag nothing reads.
    virtual void Invalidate() { m_bValid = false; }
    virtual void Destroy() {}
    // Fixed set-ups for basic kinds of shader; nothing calls them.
    virtual void I_BaseTextureShader() = 0;
    virtual void I_BaseLightmapShader() = 0;
    virtual void I_BaseSpecularShader() = 0;
    virtual void I_BaseShadowCaster() = 0;
    virtual void I_BaseSphereMapShader() = 0;
    virtual void Update(float fDeltaTime) = 0;
    virtual void I_BaseShadowReceiver() = 0;

    const char* szGetName() const { return m_pszName ? m_pszName : ""; }

protected:
    char m_szName[NAME_SIZE] = "";
    char* m_pszName = nullptr;
    bool m_bValid = true;
};

class GEOM_MatShaderConsole : public GEOM_MatShaderBase {
public:
    // Names longer than this are cut to fit the name field.
    static constexpr int MAX_NAME_LENGTH = NAME_SIZE - 1;

    // Reads "data/Others/Shaders/NAME.tev" over the current settings. A missing or empty file
    // keeps them (the blank layer for a new shader) with a warning; parse errors go to the debug
    // text with the dump.
    void LoadShader(const char* szName) override;
    void SetAsCurrent() override { m_oSettings.SetAsCurrent(&m_soLastShaderSettings, false); }
    void Update(float fDeltaTime) override { m_oSettings.Update(fDeltaTime); }
    // Back to the blank layer (before a file is parsed again).
    void ResetSettings() { m_oSettings = TEVStageSettings(); }

    void I_BaseTextureShader() override {}
    void I_BaseLightmapShader() override {}
    void I_BaseSpecularShader() override {}
    void I_BaseShadowCaster() override {}
    void I_BaseSphereMapShader() override {}
    void I_BaseShadowReceiver() override {}

    TEVStageSettings& roSettings() { return m_oSettings; }
    // True once a file of the shader's name was read (a missing or empty file leaves it false).
    bool bFileFound() const { return m_bFileFound; }

    // A default record handed to SetAsCurrent, which does not use it.
    static TEVStageSettings m_soLastShaderSettings;

private:
    TEVStageSettings m_oSettings;
    bool m_bFileFound = false;
};
