#pragma once
#include "gamma/one/c.h"
