#include "services/memory_host.h"
