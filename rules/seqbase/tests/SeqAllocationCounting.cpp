// The counting allocation functions of this test binary.
#include "CountingOperatorNew.h"
