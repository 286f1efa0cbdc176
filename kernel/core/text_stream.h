// The string stream a module writes a text or an encoding into. A plain
// std::ostringstream takes in a failed allocation (it sets badbit and writes
// nothing more), so a cut text would be handed out as a whole one; this one
// throws it on, std::bad_alloc, for the slot's guard to answer
// KRO_E_NO_MEMORY.
#pragma once

#include <ios>
#include <sstream>

namespace Krnl {

class TextStream : public std::ostringstream {
 public:
  TextStream() { exceptions(std::ios::badbit); }
};

}  // namespace Krnl
