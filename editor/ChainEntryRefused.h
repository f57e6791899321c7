#pragma once
// Raised when the patch-chain grids hold an entry the device cannot keep; the message
// names the output and the row, and the cell has the focus.

#include <stdexcept>

class ChainEntryRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
