#include "services/linux_host.h"
