#pragma once

// Sorting: the order of the rows, the header click cycle and the saved sort text.

#include "grid/rules/sort_cycle.h"
#include "grid/rules/sort_order.h"
#include "grid/rules/sort_text.h"
