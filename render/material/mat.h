// A material: a name and its techniques in order. Drawing uses the first technique; a material
// without techniques draws the manager's blank technique (nothing). The material only points to
// its techniques: they go with the memory block they were made in.
#pragma once
#include "foundation/dynarray.h"
#include "render/material/matalloc.h"

class GEOM_MatTechnique;

class GEOM_Mat : public GEOM_MatBlockObject {
public:
    static constexpr int NAME_SIZE = 64;
    static constexpr int MAX_NAME_LENGTH = NAME_SIZE - 1;

    GEOM_Mat() = default;
    // Forgets the technique list (neither the techniques nor the list's storage are freed).
    ~GEOM_Mat() { m_aoTechniques.Reset(); }
    GEOM_Mat(const GEOM_Mat&) = delete;
    GEOM_Mat& operator=(const GEOM_Mat&) = delete;

    // Names are cut to 63 characters (the manager refuses longer ones).
    void SetName(const char* szName);
    const char* szGetName() const { return m_szName; }
    void AddTechnique(GEOM_MatTechnique* poTechnique) { m_aoTechniques.iAdd(poTechnique); }
    int iGetNbTechniques() const { return m_aoTechniques.iGetNbElem(); }
    GEOM_MatTechnique* poGetTechnique(int i) const;
    // The first technique at any distance (both arguments are ignored); without techniques, a
    // debug message and the blank technique.
    GEOM_MatTechnique* poGetSuitableTechnique(float fDistance, bool bUnused);

    char m_szName[NAME_SIZE] = "";
    MEM_DynamicArray<GEOM_MatTechnique*> m_aoTechniques{0, 10};
};
