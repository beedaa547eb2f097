// Everything a behaviour needs from the engine, in one include.
#pragma once

#include "frame/assets.h"
#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/math.h"
#include "frame/object.h"
#include "frame/platform.h"
#include "frame/routine.h"
#include "frame/schema.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
