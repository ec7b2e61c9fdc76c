// Every widget kind: the base, placeholders and the scrollable interface (widgetbase.h), area
// instances and their button and page kinds, list boxes, sliders, texts, edit boxes, images,
// rectangle shapes and windows.
#pragma once
#include "menu_engine/widgets/areainstance.h"
#include "menu_engine/widgets/editbox.h"
#include "menu_engine/widgets/image.h"
#include "menu_engine/widgets/listbox.h"
#include "menu_engine/widgets/pageinstance.h"
#include "menu_engine/widgets/rectshape.h"
#include "menu_engine/widgets/slider.h"
#include "menu_engine/widgets/text.h"
#include "menu_engine/widgets/widgetbase.h"
#include "menu_engine/widgets/window.h"
