#pragma once
// Everything of the form library at once.
#include "vcl/classes.h"
#include "vcl/controles.h"
#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/menus.h"
