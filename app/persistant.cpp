#include "app/persistant.h"

#include "vision/camera.h"

void CPersistant::Init(int, const char*) { C2DCamMgr::Create(4); }
