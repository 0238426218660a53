// Every service of the platform's system layer.
#pragma once
#include "platsys/error.h"
#include "platsys/sm.h"
#include "platsys/text.h"
