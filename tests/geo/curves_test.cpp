#include "geo_support.h"
