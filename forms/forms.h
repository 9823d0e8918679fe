// The forms layer: a small stand-in for the platform's forms and controls.
#pragma once

#include "forms/containers.h"
#include "forms/form.h"
#include "forms/latch_button.h"
#include "forms/mask_edit.h"
#include "forms/message_pump.h"
#include "forms/screen_cursor.h"
#include "forms/simple_controls.h"
