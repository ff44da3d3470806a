#include "services/dos_names.h"
