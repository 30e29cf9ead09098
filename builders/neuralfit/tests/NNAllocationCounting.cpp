// The counting allocation functions of the test binary (see CountingOperatorNew.h).
#include "CountingOperatorNew.h"
