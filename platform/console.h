// Console-layer services that start-up and the main loop call: reset and power
// (rvl_reset.h), the home-button menu (rvl_home.h), disc errors and the idle-time checks
// (rvl_dvderror.h), the screen and the system messages (rvl_screen.h) and the compliance
// checker (trc_checker.h).
#pragma once
#include "platform/rvl_dvderror.h"
#include "platform/rvl_home.h"
#include "platform/rvl_reset.h"
#include "platform/rvl_screen.h"
#include "platform/trc_checker.h"
