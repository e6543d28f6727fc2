// Compiled common events keep direct pointers to integer cells of the
// variable store and the databases. Every operation that may move or free
// such cells raises IntCellGeneration, and a compiled command resolves its
// pointers again when the number differs from the one it resolved them at.
#pragma once

#include <cstdint>

// Never 0: 0 marks pointers that were never resolved, or were copied.
extern uint32_t IntCellGeneration;

inline void InvalidateIntCells() {
    if (++IntCellGeneration == 0) IntCellGeneration = 1;
}

// A member of the records that own integer cells: building, copying,
// moving or assigning the record invalidates the cells.
struct IntCellOwnerMark {
    IntCellOwnerMark() { InvalidateIntCells(); }
    IntCellOwnerMark(const IntCellOwnerMark&) { InvalidateIntCells(); }
    IntCellOwnerMark(IntCellOwnerMark&&) noexcept { InvalidateIntCells(); }
    IntCellOwnerMark& operator=(const IntCellOwnerMark&) {
        InvalidateIntCells();
        return *this;
    }
    IntCellOwnerMark& operator=(IntCellOwnerMark&&) noexcept {
        InvalidateIntCells();
        return *this;
    }
};
