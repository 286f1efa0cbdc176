// Includes beta, which includes alpha: a cycle between the two folders.
#pragma once
#include "beta/b.h"
