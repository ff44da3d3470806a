#include "services/file_service.h"
