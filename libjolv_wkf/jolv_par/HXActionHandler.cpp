// Base of the class-based workflow action handlers (everything is inline in the header).
#include "HXActionHandler.h"
