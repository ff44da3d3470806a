#include "services/name_resolution.h"
