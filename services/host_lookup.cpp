#include "services/host_lookup.h"
