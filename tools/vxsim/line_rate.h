#pragma once

namespace vxsim {

// The rate the program set on its side of the pseudo-terminal, in bits per second, also when
// it set it as a number (the kernel's arbitrary-rate interface) rather than a classic code;
// 0 when the terminal cannot say.
int LineRate(int fd);

}  // namespace vxsim
