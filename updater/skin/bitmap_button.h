// The skinned owner-drawn push button of the Close and Update commands.
#pragma once

#include "../framework/button.h"

class CBitmapBtn2 : public CButton {};
