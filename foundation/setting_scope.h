// Scoped settings: a static manager's setting changed for the life of a scope object and given
// back its earlier value at the end, however the scope is left.
//   CSettingScope oBlock(CPAKFileMgr::m_iMemBlock, iBlock);
#pragma once

template <typename T>
class CSettingScope {
public:
    CSettingScope(T& roSetting, const T& roValue) : m_roSetting(roSetting), m_oSaved(roSetting) { roSetting = roValue; }
    ~CSettingScope() { m_roSetting = m_oSaved; }
    CSettingScope(const CSettingScope&) = delete;
    CSettingScope& operator=(const CSettingScope&) = delete;

private:
    T& m_roSetting;
    T m_oSaved;
};

// The setting's type decides (CSettingScope oScope(m_iMemBlock, 3u) is a scope of an int).
template <typename T, typename U>
CSettingScope(T&, U) -> CSettingScope<T>;
