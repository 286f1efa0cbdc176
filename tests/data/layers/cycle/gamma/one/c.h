// Includes gamma/two, which includes gamma/one: a cycle two deep only.
#pragma once
#include "gamma/two/d.h"
