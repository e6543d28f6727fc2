/*
 * Starts the generation at 1, because 0 marks pointers never resolved.
 */
#include "variables/int_cell_generation.h"

uint32_t IntCellGeneration = 1;
