#pragma once

// Sorting: the order of the rows, the header click cycle and the saved sort text.

#include "sort_cycle.h"
#include "sort_order.h"
#include "sort_text.h"
